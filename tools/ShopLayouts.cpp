/*
 * Builds the item shop and the combination list windows as layout specs and writes both into a
 * layout package. Each builder places its controls at fixed pitches, in rows and columns of the
 * window.
 */
#include "tools/ShopLayouts.h"

#include <string>

#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"

LayoutFileSpec ItemShopLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_MARKET", 0, 0, 300, 320);
    auto& c = spec.children;
    // The sample map's four shop lists (everything, consumables, equipment,
    // the rest) and the player's own list.
    const char* const tabs[] = {"All", "Use", "Gear", "More", "Mine"};
    // Tab i stands at x = 8 + 57·i and is 54 wide, so the fifth tab runs from 236 to 290, inside
    // the 300-wide window; because 54 is at least twice the height of 22, each caption is centred
    // on its tab.
    for (int i = 0; i < 5; ++i)
        c.push_back(CheckButtonRecord("ID_CHECKBUTTON_CATEGORY" + std::to_string(i + 1),
                                      8.0f + 57.0f * static_cast<float>(i), 8, 54, 22, tabs[i], false, kCheckedFrame));
    // Twelve items a page: four columns, three rows.
    for (int i = 0; i < 12; ++i)
        c.push_back(ButtonRecord("ID_BUTTON_ITEM" + std::to_string(i + 1), 20.0f + 68.0f * static_cast<float>(i % 4),
                                 44.0f + 60.0f * static_cast<float>(i / 4), 48, 48));
    // Item i sits at column i % 4 and row i / 4, so ID_BUTTON_ITEM7 is at (156, 104); the third
    // row ends at 164 + 48 = 212, above this paging row at 232.
    c.push_back(ButtonRecord("ID_BUTTON_PREV", 20, 232, 40, 22, "<"));
    c.push_back(StaticRecord("ID_STATIC_NUM", 70, 232, 60, 22));
    c.push_back(ButtonRecord("ID_BUTTON_NEXT", 140, 232, 40, 22, ">"));
    c.push_back(ButtonRecord("ID_BUTTON_BUY", 20, 274, 120, 32, "Buy"));
    c.push_back(ButtonRecord("ID_BUTTON_CANCLE", 160, 274, 120, 32, "Close"));
    return spec;
}

LayoutFileSpec CombineListLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_COM_LIST", 0, 0, 260, 300);
    auto& c = spec.children;
    c.push_back(ButtonRecord("ID_BUTTON_CLOSE", 232, 4, 24, 20, "X"));
    // A row: the result, then its ingredients.
    for (int r = 0; r < 5; ++r) {
        // Each row starts 46 lower than the one before: the fifth starts at 214 and ends at 254,
        // above the paging row at 266.
        const float y = 30.0f + 46.0f * static_cast<float>(r);
        c.push_back(StaticRecord("ID_STATIC_ITEM_COMBINATION" + std::to_string(r + 1), 10, y, 40, 40));
        // Ingredient i of a row stands at x = 70 + 46·i, so the fourth runs from 208 to 248 within
        // the 260-wide window; names carry the row, then the ingredient, e.g.
        // ID_STATIC_ITEM_SET2_3.
        for (int i = 0; i < 4; ++i)
            c.push_back(StaticRecord("ID_STATIC_ITEM_SET" + std::to_string(r + 1) + "_" + std::to_string(i + 1),
                                     70.0f + 46.0f * static_cast<float>(i), y, 40, 40));
    }
    c.push_back(ButtonRecord("ID_BUTTON_PREV_PAGE", 10, 266, 40, 22, "<"));
    c.push_back(StaticRecord("ID_STATIC_PAGE_COUNT", 55, 266, 60, 22));
    c.push_back(ButtonRecord("ID_BUTTON_NEXT_PAGE", 120, 266, 40, 22, ">"));
    c.push_back(ButtonRecord("ID_BUTTON_ALL", 170, 266, 80, 22, "All"));
    return spec;
}

int AddShopLayouts(CPackageWriter& layouts) {
    // Returns 1 only when both files were added; the && stops at the first failed Add, so
    // PLAY_COM_LIST.DUI is not written when PLAY_MARKET.DUI fails.
    return layouts.Add("PLAY_MARKET.DUI", BuildLayout(ItemShopLayout()), false) != 0 &&
                   layouts.Add("PLAY_COM_LIST.DUI", BuildLayout(CombineListLayout()), false) != 0
               ? 1
               : 0;
}
