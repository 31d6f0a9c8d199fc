/*
 * Checks CUnit's levelling, stat recalculation, regeneration, inventory and motion on units
 * spawned from records the WorldFixture builds. Stat tests write into stats.base, addA, addB or
 * fraction, call RecalcStats for one stat and read GetStat; this shows that a recalculation also
 * refreshes the stats derived from the changed one. InventoryTest adds a hero and a use skill,
 * places items with SetInventoryItem, and follows acquire codes, cooldown groups, equip bonuses
 * and item use through ApplyItemUse and UpdateItems. The motion tests drive UpdateTrail against
 * the global effect manager's standing effects, move a unit on a walk grid, clone units, and check
 * local-player ownership and flying height.
 */
#include "world/Unit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/world/WorldFixture.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/resource/ResourceManager.h"
#include "tests/fixtures/TempFolder.h"
#include "world/InventoryItem.h"
#include "world/SkillInstance.h"
#include "world/WalkGrid.h"

namespace {

using UnitTest = WorldFixture;

TEST_F(UnitTest, ExperienceCurves) {
    CUnitData& r = UnitRecord("Grunt");
    CUnit* u = Spawn(r);
    struct Row {
        uint32_t flags;
        int32_t level, experience;
    } rows[] = {{0, 1, 200}, {0x10, 1, 200}, {0x20, 1, 2000}, {0x20000000, 1, 2000},
                {0, 5, 600}, {0x10, 5, 2000}, {0x20, 5, 20000}};
    for (const Row& row : rows) {
        u->unitFlags = row.flags;
        EXPECT_EQ(u->GetExperienceForLevel(row.level), row.experience) << row.flags << " at " << row.level;
    }
}

TEST_F(UnitTest, LevelStatsOfAHero) {
    CUnitData& r = UnitRecord("Knight", UF_FIGHTER | UF_HERO, 0);
    // Indices 0 to 2 are the three attributes that grow with level. Index 3 is added to attack and
    // index 5 to max HP, as the expectations below show.
    r.baseStats[0] = F(10);
    r.baseStats[1] = F(8);
    r.baseStats[2] = F(6);
    r.baseStats[3] = F(5);
    r.baseStats[5] = F(100);
    CUnit* u = Spawn(r, 100, 100, 0, 3);
    // Growth 1.2 at level 3: attributes 12, 9.6, 7.2.
    EXPECT_FLOAT_EQ(u->GetStat(STAT_STRENGTH), 12.0f);
    // Attack takes 1.5 per point of strength plus the base 5. Armour takes 0.5 per point. Max HP
    // takes 20 per point plus the base 100. Max mana takes 10 per point of the third attribute,
    // 7.2.
    EXPECT_FLOAT_EQ(u->GetStat(STAT_ATTACK), 1.5f * 12 + 5);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_ARMOUR), 0.5f * 12);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_MAX_HP), 20 * 12 + 100);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_MAX_MANA), 10 * 7.2f);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_MOVE_SPEED), 30 + 0.3f * 3) << "a hero's class step times the level";
    EXPECT_FLOAT_EQ(u->GetStat(STAT_EVASION), 0.96f);
    // Spawning fills hit points to the maximum.
    EXPECT_EQ(u->hitPoints, u->GetStat(STAT_MAX_HP));
    EXPECT_FLOAT_EQ(u->nextExperience, 900.0f) << "bit 4: 100 x 10 - 100 at level 3";

    // An attribute bonus reaches the stats that derive from it.
    u->stats.addB[STAT_STRENGTH] = 10;
    // Recalculating strength alone also refreshes max HP and attack, which derive from it.
    u->RecalcStats(STAT_STRENGTH);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_STRENGTH), 22.0f);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_MAX_HP), 20 * 22 + 100);
    EXPECT_FLOAT_EQ(u->GetStat(STAT_ATTACK), 1.5f * 22 + 5);

    // Starting at level 3, 2500 experience passes the thresholds for levels 4, 5 and 6.
    // previousExperience ends at the last threshold passed.
    u->experience = 2500;
    EXPECT_TRUE(u->ApplyLevelUps());
    EXPECT_EQ(u->level, 6) << "thresholds 900, 1400 and 2000 passed, 2700 not";
    EXPECT_EQ(u->levelUps, 3);
    EXPECT_FLOAT_EQ(u->previousExperience, 2000.0f);
}

