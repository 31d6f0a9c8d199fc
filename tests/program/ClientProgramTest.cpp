// The whole client program as a player starts it: the sample game folder made
// by its maker, "QOR.run go" started in it under the test's own X server, its
// window found and looked at, then ended by the window's close button (a real
// close request of the X server, as a window manager sends it) or by SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XdoInput.h"
#include "tests/program/XProbe.h"
#include "tests/fixtures/TestTime.h"
#include "tools/SampleReplay.h"

namespace {

using Clock = std::chrono::steady_clock;

// The login window's grey at the screen's centre, shown after the two logos.
constexpr uint32_t kFirstScreenRgb = 0xCCCCCC;

// The window, the logos, then the login screen in it: the centre pixel of the
// window (*window, 0 when none showed) once it is the login screen's, or the
// last one seen after three minutes.
uint32_t WaitForLoginScreen(XProbe& x, unsigned long* window) {
    uint32_t pixel = ~0u;
    const auto end = test_time::Deadline(std::chrono::minutes(3));
    while (Clock::now() < end && pixel != kFirstScreenRgb) {
        if (!*window) *window = x.FindWindow("-Morvane-");
        if (*window) pixel = x.CentrePixel(*window);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pixel;
}

pid_t Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::string>& env, const std::string& errors = std::string()) {
    return StartProgram({program, args, folder, env, errors});
}

int WaitFor(pid_t child, std::chrono::seconds bound) { return WaitForProgram(child, bound); }

class ClientProgramBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(WaitFor(Start(MAKE_GAME_FOLDER, {game}, folder.path(), {}), std::chrono::seconds(180)), 0);
        // The program, unlike the tests' folder maker, records the sample replay.
        ASSERT_TRUE(std::filesystem::is_regular_file(folder.Path("game/") + kSampleReplay));
        ASSERT_TRUE(home.Make());
        ASSERT_TRUE(x.Connected()) << "no X display";
    }

    TempFolder folder;
    const std::string game = folder.Path("game");
    const ProgramHome home{folder.path()};
    XProbe x;
};

class ClientProgram : public ClientProgramBase, public ::testing::WithParamInterface<bool> {};

