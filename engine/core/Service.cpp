// What a composition fault prints before the program stops.
#include "engine/core/Service.h"

#include <cstdio>
#include <cstdlib>

void ServiceUnbound(const char* name) {
    std::fprintf(stderr, "%s was read before the application bound it\n", name);
    std::abort();
}

void ServiceBoundTwice(const char* name) {
    std::fprintf(stderr, "%s was bound a second time while bound\n", name);
    std::abort();
}
