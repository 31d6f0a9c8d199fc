// The enemy an idle unit picks on its own in a running match: the nearest one
// it may strike, and among equally near ones always the same one, so that
// every machine sends the same order.
#include "tools/WorldHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// The choice as a plain range query and a scan of its list in the tree's
// order make it, the first of equally near enemies winning: the rule the
// one-pass search must keep.
int32_t ExpectedChoice(CWorldHarness& h, CUnit& unit) {
    CWorldObjectManager& m = h.machine(0).map->objects;
    std::vector<CWorldObject*> near;
    m.QueryRange(unit.position, unit.GetAcquireRange(), 0, 0, &unit, near);
    CWorldObject* best = nullptr;
    float bestDistance = 0;
    for (CWorldObject* o : near) {
        if (o == &unit || !o->IsCombatObject() || unit.IsFriendlyTeam(*o) || !CCombatObject::CanTarget(o, unit, 0))
            continue;
        const float d = DistanceXZ(unit.position, o->position);
        if (!best || d < bestDistance) best = o, bestDistance = d;
    }
    return best ? best->id : -1;
}

// Steps until some unit leaves its idle order (the acquisitions of a step
// all happen at once), at most two seconds.
void StepToFirstAcquisition(CWorldHarness& h, const std::vector<int32_t>& units) {
    for (int step = 0; step < 40; ++step) {
        h.Step(0.05f);
        for (int32_t id : units)
            if (CUnit* u = h.Unit(0, id); u && u->order.kind != OrderKind::Idle) return;
    }
}

struct Placed {
    const char* label;
    float dx, dz;
    int32_t team;
    uint32_t stateFlags = 0;
    int alive = 1;
};

void Apply(CWorldHarness& h, int32_t id, const Placed& p) {
    for (int i = 0; i < h.Machines(); ++i) {
        CUnit* u = h.Unit(i, id);
        u->team = p.team;
        u->stateFlags |= p.stateFlags;
        u->alive = p.alive;
    }
}

TEST(TargetChoice, TheNearestEnemyItMayStrikeAndTheSameAmongEquals) {
    constexpr uint32_t kUntargetable = 0x80000;
    struct Case {
        const char* what;
        std::vector<Placed> others;
        const char* chosen;  // label, or "" for none
    } cases[] = {
        {"friends nearer than enemies", {{"friend", 10, 0, 0}, {"ally", 0, 12, 12}, {"enemy", 40, 0, 1}}, "enemy"},
        {"the nearest untargetable or dead is passed over",
         {{"hidden", 8, 0, 1, kUntargetable}, {"dead", 0, 9, 1, 0, 0}, {"far", 0, -30, 1}, {"farther", 45, 0, 1}},
         "far"},
        {"equal distances on both sides of the unit",
         {{"east", 30, 0, 1}, {"west", -30, 0, 1}, {"north", 0, 30, 1}, {"south", 0, -30, 1}}, nullptr},
        {"equal distances, nearer untargetable between them",
         {{"a", 25, 25, 1}, {"b", -25, -25, 1}, {"hidden", 5, 5, 1, kUntargetable}, {"c", 25, -25, 13}}, nullptr},
        {"an enemy of the hostile neutrals only", {{"neutral", 5, 0, 12}, {"hostile", 60, 0, 13}}, "hostile"},
        {"nobody to strike", {{"friend", 10, 0, 0}, {"hidden", 20, 0, 1, kUntargetable}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const platform::Vec3 at{160, 0, 160};
        const int32_t unit = h.SpawnUnit("Creep", at, 12, 0);
        ASSERT_GE(unit, 0);
        std::vector<int32_t> ids;
        for (const Placed& p : c.others) {
            ids.push_back(h.SpawnUnit("Creep", {at.x + p.dx, 0, at.z + p.dz}, 13, p.team));
            ASSERT_GE(ids.back(), 0);
            Apply(h, ids.back(), p);
        }
        const int32_t expected = ExpectedChoice(h, *h.Unit(0, unit));
        if (c.chosen) {
            int32_t named = -1;
            for (size_t i = 0; i < c.others.size(); ++i)
                if (std::string(c.others[i].label) == c.chosen) named = ids[i];
            ASSERT_EQ(expected, named) << "the case's own answer";
        }
        StepToFirstAcquisition(h, {unit});
        for (int m = 0; m < h.Machines(); ++m) {
            CUnit* u = h.Unit(m, unit);
            ASSERT_NE(u, nullptr);
            if (expected < 0) {
                EXPECT_EQ(u->order.kind, OrderKind::Idle) << "machine " << m << " stays idle";
            } else {
                EXPECT_EQ(u->order.kind, OrderKind::Attack) << "machine " << m;
                EXPECT_EQ(u->order.targetId, expected) << "machine " << m;
            }
        }
    }
}

// A crowd on a coarse grid, where many enemies lie equally far, with friends,
// neutrals and untargetable units among them: every unit picks what the
// plain scan picks.
TEST(TargetChoice, ACrowdOnAGridPicksAsThePlainScan) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % n;
    };
    const int32_t teams[] = {0, 1, 12, 13};
    std::vector<int32_t> ids;
    for (int i = 0; i < 80; ++i) {
        const float x = 100.0f + 10.0f * static_cast<float>(next(13));
        const float z = 100.0f + 10.0f * static_cast<float>(next(13));
        const int32_t team = teams[next(4)];
        const int32_t id = h.SpawnUnit("Creep", {x, 0, z}, team == 1 || team == 13 ? 13 : 12, team);
        ASSERT_GE(id, 0);
        if (next(8) == 0) h.Unit(0, id)->stateFlags |= STATE_UNTARGETABLE;
        ids.push_back(id);
    }
    std::vector<int32_t> expected;
    int acquiring = 0;
    for (int32_t id : ids) {
        expected.push_back(ExpectedChoice(h, *h.Unit(0, id)));
        acquiring += expected.back() >= 0;
    }
    ASSERT_GT(acquiring, 40) << "most units have an enemy in reach";
    StepToFirstAcquisition(h, ids);
    for (size_t i = 0; i < ids.size(); ++i) {
        CUnit* u = h.Unit(0, ids[i]);
        ASSERT_NE(u, nullptr);
        SCOPED_TRACE("unit " + std::to_string(ids[i]));
        EXPECT_EQ(u->order.kind, expected[i] >= 0 ? OrderKind::Attack : OrderKind::Idle)
            << "acquires exactly when an enemy is in reach";
        if (expected[i] >= 0) {
            EXPECT_EQ(u->order.targetId, expected[i]);
        }
    }
}

}  // namespace
