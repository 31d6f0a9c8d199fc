// What the match's item shop sells: the loaded map's item groups, of which
// the first is the shop and its lists are the categories. An id the game data
// does not know is kept as an empty place, so the buttons stay where the map
// put them.
#pragma once

#include <cstddef>
#include <vector>

class CItemData;
class CZEMMap;

struct ItemShop {
    std::vector<std::vector<CItemData*>> categories;
};

// The categories the shop window pages through; the last is the player's own list.
constexpr size_t kShopCategories = 5;

// The shop of the map's group 0, its lists in the map's order, padded with
// empty categories up to kShopCategories; a map without groups sells nothing.
void FillShopFromMap(const CZEMMap& map, ItemShop& shop);
