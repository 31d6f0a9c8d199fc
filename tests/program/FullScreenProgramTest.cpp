// The client in full screen on a desktop larger than its 1024 x 768 picture:
// Alt+Enter on the login screen of a client started in a window, then the
// picture must fill the whole screen and a click must land on the button
// drawn under the pointer. Run under an X server of 1280 x 1024 without a
// window manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/TempFolder.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tools/LoginLayouts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;
// The login window's grey at the picture's centre.
constexpr uint32_t kLoginGrey = 0xCCCCCC;

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto end = Clock::now() + bound;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The picture at the window's size and the login window's grey at its centre.
bool ShowsLogin(XProbe& x, unsigned long window, int width, int height) {
    int w = 0, h = 0;
    return x.WindowSize(window, &w, &h) && w == width && h == height &&
           x.Pixel(window, width / 2, height / 2) == kLoginGrey;
}

TEST(FullScreenProgram, AltEnterFillsALargerDesktopAndAClickHitsTheButtonUnderThePointer) {
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    int screenW = 0, screenH = 0;
    ASSERT_TRUE(x.ScreenSize(&screenW, &screenH));
    if (screenW != kDesktopWidth || screenH != kDesktopHeight) GTEST_SKIP() << "needs a 1280 x 1024 screen";

    TempFolder folder;
    const std::string game = folder.Path("game");
    const ProgramHome home(folder.path());
    ASSERT_EQ(WaitForProgram(StartProgram({MAKE_GAME_FOLDER, {game}, folder.path(), {}, "", false}),
                             std::chrono::seconds(60)),
              0);
    ASSERT_TRUE(home.Make());
    // In a window first: each Alt+Enter must then show in the window's size.
    ASSERT_TRUE(StartClientWindowed(home.config));
    const pid_t client = StartProgram({QOR_PROGRAM, {"go"}, game, home.Env(), folder.Path("client.log")});
    ASSERT_GT(client, 0);
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!window) window = x.FindWindow("-Morvane-");
            return window && ShowsLogin(x, window, 1024, 768);
        },
        std::chrono::seconds(60)))
        << "no login screen in a window";
    XdoInput input(window);
    // The pointer into the window (the keys go where it is).
    ASSERT_TRUE(input.Click(20, 20));

    // However Alt and Enter's changes fall into frames, Alt+Enter switches
    // once and is no Enter for the login screen: with its fields empty an
    // Enter would put up a box over the picture's centre.
    struct Row {
        const char* name;
        std::vector<std::vector<std::string>> bursts;  // each within one frame, a frame or more apart
    };
    const Row rows[] = {
        {"all four in one frame, Alt let go first", {{"+alt", "+Return", "-alt", "-Return"}}},
        {"all four in one frame, Enter let go first", {{"+alt", "+Return", "-Return", "-alt"}}},
        {"Alt let go in the frame of Enter's press", {{"+alt"}, {"+Return", "-alt"}, {"-Return"}}},
    };
    bool full = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::vector<std::string>& burst : row.bursts) ASSERT_TRUE(input.KeyChanges(burst));
        full = !full;
        const int w = full ? kDesktopWidth : 1024, h = full ? kDesktopHeight : 768;
        ASSERT_TRUE(WaitUntil([&] { return ShowsLogin(x, window, w, h); }, std::chrono::seconds(30)))
            << (full ? "the picture does not fill the screen" : "the window is not back to its size");
    }
    ASSERT_TRUE(full);

    // The exit button, drawn stretched: the click at its place on the screen ends the program.
    const LayoutFileSpec login = LoginLayout();
    float bx = 0, by = 0;
    for (const LayoutRecordSpec& c : login.children)
        if (c.name == "ID_BUTTON_EXIT") {
            bx = login.window.rect[0] + c.rect[0] + c.rect[2] / 2;
            by = login.window.rect[1] + c.rect[1] + c.rect[3] / 2;
        }
    ASSERT_GT(bx, 0.0f);
    ASSERT_TRUE(input.Click(static_cast<int>(bx * kDesktopWidth / 1024), static_cast<int>(by * kDesktopHeight / 768)));
    EXPECT_EQ(WaitForProgram(client, std::chrono::seconds(60)), 0) << "the click missed the exit button";
}

}  // namespace
