/*
 * Checks a unit's combat rules: the hit roll against evasion, the damage roll with armour, splash
 * and class bonus, the kill and its rewards, the reaction to an attacker and the attack alert. The
 * fixture spawns two units from one record, the defender at (100, 100) on team 0 and the attacker
 * 20 further along x on team 1. Each test sets stats or flags on them, calls one unit method, then
 * reads the commands it produced through Sent(). Tests expect Sent() to be empty right after an
 * earlier call to it, so each call yields only what was sent since the last one.
 */
#include "world/CombatObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/world/WorldFixture.h"

namespace {

// Both units come from one record, kept so that a test can spawn more units of the same kind.
struct CombatTest : WorldFixture {
    void SetUp() override {
        CUnitData& r = UnitRecord("Soldier");
        r.baseStats[5] = F(1000);
        r.baseStats[10] = F(30);
        record = &r;
        defender = Spawn(r, 100, 100, 5);
        attacker = Spawn(r, 120, 100, 7);
        defender->team = 0;
        attacker->team = 1;
        // Drops whatever spawning sent, so a test's first Sent() shows only its own action's
        // commands.
        Sent();
    }
    // Writes the base value and then recalculates that one stat index, so the new value takes
    // effect before the next roll.
    void SetStat(CUnit* u, int32_t stat, float value) {
        u->stats.base[stat] = value;
        u->RecalcStats(stat);
    }
    CUnitData* record = nullptr;
    CUnit* defender = nullptr;
    CUnit* attacker = nullptr;
};

// Stat 11 at 90 against stat 12 at 100 leaves a chance of 0 or less, so none of the 200 rolls may
// hit until the always-hit flag is set.
TEST_F(CombatTest, HitRollAgainstEvasion) {
    SetStat(attacker, 11, 90);
    SetStat(defender, 12, 100);
    int hits = 0;
    for (int i = 0; i < 200; ++i) hits += defender->RollToHit(*attacker);
    EXPECT_EQ(hits, 0) << "a chance of 0 or less never hits";
    defender->combatFlags |= COMBAT_ALWAYS_HIT;
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(defender->RollToHit(*attacker)) << "bit 14: every attack hits";

    // With the flag cleared the attack misses again: the only trace is an effects reset naming the
    // attacker, and hit points stay at the 1000 set in stat 5.
    defender->combatFlags = 0;
    defender->ReceiveAttack(attacker, 0);
    std::vector<SentCommand> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_EFFECTS_RESET) << "a miss";
    EXPECT_EQ(sent[0].As<UnitEffectsResetView>().unitId, attacker->id);
    EXPECT_EQ(defender->hitPoints, 1000);
}

// Stat 3 (100) is the attack and the random part adds 8 to 12. Armour 500 is above the attack, so
// only the random part is left. For kind 0 the hunter-on-mage bonus adds 20, giving 128 to 132.
// Kind 4 uses stat 10 (30) with no bonus, giving 38 to 42.
TEST_F(CombatTest, DamageWithArmourSplashAndClassBonus) {
    SetStat(attacker, 3, 100);
    SetStat(defender, 4, 500);
    for (int i = 0; i < 100; ++i) {
        float d = defender->RollDamage(attacker, 0);
        EXPECT_GE(d, 8.0f);
        EXPECT_LE(d, 12.0f) << "armour above the attack leaves the random part";
    }
    SetStat(defender, 4, 0);
    attacker->unitFlags = UF_HUNTER;
    defender->unitFlags = UF_MAGE;
    for (int i = 0; i < 50; ++i) {
        float kind4 = defender->RollDamage(attacker, 4);
        EXPECT_GE(kind4, 30.0f + 8);
        EXPECT_LE(kind4, 30.0f + 12) << "kind 4: the splash factor and no class bonus";
        float kind0 = defender->RollDamage(attacker, 0);
        EXPECT_GE(kind0, 100.0f + 20 + 8);
        EXPECT_LE(kind0, 100.0f + 20 + 12);
    }
    attacker->combatFlags |= COMBAT_IGNORE_ARMOUR;
    SetStat(defender, 4, 500);
    EXPECT_GE(defender->RollDamage(attacker, 0), 100.0f + 20 + 8) << "bit 18 ignores armour";
}

// Four ordered pairs of class flags give 20; the same class, unlisted pairs and no flags give 0.
// DEX on INT gives 25 with about a 15 percent chance, about 60 of 400 draws, so the bounds 20 and
// 120 allow for chance.
TEST_F(CombatTest, ClassBonusTable) {
    SetStat(attacker, 3, 100);
    struct Row {
        uint32_t attacker, target;
        float bonus;
    } rows[] = {{0x400, 0x200, 20}, {0x200, 0x800, 20}, {0x800, 0x100, 20}, {0x100, 0x400, 20},
                {0x400, 0x400, 0},  {0x200, 0x100, 0},  {0, 0, 0}};
    for (const Row& r : rows) {
        attacker->unitFlags = r.attacker;
        defender->unitFlags = r.target;
        EXPECT_EQ(defender->ClassBonus(*attacker), r.bonus) << std::hex << r.attacker << " on " << r.target;
    }
    attacker->unitFlags = UF_CLASS_DEX;
    defender->unitFlags = UF_CLASS_INT;
    int quarter = 0, none = 0;
    for (int i = 0; i < 400; ++i) {
        float b = defender->ClassBonus(*attacker);
        quarter += b == 25.0f;
        none += b == 0.0f;
    }
    EXPECT_EQ(quarter + none, 400);
    EXPECT_GT(quarter, 20);
    EXPECT_LT(quarter, 120) << "a 15 percent chance";
}

