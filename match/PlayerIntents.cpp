/*
 * Turns a player's input into checks on the own machine, followed by a record or a direct order.
 * OrderPurchase, OrderSkillPoint and OrderUse build records through the match's command manager.
 * The unit orders, OrderCast and the hand-over act on the unit itself through IssueOrder and its
 * order queue. OrderItemMove passes a checked move to MoveMatchItem. A self cast or toggle sets
 * the skill's useSent so that a second press sends nothing until its record returns.
 */
#include "match/PlayerIntents.h"

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "match/Match.h"
#include "match/MatchItems.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/CombatObject.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/PathFinder.h"
#include "world/SightGrid.h"
#include "world/SkillInstance.h"
#include "world/SkillLearning.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/WalkGrid.h"
#include "world/WorldObjectManager.h"

using match_rules::kBuyForUnit;
using match_rules::kBuyToStorage;
using match_rules::ValidSlot;
using platform::Vec3;

namespace {
// A positive no-orders count stuns the unit: OrderUnit and OrderStop refuse, and so do the casts
// and uses through CannotAct.
bool Stunned(const CCombatObject& unit) { return unit.conditions[COND_NO_ORDERS] > 0; }
// Stunned or its attacks held: the unit casts and uses nothing.
bool CannotAct(const CCombatObject& unit) {
    return unit.conditions[COND_NO_ATTACK] > 0 || unit.conditions[COND_NO_ORDERS] > 0;
}

bool LastIsHold(const COrderList& list) {
    // This walks to the tail of the queue; an empty queue never counts as a hold.
    const COrderRecord* last = list.Front();
    while (last && last->next) last = last->next;
    return last && last->kind == OrderKind::Idle && last->subKind == OrderSubKind::HoldPosition;
}

bool BlockedGround(CMatch& match, const Vec3& point) {
    const CWalkGrid& grid = match.PathFinder().walkGrid();
    // A grid without cells blocks nothing, so every ground point passes this check.
    if (grid.cellCount() <= 0) return false;
    // Truncation would put a point just below zero into the first cell.
    if (point.x < 0 || point.z < 0) return true;
    const int32_t x = grid.ToCell(point.x), z = grid.ToCell(point.z);
    // Only the ground itself blocks a cast: the units standing on a cell are
    // what an area skill is aimed at.
    return !grid.Contains(x, z) || !grid.IsTerrainFree(x, z);
}

bool SeenByLocalTeam(CMatch& match, const Vec3& point) {
    const CSightGrid* sight = match.World().sightGrid;
    // Without a sight grid every point counts as seen; with one, the cell's value must be above 0.
    return !sight || sight->GetCell(point, -1) > 0;
}
}  // namespace

int32_t OrderPurchase(CMatch& match, int32_t slot, CItemData& item, bool forUnit, CWorldObject* shown) {
    // An invalid slot, such as 12 or higher for the computer's owners, is refused before any other
    // check.
    CPlayerSlot* player = ValidSlot(slot) ? &match.Session().slots[static_cast<size_t>(slot)] : nullptr;
    if (!player) return kPurchaseNotSent;
    // Eleven is the last count that still leaves a storage place free.
    constexpr uint32_t kStorageLimit = 11;
    // Only storage purchases count the slot's items: with 12 items stored the purchase is refused,
    // while with 11 it goes ahead.
    if (!forUnit && player->itemCount > kStorageLimit) return MSG_ITEM_BUY_FULL_INVENTORY;
    const int32_t price = ItemPrice(item);
    // The difference is taken in 64 bits: gold 100 against a price of 150 gives -50, and the
    // purchase is refused.
    if (static_cast<int64_t>(player->gold) - price < 0) return MSG_ITEM_BUY_NOT_MONEY;
    // 0xFFFF is the object id sent with a storage purchase, where no unit receives the item.
    int32_t unitId = 0xFFFF;
    if (forUnit) {
        if (!shown || shown->owner != slot) return MSG_ITEM_CHECK_NOT_GIVE;
        if (!shown->IsUnit()) return MSG_ITEM_CHECK_NOT_HERO;
        // A temporary inventory entry lets CanAcquireItem judge the item as if it were already
        // held; -1 means the unit can take it, and any other answer is the refusal message that is
        // returned.
        CInventoryItem probe;
        probe.record = &item;
        probe.recordId = item.id;
        int32_t place = -1;
        if (const int32_t code = static_cast<CUnit*>(shown)->CanAcquireItem(probe, -1, &place); code != -1)
            return code;
        unitId = shown->id;
    }
    if (!match.Commands().Build(BuyItemView{.slot = static_cast<uint8_t>(slot),
                                            .count = 0xFF,
                                            .objectId = unitId,
                                            .kind = forUnit ? kBuyForUnit : kBuyToStorage,
                                            .itemId = item.id},
                                1))
        return kPurchaseNotSent;
    // The gold is taken only after Build has made the record, so a purchase whose record fails
    // costs nothing.
    player->SpendGold(price);
    return 0;
}

