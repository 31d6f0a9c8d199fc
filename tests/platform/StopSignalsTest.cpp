#include "platform/StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    int status = 0;
    for (int i = 0; i < 6000; ++i) {  // a minute at most
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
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
