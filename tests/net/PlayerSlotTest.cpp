// A player slot's stash fills to twelve and is released through the world
// object manager; a reset keeps who plays and clears what the match added.
#include <gtest/gtest.h>

#include "net/PlayerSlot.h"
#include "tests/fixtures/TestMatch.h"
#include "world/WorldObjectManager.h"

namespace {

// The stash is counted both in the slot's itemCount and in the manager's live inventory items, and
// this test checks that the two agree through filling, overfilling and reset.
TEST(PlayerSlotTest, StashFillsToTwelveAndResetReleasesIt) {
    TestMatch match;
    CWorldObjectManager& manager = match.map.objects;
    CPlayerSlot slot;
    EXPECT_EQ(slot.FirstFreeItemSlot(), 0);
    // Ids 500 to 511 are all distinct, so each add creates its own inventory item in the manager.
    for (int i = 0; i < CPlayerSlot::kItems; ++i) slot.AddItem(manager, nullptr, 500u + static_cast<uint32_t>(i), 1);
    EXPECT_EQ(slot.itemCount, 12u);
    EXPECT_EQ(slot.FirstFreeItemSlot(), -1);
    EXPECT_EQ(manager.LiveInventoryItems(), 12);
    // A thirteenth add on a full stash is dropped: neither the slot count nor the manager's live
    // count moves past 12.
    slot.AddItem(manager, nullptr, 999, 1);
    EXPECT_EQ(slot.itemCount, 12u);
    EXPECT_EQ(manager.LiveInventoryItems(), 12);

    slot.heroId = 0x1234;
    slot.nickname = "hero";
    slot.cardLevel = 3;
    slot.gold = 500;
    slot.level = 9;
    slot.heroKills = 4;
    // Reset keeps heroId, nickname and cardLevel but puts gold, heroKills and the stash back to
    // zero and level back to 1.
    slot.Reset();
    EXPECT_EQ(slot.heroId, 0x1234u);
    EXPECT_STREQ(slot.GetNickname(), "hero");
    EXPECT_EQ(slot.cardLevel, 3u);
    EXPECT_EQ(slot.gold, 0);
    EXPECT_EQ(slot.level, 1);
    EXPECT_EQ(slot.heroKills, 0);
    EXPECT_EQ(slot.itemCount, 0u);
    EXPECT_EQ(slot.FirstFreeItemSlot(), 0);
    for (auto* item : slot.items) EXPECT_EQ(item, nullptr);
    // Reset hands the twelve items back to the manager, so its live count falls to zero.
    EXPECT_EQ(manager.LiveInventoryItems(), 0);
}

TEST(PlayerSlotTest, LosingOrSpendingGoldStopsAtNothingAndOnlyALossIsTallied) {
    CPlayerSlot slot;
    slot.gold = 100;
    // LoseGold takes only what is there: 100 - 30 = 70, then a loss of 500 takes just the 70 left,
    // so goldLost is 30 + 70 = 100.
    slot.LoseGold(30);
    EXPECT_EQ(slot.gold, 70);
    slot.LoseGold(500);
    EXPECT_EQ(slot.gold, 0);
    EXPECT_EQ(slot.goldLost, 100);
    // A negative loss adds nothing to goldLost.
    slot.LoseGold(-5);
    EXPECT_EQ(slot.goldLost, 100);

    slot.gold = 100;
    // SpendGold also stops at zero, but spending is not tallied as a loss, so goldLost stays 100.
    slot.SpendGold(150);
    EXPECT_EQ(slot.gold, 0);
    EXPECT_EQ(slot.goldLost, 100);
}

}  // namespace
