// The X server under the running client goes away (it ended, or the
// connection broke): the client ends through its own way out, with the line
// that says why, not inside the X library with a line of the library's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/fixtures/XServer.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(DisplayLossProgram, TheClientEndsWithItsOwnLineWhenTheXServerGoes) {
    TempFolder folder;
    const std::string game = folder.Path("game");
    ASSERT_EQ(WaitForProgram(StartProgram({MAKE_GAME_FOLDER, {game}, folder.path(), {}, ""}),
                             std::chrono::seconds(180)),
              0);
    const ProgramHome home(folder.path());
    ASSERT_TRUE(home.Make());
    // An X server of the test's own, which it can take away.
    pid_t server = -1;
    const int display = StartXvfb(&server);
    ASSERT_GE(display, 0);
    const std::string name = ":" + std::to_string(display);
    const std::string errors = folder.Path("stderr.txt");
    const pid_t client = StartProgram({QOR_PROGRAM, {"go"}, game, home.Env({"DISPLAY=" + name}), errors});
    ASSERT_GT(client, 0);
    unsigned long window = 0;
    {
        ScopedEnv on("DISPLAY", name.c_str());
        XProbe x;
        ASSERT_TRUE(x.Connected());
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        while (!window && Clock::now() < end) {
            window = x.FindWindow("-Morvane-");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const int status = WaitForProgram(client, std::chrono::seconds(60));
    ASSERT_NE(window, 0u) << "no window; the client's errors:\n" << ReadFileText(errors);
    std::vector<std::string> endLines;
    std::ifstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("QOR: the game ends: ", 0) == 0) endLines.push_back(line);
    EXPECT_EQ(endLines, std::vector<std::string>{"QOR: the game ends: the connection to the X display was lost."})
        << ReadFileText(errors);
    // An end nobody asked for: a script or the patcher can tell it from a quit.
    EXPECT_EQ(status, 1) << ReadFileText(errors);
}

}  // namespace
