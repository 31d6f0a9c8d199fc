/*
 * Clears, empties and fills one player slot. Reset clears the match's gold and counters and frees
 * the stash; Empty also clears what the room brought in. Stash items are made by a world object
 * manager in AddItem and go back to their own item's manager in ReleaseItems, which Reset and the
 * destructor both call.
 */
#include "net/PlayerSlot.h"

#include <algorithm>

#include "world/InventoryItem.h"
#include "world/WorldObjectManager.h"

// Destroying a slot hands any stash items it still holds back to their pools.
CPlayerSlot::~CPlayerSlot() { ReleaseItems(); }

void CPlayerSlot::Reset() {
    gold = 0;
    points = heroKills = unitKills = buildingKills = deaths = extraPoints = score = counter8 = 0;
    level = 1;
    goldEarned = goldTally = goldLost = experience = streak = 0;
    ReleaseItems();
}

void CPlayerSlot::Empty() {
    Reset();
    heroId = 0;
    bonusLevel = 0;
    cardLevel = 0;
    observer = 0;
    randomHero = 0;
    excluded = 0;
    nickname.clear();
    secondName.clear();
}

void CPlayerSlot::ReleaseItems() {
    // The loop takes each entry by reference so it can be set to null once its item is freed.
    for (CInventoryItem*& item : items) {
        if (!item) continue;
        // An item goes back to the pool of the world that made it.
        item->manager->FreeInventoryItem(item);
        item = nullptr;
    }
    // The count drops to 0 however many entries were filled.
    itemCount = 0;
}

int CPlayerSlot::FirstFreeItemSlot() const {
    for (int i = 0; i < kItems; ++i)
        if (!items[static_cast<size_t>(i)]) return i;
    return -1;
}

void CPlayerSlot::AddItem(CWorldObjectManager& world, CGameDataRecord* record, uint32_t dataId, int32_t charges) {
    int free = FirstFreeItemSlot();
    // A full stash returns before an item is created, so no item is made without an entry to hold
    // it.
    if (free < 0) return;
    CInventoryItem* item = world.CreateInventoryItem(record, dataId, charges);
    if (!item) return;
    items[static_cast<size_t>(free)] = item;
    ++itemCount;
}

// The result is clamped at 0, and goldLost is not touched: gold 30 and amount 50 leave 0 gold.
void CPlayerSlot::SpendGold(int32_t amount) { gold = std::max(0, gold - amount); }

void CPlayerSlot::LoseGold(int32_t amount) {
    if (amount <= 0) return;
    // Only what the player has can be taken, and it is counted as lost: gold 30 and amount 50 give
    // taken 30, gold 0 and goldLost up by 30.
    int32_t taken = amount < gold ? amount : gold;
    if (taken < 0) taken = 0;
    gold -= taken;
    goldLost += taken;
}