TEST_F(UnitTest, LevelStopsAtTheRecordMaximum) {
    CUnitData& r = UnitRecord("Grunt");
    // Word 4 of the record caps the level, here at 3.
    r.word[4] = 3;
    CUnit* u = Spawn(r);
    // Experience far past the cap is cut down to nextExperience, so a second call finds nothing to
    // do and returns false.
    u->experience = 1e6f;
    EXPECT_TRUE(u->ApplyLevelUps());
    EXPECT_EQ(u->level, 3);
    EXPECT_EQ(u->experience, u->nextExperience);
    EXPECT_FALSE(u->ApplyLevelUps());
}

TEST_F(UnitTest, MovementSpeedLimits) {
    CUnit* u = Spawn(UnitRecord("Grunt"));
    // Speeds above 80 clamp to 80 and negative ones rise to 1, while 0 stays 0.
    for (auto [speed, expected] : {std::pair{95.0f, 80.0f}, {-3.0f, 1.0f}, {0.0f, 0.0f}, {42.0f, 42.0f}}) {
        u->stats.base[STAT_MOVE_SPEED] = speed;
        u->RecalcStats(STAT_MOVE_SPEED);
        EXPECT_EQ(u->GetMoveSpeed(), expected) << speed;
    }
    // The walk animation rate follows the last speed set: 42 / 30.
    EXPECT_EQ(u->walkAnimationRate, 1.0f / 30.0f * 42.0f);
}

TEST_F(UnitTest, MaximumHitPointsKeepTheRatio) {
    CUnitData& r = UnitRecord("Grunt");
    r.baseStats[5] = F(100);
    CUnit* u = Spawn(r);
    u->hitPoints = 40;
    // 40 of 100 is a ratio of 0.4. Raising the maximum to 200 keeps that ratio, giving 80.
    u->stats.addB[STAT_MAX_HP] = 100;
    u->RecalcStats(STAT_MAX_HP);
    EXPECT_FLOAT_EQ(u->hitPoints, 80.0f);
    // A maximum of 0 drops hit points to 0. The next non-zero maximum then fills them completely
    // instead of applying a ratio.
    u->stats.base[STAT_MAX_HP] = 0;
    u->stats.addB[STAT_MAX_HP] = 0;
    u->RecalcStats(STAT_MAX_HP);
    EXPECT_EQ(u->hitPoints, 0);
    u->stats.base[STAT_MAX_HP] = 150;
    u->RecalcStats(STAT_MAX_HP);
    EXPECT_EQ(u->hitPoints, 150) << "from a maximum of 0 the new maximum";
    // With STATE_AS_UNIT set, RecalcStats leaves max HP at its old 150.
    u->stateFlags |= STATE_AS_UNIT;
    u->stats.base[STAT_MAX_HP] = 300;
    u->RecalcStats(STAT_MAX_HP);
    EXPECT_EQ(u->GetStat(STAT_MAX_HP), 150) << "frozen maxima stay";
}

TEST_F(UnitTest, RegenerationEveryQuarterSecondUpToTheMaximum) {
    CUnitData& r = UnitRecord("Grunt");
    // Index 5 is max HP 100, index 7 HP regeneration of 4 a second, index 6 max mana 50 and index
    // 8 mana regeneration of 100 a second.
    r.baseStats[5] = F(100);
    r.baseStats[7] = F(4);
    r.baseStats[6] = F(50);
    r.baseStats[8] = F(100);
    CUnit* u = Spawn(r);
    u->hitPoints = 50;
    u->mana = 40;
    // 0.2 s stays under the 0.25 s step. The 0.1 s that follows brings the timer to 0.3 s, which
    // is applied whole: 0.3 × 4 = 1.2 HP, and mana 40 + 30 is capped at 50. The timer then
    // restarts at 0.
    u->Regenerate(0.2f);
    EXPECT_EQ(u->hitPoints, 50) << "nothing within the first 0.25 s";
    u->Regenerate(0.1f);
    EXPECT_FLOAT_EQ(u->hitPoints, 50 + 0.3f * 4);
    EXPECT_EQ(u->mana, 50) << "capped at the maximum";
    EXPECT_EQ(u->regenerationTimer, 0);
}

