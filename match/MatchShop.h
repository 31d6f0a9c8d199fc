// What the match's item shop sells: the loaded map's item groups, of which
// the first is the shop and its lists are the categories. An id the game data
// does not know is kept as an empty place, so the buttons stay where the map
// put them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CGameDataRecord;
class CItemData;
class CZEMMap;

// The shop's restock clocks of one match, one per item id: the player's own
// seconds (they run on while the match is paused) since the match began. An
// item with a restock time is sold once its clock has reached that time;
// one without is always ready.
class CShopRestock {
public:
    // The item's restock seconds; anything but a positive time (a damaged
    // record's NaN too) never restocks.
    static float RestockTime(const CItemData& entry);
    float Elapsed(const CItemData& entry) const;
    bool Ready(const CItemData& entry) const { return Elapsed(entry) >= RestockTime(entry); }
    // Every listed item that is still restocking moves on by dt (an id listed
    // twice once); when none was, the clocks stop for the rest of the match.
    void Advance(float dt, const std::vector<const CItemData*>& entries);
    // The item is ready at once (the tutorial's script gives it).
    void Finish(const CItemData& entry);
    bool AllRestocked() const { return m_allRestocked; }
    // A new match: every clock at 0.
    void Reset();

private:
    std::unordered_map<uint32_t, float> m_elapsed;
    bool m_allRestocked = false;
};

struct ItemShop {
    std::vector<std::vector<CItemData*>> categories;
    CShopRestock restock;
    // The items whose clocks run: every category's and the player's own list.
    std::vector<const CItemData*> Entries(const std::vector<CGameDataRecord*>* own) const;
};

// The categories the shop window pages through; the last is the player's own list.
constexpr size_t kShopCategories = 5;

// The shop of the map's group 0, its lists in the map's order, padded with
// empty categories up to kShopCategories; a map without groups sells nothing.
void FillShopFromMap(const CZEMMap& map, ItemShop& shop);
