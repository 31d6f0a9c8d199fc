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

// The program's way out where it cannot go back to its loop (the X display
// gone under the X library): the program installs how it ends (its end line,
// with the status); EndAbruptly notes why, runs that and ends the process
// with the status, without the clean-up of a normal end.
using AbruptEnd = void (*)(int status);
void SetAbruptEnd(AbruptEnd end);
[[noreturn]] void EndAbruptly(std::string_view why, int status);

}  // namespace platform
