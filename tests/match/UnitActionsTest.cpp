// What a unit's orders play on its model, and the timing that follows from
// the model: the walk at the walk rate, the swing that strikes at the
// record's hit time, the fall, the body and the getting up. Every machine
// times them from the same models, so each decides at the same step.
#include "tools/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/NameHash.h"
#include "engine/render/ModelResource.h"
#include "platform/Math.h"
#include "tools/HeadlessGameData.h"
#include "world/GameDataRegistry.h"
#include "world/MapAreaSet.h"
#include "world/NamedArea.h"
#include "world/Unit.h"
#include "world/UnitActions.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Every test steps by this much, so a count of steps times kStep gives seconds; at 0.05 s, twenty
// steps make one second.
constexpr float kStep = 0.05f;

// Gives "(none)" for a null object or one with no action, the same text Named and ActionLength's
// callers see for a missing action.
std::string Playing(const CWorldObject* o) { return o && o->HasAction() ? o->Action().name : "(none)"; }

// The name of the action of that place in the object's model.
std::string Named(CWorldObject& o, int32_t index) {
    const ModelAction* a = o.GetModel() ? o.GetModel()->GetAction(index) : nullptr;
    return a ? a->name : "(none)";
}

// The length of the action of that place in the unit's model.
float ActionLength(CWorldObject& o, int32_t index) {
    const ModelAction* a = o.GetModel() ? o.GetModel()->GetAction(index) : nullptr;
    // A missing model or action gives -1, so the ASSERT_GT(..., 1.0f) checks below fail rather
    // than time against nothing.
    return a ? a->endTime - a->startTime : -1.0f;
}

// Per machine, the steps at which a condition first held (-1: never).
struct Moments {
    // One slot per machine, which the caller fills with -1 ({-1, -1} for the two-machine harness);
    // a slot is written once, at the first step its condition holds.
    std::vector<int64_t> at;
    void Note(int machine, bool now, int64_t step) {
        if (now && at[static_cast<size_t>(machine)] < 0) at[static_cast<size_t>(machine)] = step;
    }
};

// Each case's run gets a fresh two-machine harness with lockstep checking on.
struct Case {
    const char* what;
    std::function<void(CWorldHarness&)> run;
};

void Walk(CWorldHarness& h) {
    const int32_t u = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 30, 40);
    // If the walk and idle actions had the same name, the Playing checks below could not tell
    // walking from standing.
    ASSERT_NE(Named(*h.Unit(0, u), kActionWalk), Named(*h.Unit(0, u), kActionIdle));
    ASSERT_EQ(h.Order(u, OrderKind::Move, {200, 0, 160}, -1, OrderSubKind::Move), 1);
    // The condition never holds, so this runs the whole half second, long enough to start walking
    // but not to arrive 50 units away.
    h.RunUntil(0.5f, kStep, [] { return false; });
    for (int m = 0; m < h.Machines(); ++m) {
        CUnit* k = h.Unit(m, u);
        auto* record = dynamic_cast<CUnitData*>(k->record);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Playing(k), Named(*k, kActionWalk)) << "machine " << m;
        // The expected rate is unitWord2 / unitWord3 scaled by 40, the same number passed as the
        // last spawn argument; for example, a ratio of 0.5 would give a speed of 20.
        const float rate = platform::BitsFloat(record->unitWord2) / platform::BitsFloat(record->unitWord3) * 40.0f;
        EXPECT_FLOAT_EQ(k->speed, rate) << "the stride follows the movement speed, machine " << m;
    }
    // Waits, up to ten seconds, until both machines have finished the move.
    h.RunUntil(10, kStep, [&] {
        return h.Unit(0, u)->order.kind == OrderKind::Idle && h.Unit(1, u)->order.kind == OrderKind::Idle;
    });
    h.Step(kStep);  // the idle order starts at the next step
    for (int m = 0; m < h.Machines(); ++m) {
        CUnit* k = h.Unit(m, u);
        EXPECT_EQ(Playing(k), Named(*k, kActionIdle)) << "arrived, machine " << m;
    }
}

