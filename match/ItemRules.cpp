// The records of the shop and the item moves: purchases into a storage, for
// a hero or from the field, and the moves and sales of the players' items.
#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "match/Match.h"
#include "match/MatchItems.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/ItemObject.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace match_rules {

namespace {
// Queues a refresh of an item panel: object names the unit shown, or -1, and the storage value
// travels in the event's other field.
void PanelRefresh(MatchEvents& events, int32_t object, int storage) {
    MatchEvent e{MatchEventKind::PanelRefresh};
    e.object = object;
    e.other = storage;
    events.push_back(e);
}
}  // namespace

int BuyItem(CMatch& match, const BuyItemView& r, MatchEvents& events) {
    const int32_t slot = r.slot;
    const uint32_t kind = r.kind;
    CWorldObjectManager& world = match.World();
    // Records from an invalid slot or with a kind outside the buy range change nothing, not even
    // the input mode.
    if (!ValidSlot(slot) || kind < kBuyCombination || kind > kBuyForUnit) return 1;
    const uint32_t recordId = r.itemId;
    CGameDataRecord* found = recordId ? FindGameRecord(CAT_ITEM, recordId) : nullptr;
    // An item id of 0 is a combination that made nothing; a nonzero id with no record is dropped
    // before the input reset.
    if (recordId && !found) return 1;
    const bool local = slot == match.LocalSlot();
    if (local) events.push_back({MatchEventKind::InputModeReset});
    // A combination that made nothing still gives the player the input back.
    if (!found) return 1;
    auto& record = static_cast<CItemData&>(*found);
    CPlayerSlot& player = match.Session().slots[static_cast<size_t>(slot)];
    const bool watching = match.Watching();
    // Whatever comes of it, an item on the ground may be taken again.
    if (kind == kBuyFromField)
        if (auto* item = dynamic_cast<CItemObject*>(world.GetObjectById(r.objectId))) item->claimed = false;
    const int32_t price = ItemPrice(record);
    // goldBefore lets the end of the record notice any change from paying or refunding.
    const int32_t goldBefore = player.gold;
    // The buyer's own machine paid when the order was given.
    auto pay = [&] {
        // Other machines and a watching local machine deduct here; a playing local machine has
        // already deducted.
        if (!local || watching) player.LoseGold(price);
    };
    // Buying for a unit fills the hero's own inventory, so only the other kinds need a free player
    // item slot.
    if (kind != kBuyForUnit && player.FirstFreeItemSlot() < 0) {
        // Other machines ignore a purchase that met a full inventory; only the buyer's machine
        // shows the notice.
        if (!local) return 1;
        // Only what this machine spent comes back; a watcher spent nothing.
        if (kind == kBuyToStorage && !watching) {
            player.gold += price;
            player.goldTally += price;
        }
        MatchEvent notice{MatchEventKind::ShopNotice};
        notice.value = MSG_ITEM_BUY_FULL_INVENTORY;
        events.push_back(notice);
    } else if (kind == kBuyForUnit) {
        // Payment comes before the unit is checked, so a missing unit or one owned by another slot
        // still costs the price.
        pay();
        CWorldObject* object = world.GetObjectById(r.objectId);
        if (object && object->IsUnit() && object->owner == slot) {
            auto& hero = static_cast<CUnit&>(*object);
            CInventoryItem probe;
            probe.record = &record;
            probe.recordId = record.id;
            int32_t place = -1;
            // The probe tests acquisition without creating an item; the code goes on only on -1,
            // using the place written back.
            if (hero.CanAcquireItem(probe, -1, &place) == -1) {
                CInventoryItem* item = world.CreateInventoryItem(&record, record.id, record.StackSize());
                if (item) hero.SetInventoryItem(place, item);
                // When the hero's place does not end up holding the new item, the item is freed so
                // that no object is left holding it.
                if (item && hero.Item(place) != item) world.FreeInventoryItem(item);
                PanelRefresh(events, hero.id, 0);
            }
        }
    } else if (kind == kBuyFromField) {
        CWorldObject* object = world.GetObjectById(r.objectId);
        if (object && !object->unregistered && object->alive) KillObject(*object);
        // A field pickup never calls pay and carries the record's count instead of a full stack.
        player.AddItem(world, &record, record.id, r.count);
    } else {
        if (kind == kBuyToStorage) pay();
        player.AddItem(world, &record, record.id, record.StackSize());
    }
    // The storage panel refreshes for the local buyer, except for a buy for a unit on a playing
    // machine, which refreshed the hero's panel when the item was taken.
    if (local && (kind != kBuyForUnit || watching)) PanelRefresh(events, -1, 1);
    // The tooltips' price colours follow the local player's gold.
    if (local && player.gold != goldBefore) events.push_back({MatchEventKind::ShopPageRefresh});
    return 1;
}

int MoveItemRecord(CMatch& match, const MoveItemView& r, MatchEvents& events) {
    const int32_t slot = r.slot;
    const bool local = slot == match.LocalSlot();
    if (local) events.push_back({MatchEventKind::InputModeReset});
    MoveMatchItem(match, slot, r.sourceId, r.sourceIsArmy, r.destinationId, r.destinationIsArmy, r.sourcePlace,
                  r.destinationPlace, 0);
    // Only a watching local machine refreshes the storage panel after a move.
    if (local && match.Watching()) PanelRefresh(events, -1, 1);
    return 1;
}

int ItemSlotActionRecord(CMatch& match, const ItemSlotActionView& r, MatchEvents& events) {
    const ItemSlotFields& f = r.fields;
    const int32_t id = r.id;
    const bool local = f.slot == match.LocalSlot();
    // Kind 1 leaves the local input mode as it is.
    if (local && f.kind != 1) events.push_back({MatchEventKind::InputModeReset});
    // A refused action returns before any refresh event.
    if (!MatchItemSlotAction(match, f.slot, id, f.storage ? 1 : 0, f.index, f.kind, 0)) return 1;
    if (local && f.kind == kItemSale) events.push_back({MatchEventKind::ShopPageRefresh});
    // This compares the record's id, not its slot field, with the local slot; this refresh passes
    // storage 1, and the watcher's refresh below passes 0.
    if (f.storage && id == match.LocalSlot()) PanelRefresh(events, -1, 1);
    if (match.Watching() && local) PanelRefresh(events, -1, 0);
    return 1;
}

}  // namespace match_rules
