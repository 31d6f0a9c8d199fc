// A stop signal while the start-up data job (on the loader thread) reads a
// long game data file: the sample game folder with one key of GAMEINFO.DAT
// changed, so that the job sums a file far longer than any real one. The
// program ends soon after the signal, not once the job is done, and ends
// cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/ProgramRun.h"
#include "tools/SampleGameFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct LongJobCase {
    const char* name;
    const char* key;    // of GAMEINFO.DAT
    const char* value;  // the file it names, made sparse at...
    uint64_t bytes;     // ... this size
    int signal;
};

// True once the process holds the file open.
bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(path, error);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) == wanted) return true;
    }
    return false;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StartUpStop, AStopDuringTheDataJobEndsTheProgramBeforeTheJobIsDone) {
    // 64 GB of zeros take the job minutes to sum; holes cost no disk.
    constexpr uint64_t kHuge = 64ull << 30;
    const LongJobCase cases[] = {
        {"the data file is huge, SIGTERM", "LOAD_DATA", "HUGE.DAT", kHuge, SIGTERM},
        {"the data file is huge, SIGINT", "LOAD_DATA", "HUGE.DAT", kHuge, SIGINT},
    };
    for (const LongJobCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string game = folder.Path("game");
        std::string info = SampleGameInfoText();
        const size_t at = info.find(std::string(c.key) + "=");
        ASSERT_NE(at, std::string::npos);
        info.replace(at, info.find_first_of("\r\n", at) - at, std::string(c.key) + "=" + c.value);
        ASSERT_EQ(MakeSampleGameFolder(game, info), 1);
        const std::string huge = game + "/" + c.value;
        {
            std::ofstream make(huge);
        }
        ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(c.bytes)), 0);
        const ProgramHome home(folder.path());
        ASSERT_TRUE(home.Make());
        const std::string output = folder.Path("client.log");
        const pid_t client = StartProgram({QOR_PROGRAM, {"go"}, game, home.Env(), output});
        ASSERT_GT(client, 0);
        // The job is under way once it reads the file.
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        bool reading = false;
        while (!(reading = HoldsOpen(client, huge)) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(reading) << "the job never read the file\n" << ReadText(output);
        const auto stopped = Clock::now();
        kill(client, c.signal);
        // Far less than the sum would take; a second or so where the machine is not busy.
        const int status = WaitForProgram(client, std::chrono::seconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
        std::printf("%s: ended %.2f s after the signal (load %s)\n", c.name, seconds,
                    ReadText("/proc/loadavg").substr(0, 14).c_str());
        EXPECT_EQ(status, 0) << "the program did not end cleanly\n" << ReadText(output);
        const std::string log = ReadText(output);
        EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    }
}

}  // namespace
