// The simulation step as a battle costs it: each run spawns two fresh armies
// on the sample map, orders them at each other and times a fixed number of
// steps one by one while the units walk, meet, fight and die. A world stepped
// on after its battle is over costs next to nothing and says nothing, so no
// run goes on past its steps. Steps are timed on this thread's CPU clock: the
// benchmark machines are shared, and wall time follows their load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/BenchSupport.h"
#include "tools/WorldHarness.h"
#include "world/Unit.h"

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct BattleTimes {
    double meanMs = 0, p90Ms = 0, totalMs = 0;
    int units = 0, died = 0;
};

// steps of 1/30 s from a fresh battle of perSide units a side.
bool TimeBattle(int perSide, int steps, BattleTimes* out, benchmark::State& state) {
    CWorldHarness h;
    if (!h.ok()) {
        state.SkipWithError(h.Error().c_str());
        return false;
    }
    std::vector<int32_t> red, blue;
    h.SpawnArmies(perSide, &red, &blue);
    h.OrderArmies(red, blue);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        const double start = ThreadCpuMs();
        h.Step(1.0f / 30);
        times.push_back(ThreadCpuMs() - start);
    }
    out->units = static_cast<int>(red.size() + blue.size());
    out->died = 0;
    for (int32_t id : red) out->died += h.Unit(0, id) == nullptr || !h.Unit(0, id)->alive;
    for (int32_t id : blue) out->died += h.Unit(0, id) == nullptr || !h.Unit(0, id)->alive;
    for (double t : times) out->totalMs += t;
    out->meanMs = times.empty() ? 0 : out->totalMs / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    out->p90Ms = times.empty() ? 0 : times[times.size() * 9 / 10];
    return true;
}

// 20 s of game time: the armies cross the map, meet and fight, and units die.
int BattleSteps() { return BenchSmokeRun() ? 10 : 600; }

void Report(benchmark::State& state, const BattleTimes& t, const char* suffix) {
    const std::string s(suffix);
    state.counters["mean_ms" + s] = t.meanMs;
    state.counters["p90_ms" + s] = t.p90Ms;
    state.counters["units" + s] = t.units;
    state.counters["died" + s] = t.died;
    state.counters["us_per_unit" + s] = t.units ? t.meanMs * 1e3 / t.units : 0.0;
}

void BM_SimulationBattle500Units(benchmark::State& state) {
    BattleTimes t;
    for (auto _ : state) {
        if (!TimeBattle(BenchScale(250, 10), BattleSteps(), &t, state)) return;
        state.SetIterationTime(t.totalMs * 1e-3);
    }
    Report(state, t, "");
}
BENCHMARK(BM_SimulationBattle500Units)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The per-unit cost of a step at 2,000 units against 500: a simulation whose
// cost grows faster than its units shows here.
void BM_SimulationBattle2000Against500(benchmark::State& state) {
    BattleTimes small, large;
    for (auto _ : state) {
        if (!TimeBattle(BenchScale(250, 10), BattleSteps(), &small, state)) return;
        if (!TimeBattle(BenchScale(1000, 40), BattleSteps(), &large, state)) return;
        state.SetIterationTime(large.totalMs * 1e-3);
    }
    Report(state, small, "_500");
    Report(state, large, "_2000");
    const double smallUnit = small.units ? small.meanMs / small.units : 0.0;
    const double largeUnit = large.units ? large.meanMs / large.units : 0.0;
    state.counters["per_unit_ratio"] = smallUnit > 0 ? largeUnit / smallUnit : 0.0;
}
BENCHMARK(BM_SimulationBattle2000Against500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
