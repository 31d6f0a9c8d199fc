// The system boxes both programs can show before (or without) a window, each
// ended by a real SIGTERM or SIGINT: the box goes away and the program ends,
// with no box left behind, under the test's own X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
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
            const std::string runtime = folder.Path("runtime");
            ASSERT_TRUE(platform::CreateFolders(runtime));
            ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
            ScopedEnv lockFolder("XDG_RUNTIME_DIR", runtime.c_str());
            std::unique_ptr<platform::InstanceLock> held;
            if (c.holdPatcherLock) {
                held = std::make_unique<platform::InstanceLock>("Morvane");
                ASSERT_FALSE(held->HeldElsewhere());
            }
            const pid_t child = StartProgram({c.program, c.args, folder.path(),
                                              {"XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + folder.Path("config"),
                                               "LSAN_OPTIONS=suppressions=" LSAN_SYSTEM_SUPPRESSIONS},
                                              folder.Path("output.txt"), true});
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

}  // namespace
