// The client's start.
#include "app/ClientEntry.h"

#include <csignal>
#include <cstdio>

#include "app/GameApp.h"
#include "engine/core/ErrorReport.h"
#include "platform/Crash.h"
#include "platform/EndReason.h"
#include "platform/File.h"
#include "platform/MessageSink.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"

namespace {

// The one line on standard error that tells why this run ends; status is the
// process's exit status.
int EndWith(int status, const std::string& fallback) {
    std::string why = platform::TakeEndReason();
    if (why.empty() && platform::StopRequested())
        why = std::string("a stop signal (") + platform::StopSignalName() + ")";
    if (why.empty()) why = fallback;
    std::fprintf(stderr, "QOR: the game ends: %s.\n", why.c_str());
    std::fflush(stderr);
    return status;
}

// The end where the program cannot go back to its loop (the X display lost).
void EndLineOnly(int status) { EndWith(status, "an abrupt end"); }

// An error text in one line, for the end line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int ClientMain(const std::string& argument, const std::string& wholeCommandLine, const ClientEntryHooks& hooks) {
    // SIGTERM, SIGINT and SIGHUP end the loop as a window close does, and
    // close a box shown before or after it; the clean-up below (options saved,
    // device released) runs either way. A closed standard error loses lines only.
    platform::StopSignalsInstalled stopSignals;
    platform::TakeEndReason();  // a reason of an earlier run in this process is not this one's
    platform::SetAbruptEnd(&EndLineOnly);
    // The lock is held for the whole run; a second copy ends before any window.
    platform::InstanceLock lock("-Morvane-");
    if (lock.HeldElsewhere()) {
        std::fprintf(stderr, "QOR: the game ends: another copy already runs for this user (lock %s).\n",
                     lock.Path().c_str());
        return 1;
    }
    if (!lock.Failure().empty()) {
        // Without the lock nothing keeps a second copy from running beside this one.
        std::fprintf(stderr,
                     "QOR: the game ends: the lock that keeps one copy of the game per user cannot be made: %s.\n",
                     lock.Failure().c_str());
        return 1;
    }

    const std::string& word = argument.empty() ? wholeCommandLine : argument;
    if (word != "go") {
        if (!platform::Spawn("QOR.exe", {"Morvane"})) {
            platform::ShowMessage("Morvane", "Cannot execute the file.!");
            return EndWith(1, "the launcher QOR.exe could not be started");
        }
        return EndWith(0, "not started by the patcher (\"go\"); the launcher QOR.exe was started instead");
    }

    std::unique_ptr<CGameApp> app = hooks.makeApp ? hooks.makeApp(word) : nullptr;
    if (!app) return EndWith(1, "the application could not be made");
    if (hooks.installCrashHandler) {
        // The folder the options recorded at start-up; the current one when they never loaded.
        const std::string& folder = app->Options().workingFolder;
        const std::string patcher = (folder.empty() ? platform::WorkingFolder() : folder) + "\\QORPatch.run";
        platform::InstallCrashHandler(platform::HostPath(patcher), CGameApp::kVersionValue);
    }
    // A start that fails, or a run that ends on an error, ends with a status
    // other than 0: a script or the patcher's launcher can tell it from a quit.
    int status = 0;
    if (platform::StopRequested()) {
        // Asked to stop during the start-up (a long walk of the game folder):
        // no window is made only to be closed at once.
    } else if (!app->CreateApp()) {
        // A start cut short by a stop signal ends as the stop it is.
        if (!platform::StopRequested()) {
            status = 1;
            platform::NoteEndReason("the start failed: " + OneLine(ErrorReport().Text()));
            app->ShowError();
        }
    } else if (!app->RunMessageLoop()) {
        status = 1;
        platform::NoteEndReason("an error: " + OneLine(ErrorReport().Text()));
        app->ShowError();
    }
    app.reset();
    return EndWith(status, "the main loop ended");
}
