/*
 * Exercises CUnitEffect kinds through a WorldFixture that holds two soldiers, one on each team,
 * plus effect records built on demand. Most tests apply a record with ApplyEffect, advance time
 * with UpdateEffects and read back the unit's flags, condition counters, hit points, mana and
 * scale. Others build a bare effect with CreateUnitEffect, set its target and level by hand, call
 * one hook directly and free it with FreeUnitEffect. Queued commands are read with Sent(); the
 * later empty checks rely on each call taking the queued commands away. Switching manager.gameMode
 * to Replay shows which effects act only where the game has authority.
 */
#include <gtest/gtest.h>

#include "tests/world/WorldFixture.h"
#include "world/UnitEffectKinds.h"

namespace {

struct UnitEffectKindTest : WorldFixture {
    void SetUp() override {
        CUnitData& r = UnitRecord("Soldier");
        // Index 5 sets the maximum hit points, which the fraction case below relies on (0.01 of
        // 1000 is 10 a tick). Index 6 sets the mana maximum, and 500 keeps the mana gains below
        // under the cap.
        r.baseStats[5] = F(1000);
        r.baseStats[6] = F(500);
        unit = Spawn(r, 100, 100, 0);
        // other stands 20 units away with owner 5 and team 1, so it serves both as an enemy target
        // and as a damage source distinct from unit.
        other = Spawn(r, 120, 100, 5);
        other->team = 1;
        // Drains the commands the spawns queued, so each test counts only its own.
        Sent();
    }
    // Each call makes a record with a fresh name (E1, E2, ...) so records never collide, then
    // writes each (index, word) pair into the first parameter block.
    CEffectRecord& Effect(uint32_t kind, float duration, std::vector<std::pair<size_t, uint32_t>> words = {}) {
        CEffectRecord& e = EffectRecord("E" + std::to_string(++made), kind, {duration});
        for (auto& [i, w] : words) e.params[0]->p[i] = w;
        return e;
    }
    int made = 0;
    CUnit* unit = nullptr;
    CUnit* other = nullptr;
};

TEST_F(UnitEffectKindTest, RefusalTable) {
    ItemRecord("Rock");
    // The Rock record must exist before CreateObject(3) can make the item object that the first
    // group of kinds must refuse as a target.
    auto* item = static_cast<CWorldObject*>(manager.CreateObject(3));
    ASSERT_NE(item, nullptr);
    for (uint32_t kind : {0u, 7u, 9u, 13u}) {
        CUnitEffect* e = manager.CreateUnitEffect(&Effect(kind, 5));
        e->target = item;
        EXPECT_EQ(e->Begin(), 0) << "kind " << kind << " takes units and buildings only";
        manager.FreeUnitEffect(e);
    }
    // These kinds are refused on level alone, since their target is a valid unit.
    for (uint32_t kind : {15u, 17u, 18u, 20u, 23u}) {
        CUnitEffect* e = manager.CreateUnitEffect(&Effect(kind, 5));
        e->target = unit;
        e->level = -1;
        EXPECT_EQ(e->Begin(), 0) << "kind " << kind << " refuses a negative level";
        manager.FreeUnitEffect(e);
    }
    manager.DestroyObject(item);
}

TEST_F(UnitEffectKindTest, TwoLocksKeepBit20UntilBothEnd) {
    CEffectRecord& shortLock = Effect(7, 1);
    CEffectRecord& longLock = Effect(7, 2);
    // Both locks run together. STATE_LOCKED follows the COND_LOCKED counter: at 1.5 s only the
    // one-second lock has ended, and at 2.5 s both have, leaving the counter at 0.
    ASSERT_EQ(unit->ApplyEffect(&shortLock, 1, -1, 0), 1);
    ASSERT_EQ(unit->ApplyEffect(&longLock, 1, -1, 0), 1);
    EXPECT_TRUE(unit->stateFlags & STATE_LOCKED);
    unit->UpdateEffects(1.5f);
    EXPECT_TRUE(unit->stateFlags & STATE_LOCKED) << "one lock still runs";
    unit->UpdateEffects(1.0f);
    EXPECT_FALSE(unit->stateFlags & STATE_LOCKED);
    EXPECT_EQ(unit->conditions[COND_LOCKED], 0);
}

// Word 1 picks mana over HP, word 2 is the amount, word 3 switches to a fraction of the maximum
// and word 4 is the interval in seconds. Each gain is the Begin tick plus one tick per whole
// interval. For example, the last case has duration 5 but dt 7, giving 1 + 7 ticks of 10 = 80
// mana.
TEST_F(UnitEffectKindTest, RegenerationTable) {
    struct Case {
        uint32_t mana, fraction;
        float amount;
        uint32_t recordFlags;
        float dt;
        float hpGain, manaGain;
    } cases[] = {
        {0, 0, 10, 0, 2.0f, 30, 0},   // HP flat: the Begin tick and two catch-up ticks of one update
        {1, 0, 10, 0, 2.0f, 0, 30},   // mana flat
        {0, 1, 0.01f, 0, 1.0f, 20, 0},  // a fraction of the maximum HP
        {1, 0, 10, 1, 7.0f, 0, 80},   // flag bit 0: ticks on past the duration
    };
    for (const Case& c : cases) {
        // Reset so that every case measures its gain from the same 500 HP and 100 mana.
        unit->hitPoints = 500;
        unit->mana = 100;
        CEffectRecord& e = Effect(5, 5, {{1, c.mana}, {2, F(c.amount)}, {3, c.fraction}, {4, F(1.0f)}, {5, 0}});
        e.flags = c.recordFlags;
        ASSERT_EQ(unit->ApplyEffect(&e, 1, unit->id, 0), 1);
        unit->UpdateEffects(c.dt);
        EXPECT_FLOAT_EQ(unit->hitPoints - 500, c.hpGain) << c.mana << c.fraction << c.recordFlags;
        EXPECT_FLOAT_EQ(unit->mana - 100, c.manaGain) << c.mana << c.fraction << c.recordFlags;
        unit->RemoveAllEffects();
    }
    CEffectRecord& noInterval = Effect(5, 5, {{2, F(10)}, {4, F(0)}});
    EXPECT_EQ(unit->ApplyEffect(&noInterval, 1, -1, 0), 0) << "an interval of 0 is refused";

    // A share of each change goes to the source.
    unit->hitPoints = 500;
    other->hitPoints = 500;
    // Word 5 gives the source half of each change: the Begin tick heals unit by 10 and other by 5,
    // bringing other to 505.
    CEffectRecord& shared = Effect(5, 5, {{2, F(10)}, {4, F(1.0f)}, {5, F(0.5f)}, {6, 1}, {7, 0}});
    ASSERT_EQ(unit->ApplyEffect(&shared, 1, other->id, 0), 1);
    EXPECT_FLOAT_EQ(other->hitPoints, 505);
}

TEST_F(UnitEffectKindTest, CriticalMultiplierAtHundredAndZeroPercentAndOnlyWithAuthority) {
    struct Case {
        float chance;
        GameMode gameMode;
        float damage;
        int32_t type;
        size_t commands;
    } cases[] = {
        {100, GameMode::Online, 30, 2, 1},
        {0, GameMode::Online, 10, 0, 1},
        {100, GameMode::Replay, 10, 0, 0},  // no authority: no roll, no command
    };
    for (const Case& c : cases) {
        manager.gameMode = c.gameMode;
        // Word 1 is the multiplier and word 2 the percent chance. At 100 a 10-point hit becomes 30
        // with type 2. At 0 the hit stays as it was, yet one command is still queued.
        CEffectRecord& e = Effect(6, 10, {{1, F(3)}, {2, F(c.chance)}, {3, 1}, {4, 0}});
        ASSERT_EQ(unit->ApplyEffect(&e, 1, -1, 0), 1);
        float damage = 10;
        int32_t type = 0;
        // The hook is called directly on effects.back(), the effect ApplyEffect just added.
        unit->effects.back()->OnDealDamage(1, &damage, &type, other);
        EXPECT_FLOAT_EQ(damage, c.damage) << c.chance << " " << static_cast<int>(c.gameMode);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(Sent().size(), c.commands);
        unit->RemoveAllEffects();
    }
}

TEST_F(UnitEffectKindTest, ShieldNeverBelowZero) {
    // Word 1 is 1.5 against 100 incoming damage; the result is clamped at 0 rather than going
    // negative.
    CEffectRecord& e = Effect(20, 10, {{1, F(1.5f)}});
    ASSERT_EQ(unit->ApplyEffect(&e, 1, -1, 0), 1);
    float amount = 100;
    unit->effects.back()->ModifyIncomingDamage(&amount);
    EXPECT_EQ(amount, 0.0f);
}

TEST_F(UnitEffectKindTest, ManaBurnEndsWhenTheManaRunsShort) {
    unit->mana = 500;
    // Word 1 drains 100 mana a second while the effect holds STATE_MANA_BURN.
    ASSERT_EQ(unit->ApplyEffect(&Effect(10, 100, {{1, F(100)}}), 1, -1, 0), 1);
    EXPECT_TRUE(unit->stateFlags & STATE_MANA_BURN);
    unit->UpdateEffects(1.0f);
    EXPECT_FLOAT_EQ(unit->mana, 400);
    // Three more seconds take mana from 400 to 100.
    for (int i = 0; i < 3; ++i) unit->UpdateEffects(1.0f);
    EXPECT_FLOAT_EQ(unit->mana, 100);
    EXPECT_EQ(unit->effects.size(), 1u) << "100 left is enough for one more second";
    // This second takes the last 100. With 0 left, the next update ends the effect and clears the
    // flag.
    unit->UpdateEffects(1.0f);
    unit->UpdateEffects(0.1f);
    EXPECT_TRUE(unit->effects.empty()) << "0 left: the burn ends long before its 100 s";
    EXPECT_FALSE(unit->stateFlags & STATE_MANA_BURN);
}

TEST_F(UnitEffectKindTest, HiddenUnitsSurpriseHitAndReveal) {
    struct Case {
        float bonus;
        uint32_t reveals;
        float damage;
        int32_t type;
        size_t events;
    } cases[] = {{7, 0, 17, 5, 0}, {0, 0, 10, 0, 0}, {7, 1, 17, 5, 1}};
    for (const Case& c : cases) {
        // Word 4 adds its bonus to the hit and word 3 makes the hit reveal the unit. A bonus of 7
        // turns 10 into 17 and keeps type 5. A zero bonus leaves 10 and resets the type to 0. A
        // revealing hit queues one game event of kind 2.
        ASSERT_EQ(unit->ApplyEffect(&Effect(8, 30, {{3, c.reveals}, {4, F(c.bonus)}}), 1, -1, 0), 1);
        EXPECT_TRUE(unit->stateFlags & STATE_HIDDEN);
        EXPECT_TRUE(unit->controlFlags & CTRL_HIDDEN);
        float damage = 10;
        int32_t type = 5;
        unit->effects.back()->OnDealDamage(1, &damage, &type, other);
        EXPECT_FLOAT_EQ(damage, c.damage) << c.bonus;
        EXPECT_EQ(type, c.type) << "no bonus: the hit is a plain one";
        size_t events = 0;
        for (const SentCommand& cmd : Sent())
            events += cmd.Type() == CMD_GAME_EVENT && cmd.As<GameEventView>().kind == 2;
        EXPECT_EQ(events, c.events);
        // PingEffects(0) followed by a short update is the refresh at which a revealing veil ends;
        // a non-revealing one survives it.
        unit->PingEffects(0);
        unit->UpdateEffects(0.01f);
        EXPECT_EQ(unit->effects.empty(), c.reveals != 0) << "a revealing veil ends on its refresh";
        unit->RemoveAllEffects();
        // Removing the veil clears both the state flag and the control flag.
        EXPECT_FALSE(unit->stateFlags & STATE_HIDDEN);
        EXPECT_FALSE(unit->controlFlags & CTRL_HIDDEN);
    }
}

TEST_F(UnitEffectKindTest, MultiTargetNamesEnemiesAroundTheVictimUpToItsCount) {
    CUnitData& r = UnitRecord("Extra");
    std::vector<CUnit*> near;
    // Four enemies stand 5 to 8 units from other, inside unit's attack range of 20. That is more
    // candidates than the count of 3 allows.
    for (int i = 0; i < 4; ++i) {
        CUnit* u = Spawn(r, 125.0f + static_cast<float>(i), 100, 5);
        u->team = 1;
        near.push_back(u);
    }
    Spawn(r, 122, 100, 0)->team = 0;  // a friend beside the victim is no target
    unit->attackRange = 20;
    ASSERT_EQ(unit->ApplyEffect(&Effect(14, 30, {{1, 1}, {2, 3}}), 1, -1, 0), 1);
    // Drops the commands ApplyEffect queued, so only the target list is left to inspect.
    Sent();
    unit->effects.back()->OnAttackTargets(other->id);
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_TARGET_LIST);
    const UnitTargetListView list = sent[0].As<UnitTargetListView>();
    EXPECT_EQ(list.count, 3) << "the count caps the list";
    EXPECT_EQ(list.value, 1) << "p1 travels with it";
    EXPECT_EQ(list.unitId, unit->id);
    // Every named id must resolve to a live object of team 1, so neither the friend at 122 nor
    // unit itself appears.
    for (int i = 0; i < 3; ++i) {
        CWorldObject* o = manager.GetObjectById(list.ids[static_cast<size_t>(i)]);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->team, 1);
    }
    manager.gameMode = GameMode::Replay;
    unit->effects.back()->OnAttackTargets(other->id);
    EXPECT_TRUE(Sent().empty()) << "only the machine with authority names targets";
}

