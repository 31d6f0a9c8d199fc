// Items between a hero's eight places and a player's twelve storage places,
// and the prices of the match's shop. A container is named by an id and an
// army flag: a hero by its object id (army flag 0), a storage by its player
// slot (army flag 1). Every id and place is checked before use, so a record
// from a peer can never reach a place that does not exist.
#pragma once

#include <cstdint>

class CInventoryItem;
class CItemData;
class CMatch;

// The price a purchase costs, kept inside an int.
int32_t ItemPrice(const CItemData& item);
// What selling count of the item brings: 90 % of the price, for a consumable
// the share of its stack.
int32_t ItemSaleValue(const CItemData& item, int32_t count);

// The item of one place, or null (an unknown place too).
CInventoryItem* ContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index);
// Puts an item into an empty place.
void SetContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index, CInventoryItem* item);
// Frees the item of one place.
void FreeContainerItem(CMatch& match, int32_t id, int armyFlag, int32_t index);

// Whether a record of the slot is applied here: the local slot's own moves
// ran when they were given, so their echo is skipped (not in a replay).
bool AppliesRecordOf(CMatch& match, int32_t slot, int send);
// Moves an item between two places. With send the move also becomes a
// CMD_MOVE_ITEM record. 1 when applied (or skipped as the local echo), 0 when
// nothing or only a part of a stack moved.
int MoveMatchItem(CMatch& match, int32_t slot, int32_t sourceId, int sourceIsArmy, int32_t targetId,
                  int targetIsArmy, int32_t sourceIndex, int32_t targetIndex, int send);
// The item-slot action that sells the item.
constexpr int32_t kItemSale = 2;
// Removes (kind 2: sells) the item of one place; with send also a
// CMD_ITEM_SLOT_ACTION. 1 when an item went.
int MatchItemSlotAction(CMatch& match, int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind,
                        int send);