TEST_F(UnitTest, AttackIntervalFollowsTheSpeedCurve) {
    CUnitData& r = UnitRecord("Grunt", UF_FIGHTER | UF_STEEP_EXPERIENCE);
    // Index 9 gives a base attack interval of 2.0.
    r.baseStats[9] = F(2.0f);
    CUnit* u = Spawn(r);
    struct Row {
        float fraction, flatA, interval;
    } rows[] = {{0, 0, 3.6f}, {1, 0, 2.6f}, {5, 0, 0.6f}, {9, 0, 0.6f}, {5, 1, 0.3f}};
    for (const Row& row : rows) {
        u->stats.fraction[STAT_ATTACK_INTERVAL] = row.fraction;
        u->stats.addA[STAT_ATTACK_INTERVAL] = row.flatA;
        u->RecalcStats(STAT_ATTACK_INTERVAL);
        EXPECT_NEAR(u->GetStat(STAT_ATTACK_INTERVAL), row.interval, 1e-5) << row.fraction << " " << row.flatA;
        // The animation rate must stay finite on every row, the floor included.
        EXPECT_TRUE(std::isfinite(u->attackAnimationRate));
    }
}

struct InventoryTest : WorldFixture {
    void SetUp() override {
        // UF_HERO matters because the acquire checks refuse non-heroes with 206. Quaff is the use
        // skill every Item() record names.
        hero = Spawn(UnitRecord("Hero", UF_FIGHTER | UF_HERO, 0));
        SkillRecord("Quaff", {10.0f});
    }
    // Items built with the same non-zero cooldownItem share one cooldown, as the group tests show.
    CItemData& Item(const std::string& name, uint32_t cooldownItem = 0) {
        CItemData& r = ItemRecord(name);
        r.useSkill = "Quaff";
        r.cooldownItem = cooldownItem;
        return r;
    }
    CInventoryItem* Make(CItemData& r) { return manager.CreateInventoryItem(&r, 0, 0); }
    CUnit* hero = nullptr;
};

TEST_F(InventoryTest, AcquireCodes) {
    CItemData& potion = Item("Potion");
    CInventoryItem* item = Make(potion);
    int32_t slot = -9;
    CUnit* grunt = Spawn(UnitRecord("Grunt"));
    potion.itemWord[2] = 5;  // the level it asks for
    // 206 comes before 203: a non-hero, or a hero waiting for revival, is refused before its level
    // is checked against itemWord[2].
    EXPECT_EQ(grunt->CanAcquireItem(*item, -1, &slot), 206) << "not a hero, before the level check";
    hero->stateFlags |= STATE_AS_BUILDING;
    EXPECT_EQ(hero->CanAcquireItem(*item, -1, &slot), 206) << "waiting for revival";
    hero->stateFlags = 0;
    EXPECT_EQ(hero->CanAcquireItem(*item, -1, &slot), 203);
    potion.itemWord[2] = 0;
    // A normal item asking for slot 6 gets 209. With -1 the first free slot, 0, is chosen.
    EXPECT_EQ(hero->CanAcquireItem(*item, 6, &slot), 209);
    EXPECT_EQ(hero->CanAcquireItem(*item, -1, &slot), -1);
    EXPECT_EQ(slot, 0);
    hero->SetInventoryItem(slot, item);
    CInventoryItem* second = Make(potion);
    // A second item from the same record is refused with 204 while the first is carried.
    EXPECT_EQ(hero->CanAcquireItem(*second, -1, &slot), 204);

    CItemData& ring = Item("Ring");
    ring.itemWord[4] = 1;  // a special item
    ring.cooldownItem = 77;
    CInventoryItem* special = Make(ring);
    // A special item may not take slot 2 (215). With -1 it is placed at 6, after the normal slots.
    EXPECT_EQ(hero->CanAcquireItem(*special, 2, &slot), 215);
    EXPECT_EQ(hero->CanAcquireItem(*special, -1, &slot), -1);
    EXPECT_EQ(slot, 6);
    // Fills normal slots 1 to kNormalSlots - 1, each with its own group. With the potion in slot 0
    // that makes six items, so the next normal item gets 205.
    for (int32_t s = 1; s < CUnit::kNormalSlots; ++s) {
        CItemData& other = Item("Other" + std::to_string(s), 100 + static_cast<uint32_t>(s));
        hero->SetInventoryItem(s, Make(other));
    }
    CInventoryItem* extra = Make(Item("Extra", 999));
    EXPECT_EQ(hero->CanAcquireItem(*extra, -1, &slot), 205);
    EXPECT_EQ(hero->itemCount, 6);
    // Only the items never placed in a slot are freed here.
    manager.FreeInventoryItem(second);
    manager.FreeInventoryItem(special);
    manager.FreeInventoryItem(extra);
}

