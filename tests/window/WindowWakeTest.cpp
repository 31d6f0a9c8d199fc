// The real window's wait at rest (under the test's own Xvfb) ends when data
// arrives on the socket it is given, as it ends for the window's events: a
// server's message is read at once rather than at the wait's end. Each
// arrival ends one wait; data left unread does not end the next. The loop's
// wake event ends it too.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/StopSignals.h"
#include "platform/WakeEvent.h"

#include "tests/window/RealWindowFixture.h"

using namespace platform;

namespace {
// Both ends of a local stream, closed with the test.
struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~SocketPair() {
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    bool Send() const { return ::write(ends[1], "x", 1) == 1; }
    int ends[2] = {-1, -1};
};

// Far longer than any test step: a wait that ran its course failed the test.
constexpr uint32_t kLongWaitMs = 30000;
}  // namespace

class WindowWake : public RealWindowFixture {
protected:
    // A small window whose first messages (mapping, focus) are read, so that
    // a wait starts with nothing waiting.
    void OpenQuietWindow() {
        ASSERT_NO_FATAL_FAILURE(OpenDevice(320, 240, false));
        WindowMessage m;
        while (Window().PeekMessage(&m, true)) {
        }
    }
};

TEST_F(WindowWake, DataOnTheSocketEndsTheWaitAndNothingElseDoes) {
    ASSERT_NO_FATAL_FAILURE(OpenQuietWindow());
    CWindow& window = Window();
    SocketPair pair;
    ASSERT_GE(pair.ends[0], 0);

    // Nothing waiting: a wait that only looks finds nothing.
    EXPECT_FALSE(window.WaitForMessage(0, pair.ends[0]));
    EXPECT_EQ(window.PendingMessages(), 0u);

    // Data there before the wait, and data sent while it waits, each end it.
    ASSERT_TRUE(pair.Send());
    EXPECT_TRUE(window.WaitForMessage(kLongWaitMs, pair.ends[0]));
    char byte = 0;
    ASSERT_EQ(::read(pair.ends[0], &byte, 1), 1);
    EXPECT_FALSE(window.WaitForMessage(0, pair.ends[0])) << "the data was read";

    std::thread sender([&] { EXPECT_TRUE(pair.Send()); });
    EXPECT_TRUE(window.WaitForMessage(kLongWaitMs, pair.ends[0]));
    sender.join();
    // Left unread it is no news: a reader that leaves it is not woken again.
    EXPECT_FALSE(window.WaitForMessage(0, pair.ends[0]));

    // A connection the other end closed ends it too: its reader finds out.
    ASSERT_EQ(::read(pair.ends[0], &byte, 1), 1);
    ::close(pair.ends[1]);
    pair.ends[1] = -1;
    EXPECT_TRUE(window.WaitForMessage(kLongWaitMs, pair.ends[0]));
}

// A stop signal taken on another thread (the loader's, a driver's) ends the
// wait at rest through the loop's wake event, which that wait then clears;
// otherwise the wait would run its course with the event still woken.
TEST_F(WindowWake, AStopSignalOnAnotherThreadEndsTheWait) {
    ASSERT_NO_FATAL_FAILURE(OpenQuietWindow());
    CWindow& window = Window();
    StopSignalsInstalled stopSignals;
    std::thread other([] { ::raise(SIGTERM); });
    window.WaitForMessage(kLongWaitMs, kInvalidSocket);
    other.join();
    EXPECT_TRUE(StopRequested());
    pollfd wake{LoopWake().Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0) << "the wait ran its course: the wake event was not watched";
}
