// The match simulation on the headless world harness: the steps of a fresh
// battle of 500 units on the sample map (world update with orders, paths,
// combat, casts and deaths, and the dispatch of the step's records), the
// world checksum the machines of a match compare after each step, and the
// tests' scripted match run whole.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "match/Match.h"
#include "match/MatchChecksum.h"
#include "tools/WorldHarness.h"
#include "world/CombatObject.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

constexpr float kStep = 1.0f / 30;
// Fifteen seconds of match: the armies walk for the first few, then meet,
// fight, cast and die for the rest.
constexpr int kBattleSteps = 450;

// Two computer armies at the map's two ends, ordered at each other; every
// tenth unit carries a bolt that it casts at the nearest enemy whenever it
// is ready.
struct Battle {
    CWorldHarness h;
    std::vector<int32_t> red, blue, casters;
    int steps = 0;
    int casts = 0;

    explicit Battle(int perSide) {
        if (!h.ok()) return;
        h.SpawnArmies(perSide, &red, &blue);
        for (const std::vector<int32_t>* army : {&red, &blue})
            for (size_t i = 0; i < army->size(); i += 10) {
                const int32_t id = (*army)[i];
                if (h.GiveSkill(id, "Bolt") < 0) continue;
                h.Unit(0, id)->mana = 1000;
                casters.push_back(id);
            }
        h.OrderArmies(red, blue);
    }
    int32_t NearestEnemy(const CUnit& u) {
        int32_t best = -1;
        float bestDistance = 1e9f;
        for (int32_t id : u.team == 0 ? blue : red)
            if (CUnit* e = h.Unit(0, id); e && e->alive)
                if (const float d = DistanceXZ(e->position, u.position); d < bestDistance) bestDistance = d, best = id;
        return best;
    }
    void Step() {
        if (steps++ % 15 == 0)
            for (int32_t id : casters) {
                CUnit* u = h.Unit(0, id);
                const int32_t enemy = u && u->alive ? NearestEnemy(*u) : -1;
                if (enemy >= 0 && u->skills.back()->IsReady())
                    casts += h.Cast(id, static_cast<int32_t>(u->skills.size() - 1), h.Unit(0, enemy)->position, enemy);
            }
        h.Step(kStep);
    }
    int Alive() {
        int alive = 0;
        for (const std::vector<int32_t>* army : {&red, &blue})
            for (int32_t id : *army) alive += h.Unit(0, id) != nullptr;
        return alive;
    }
};

void BM_SimulationStep500Units(benchmark::State& state) {
    Battle battle(BenchScale(250, 10));
    if (!battle.h.ok()) {
        state.SkipWithError(battle.h.Error().c_str());
        return;
    }
    const int32_t paths = CCombatObject::s_pathRequests;
    for (auto _ : state) battle.Step();
    const double steps = static_cast<double>(battle.steps);
    state.counters["path_requests"] = steps ? (CCombatObject::s_pathRequests - paths) / steps : 0.0;
    state.counters["units"] = static_cast<double>(battle.red.size() + battle.blue.size());
    state.counters["units_left"] = battle.Alive();
    state.counters["casts"] = battle.casts;
}
// A fixed number of steps of one battle, so that every run measures the
// same walk, fight and deaths (a time-bound run would measure idle survivors).
BENCHMARK(BM_SimulationStep500Units)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(kBattleSteps));

// The checksum of the battle's world in the middle of its fight.
void BM_MatchChecksum500Units(benchmark::State& state) {
    Battle battle(BenchScale(250, 10));
    if (!battle.h.ok()) {
        state.SkipWithError(battle.h.Error().c_str());
        return;
    }
    for (int64_t i = 0; i < BenchIterations(kBattleSteps / 3); ++i) battle.Step();
    const CMatch& match = *battle.h.machine(0).match;
    CMatchChecksum checksum;
    for (auto _ : state) {
        checksum.Compute(match);
        benchmark::DoNotOptimize(checksum.World());
    }
    state.counters["objects"] = static_cast<double>(match.World().Objects().size());
}
BENCHMARK(BM_MatchChecksum500Units)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1.0));

void BM_ScriptedMatch5Minutes(benchmark::State& state) {
    for (auto _ : state) {
        CWorldHarness h;
        if (!h.ok()) {
            state.SkipWithError(h.Error().c_str());
            return;
        }
        benchmark::DoNotOptimize(h.RunScriptedMatch(6, BenchSmokeRun() ? 10.0f : 300.0f));
    }
}
BENCHMARK(BM_ScriptedMatch5Minutes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
