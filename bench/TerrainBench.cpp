// The terrain and the map. Targets: loading a map of 16 x 16 patches with
// 1,000 placed objects from a package, without texture decoding, in at most
// 150 ms; a ground height in at most 50 ns; a ground pick over 16 x 16
// patches in at most 20 microseconds; the minimap marks of 300 objects in at
// most 4 draw calls and 0.2 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileIndex.h"
#include "engine/core/FileStream.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/world/MapTestObject.h"
#include "tools/MapWriter.h"
#include "tools/PackageWriter.h"
#include "world/ZEMMap.h"

using platform::Vec3;

namespace {

// kWorld is the map's side in world units: 16 patches of 160 each, 2560 in all, matching the 9 x 9
// vertex grid 20 apart that Terrain builds per patch.
constexpr int32_t kSide = 16;
constexpr float kWorld = kSide * 160.0f;

// The map description and the Terrain benchmarks use the same ground, 30 plus or minus 25, so
// heights run from 5 to 55.
float Hills(float x, float z) { return 25.0f * std::sin(x / 170.0f) * std::cos(z / 230.0f) + 30.0f; }

MapDescription BigMap(std::vector<CMapTestObject>& objects) {
    MapDescription d;
    d.across = d.deep = kSide;
    d.height = Hills;
    // A row of 360 blocked cells, x from 40 to 399 at 256.
    for (int32_t x = 40; x < 400; ++x) d.blockedCells.emplace_back(x, 256);
    d.areas = {{"Team1", Vec3(100, 0, 100), 100, 100}, {"Team2", Vec3(2400, 0, 2400), 100, 100}};
    std::mt19937 random(1000);
    // A fixed seed keeps every object in the same place on every run, at least 20 units inside
    // each edge.
    std::uniform_real_distribution<float> place(20, kWorld - 20);
    for (CMapTestObject& o : objects) {
        o.position = {place(random), 0, place(random)};
        // The description holds pointers into the caller's objects, so those must outlive the
        // writing of the map file; PackagedMap keeps them only for its constructor.
        d.objects.push_back({&o, 0});
    }
    for (int32_t z = 0; z < 8; ++z) d.water.push_back({17, 3, z, 10.0f});
    return d;
}

// The map in a package of the benchmark's own folder, indexed.
struct PackagedMap {
    PackagedMap() {
        std::vector<CMapTestObject> objects(static_cast<size_t>(BenchScale(1000, 50)));
        folder = BenchFolder("terrain");
        CPackageWriter package("MAPS.DRP");
        package.Add("BIG.DRM", WriteMapFile(BigMap(objects)), false);
        package.WritePackage(folder + "\\DATA");
        CPackageWriter::WriteList(folder + "\\PACKAGELIST.DRL", {&package});
        // The base folder is set before the scan and the list load, since the list is named
        // relative to it.
        index.SetBaseFolder(folder);
        index.ScanFolder(".");
        index.LoadPackageList("PACKAGELIST.DRL");
    }
    std::string folder;
    CBound<CFileIndex> index;  // the map loader reads the bound index
};

void BM_LoadMap16x16With1000Objects(benchmark::State& state) {
    CBound<CErrorReport> report;
    // Static, so the package is written once, on the benchmark's first run, and reused by every
    // later run.
    static PackagedMap packaged;
    for (auto _ : state) {
        TestMatch match;
        CZEMMap& map = match.map;
        UseMapTestObjects(map.objects);
        std::atomic<float> progress{0};
        if (!map.LoadMap("BIG.DRM", 0, &progress, 1.0f)) state.SkipWithError(report.GetText());
        benchmark::DoNotOptimize(progress.load());
        // Clearing the map is left out of the timing, so each iteration times a load into an empty
        // map, with the TestMatch construction included.
        state.PauseTiming();
        map.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMap16x16With1000Objects)->Unit(benchmark::kMillisecond);

struct Terrain {
    Terrain() {
        // Vertex i of a patch sits at column i % 9 and row i / 9, 20 apart; for example i = 10
        // gives local (20, 20), whose height comes from Hills at the patch's position plus that
        // offset.
        engine.BuildTree(kSide, kSide, 1, 0);
        for (int32_t p = 0; p < engine.patchCount(); ++p) {
            CTerrainObject& patch = *engine.Patch(p);
            for (int i = 0; i < CTerrainObject::kVertexCount; ++i) {
                const float lx = static_cast<float>(i % 9) * 20, lz = static_cast<float>(i / 9) * 20;
                patch.SetVertex(i, Vec3(lx, Hills(patch.position.x + lx, patch.position.z + lz), lz), Vec3(0, 1, 0));
            }
        }
        std::mt19937 random(7);
        // The upper bound stays 0.01 below kWorld so every query point falls inside the last patch
        // rather than on the map's far edge.
        std::uniform_real_distribution<float> place(0, kWorld - 0.01f);
        for (int i = 0; i < 4096; ++i) points.push_back({place(random), 0, place(random)});
    }
    CTerrainEngine engine;
    std::vector<Vec3> points;
};

Terrain& TheTerrain() {
    static Terrain terrain;
    return terrain;
}

void BM_GetHeightAt(benchmark::State& state) {
    Terrain& t = TheTerrain();
    size_t i = 0;
    float sum = 0;
    for (auto _ : state) {
        float h = 0;
        // i++ & 4095 cycles through the 4096 points; summing the heights keeps each lookup's
        // result in use.
        t.engine.GetHeightAt(t.points[i++ & 4095], &h);
        sum += h;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetHeightAt);

void BM_PickGround16x16(benchmark::State& state) {
    Terrain& t = TheTerrain();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // A camera 600 above and 500 behind a point, looking at it.
        const Vec3& target = t.points[i++ & 4095];
        // The ray's direction is target - eye, (0, -600, 500), not normalized; hit_share is the
        // fraction of rays PickTerrain reports as hitting.
        const Vec3 eye(target.x, 600, target.z - 500);
        Vec3 hit;
        hits += static_cast<size_t>(t.engine.PickTerrain(eye, target - eye, &hit));
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickGround16x16)->Unit(benchmark::kMicrosecond);

void BM_DrawMinimap300Objects(benchmark::State& state) {
    CBound<CErrorReport> report;
    platform::CGfxRecordingDevice device;
    TestMatch match(&device);
    CZEMMap& map = match.map;
    UseTestObjects(map.objects);
    map.terrain.BuildTree(kSide, kSide, 1, 0);
    map.sideFileWanted = 0;
    map.CreateDeviceObjects();
    map.SetMinimapRect(800, 560, 200, 200);
    std::mt19937 random(300);
    std::uniform_real_distribution<float> place(20, kWorld - 20);
    for (int i = 0; i < 300; ++i) {
        CTestWorldObject* o = NewTestObject(map.objects, place(random), place(random), i % 2);
        o->owner = 24 + i % 2;
        map.objects.RegisterObject(o, -1, 0, 0);
    }
    // draw_calls is the average number of draws per minimap frame, counted from the device total
    // taken before the loop.
    const uint32_t before = device.DrawCount();
    for (auto _ : state) {
        map.DrawMinimap(MinimapHeroes(), 0, 0);
        state.PauseTiming();
        // The recorded log is emptied between frames outside the timing.
        device.ClearLog();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] =
        static_cast<double>(device.DrawCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawMinimap300Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
