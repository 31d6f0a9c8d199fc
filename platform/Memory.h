// The process's memory as the system sees it.
#pragma once

namespace platform {

// Gives the system back the pages the allocator holds free. After a large
// release (a screen and what it alone used) the freed blocks stay resident,
// scattered among live ones in the allocator's arenas (the GL driver's and
// loader's threads keep arenas of their own), and a next screen that takes
// other sizes does not reuse them all: the resident memory then creeps up
// screen after screen though nothing more is in use.
void ReturnFreeMemory();

}  // namespace platform