TEST_F(InventoryTest, ItemsOfOneGroupShareTheirCooldown) {
    // Both records share group 42.
    CItemData& a = Item("Small Potion", 42);
    CItemData& b = Item("Large Potion", 42);
    CInventoryItem* first = Make(a);
    hero->SetInventoryItem(0, first);
    ASSERT_NE(first->useSkill, nullptr);
    EXPECT_EQ(first->useSkill->cooldownElapsed, FLT_MAX) << "a new group is ready";
    first->useSkill->cooldownElapsed = 3;
    first->useSkill->cooldownRate = 2;
    CInventoryItem* second = Make(b);
    // Placing a second item of the group copies the carried item's elapsed time and rate.
    hero->SetInventoryItem(1, second);
    EXPECT_EQ(second->useSkill->cooldownElapsed, 3) << "handed over from the carried item of the group";
    EXPECT_EQ(second->useSkill->cooldownRate, 2);

    hero->RemoveInventoryItem(1);
    hero->RemoveInventoryItem(0);
    EXPECT_EQ(hero->itemCount, 0);
    // No item of group 42 is carried, yet the 2 s update still advances its time: 3 + 2 = 5 when
    // the Large Potion returns.
    hero->UpdateItems(2.0f);
    CInventoryItem* again = Make(b);
    hero->SetInventoryItem(3, again);
    EXPECT_EQ(again->useSkill->cooldownElapsed, 5) << "the group's time ran on after the last item left";
    // These two were taken out of their slots, so they are freed here.
    manager.FreeInventoryItem(first);
    manager.FreeInventoryItem(second);
}

TEST_F(InventoryTest, EquippingAddsTheBonusesOnce) {
    CItemData& sword = ItemRecord("Sword");
    // statsA index 3 adds 10 attack. Index 12 with statsB mode 1 multiplies evasion's base: 0.5 ×
    // 4 = 2.
    sword.statsA[3] = F(10);
    sword.statsA[12] = F(0.5f);
    sword.statsB[12] = 1;
    hero->stats.base[STAT_EVASION] = 4;
    hero->RecalcStats(STAT_EVASION);
    const float attack = hero->GetStat(STAT_ATTACK), evasion = hero->GetStat(STAT_EVASION);
    CInventoryItem* item = Make(sword);
    EXPECT_EQ(item->useSkill, nullptr);
    hero->SetInventoryItem(2, item);
    EXPECT_FLOAT_EQ(hero->GetStat(STAT_ATTACK), attack + 10);
    EXPECT_FLOAT_EQ(hero->GetStat(STAT_EVASION), evasion + 0.5f * 4) << "mode 1 multiplies the base";
    // The test calls Unequip after RemoveInventoryItem and only then expects both bonuses gone.
    hero->RemoveInventoryItem(2);
    item->Unequip();
    EXPECT_FLOAT_EQ(hero->GetStat(STAT_ATTACK), attack);
    EXPECT_FLOAT_EQ(hero->GetStat(STAT_EVASION), evasion);
    manager.FreeInventoryItem(item);
    EXPECT_EQ(manager.LiveInventoryItems(), 0);
}

