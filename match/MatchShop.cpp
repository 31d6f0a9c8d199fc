#include "match/MatchShop.h"

#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "world/ZEMMap.h"

void FillShopFromMap(const CZEMMap& map, ItemShop& shop) {
    shop.categories.clear();
    if (!map.itemGroups.empty()) {
        for (const std::vector<CGameDataRecord*>& list : map.itemGroups.front()) {
            std::vector<CItemData*>& category = shop.categories.emplace_back();
            // The map's reader resolved the ids in the item category only.
            for (CGameDataRecord* record : list) category.push_back(static_cast<CItemData*>(record));
        }
    }
    if (shop.categories.size() < kShopCategories) shop.categories.resize(kShopCategories);
}