// The lines of the client's standard error that tell why it ended.
std::vector<std::string> EndLines(const std::string& errors) {
    std::vector<std::string> lines;
    std::ifstream in(errors);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("QOR: the game ends: ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST_P(ClientProgram, ShowsTheFirstScreenAndEndsCleanly) {
    const bool bySignal = GetParam();
    // The machine's own sound output (none in CI): nothing of the sound
    // libraries may show on standard error, and nothing may leak.
    const std::string errors = folder.Path("stderr.txt");
    const pid_t client = Start(QOR_PROGRAM, {"go"}, game, home.Env(), errors);
    ASSERT_GT(client, 0);

    // The window, the logos, then the login screen in it: the screenshot before the close.
    unsigned long window = 0;
    const uint32_t pixel = WaitForLoginScreen(x, &window);
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_EQ(pixel, kFirstScreenRgb) << std::hex << pixel << std::dec << " in the window 0x" << std::hex << window
                                      << std::dec << "; " << x.DescribeWindows() << "the client's errors:\n"
                                      << ReadFileText(errors);

    if (bySignal)
        kill(client, SIGTERM);
    else
        x.SendCloseRequest(window);
    EXPECT_EQ(WaitFor(client, std::chrono::seconds(180)), 0);
    // One line says why it ended.
    const std::string why = bySignal ? "a stop signal (SIGTERM)" : "the window was closed at the login screen";
    EXPECT_EQ(EndLines(errors), std::vector<std::string>{"QOR: the game ends: " + why + "."}) << ReadFileText(errors);
    // A normal end saves the options.
    EXPECT_TRUE(platform::FileExists(home.config + "/qor/registry.txt"));
    std::ifstream in(errors);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
        EXPECT_EQ(line.find("AL lib"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(ClosedOrTerminated, ClientProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Sigterm" : "WindowClose";
                         });

// A start on a display that has no room for it yet (a server starting over
// after its last client left refuses new clients for a moment, and so does one
// at its client limit) waits for the display; a start with no display at all
// says so and fails, naming no source path.
TEST_F(ClientProgramBase, AStartWaitsForARefusingDisplayAndFailsWithoutOne) {
    const std::vector<std::string> env = home.Env({"SDL_VIDEODRIVER="});
    {
        SCOPED_TRACE("the display refuses the client at first");
        const std::string errors = folder.Path("refused.txt");
        ASSERT_TRUE(x.SetAccessControl(true));
        const pid_t client = Start(QOR_PROGRAM, {"go"}, game, env, errors);
        ASSERT_GT(client, 0);
        // Refused at least once, or ended by it.
        const auto end = test_time::Deadline(std::chrono::minutes(2));
        auto waiting = [&] {
            const std::string text = ReadFileText(errors);
            return text.find("refuses") == std::string::npos && text.find("the game ends") == std::string::npos;
        };
        while (Clock::now() < end && waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        x.SetAccessControl(false);
        unsigned long window = 0;
        uint32_t pixel = ~0u;
        const auto shown = test_time::Deadline(std::chrono::minutes(3));
        while (Clock::now() < shown && pixel != kFirstScreenRgb &&
               ReadFileText(errors).find("the game ends") == std::string::npos) {
            if (!window) window = x.FindWindow("-Morvane-");
            if (window) pixel = x.CentrePixel(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(pixel, kFirstScreenRgb) << "the client's errors:\n" << ReadFileText(errors);
        kill(client, SIGTERM);
        EXPECT_EQ(WaitFor(client, std::chrono::seconds(180)), 0) << ReadFileText(errors);
    }
    for (const char* display : {"", ":4095"}) {
        SCOPED_TRACE(std::string("no display: DISPLAY=") + display);
        const std::string errors = folder.Path("nodisplay.txt");
        const pid_t client =
            Start(QOR_PROGRAM, {"go"}, game,
                  home.Env({"SDL_VIDEODRIVER=", std::string("DISPLAY=") + display, "WAYLAND_DISPLAY="}), errors);
        ASSERT_GT(client, 0);
        const int status = WaitFor(client, std::chrono::seconds(180));
        const std::string text = ReadFileText(errors);
        EXPECT_NE(status, 0) << text;
        EXPECT_NE(status, -1) << text;
        EXPECT_NE(text.find("no display"), std::string::npos) << text;
        EXPECT_EQ(text.find('\\'), std::string::npos) << "a Windows path: " << text;
        EXPECT_EQ(EndLines(errors).size(), 1u) << text;
    }
}

// The ways a player's system asks the client to end at the login screen, each
// ending it as a window close would: status 0, one end line naming the
// signal, the options saved. A game folder holding links back to itself and
// to "/" (a Wine prefix's drive links) starts all the same; a session's end
// sends SIGTERM and SIGHUP together; a standard error read by a `head` that
// has gone loses the lines only.
TEST_F(ClientProgramBase, EveryStopSignalEndsTheLoginScreenWithTheOptionsSaved) {
    struct StopCase {
        const char* name;
        std::vector<int> signals;
        bool closedPipe;      // standard error a pipe whose reader is gone
        bool linkLoops;       // links to "." twice and to "/" in the game folder
        const char* endLine;  // its start: of two signals together, either may be noted first
    };
    const StopCase cases[] = {
        {"SIGHUP, a closed terminal", {SIGHUP}, false, false, "a stop signal (SIGHUP)."},
        {"SIGTERM and SIGHUP, a session's end", {SIGTERM, SIGHUP}, false, false, "a stop signal (SIG"},
        {"SIGTERM, standard error a closed pipe", {SIGTERM}, true, false, nullptr},
        {"SIGINT, the game folder links to itself and to /", {SIGINT}, false, true, "a stop signal (SIGINT)."},
    };
    const std::string options = home.config + "/qor/registry.txt";
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(options);
        if (c.linkLoops) {
            for (const char* name : {"a", "b"}) {
                ASSERT_EQ(symlink(".", (game + "/" + name).c_str()), 0);
            }
            ASSERT_EQ(symlink("/", (game + "/z").c_str()), 0);
        }
        const std::string errors = folder.Path("stderr.txt");
        int pipeEnds[2] = {-1, -1};
        if (c.closedPipe) {
            ASSERT_EQ(pipe(pipeEnds), 0);
        }
        ProgramStart start{QOR_PROGRAM, {"go"}, game, home.Env(), c.closedPipe ? std::string() : errors};
        start.errorsFd = pipeEnds[1];
        const pid_t client = StartProgram(start);
        ASSERT_GT(client, 0);
        if (c.closedPipe) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        unsigned long window = 0;
        EXPECT_EQ(WaitForLoginScreen(x, &window), kFirstScreenRgb) << "the login screen never showed\n"
                                                                   << ReadFileText(errors);
        for (int signal : c.signals) kill(client, signal);
        EXPECT_EQ(WaitFor(client, std::chrono::seconds(180)), 0) << ReadFileText(errors);
        if (c.endLine) {
            const std::vector<std::string> lines = EndLines(errors);
            ASSERT_EQ(lines.size(), 1u) << ReadFileText(errors);
            EXPECT_EQ(lines[0].rfind(std::string("QOR: the game ends: ") + c.endLine, 0), 0u) << lines[0];
        }
        EXPECT_TRUE(platform::FileExists(options)) << "the options were not saved";
    }
}

// The centre pixel of the window once it is rgb (true), or after a bound.
bool WaitForCentre(XProbe& x, unsigned long window, uint32_t rgb) {
    const auto end = test_time::Deadline(std::chrono::seconds(20));
    while (Clock::now() < end) {
        if (x.CentrePixel(window) == rgb) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The replay list, opened over the login screen by its button, is closed by a
// real Escape as by its Close button; after either, the login screen's first
// Escape ends the program.
TEST_F(ClientProgramBase, EscapeClosesTheReplayListThenTheNextEscapeEndsTheProgram) {
    const std::string errors = folder.Path("stderr.txt");
    pid_t client = Start(QOR_PROGRAM, {"go"}, game, home.Env(), errors);
    ASSERT_GT(client, 0);
    // A step that fails leaves no client running behind the test.
    struct EndClient {
        pid_t* pid;
        ~EndClient() {
            if (*pid <= 0) return;
            kill(*pid, SIGTERM);
            WaitFor(*pid, std::chrono::seconds(60));
        }
    } endClient{&client};
    unsigned long window = 0;
    ASSERT_EQ(WaitForLoginScreen(x, &window), kFirstScreenRgb) << ReadFileText(errors);
    XdoInput input(window);
    // The sample login layout's Replays button, and the Close button of the
    // replay list centred in the 1024x768 back buffer.
    constexpr int kReplaysX = 680, kReplaysY = 444, kCloseX = 652, kCloseY = 518;
    for (const char* closedBy : {"Escape", "the Close button"}) {
        SCOPED_TRACE(closedBy);
        ASSERT_TRUE(input.Click(kReplaysX, kReplaysY));
        // The list lies over the window's centre while it is open.
        const auto end = test_time::Deadline(std::chrono::seconds(20));
        while (Clock::now() < end && x.CentrePixel(window) == kFirstScreenRgb)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(x.CentrePixel(window), kFirstScreenRgb) << "the replay list did not open";
        if (std::string(closedBy) == "Escape")
            ASSERT_TRUE(input.KeyChanges({"+Escape", "-Escape"}));
        else
            ASSERT_TRUE(input.Click(kCloseX, kCloseY));
        ASSERT_TRUE(WaitForCentre(x, window, kFirstScreenRgb)) << "the replay list stayed open\n" << ReadFileText(errors);
    }
    ASSERT_TRUE(input.KeyChanges({"+Escape", "-Escape"}));
    EXPECT_EQ(WaitFor(client, std::chrono::seconds(20)), 0) << "the first Escape did not end the program\n"
                                                            << ReadFileText(errors);
    client = -1;
    EXPECT_EQ(EndLines(errors),
              std::vector<std::string>{"QOR: the game ends: the player quit at the login screen (Escape)."});
}

}  // namespace
