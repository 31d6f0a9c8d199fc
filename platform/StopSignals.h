// SIGTERM and SIGINT (a terminal's Ctrl+C, a session's end) ask the program
// to end as a window close would: the main loop is woken (LoopWake), stops at
// its next frame and the normal clean-up runs. A second signal ends the process at once.
#pragma once

namespace platform {

// Installs the handlers and forgets an earlier request.
void InstallStopSignals();
// Puts the handlers found at installation back and forgets the request.
void RemoveStopSignals();
// Whether a stop signal came since the handlers were installed.
bool StopRequested();
// The stop signal that came (SIGTERM, SIGINT), or 0.
int StopSignalNumber();

// Ends the process at once by the default action of the stop signal that
// came (SIGTERM when none did): for a wait outside the main loop that cannot
// be ended any other way.
[[noreturn]] void EndByStopSignal();

// Installs the handlers for its lifetime: made first thing in a program's
// start, so that nothing it shows (a system message box included) can wait
// past a stop signal.
class StopSignalsInstalled {
public:
    StopSignalsInstalled() { InstallStopSignals(); }
    ~StopSignalsInstalled() { RemoveStopSignals(); }
    StopSignalsInstalled(const StopSignalsInstalled&) = delete;
    StopSignalsInstalled& operator=(const StopSignalsInstalled&) = delete;
};

}  // namespace platform