TEST_F(InventoryTest, ItemUseTakesChargesAndStartsThePartnersCooldown) {
    CItemData& potion = Item("Potion", 42);
    CItemData& elixir = Item("Elixir", 42);
    CItemData& tome = ItemRecord("Tome");
    tome.statsA[0] = F(2);
    // The third argument is the charge count: the potion gets 2 and the tome 1, while the elixir
    // of the same group 42 gets none.
    CInventoryItem* p = manager.CreateInventoryItem(&potion, potion.id, 2);
    CInventoryItem* e = Make(elixir);
    CInventoryItem* t = manager.CreateInventoryItem(&tome, tome.id, 1);
    const float strength = hero->GetStat(STAT_STRENGTH);
    hero->SetInventoryItem(0, p);
    hero->SetInventoryItem(1, e);
    hero->SetInventoryItem(2, t);

    // The arguments are hero id, slot and a last flag. Slot 8, slot -1 and id -4 are all ignored
    // and queue no command.
    manager.ApplyItemUse(0, hero->id, 8, 1);
    manager.ApplyItemUse(0, hero->id, -1, 1);
    manager.ApplyItemUse(0, -4, 0, 1);
    EXPECT_TRUE(Sent().empty()) << "slots past 7 and bad ids do nothing";

    // A real use takes a charge, restarts the group's cooldown at 0 for both potion and elixir,
    // and queues one CMD_USE_ITEM.
    manager.ApplyItemUse(0, hero->id, 0, 1);
    EXPECT_EQ(p->charges, 1);
    EXPECT_EQ(p->useSkill->cooldownElapsed, 0);
    EXPECT_EQ(e->useSkill->cooldownElapsed, 0) << "the partner of the group cools down too";
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_USE_ITEM);
    EXPECT_EQ(sent[0].bytes[7], 0) << "+7 the inventory slot";

    manager.ApplyItemUse(0, hero->id, 0, 0);
    EXPECT_EQ(p->charges, 1) << "the local player's own use ran when it was sent";

    // The tome has no use skill, so its strength of 2 is added permanently and its single charge
    // is used up.
    manager.ApplyItemUse(0, hero->id, 2, 1);
    EXPECT_FLOAT_EQ(hero->GetStat(STAT_STRENGTH), strength + 2)
        << "an item without a use skill adds its stats for good";
    EXPECT_EQ(hero->Item(2), nullptr) << "and is gone at 0 charges";
    // The potion's last charge empties slot 0, yet the item stays in itemsInUse. UpdateItems
    // returns how many are still held: 1 after 4 s and 0 after 5 s.
    manager.ApplyItemUse(0, hero->id, 0, 1);
    EXPECT_EQ(hero->Item(0), nullptr);
    EXPECT_EQ(hero->itemsInUse.size(), 1u) << "an item with a use skill stays in use";
    EXPECT_EQ(hero->UpdateItems(4.0f), 1);
    EXPECT_EQ(hero->UpdateItems(1.0f), 0) << "released after 5 s";
    // Only the elixir, still in slot 1, remains alive.
    EXPECT_EQ(manager.LiveInventoryItems(), 1);
}

}  // namespace

