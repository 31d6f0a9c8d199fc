/*
 * Shared benchmark helpers: folders under one temporary root, smoke-run switches read once from
 * the environment, CPU clocks, paired timing, robust growth slopes and resident memory read from
 * /proc. MeasurePaired and GrowthPerStep reduce their samples through Median and Quantile, which
 * each sort their own copy.
 */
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
    // Built on the first call and shared by every later one, so all benchmark folders sit under
    // one root.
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
    // Read once: setting or clearing the variable later in the run changes nothing.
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
    // An even count averages the two middle values: {1,2,3,4} gives 2.5.
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The value a fraction q of the way through the sorted values, between neighbours.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With {1,2,3,4} and q = 0.25, at = 0.75, below = 0 and above = 1, giving 1 + 0.75 × 1 = 1.75.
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
        // Odd rounds run baseline first, so neither side always gets the warmer caches.
        if (round % 2) {
            b = baseline();
            a = ours();
        } else {
            a = ours();
            b = baseline();
        }
        // A round with a non-positive time is dropped whole, which keeps the three lists the same
        // length; with every round dropped, all figures are 0.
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

