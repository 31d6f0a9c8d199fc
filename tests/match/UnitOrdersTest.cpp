// Units carrying out their orders in a running match: skill casts that every
// machine follows, the blow that shows where it lands, and the answer of an
// attacked unit.
#include "tools/WorldHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectResource.h"
#include "platform/CrtRandom.h"
#include "platform/Math.h"
#include "world/GameDataRegistry.h"
#include "world/CombatData.h"
#include "world/InventoryItem.h"
#include "world/PathFinder.h"
#include "world/TerrainEngine.h"
#include "world/SkillInstance.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Each machine keeps its own instance under the same id, so the tests can fetch that skill on any
// machine and compare the copies.
CSkillInstance* Skill(CWorldHarness& h, int machine, int32_t id) {
    return h.machine(machine).map->objects.GetSkillInstance(id);
}

// Writes every (index, value) pair into the amount array of every level of the record, stored as
// float bits, so the tuning holds at whatever level the skill is cast.
void SetAmounts(CSkillInstance& skill, std::initializer_list<std::pair<size_t, float>> amounts) {
    for (auto& level : skill.record->levels)
        for (const auto& [i, v] : amounts) level->amount[i] = platform::FloatBits(v);
}

// What a cast leaves on the caster, its target and the skill, as one text per
// machine. (The caster's mana is not in it: the use of kinds 0 and 1 is paid
// where the caster is ruled alone.)
std::string CastState(CWorldHarness& h, int machine, int32_t caster, int32_t target, int32_t skill) {
    // Each machine is queried by the same ids, which is what lets the two texts be compared field
    // by field.
    CUnit* c = h.Unit(machine, caster);
    CUnit* t = h.Unit(machine, target);
    CSkillInstance* s = Skill(h, machine, skill);
    // If the caster, the target or the skill is absent on this machine, the text is only
    // "missing". Two machines that both lack it then read as equal.
    if (!c || !t || !s) return "missing";
    // The format fits well within 256 bytes. snprintf would cut longer text rather than overrun
    // the buffer.
    char text[256];
    // Hit points and mana are printed to two decimals, so float differences under 0.005 do not
    // show. The last field is 1 while the cooldown is still running, that is, while the elapsed
    // time is below Cooldown().
    std::snprintf(text, sizeof text,
                  "caster flags %x hold %d order %d/%d | target hp %.2f mana %.2f | "
                  "skill active %u cooling %d",
                  c->stateFlags, c->conditions[COND_NO_MOVE], static_cast<int>(c->order.kind),
                  static_cast<int>(c->order.subKind), t->hitPoints, t->mana, s->active,
                  s->cooldownElapsed < s->Cooldown() ? 1 : 0);
    return text;
}

// Kind 5 drains 10 of the target's mana.
void Drain(CSkillInstance& s) {
    // Amount 3 is the 10 that the checks below expect to leave the target at 100 - 10 = 90 mana.
    // The other two amounts are set alongside it as the kind needs.
    SetAmounts(s, {{3, 10}, {4, 1}, {5, 100}});
    // The cast assumes the record is of the object-effect kind. It is used only on "Boomerang",
    // the skill the cases pair it with.
    auto& words = static_cast<CObjectEffectSkillRecord&>(*s.record).kindWord;
    words[1] = words[2] = 0;
}

