// SIGTERM, SIGINT and SIGHUP (a terminal's Ctrl+C, a closed terminal, a
// session's end, which sends SIGTERM and SIGHUP together) ask the program to
// end as a window close would: the main loop is woken (LoopWake), stops at its
// next frame and the normal clean-up runs, options saved. A second signal
// while that stop is under way changes nothing; a third ends the process at
// once, so that a program stuck in its clean-up can still be ended.
// SIGPIPE is ignored while the handlers are installed: a write to a closed
// pipe (standard error read by a finished `head`) fails as a lost line
// instead of ending the program.
#pragma once

namespace platform {

// Installs the handlers and forgets an earlier request.
void InstallStopSignals();
// Puts the handlers found at installation back and forgets the request.
void RemoveStopSignals();
// Whether a stop signal came since the handlers were installed.
bool StopRequested();
// The first stop signal that came (SIGTERM, SIGINT, SIGHUP), or 0.
int StopSignalNumber();
// Its name for a player's eyes ("SIGTERM"), or "" when none came.
const char* StopSignalName();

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
