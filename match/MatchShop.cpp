/*
 * Keeps the shop's restock clocks and builds its category lists from the loaded map. Advance adds
 * the frame's seconds to each listed item that is still short of its restock time, and reads Ready
 * through Elapsed, which counts an id it has never seen as 0. Finish and Reset write the same
 * clock map directly. Entries flattens the categories and the player's own item records into the
 * list Advance expects, and FillShopFromMap replaces the categories that Entries reads.
 */
#include "match/MatchShop.h"

#include <algorithm>

#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "world/ZEMMap.h"

float CShopRestock::RestockTime(const CItemData& entry) {
    const float seconds = entry.RestockSeconds();
    // The comparison is false for NaN, so a NaN time comes back as 0 and the item counts as ready.
    return seconds > 0 ? seconds : 0.0f;
}

float CShopRestock::Elapsed(const CItemData& entry) const {
    const auto it = m_elapsed.find(entry.id);
    return it == m_elapsed.end() ? 0.0f : it->second;
}

void CShopRestock::Advance(float dt, const std::vector<const CItemData*>& entries) {
    if (m_allRestocked) return;
    bool running = false;
    std::vector<uint32_t> moved;
    for (const CItemData* entry : entries) {
        if (!entry || RestockTime(*entry) <= 0 || Ready(*entry)) continue;
        // An item listed in two categories moves on once per call: with dt 0.5 and its id listed
        // twice, its clock gains 0.5, not 1.
        if (std::find(moved.begin(), moved.end(), entry->id) != moved.end()) continue;
        moved.push_back(entry->id);
        m_elapsed[entry->id] += dt;
        running = true;
    }
    // Once a call finds nothing left running, every later Advance returns at once until Reset,
    // whatever entries it is given.
    if (!running) m_allRestocked = true;
}

// max keeps a clock that is already past its time instead of pulling it back.
void CShopRestock::Finish(const CItemData& entry) { m_elapsed[entry.id] = std::max(Elapsed(entry), RestockTime(entry)); }

void CShopRestock::Reset() {
    m_elapsed.clear();
    m_allRestocked = false;
}

std::vector<const CItemData*> ItemShop::Entries(const std::vector<CGameDataRecord*>* own) const {
    std::vector<const CItemData*> entries;
    for (const std::vector<CItemData*>& category : categories) entries.insert(entries.end(), category.begin(), category.end());
    // Only item-category records are taken from the player's list; null records and those of other
    // categories are skipped.
    if (own)
        for (const CGameDataRecord* record : *own)
            if (record && record->category == CAT_ITEM) entries.push_back(static_cast<const CItemData*>(record));
    return entries;
}

void FillShopFromMap(const CZEMMap& map, ItemShop& shop) {
    shop.categories.clear();
    if (!map.itemGroups.empty()) {
        for (const std::vector<CGameDataRecord*>& list : map.itemGroups.front()) {
            std::vector<CItemData*>& category = shop.categories.emplace_back();
            // The map's reader resolved the ids in the item category only.
            for (CGameDataRecord* record : list) category.push_back(static_cast<CItemData*>(record));
        }
    }
    // A map with fewer lists is padded with empty categories; one with more keeps them all, since
    // the resize only ever grows the list here.
    if (shop.categories.size() < kShopCategories) shop.categories.resize(kShopCategories);
}