TEST_F(UnitEffectKindTest, DoomKillsAtItsEndOnlyUnderAuthority) {
    // Each pass applies a two-second effect. At 1 s nothing is sent; at 2 s the effect ends and,
    // only in Online mode, queues one game event of kind 5 naming the unit. The effect is gone in
    // both modes, so the next pass starts empty.
    for (GameMode mode : {GameMode::Online, GameMode::Replay}) {
        manager.gameMode = mode;
        ASSERT_EQ(unit->ApplyEffect(&Effect(21, 2), 1, -1, 0), 1);
        unit->UpdateEffects(1.0f);
        EXPECT_TRUE(Sent().empty());
        unit->UpdateEffects(1.0f);
        std::vector<SentCommand> sent = Sent();
        ASSERT_EQ(sent.size(), mode == GameMode::Online ? 1u : 0u) << "game mode " << static_cast<int>(mode);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].Type(), CMD_GAME_EVENT);
            EXPECT_EQ(sent[0].As<GameEventView>().kind, 5);
            EXPECT_EQ(sent[0].As<GameEventView>().value1, unit->id);
        }
        EXPECT_TRUE(unit->effects.empty());
    }
}

TEST_F(UnitEffectKindTest, ReflectionSendsAShareOfTheDamageBackUnderAuthority) {
    struct Case {
        float chance, share;
        GameMode gameMode;
        bool sends;
        float amount;
    } cases[] = {
        {100, 0.5f, GameMode::Online, true, 20},
        {100, 0, GameMode::Online, true, 40},  // no share given: all of it
        {0, 0.5f, GameMode::Online, false, 0},
        {100, 0.5f, GameMode::Replay, false, 0},  // a replay decides nothing
    };
    for (const Case& c : cases) {
        manager.gameMode = c.gameMode;
        // Word 1 is the percent chance and word 2 the share of the damage sent back. Half of 40 is
        // 20, and a share of 0 sends the whole 40.
        CUnitEffect* e = manager.CreateUnitEffect(&Effect(3, 5, {{1, F(c.chance)}, {2, F(c.share)}}));
        e->target = unit;
        e->level = 1;
        e->OnTakeDamage(40, other->id, 1);
        e->OnTakeDamage(40, unit->id, 1);  // never back at itself
        std::vector<SentCommand> sent = Sent();
        // The self-inflicted hit adds nothing, so the two calls yield at most one command.
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.chance << " " << static_cast<int>(c.gameMode);
        if (c.sends) {
            EXPECT_EQ(sent[0].Type(), CMD_HP_CHANGE);
            EXPECT_EQ(sent[0].As<HpChangeView>().targetId, other->id) << "the attacker takes it";
            EXPECT_FLOAT_EQ(sent[0].As<HpChangeView>().amount, c.amount);
        }
        manager.FreeUnitEffect(e);
    }
}

