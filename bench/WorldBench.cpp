// The world's spatial index and pools. Targets, on a map of 32 x 32 patches
// of 160 units with 2,000 objects: 10,000 range queries of radius 300 at
// least 10 times faster than the linear scan printed beside them; moving all
// 2,000 objects in the tree in at most 0.2 ms; collecting the visible objects
// of a play view in at most 0.3 ms; a pool's Alloc/Free at least 3 times
// faster than new/delete of the same object.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/render/Camera.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/world/TestWorldObject.h"
#include "world/SpatialTree.h"

using platform::Vec3;

namespace {

constexpr float kMapSide = 32 * 160.0f;
constexpr int kObjects = 2000;
constexpr int kQueries = 10000;
constexpr int32_t kDepth = 5;  // leaves of one patch

struct World {
    World() {
        UseTestObjects(manager);
        tree.Build(kDepth, kMapSide, kMapSide, -100, 160);
        std::mt19937 random(2000);
        std::uniform_real_distribution<float> place(10, kMapSide - 10);
        for (int i = 0; i < kObjects; ++i) {
            CTestWorldObject* o = NewTestObject(manager, place(random), place(random), i % 2);
            o->PlaceAt(o->position.x, o->position.z, 2.0f + static_cast<float>(i % 8));
            manager.RegisterObject(o, -1, 1, 0);
            objects.push_back(o);
        }
        for (int i = 0; i < kQueries; ++i) centres.push_back({place(random), 0, place(random)});
    }
    TestMatch match;
    CWorldObjectManager& manager = match.map.objects;
    CSpatialTree& tree = match.map.tree;
    std::vector<CTestWorldObject*> objects;
    std::vector<Vec3> centres;
};

World& TheWorld() {
    static World world;
    return world;
}

// The 10,000 circles of radius 300, each answered by query(filter, result).
template <typename Query>
void RunQueries(benchmark::State& state, Query query) {
    World& w = TheWorld();
    std::vector<CWorldObject*> result;
    SpatialFilter f;
    f.radius = 300;
    for (auto _ : state) {
        size_t found = 0;
        for (const Vec3& c : w.centres) {
            f.x = c.x;
            f.z = c.z;
            query(f, result);
            found += result.size();
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_QueryRange10000(benchmark::State& state) {
    RunQueries(state, [](const SpatialFilter& f, std::vector<CWorldObject*>& result) {
        TheWorld().tree.QueryRange(f, result, false);
    });
}
BENCHMARK(BM_QueryRange10000)->Unit(benchmark::kMillisecond);

void BM_LinearScan10000(benchmark::State& state) {
    RunQueries(state, [](const SpatialFilter& f, std::vector<CWorldObject*>& result) {
        result.clear();
        for (CTestWorldObject* o : TheWorld().objects)
            if (CSpatialTree::Matches(*o, f)) result.push_back(o);
    });
}
BENCHMARK(BM_LinearScan10000)->Unit(benchmark::kMillisecond);

void BM_MoveAll2000(benchmark::State& state) {
    World& w = TheWorld();
    float step = 1.0f;
    for (auto _ : state) {
        for (CTestWorldObject* o : w.objects) {
            o->position.x += step;
            o->bounds.MoveTo(o->position);
            w.tree.Move(o);
        }
        step = -step;
    }
}
BENCHMARK(BM_MoveAll2000)->Unit(benchmark::kMicrosecond);

void BM_CollectVisible(benchmark::State& state) {
    World& w = TheWorld();
    CCamera camera;
    camera.SetLookAt({2560, 1200, 1800}, {2560, 0, 2560}, 0.785f);
    platform::Matrix view = platform::MatrixLookAtLH(camera.eye, camera.target, {0, 1, 0});
    platform::Matrix projection = platform::MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 1.0f, 5000.0f);
    platform::Plane planes[6];
    CCamera::ExtractFrustumPlanes(view, projection, planes, true);
    for (auto _ : state) {
        w.tree.CollectVisible(planes, 1);
        benchmark::DoNotOptimize(w.tree.VisibleList().size());
    }
    state.counters["visible"] = static_cast<double>(w.tree.VisibleList().size());
}
BENCHMARK(BM_CollectVisible)->Unit(benchmark::kMicrosecond);

void BM_PoolAllocFree(benchmark::State& state) {
    CObjectPool pool;
    pool.SetBlockCount(50);
    pool.SetElementSize(sizeof(CTestWorldObject));
    std::vector<void*> held(64);
    for (auto _ : state) {
        for (void*& p : held) p = pool.Alloc();
        for (void* p : held) pool.Free(p);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoolAllocFree);

void BM_NewDelete(benchmark::State& state) {
    std::vector<char*> held(64);
    for (auto _ : state) {
        for (char*& p : held) {
            p = new char[sizeof(CTestWorldObject)];
            // Through a const reference: the read-write form lets GCC at -O1 hand back a clobbered pointer.
            const char* const seen = p;
            benchmark::DoNotOptimize(seen);
        }
        for (char* p : held) delete[] p;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NewDelete);

}  // namespace

BENCHMARK_MAIN();
