// `make run` walked by a player: the run script writes the sample game folder,
// starts the local test server on its fixed ports and the client in it; the
// test only clicks and types through the X server (xdotool), logs in, makes a
// nickname, enters a channel and its lobby, starts a practice match, plays
// into it and opens its game menu. Screens are told apart by pixels of
// the window, the servers' stages by the client's connections; the client's
// own PrintScreen shot of every screen is kept in the output folder. What a
// newcomer reads is checked on the folder the script wrote (no text left as a
// key with its number) and what they see in the match by the hero's colours,
// its selection ring, the level on its bar and the minimap's map and camera
// frame.
//
// The fixed ports need a network of the test's own: ctest runs this program
// through own-network, which gives it an empty network namespace and an X
// server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fixtures/KeyFormTexts.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/program/PracticeWalk.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tests/fixtures/TestTime.h"
#include "tools/MenuLayouts.h"
#include "tools/RoomLayouts.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A pixel of the walk's hero, the first of the hero select's open tab (the
// Night Blade): its race's crimson as the match lights it, which neither the
// ground's greens, browns and greys, the water's blue nor the HUD reach; its
// green and blue stay together, where the creeps' orange has far more green.
bool HeroColour(uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    return r >= 120 && r > g + 50 && r > b + 50 && std::abs(g - b) <= 24;
}

// The play area above the HUD's panels.
constexpr int kViewLeft = 0, kViewRight = 1024, kPlayTop = 40, kPlayBottom = 560;
constexpr long kHeroPixels = 300;
constexpr int kPlayWidth = kViewRight - kViewLeft, kPlayHeight = kPlayBottom - kPlayTop;

// The selection ring of an own unit: the sample ring picture tinted green.
constexpr uint32_t kOwnRing = 0x004000;
// The fill of the local player's own unit bars.
constexpr uint32_t kOwnBarFill = 0xFFCC00;
// The minimap static in the main panel, and the camera frame's white.
constexpr int kMinimapLeft = 6, kMinimapTop = 572, kMinimapSide = 188;
constexpr uint32_t kFrameWhite = 0xFFFFFF;

// What the play area shows of the selected hero, from one read of it.
struct HeroView {
    long ringPixels = 0;  // of the ring's green around the hero's middle
    int labelInk = 0;     // label pixels right of the bar's fill
    bool labelOneStroke = false;
};

bool Ink(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 150 && (rgb >> 8 & 0xFF) > 100 && (rgb & 0xFF) < 90; }

HeroView LookAtHero(const std::vector<uint32_t>& play) {
    HeroView view;
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kPlayWidth && y < kPlayHeight ? play[static_cast<size_t>(y) * kPlayWidth + x]
                                                                     : 0u;
    };
    long n = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < kPlayHeight; ++y)
        for (int x = 0; x < kPlayWidth; ++x)
            if (HeroColour(at(x, y))) ++n, sumX += x, sumY += y;
    if (n == 0) return view;
    const int cx = static_cast<int>(sumX / n), cy = static_cast<int>(sumY / n);
    for (int y = cy - 60; y < cy + 90; ++y)
        for (int x = cx - 90; x < cx + 90; ++x) view.ringPixels += at(x, y) == kOwnRing;
    // The bar: the first row with a run of its fill; the label stands some
    // 60 pixels right of the fill's start, in the fill's colour.
    for (int y = 0; y < kPlayHeight; ++y)
        for (int x = 0; x + 10 < kPlayWidth; ++x) {
            bool run = true;
            for (int k = 0; k < 10 && run; ++k) run = at(x + k, y) == kOwnBarFill;
            if (!run) continue;
            view.labelOneStroke = true;
            for (int ly = y - 8; ly < y + 14; ++ly) {
                int runs = 0;
                bool inside = false;
                for (int lx = x + 56; lx < x + 80; ++lx) {
                    const bool ink = Ink(at(lx, ly));
                    view.labelInk += ink;
                    runs += ink && !inside;
                    inside = ink;
                }
                view.labelOneStroke = view.labelOneStroke && runs <= 1;
            }
            return view;
        }
    return view;
}

