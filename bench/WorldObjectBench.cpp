// World objects each frame. Targets: the visibility step of 1,000 objects
// against 12 sight layers in at most 0.5 ms; every stat of 1,000 units
// recomputed (RecalcStats(17)) in at most 0.2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "tests/fixtures/TestMatch.h"
#include "world/GameDataRegistry.h"
#include "world/SightGrid.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

// Registers one unit record and creates 1,000 units from it, with positions 0 to 2499, owners 0 to
// 11 and levels 1 to 20 drawn from a fixed seed, so each run starts from the same world. Each
// benchmark builds its own.
struct World {
    World() {
        CUnitData& r = registry.AddNamed(std::make_unique<CUnitData>(), "Knight");
        r.flags = 0x11;
        r.word[4] = 30;
        // The base stats are kept as float bits; stats 0 to 2 become 10, 11 and 12.
        for (uint32_t i = 0; i < 3; ++i) r.baseStats[i] = FloatBits(10.0f + static_cast<float>(i));
        r.baseStats[5] = FloatBits(300);
        std::mt19937 random(1000);
        for (int i = 0; i < 1000; ++i) {
            auto* u = static_cast<CUnit*>(manager.CreateObject(0));
            Vec3 p(static_cast<float>(random() % 2500), 0, static_cast<float>(random() % 2500));
            u->SetOwner(static_cast<int32_t>(random() % 12));
            u->InitFromRecord(p, &r, 1 + static_cast<int32_t>(random() % 20), 0, 1);
            u->bounds.radius = 10;
            manager.RegisterObject(u, -1, 0, 0);
            units.push_back(u);
        }
    }
    CBound<CErrorReport> report;
    CBound<CGameDataRegistry> registry;
    TestMatch match;
    CWorldObjectManager& manager = match.map.objects;
    std::vector<CUnit*> units;
};

void BM_VisibilityStep1000Objects12Layers(benchmark::State& state) {
    World world;
    CSightGrid grid;
    grid.Setup(128, 128, 20, 8, 1, 0);
    // 120 sources, 10 for each of the 12 layers; index layer * 10 + i uses each once. The vector
    // is never resized, since the grid is handed their addresses.
    std::vector<SightSource> sources(120);
    std::mt19937 random(12);
    for (int32_t layer = 0; layer < CSightGrid::kLayerCount; ++layer) {
        grid.OpenLayer(layer, layer < 6 ? 1 : 0);
        for (int i = 0; i < 10; ++i) {
            Vec3 p(static_cast<float>(random() % 2500), 0, static_cast<float>(random() % 2500));
            grid.AddSight(&sources[static_cast<size_t>(layer * 10 + i)], p, 150, layer, CSightGrid::MODE_DISC);
        }
    }
    // Detached before return because the grid, declared after the world, is destroyed first.
    world.manager.sightGrid = &grid;
    for (auto _ : state)
        for (CUnit* u : world.units) u->UpdateVisibility();
    world.manager.sightGrid = nullptr;
}
BENCHMARK(BM_VisibilityStep1000Objects12Layers)->Unit(benchmark::kMicrosecond);

void BM_RecalcAllStats1000Units(benchmark::State& state) {
    World world;
    for (auto _ : state)
        for (CUnit* u : world.units) u->RecalcStats(17);
}
BENCHMARK(BM_RecalcAllStats1000Units)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
