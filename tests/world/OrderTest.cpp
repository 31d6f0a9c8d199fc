/*
 * Checks how a combat unit takes, refuses, queues and announces orders, and how its sight circle
 * and revealed state follow it, on a WorldFixture match. SetUp spawns one Soldier at (100, 100) on
 * an idle order. Each test drives it through SetOrder, IssueOrder, NextOrder or Update, then reads
 * what went out through Sent(), which the tests use as returning and emptying the commands sent
 * since its last call. Run advances a unit in fixed frames, Types reduces sent commands to their
 * type bytes, and GiveSkill hands the unit a level-1 skill instance whose id the orders carry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/WorldFixture.h"
#include "world/CombatObject.h"
#include "world/OrderRecord.h"
#include "world/SightGrid.h"
#include "world/SkillInstance.h"

namespace {

struct OrderTest : WorldFixture {
    void SetUp() override {
        CUnitData& r = UnitRecord("Soldier");
        r.baseStats[5] = F(500);
        r.baseStats[10] = F(40);
        r.baseStats[16] = F(150);
        r.word[5] = F(20);  // attack range
        record = &r;
        unit = Spawn(r, 100, 100, 0);
        // An explicit idle order at its own spot gives Update and IssueOrder a defined current
        // order; the refusal test measures distance from this idle point.
        unit->SetOrder(OrderKind::Idle, OrderSubKind::Default, unit->position, -1, -1);
        // Drains the commands sent while spawning and setting the order, so each test sees only
        // its own.
        Sent();
    }
    // Frames of dt until the total time has passed.
    void Run(CCombatObject* u, float total, float dt = 0.1f) {
        // The 1e-4 slack stops float drift from adding a frame: ten steps of 0.1 may sum to
        // 0.9999999, which is not below 1.0 - 1e-4 = 0.9999, so Run(u, 1.0f) makes exactly ten
        // updates.
        for (float t = 0; t < total - 1e-4f; t += dt) u->Update(dt);
    }
    // Drains the sent commands like Sent() and keeps only their types, so whole sequences can be
    // compared.
    std::vector<uint8_t> Types() {
        std::vector<uint8_t> t;
        for (const SentCommand& c : Sent()) t.push_back(c.Type());
        return t;
    }
    // Links the instance both ways: its owner is the unit and the unit's skill list holds it; the
    // level is set by hand to 1.
    CSkillInstance* GiveSkill(CCombatObject* u) {
        CSkillInstance* s = manager.CreateSkillInstance(&SkillRecord("Blast", {0.0f}, 0));
        s->level = 1;
        s->owner = u;
        u->skills.push_back(s);
        return s;
    }
    // Kept so tests can spawn enemies with the Soldier's stats.
    CUnitData* record = nullptr;
    CUnit* unit = nullptr;
};

// The player's orders each go out, however soon one follows another; the
// flag they raise holds back only what the unit would ask for by itself.
TEST_F(OrderTest, APlayersOrderGoesOutWhileTheLastIsOnItsWayAndTheFlagClearsAfterTenSeconds) {
    // A player's move far from the idle point is accepted, sends one CMD_UNIT_ORDER naming this
    // unit and raises orderRequested.
    EXPECT_EQ(unit->IssueOrder(OrderKind::Move, {400, 0, 100}, -1, nullptr, OrderSubKind::Move), 1);
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER);
    EXPECT_EQ(sent[0].As<UnitOrderView>().unitId, unit->id);
    EXPECT_EQ(unit->orderRequested, 1u);
    EXPECT_EQ(unit->IssueOrder(OrderKind::Move, {100, 0, 400}, -1, nullptr, OrderSubKind::Move), 1)
        << "the second click is not lost";
    // Only the second order's command is logged, with its own point (z = 400), so the raised flag
    // did not hold it back.
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0].As<UnitOrderView>().point.z, 400.0f);
    // 99 frames of 0.1 s keep the flag; two more bring the total to 10.1 s, past the ten seconds
    // after which it drops.
    Run(unit, 9.9f);
    EXPECT_EQ(unit->orderRequested, 1u);
    Run(unit, 0.2f);
    EXPECT_EQ(unit->orderRequested, 0u) << "cleared after 10 s";
}

TEST_F(OrderTest, MoveRefusalsAndAttackToMove) {
    // (110, 105) is about 11.2 from the idle point (100, 100), inside the attack range of 20 set
    // in SetUp, so the move is refused and nothing is sent.
    EXPECT_EQ(unit->IssueOrder(OrderKind::Move, {110, 0, 105}, -1, nullptr, OrderSubKind::Move), 0)
        << "within attack range of where it idles";
    EXPECT_TRUE(Sent().empty());

    CUnit* enemy = Spawn(*record, 300, 100, 5);
    enemy->team = 1;
    unit->SetOrder(OrderKind::Attack, OrderSubKind::AttackMoveTargetTaken, enemy->position, enemy->id, -1);
    // A move issued with the attack-move subkind keeps the order an attack, turns the target-taken
    // subkind back to plain attack-move, drops the target and holds the move point in
    // queuedOrders.
    EXPECT_EQ(unit->IssueOrder(OrderKind::Move, {100, 0, 600}, -1, nullptr, OrderSubKind::AttackMove), 1);
    EXPECT_EQ(unit->order.kind, OrderKind::Attack);
    EXPECT_EQ(unit->order.subKind, OrderSubKind::AttackMove) << "3 becomes 2";
    EXPECT_EQ(unit->order.targetId, -1) << "the target is forgotten";
    ASSERT_EQ(unit->queuedOrders.Count(), 1) << "a player's move is queued locally";
    EXPECT_EQ(unit->queuedOrders.Front()->point.z, 600);

    // With owner 12, which the tests treat as a computer unit, the same move turns
    // AttackTargetTaken into Attack and goes out as a queued-order command.
    unit->owner = 12;
    unit->SetOrder(OrderKind::Attack, OrderSubKind::AttackTargetTaken, enemy->position, enemy->id, -1);
    EXPECT_EQ(unit->IssueOrder(OrderKind::Move, {100, 0, 600}, -1, nullptr, OrderSubKind::AttackMove), 1);
    EXPECT_EQ(unit->order.subKind, OrderSubKind::Attack) << "5 becomes 4";
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER_QUEUED) << "a computer unit's move travels as a queued order";
}

TEST_F(OrderTest, SkillPointWithinFiveIsTheSameOrder) {
    CSkillInstance* skill = GiveSkill(unit);
    unit->SetOrder(OrderKind::Skill, OrderSubKind::Attack, {100, 0, 100}, -1, skill->id);
    // Clearing orderJustSet keeps the just-set guard out of the following calls, so only the
    // distance between points decides.
    unit->orderJustSet = 0;
    EXPECT_EQ(unit->order.skillId, skill->id);
    // A skill point under 5 from the current one is the same order (0, nothing sent); exactly 5.0
    // counts as a new one.
    EXPECT_EQ(unit->IssueOrder(OrderKind::Skill, {104.9f, 0, 100}, -1, skill, OrderSubKind::Default), 0) << "4.9 away";
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(unit->IssueOrder(OrderKind::Skill, {105.0f, 0, 100}, -1, skill, OrderSubKind::Default), 1) << "5.0 away";
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER);
    EXPECT_EQ(sent[0].As<UnitOrderView>().kind, OrderKind::Skill);
    EXPECT_EQ(sent[0].As<UnitOrderView>().subKind, 4) << "in range: cast";
    EXPECT_EQ(sent[0].As<UnitOrderView>().extraId, skill->id);
}

TEST_F(OrderTest, ADeadUnitTakesOnlyDeathAndRevive) {
    // With alive cleared, SetOrder still returns 1 for each listed kind but leaves the order idle.
    unit->alive = 0;
    for (OrderKind kind : {OrderKind::Idle, OrderKind::Chase, OrderKind::Attack, OrderKind::Move, OrderKind::Skill}) {
        EXPECT_EQ(unit->SetOrder(kind, OrderSubKind::Move, {0, 0, 0}, -1, -1), 1);
        EXPECT_EQ(unit->order.kind, OrderKind::Idle) << "kind " << static_cast<int>(kind) << " changes nothing";
    }
    unit->SetOrder(OrderKind::Death, OrderSubKind::Default, unit->position, -1, -1);
    EXPECT_EQ(unit->order.kind, OrderKind::Death);
    unit->SetOrder(OrderKind::Revive, OrderSubKind::Default, unit->position, -1, -1);
    EXPECT_EQ(unit->order.kind, OrderKind::Revive);
}

TEST_F(OrderTest, AJustSetCastIsReplacedOnlyWithForce) {
    CSkillInstance* skill = GiveSkill(unit);
    // A freshly set skill order refuses a plain idle order (0, order unchanged) until the sixth
    // argument, 1, forces it.
    unit->SetOrder(OrderKind::Skill, OrderSubKind::Attack, {120, 0, 100}, -1, skill->id);
    EXPECT_EQ(unit->SetOrder(OrderKind::Idle, OrderSubKind::Default, unit->position, -1, -1), 0);
    EXPECT_EQ(unit->order.kind, OrderKind::Skill);
    EXPECT_EQ(unit->SetOrder(OrderKind::Idle, OrderSubKind::Default, unit->position, -1, -1, 1), 1);
    EXPECT_EQ(unit->order.kind, OrderKind::Idle);
}

// The command sequence NextOrder sends when its only queued order is refused: owner 0 just stops,
// owner 12 first announces the dropped queue with CMD_UNIT_NEXT_ORDER.
TEST_F(OrderTest, NextOrderAnnouncesDroppedQueuedOrdersOfComputerUnits) {
    struct Case {
        int32_t owner;
        std::vector<uint8_t> types;
    } cases[] = {
        {0, {CMD_UNIT_STOP}},
        {12, {CMD_UNIT_NEXT_ORDER, CMD_UNIT_STOP}},
    };
    for (const Case& c : cases) {
        unit->owner = c.owner;
        // Cleared each case so a flag left from the previous case cannot hold back what NextOrder
        // sends by itself.
        unit->orderRequested = 0;
        unit->queuedOrders.Add(OrderKind::Chase, OrderSubKind::Default, {}, 9999, -1,
                               false);  // a chase of nothing: refused
        unit->NextOrder();
        EXPECT_EQ(Types(), c.types) << "owner " << c.owner;
        EXPECT_TRUE(unit->queuedOrders.Empty());
    }
}

TEST_F(OrderTest, NextOrderTakesTheFirstAcceptedWaitingOrder) {
    // Counted first so the end can show both records, refused and accepted, went back to the
    // manager's pool.
    const int32_t live = unit->manager->LiveOrderRecords();
    unit->currentOrders.Add(OrderKind::Chase, OrderSubKind::Default, {}, 9999, -1, false);       // refused: dropped
    unit->currentOrders.Add(OrderKind::Move, OrderSubKind::Move, {500, 0, 500}, -1, -1, false);  // accepted
    unit->NextOrder();
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER);
    EXPECT_EQ(sent[0].As<UnitOrderView>().kind, OrderKind::Move);
    ASSERT_EQ(unit->currentOrders.Count(), 1) << "the accepted one stays listed";
    unit->currentOrders.Clear();
    EXPECT_EQ(unit->manager->LiveOrderRecords(), live) << "every record back in the pool";
}

TEST_F(OrderTest, IdleAcquiresEveryThreeTenths) {
    // An enemy 110 away, well past the range of 20, so acquisition must attack-move toward it.
    CUnit* enemy = Spawn(*record, 210, 100, 5);
    enemy->team = 1;
    Sent();
    // Two frames (0.2 s) find nothing; the third reaches 0.3 s and sends one attack order naming
    // the enemy.
    unit->Update(0.1f);
    unit->Update(0.1f);
    EXPECT_TRUE(Sent().empty());
    unit->Update(0.1f);
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER);
    EXPECT_EQ(sent[0].As<UnitOrderView>().kind, OrderKind::Attack);
    EXPECT_EQ(sent[0].As<UnitOrderView>().subKind, 2) << "out of range: attack-move";
    EXPECT_EQ(sent[0].As<UnitOrderView>().targetId, enemy->id);

    // Holding position leaves an enemy out of reach alone.
    unit->SetOrder(OrderKind::Idle, OrderSubKind::HoldPosition, unit->position, -1, -1);
    Run(unit, 1.0f);
    EXPECT_TRUE(Sent().empty());
    // Now 15 from the unit, inside range 20, so within 0.3 s the hold sends an attack with subkind
    // 8.
    enemy->position = {115, 0, 100};
    Run(unit, 0.3f);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<UnitOrderView>().subKind, 8) << "in range while holding";
}

TEST_F(OrderTest, DeathToRemovalOrToTheRevivalWait) {
    // Without a revival time the corpse is removed after 1.1 s of frames and marked death-done.
    unit->alive = 0;
    unit->SetOrder(OrderKind::Death, OrderSubKind::Default, unit->position, -1, -1);
    Run(unit, 1.1f);
    EXPECT_TRUE(unit->flags & WO_REMOVED) << "no revival time: removed";
    EXPECT_TRUE(unit->stateFlags & STATE_DEATH_DONE);

    struct Case {
        GameMode gameMode;
        bool sends;
    } cases[] = {{GameMode::Online, true}, {GameMode::Replay, false}};
    for (const Case& c : cases) {
        manager.gameMode = c.gameMode;
        CUnit* hero = Spawn(*record, 300, 300, 0);
        hero->alive = 0;
        // With 2 s to revive: after 1.1 s the death order turns to WaitingForRevival, one frame
        // later the wait flags are set, and 2 s after that the wait ends.
        hero->revivalTime = 2.0f;
        hero->SetOrder(OrderKind::Death, OrderSubKind::Default, hero->position, -1, -1);
        Sent();
        Run(hero, 1.1f);
        EXPECT_EQ(hero->order.subKind, OrderSubKind::WaitingForRevival);
        Run(hero, 0.1f);
        EXPECT_EQ(hero->stateFlags & STATE_WAITING_REVIVAL, STATE_WAITING_REVIVAL);
        EXPECT_EQ(hero->waitingRevival, 1u);
        Run(hero, 2.0f);
        EXPECT_EQ(hero->waitingRevival, 0u);
        std::vector<SentCommand> sent = Sent();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << "game mode " << static_cast<int>(c.gameMode);
        if (c.sends) {
            EXPECT_EQ(sent[0].Type(), CMD_HERO_REVIVE);
            EXPECT_EQ(sent[0].As<HeroReviveView>().unitId, hero->id);
        }
    }
}

TEST_F(OrderTest, StepToward) {
    // The unit stands at (100, 100) facing +z; with 0.5 as the second argument and speed 40 a step
    // covers 20, so one step toward z = 200 ends at z = 120.
    unit->facing = {0, 0, 1};
    EXPECT_TRUE(unit->StepToward(unit->position, 0.1f, 40, 0.5f, 0)) << "on its point: arrived, no turn";
    EXPECT_FLOAT_EQ(unit->facing.z, 1.0f);
    EXPECT_FALSE(unit->StepToward({100, 0, 200}, 0.5f, 0, 0.5f, 0)) << "no speed: no move";
    EXPECT_FLOAT_EQ(unit->position.z, 100);
    // With the last argument 1 the call only turns; already facing the point, it reports done
    // without moving.
    EXPECT_TRUE(unit->StepToward({100, 0, 200}, 0.5f, 40, 0.5f, 1)) << "facing it: turn-only is done";
    EXPECT_FALSE(unit->StepToward({100, 0, 200}, 0.5f, 40, 0.5f, 0));
    EXPECT_FLOAT_EQ(unit->position.z, 120);
    // A 10 s step would cover 400, more than the 80 left, so the unit stops on the point and
    // reports arrival.
    EXPECT_TRUE(unit->StepToward({100, 0, 200}, 10.0f, 40, 0.5f, 0));
    EXPECT_FLOAT_EQ(unit->position.z, 200);
    // The point now lies along +x; 0.01 s does not finish the turn, so it returns false with
    // facing only partly swung.
    EXPECT_FALSE(unit->StepToward({200, 0, 200}, 0.01f, 40, 0.5f, 1)) << "a turn under way";
    EXPECT_GT(unit->facing.x, 0.0f) << "turns toward +x";
}

TEST_F(OrderTest, ConditionZeroWithAuthoritySendsHoldPosition) {
    // A moving unit given COND_NO_MOVE sends an idle order with subkind 8, the subkind the
    // hold-position test sees, while the move stays in currentOrders.
    unit->SetOrder(OrderKind::Move, OrderSubKind::Move, {500, 0, 100}, -1, -1);
    unit->AddCondition(COND_NO_MOVE);
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<UnitOrderView>().kind, OrderKind::Idle);
    EXPECT_EQ(sent[0].As<UnitOrderView>().subKind, 8);
    EXPECT_EQ(unit->currentOrders.Count(), 1) << "the move waits";
    EXPECT_FALSE(unit->CanMove());
    // Removing once more than added leaves the count at 0, not -1.
    unit->RemoveCondition(COND_NO_MOVE);
    unit->RemoveCondition(COND_NO_MOVE);
    EXPECT_EQ(unit->conditions[COND_NO_MOVE], 0) << "never below 0";
}

// A unit keeps its sight circle in its team's layer as it lives: the day's
// radius by day, the night's by night, none once its body has fallen.
TEST_F(OrderTest, SightFollowsTheUnitByDayAndByNight) {
    CSightGrid grid;
    ASSERT_EQ(grid.Setup(32, 32, 20.0f, 8, 0, 0), 1);
    manager.sightGrid = &grid;
    CUnitData& r = UnitRecord("Scout");
    r.baseStats[5] = F(100);
    // The checks at 55/75 and 25/45 sit either side of these two values, 60 by day and 30 by
    // night.
    r.baseStats[14] = F(60);
    r.baseStats[15] = F(30);
    CUnit* scout = Spawn(r, 300, 300, 0);
    scout->SetOrder(OrderKind::Idle, OrderSubKind::HoldPosition, scout->position, -1, -1);
    // Whether layer 0 counts the cell dx along x from the scout as seen.
    auto lit = [&](float dx) { return grid.GetCell({300 + dx, 0, 300}, 0) > 0; };
    EXPECT_FALSE(lit(0)) << "no circle before its first update";
    Run(scout, 1.0f);
    EXPECT_TRUE(lit(55));
    EXPECT_FALSE(lit(75));
    // Setting day to 0 switches to night; the next second of frames redraws the circle with the
    // smaller radius.
    manager.day = 0;
    Run(scout, 1.0f);
    EXPECT_TRUE(lit(25));
    EXPECT_FALSE(lit(45)) << "night sight";

    // After death the circle lingers through the first frame and is gone by 1.1 s.
    scout->alive = 0;
    scout->SetOrder(OrderKind::Death, OrderSubKind::Default, scout->position, -1, -1);
    Run(scout, 0.1f);
    EXPECT_TRUE(lit(0)) << "the circle stays while the body falls";
    Run(scout, 1.0f);
    EXPECT_FALSE(lit(0));
    // The grid is local to this test, so the manager must not keep pointing at it.
    manager.sightGrid = nullptr;
}

// An attacker is shown to the team it strikes, and hidden again when it moves
// or three seconds after its attack ended; not in a replay, nor when its
// record forbids it.
TEST_F(OrderTest, AnAttackerIsShownToTheTeamItStrikes) {
    CSightGrid grid;
    ASSERT_EQ(grid.Setup(32, 32, 20.0f, 8, 0, 0), 1);
    // Layer 1, the one shown() reads, belongs to the struck enemy's team 1.
    grid.OpenLayer(1, 1);
    manager.sightGrid = &grid;
    manager.fogOfWar = 0;
    // 15 from the unit, inside its range of 20, so one frame of the attack order strikes it.
    CUnit* enemy = Spawn(*record, 115, 100, 5);
    enemy->team = 1;
    auto shown = [&] { return grid.GetCell(unit->position, 1) > 0; };
    auto attack = [&] {
        unit->SetOrder(OrderKind::Attack, OrderSubKind::Attack, unit->position, enemy->id, -1);
        unit->Update(0.1f);
    };
    attack();
    EXPECT_TRUE(shown());
    EXPECT_NE(unit->flags & WO_REVEALED, 0u);
    unit->SetOrder(OrderKind::Idle, OrderSubKind::HoldPosition, unit->position, -1, -1);
    // 2.8 s later the idle attacker is still shown; 0.3 s more, over three seconds in all, hides
    // it and clears WO_REVEALED.
    Run(unit, 2.8f);
    EXPECT_TRUE(shown()) << "standing still after the attack";
    Run(unit, 0.3f);
    EXPECT_FALSE(shown());
    EXPECT_EQ(unit->flags & WO_REVEALED, 0u);

    attack();
    // Moving hides it at once, without the three-second wait.
    unit->SetOrder(OrderKind::Move, OrderSubKind::Move, {100, 0, 300}, -1, -1);
    unit->Update(0.1f);
    EXPECT_FALSE(shown()) << "it moved";

    struct Case {
        GameMode gameMode;
        uint32_t unitFlags;
    } hidden[] = {{GameMode::Replay, 0}, {GameMode::Observer, 0}, {GameMode::Online, 1u << 26}};
    for (const Case& c : hidden) {
        manager.gameMode = c.gameMode;
        const uint32_t keep = unit->unitFlags;
        unit->unitFlags |= c.unitFlags;
        // The move above carried the unit away, so it is put back in reach of the enemy before
        // each attack.
        unit->TeleportTo({100, 0, 100});
        attack();
        EXPECT_FALSE(shown()) << "game mode " << static_cast<int>(c.gameMode);
        unit->unitFlags = keep;
    }
    manager.gameMode = GameMode::Online;
    manager.sightGrid = nullptr;
}

}  // namespace
