// The real client against the local test server made to flood: a player
// walks through the real window to the lobby, where the server sends lobby
// chat lines far faster than anyone reads them; a stop signal then ends the
// client soon, while the flood still lasts, and cleanly.
//
// The server's fixed ports need a network of the test's own: ctest runs it
// through own-network.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/LobbyWalk.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"

namespace {

using Clock = std::chrono::steady_clock;

// Minutes of reading for the client at a frame's share a frame.
constexpr int kFloodLines = 400000;

TEST(LobbyFloodProgram, AStopSignalDuringALobbyFloodEndsTheClient) {
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    TempFolder folder;
    const ProgramHome home(folder.path());
    ASSERT_TRUE(home.Make());
    ASSERT_EQ(WaitForProgram(StartProgram({MAKE_GAME_FOLDER, {folder.Path("game")}, folder.path(), {},
                                           folder.Path("maker.log")}),
                             std::chrono::minutes(3)),
              0);
    const pid_t server = StartProgram({QOR_TEST_SERVER,
                                       {"--flood-lobby", std::to_string(kFloodLines)},
                                       folder.path(),
                                       {},
                                       folder.Path("server.log")});
    ASSERT_GT(server, 0);
    const std::string output = folder.Path("client.log");
    pid_t client = StartProgram({QOR_PROGRAM, {"go"}, folder.Path("game"), home.Env(), output});
    ASSERT_GT(client, 0);
    unsigned long window = 0;
    const auto end = test_time::Deadline(std::chrono::minutes(3));
    while (!(window = x.FindWindow("-Morvane-")) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(window, 0u) << ReadFileText(output);
    XdoInput input(window, true);
    CLobbyWalk walk(x, input, window);
    const bool inLobby = walk.ToLobby("flood01", "secret12", "flooded");
    EXPECT_TRUE(inLobby) << walk.Failure() << "\n" << ReadFileText(output);

    if (inLobby) {
        // The flood goes on for minutes; the lobby is drawn meanwhile.
        EXPECT_TRUE(walk.WaitForScreen("lobby under the flood", kLobbyProbes)) << walk.Failure();
        const auto stopped = Clock::now();
        kill(client, SIGTERM);
        // A second or so where the machine is not busy; the flood would hold a
        // client that read it whole for minutes.
        const int status = WaitForProgram(client, std::chrono::seconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
        std::printf("the client ended %.2f s after SIGTERM (load %s)\n", seconds,
                    ReadFileText("/proc/loadavg").substr(0, 14).c_str());
        EXPECT_EQ(status, 0) << ReadFileText(output);
        client = -1;
    }
    if (client > 0) {
        kill(client, SIGKILL);
        WaitForProgram(client, std::chrono::minutes(1));
    }
    kill(server, SIGTERM);
    EXPECT_EQ(WaitForProgram(server, std::chrono::minutes(1)), 0) << ReadFileText(folder.Path("server.log"));
    const std::string log = ReadFileText(output);
    EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

}  // namespace