TEST_F(UnitEffectKindTest, GuardsMakeTheUnitUntargetableUntilTheLastEnds) {
    // Two guards overlap the way the locks do. IsUntargetable follows COND_UNTARGETABLE, which
    // returns to 0 only when the two-second guard ends at 2.5 s.
    ASSERT_EQ(unit->ApplyEffect(&Effect(16, 1), 1, -1, 0), 1);
    ASSERT_EQ(unit->ApplyEffect(&Effect(16, 2), 1, -1, 0), 1);
    EXPECT_TRUE(unit->IsUntargetable());
    unit->UpdateEffects(1.5f);
    EXPECT_TRUE(unit->IsUntargetable()) << "one still runs";
    unit->UpdateEffects(1.0f);
    EXPECT_FALSE(unit->IsUntargetable());
    EXPECT_EQ(unit->conditions[COND_UNTARGETABLE], 0);
}

TEST_F(UnitEffectKindTest, ANestedTransformationRestoresTheFirstScale) {
    unit->bounds.scale = 1.0f;
    // Word 1 is the new scale.
    ASSERT_EQ(unit->ApplyEffect(&Effect(11, 2, {{1, F(2.0f)}}), 1, -1, 0), 1);
    EXPECT_EQ(unit->bounds.scale, 2.0f) << "no transformation action: at once";
    ASSERT_EQ(unit->ApplyEffect(&Effect(11, 1, {{1, F(3.0f)}}), 1, -1, 0), 1);
    EXPECT_EQ(unit->bounds.scale, 3.0f);
    // The nested one-second transformation has ended by 1.5 s and leaves 3 in place. Only when the
    // outer one ends is the scale saved before it, 1, restored.
    unit->UpdateEffects(1.5f);
    EXPECT_EQ(unit->bounds.scale, 3.0f) << "the first still runs: nothing restored yet";
    unit->UpdateEffects(1.0f);
    EXPECT_EQ(unit->bounds.scale, 1.0f) << "the scale from before the first";
    other->alive = 0;
    EXPECT_EQ(other->ApplyEffect(&Effect(11, 1, {{1, F(2.0f)}}), 1, -1, 0), 0) << "the dead do not transform";
}

}  // namespace
