// Small matches on the sample map, run headless through the world harness.
#include "tools/WorldHarness.h"

#include <gtest/gtest.h>

#include "tests/world/GameDataFolder.h"
#include "tools/SampleMap.h"
#include "platform/GfxDevice.h"
#include "engine/core/NameHash.h"
#include "world/CombatData.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/GameDataRegistry.h"
#include "world/SummonRecords.h"
#include "world/OrderRecord.h"
#include "world/ProjectileManager.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/SkillRecordKinds.h"
#include "platform/CrtRandom.h"
#include "world/SkillLevelRecord.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"
#include "world/Unit.h"

namespace {

// Spawns two units, orders the first to attack-move onto the second, and steps 0.05 at a time
// until the second's object is gone or the limit of 60 given to RunUntil runs out. The survivor
// must still be alive. Machine 0 must have emitted at least one hit-point change and exactly one
// kill.
TEST(WorldHarness, ADuelToTheDeathRemovesTheLoser) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t strong = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 60);
    const int32_t weak = h.SpawnUnit("Creep", {200, 0, 160}, 5, 1, 150, 10);
    ASSERT_GE(strong, 0);
    ASSERT_GE(weak, 0);
    // Order returns 1 when the order is taken. The position repeats the weak unit's spawn spot, so
    // the move and the target agree.
    ASSERT_EQ(h.Order(strong, OrderKind::Attack, {200, 0, 160}, weak, OrderSubKind::AttackMove), 1);
    // RunUntil can also stop because its limit ran out, so the check that follows is what proves
    // the loser is gone.
    h.RunUntil(60, 0.05f, [&] { return h.Object(0, weak) == nullptr; });
    EXPECT_EQ(h.Object(0, weak), nullptr) << "the loser is removed";
    CUnit* winner = h.Unit(0, strong);
    ASSERT_NE(winner, nullptr);
    EXPECT_EQ(winner->alive, 1);
    // Emitted(0) is indexed by command kind and counts what machine 0 sent out.
    EXPECT_GT(h.Emitted(0)[CMD_HP_CHANGE], 0);
    EXPECT_EQ(h.Emitted(0)[CMD_UNIT_KILLED], 1);
}

// Turns the attacker ranged by setting UF_RANGED and a float in its combat record's shoot info.
// The target has 1000 hit points, so any loss shows a hit. The test then checks that the hit comes
// only after a shot has been in flight, and that the attacker never moved.
TEST(WorldHarness, ARangedAttackerHitsThroughItsShots) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t archer = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 60, 40, 70);
    const int32_t target = h.SpawnUnit("Creep", {210, 0, 160}, 5, 1, 1000, 10);
    ASSERT_GE(archer, 0);
    ASSERT_GE(target, 0);
    CUnit* a = h.Unit(0, archer);
    a->unitFlags |= UF_RANGED;
    // refWord1 holds the float as its raw bit pattern, which is why FloatBits is used rather than
    // a plain assignment.
    a->CombatRecord()->shootInfo.refWord1 = platform::FloatBits(50.0f);
    // The position is copied before any step, so the last check can compare where the archer ends
    // against where it began.
    const platform::Vec3 stand = a->position;
    ASSERT_EQ(h.Order(archer, OrderKind::Attack, {210, 0, 160}, target, OrderSubKind::AttackMove), 1);
    // Steps until a shot is seen in flight, then until the target is hit.
    int flyingSteps = 0;
    // flyingSteps grows only on steps where the target is still unhurt and the match holds a live
    // shot. It therefore counts the steps a shot spent in the air before landing.
    h.RunUntil(10, 0.05f, [&] {
        const bool hit = h.Unit(0, target)->hitPoints < 1000.0f;
        if (!hit && !h.machine(0).match->Shots().Live().empty()) ++flyingSteps;
        return hit;
    });
    EXPECT_LT(h.Unit(0, target)->hitPoints, 1000.0f) << "the shot arrived and hit";
    // Five counted steps of 0.05 each mean at least 0.25 of step time passed between the shot
    // leaving and the hit.
    EXPECT_GE(flyingSteps, 5) << "the hit waits for the shot's flight";
    EXPECT_FLOAT_EQ(DistanceXZ(a->position, stand), 0.0f) << "in range: it shoots from where it stands";
}

