/*
 * Reports which service was read with no match bound, then aborts.
 */
#include "world/BoundServices.h"

#include <cstdio>
#include <cstdlib>

void NoMatchBound(const char* service) {
    std::fprintf(stderr, "QOR: %s was used with no match bound\n", service);
    std::fflush(stderr);
    std::abort();
}
