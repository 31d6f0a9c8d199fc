// Messages the programs show the player outside their own UI (a start-up
// failure, a fatal error): a system message box when a display exists, else
// a line on standard error. Title and text are code-page-949 texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes the message on standard error, then shows it in a box and returns
// when the player has closed it (at once without a display). A stop signal
// closes the box (none is shown after one); the program then goes on to its
// end.
void ShowMessage(std::string_view title, std::string_view text);

// Tests install a hook that receives every message instead; an empty hook
// restores the real sink.
using MessageHook = std::function<void(const std::string& title, const std::string& text)>;
void SetMessageHook(MessageHook hook);

}  // namespace platform