// The minimap as a player reads it: the longest straight lines of the
// frame's white, across and down (one pixel wide: a white area is no line),
// and how many pixels show the map picture's grass.
struct MinimapView {
    int across = 0, down = 0;
    long grass = 0;
};

MinimapView LookAtMinimap(const std::vector<uint32_t>& minimap) {
    MinimapView view;
    if (minimap.size() != static_cast<size_t>(kMinimapSide) * kMinimapSide) return view;
    auto white = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kMinimapSide && y < kMinimapSide &&
               minimap[static_cast<size_t>(y) * kMinimapSide + x] == kFrameWhite;
    };
    for (int i = 0; i < kMinimapSide; ++i) {
        int a = 0, d = 0;
        for (int j = 0; j < kMinimapSide; ++j) {
            a = white(j, i) && !white(j, i - 1) && !white(j, i + 1) ? a + 1 : 0;
            d = white(i, j) && !white(i - 1, j) && !white(i + 1, j) ? d + 1 : 0;
            view.across = std::max(view.across, a);
            view.down = std::max(view.down, d);
        }
    }
    for (uint32_t rgb : minimap) {
        const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
                  b = static_cast<int>(rgb & 0xFF);
        view.grass += g > r + 30 && g > b + 30;
    }
    return view;
}

// The main panel's statistic values of the shown hero, at their places on
// the screen (the panel stands at y 564): how many pixels of a value's box
// show light letters and how many the dark ground under them.
struct ValueView {
    int ink = 0, ground = 0;
};

ValueView LookAtValue(const std::vector<uint32_t>& box) {
    ValueView view;
    for (uint32_t rgb : box) {
        const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
                  b = static_cast<int>(rgb & 0xFF);
        view.ink += r > 180 && g > 180 && b > 180;
        view.ground += r < 80 && g < 80 && b < 80;
    }
    return view;
}
constexpr int kValueLeft = 440, kValueWidth = 50, kValueHeight = 16;
constexpr int kHitRateTop = 564 + 52 + 18 * 4, kEvasionTop = 564 + 52 + 18 * 5;

// The message box's buttons while the pointer is elsewhere.
constexpr uint32_t kBoxButton = 0x4D80E6;
// The message box's background, in the middle of the screen.
constexpr uint32_t kBoxMiddle = 0x1A1A40;

