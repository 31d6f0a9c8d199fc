// Units that give way to the units standing in their way: they step around
// them and arrive, forget the ones that die or go, search around the ones
// they cannot pass without changing the grid for anyone else, and machines
// stay in lockstep while a crowd squeezes through the ridge's gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "match/MatchChecksum.h"
#include "platform/Math.h"
#include "tools/WorldHarness.h"
#include "world/PathFinder.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

using platform::Vec3;

namespace {

float Body(const CWorldObject& o) { return o.bounds.ScaledHalfDepth(); }

// How near a step from one place to the other came to a point, across the ground.
float StepDistance(const Vec3& from, const Vec3& to, const Vec3& point) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float length2 = dx * dx + dz * dz;
    const float t =
        length2 > 0 ? std::clamp(((point.x - from.x) * dx + (point.z - from.z) * dz) / length2, 0.0f, 1.0f) : 0.0f;
    return DistanceXZ({from.x + dx * t, 0, from.z + dz * t}, point);
}

// The ridge of the sample map runs along cell row 32 (z 160 to 165); its gap
// is cells 28 to 34 (x 140 to 175).
constexpr float kRidgeNorth = 165.0f;

std::vector<uint32_t> GridWords(CWorldHarness& h, int machine) {
    CWalkGrid& grid = h.machine(machine).map->terrain.PathFinder().walkGrid();
    std::vector<uint32_t> words;
    for (int32_t z = 0; z < grid.height(); ++z)
        for (int32_t x = 0; x < grid.width(); ++x) words.push_back(grid.Cell(x, z));
    return words;
}

// What a walk did, watched step by step on machine 0.
struct WalkWatch {
    float closest = 1e9f;       // the walker's least gap to any stander's body (negative: inside)
    int marked = 0;             // searches made while the walker had blockers
    int gridChanged = 0;        // steps of its walk after which the grid differed
    bool metBlocker = false;
    float northmost = -1e9f;
};

// Steps for the time given, watching the walker against the standers
// (which never move).
WalkWatch Watch(CWorldHarness& h, int32_t walker, const std::vector<int32_t>& standers, float seconds) {
    WalkWatch w;
    h.RunUntil(seconds, 1.0f / 30, [&] {
        CUnit* u = h.Unit(0, walker);
        if (!u) return true;
        for (int32_t id : standers)
            if (CWorldObject* s = h.Object(0, id); s && s->alive)
                w.closest = std::min(w.closest, DistanceXZ(u->position, s->position) - Body(*u) - Body(*s));
        w.northmost = std::max(w.northmost, u->position.z);
        return false;
    });
    return w;
}

// One step of the walker with what it did to the grid and its searches.
void StepWatched(CWorldHarness& h, int32_t walker, WalkWatch& w) {
    CUnit* u = h.Unit(0, walker);
    const bool walking = u && !(u->flags & SO_GRID_MARKED);
    const bool blocked = u && !u->blockers.Empty();
    const int32_t requests = CCombatObject::s_pathRequests;
    const std::vector<uint32_t> before = GridWords(h, 0);
    h.Step(1.0f / 30);
    u = h.Unit(0, walker);
    if (!u) return;
    w.metBlocker = w.metBlocker || !u->blockers.Empty();
    if (blocked && CCombatObject::s_pathRequests != requests) ++w.marked;
    // Nothing else moves: while it walks, the grid holds what it held.
    if (walking && !(u->flags & SO_GRID_MARKED) && GridWords(h, 0) != before) ++w.gridChanged;
}

const Vec3 kGoal{100, 0, 130};

// A unit of the owner on its way north to the goal at the speed given, off
// the grid; -1 when it is not walking.
int32_t SetOff(CWorldHarness& h, int32_t owner, float speed) {
    const int32_t walker = h.SpawnUnit("Knight", {100, 0, 60}, owner, 0, 400, 20, speed);
    if (h.Order(walker, OrderKind::Move, kGoal, -1, OrderSubKind::Move) != 1) return -1;
    h.Step(1.0f / 30);
    h.Step(1.0f / 30);
    return h.Unit(0, walker)->flags & SO_GRID_MARKED ? -1 : walker;
}

