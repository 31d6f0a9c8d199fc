#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/Options.h"
#include "platform/File.h"
#include "platform/Registry.h"

#include "platform/File.h"
#include "tests/fixtures/TempFolder.h"

std::string BenchFolder(const std::string& name) {
    static TempFolder root;
    std::string path = root.Path(name);
    platform::CreateFolders(path);
    return path;
}

void UseGameFolderWindowed(const std::string& folder) {
    platform::SetWorkingFolder(folder);
    platform::SetRegistry(platform::CreateMemoryRegistry());
    platform::TheRegistry().SetDword(kOptionsKeyPath, "WindowMode", 1);
}

bool BenchSmokeRun() {
    static const bool smoke = std::getenv("QOR_BENCH_SMOKE") != nullptr;
    return smoke;
}

double BenchMinTime(double seconds) { return BenchSmokeRun() ? 0.001 : seconds; }

int64_t BenchIterations(int64_t iterations) { return BenchSmokeRun() ? 1 : iterations; }

int BenchScale(int full, int smoke) { return BenchSmokeRun() ? smoke : full; }

namespace {

double ClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The value a fraction q of the way through the sorted values, between neighbours.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

}  // namespace

double ProcessCpuSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

PairedSpeed MeasurePaired(int rounds, const std::function<double()>& ours, const std::function<double()>& baseline) {
    std::vector<double> speeds, oursTimes, baselineTimes;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2) {
            b = baseline();
            a = ours();
        } else {
            a = ours();
            b = baseline();
        }
        if (a <= 0 || b <= 0) continue;
        speeds.push_back(b / a);
        oursTimes.push_back(a);
        baselineTimes.push_back(b);
    }
    return {Median(speeds), Median(oursTimes), Median(baselineTimes), Quantile(speeds, 0.25), Quantile(speeds, 0.75)};
}

double GrowthPerStep(const std::vector<double>& samples) {
    std::vector<double> slopes;
    for (size_t i = 0; i < samples.size(); ++i)
        for (size_t j = i + 1; j < samples.size(); ++j)
            slopes.push_back((samples[j] - samples[i]) / static_cast<double>(j - i));
    return Median(slopes);
}

double ResidentMb(int pid) {
    std::ifstream in(pid < 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

int StartXvfb(pid_t* pid) {
    *pid = -1;
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24",
                                     "-br", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server writes its display's number on the pipe; nothing else of it is read.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c;
    while (spawned == 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (spawned != 0) *pid = -1;
    return number.empty() ? -1 : std::stoi(number);
}
