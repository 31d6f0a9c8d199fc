// What a player asks of the match, on the one path the screen's input and
// the harness share: what each intent refuses, and that every machine of the
// match ends alike.
#include <gtest/gtest.h>

#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "match/Match.h"
#include "match/PlayerIntents.h"
#include "net/ClientSession.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"

namespace {

CItemData& Item(const char* name) { return *static_cast<CItemData*>(FindGameRecord(CAT_ITEM, NameHash(name))); }

TEST(PlayerIntents, ARefusedPurchaseChangesNothingAndAnOrderedOneEndsAlikeOnEveryMachine) {
    enum class To { Storage, OwnHero, NoneShown, OthersHero };
    struct Case {
        const char* what;
        To to;
        int32_t gold;
        bool fullStorage;
        uint32_t level;  // the item's required level
        int32_t result;
    } const cases[] = {
        {"into the storage", To::Storage, 50, false, 0, 0},
        {"gold equal to the price", To::OwnHero, 50, false, 0, 0},
        {"a full storage refuses", To::Storage, 500, true, 0, MSG_ITEM_BUY_FULL_INVENTORY},
        {"but not for a hero", To::OwnHero, 500, true, 0, 0},
        {"one gold short", To::OwnHero, 49, false, 0, MSG_ITEM_BUY_NOT_MONEY},
        {"no hero shown", To::NoneShown, 500, false, 0, MSG_ITEM_CHECK_NOT_GIVE},
        {"another player's hero", To::OthersHero, 500, false, 0, MSG_ITEM_CHECK_NOT_GIVE},
        {"the hero cannot take it", To::OwnHero, 500, false, 5, MSG_ITEM_CHECK_NOT_LEVEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t own = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        const int32_t others = h.SpawnUnit("Knight", {170, 0, 160}, 1, 1);
        ASSERT_GE(own, 0);
        ASSERT_GE(others, 0);
        CItemData& sword = Item("Sword");
        sword.itemWord[1] = 50;
        sword.itemWord[2] = c.level;
        for (int m = 0; m < 2; ++m) {
            CPlayerSlot& player = h.machine(m).session->slots[0];
            player.gold = c.gold;
            if (c.fullStorage)
                for (int i = 0; i < CPlayerSlot::kItems; ++i) player.AddItem(h.machine(m).match->World(), &sword, sword.id, 1);
        }
        const uint32_t stored = h.machine(0).session->slots[0].itemCount;
        CWorldObject* shown = c.to == To::OwnHero      ? h.Unit(0, own)
                              : c.to == To::OthersHero ? h.Unit(0, others)
                                                       : nullptr;
        EXPECT_EQ(OrderPurchase(*h.machine(0).match, 0, sword, c.to != To::Storage, shown), c.result);
        h.Step(0.05f);
        h.Step(0.05f);
        const int32_t paid = c.result == 0 ? 50 : 0;
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            const CPlayerSlot& player = h.machine(m).session->slots[0];
            EXPECT_EQ(player.gold, c.gold - paid);
            const bool toHero = c.result == 0 && c.to == To::OwnHero;
            EXPECT_EQ(h.Unit(m, own)->Item(0) != nullptr, toHero);
            EXPECT_EQ(player.itemCount, stored + (c.result == 0 && c.to == To::Storage ? 1u : 0u));
        }
        EXPECT_EQ(h.Divergence(), "");
    }
}

// A point spent while the skill cools down is counted pending; the points
// stop at the skill's last level counting the pending ones, on the owner's
// machine as on the others, so no point is spent where the others refuse it.
TEST(PlayerIntents, SkillPointsStopAtTheLastLevelCountingThosePending) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = h.SpawnHero("Knight", 0);
    ASSERT_GE(hero, 0);
    for (int m = 0; m < 2; ++m) h.Unit(m, hero)->levelUps = 20;
    CSkillInstance* skill = h.Unit(0, hero)->skills.at(0);
    ASSERT_NE(skill, nullptr);
    const int32_t levels = skill->LevelCount();
    ASSERT_GT(levels, 1);
    ASSERT_EQ(h.LearnSkill(hero, 0), 1);
    h.Step(0.05f);
    // Used, so that the next points wait for the cool-down.
    for (int m = 0; m < 2; ++m) h.Unit(m, hero)->skills[0]->cooldownElapsed = 0;
    int learned = 1;
    while (learned <= levels && h.LearnSkill(hero, 0)) {
        ++learned;
        h.Step(0.05f);
    }
    EXPECT_EQ(learned, levels);
    EXPECT_GT(h.Unit(0, hero)->skills[0]->pendingLevels, 0) << "the points waited for the cool-down";
    h.Step(0.05f);
    for (int m = 0; m < 2; ++m) {
        const CUnit& u = *h.Unit(m, hero);
        EXPECT_EQ(u.levelUps, 20 - levels) << "machine " << m;
        EXPECT_EQ(u.skills[0]->level + u.skills[0]->pendingLevels, levels) << "machine " << m;
    }
    EXPECT_EQ(h.Divergence(), "");
}

}  // namespace
