// What a whole-program walk keeps when a screen on its way does not show, to
// tell a client that stopped drawing or waits from one that draws something
// else: a picture of the whole X screen and a backtrace of every thread of
// the client that owns the window (gdb), in the evidence folder beside the
// tests' output.
#pragma once

#include <string>

class XProbe;

// Writes both for the stage; the text names what was written (or why not)
// and the calls the client's main thread was in, for the failure message.
std::string KeepFailureEvidence(XProbe& x, unsigned long window, const std::string& stage);
