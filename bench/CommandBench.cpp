// Command records on the hot paths of a match. Targets: a full frame of mixed
// records (2,036 bytes) packed and unpacked in at most 5 microseconds;
// CreateCommand/FreeCommand at least 3 times faster than new/delete of the same
// sizes (the ratio is printed at the end); LoadReplay of 100,000 records from
// the page cache in at most 100 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "platform/File.h"

namespace {

// Passed unchanged as the team table to every BeginSession call in this file.
const std::array<int32_t, 12> kTeams{};

// One chat line and 171 small records of eight kinds: exactly 2,036 bytes.
void PackFullFrame(CGameCommandManager& m) {
    // The exact byte total depends on every field here and on the loop count;
    // BM_FullFramePackUnpack refuses to time anything unless these records fill frame 0 to exactly
    // CommandFrame::kCapacity.
    m.Build(ChatView{.slot = 1, .allFlag = 1, .text = "attack the north gate", .color = 0xFFFFFFFF}, 1);
    // Twenty-one rounds of eight records give 168; the chat line before the loop and the three
    // records after it bring the total to 172.
    for (int i = 0; i < 21; ++i) {
        m.Build(UnitOrderView{.kind = OrderKind::Move,
                              .extraId = -1,
                              .unitId = i,
                              .targetId = -1,
                              .point = {float(i), 0, float(-i)},
                              .position = {1, 0, 1},
                              .hitPoints = 100.0f},
                1);
        m.Build(HpChangeView{.targetId = i, .sourceId = i + 1, .amount = 12.5f}, 1);
        m.Build(UnitKilledView{.victimId = i, .killerId = i + 2}, 1);
        m.Build(GameEventView{.kind = 5, .value1 = i, .value2 = -1}, 1);
        m.Build(PlayerEventView{.kind = 3, .slot = 1}, 1);
        m.Build(
            CastSkillView{
                .casterIndex = 1, .unitId = i, .targetId = -1, .point = {5, 0, 5}, .ownerSlot = 1, .value = 1},
            1);
        m.Build(MapAlertView{.unitId = i, .alert = MapAlertFields::At({-40, 0, 40}, 1)}, 1);
        m.Build(GrantRewardView{.kind = 1, .id = 2, .amount = 50}, 1);
    }
    // These three trailing records top the frame up to its exact capacity, so changing their
    // fields changes the fill check's outcome.
    m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 1, .targetId = -1, .hitPoints = 100.0f}, 1);
    m.Build(HpChangeView{.targetId = 1, .sourceId = 2, .amount = 1.0f}, 1);
    m.Build(UnitKilledView{.victimId = 1, .killerId = 2}, 1);
}

void BM_FullFramePackUnpack(benchmark::State& state) {
    CGameCommandManager m;
    float clock = 1.0f;
    m.BeginSession(1, &clock, 0, 0, kTeams);
    PackFullFrame(m);
    // A used count below capacity means the layout shrank. A frame index other than 0 means
    // records spilled into a later frame, so unpacking only frame 0 would miss some of them.
    if (m.Frame(0).Used() != CommandFrame::kCapacity || m.CurrentFrameIndex() != 0) {
        state.SkipWithError("the frame is not exactly full");
        return;
    }
    // Empties the frames filled by the check, so the first timed iteration starts from the same
    // empty frame 0 as every later one.
    m.ResetFrames();
    size_t records = 0;
    for (auto _ : state) {
        PackFullFrame(m);
        const CommandFrame& f = m.Frame(0);
        // Each iteration unpacks the bytes it just packed, then drains them with NextCommand and
        // returns every dispatched record through ReleaseDispatched before the frames are reset.
        m.UnpackFrame(f.Data(), f.Used());
        while (CGameCommand* r = m.NextCommand()) {
            m.ReleaseDispatched(r);
            ++records;
        }
        m.ResetFrames();
    }
    // Records per iteration; with a full unpack this reads 172.
    state.counters["records"] = benchmark::Counter(double(records) / double(state.iterations()));
}
BENCHMARK(BM_FullFramePackUnpack)->Unit(benchmark::kMicrosecond);

constexpr int kPairs = 1000000;