int OrderSkillPoint(CMatch& match, int32_t slot, CUnit& unit, int32_t skillIndex) {
    // LearnSkill changes the unit first: a refusal returns before any record is built, but a
    // failed Build still leaves the point learned here.
    if (!LearnSkill(unit, skillIndex)) return 0;
    return match.Commands().Build(
               SkillSlotActionView{.slot = static_cast<uint8_t>(slot), .unitId = unit.id, .skillIndex = skillIndex},
               1) != nullptr;
}

OrderAnswer OrderUnit(CMatch&, CCombatObject& unit, OrderKind kind, OrderSubKind subKind, const Vec3& point,
                      int32_t targetId, bool queued) {
    // The idle timer is reset even when the order is then refused.
    unit.idleTimer = 0;
    if (Stunned(unit)) return OrderAnswer::Refused;
    if (queued) {
        const int32_t waiting = unit.queuedOrders.Count();
        if (waiting >= kMaxQueuedOrders) return OrderAnswer::QueueFull;
        // A queued order waits only if the unit is busy or more than one order already waits. An
        // idle unit with zero or one order waiting takes the new order at once, and that also
        // clears the order that was waiting.
        if (waiting > 1 || unit.order.kind != OrderKind::Idle) {
            unit.queuedOrders.Add(kind, subKind, point, targetId, -1, false);
            return OrderAnswer::Queued;
        }
    }
    // A declined order leaves the queue as it was; only an order the unit takes clears the queue.
    if (!unit.IssueOrder(kind, point, targetId, nullptr, subKind, 0)) return OrderAnswer::Declined;
    unit.queuedOrders.Clear();
    return OrderAnswer::Given;
}

int OrderStop(CMatch&, CCombatObject& unit) {
    unit.idleTimer = 0;
    // A stunned unit, or an idle order the unit refuses, returns 0 and keeps its queue.
    if (Stunned(unit) || !unit.IssueOrder(OrderKind::Idle, Vec3{-1, 0, -1}, -1, nullptr, OrderSubKind::Default, 0))
        return 0;
    unit.queuedOrders.Clear();
    return 1;
}

OrderAnswer OrderHold(CMatch& match, CCombatObject& unit, bool queued) {
    // An unqueued hold always goes through OrderUnit, so it replaces whatever was waiting.
    if (queued && LastIsHold(unit.queuedOrders)) return OrderAnswer::Queued;
    return OrderUnit(match, unit, OrderKind::Idle, OrderSubKind::HoldPosition, unit.position, -1, queued);
}

int32_t OrderCast(CMatch& match, CUnit& caster, CSkillInstance& skill, const Vec3& point, int32_t targetId) {
    if (CannotAct(caster) || !skill.IsReady()) return kCastNotTaken;
    // Every skill aimed at the ground is refused on blocked ground and where
    // the team does not see: a cast into a wall or the fog is what these
    // refusals exist to stop, whatever the skill's level record says.
    if (targetId < 0) {
        if (BlockedGround(match, point)) return MSG_GAMEPLAY_PICKING_CANNOT;
        if (!SeenByLocalTeam(match, point)) return MSG_GAMEPLAY_PICKING_MUST_GO;
    }
    // The queue is cleared before IssueOrder, so a cast the unit then refuses has still lost its
    // waiting orders.
    caster.queuedOrders.Clear();
    return caster.IssueOrder(OrderKind::Skill, point, targetId, &skill, OrderSubKind::Default) ? 0 : kCastNotTaken;
}

