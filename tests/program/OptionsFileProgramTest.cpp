// The options file as a player may leave it, met by the whole client: started
// in the sample game folder under the test's own X server, ended by SIGTERM
// once its window shows, and the file looked at after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/core/Options.h"
#include "platform/File.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct OptionsFileCase {
    const char* what;
    std::string content;
    off_t size;        // the file made sparse at this size after the content (0: as written)
    const char* said;  // on standard error
    // The store after the run (its header left out), or "" when it must be as it was.
    const char* storeHolds;
    bool keptBeside;  // the file as it was, kept as registry.txt.unread
};

TEST(OptionsFileProgram, WhatThePlayerWroteIsReadOrKeptNeverLostWithoutAWord) {
    const std::string windowMode = std::string("dword\t") + kOptionsKeyPath + "\tWindowMode\t1\n";
    const OptionsFileCase cases[] = {
        // The value line alone, the file's first line left out: a window, now and at the next start.
        {"only the WindowMode line", windowMode, 0, nullptr, "\tWindowMode\t1\n", false},
        {"a line the store cannot read", "WindowMode 1\n" + windowMode, 0, "could not be read", "\tWindowMode\t1\n",
         true},
        // As a person's editor leaves it: all of it read, nothing kept beside.
        {"the line without its final line end", windowMode.substr(0, windowMode.size() - 1), 0, nullptr,
         "\tWindowMode\t1\n", false},
        {"lines ending in CR LF", "qor-registry 1\r\n" + windowMode.substr(0, windowMode.size() - 1) + "\r\n", 0,
         nullptr, "\tWindowMode\t1\n", false},
        {"empty lines", "\n" + windowMode + "\n\n", 0, nullptr, "\tWindowMode\t1\n", false},
        // Far larger than memory: neither read whole nor written over.
        {"a file of 2 TB", windowMode, off_t{2} << 40, "far more than any options file", "", false},
    };
    TempFolder folder;
    const std::string game = folder.Path("game");
    ASSERT_EQ(WaitForProgram(StartProgram({MAKE_GAME_FOLDER, {game}, folder.path(), {}, ""}),
                             std::chrono::seconds(180)),
              0);
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    for (const OptionsFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder run;
        const ProgramHome home(run.path());
        ASSERT_TRUE(home.Make());
        const std::string store = run.Write("config/qor/registry.txt", c.content);
        if (c.size) {
            ASSERT_EQ(truncate(store.c_str(), c.size), 0);
        }
        const int64_t sizeBefore = platform::FileSize(store);
        const std::string errors = run.Path("stderr.txt");
        const pid_t client = StartProgram({QOR_PROGRAM, {"go"}, game, home.Env(), errors});
        ASSERT_GT(client, 0);
        unsigned long window = 0;
        int ended = 0;
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        while (!window && Clock::now() < end && waitpid(client, &ended, WNOHANG) == 0) {
            window = x.FindWindow("-Morvane-");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!window) {
            kill(client, SIGKILL);
            waitpid(client, &ended, 0);
        }
        ASSERT_NE(window, 0u) << "no window (status " << ended << "); the client's errors:\n" << ReadFileText(errors);
        kill(client, SIGTERM);
        EXPECT_EQ(WaitForProgram(client, std::chrono::seconds(180)), 0) << ReadFileText(errors);
        const std::string said = ReadFileText(errors);
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find("could not be read"), std::string::npos) << said;
        }
        if (*c.storeHolds) {
            const std::string holds = ReadFileText(store);
            EXPECT_EQ(holds.rfind("qor-registry 1\n", 0), 0u) << holds;
            EXPECT_NE(holds.find(c.storeHolds), std::string::npos) << holds;
            EXPECT_NE(holds.find("\tGammaValue\t"), std::string::npos) << holds;  // the rest saved beside it
        } else {
            EXPECT_EQ(platform::FileSize(store), sizeBefore);
        }
        EXPECT_EQ(platform::FileExists(store + ".unread"), c.keptBeside);
        if (c.keptBeside) {
            EXPECT_EQ(ReadFileText(store + ".unread"), c.content);
        }
    }
}

}  // namespace
