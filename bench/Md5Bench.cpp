// MD5 throughput over a 64 MiB buffer, beside the system's md5sum on the same
// data in the same process, taking turns. Target: at least 0.9 of md5sum's rate.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Md5.h"

namespace {

constexpr size_t kSize = 64u << 20;

const std::vector<uint8_t>& Data() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kSize);
        uint32_t x = 12345;
        for (auto& b : d) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        return d;
    }();
    return data;
}

void BM_Md5_64MiB(benchmark::State& state) {
    const auto& data = Data();
    uint8_t digest[16];
    for (auto _ : state) {
        platform::Md5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_Md5_64MiB)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

// md5sum over the same bytes from a file in the page cache: its user CPU
// time, which is its hashing (reading the file is the system's time), or -1.
double Md5sumUserSeconds(const std::string& path) {
    std::string program = "md5sum";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_utime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec);
}

// Our MD5 against md5sum, in rounds that take turns (MeasurePaired): ours on
// this thread's CPU, md5sum on its own user CPU, so that a busy machine
// stretches neither. Reports the median of the rounds' ratios.
void BM_Md5RatioToMd5sum(benchmark::State& state) {
    const auto& data = Data();
    const std::string path = BenchFolder("md5") + "/data.bin";
    platform::WriteWholeFile(path, data.data(), data.size());
    Md5sumUserSeconds(path);  // the file into the page cache
    uint8_t digest[16];
    auto ours = [&] {
        const double t0 = ThreadCpuSeconds();
        platform::Md5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
        return ThreadCpuSeconds() - t0;
    };
    auto md5sum = [&] { return Md5sumUserSeconds(path); };
    for (auto _ : state) {
        const PairedSpeed paired = MeasurePaired(static_cast<int>(BenchIterations(9)), ours, md5sum);
        if (paired.speed <= 0) {
            state.SkipWithError("md5sum did not run");
            break;
        }
        const double mb = static_cast<double>(kSize) / 1e6;
        state.counters["ratio"] = paired.speed;
        state.counters["ours_MBps"] = mb / paired.oursSeconds;
        state.counters["md5sum_MBps"] = mb / paired.baselineSeconds;
    }
    platform::DeleteFile(path);
}

BENCHMARK(BM_Md5RatioToMd5sum)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