TEST(BlockedWalking, AUnitWalksAroundUnitsStandingInItsWayAndArrives) {
    struct Case {
        const char* what;
        std::vector<float> standerX;  // standers across its way at z 95, in bodies from x 100
        float speed = 20;
    } cases[] = {
        {"one unit that came to stand on its way after it set off", {0}},
        {"three side by side: no room beside the middle one", {-2.2f, 0, 2.2f}},
        {"one just off its line", {0.6f}},
        // A frame's walk of 2.7 at the fastest speed is longer than the two
        // bodies together: a step must not carry it over the one in its way.
        {"one unit in its way of a walker at the fastest speed", {0}, CUnit::kMaxSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        // A frame's walk of two thirds of its width: a stride much longer
        // than its body would hop round a row in a step or two.
        const int32_t walker = SetOff(h, 0, c.speed);
        ASSERT_GE(walker, 0);
        const float body = Body(*h.Unit(0, walker));
        if (c.speed < CUnit::kMaxSpeed) {
            ASSERT_GT(2 * body, c.speed / 30);
        }
        // At the fastest speed, the stander stands half way between two of
        // the walker's step ends, where neither end touches its body.
        float z = 95;
        if (c.speed == CUnit::kMaxSpeed) {
            const float stride = c.speed / 30, start = h.Unit(0, walker)->position.z;
            z = start + (std::round((z - start) / stride) + 0.5f) * stride;
        }
        std::vector<int32_t> standers;
        for (float x : c.standerX) standers.push_back(h.SpawnUnit("Knight", {100 + x * body, 0, z}, 0, 0));
        WalkWatch w;
        for (int i = 0; i < 30 * 20 && h.Unit(0, walker)->order.kind == OrderKind::Move; ++i) {
            const Vec3 from = h.Unit(0, walker)->position;
            StepWatched(h, walker, w);
            CUnit* u = h.Unit(0, walker);
            for (int32_t id : standers)
                w.closest = std::min(w.closest, StepDistance(from, u->position, h.Object(0, id)->position) - 2 * body);
        }
        const CUnit& u = *h.Unit(0, walker);
        EXPECT_LT(DistanceXZ(u.position, kGoal), 1.0f) << "it arrives";
        EXPECT_GT(w.closest, -0.01f) << "never through a stander";
        EXPECT_TRUE(w.metBlocker);
        EXPECT_EQ(w.gridChanged, 0) << "its searches leave the grid as it was";
        EXPECT_TRUE(u.flags & SO_GRID_MARKED) << "it stands on the grid where it arrived";
        EXPECT_TRUE(u.blockers.Empty()) << "a finished walk remembers no one";
        if (c.standerX.size() == 3) {
            EXPECT_GT(w.marked, 0) << "a search around the cells of the three";
        }
    }
}

TEST(BlockedWalking, ABlockerThatDiesGoesOrWalksOffIsDroppedAndTheWayIsPlainAgain) {
    struct Case {
        const char* what;
        std::function<void(CWorldHarness&, int32_t)> remove;
    } cases[] = {
        {"killed", [](CWorldHarness& h,
                      int32_t id) { h.machine(0).commands->Build(UnitKilledView{.victimId = id, .killerId = -1}, 1); }},
        {"taken out of the world",
         [](CWorldHarness& h, int32_t id) {
             for (int m = 0; m < h.Machines(); ++m) {
                 h.machine(m).map->objects.UnregisterObject(h.Object(m, id));
             }
         }},
        {"walks off",
         [](CWorldHarness& h, int32_t id) {
             h.Order(id, OrderKind::Move, {40, 0, 140}, -1, OrderSubKind::Move);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        h.CheckLockstep();
        const int32_t walker = SetOff(h, 1, 40);
        ASSERT_GE(walker, 0);
        const int32_t stander = h.SpawnUnit("Knight", {100, 0, 95}, 0, 0);
        // Walked round, it stays on the walker's list until the walk ends.
        h.RunUntil(10, 1.0f / 30, [&] { return h.Unit(0, walker)->position.z > 100; });
        const int32_t first = h.Unit(0, walker)->blockers.First();
        ASSERT_EQ(first, stander);
        c.remove(h, first);
        // The record, then the blocker's own step, then the walker's look.
        for (int i = 0; i < 4; ++i) h.Step(1.0f / 30);
        ASSERT_EQ(h.Unit(0, walker)->order.kind, OrderKind::Move) << "still on its way";
        for (int m = 0; m < 2; ++m) {
            const std::vector<int32_t>& ids = h.Unit(m, walker)->blockers.Ids();
            EXPECT_EQ(std::count(ids.begin(), ids.end(), first), 0) << "machine " << m;
        }
        h.RunUntil(20, 1.0f / 30, [&] { return h.Unit(0, walker)->order.kind != OrderKind::Move; });
        EXPECT_LT(DistanceXZ(h.Unit(0, walker)->position, kGoal), 1.0f) << "it arrives";
        EXPECT_EQ(h.Divergence(), "");
    }
}

TEST(BlockedWalking, AGapShutByStandingUnitsStopsTheWalkerBeforeThemAndItSearchesAtItsPace) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    // The ridge from edge to edge: the gap is the only way north.
    CPathFinder& finder = h.machine(0).map->terrain.PathFinder();
    CWalkGrid& grid = finder.walkGrid();
    for (int32_t x = 0; x < grid.width(); ++x)
        if (x < 28 || x > 34) grid.Cell(x, 32) |= CELL_BLOCKED;
    finder.waypointGraph().Build();
    finder.waypointGraph().BuildDistanceTable(nullptr, 0);
    const int32_t walker = h.SpawnUnit("Knight", {157, 0, 120}, 0, 0, 400, 20, 40);
    const float body = Body(*h.Unit(0, walker));
    std::vector<int32_t> standers;
    // Side by side from wall to wall, a little into each other.
    for (float x = 140 + 0.5f * body; x < 175; x += 1.8f * body)
        standers.push_back(h.SpawnUnit("Knight", {x, 0, 162.5f}, 0, 0));
    ASSERT_EQ(h.Order(walker, OrderKind::Move, {157, 0, 220}, -1, OrderSubKind::Move), 1);
    const int32_t requests = CCombatObject::s_pathRequests;
    const WalkWatch w = Watch(h, walker, standers, 10);
    EXPECT_GT(w.closest, -0.01f) << "never through a stander";
    EXPECT_LT(w.northmost, kRidgeNorth) << "not through the gap";
    EXPECT_LE(CCombatObject::s_pathRequests - requests, 2 + 10 * 2) << "a search each half second at most";
}

TEST(Lockstep, ACrowdWalksThroughTheRidgesGapAroundTheUnitsThatStoppedThereOnEveryMachine) {
    CWorldHarness h(3);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    // Six columns through the gap, of each player in turn. The front rank
    // stops just past the ridge, in the way of the rear rank, whose paths
    // were searched while the way was still free.
    // Each column on the middle of a cell of the gap, which the rear's paths
    // run through: bodies narrower than a cell would otherwise slip past the
    // front rank on paths that bend from one cell's middle to the next.
    std::vector<int32_t> front, rear;
    for (int i = 0; i < 6; ++i) {
        const float x = 142.5f + 5.0f * static_cast<float>(i);
        front.push_back(h.SpawnUnit("Knight", {x, 0, 130}, i % 3, 0, 400, 20, 40));
        rear.push_back(h.SpawnUnit("Knight", {x, 0, 100}, (i + 1) % 3, 0, 400, 20, 40));
        ASSERT_EQ(h.Order(front.back(), OrderKind::Move, {x, 0, 180}, -1, OrderSubKind::Move), 1);
        ASSERT_EQ(h.Order(rear.back(), OrderKind::Move, {x, 0, 230}, -1, OrderSubKind::Move), 1);
    }
    float closest = 1e9f;
    bool met = false;
    h.RunUntil(20, 1.0f / 30, [&] {
        for (int32_t id : rear) {
            CUnit* u = h.Unit(0, id);
            met = met || !u->blockers.Empty();
            for (int32_t f : front)
                if (CUnit* s = h.Unit(0, f); s->flags & SO_GRID_MARKED)
                    closest = std::min(closest, DistanceXZ(u->position, s->position) - Body(*u) - Body(*s));
        }
        return !h.Divergence().empty();
    });
    EXPECT_EQ(h.Divergence(), "");
    EXPECT_TRUE(met) << "the front rank was in the rear's way";
    EXPECT_GT(closest, -0.01f) << "no one walked through the front rank";
    for (size_t i = 0; i < rear.size(); ++i)
        EXPECT_LT(DistanceXZ(h.Unit(0, rear[i])->position, {142.5f + 5.0f * static_cast<float>(i), 0, 230}), 1.0f)
            << "column " << i << " arrived";
}

}  // namespace