double PoolPairsSeconds(CGameCommandManager& m) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) {
        // The type cycles through every entry of the command table, so the pool sees each record
        // size in turn; DoNotOptimize keeps the create from being dropped.
        CGameCommand* r = m.CreateCommand(uint32_t(i % kGameCommandTypes));
        benchmark::DoNotOptimize(r);
        m.FreeCommand(r);
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double HeapPairsSeconds() {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) {
        // Allocates the same sizes from kGameCommandTable as the pooled loop, so the two timings
        // compare like for like.
        uint8_t* p = new uint8_t[kGameCommandTable[size_t(i % kGameCommandTypes)].size];
        // Through a const reference: the read-write form lets GCC at -O1 hand back a clobbered pointer.
        const uint8_t* const seen = p;
        benchmark::DoNotOptimize(seen);
        delete[] p;
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MillionCreateFreePairs(benchmark::State& state) {
    CGameCommandManager m;
    // PoolPairsSeconds times itself, so the framework time also includes its two steady_clock
    // reads; its return value is kept only so the call cannot be removed.
    for (auto _ : state) benchmark::DoNotOptimize(PoolPairsSeconds(m));
}
BENCHMARK(BM_MillionCreateFreePairs)->Unit(benchmark::kMillisecond);

void BM_MillionNewDeletePairs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HeapPairsSeconds());
}
BENCHMARK(BM_MillionNewDeletePairs)->Unit(benchmark::kMillisecond);

constexpr int kReplayRecords = 100000;
// The same 16-byte block is handed to both WriteReplay and LoadReplay.
const uint8_t kBlock[16] = {};

// A replay of 100,000 recorded records in a fresh temporary folder.
std::string WriteLargeReplay(const std::string& folder) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(0, &clock, 1, 0, kTeams);
    for (int i = 0; i < kReplayRecords; ++i) {
        // The shared clock moves 0.01 per record, so records carry rising times; record 100, for
        // example, is built at 1.0.
        clock = float(i) * 0.01f;
        // Of 100,000 records, multiples of 50 give 2,000 chats, odd indices give 50,000 orders,
        // and the remaining 48,000 even indices give health changes.
        if (i % 50 == 0)
            m.Build(ChatView{.slot = uint8_t(i % 12), .allFlag = 1, .text = "gg"}, 0);
        else if (i % 2)
            m.Build(UnitOrderView{.kind = OrderKind::Move,
                                  .extraId = -1,
                                  .unitId = i % 1000,
                                  .targetId = -1,
                                  .point = {float(i % 300), 0, 5},
                                  .hitPoints = 80.0f},
                    0);
        else
            m.Build(HpChangeView{.targetId = i % 1000, .sourceId = 7, .amount = 3.0f}, 0);
        // Each record is pulled and released right after it is built, so only one is live at a
        // time while the replay is recorded.
        m.ReleaseDispatched(m.NextCommand());
    }
    const std::string path = folder + "/large.srd";
    m.WriteReplay(path.c_str(), "MAP\\FOREST01.DRM", 0, kBlock, {});
    return path;
}

void BM_LoadReplay100k(benchmark::State& state) {
    CBound<CErrorReport> report;
    char folder[] = "/tmp/qor-command-bench-XXXXXX";
    // mkdtemp rewrites the XXXXXX in folder itself, so the same array is later used for the file
    // path and for rmdir.
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = WriteLargeReplay(folder);
    CGameCommandManager m;
    for (auto _ : state) {
        // Every iteration loads the same file into the same manager; on failure the text comes
        // from the report bound at the top of this function.
        if (!m.LoadReplay(0, path.c_str(), 0, kBlock, nullptr)) {
            state.SkipWithError(report.GetText());
            break;
        }
    }
    // Counts the records left by the last successful load.
    state.counters["records"] = double(m.Recorded().size());
    m.ClearRecording();
    platform::DeleteFile(path);
    ::rmdir(folder);
}
BENCHMARK(BM_LoadReplay100k)->Unit(benchmark::kMillisecond);

void ReportPoolAgainstHeap() {
    CGameCommandManager m;
    // Starting at 1e9 seconds lets the first measured run win each min.
    double pool = 1e9, heap = 1e9;
    // Interleaves five runs of each and keeps the best of each, so the printed ratio is best heap
    // over best pool; for example, 10 ms pooled against 35 ms heap prints 3.5.
    for (int i = 0; i < 5; ++i) {
        pool = std::min(pool, PoolPairsSeconds(m));
        heap = std::min(heap, HeapPairsSeconds());
    }
    std::printf("1,000,000 record pairs: pool %.2f ms, new/delete %.2f ms, %.1f times faster (target at least 3)\n",
                pool * 1e3, heap * 1e3, heap / pool);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after every registered benchmark and outside the framework's timing.
    ReportPoolAgainstHeap();
    benchmark::Shutdown();
    return 0;
}