namespace {

using UnitMotionTest = WorldFixture;

// Footprints the effect manager holds.
int Footprints() { return static_cast<int>(g_pEffectManager->StandingEffects().size()); }

// Footprints and footsteps are made only in water. The test first shows none on dry ground, then
// measures distances with inWater left set.
TEST_F(UnitMotionTest, FootstepsAndFootprintsFollowTheirDistances) {
    TempFolder folder;
    CBound<CResourceManager> resources(folder.path());  // takes the footprints' references back, as the application's does
    CEffectResource footmark;  // outlives the footprints that hold it
    manager.footprintEffect = &footmark;
    CUnit* u = Spawn(UnitRecord("Walker"), 100, 100);
    EXPECT_EQ(u->trailFlag, 1u) << "a unit on the ground leaves a trail";
    EXPECT_EQ(Footprints(), 0) << "none where it was made";
    // The footmark and the footstep are the water's: on dry ground a walk
    // leaves neither, however far it goes.
    u->position.x += 30;
    u->UpdateTrail(0.1f);
    EXPECT_EQ(Footprints(), 0) << "a footmark on dry ground";
    EXPECT_FLOAT_EQ(u->lastFootstep.x, 100) << "a footstep on dry ground";
    // Stepping into the water marks the spot at once.
    u->inWater = u->enteredWater = 1;
    u->UpdateTrail(0.1f);
    EXPECT_EQ(Footprints(), 1) << "none where the unit stepped into the water";
    EXPECT_EQ(u->enteredWater, 0);
    // Clears the footprints and puts both marks back at x 100, so the distances below start from a
    // known point.
    g_pEffectManager->ReleaseStandingEffects();
    u->position.x = 100;
    u->lastFootprint = u->lastFootstep = u->position;
    const float step = u->footstepDistance;
    EXPECT_GE(step, 10);
    EXPECT_LE(step, 40);
    // The moves are 5 and then 11 from the last footprint. Only the second passes the threshold of
    // 10, and the footprint lands at the unit's position, 111.
    u->position.x += 5;
    u->UpdateTrail(0.1f);
    EXPECT_EQ(Footprints(), 0);
    u->position.x += 6;
    u->UpdateTrail(0.1f);
    ASSERT_EQ(Footprints(), 1) << "more than 10 from the last footprint";
    EXPECT_FLOAT_EQ(u->lastFootprint.x, 111);
    EXPECT_FLOAT_EQ(g_pEffectManager->StandingEffects().back()->position.x, 111) << "where the unit stood";
    // A move of step + 1 from the last footstep records a new footstep there, and a new
    // footstepDistance within the same 10 to 40 range follows.
    u->position.x = 100 + step + 1;
    u->UpdateTrail(0.1f);
    EXPECT_FLOAT_EQ(u->lastFootstep.x, 100 + step + 1);
    EXPECT_GE(u->footstepDistance, 10);
    EXPECT_LE(u->footstepDistance, 40);
    const int before = Footprints();
    // forceTrail makes one footprint regardless of distance and is then cleared.
    u->forceTrail = 1;
    u->UpdateTrail(0.1f);
    EXPECT_EQ(Footprints(), before + 1) << "forced";
    EXPECT_EQ(u->forceTrail, 0u);
    // Without trailFlag, even a forced trail leaves nothing.
    u->trailFlag = 0;
    u->forceTrail = 1;
    u->UpdateTrail(0.1f);
    EXPECT_EQ(Footprints(), before + 1) << "only with the trail flag";
    // A unit held above the ground leaves none.
    EXPECT_EQ(Spawn(UnitRecord("Flier", UF_FIGHTER | UF_FLYING), 300, 300)->trailFlag, 0u);
    manager.footprintEffect = nullptr;
    // The footprints give their references back while this test's footmark and manager are there.
    g_pEffectManager->ReleaseStandingEffects();
}

TEST_F(UnitMotionTest, TeleportMovesTheWalkGridFootprint) {
    // 40 × 40 cells of 5 units each: (50, 50) falls in cell (10, 10) and (150, 150) in cell (30,
    // 30).
    CWalkGrid& grid = testMatch.WalkGrid();
    ASSERT_EQ(grid.Setup(40, 40, 5.0f), 1);
    CUnit* u = Spawn(UnitRecord("Walker"), 50, 50);
    EXPECT_NE(grid.Cell(10, 10), 0u);
    // TeleportTo clears the old cell and marks the new one, so the grid stays in step with the
    // position.
    u->TeleportTo({150, 0, 150});
    EXPECT_EQ(grid.Cell(10, 10), 0u);
    EXPECT_NE(grid.Cell(30, 30), 0u);
    EXPECT_FLOAT_EQ(u->position.x, 150);
    manager.UnregisterObject(u);
}

TEST_F(UnitMotionTest, ClonesCopyTheirSourceScaled) {
    CUnitData& r = UnitRecord("Mage", 0x11, 2);
    r.baseStats[2] = F(20);
    r.baseStats[5] = F(100);
    // The source has owner 4 and level 2, and its hit points are lowered to 33 below its maximum.
    CUnit* source = Spawn(r, 100, 100, 4, 2);
    source->hitPoints = 33;
    auto* copy = static_cast<CUnit*>(manager.CreateObject(0));
    // Scale 0.5 halves the copy's base intelligence, yet max HP still matches the source's, and
    // current hit points are copied rather than refilled.
    copy->CloneFrom(*source, 0.5f, 0);
    EXPECT_EQ(copy->owner, 4);
    EXPECT_EQ(copy->team, source->team);
    EXPECT_TRUE(copy->unitFlags & UF_CLONE);
    EXPECT_FLOAT_EQ(copy->stats.base[STAT_INTELLIGENCE], source->stats.base[STAT_INTELLIGENCE] * 0.5f);
    EXPECT_FLOAT_EQ(copy->GetStat(STAT_MAX_HP), source->GetStat(STAT_MAX_HP));
    EXPECT_EQ(copy->hitPoints, 33);
    EXPECT_TRUE(copy->stateFlags & STATE_CLONE);
    manager.DestroyObject(copy);
}

TEST_F(UnitMotionTest, LocalPlayerUnitsAndFlyingHeight) {
    CUnitData& r = UnitRecord("Bat", 0x400001);
    // unitWord6 is the flying height that SetHeight adds, 25 here.
    r.unitWord6 = F(25);
    CUnit* u = Spawn(r, 100, 100, 3);
    manager.localSlot = 3;
    // Owner 3 matches localSlot 3 and the unit is alive. Clearing alive turns the answer to 0
    // until the mode changes.
    EXPECT_EQ(u->IsLocalPlayerUnit(), 1);
    u->alive = 0;
    EXPECT_EQ(u->IsLocalPlayerUnit(), 0);
    manager.gameMode = GameMode::Observer;
    EXPECT_EQ(u->IsLocalPlayerUnit(), 1) << "every unit in modes 3 and 4";
    // 10 + 25 = 35.
    u->SetHeight(10);
    EXPECT_EQ(u->position.y, 35) << "a flyer adds its flying height";
}

}  // namespace