// The record strikes late in its swing: 1.55 into the attack action.
void Strike(CWorldHarness& h) {
    // This edits the shared record before spawning, so the knight spawned next takes the 1.55 hit
    // time.
    auto* knight = dynamic_cast<CUnitData*>(h.Folder().registry.FindRecord(CAT_UNIT, NameHash("Knight")));
    ASSERT_NE(knight, nullptr);
    knight->word[1] = platform::FloatBits(1.55f);
    const int32_t a = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 30);
    const int32_t t = h.SpawnUnit("Creep", {165, 0, 160}, 1, 1, 100000, 0);
    // Set on both machines so that neither one sees a miss the other does not.
    for (int m = 0; m < h.Machines(); ++m) h.Unit(m, t)->combatFlags |= COMBAT_ALWAYS_HIT;  // every swing hits
    ASSERT_EQ(h.Order(a, OrderKind::Attack, {165, 0, 160}, t, OrderSubKind::Attack), 1);
    const std::string attack = Named(*h.Unit(0, a), kActionAttack);
    ASSERT_NE(attack, Named(*h.Unit(0, a), kActionIdle));
    Moments swing{{-1, -1}};
    std::vector<std::vector<int64_t>> hits(2);
    std::vector<float> hp = {h.Unit(0, t)->hitPoints, h.Unit(1, t)->hitPoints};
    h.RunUntil(6, kStep, [&] {
        for (int m = 0; m < 2; ++m) {
            // The swing is noted at the first step the attack action plays; a hit is noted at each
            // step the target's hit points drop below the last step's value.
            swing.Note(m, Playing(h.Unit(m, a)) == attack, h.Steps());
            const float now = h.Unit(m, t)->hitPoints;
            if (now < hp[static_cast<size_t>(m)]) hits[static_cast<size_t>(m)].push_back(h.Steps());
            hp[static_cast<size_t>(m)] = now;
        }
        return false;
    });
    CUnit* k = h.Unit(0, a);
    EXPECT_EQ(swing.at[0], swing.at[1]) << "the swing starts at the same step everywhere";
    EXPECT_EQ(hits[0], hits[1]) << "every machine deals each hit at the same step";
    ASSERT_GE(swing.at[0], 0);
    ASSERT_GE(hits[0].size(), 2u);
    // The action runs at the attack rate; the hit comes when its time reaches 1.55.
    const float hitAfter = 1.55f / k->attackAnimationRate;
    // Not before; seen at the latest a step after the step it falls in (a
    // hit the record carries lands when the record comes back).
    const float seen = static_cast<float>(hits[0][0] - swing.at[0]) * kStep;
    // The small margin absorbs float error in the step count; the upper bound allows up to two
    // steps' delay.
    EXPECT_GE(seen, hitAfter - 1e-4f);
    EXPECT_LE(seen, hitAfter + 2 * kStep);
    // The action's length equals the rate times the interval; for example, a 2 s action with a 1 s
    // interval plays at rate 2.
    EXPECT_NEAR(k->attackAnimationRate * k->GetStat(STAT_ATTACK_INTERVAL), ActionLength(*k, kActionAttack), 1e-4f)
        << "a swing plays the whole action within the attack interval";
    // Successive hits should be one attack interval apart, give or take one and a half steps of
    // rounding.
    for (size_t i = 1; i < hits[0].size(); ++i)
        EXPECT_NEAR(static_cast<float>(hits[0][i] - hits[0][i - 1]) * kStep, k->GetStat(STAT_ATTACK_INTERVAL),
                    1.5f * kStep)
            << "one hit per swing";
}

void Fall(CWorldHarness& h) {
    const int32_t killer = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    const int32_t victim = h.SpawnUnit("Creep", {200, 0, 160}, 5, 1);
    // Measured before the kill, while the victim still exists on machine 0.
    const float fall = ActionLength(*h.Unit(0, victim), kActionDeath);
    ASSERT_GT(fall, 1.0f) << "longer than an unmeasured action";
    // With the corpse flag clear, the test expects the object to vanish once its death action
    // ends, which the timing check below relies on.
    ASSERT_EQ(h.Unit(0, victim)->unitFlags & UF_LEAVES_CORPSE, 0u) << "no corpse: it goes when it has fallen";
    // The kill is issued as a command from machine 0 alone; both machines are then expected to
    // play it at the same step.
    h.machine(0).commands->Build(UnitKilledView{.victimId = victim, .killerId = killer}, 1);
    const std::string falling = Named(*h.Unit(0, victim), kActionDeath);
    Moments falls{{-1, -1}}, gone{{-1, -1}};
    h.RunUntil(5, kStep, [&] {
        for (int m = 0; m < 2; ++m) {
            falls.Note(m, h.Unit(m, victim) && Playing(h.Unit(m, victim)) == falling, h.Steps());
            // A null object means the unit has been removed from that machine's world.
            gone.Note(m, h.Object(m, victim) == nullptr, h.Steps());
        }
        return gone.at[0] >= 0 && gone.at[1] >= 0;
    });
    EXPECT_EQ(falls.at[0], falls.at[1]);
    EXPECT_EQ(gone.at[0], gone.at[1]);
    ASSERT_GE(falls.at[0], 0) << "it plays its death";
    ASSERT_GE(gone.at[0], 0);
    EXPECT_NEAR(static_cast<float>(gone.at[0] - falls.at[0]) * kStep, fall, 1.5f * kStep)
        << "the body goes as it lands";
}

