#include "platform/StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The child's wait status, or -1 when it was still there after a minute (it is killed then).
int WaitBounded(pid_t child) {
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// A child that installs the stop signals, tells the parent it is ready and
// then waits for the request; a wait that cannot end otherwise (a box of the
// process itself) ends by the signal's own default action.
// Gives the child's wait status after one SIGTERM, or -1 when the child was
// still there after a long bound (then it is killed).
int StatusAfterOneTerm(bool endAtOnce) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        platform::InstallStopSignals();
        (void)!::write(ready[1], "r", 1);
        while (!platform::StopRequested()) ::usleep(1000);
        if (endAtOnce) platform::EndByStopSignal();
        ::_exit(7);  // the main loop saw the request and ended normally
    }
    ::close(ready[1]);
    char c;
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!started) return -1;
    ::kill(child, SIGTERM);
    return WaitBounded(child);
}

}  // namespace

// A stop signal asks the main loop to end; while the program waits in a box
// outside the loop, the same signal ends it at once.
TEST(StopSignals, OneSignalEndsTheProgramEvenWhileABoxWaits) {
    const int asked = StatusAfterOneTerm(false);
    ASSERT_NE(asked, -1);
    EXPECT_TRUE(WIFEXITED(asked) && WEXITSTATUS(asked) == 7) << asked;
    const int boxed = StatusAfterOneTerm(true);
    ASSERT_NE(boxed, -1) << "a stop signal did not end the program while a box waited";
    EXPECT_TRUE(WIFSIGNALED(boxed) && WTERMSIG(boxed) == SIGTERM) << boxed;
}

namespace {

// A child that installs the stop signals, is sent the given signals while it
// waits, then writes to a pipe nobody reads and ends with 7 when it is still
// there and a stop was asked for (its clean-up would run). The wait status,
// or -1.
int StatusAfterSignals(const std::vector<int>& signals) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        platform::InstallStopSignals();
        (void)!::write(ready[1], "r", 1);
        char c;
        (void)!::read(go[0], &c, 1);
        int gone[2];
        if (::pipe(gone) != 0) ::_exit(3);
        ::close(gone[0]);
        // A reader that has gone: the write fails, the process goes on.
        if (::write(gone[1], "lost", 4) != -1 || errno != EPIPE) ::_exit(4);
        ::_exit(platform::StopRequested() ? 7 : 5);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c;
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!started) return -1;
    // Pending once kill returns: the child meets them all before its read returns.
    for (int signal : signals) ::kill(child, signal);
    (void)!::write(go[1], "g", 1);
    ::close(go[1]);
    return WaitBounded(child);
}

}  // namespace

// A session's end sends SIGTERM and SIGHUP together: the second must not cut
// the stop's clean-up short. A third signal still ends a stuck program at once.
TEST(StopSignals, ASecondSignalWaitsForTheStopAThirdEndsAtOnce) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        int exitCode;  // or -1: killed by a signal
    } cases[] = {
        {"SIGHUP alone", {SIGHUP}, 7},
        {"SIGTERM and SIGHUP", {SIGTERM, SIGHUP}, 7},
        {"SIGINT and SIGTERM", {SIGINT, SIGTERM}, 7},
        {"three signals", {SIGTERM, SIGHUP, SIGINT}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = StatusAfterSignals(c.signals);
        ASSERT_NE(status, -1);
        if (c.exitCode >= 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
        }
    }
}
