// The words of an ITEM record as the match reads them: what a hero may
// carry and where, how long a used item stays, and what a use shows.
#include <gtest/gtest.h>

#include <bit>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectManager.h"
#include "tests/match/RelinkRecord.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// A remote player's hero, so that its records run on this machine as they come.
constexpr int32_t kSlot = 1;

// Looks up the ITEM record by its name's hash and hands it back as item data, so a test can change
// the record's words in place.
CItemData& Item(const char* name) {
    return *static_cast<CItemData*>(FindGameRecord(CAT_ITEM, NameHash(name)));
}

// Scans the unit's inventory slots in order and returns the first whose item points at this very
// record (compared by address), or -1 when the unit carries none.
int32_t SlotOf(const CUnit& unit, const CItemData& item) {
    for (int32_t s = 0; s < CUnit::kInventorySlots; ++s)
        if (unit.Item(s) && unit.Item(s)->record == &item) return s;
    return -1;
}

TEST(ItemWords, AHeroBuysIntoTheSlotItsWordsGive) {
    // One buy per case: the price, level and special words written into the item's record, and the
    // inventory slot the item should land in.
    struct Case {
        const char* what;
        uint32_t price, level, special;
        int32_t slot;  // -1: refused
    } const cases[] = {
        {"a price is no level", 50, 0, 0, 0},
        {"a level above the hero's refuses", 0, 5, 0, -1},
        {"the hero's own level is enough", 0, 1, 0, 0},
        {"a special item takes slot 6", 0, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t hero = h.SpawnUnit("Knight", {150, 0, 160}, kSlot, 1);
        CUnit* u = h.Unit(0, hero);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->level, 1);
        // The record is shared by every case, so each case writes all three words it tests before
        // buying.
        CItemData& ring = Item("Sword");
        ring.itemWord[1] = c.price;
        ring.itemWord[2] = c.level;
        ring.itemWord[4] = c.special;
        // The buy names the remote slot kSlot, so the record runs on this machine as it comes, and
        // one short step is enough to see where the item went.
        h.machine(0).commands->Build(BuyItemView{.slot = kSlot, .objectId = hero, .kind = 4, .itemId = ring.id}, 1);
        h.Step(0.05f);
        EXPECT_EQ(SlotOf(*u, ring), c.slot);
    }
}

TEST(ItemWords, AUsedUpItemLeavesItsUseAfterFiveSecondsWhateverItsRestockTime) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = h.SpawnUnit("Knight", {150, 0, 160}, kSlot, 1);
    CUnit* u = h.Unit(0, hero);
    CItemData& potion = Item("Potion");
    ASSERT_TRUE(potion.IsConsumable());
    // The restock time is stored as the float's bit pattern in a 32-bit word.
    potion.itemWord6 = std::bit_cast<uint32_t>(30.0f);  // the shop restocks it slowly
    h.machine(0).commands->Build(BuyItemView{.slot = kSlot, .objectId = hero, .kind = 4, .itemId = potion.id}, 1);
    h.Step(0.05f);
    const int32_t slot = SlotOf(*u, potion);
    ASSERT_GE(slot, 0);
    // Using the bought potion spends its last charge, which empties the inventory slot while the
    // item stays in the in-use list.
    h.machine(0).commands->Build(
        UseItemView{.unitId = hero, .ownerSlot = kSlot, .inventorySlot = static_cast<uint8_t>(slot)}, 1);
    h.Step(0.05f);
    EXPECT_EQ(u->Item(slot), nullptr) << "its last charge is gone";
    EXPECT_EQ(u->itemsInUse.size(), 1u) << "its use skill still runs";
    // The condition is never true, so all six seconds run, past the five seconds a used item is
    // kept.
    h.RunUntil(6, 0.1f, [] { return false; });
    EXPECT_TRUE(u->itemsInUse.empty()) << "a restock time does not keep a used item";
}

TEST(ItemWords, AUseAttachesTheItemsEffectToTheSlotItNames) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = h.SpawnUnit("Knight", {150, 0, 160}, kSlot, 1);
    CUnit* u = h.Unit(0, hero);
    CItemData& sword = Item("Sword");
    // Relink makes the record take up the changed word again, which the check on its effect
    // resource then depends on.
    sword.itemWord7 = 6;  // follows the unit
    Relink(h, sword);
    ASSERT_NE(sword.effectResource, nullptr);
    h.machine(0).commands->Build(BuyItemView{.slot = kSlot, .objectId = hero, .kind = 4, .itemId = sword.id}, 1);
    h.Step(0.05f);
    const int32_t slot = SlotOf(*u, sword);
    ASSERT_GE(slot, 0);
    // Counted before the use, so the single extra effect can only come from the use.
    const size_t before = u->ExtraEffects().size();
    h.machine(0).commands->Build(
        UseItemView{.unitId = hero, .ownerSlot = kSlot, .inventorySlot = static_cast<uint8_t>(slot)}, 1);
    h.Step(0.05f);
    EXPECT_EQ(u->ExtraEffects().size(), before + 1) << "the sword's effect shows on its bearer";
    EXPECT_EQ(u->Item(slot)->record, &sword) << "a use of a non-consumable takes no charge";
}

}  // namespace
