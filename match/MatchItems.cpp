/*
 * Moves, sells and frees items held in heroes' inventories and players' storages, each place named
 * by an id, an army flag and an index. With the flag set the id is a player slot and the index a
 * storage place; otherwise the id is a unit and the index an inventory place. The two actions
 * check both places, build a record when asked to send, then change this machine's world unless
 * AppliesRecordOf finds it already changed. Each returns 1 when the action counts as done, 0 when
 * refused.
 */
#include "match/MatchItems.h"

#include <algorithm>
#include <climits>

#include "commands/GameCommandManager.h"
#include "match/Match.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr int32_t kStorage = CPlayerSlot::kItems;  // twelve players, twelve storage places

// One bound serves both the slot number here and the storage index in ValidPlace; anything outside
// 0 to kStorage-1 gives null.
CPlayerSlot* StorageOf(CMatch& match, int32_t slot) {
    return slot >= 0 && slot < kStorage ? &match.Session().slots[static_cast<size_t>(slot)] : nullptr;
}

// Whether the place exists: below 8 on a hero that is a unit, below 12 in a storage.
bool ValidPlace(CMatch& match, int32_t id, int armyFlag, int32_t index) {
    if (armyFlag) return StorageOf(match, id) && index >= 0 && index < kStorage;
    return match_rules::UnitOf(match, id) && index >= 0 && index < CUnit::kInventorySlots;
}

// Takes the item out of its place without freeing it.
CInventoryItem* TakeItem(CMatch& match, int32_t id, int armyFlag, int32_t index) {
    // The caller then holds the only pointer to the item and must place it again or free it.
    if (!ValidPlace(match, id, armyFlag, index)) return nullptr;
    if (!armyFlag) {
        CUnit* hero = match_rules::UnitOf(match, id);
        CInventoryItem* item = hero->Item(index);
        hero->RemoveInventoryItem(index);
        return item;
    }
    CPlayerSlot& storage = *StorageOf(match, id);
    CInventoryItem* item = storage.items[static_cast<size_t>(index)];
    if (!item) return nullptr;
    storage.items[static_cast<size_t>(index)] = nullptr;
    // The guard keeps the count from going below zero.
    if (storage.itemCount > 0) --storage.itemCount;
    return item;
}
}  // namespace

// Prices above INT32_MAX are capped rather than wrapped: 3000000000 becomes 2147483647, never a
// negative price.
int32_t ItemPrice(const CItemData& item) { return static_cast<int32_t>(std::min<uint32_t>(item.Price(), INT32_MAX)); }

int32_t ItemSaleValue(const CItemData& item, int32_t count) {
    // Ninety percent of the price, truncated; a consumable is then scaled by its charges over its
    // stack size, the stack size taken as at least 1. Price 100, stack 5, 2 charges: 90 / 5 * 2 =
    // 36.
    int32_t value = static_cast<int32_t>(static_cast<float>(item.Price()) * 0.9f);
    if (item.IsConsumable())
        value = static_cast<int32_t>(static_cast<double>(value) / std::max<int32_t>(1, item.StackSize()) * count);
    return value;
}

CInventoryItem* ContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index) {
    if (!ValidPlace(match, id, armyFlag, index)) return nullptr;
    if (armyFlag) return StorageOf(match, id)->items[static_cast<size_t>(index)];
    return match_rules::UnitOf(match, id)->Item(index);
}

void SetContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index, CInventoryItem* item) {
    // A null item or a missing place changes nothing.
    if (!item || !ValidPlace(match, id, armyFlag, index)) return;
    if (!armyFlag) {
        match_rules::UnitOf(match, id)->SetInventoryItem(index, item);
        return;
    }
    CPlayerSlot& storage = *StorageOf(match, id);
    CInventoryItem*& place = storage.items[static_cast<size_t>(index)];
    // An occupied storage place keeps its item, and the count is left as it is.
    if (place) return;
    place = item;
    ++storage.itemCount;
}

void FreeContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index) {
    if (CInventoryItem* item = TakeItem(match, id, armyFlag, index)) match.World().FreeInventoryItem(item);
}

