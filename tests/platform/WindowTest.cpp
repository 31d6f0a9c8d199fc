// The window message queue, on the test window and on SDL's dummy video driver.
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/fixtures/ScopedEnv.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/WakeEvent.h"

using namespace platform;

TEST(TestWindow, QueuedEventsArriveInOrderAfterPostedMessages) {
    CTestWindow window(1024, 768, true);
    window.PostMessage(WM_COMMAND, 10001);
    window.Minimise();
    window.SetFocus(false);
    WindowMessage m;
    std::vector<uint32_t> seen;
    ASSERT_TRUE(window.PeekMessage(&m, false));
    EXPECT_EQ(m.message, WM_COMMAND);
    while (window.PeekMessage(&m, true)) seen.push_back(m.message);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_COMMAND, WM_SIZE, WM_KILLFOCUS, WM_ACTIVATEAPP}));
    int w = -1, h = -1;
    window.GetClientSize(&w, &h);
    EXPECT_EQ(w, 0);  // a minimised window has no client area
    window.Restore();
    ASSERT_TRUE(window.PeekMessage(&m, true));
    EXPECT_EQ(m.wParam, SIZE_RESTORED);
    EXPECT_EQ(m.lParam, (768 << 16) | 1024);
}

TEST(SdlWindow, SdlEventsBecomeWindowMessages) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<CWindow> window = CreateSdlWindow("-Morvane-", 1024, 768, true, false, &error);
    ASSERT_NE(window, nullptr) << error;
    WindowMessage m;
    while (window->PeekMessage(&m, true)) {
    }

    struct Row {
        SDL_Event event;
        std::vector<uint32_t> messages;
        uintptr_t wParam;
    };
    auto windowEvent = [&](uint8_t kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->Id();
        e.window.event = kind;
        return e;
    };
    auto key = [](uint32_t type, SDL_Keycode sym, uint16_t mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Row rows[] = {
        {windowEvent(SDL_WINDOWEVENT_CLOSE), {WM_CLOSE}, 0},
        {quit, {WM_CLOSE}, 0},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {WM_KILLFOCUS, WM_ACTIVATEAPP}, 0},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {WM_SETFOCUS, WM_ACTIVATEAPP}, 1},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), {WM_SIZE}, SIZE_MINIMIZED},
        {key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), {WM_SYSKEYDOWN}, VK_RETURN},
        {key(SDL_KEYUP, SDLK_PRINTSCREEN, KMOD_NONE), {WM_KEYUP}, VK_SNAPSHOT},
    };
    for (const Row& row : rows) {
        SDL_Event e = row.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::vector<uint32_t> seen;
        uintptr_t lastParam = 0;
        while (window->PeekMessage(&m, true)) {
            seen.push_back(m.message);
            lastParam = m.wParam;
        }
        EXPECT_EQ(seen, row.messages);
        EXPECT_EQ(lastParam, row.wParam);
    }
}

TEST(SdlWindow, WithoutADisplayNoWindowIsMadeAndTheReasonIsGiven) {
    // An invisible window that cannot be closed must never stand in for a real one.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    std::unique_ptr<CWindow> window = CreateSdlWindow("-Morvane-", 1024, 768, true, false, &error);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(error.empty());
}

// A wait at rest ends when data arrives on the socket it is given, once for
// each arrival: on the test window (which never sleeps, so it only looks)
// and on SDL's dummy driver, which has no X connection to wait on beside the
// socket.
TEST(WindowWait, DataOnTheWakeSocketEndsTheWait) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<CWindow> sdl = CreateSdlWindow("-Morvane-", 1024, 768, true, false, &error);
    ASSERT_NE(sdl, nullptr) << error;
    CTestWindow test(1024, 768, true);
    for (CWindow* window : {static_cast<CWindow*>(&test), sdl.get()}) {
        WindowMessage m;
        while (window->PeekMessage(&m, true)) {
        }
        int ends[2] = {-1, -1};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        EXPECT_FALSE(window->WaitForMessage(0, ends[0]));
        EXPECT_FALSE(window->WaitForMessage(0)) << "no socket, nothing waiting";
        ASSERT_EQ(::write(ends[1], "x", 1), 1);
        // Far longer than a test step: a wait that ran its course failed.
        EXPECT_TRUE(window->WaitForMessage(30000, ends[0]));
        EXPECT_EQ(window->PendingMessages(), 0u) << "the data is the socket's, no message";
        // Data left unread is no news to the next wait; more data is.
        EXPECT_FALSE(window->WaitForMessage(0, ends[0]));
        ASSERT_EQ(::write(ends[1], "y", 1), 1);
        EXPECT_TRUE(window->WaitForMessage(30000, ends[0]));
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

// On SDL's dummy driver, whose queue cannot be watched, the wait in slices
// still ends for the loop's wake event from another thread, and clears it.
TEST(WindowWait, TheLoopsWakeEventEndsTheDummyDriversWait) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    std::string error;
    std::unique_ptr<CWindow> sdl = CreateSdlWindow("-Morvane-", 1024, 768, true, false, &error);
    ASSERT_NE(sdl, nullptr) << error;
    WindowMessage m;
    while (sdl->PeekMessage(&m, true)) {
    }
    std::thread other([] { LoopWake().Wake(); });
    // Far longer than a test step: a wait that ran its course leaves the event woken.
    sdl->WaitForMessage(30000);
    other.join();
    pollfd wake{LoopWake().Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0) << "the wait ran its course";
}
