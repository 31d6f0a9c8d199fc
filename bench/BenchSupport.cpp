#include "bench/BenchSupport.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

#include "platform/File.h"
#include "tests/fixtures/TempFolder.h"

std::string BenchFolder(const std::string& name) {
    static TempFolder root;
    std::string path = root.Path(name);
    platform::CreateFolders(path);
    return path;
}

bool BenchSmokeRun() {
    static const bool smoke = std::getenv("QOR_BENCH_SMOKE") != nullptr;
    return smoke;
}

double BenchMinTime(double seconds) { return BenchSmokeRun() ? 0.001 : seconds; }

int64_t BenchIterations(int64_t iterations) { return BenchSmokeRun() ? 1 : iterations; }

int BenchScale(int full, int smoke) { return BenchSmokeRun() ? smoke : full; }

double ResidentMb(int pid) {
    std::ifstream in(pid < 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
