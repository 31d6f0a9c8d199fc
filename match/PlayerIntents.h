// What a player asks of the match on the own machine: each intent checks
// what the player may do, sends the record that tells every machine, and
// takes at once the part the own machine takes first. The screen's input and
// the test harness both go through here, so a rule has one place.
#pragma once

#include <cstdint>

#include "platform/Math.h"
#include "commands/RecordViews.h"

class CCombatObject;
class CItemData;
class CMatch;
class CSkillInstance;
class CUnit;
class CWorldObject;

// A purchase of the shop, ordered on the buyer's own machine: the checks
// come first, then the CMD_BUY_ITEM record, and the buyer pays at once (the
// other machines take the price when the record runs). For a unit the
// item goes to the unit shown (null: none is), else into the slot's storage.
// 0 once ordered; else the message of the refusal, or kPurchaseNotSent
// when no record could be made. Nothing changes on a refusal.
constexpr int32_t kPurchaseNotSent = -1;
int32_t OrderPurchase(CMatch& match, int32_t slot, CItemData& item, bool forUnit, CWorldObject* shown);

// One skill point of the unit into its skill at the index: learned here at
// once (or counted pending while the skill cools down) and told to the other
// machines by CMD_SKILL_SLOT_ACTION. 0 when refused: no point left, no such
// skill, the skill at its last level, or no record could be made.
int OrderSkillPoint(CMatch& match, int32_t slot, CUnit& unit, int32_t skillIndex);

// ---- orders ----

enum class OrderAnswer {
    Given,      // the unit took it at once
    Queued,     // it waits behind the present order
    Declined,   // the unit itself refused it (the player's screen counts it given)
    Refused,    // stunned: no order reaches the unit
    QueueFull,  // queued, but twelve orders already wait
};
// How many orders may wait behind the present one.
constexpr int32_t kMaxQueuedOrders = 12;
// One order of the player for one unit of the selection. Queued, the order
// waits behind the present one when the unit is busy; an order given at
// once replaces what waited. Any order wakes the unit from idling.
OrderAnswer OrderUnit(CMatch& match, CCombatObject& unit, OrderKind kind, OrderSubKind subKind,
                      const platform::Vec3& point, int32_t targetId, bool queued);
// Stop: the unit stands and forgets what waited. 1 when the stop was sent.
int OrderStop(CMatch& match, CCombatObject& unit);
// Hold position where the unit stands; queued, a hold already last in the
// queue is not queued twice (Queued all the same).
OrderAnswer OrderHold(CMatch& match, CCombatObject& unit, bool queued);

// ---- skills and items used ----

// A skill aimed at a target object (targetId) or at the ground (-1, point):
// 0 once ordered; else the message of the refusal (ground that is blocked
// or unseen), or kCastNotTaken when the caster cannot act, the skill is not
// ready or the unit refused the order.
constexpr int32_t kCastNotTaken = -1;
int32_t OrderCast(CMatch& match, CUnit& caster, CSkillInstance& skill, const platform::Vec3& point,
                  int32_t targetId);

enum class UseAnswer {
    Nothing,     // nothing to use, passive, or the use is already on its way
    Consumed,    // an item without a skill used up at once
    Cast,        // an active skill cast on its owner
    Toggled,     // a toggle switched
    Aim,         // the skill needs a target: cast it with OrderCast
    CannotAct,   // the unit is stunned or its attacks are held
    NotLearned,  // no level of the skill yet
    NoMana,
    NotReady,    // cooling down
};
// A skill slot (isItem false) or an item place (true) of the unit used
// without a target. The skill that wants one is returned in aim.
UseAnswer OrderUse(CMatch& match, int32_t slot, CUnit& unit, int32_t index, bool isItem,
                   CSkillInstance** aim = nullptr);

// ---- items moved ----

// A place of an item: a hero's (its object id, place 0..7) or a player's
// storage (the slot, place 0..11).
struct ItemPlace {
    int32_t id;
    bool storage;
    int32_t place;
};
// An item moved by the player between a hero's places and the storage. To a
// hero the hero must be able to take it (checked at checkPlace, -1: any free
// place; a place of -1 is the free one found); the own holder rearranging
// its places is never refused. 0 once moved (the CMD_MOVE_ITEM record
// sent); else the message of the refusal, or kItemNotMoved when nothing or
// only a part of a stack moved.
constexpr int32_t kItemNotMoved = -1;
int32_t OrderItemMove(CMatch& match, int32_t slot, const ItemPlace& from, const ItemPlace& to,
                      int32_t checkPlace);
// The holder walks to the target to hand it the item of its place.
int OrderItemHandOver(CMatch& match, CUnit& holder, int32_t place, CWorldObject& target);