// A record is applied when this call sends it, when it belongs to another slot, or when watching;
// a local player's own record arriving later is skipped, since its machine applied it when
// sending.
bool AppliesRecordOf(CMatch& match, int32_t slot, int send) {
    return send || slot != match.LocalSlot() || match.Watching();
}

int MoveMatchItem(CMatch& match, int32_t slot, int32_t sourceId, int sourceIsArmy, int32_t targetId,
                  int targetIsArmy, int32_t sourceIndex, int32_t targetIndex, int send) {
    if (slot < 0 || slot >= kStorage || !ValidPlace(match, sourceId, sourceIsArmy, sourceIndex) ||
        !ValidPlace(match, targetId, targetIsArmy, targetIndex))
        return 0;
    if (sourceId == targetId && sourceIsArmy == targetIsArmy && sourceIndex == targetIndex) return 0;
    // Counted as done without change: this machine already applied it.
    if (!AppliesRecordOf(match, slot, send)) return 1;
    CInventoryItem* source = ContainerItem(match, sourceId, sourceIsArmy, sourceIndex);
    if (!source) return 0;
    // The record is built before the world changes; both indices passed ValidPlace, so each fits
    // in a byte.
    if (send)
        match.Commands().Build(MoveItemView{.slot = static_cast<uint8_t>(slot),
                                            .sourceId = sourceId,
                                            .destinationId = targetId,
                                            .sourceIsArmy = sourceIsArmy != 0,
                                            .destinationIsArmy = targetIsArmy != 0,
                                            .sourcePlace = static_cast<uint8_t>(sourceIndex),
                                            .destinationPlace = static_cast<uint8_t>(targetIndex)},
                               1);
    CInventoryItem* target = ContainerItem(match, targetId, targetIsArmy, targetIndex);
    const CItemData* record = source->record;
    // Stack 5, source 3, target 4: total 7, target 5, source keeps 2 and 0 is returned. Source 1,
    // target 2: target 3, source 0 and is freed.
    if (target && record && target->record == record && record->IsConsumable() &&
        source->charges < record->StackSize() && target->charges < record->StackSize()) {
        // Copies of one consumable stack up to the stack size; the rest stays.
        const int32_t total = source->charges + target->charges;
        target->charges = std::min(total, record->StackSize());
        source->charges = total - target->charges;
        if (source->charges > 0) return 0;
        FreeContainerItem(match, sourceId, sourceIsArmy, sourceIndex);
        return 1;
    }
    // Both items come out before either goes back, because a storage place refuses an item while
    // occupied; a present target ends up in the source's place.
    TakeItem(match, sourceId, sourceIsArmy, sourceIndex);
    if (target) TakeItem(match, targetId, targetIsArmy, targetIndex);
    SetContainerItem(match, targetId, targetIsArmy, targetIndex, source);
    if (target) SetContainerItem(match, sourceId, sourceIsArmy, sourceIndex, target);
    return 1;
}

int MatchItemSlotAction(CMatch& match, int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind,
                        int send) {
    CPlayerSlot* player = StorageOf(match, slot);
    if (!player || !ValidPlace(match, id, armyFlag, index) || !AppliesRecordOf(match, slot, send)) return 0;
    CInventoryItem* item = ContainerItem(match, id, armyFlag, index);
    if (!item) return 0;
    // Watching builds no record, though the action still applies.
    if (send && !match.Watching())
        match.Commands().Build(
            ItemSlotActionView{
                .id = id,
                .fields = {.flag = 0, .storage = armyFlag ? 1u : 0u, .kind = kind, .slot = slot, .index = index}},
            1);
    // Only a sale pays: gold and its tally grow by the sale value of the item's charges. Every
    // kind frees the item.
    if (kind == kItemSale && item->record) {
        const int32_t value = ItemSaleValue(*item->record, item->charges);
        player->gold += value;
        player->goldTally += value;
    }
    FreeContainerItem(match, id, armyFlag, index);
    return 1;
}
