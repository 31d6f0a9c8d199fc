// Shots that land among several foes, in the client's own match on two
// machines: a ranged attacker whose data gives its shot an area range
// strikes the foes around its target where the shot lands; one whose data
// gives none strikes only its target.
#include <gtest/gtest.h>

#include "tools/WorldHarness.h"
#include "world/CombatObject.h"
#include "world/Unit.h"
#include "world/ZEMMap.h"

namespace {

TEST(AreaShot, AShotWithARangeStrikesTheFoesAroundItsTargetAndOneWithoutOnlyItsTarget) {
    const struct {
        const char* shooter;
        int32_t owner, team, foeOwner, foeTeam;
        bool splash;
    } cases[] = {{"Stone Thrower", 0, 0, 6, 1, true},
                 {"Stone Thrower", 6, 1, 0, 0, true},
                 {"Creep", 0, 0, 6, 1, false},
                 {"Creep", 6, 1, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shooter << " of owner " << c.owner);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        h.CheckLockstep();
        // Each hit is decided on the machine of its victim's player: machine
        // 0 plays the shooter's slot, machine 1 the foes'.
        h.machine(0).map->objects.SetLocalSlot(c.owner);
        h.machine(1).map->objects.SetLocalSlot(c.foeOwner);
        const int32_t shooter = h.SpawnUnit(c.shooter, {150, 0, 160}, c.owner, c.team, 400, 60, 40, 70);
        // The foes stand still and strike back with nothing.
        const int32_t target = h.SpawnUnit("Creep", {200, 0, 160}, c.foeOwner, c.foeTeam, 400, 0, 0);
        const int32_t beside[] = {h.SpawnUnit("Creep", {206, 0, 172}, c.foeOwner, c.foeTeam, 400, 0, 0),
                                  h.SpawnUnit("Creep", {206, 0, 148}, c.foeOwner, c.foeTeam, 400, 0, 0)};
        const int32_t farOff = h.SpawnUnit("Creep", {250, 0, 160}, c.foeOwner, c.foeTeam, 400, 0, 0);
        const int32_t friendly = h.SpawnUnit("Creep", {196, 0, 172}, c.owner, c.team, 400, 0, 0);
        for (int m = 0; m < 2; ++m) h.Unit(m, shooter)->unitFlags |= UF_RANGED;
        ASSERT_EQ(h.Order(shooter, OrderKind::Attack, h.Unit(0, target)->position, target, OrderSubKind::Attack), 1);
        // Until the first shot has landed and its records came back to both machines.
        auto landed = [&](int m) {
            for (int32_t id : {target, beside[0], beside[1]})
                if (h.Unit(m, id)->hitPoints < 400) return true;
            return false;
        };
        int flying = 0;
        h.RunUntil(10, 0.05f, [&] {
            flying += h.machine(0).match->Shots().Live().empty() ? 0 : 1;
            return landed(0) && landed(1);
        });
        h.Step(0.05f);
        EXPECT_GE(flying, 2) << "the hits waited for the shot's flight";
        EXPECT_EQ(h.Divergence(), "");
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(testing::Message() << "machine " << m);
            for (int32_t id : beside) EXPECT_EQ(h.Unit(m, id)->hitPoints < 400.0f, c.splash) << "unit " << id;
            EXPECT_FLOAT_EQ(h.Unit(m, farOff)->hitPoints, 400.0f) << "out of the shot's range";
            EXPECT_FLOAT_EQ(h.Unit(m, friendly)->hitPoints, 400.0f) << "the shooter's own side";
        }
    }
}

}  // namespace