class MakeRunWalk : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kOutput);
        fs::create_directories(kOutput);
        ASSERT_TRUE(home.Make());
        ASSERT_TRUE(x.Connected()) << "no X display";
    }

    void TearDown() override {
        if (run > 0) {
            // The client and the server end on SIGTERM as on their close boxes; the
            // script waiting for them ends by the same signal.
            kill(-run, SIGTERM);
            const int status = WaitForProgram(run, std::chrono::minutes(2), true);
            EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status << "\n" << Log();
        }
        const std::string log = Log();
        EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
        std::ofstream(kOutput + "/run.log") << log;
    }

    std::string Log() const { return ReadFileText(folder.Path("run.log")); }

    // Polls (bounded) until every probe shows; false after a shot of what did show.
    bool WaitForScreen(const std::string& name, const std::vector<PixelProbe>& probes) {
        if (walk->WaitForScreen(name, probes)) return true;
        ADD_FAILURE() << walk->Failure();
        return false;
    }

    // Polls (bounded) until a colour shows in a rectangle, scanned in rows from
    // the top left; where it shows first goes to *at.
    bool WaitForColour(const std::string& name, uint32_t rgb, WindowPoint topLeft, WindowPoint bottomRight, WindowPoint* at) {
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        while (Clock::now() < end) {
            for (int py = topLeft.y; py < bottomRight.y; py += 3)
                for (int px = topLeft.x; px < bottomRight.x; px += 3)
                    if (x.Pixel(window, px, py) == rgb) {
                        *at = {px, py};
                        return true;
                    }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the " << name << " did not show";
        Shoot(name + "-failed");
        return false;
    }

    // PrintScreen: the client writes a JPEG of the frame, kept as <name>.jpg.
    void Shoot(const std::string& name) {
        ASSERT_TRUE(input->Key("Print"));
        const auto end = test_time::Deadline(std::chrono::minutes(1));
        while (Clock::now() < end) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(shots, error)) {
                // Only a finished picture: the client writes it under a
                // temporary name first, and taking that away fails its save
                // (an error box over the screen, which eats the next click).
                const std::string file = entry.path().filename().string();
                if (file.rfind("QOR_", 0) != 0 || !file.ends_with(".JPG")) continue;
                fs::rename(entry.path(), kOutput + "/" + name + ".jpg", error);
                if (!error) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no screenshot of the " << name << " screen";
    }

    // Polls (bounded) until the X pointer shows a picture over the screen.
    void ExpectPointer(const std::string& screen) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            if (x.PointerVisible()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no pointer on the " << screen << " screen";
    }

    void Click(const LayoutFileSpec& layout, const std::string& control) {
        EXPECT_TRUE(walk->Click(layout, control)) << walk->Failure();
    }

    const std::string kOutput = MAKE_RUN_WALK_OUTPUT;
    TempFolder folder;
    const ProgramHome home{folder.path()};
    const std::string shots = home.documents + "/QOR/SCREENSHOT";
    XProbe x;
    pid_t run = -1;
    unsigned long window = 0;
    std::unique_ptr<XdoInput> input;
    std::unique_ptr<CLobbyWalk> walk;
};