// Setting stat 3 to 100 makes one hit enough against 50 hit points. The near ally is 80 from the
// attacker and the far one 280, which puts only the near one inside the test's stated 180.
TEST_F(CombatTest, LethalAttackSendsTheKillAndTheReward) {
    SetStat(attacker, 3, 100);
    defender->combatFlags |= COMBAT_ALWAYS_HIT;
    defender->bountyExperience = 50;
    CUnit* near = Spawn(*record, 200, 100, 7);
    CUnit* far = Spawn(*record, 400, 100, 7);
    near->team = far->team = 1;
    defender->hitPoints = 50;
    defender->ReceiveAttack(attacker, 0);
    EXPECT_EQ(defender->alive, 1) << "the kill record comes back to every machine, this one too";
    std::vector<SentCommand> sent = Sent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0].Type(), CMD_HP_CHANGE);
    EXPECT_EQ(sent[1].Type(), CMD_UNIT_KILLED);
    // Two receivers get a record each.
    std::vector<int32_t> ids;
    // The two rewards may come in either order, so their ids are sorted before they are compared.
    for (size_t i = 2; i < 4; ++i) {
        ASSERT_EQ(sent[i].Type(), CMD_GRANT_REWARD);
        const GrantRewardView reward = sent[i].As<GrantRewardView>();
        EXPECT_EQ(reward.kind, 0u) << "experience";
        EXPECT_EQ(reward.amount, 50);
        ids.push_back(reward.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{attacker->id, near->id})) << "the killer's side within 180";
    EXPECT_EQ(defender->killRewardFlag, 1u);
    defender->ReceiveAttack(attacker, 0);
    EXPECT_TRUE(Sent().empty()) << "a kill already sent is not sent again";
}

TEST_F(CombatTest, SameTeamKillsGiveNothing) {
    defender->bountyExperience = 50;
    attacker->team = defender->team;
    defender->GrantKillReward(attacker->id);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(defender->killRewardFlag, 0u);
}

// An attacker at x 120 is 20 from the defender, inside its range of 50; at x 400 it is 300 away,
// out of range.
TEST_F(CombatTest, ReactionToAnAttacker) {
    defender->attackRange = 50;
    struct Row {
        const char* what;
        int32_t kind, subKind;
        float attackerX;
        bool building, requested;
        std::vector<std::pair<uint8_t, int>> expected;  // type, sub-kind
    } rows[] = {
        {"idle: an attack-move back queued, then the attack", 0, 0, 120, false, false,
         {{CMD_UNIT_ORDER_QUEUED, 2}, {CMD_UNIT_ORDER, 4}}},
        {"holding position, out of range: keeps its order", 0, 8, 400, false, false, {}},
        {"holding position in range: resumes afterwards", 0, 8, 120, false, false,
         {{CMD_UNIT_ORDER_QUEUED, 8}, {CMD_UNIT_ORDER, 4}}},
        {"attack sub-kind 5 keeps its target", 2, 5, 120, false, false, {}},
        {"a plain move is not interrupted", 3, 1, 120, false, false, {}},
        {"another move resumes afterwards, approach out of range", 3, 2, 400, false, false,
         {{CMD_UNIT_ORDER_QUEUED, 2}, {CMD_UNIT_ORDER, 2}}},
        {"a request already on its way", 0, 0, 120, false, true, {}},
        {"a building out of range", 0, 0, 400, true, false, {}},
    };
    for (const Row& r : rows) {
        defender->order =
            CurrentOrder{static_cast<OrderKind>(r.kind), static_cast<OrderSubKind>(r.subKind), {}, -1, -1};
        defender->orderRequested = r.requested;
        attacker->TeleportTo({r.attackerX, 0, 100});
        const uint32_t kindFlags = defender->flags;
        // The building flag is set only for the call and restored at once, so later rows see a
        // plain unit again.
        if (r.building) defender->flags = (defender->flags & ~WO_UNIT) | WO_BUILDING;
        defender->ReactToAttacker(attacker);
        defender->flags = kindFlags;
        std::vector<SentCommand> sent = Sent();
        ASSERT_EQ(sent.size(), r.expected.size()) << r.what;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].Type(), r.expected[i].first) << r.what;
            const uint8_t subKind = sent[i].Type() == CMD_UNIT_ORDER ? sent[i].As<UnitOrderView>().subKind
                                                                     : sent[i].As<UnitOrderQueuedView>().subKind;
            EXPECT_EQ(subKind, r.expected[i].second) << r.what;
        }
        if (!sent.empty()) {
            // In each row that reacts, the last command is the order aimed at the attacker.
            EXPECT_EQ(sent.back().As<UnitOrderView>().targetId, attacker->id) << r.what;
        }
    }
}

TEST_F(CombatTest, AttackAlertOnlyForTheLocalPlayerAndOnlyLocally) {
    // Slot 5 is the slot the defender was spawned with, and queryTimer at 0 lets the alert go out
    // now.
    manager.localSlot = 5;
    defender->queryTimer = 0;
    defender->AfterAttack(*attacker);
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_GAME_EVENT);
    EXPECT_EQ(sent[0].As<GameEventView>().kind, 8);
    // The 30 set here holds back the second call's alert.
    EXPECT_EQ(defender->alertTimer, 30.0f);
    defender->AfterAttack(*attacker);
    EXPECT_TRUE(Sent().empty()) << "the alert waits for its timer";
}

}  // namespace