UseAnswer OrderUse(CMatch& match, int32_t slot, CUnit& unit, int32_t index, bool isItem, CSkillInstance** aim) {
    if (CannotAct(unit)) return UseAnswer::CannotAct;
    CSkillInstance* use = nullptr;
    if (!isItem) {
        // An index outside the skill list, whether negative or at its size, yields Nothing.
        if (index < 0 || static_cast<size_t>(index) >= unit.skills.size()) return UseAnswer::Nothing;
        use = unit.skills[static_cast<size_t>(index)];
    } else {
        // Only a hero uses its items.
        if (!unit.record || !(unit.record->flags & UF_HERO)) return UseAnswer::Nothing;
        CInventoryItem* entry = unit.Item(index);
        if (!entry) return UseAnswer::Nothing;
        use = entry->useSkill;
        // A consumable item without a use skill is used up here at once, one at a time, through
        // the world; a non-consumable item without a skill falls through to Nothing below.
        if (!use && entry->record && entry->record->IsConsumable()) {
            match.World().ApplyItemUse(slot, unit.id, index, 1);
            return UseAnswer::Consumed;
        }
    }
    if (!use || !use->record) return UseAnswer::Nothing;
    // Levels waiting behind a cooldown count as learned: a skill at level 0 with 1 pending level
    // passes.
    if (use->level + use->pendingLevels < 1) return UseAnswer::NotLearned;
    const CSkillLevelRecord* level = use->LevelRecord();
    // With no level record, or with a cost of 0, the mana check is skipped.
    if (level && level->manaCost > 0 && unit.mana < level->manaCost) return UseAnswer::NoMana;
    const uint32_t flags = use->record->flags;
    if (!(flags & (CSkillRecord::kFlagActive | CSkillRecord::kFlagToggle))) return UseAnswer::Nothing;  // passive
    if (!use->IsReady()) return UseAnswer::NotReady;
    CGameCommandManager& commands = match.Commands();
    // A skill used without a target is cast on its owner, where it stands.
    const Vec3 self = unit.position;
    if (flags & CSkillRecord::kFlagActive) {
        // A nonzero skillWord2 sends the skill back through aim for OrderCast, and nothing is sent
        // here.
        if (use->record->skillWord2 != 0) {
            if (aim) *aim = use;
            return UseAnswer::Aim;
        }
        // The use runs when its record comes back, here as on every machine;
        // until then a second press sends nothing.
        if (use->useSent) return UseAnswer::Nothing;
        use->UpdateSecond(-1);
        if (!use->MayStart(self, -1)) return UseAnswer::Nothing;
        // useSent is set only when Build returns a record; if Build fails, the next press can try
        // again.
        if (commands.Build(CastSkillView{.casterIndex = static_cast<uint32_t>(use->id),
                                         .unitId = unit.id,
                                         .targetId = -1,
                                         .point = self,
                                         .ownerSlot = static_cast<uint32_t>(slot),
                                         .value = 1},
                           1))
            use->useSent = 1;
        // The item use is applied here whether or not Build made a record.
        if (isItem) match.World().ApplyItemUse(slot, unit.id, index, 1);
        return UseAnswer::Cast;
    }
    // A toggle switches on or off on every machine, this one too, when the
    // record with its flag comes back.
    if (use->useSent) return UseAnswer::Nothing;
    // The record carries the opposite of the present state: 1 asks to switch an inactive toggle on
    // and 0 an active one off; active itself is not changed here.
    const int32_t on = use->active ? 0 : 1;
    if (!use->MayStart(self, -1)) return UseAnswer::Nothing;
    if (commands.Build(CastSkillView{.casterIndex = static_cast<uint32_t>(use->id),
                                     .unitId = unit.id,
                                     .targetId = -1,
                                     .point = self,
                                     .ownerSlot = static_cast<uint32_t>(slot),
                                     .value = on},
                       1))
        use->useSent = 1;
    // Toggled is returned even when Build made no record.
    return UseAnswer::Toggled;
}

int32_t OrderItemMove(CMatch& match, int32_t slot, const ItemPlace& from, const ItemPlace& to, int32_t checkPlace) {
    int32_t taken = -1;
    // A move into storage skips every check here and goes straight to MoveMatchItem.
    if (!to.storage) {
        CWorldObject* object = match.World().GetObjectById(to.id);
        CInventoryItem* item = ContainerItem(match, from.id, from.storage ? 1 : 0, from.place);
        // A missing target object, a target that is not a unit, or no item at the source gives
        // kItemNotMoved.
        if (!object || !object->IsUnit() || !item) return kItemNotMoved;
        // When a hero rearranges its own places, CanAcquireItem's refusal is ignored, but any
        // place it found is still used.
        const bool ownPlaces = !from.storage && from.id == to.id;
        if (const int32_t code = static_cast<CUnit*>(object)->CanAcquireItem(*item, checkPlace, &taken);
            code != -1 && !ownPlaces)
            return code;
    }
    // When to.place is -1, the place CanAcquireItem found is used; for a move into storage, taken
    // stays -1 and MoveMatchItem receives -1.
    const int32_t place = to.place >= 0 ? to.place : taken;
    return MoveMatchItem(match, slot, from.id, from.storage ? 1 : 0, to.id, to.storage ? 1 : 0, from.place, place, 1)
               ? 0
               : kItemNotMoved;
}

int OrderItemHandOver(CMatch&, CUnit& holder, int32_t place, CWorldObject& target) {
    // The queue is cleared even if IssueOrder then refuses the chase; the item's place goes along
    // as the last argument of the Item sub-kind order.
    holder.queuedOrders.Clear();
    return holder.IssueOrder(OrderKind::Chase, target.position, target.id, nullptr, OrderSubKind::Item, 0, place);
}