// Gets a shot into the air, then restarts the same match with Start. The live shot list must be
// empty after the restart, and the target must take no damage in the steps that follow.
TEST(WorldHarness, AShotInFlightBelongsToItsMatchAndDiesWithIt) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t archer = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 60, 40, 70);
    const int32_t target = h.SpawnUnit("Creep", {210, 0, 160}, 5, 1, 1000, 10);
    CUnit* a = h.Unit(0, archer);
    a->unitFlags |= UF_RANGED;
    a->CombatRecord()->shootInfo.refWord1 = platform::FloatBits(20.0f);
    ASSERT_EQ(h.Order(archer, OrderKind::Attack, {210, 0, 160}, target, OrderSubKind::AttackMove), 1);
    // A reference is kept so that the same match object is checked both before and after Start.
    CMatch& match = *h.machine(0).match;
    // Stops on the first step with a live shot. At that moment the target must still be at its
    // full 1000.
    h.RunUntil(10, 0.05f, [&] { return !match.Shots().Live().empty(); });
    ASSERT_FALSE(match.Shots().Live().empty()) << "the hit left as a shot of the match";
    EXPECT_FLOAT_EQ(h.Unit(0, target)->hitPoints, 1000.0f) << "nothing lands before the shot arrives";

    // The next match on the same services starts without the last one's shots;
    // the target turns friendly so that no new attack follows.
    h.Unit(0, target)->team = a->team;
    // Both the team change and the idle order come before Start, so any damage seen afterwards
    // could only come from the old shot.
    a->SetOrder(OrderKind::Idle, OrderSubKind::Default, a->position, -1, -1, 1);
    ASSERT_EQ(match.Start(), 1);
    EXPECT_TRUE(match.Shots().Live().empty());
    // The predicate never holds, so RunUntil uses its whole limit of 2.
    h.RunUntil(2, 0.05f, [] { return false; });
    EXPECT_FLOAT_EQ(h.Unit(0, target)->hitPoints, 1000.0f) << "a shot of an ended match hits nothing";
}

// Two machines run 400 steps of 0.05 each, and their snapshots must match after every step.
// Dispatched hit-point changes must agree between the machines. The emitted counts summed over
// both machines must equal one machine's dispatched count, so each change is sent by exactly one
// of them.
TEST(WorldHarness, TwoMachinesStayEqualAndOnlyTheAuthorityEmits) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    // Slot 0 plays on machine 0, slot 1 on machine 1.
    const int32_t a = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 40);
    const int32_t b = h.SpawnUnit("Knight", {230, 0, 160}, 1, 1, 400, 40);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Only unit a gets an order: a move to 190, halfway between the spawns at 150 and 230. The
    // fight the later checks expect follows from this one move.
    ASSERT_EQ(h.Order(a, OrderKind::Move, {190, 0, 160}, -1, OrderSubKind::Move), 1);
    for (int i = 0; i < 400; ++i) {
        h.Step(0.05f);
        // ASSERT ends the test at the first step where the machines differ, and the message names
        // that step.
        ASSERT_EQ(h.Snapshot(0), h.Snapshot(1)) << "step " << i;
    }
    EXPECT_GT(h.machine(0).dispatched[CMD_HP_CHANGE], 0) << "they fought";
    EXPECT_GT(h.Emitted(0)[CMD_UNIT_ORDER], 0);
    // The test gave no order to machine 1's unit, so this count shows that machine ordering it by
    // itself.
    EXPECT_GT(h.Emitted(1)[CMD_UNIT_ORDER], 0) << "machine 1 orders its own unit";
    EXPECT_EQ(h.machine(0).dispatched[CMD_HP_CHANGE], h.machine(1).dispatched[CMD_HP_CHANGE]);
    EXPECT_EQ(h.Emitted(0)[CMD_HP_CHANGE] + h.Emitted(1)[CMD_HP_CHANGE], h.machine(0).dispatched[CMD_HP_CHANGE])
        << "each hit is sent once, by the machine of the attacked unit";
}

// Spawns two armies, orders them against each other, and runs 1200 steps of 1/30, which is 40 of
// step time in all. Snapshots are compared on steps 0, 20, …, 1180, and the check after the loop
// covers the last 19 steps. At least one kill must have been dispatched.
TEST(WorldHarness, TwoMachinesWalkTheSamePathsThroughAnArmyMatch) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    std::vector<int32_t> red, blue;
    h.SpawnArmies(8, &red, &blue);
    h.OrderArmies(red, blue);
    for (int i = 0; i < 1200; ++i) {
        h.Step(1.0f / 30);
        if (i % 20 == 0) {
            ASSERT_EQ(h.Snapshot(0), h.Snapshot(1)) << "step " << i;
        }
    }
    EXPECT_EQ(h.Snapshot(0), h.Snapshot(1));
    EXPECT_GT(h.machine(0).dispatched[CMD_UNIT_KILLED], 0) << "the armies met";
}