void Revive(CWorldHarness& h) {
    // Set alike on both machines so the two worlds do not diverge before the hero spawns.
    for (int m = 0; m < 2; ++m) h.machine(m).map->objects.slotOccupied[0] = true;
    CWorldObjectManager& world = h.machine(0).map->objects;
    const CNamedArea* start = h.machine(0).map->areas.TeamArea(0);
    ASSERT_NE(start, nullptr);
    // The hero belongs to the owner team of slot 0 and stands at the centre of team 0's start
    // area; the killer is put on the opposite team, 1 or 0.
    const int32_t hero = h.SpawnUnit("Knight", start->centre, 0, world.ownerTeam[0], 500);
    const int32_t killer = h.SpawnUnit("Knight", {250, 0, 250}, 1, world.ownerTeam[0] ? 0 : 1);
    const float getUp = ActionLength(*h.Unit(0, hero), kActionRevive);
    ASSERT_GT(getUp, 1.0f) << "longer than an unmeasured action";
    h.machine(0).commands->Build(UnitKilledView{.victimId = hero, .killerId = killer}, 1);
    Moments dead{{-1, -1}}, back{{-1, -1}}, up{{-1, -1}};
    std::vector<std::string> lying(2), rising(2);
    // A long bound, up to 90 s, because the hero lies dead for a while before the revival starts.
    h.RunUntil(90, kStep, [&] {
        for (int m = 0; m < 2; ++m) {
            CUnit* k = h.Unit(m, hero);
            // Read before Note so that rising captures the action played on the very step the hero
            // comes back.
            const bool wasBack = back.at[static_cast<size_t>(m)] >= 0;
            dead.Note(m, k->alive == 0, h.Steps());
            // Overwritten at every waiting step, so this keeps the action shown last before the
            // revival.
            if (k->waitingRevival) lying[static_cast<size_t>(m)] = Playing(k);
            // Coming back counts only after the death has been seen; otherwise a hero that is
            // simply alive would count as revived at once.
            if (dead.at[static_cast<size_t>(m)] >= 0) back.Note(m, k->alive != 0, h.Steps());
            if (k->alive && !wasBack) rising[static_cast<size_t>(m)] = Playing(k);
            // Getting up keeps it untargetable until the action ends.
            if (back.at[static_cast<size_t>(m)] >= 0) up.Note(m, k->conditions[COND_UNTARGETABLE] == 0, h.Steps());
        }
        return up.at[0] >= 0 && up.at[1] >= 0;
    });
    for (int m = 0; m < 2; ++m) {
        CUnit* k = h.Unit(m, hero);
        EXPECT_EQ(lying[static_cast<size_t>(m)], Named(*k, kActionCorpse)) << "the body stays down, machine " << m;
        EXPECT_EQ(rising[static_cast<size_t>(m)], Named(*k, kActionRevive)) << "machine " << m;
    }
    EXPECT_EQ(back.at[0], back.at[1]);
    EXPECT_EQ(up.at[0], up.at[1]);
    ASSERT_GE(up.at[0], 0) << "the hero came back";
    // The span from coming back to losing the untargetable condition should match the revive
    // action's length, within 1.5 steps.
    EXPECT_NEAR(static_cast<float>(up.at[0] - back.at[0]) * kStep, getUp, 1.5f * kStep)
        << "the revival ends with its action";
}

}  // namespace

TEST(UnitActions, OrdersPlayTheirActionsAndTimeThemFromTheModelOnEveryMachine) {
    const Case cases[] = {
        {"a walking unit plays the walk at its walk rate", Walk},
        {"an attacker strikes at the record's hit time, once a swing", Strike},
        {"a dying unit leaves when its fall ends", Fall},
        {"a dead hero lies until it revives, and the revival lasts its action", Revive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        // Lockstep checking is on while the case runs, and an empty Divergence() afterwards means
        // the two machines stayed alike throughout.
        h.CheckLockstep();
        c.run(h);
        EXPECT_EQ(h.Divergence(), "");
    }
}
