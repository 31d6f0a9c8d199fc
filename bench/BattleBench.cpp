// The simulation step as a battle costs it: each run spawns two fresh armies
// on the sample map, orders them at each other and times a fixed number of
// steps one by one while the units walk, meet, fight and die. A world stepped
// on after its battle is over costs next to nothing and says nothing, so no
// run goes on past its steps. Steps are timed on this thread's CPU clock: the
// benchmark machines are shared, and wall time follows their load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/CrtRandom.h"
#include "tools/WorldHarness.h"
#include "world/Unit.h"

namespace {

struct BattleTimes {
    double meanMs = 0, p90Ms = 0, totalMs = 0;
    int units = 0, died = 0;
};

// A fresh battle of perSide units a side, stepped 1/30 s at a time. Two
// harnesses fight the same battle step by step and each step counts the
// lower of its two times: a step's CPU time takes in whatever else disturbed
// the shared machine, and the lower of two is the step's own cost. The
// harnesses share one game folder's data: its services are bound once.
struct TimedBattle {
    std::unique_ptr<CWorldHarness> twins[2];
    std::vector<int32_t> red[2], blue[2];
    std::vector<double> times;

    // On the data of another battle's harness (which outlives this one), else
    // on a folder of its own.
    explicit TimedBattle(int perSide, const TimedBattle* sharing = nullptr) {
        twins[0] = sharing ? std::make_unique<CWorldHarness>(CWorldHarness::SharingData{*sharing->twins[0]})
                           : std::make_unique<CWorldHarness>();
        twins[1] = std::make_unique<CWorldHarness>(CWorldHarness::SharingData{*twins[0]});
        // The twins draw the same sequence, each from its own match's generator.
        const uint32_t seed = platform::CrtRandState();
        for (int t = 0; t < 2; ++t) {
            if (!twins[t]->ok()) return;
            twins[t]->machine(0).match->Random().Seed(seed);
            twins[t]->SpawnArmies(perSide, &red[t], &blue[t]);
            twins[t]->OrderArmies(red[t], blue[t]);
        }
    }
    bool ok() const { return twins[0]->ok() && twins[1]->ok(); }
    std::string Error() const { return twins[0]->ok() ? twins[1]->Error() : twins[0]->Error(); }
    void Step() {
        double least = 0;
        for (int t = 0; t < 2; ++t) {
            const double start = 1e3 * ThreadCpuSeconds();
            twins[t]->Step(1.0f / 30);
            const double took = 1e3 * ThreadCpuSeconds() - start;
            least = t == 0 ? took : std::min(least, took);
        }
        times.push_back(least);
    }
    BattleTimes Times() const {
        BattleTimes out;
        const CWorldHarness& h = *twins[0];
        out.units = static_cast<int>(red[0].size() + blue[0].size());
        for (const std::vector<int32_t>* army : {&red[0], &blue[0]})
            for (int32_t id : *army) out.died += h.Unit(0, id) == nullptr || !h.Unit(0, id)->alive;
        std::vector<double> sorted = times;
        for (double t : sorted) out.totalMs += t;
        out.meanMs = sorted.empty() ? 0 : out.totalMs / static_cast<double>(sorted.size());
        std::sort(sorted.begin(), sorted.end());
        out.p90Ms = sorted.empty() ? 0 : sorted[sorted.size() * 9 / 10];
        return out;
    }
};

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
        TimedBattle battle(BenchScale(250, 10));
        if (!battle.ok()) return state.SkipWithError(battle.Error().c_str());
        for (int i = 0; i < BattleSteps(); ++i) battle.Step();
        t = battle.Times();
        state.SetIterationTime(t.totalMs * 1e-3);
    }
    Report(state, t, "");
}
BENCHMARK(BM_SimulationBattle500Units)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The per-unit cost of a step at 2,000 units against 500: a simulation whose
// cost grows faster than its units shows here. The two battles step in turn,
// so that both meet the machine as it is at that moment.
void BM_SimulationBattle2000Against500(benchmark::State& state) {
    BattleTimes small, large;
    for (auto _ : state) {
        TimedBattle smallBattle(BenchScale(250, 10)), largeBattle(BenchScale(1000, 40), &smallBattle);
        if (!smallBattle.ok()) return state.SkipWithError(smallBattle.Error().c_str());
        if (!largeBattle.ok()) return state.SkipWithError(largeBattle.Error().c_str());
        for (int i = 0; i < BattleSteps(); ++i) {
            smallBattle.Step();
            largeBattle.Step();
        }
        small = smallBattle.Times();
        large = largeBattle.Times();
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
