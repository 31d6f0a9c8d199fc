// The client in full screen on a desktop larger than its 1024 x 768 picture,
// as a new player meets it: Alt+Enter on the login screen, then the picture
// must fill the whole screen and a click must land on the button drawn under
// the pointer. Run under an X server of 1280 x 1024 without a window manager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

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

TEST(FullScreenProgram, FillsALargerDesktopAndAClickHitsTheButtonUnderThePointer) {
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    int screenW = 0, screenH = 0;
    ASSERT_TRUE(x.ScreenSize(&screenW, &screenH));
    if (screenW != kDesktopWidth || screenH != kDesktopHeight) GTEST_SKIP() << "needs a 1280 x 1024 screen";

    TempFolder folder;
    const std::string game = folder.Path("game");
    const std::string runtime = folder.Path("runtime");
    ASSERT_EQ(WaitForProgram(StartProgram({MAKE_GAME_FOLDER, {game}, folder.path(), {}, "", false}),
                             std::chrono::seconds(60)),
              0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const pid_t client = StartProgram(
        {QOR_PROGRAM,
         {"go"},
         game,
         {"HOME=" + runtime, "XDG_CONFIG_HOME=" + folder.Path("config"),
          "XDG_DOCUMENTS_DIR=" + folder.Path("documents"), "LSAN_OPTIONS=suppressions=" LSAN_SYSTEM_SUPPRESSIONS},
         folder.Path("client.log")});
    ASSERT_GT(client, 0);
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!window) window = x.FindWindow("-Morvane-");
            return window && x.Pixel(window, 512, 384) == kLoginGrey;
        },
        std::chrono::seconds(60)))
        << "no login screen";
    XdoInput input(window);
    // The pointer into the window (the keys go where it is), then Alt+Enter.
    ASSERT_TRUE(input.Click(20, 20));
    ASSERT_TRUE(input.Key("alt+Return"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            int w = 0, h = 0;
            return x.WindowSize(window, &w, &h) && w == kDesktopWidth && h == kDesktopHeight &&
                   x.Pixel(window, kDesktopWidth / 2, kDesktopHeight / 2) == kLoginGrey;
        },
        std::chrono::seconds(30)))
        << "the picture does not fill the screen";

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
