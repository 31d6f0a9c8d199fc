// The system boxes both programs can show before (or without) a window, each
// ended by a real SIGTERM or SIGINT: the box goes away and the program ends,
// with no box left behind, under the test's own X server.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BoxCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* boxTitle;
    bool holdPatcherLock;  // another patcher seems to run
};

bool WaitUntil(std::chrono::seconds bound, const std::function<bool()>& done) {
    const auto end = test_time::Deadline(bound);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

TEST(StopSignalBox, EveryBoxBeforeTheWindowEndsOnOneStopSignal) {
    const BoxCase cases[] = {
        {"client started without go, QOR.exe missing", QOR_PROGRAM, {}, "Morvane", false},
        {"client without its message file", QOR_PROGRAM, {"go"}, "-Morvane-", false},
        {"patcher without a language", QOR_PATCH_PROGRAM, {"QOR"}, "Patch Error", false},
        {"patcher already running", QOR_PATCH_PROGRAM, {"QOR"}, "Patch Message", true},
    };
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    for (const BoxCase& c : cases) {
        for (int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.name) + (signal == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            TempFolder folder;  // an empty game folder: no data, no VAZE.INI
            const ProgramHome home(folder.path());
            ASSERT_TRUE(home.Make());
            ScopedEnv lockFolder("HOME", home.runtime.c_str());
            std::unique_ptr<platform::InstanceLock> held;
            if (c.holdPatcherLock) {
                held = std::make_unique<platform::InstanceLock>("Morvane");
                ASSERT_FALSE(held->HeldElsewhere());
            }
            const pid_t child =
                StartProgram({c.program, c.args, folder.path(), home.Env(), folder.Path("output.txt"), true});
            ASSERT_GT(child, 0);
            const bool shown = WaitUntil(std::chrono::seconds(30), [&] { return x.FindWindow(c.boxTitle) != 0; });
            kill(child, signal);
            const int status = WaitForProgram(child, std::chrono::seconds(20), true);
            const bool boxGone = WaitUntil(std::chrono::seconds(10), [&] { return x.FindWindow(c.boxTitle) == 0; });
            kill(-child, SIGKILL);  // whatever the program left in its group
            EXPECT_TRUE(shown) << "no box";
            EXPECT_NE(status, -1) << "the program did not end";
            EXPECT_TRUE(boxGone) << "the box stayed";
        }
    }
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == pid) children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// The box before the window runs in a process of its own, forked from the
// client. Neither a kill -9 of the client nor a SIGTERM of that process may
// leave the box up, nor the single-copy lock held after the client is gone.
TEST(StopSignalBox, TheBoxEndsWithTheClientAndKeepsNoLock) {
    struct KillCase {
        const char* name;
        bool killClient;  // else the box's own process gets SIGTERM
    };
    const KillCase cases[] = {{"kill -9 of the client", true}, {"SIGTERM of the box's process", false}};
    XProbe x;
    ASSERT_TRUE(x.Connected()) << "no X display";
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;  // an empty game folder: the client shows its error box
        const ProgramHome home(folder.path());
        ASSERT_TRUE(home.Make());
        const pid_t client = StartProgram(
            {QOR_PROGRAM, {"go"}, folder.path(), home.Env({"XDG_RUNTIME_DIR="}), folder.Path("output.txt"), true});
        ASSERT_GT(client, 0);
        ASSERT_TRUE(WaitUntil(std::chrono::seconds(30), [&] { return x.FindWindow("-Morvane-") != 0; }))
            << "no box";
        const std::vector<pid_t> box = ChildrenOf(client);
        ASSERT_EQ(box.size(), 1u) << "the box's process";
        kill(c.killClient ? client : box[0], c.killClient ? SIGKILL : SIGTERM);
        const bool boxEnded = WaitUntil(std::chrono::seconds(20), [&] { return !Alive(box[0]); });
        const bool boxGone = WaitUntil(std::chrono::seconds(10), [&] { return x.FindWindow("-Morvane-") == 0; });
        const int status = WaitForProgram(client, std::chrono::seconds(20), true);
        EXPECT_TRUE(boxEnded) << "the box's process lives on";
        EXPECT_TRUE(boxGone) << "the box stayed";
        if (!c.killClient) {
            EXPECT_NE(status, -1) << "the client did not end after its box";
        }
        ScopedEnv lockHome("HOME", home.runtime.c_str());
        EXPECT_FALSE(platform::InstanceLock("-Morvane-").HeldElsewhere()) << "a later start finds the game running";
        kill(-client, SIGKILL);  // whatever is left in its group
        for (pid_t p : box) kill(p, SIGKILL);
    }
}

}  // namespace
