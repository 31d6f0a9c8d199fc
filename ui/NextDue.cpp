/*
 * Returns the process's one frame record, made on first use.
 */
#include "ui/NextDue.h"

CNextDue& FrameDue() {
    static CNextDue due;
    return due;
}