TEST(WorldHarness, AFiveMinuteScriptedMatchRunsToItsEnd) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    // The returned count of living units must fall below 12 for the armies to have met.
    const int alive = h.RunScriptedMatch(6, 300);
    EXPECT_LT(alive, 12) << "the armies met";
    EXPECT_GT(h.Emitted(0)[CMD_UNIT_KILLED], 0);
    // Queued orders must have been emitted too; the message ties them to the script's waves.
    EXPECT_GT(h.Emitted(0)[CMD_UNIT_ORDER_QUEUED], 0) << "the script's waves";
}

// Replays the duel, then writes a replay into the harness folder with the match clock as its
// length and loads it back. The length must survive the round trip, the record count must equal
// every command machine 0 ran, and no recorded time may pass the length.
TEST(WorldHarness, TheRecordedDuelIsAReplayThatLoadsBack) {
    CWorldHarness h(1, 1);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t strong = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 60);
    const int32_t weak = h.SpawnUnit("Creep", {200, 0, 160}, 5, 1, 150, 10);
    ASSERT_EQ(h.Order(strong, OrderKind::Attack, {200, 0, 160}, weak, OrderSubKind::AttackMove), 1);
    h.RunUntil(60, 0.05f, [&] { return h.Object(0, weak) == nullptr; });
    int ran = 0;
    // ran sums the dispatch counts of every command kind.
    for (int n : h.machine(0).dispatched) ran += n;

    const uint8_t block[16] = {};
    ReplayWorldState world;
    world.matchLength = h.machine(0).clock;
    const std::string path = h.FolderPath() + "/DUEL.RPL";
    CGameCommandManager& commands = *h.machine(0).commands;
    // The same block and the same 7 go to both WriteReplay and LoadReplay.
    ASSERT_EQ(commands.WriteReplay(path.c_str(), kSampleMap, 7, block, world), 1);
    ReplayWorldState loaded;
    ASSERT_EQ(commands.LoadReplay(1, path.c_str(), 7, block, &loaded), 1);
    EXPECT_FLOAT_EQ(loaded.matchLength, world.matchLength);
    EXPECT_EQ(commands.Recorded().size(), static_cast<size_t>(ran)) << "every record the match ran is in the replay";
    for (float time : commands.RecordedTimes()) EXPECT_LE(time, world.matchLength);
}

// Gives the caster the "Call" skill and edits its first level to an amount of 3 with no cooldown.
// The skill is started on both machines at (200, 0, 200) and the match is stepped three times.
// Each machine must end up with three units at consecutive ids from firstFree, all within 100 of
// that point.
TEST(WorldHarness, ARecallOfThreeSpawnsTheSameUnitsOnBothMachines) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t caster = h.SpawnUnit("Knight", {150, 0, 160}, 1, 1, 400, 40);
    ASSERT_GE(caster, 0);
    const int32_t skillId = h.GiveSkill(caster, "Call");
    ASSERT_GE(skillId, 0);
    CSkillInstance* call = h.machine(1).map->objects.GetSkillInstance(skillId);
    auto* level = dynamic_cast<CSkillLevelRecall*>(call->record->levels[0].get());
    ASSERT_NE(level, nullptr);
    level->amount[1] = 3;
    level->cooldown = 0;
    // firstFree is read from machine 0 only but is checked on both machines, so both must start
    // from the same next id.
    const int32_t firstFree = h.machine(0).map->objects.nextId;
    // Both start the use, as the cast record does on each; only the caster's
    // machine (1) asks for the action, and draws for its spots.
    ASSERT_EQ(call->Start({200, 0, 200}, -1), 1);
    ASSERT_EQ(h.machine(0).map->objects.GetSkillInstance(skillId)->Start({200, 0, 200}, -1), 1);
    for (int i = 0; i < 3; ++i) h.Step(0.05f);
    // Four is one request plus one record for each of the three spots.
    EXPECT_EQ(h.Emitted(1)[CMD_SKILL_ACTION], 4) << "the request and one record per spot";
    EXPECT_EQ(h.Emitted(0)[CMD_SKILL_ACTION], 0);
    for (int machine = 0; machine < 2; ++machine) {
        EXPECT_EQ(h.machine(machine).map->objects.nextId, firstFree + 3) << "three ids reserved";
        for (int32_t id = firstFree; id < firstFree + 3; ++id) {
            CUnit* u = h.Unit(machine, id);
            ASSERT_NE(u, nullptr) << "machine " << machine << " id " << id;
            EXPECT_LT(DistanceXZ(u->position, {200, 0, 200}), 100.0f);
        }
        // The skill instance's list must hold three entries on each machine, one per spawned unit.
        EXPECT_EQ(h.machine(machine).map->objects.GetSkillInstance(skillId)->list.size(), 3u);
    }
    EXPECT_EQ(h.Snapshot(0), h.Snapshot(1)) << "the spots travel in the records";
}

