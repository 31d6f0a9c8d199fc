// The patch dialog's skin "PATCHLOGO.BMP", which a patch list may deliver:
// the header check decides what the decoder sees, and what it lets through
// must decode within the bounds.
#include <cstddef>
#include <cstdint>

#include "patcher/DialogBackground.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!CDialogBackground::CheckHeader(data, size, size, nullptr)) return 0;
    CDialogBackground background;
    if (!background.Load(fuzz::WriteInput("PATCHLOGO.BMP", data, size))) return 0;
    if (background.Width() < 1 || background.Width() > CDialogBackground::kMaxSide || background.Height() < 1 ||
        background.Height() > CDialogBackground::kMaxSide)
        __builtin_trap();
    return 0;
}