TEST(UnitOrders, ASkillOrderCastsTheSameSkillOnceOnEveryMachine) {
    struct Case {
        const char* what;
        const char* skill;
        // Owner 12 is ruled by machine 0, so that case's request comes from the host and not from
        // the unit's own player.
        int32_t owner;  // 1: the player of machine 1; 12: slot 0's computer unit, ruled by the host
        // The machine whose copy of the caster issues the request. Only that machine asks; the
        // other machine must learn of the cast from the dispatched record.
        int ruler;
        std::function<void(CSkillInstance&)> tune;
        // With -1 the mana check is skipped, for the kinds that do not drain.
        float targetMana;  // after the cast on every machine (-1: not checked)
    } cases[] = {
        {"kind 1 holds its caster everywhere", "Swap", 1, 1, [](CSkillInstance&) {}, -1},
        {"kind 5 drains once", "Boomerang", 1, 1, Drain, 90},
        {"kind 5 of a computer unit drains once on the host too", "Boomerang", 12, 0, Drain, 90},
        {"kind 6 channels everywhere", "Twin", 1, 1,
         [](CSkillInstance& s) { SetAmounts(s, {{1, 500}, {2, 10}, {3, 5}, {4, 5}, {5, 0.05f}}); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh two-machine match for each case, so no cast, cooldown or mana carries over
        // between cases.
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t caster = h.SpawnUnit("Knight", {150, 0, 100}, c.owner, 0, 400, 40);
        // The target stands 25 units east of the caster and belongs to slot 12.
        const int32_t target = h.SpawnUnit("Creep", {175, 0, 100}, 12, 0, 1000, 10);
        // A skill before the cast one: its place in the list is not its id.
        ASSERT_GE(h.GiveSkill(caster, "Call"), 0);
        const int32_t skill = h.GiveSkill(caster, c.skill);
        ASSERT_GE(skill, 0);
        // Only machine 0's instance is tuned. The checks expect both machines to drain 10, so both
        // must cast from the record it points to.
        c.tune(*Skill(h, 0, skill));
        // Mana is set on each machine's copy of the target, so both start the cast from the same
        // 100.
        for (int m = 0; m < 2; ++m) {
            CUnit* t = h.Unit(m, target);
            t->stats.base[STAT_MAX_MANA] = 100;
            t->RecalcStats(STAT_MAX_MANA);
            t->mana = 100;
        }
        // The request goes through the ruling machine's copy of the caster. The target's position
        // is read on that same machine.
        h.Unit(c.ruler, caster)
            ->RequestOrder(OrderKind::Skill, OrderSubKind::Attack, h.Unit(c.ruler, target)->position, target, skill);
        // Four steps of 0.05 s give a fifth of a second for the request to travel and run.
        for (int i = 0; i < 4; ++i) h.Step(0.05f);
        // The count is summed over both machines. One cast record dispatched on each makes 2; a
        // duplicated request would push the sum above 2.
        EXPECT_EQ(h.machine(0).dispatched[CMD_CAST_SKILL] + h.machine(1).dispatched[CMD_CAST_SKILL], 2)
            << "one record, run by both machines";
        for (int m = 0; m < 2; ++m) {
            CSkillInstance* s = Skill(h, m, skill);
            // The cooldown clock restarts on the cast, so elapsed time below the full cooldown
            // shows that this machine ran it.
            EXPECT_LT(s->cooldownElapsed, s->Cooldown()) << "machine " << m << " knows the skill was used";
            if (c.targetMana >= 0) {
                EXPECT_FLOAT_EQ(h.Unit(m, target)->mana, c.targetMana) << "machine " << m;
            }
        }
        EXPECT_EQ(CastState(h, 0, caster, target, skill), CastState(h, 1, caster, target, skill));
        // Another half second lets the skill's effects play out. The states must still match
        // afterwards.
        for (int i = 0; i < 10; ++i) h.Step(0.05f);
        EXPECT_EQ(CastState(h, 0, caster, target, skill), CastState(h, 1, caster, target, skill)) << "later";
    }
}

TEST(UnitOrders, ACasterGivesUpATargetItsSkillMayNoLongerBeAimedAtOnItsWay) {
    // The same walk is run twice: once with the target turning stealthy on the way, and once with
    // it left as it was.
    for (bool hides : {false, true}) {
        SCOPED_TRACE(hides ? "the target goes into stealth" : "the target stays as it was");
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        h.CheckLockstep();
        // The caster starts 100 units from the target, out of the skill's reach, so it has to walk
        // before casting.
        const int32_t caster = h.SpawnUnit("Knight", {100, 0, 100}, 0, 0, 400, 20);
        const int32_t target = h.SpawnUnit("Creep", {200, 0, 100}, 12, 1, 400, 0, 0);
        const int32_t skill = h.GiveSkill(caster, "Boomerang");
        ASSERT_GE(skill, 0);
        CSkillInstance* s = Skill(h, 0, skill);
        // Any side, but nothing in stealth.
        s->record->excludeMask2 = STATE_STEALTH;
        // Cast takes the skill's place in the unit's list, not its instance id.
        ASSERT_EQ(h.Cast(caster, s->index, h.Unit(0, target)->position, target), 1);
        for (int i = 0; i < 4; ++i) h.Step(0.05f);
        for (int m = 0; m < 2; ++m) {
            const auto& order = h.Unit(m, caster)->order;
            ASSERT_EQ(order.kind, OrderKind::Skill) << "machine " << m;
            ASSERT_EQ(order.subKind, OrderSubKind::Move) << "machine " << m << ": it walks into reach first";
        }
        // The flag is set on both machines at once, so neither sees a target the other cannot.
        if (hides)
            for (int m = 0; m < 2; ++m) h.Unit(m, target)->stateFlags |= STATE_STEALTH;
        // The wait ends on machine 1's view alone: when it runs a cast, or when the caster gives
        // up and goes idle.
        h.RunUntil(6, 0.05f, [&] {
            return h.machine(1).dispatched[CMD_CAST_SKILL] > 0 || h.Unit(1, caster)->order.kind == OrderKind::Idle;
        });
        // One step past the stop condition, so both machines are checked on the same settled
        // state.
        h.Step(0.05f);
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(testing::Message() << "machine " << m);
            EXPECT_EQ(h.machine(m).dispatched[CMD_CAST_SKILL], hides ? 0 : 1);
            if (hides) {
                EXPECT_EQ(h.Unit(m, caster)->order.kind, OrderKind::Idle) << "it stopped";
                // More than 50 units still separate the two of the original 100, so the caster
                // gave up on the way and not at the target.
                EXPECT_GT(DistanceXZ(h.Unit(m, caster)->position, h.Unit(m, target)->position), 50.0f)
                    << "on its way";
            }
        }
        EXPECT_EQ(h.Divergence(), "");
    }
}

TEST(UnitOrders, AMeleeBlowShowsTheAttackersHitEffectOnItsTargetOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    // The attacker is machine 0's player's, its target machine 1's.
    h.machine(0).map->objects.SetLocalSlot(0);
    h.machine(1).map->objects.SetLocalSlot(6);
    const int32_t attacker = h.SpawnUnit("Creep", {150, 0, 160}, 0, 0, 400, 30);
    const int32_t target = h.SpawnUnit("Creep", {170, 0, 160}, 6, 1, 400, 0, 0);
    ASSERT_FALSE(h.Unit(0, attacker)->unitFlags & UF_RANGED);
    // The visual the attacker's combat record names for its blow. The check below matches
    // instances on the target against this resource.
    const CResource* spark = h.Unit(0, attacker)->CombatRecord()->shootInfo.effect;
    ASSERT_NE(spark, nullptr) << "the record's block names an effect";
    // Looks for an instance of that spark among the effects attached to machine m's copy of the
    // target.
    auto shows = [&](int m) {
        const auto& shown = h.Unit(m, target)->ExtraEffects();
        return std::any_of(shown.begin(), shown.end(),
                           [&](CEffectInstance* e) { return static_cast<const CResource*>(e->GetResource()) == spark; });
    };
    ASSERT_EQ(h.Order(attacker, OrderKind::Attack, h.Unit(0, target)->position, target, OrderSubKind::Attack), 1);
    bool seen[2] = {false, false};
    // Each machine's sighting is latched, since the spark may have ended on one machine before it
    // shows on the other.
    h.RunUntil(5, 0.05f, [&] {
        for (int m = 0; m < 2; ++m) seen[m] = seen[m] || shows(m);
        return seen[0] && seen[1];
    });
    EXPECT_TRUE(seen[0]) << "on the attacker's machine";
    EXPECT_TRUE(seen[1]) << "on the target's machine";
    // Both drew the spark's particles alike.
    for (int i = 0; i < 10; ++i) h.Step(0.05f);
    // The blow must also have landed, not only shown its visual.
    EXPECT_LT(h.Unit(0, target)->hitPoints, 400.0f) << "the blow struck";
    EXPECT_EQ(h.Divergence(), "");
}

TEST(UnitOrders, AnAttackedUnitAnswersOnlyAnAttackerItMayStrikeAndNotWhileItCasts) {
    struct Case {
        const char* what;
        // Staging runs on machine 0's copies, before the attack order is given.
        std::function<void(CUnit& attacker, CUnit& defender, int32_t skill)> stage;
        bool answered;
    } cases[] = {
        {"a plain attacker is answered", [](CUnit&, CUnit&, int32_t) {}, true},
        {"an untargetable attacker is not", [](CUnit& a, CUnit&, int32_t) { a.stateFlags |= STATE_UNTARGETABLE; },
         false},
        {"a hidden attacker is not", [](CUnit& a, CUnit&, int32_t) { a.stateFlags |= STATE_HIDDEN; }, false},
        {"a caster keeps casting",
         [](CUnit&, CUnit& d, int32_t skill) {
             // The defender is put on a skill order that is still approaching a far point. Since
             // it cannot walk, it stays in that approach for the whole run.
             d.SetOrder(OrderKind::Skill, OrderSubKind::Move, {400, 0, 400}, -1, skill, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two blows in the time: rolls that miss both, as the tests before may
        // leave them, would tell nothing of the answer.
        platform::CrtSrand(1);
        // A single-machine match for each case. The seeded roll above makes the blows land.
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t attacker = h.SpawnUnit("Knight", {150, 0, 100}, 0, 0, 1000, 20);
        // It cannot walk: a caster far from its point stays in its approach.
        const int32_t defender = h.SpawnUnit("Knight", {175, 0, 100}, 5, 1, 1000, 20, 0);
        const int32_t skill = h.GiveSkill(defender, "Swap");
        ASSERT_GE(skill, 0);
        c.stage(*h.Unit(0, attacker), *h.Unit(0, defender), skill);
        // An attack-move order on the defender's spot, with the defender as its target.
        ASSERT_EQ(h.Order(attacker, OrderKind::Attack, {175, 0, 100}, defender, OrderSubKind::AttackMove), 1);
        bool answered = false;
        // The predicate never ends the run, so all four seconds pass. Any moment at which the
        // defender targets its attacker is latched as an answer.
        h.RunUntil(4, 0.05f, [&] {
            answered = answered || h.Unit(0, defender)->order.targetId == attacker;
            return false;
        });
        // This confirms the attacks landed, so an unanswered case reflects the rule and not a lack
        // of blows.
        EXPECT_LT(h.Unit(0, defender)->hitPoints, 1000.0f) << "it was struck";
        EXPECT_EQ(answered, c.answered);
    }
}

// The same item in the same slot of the unit on every machine.
CInventoryItem* GiveItem(CWorldHarness& h, int32_t unit, const char* name, int32_t slot) {
    // Only machine 0's item is returned; the others are reached through their own units.
    CInventoryItem* first = nullptr;
    for (int m = 0; m < h.Machines(); ++m) {
        CGameDataRecord* record = FindGameRecord(CAT_ITEM, NameHash(name));
        // Each machine creates its own item from the one record found by name, and places it in
        // the same slot.
        CInventoryItem* item = h.machine(m).map->objects.CreateInventoryItem(record, 0, 0);
        // Gives up as soon as any machine fails to create the item. Machines handled earlier keep
        // theirs.
        if (!item) return nullptr;
        item->charges = 3;
        h.Unit(m, unit)->SetInventoryItem(slot, item);
        if (!first) first = item;
    }
    return first;
}

TEST(UnitOrders, AChaseThatReachesItsTargetDoesWhatTheTargetAsks) {
    struct Case {
        const char* what;
        const char* receiver;  // a Knight is a hero and carries items, a Creep does not
        bool follower, bound, handOver;
    } cases[] = {
        {"an object bound to a trigger tells the trigger", "Creep", false, true, false},
        {"a follower stops at its leader's side", "Knight", true, false, false},
        {"an item is handed over", "Knight", false, false, true},
        {"a unit that cannot carry it refuses it with a line to the giver", "Creep", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t giver = h.SpawnUnit("Knight", {120, 0, 100}, 0, 0, 400, 20);
        // The receiver stands 100 units east and cannot move, so only the giver's chase closes the
        // gap.
        const int32_t receiver = h.SpawnUnit(c.receiver, {220, 0, 100}, 0, 0, 400, 20, 0);
        // The receiver's scaled radius is the yardstick for the distances checked after arrival.
        const float radius = h.Unit(0, receiver)->bounds.radius * h.Unit(0, receiver)->bounds.scale;
        ASSERT_GT(radius, 0);
        // Trigger binding and leadership are set on both machines alike, so both run the arrival
        // the same way.
        for (int m = 0; m < 2; ++m) {
            if (c.bound) h.Unit(m, receiver)->boundTrigger = NameHash("Gate");
            if (c.follower) {
                CUnit* u = h.Unit(m, giver);
                // The leader is set both as a pointer and as an id, together with the flag that
                // makes the giver follow it.
                u->leader = h.Unit(m, receiver);
                u->leaderId = receiver;
                u->combatFlags |= COMBAT_FOLLOWS_LEADER;
            }
        }
        // The sword goes into the giver's slot 2. After a hand-over, slot 2 is checked for being
        // emptied.
        CInventoryItem* item = c.handOver ? GiveItem(h, giver, "Sword", 2) : nullptr;
        ASSERT_EQ(h.Unit(0, giver)->IssueOrder(OrderKind::Chase, {220, 0, 100}, receiver, nullptr,
                                               c.handOver ? OrderSubKind::Item : OrderSubKind::Default, 0, 2),
                  1);
        h.Step(0.05f);
        // Checked after one step: machine 1 must already be chasing, which shows the order reached
        // it.
        ASSERT_EQ(h.Unit(1, giver)->order.kind, OrderKind::Chase) << "the chase began everywhere";
        h.RunUntil(10, 0.05f, [&] {
            return h.Unit(0, giver)->order.kind == OrderKind::Idle && h.Unit(1, giver)->order.kind == OrderKind::Idle;
        });
        EXPECT_EQ(h.Unit(0, giver)->order.kind, OrderKind::Idle) << "it arrived and stopped";
        const float gap = DistanceXZ(h.Unit(0, giver)->position, h.Unit(0, receiver)->position);
        EXPECT_LT(gap, 8 * radius);
        // The trigger record is counted on machine 1, the machine that did not issue the chase.
        EXPECT_EQ(h.machine(1).dispatched[CMD_RUN_TRIGGER], c.bound ? 1 : 0);
        if (c.follower) {
            // A follower halts between 4 and 7 radii (plus one unit) from its leader: beside it,
            // not in it.
            EXPECT_LE(gap, 7 * radius + 1);
            EXPECT_GT(gap, 4 * radius) << "not into the leader";
        }
        if (!c.handOver) continue;
        // Only the Knight, a hero, takes the item. Then the giver's slot 2 must be empty and the
        // receiver must carry exactly one item, on both machines.
        const bool taken = std::string(c.receiver) == "Knight";
        for (int m = 0; m < 2; ++m) {
            CUnit* from = h.Unit(m, giver);
            CUnit* to = h.Unit(m, receiver);
            int carried = 0;
            // Counts items across every slot of the receiver, so an item landing in an unexpected
            // slot still counts.
            for (int32_t s = 0; s < CUnit::kInventorySlots; ++s) carried += to->Item(s) != nullptr;
            EXPECT_EQ(from->Item(2) == nullptr, taken) << "machine " << m;
            EXPECT_EQ(carried, taken ? 1 : 0) << "machine " << m;
        }
        if (taken) {
            // The receiver had no items, so its first free slot is slot 0, holding the giver's
            // machine-0 item.
            EXPECT_EQ(h.Unit(0, receiver)->Item(0), item) << "in the receiver's first free slot";
            EXPECT_TRUE(h.machine(0).scenario.chat.empty());
        } else {
            ASSERT_EQ(h.machine(0).scenario.chat.size(), 1u);
            // The refusal line is message 206 of the message table. It is checked on machine 0,
            // the giver's player's machine.
            EXPECT_EQ(h.machine(0).scenario.chat[0], GetMessageText(206)) << "not a hero";
            EXPECT_TRUE(h.machine(1).scenario.chat.empty()) << "only the giver's player reads it";
        }
    }
}

TEST(UnitOrders, AChaseOfAnEnemyStrikesInReachAndWalksThereFromAfar) {
    struct Case {
        float enemyX;
        OrderKind kind;
    } cases[] = {{160, OrderKind::Attack}, {260, OrderKind::Move}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemyX);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t unit = h.SpawnUnit("Knight", {150, 0, 100}, 0, 0, 400, 20);
        const int32_t enemy = h.SpawnUnit("Creep", {c.enemyX, 0, 100}, 5, 1, 400, 20, 0);
        ASSERT_EQ(h.Order(unit, OrderKind::Chase, {c.enemyX, 0, 100}, enemy, OrderSubKind::Default), 1);
        // One step is enough for the chase to turn into the case's order kind.
        h.Step(0.05f);
        EXPECT_EQ(h.Unit(0, unit)->order.kind, c.kind);
        // Up to 20 seconds for the walk and the first blow.
        h.RunUntil(20, 0.05f, [&] { return h.Unit(0, enemy)->hitPoints < 400; });
        EXPECT_LT(h.Unit(0, enemy)->hitPoints, 400.0f) << "it reached the enemy and struck";
    }
}

TEST(UnitOrders, AComputerUnitDrawnTooFarFromHomeTurnsBack) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t guard = h.SpawnUnit("Creep", {60, 0, 100}, 12, 0, 400, 20, 40);
    // The bait has 4000 hit points, so the guard's blows cannot end the chase by killing it.
    const int32_t bait = h.SpawnUnit("Knight", {90, 0, 100}, 0, 1, 4000, 1, 45);
    CUnit* g = h.Unit(0, guard);
    g->stats.base[STAT_ACQUIRE_RANGE] = 40;  // it looks for enemies within 40
    g->RecalcStats(STAT_ACQUIRE_RANGE);
    // The guard sees the bait and sets out after it; the bait runs on and outpaces it.
    h.RunUntil(2, 0.05f, [&] { return g->order.kind == OrderKind::Attack; });
    ASSERT_EQ(g->order.kind, OrderKind::Attack);
    // Home is where the guard stood when it set out, and it is measured from there.
    const platform::Vec3 home = g->position;
    // The bait runs east to x = 300, drawing the guard away from home.
    ASSERT_EQ(h.Order(bait, OrderKind::Move, {300, 0, 100}, -1, OrderSubKind::Move), 1);
    bool turned = false;
    float farthest = 0;
    h.RunUntil(15, 0.05f, [&] {
        farthest = std::max(farthest, DistanceXZ(g->position, home));
        // The guard has turned when it gets a move order whose point lies within 2 units of home.
        turned = turned || (g->order.kind == OrderKind::Move && DistanceXZ(g->order.point, home) < 2);
        return turned;
    });
    EXPECT_TRUE(turned) << "it headed home";
    // Twice its look-out range, and half a second's walk before it turns.
    EXPECT_LT(farthest, 2 * 40 + 0.5f * 40 + 10) << "the leash held";
    // Then up to ten more seconds for the guard to walk back within 2 units of home.
    h.RunUntil(10, 0.05f, [&] { return DistanceXZ(g->position, home) < 2; });
    EXPECT_LT(DistanceXZ(g->position, home), 2.0f);
}

TEST(UnitOrders, ACastOfAnItemsSkillUsesTheItemOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = h.SpawnUnit("Knight", {150, 0, 100}, 0, 0, 400, 20);
    // GiveItem puts the potion in slot 1 with 3 charges on every machine.
    CInventoryItem* potion = GiveItem(h, hero, "Potion", 1);
    ASSERT_NE(potion, nullptr);
    ASSERT_NE(potion->useSkill, nullptr);
    const int32_t charges = potion->charges;
    // More than one charge is required, so one use leaves the item in its slot, where the check
    // below can read it.
    ASSERT_GT(charges, 1);
    // The order casts the item's own skill on the hero itself. It is issued on machine 0 only.
    ASSERT_EQ(
        h.Unit(0, hero)->IssueOrder(OrderKind::Skill, {150, 0, 110}, hero, potion->useSkill, OrderSubKind::Attack), 1);
    for (int i = 0; i < 4; ++i) h.Step(0.05f);
    for (int m = 0; m < 2; ++m) {
        CInventoryItem* item = h.Unit(m, hero)->Item(1);
        ASSERT_NE(item, nullptr) << "machine " << m;
        // Each machine must have spent exactly one charge, so 3 becomes 2 everywhere.
        EXPECT_EQ(item->charges, charges - 1) << "machine " << m;
    }
}

TEST(UnitOrders, ASkillForSeveralTargetsNamesThemBeforeItsCast) {
    // From afar it walks into reach first; close by it casts at once.
    for (float casterX : {100.0f, 185.0f}) {
        SCOPED_TRACE(casterX);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t caster = h.SpawnUnit("Knight", {casterX, 0, 100}, 0, 0, 400, 20);
        const int32_t first = h.SpawnUnit("Creep", {200, 0, 100}, 12, 1, 400, 20, 0);
        // Three more around it: the skill takes two of them.
        for (float z : {90.0f, 110.0f, 120.0f}) h.SpawnUnit("Creep", {205, 0, z}, 12, 1, 400, 20, 0);
        const int32_t skill = h.GiveSkill(caster, "Boomerang");
        ASSERT_GE(skill, 0);
        CSkillInstance* s = Skill(h, 0, skill);
        // Amount 6 set to 3 gives the list of three checked below: the ordered target and two of
        // its neighbours.
        for (auto& level : s->record->levels) level->amount[6] = 3;
        s->record->excludeMask2 = 0;  // any side
        ASSERT_EQ(h.Unit(0, caster)->IssueOrder(OrderKind::Skill, {200, 0, 100}, first, s, OrderSubKind::Move), 1);
        // The wait ends once machine 1 has received the list, which shows it was sent between the
        // machines.
        h.RunUntil(10, 0.05f, [&] { return h.machine(1).dispatched[CMD_UNIT_TARGET_LIST] > 0; });
        for (int m = 0; m < 2; ++m) {
            // A copy, so sorting it leaves the unit's own list as it was.
            std::vector<int32_t> list = h.Unit(m, caster)->targetList;
            ASSERT_EQ(list.size(), 3u) << "machine " << m;
            // The unit named in the order always comes first in the list.
            EXPECT_EQ(list[0], first);
            std::sort(list.begin(), list.end());
            // After sorting, any duplicate would sit next to its twin, and adjacent_find would
            // find it.
            EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end()) << "each once";
            EXPECT_EQ(std::count(list.begin(), list.end(), caster), 0) << "never the caster";
        }
    }
}

TEST(UnitOrders, AWalkingUnitSearchesFromOffTheGridAndNeverCrossesAWall) {
    struct Case {
        const char* what;
        bool closeTheGap;  // the ridge across the map without its gap: no way over
    } cases[] = {{"its footprint goes with it and comes back where it stops", false},
                 {"no way over the ridge: it stops at the wall", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        CPathFinder& finder = h.machine(0).map->terrain.PathFinder();
        CWalkGrid& grid = finder.walkGrid();
        if (c.closeTheGap) {
            // Row 32 is blocked across the grid's full width. The waypoint graph and its distance
            // table are then rebuilt, so the path search sees the wall.
            for (int32_t x = 0; x < grid.width(); ++x) grid.Cell(x, 32) |= CELL_BLOCKED;
            finder.waypointGraph().Build();
            finder.waypointGraph().BuildDistanceTable(nullptr, 0);
        }
        const int32_t unit = h.SpawnUnit("Knight", {150, 0, 100}, 0, 0, 400, 20);
        // The grid cell under the spawn point. It must be occupied now and cleared once the unit
        // has walked away.
        const int32_t x0 = grid.ToCell(150), z0 = grid.ToCell(100);
        ASSERT_TRUE(grid.Cell(x0, z0) & CELL_OCCUPIED) << "it stands on the grid";
        // The goal is 150 units north, beyond row 32.
        ASSERT_EQ(h.Order(unit, OrderKind::Move, {150, 0, 250}, -1, OrderSubKind::Move), 1);
        float northmost = 0;
        // The predicate never ends the run, so all ten seconds pass while the unit's northmost z
        // is tracked.
        h.RunUntil(10, 0.05f, [&] {
            northmost = std::max(northmost, h.Unit(0, unit)->position.z);
            return false;
        });
        const platform::Vec3 at = h.Unit(0, unit)->position;
        EXPECT_FALSE(grid.Cell(x0, z0) & CELL_OCCUPIED) << "nothing is left where it stood";
        EXPECT_TRUE(grid.Cell(grid.ToCell(at.x), grid.ToCell(at.z)) & CELL_OCCUPIED) << "it stands where it stopped";
        if (c.closeTheGap) {
            // Row 32 spans 32 to 33 cell sizes north, so a unit that stayed below 33 cell sizes
            // never got past the blocked row.
            EXPECT_LT(northmost, 33 * grid.cellSize()) << "not over the wall";
        } else {
            EXPECT_LT(DistanceXZ(at, {150, 0, 250}), 5.0f) << "through the gap to the point";
        }
    }
}

}  // namespace
