// Why the program ends, told on standard error in one line at its end, so that
// an end nobody asked for can be traced: the first reason noted wins (a
// signal's clean-up or a closing window after a fatal error adds nothing).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Notes the reason unless one is noted already.
void NoteEndReason(std::string_view why);
// The reason noted, or "" when none was; forgets it.
std::string TakeEndReason();

}  // namespace platform
