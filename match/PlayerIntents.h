// What a player asks of the match on the own machine: each intent checks
// what the player may do, sends the record that tells every machine, and
// takes at once the part the own machine takes first. The screen's input and
// the test harness both go through here, so a rule has one place.
#pragma once

#include <cstdint>

class CItemData;
class CMatch;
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