// Sets each machine's Blink record to teleport to "Team2", then throws machine 0's random stream
// out of step. Only machine 1 starts the skill. After two steps the unit must be within 100 of
// (272, 0, 272) on both machines, and the snapshots must match.
TEST(WorldHarness, ATeleportLandsOnTheSameSpotOnBothMachines) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t unit = h.SpawnUnit("Knight", {150, 0, 160}, 1, 1, 400, 40);
    const int32_t skillId = h.GiveSkill(unit, "Blink");
    ASSERT_GE(skillId, 0);
    for (int machine = 0; machine < 2; ++machine)
        static_cast<CTeleportSkillRecord*>(h.machine(machine).map->objects.GetSkillInstance(skillId)->record)
            ->teleportText = "Team2";
    // Machine 0 draws a few times more than machine 1: the spot must not depend on it.
    for (int i = 0; i < 7; ++i) h.machine(0).match->Random().Next();
    // From here the cast goes through machine 1, the machine of the unit's slot.
    CSkillInstance* blink = h.machine(1).map->objects.GetSkillInstance(skillId);
    ASSERT_EQ(blink->Start({}, -1), 1);
    blink->AutoTarget(1, -1, 0);
    for (int i = 0; i < 2; ++i) h.Step(0.05f);
    for (int machine = 0; machine < 2; ++machine)
        EXPECT_LT(DistanceXZ(h.Unit(machine, unit)->position, {272, 0, 272}), 100.0f) << "machine " << machine;
    EXPECT_EQ(h.Snapshot(0), h.Snapshot(1));
}

// Sets the Summon effect's count to 3, then has machine 1 send a summon request. After three steps
// machine 0 must have emitted three summon records and machine 1 one. Both machines must hold the
// three units at consecutive ids, owned by 1 and close to the point.
TEST(WorldHarness, ASummonRequestIsExpandedByTheHostAndBuildsTheSameUnitsOnBothMachines) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t caster = h.SpawnUnit("Knight", {150, 0, 160}, 1, 1, 400, 40);
    ASSERT_GE(caster, 0);
    // dynamic_cast yields null if the record is not an effect record, and the assertion stops the
    // test in that case.
    auto* summon = dynamic_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash("Summon")));
    ASSERT_NE(summon, nullptr);
    // The first param is viewed as a CEffectParamRecall, and its p[2] is set to the three units
    // the later checks count.
    static_cast<CEffectParamRecall&>(*summon->params[0]).p[2] = 3;
    const int32_t firstFree = h.machine(0).map->objects.nextId;
    // The caster's machine asks; only the host draws the spots and the ids.
    h.machine(1).commands->Build(SummonView{.level = 1,
                                            .casterSlot = 1,
                                            .casterId = caster,
                                            .point = {200, 0, 200},
                                            .targetId = -1,
                                            .effectRecordId = NameHash("Summon"),
                                            .newObjectId = kSummonRequest},
                                 1);
    for (int i = 0; i < 3; ++i) h.Step(0.05f);
    // Machine 0 is the host here, so all three per-unit records come from it.
    EXPECT_EQ(h.Emitted(0)[CMD_SUMMON], 3) << "one record per unit, from the host";
    EXPECT_EQ(h.Emitted(1)[CMD_SUMMON], 1) << "the request";
    for (int machine = 0; machine < 2; ++machine)
        for (int32_t id = firstFree; id < firstFree + 3; ++id) {
            CUnit* u = h.Unit(machine, id);
            ASSERT_NE(u, nullptr) << "machine " << machine << " id " << id;
            EXPECT_EQ(u->owner, 1);
            EXPECT_LT(DistanceXZ(u->position, {200, 0, 200}), 100.0f);
        }
    EXPECT_EQ(h.Snapshot(0), h.Snapshot(1));
}

}  // namespace