TEST_F(MakeRunWalk, LogsInReachesTheLobbyAndPlaysAPracticeMatch) {
    ProgramStart start{.program = "/bin/bash",
                       .args = {RUN_CLIENT, BUILD_FOLDER, folder.Path("game")},
                       .folder = folder.path(),
                       .env = home.Env(),
                       .errors = folder.Path("run.log"),
                       .ownGroup = true};
    run = StartProgram(start);
    ASSERT_GT(run, 0);
    const auto end = test_time::Deadline(std::chrono::minutes(3));
    while (!window && Clock::now() < end) {
        window = x.FindWindow("-Morvane-");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << Log();
    input = std::make_unique<XdoInput>(window);

    // The script has written the folder the client reads.
    std::string keyForms;
    for (const std::string& hit : KeyFormTexts(folder.Path("game"))) keyForms += hit + "\n";
    EXPECT_TRUE(keyForms.empty()) << "texts that read as keys:\n" << keyForms;

    // Login, a new nickname, the first channel and its lobby, on into a
    // practice match; a shot of every screen on the way, the pointer's
    // picture on the login and lobby.
    walk = std::make_unique<CLobbyWalk>(x, *input, window, [this](const std::string& stage) {
        Shoot(stage);
        if (stage == "1-login" || stage == "4-lobby") ExpectPointer(stage.substr(2));
    });
    ASSERT_TRUE(walk->ToLobby("tester01", "secret12", "walker") && PracticeMatchFromLobby(*walk)) << walk->Failure();
    // Space brings the camera to the own hero and a right click on the
    // ground sends it a little way; it stands out in the view: a figure some
    // 40-60 pixels tall covers many hundred.
    ASSERT_TRUE(input->Key("space"));
    ASSERT_TRUE(input->Click(600, 300, 3));
    long heroPixels = 0;
    const auto seen = test_time::Deadline(std::chrono::minutes(1));
    while (heroPixels < kHeroPixels && Clock::now() < seen) {
        const std::vector<uint32_t> play = x.Pixels(window, kViewLeft, kPlayTop, kViewRight - kViewLeft,
                                                    kPlayBottom - kPlayTop);
        heroPixels = std::count_if(play.begin(), play.end(), HeroColour);
        if (heroPixels < kHeroPixels) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(heroPixels, kHeroPixels) << "the hero is hardly visible; see 8-match.jpg";

    // The selected hero stands on its ring, its bar names its level (1, one
    // stroke, where a plain unit's U has two), and the minimap frames what
    // the camera sees.
    HeroView hero;
    MinimapView minimap;
    const auto looked = test_time::Deadline(std::chrono::seconds(30));
    for (bool shown = false; !shown && Clock::now() < looked;) {
        hero = LookAtHero(x.Pixels(window, kViewLeft, kPlayTop, kPlayWidth, kPlayHeight));
        minimap = LookAtMinimap(x.Pixels(window, kMinimapLeft, kMinimapTop, kMinimapSide, kMinimapSide));
        shown = hero.ringPixels >= 300 && hero.labelInk >= 5 && hero.labelOneStroke && minimap.across >= 20 &&
                minimap.down >= 20 && minimap.grass >= 2000;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Shoot("8-match");
    EXPECT_GE(hero.ringPixels, 300) << "no selection ring under the hero; see 8-match.jpg";
    EXPECT_GE(hero.labelInk, 5) << "no label beside the hero's bar; see 8-match.jpg";
    EXPECT_TRUE(hero.labelOneStroke) << "the hero's bar is not labelled with its level; see 8-match.jpg";
    EXPECT_GE(minimap.across, 20) << "no camera frame on the minimap; see 8-match.jpg";
    EXPECT_GE(minimap.down, 20) << "no camera frame on the minimap; see 8-match.jpg";
    EXPECT_GE(minimap.grass, 2000) << "the minimap does not show the map; see 8-match.jpg";
    // The shown hero's hit rate and evasion read as light numbers on the
    // statistics' dark ground.
    for (const auto& [name, top] : {std::pair{"hit rate", kHitRateTop}, std::pair{"evasion", kEvasionTop}}) {
        const ValueView value = LookAtValue(x.Pixels(window, kValueLeft, top, kValueWidth, kValueHeight));
        EXPECT_GE(value.ink, 5) << "no " << name << " value; see 8-match.jpg";
        EXPECT_GE(value.ground, kValueWidth * kValueHeight / 2) << "the " << name << " value has no dark ground";
    }

    // F10 opens the game menu (its deep blue) over the match.
    ASSERT_TRUE(input->Key("F10"));
    ASSERT_TRUE(WaitForScreen("game menu", {{{360, 190}, 0x1A2699}}));
    Shoot("9-game-menu");

    // Quit asks first, in the message box in the middle; its OK, the box's
    // left button, leaves the match for the practice room, and the room's
    // Quit for the lobby.
    Click(GameMenuLayout(), "ID_BUTTON_QUIT");
    WindowPoint ok;
    ASSERT_TRUE(WaitForColour("quit question", kBoxButton, {400, 330}, {624, 440}, &ok));
    Shoot("10-quit-question");
    // A loaded machine can draw the match slower than a press is held: the
    // click is made again while the box still shows its dark middle.
    for (int attempt = 0; attempt < 3 && x.Pixel(window, 512, 384) == kBoxMiddle; ++attempt) {
        ASSERT_TRUE(input->Click(ok.x + 6, ok.y + 6));
        const auto until = test_time::Deadline(std::chrono::seconds(5));
        while (Clock::now() < until && x.Pixel(window, 512, 384) == kBoxMiddle)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WaitForScreen("practice room after the match", kPracticeRoomProbes));
    Shoot("11-practice-room-again");
    Click(WaitRoomLayout(), "ID_BUTTON_QUIT");
    ASSERT_TRUE(WaitForScreen("lobby after the room", kLobbyProbes));
    Shoot("12-lobby-again");
}

}  // namespace
