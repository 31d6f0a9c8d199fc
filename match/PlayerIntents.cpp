#include "match/PlayerIntents.h"

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "match/Match.h"
#include "match/MatchItems.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/SkillLearning.h"
#include "world/Unit.h"

using match_rules::kBuyForUnit;
using match_rules::kBuyToStorage;
using match_rules::ValidSlot;

int32_t OrderPurchase(CMatch& match, int32_t slot, CItemData& item, bool forUnit, CWorldObject* shown) {
    CPlayerSlot* player = ValidSlot(slot) ? &match.Session().slots[static_cast<size_t>(slot)] : nullptr;
    if (!player) return kPurchaseNotSent;
    // Eleven is the last count that still leaves a storage place free.
    constexpr uint32_t kStorageLimit = 11;
    if (!forUnit && player->itemCount > kStorageLimit) return MSG_ITEM_BUY_FULL_INVENTORY;
    const int32_t price = ItemPrice(item);
    if (static_cast<int64_t>(player->gold) - price < 0) return MSG_ITEM_BUY_NOT_MONEY;
    int32_t unitId = 0xFFFF;
    if (forUnit) {
        if (!shown || shown->owner != slot) return MSG_ITEM_CHECK_NOT_GIVE;
        if (!shown->IsUnit()) return MSG_ITEM_CHECK_NOT_HERO;
        CInventoryItem probe;
        probe.record = &item;
        probe.recordId = item.id;
        int32_t place = -1;
        if (const int32_t code = static_cast<CUnit*>(shown)->CanAcquireItem(probe, -1, &place); code != -1)
            return code;
        unitId = shown->id;
    }
    if (!match.Commands().BuildBuyItem(static_cast<uint32_t>(slot), 0xFF, unitId,
                                       forUnit ? kBuyForUnit : kBuyToStorage, item.id, 1))
        return kPurchaseNotSent;
    player->SpendGold(price);
    return 0;
}

int OrderSkillPoint(CMatch& match, int32_t slot, CUnit& unit, int32_t skillIndex) {
    if (!LearnSkill(unit, skillIndex)) return 0;
    return match.Commands().BuildSkillSlotAction(static_cast<uint32_t>(slot), unit.id,
                                                 static_cast<uint32_t>(skillIndex), 1) != nullptr;
}
