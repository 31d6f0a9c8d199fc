// Fog of war each frame. Targets: on a 256 x 256-cell sight grid, 160 moving
// units each taking back and re-adding their line-of-sight circle of 80 units
// in at most 0.2 ms for all 160; the 128 x 128 view fog texture written with
// smooth fading in at most 0.1 ms. The whole-grid fog step and sight texture
// are printed beside them.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/GfxRecordingDevice.h"
#include "world/SightGrid.h"

using platform::Vec3;

namespace {

// 128 tiles of 20 units a side: 256 x 256 cells of 10; 40 plateaus of raised
// ground (about a sixth of the map) that hide what lies behind their edges.
void MakeGrid(CSightGrid& grid) {
    grid.Setup(128, 128, 20, 8, 1, 0);
    grid.OpenLayer(1, 1);
    std::mt19937 random(160);
    const float flat[4] = {0, 0, 0, 0};
    for (int plateau = 0; plateau < 40; ++plateau) {
        const int32_t w = 8 + static_cast<int32_t>(random() % 24), h = 8 + static_cast<int32_t>(random() % 24);
        const int32_t x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(grid.sizeX() - w));
        const int32_t z0 = static_cast<int32_t>(random() % static_cast<uint32_t>(grid.sizeZ() - h));
        for (int32_t z = z0; z < z0 + h; ++z)
            for (int32_t x = x0; x < x0 + w; ++x) grid.SetHeights(z, x, 60.0f, flat);
    }
}

// 160 units walking straight and turning back at the edges of lo..hi, each
// seeing range units on layer 0 or 1.
struct Walker {
    SightSource source;
    Vec3 position, seenFrom;
    float dx = 0, dz = 0;
    void Walk(float lo, float hi) {
        position.x += dx;
        position.z += dz;
        if (position.x < lo || position.x > hi) dx = -dx;
        if (position.z < lo || position.z > hi) dz = -dz;
    }
};

std::vector<Walker> PlaceWalkers(CSightGrid& grid, uint32_t seed, uint32_t spread, uint32_t offset, uint32_t speed,
                                 float range) {
    std::mt19937 random(seed);
    std::vector<Walker> walkers(160);
    for (size_t i = 0; i < walkers.size(); ++i) {
        Walker& w = walkers[i];
        w.position =
            Vec3(static_cast<float>(random() % spread + offset), 5, static_cast<float>(random() % spread + offset));
        w.seenFrom = w.position;
        w.dx = static_cast<float>(random() % (2 * speed + 1)) - static_cast<float>(speed);
        w.dz = static_cast<float>(random() % (2 * speed + 1)) - static_cast<float>(speed);
        grid.AddSight(&w.source, w.position, range, static_cast<int32_t>(i % 2), CSightGrid::MODE_LINE_OF_SIGHT);
    }
    return walkers;
}

void BM_SightFrame160Units(benchmark::State& state) {
    CSightGrid grid;
    MakeGrid(grid);
    std::vector<Walker> units = PlaceWalkers(grid, 5, 2400, 40, 3, 80);
    for (auto _ : state) {
        for (Walker& u : units) {
            grid.RemoveSight(&u.source, u.position, 80, u.source.layer, CSightGrid::MODE_LINE_OF_SIGHT);
            u.Walk(20, 2540);
            grid.AddSight(&u.source, u.position, 80, u.source.layer, CSightGrid::MODE_LINE_OF_SIGHT);
        }
    }
    state.counters["target_us"] = 200;
}
BENCHMARK(BM_SightFrame160Units)->Unit(benchmark::kMicrosecond);

// The grid with a wide sight in its middle, a frame of fading done.
void MakeLitGrid(CSightGrid& grid, SightSource& source) {
    MakeGrid(grid);
    grid.AddSight(&source, Vec3(1280, 5, 1280), 400, 0, CSightGrid::MODE_LINE_OF_SIGHT);
    grid.UpdateFog(0.016f);
}

void BM_ViewFogRegionWrite(benchmark::State& state) {
    CSightGrid grid;
    SightSource source;
    MakeLitGrid(grid, source);
    platform::CGfxRecordingDevice device;
    platform::CGfxTexture* view = nullptr;
    device.CreateTexture(128, 128, 1, 0, platform::FMT_A8R8G8B8, platform::POOL_MANAGED, &view);
    for (auto _ : state) benchmark::DoNotOptimize(grid.WriteRegion(view, 64, 64));
    platform::GfxRelease(view);
    state.counters["target_us"] = 100;
}
BENCHMARK(BM_ViewFogRegionWrite)->Unit(benchmark::kMicrosecond);

void BM_FogStepAndSightTexture(benchmark::State& state) {
    CSightGrid grid;
    SightSource source;
    MakeLitGrid(grid, source);
    platform::CGfxRecordingDevice device;
    grid.CreateTexture(&device, 128, 128);
    for (auto _ : state) benchmark::DoNotOptimize(grid.UpdateTexture(0.016f));
}
BENCHMARK(BM_FogStepAndSightTexture)->Unit(benchmark::kMicrosecond);

// The fog step alone on the largest map, 1024 x 1024 cells, while 160 units
// walk and their sight follows them (added anew when they have gone 30 units,
// as the world does): the step the match runs every 0.2 s, from the match's
// first, where every unit's sight is new. The units' sight is not timed; the
// worst step is reported beside the mean. The benchmark machines are shared
// and a step's CPU time takes in whatever disturbed it: a twin grid goes
// through the same steps, and a step's own cost is the lower of its two
// times, so that the worst is the slowest step's work, not one disturbance.
void BM_FogStep1024x1024With160Units(benchmark::State& state) {
    CSightGrid grids[2];
    std::vector<Walker> units[2];
    for (int g = 0; g < 2; ++g) {
        grids[g].Setup(512, 512, 20, 8, 1, 0);
        grids[g].OpenLayer(1, 1);
        units[g] = PlaceWalkers(grids[g], 7, 9000, 600, 8, 120);
    }
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    double worst = 0, worstOnce = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int g = 0; g < 2; ++g)
            for (Walker& u : units[g]) {
                u.Walk(200, 10000);
                const float mx = u.position.x - u.seenFrom.x, mz = u.position.z - u.seenFrom.z;
                if (mx * mx + mz * mz <= 30.0f * 30.0f) continue;
                grids[g].RemoveSight(&u.source, u.seenFrom, 120, u.source.layer, CSightGrid::MODE_LINE_OF_SIGHT);
                grids[g].AddSight(&u.source, u.position, 120, u.source.layer, CSightGrid::MODE_LINE_OF_SIGHT);
                u.seenFrom = u.position;
            }
        double t0 = cpuMs();
        state.ResumeTiming();
        grids[0].UpdateFog(0.2f);
        state.PauseTiming();
        const double first = cpuMs() - t0;
        t0 = cpuMs();
        grids[1].UpdateFog(0.2f);
        const double twin = cpuMs() - t0;
        worst = std::max(worst, std::min(first, twin));
        worstOnce = std::max(worstOnce, first);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_single_ms"] = worstOnce;
}
BENCHMARK(BM_FogStep1024x1024With160Units)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
