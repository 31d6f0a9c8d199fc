// The item tooltip's colours and values, the cool-down atlas cell and the
// count badge's place.
#include "screens/game/ItemTooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "tests/fixtures/SampleTexts.h"
#include "world/ItemData.h"

namespace {

// Builds a test item: kind holds the grade, and itemWord slots 1, 2 and 3 take price, required
// level and stack size, the order each case passes them in.
std::unique_ptr<CItemData> Item(uint32_t grade, uint32_t price, uint32_t stack, uint32_t level) {
    auto made = std::make_unique<CItemData>();
    CItemData& item = *made;
    item.text = "Sword";
    item.itemText2 = "Sharp.";
    item.kind = grade;
    item.itemWord[1] = price;
    item.itemWord[2] = level;
    item.itemWord[3] = stack;
    return made;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ItemTooltip, ColoursValuesAndHelpLines) {
    SampleTexts texts;
    struct Case {
        const char* what;
        uint32_t grade, price, stack, level;
        int buying;
        int32_t count, gold;
        const char* nameColour;
        const char* priceColour;
        int32_t value;
        int helpLine;  // 0 none, 1 buy, 2 inventory
    };
    // A buying row's price turns red when gold falls short (100 against 500) and yellow when it
    // covers it. The sale rows' expected values fit price divided by stack, times count, times
    // 0.9. For example, 100 / 10 × 3 × 0.9 = 27, and a stack of 0 is taken as 1, giving 90. A
    // negative count keeps the raw price and shows neither help line.
    const Case cases[] = {
        {"unaffordable grade 3", 3, 500, 1, 1, 1, 0, 100, "/C=ffffff", "/C=ff0000", 500, 1},
        {"affordable grade 1", 1, 500, 1, 1, 1, 0, 500, "/C=ff99ff", "/C=ffff00", 500, 1},
        {"sale of a 100-gold item", 2, 100, 1, 1, 0, 1, 0, "/C=0000ff", "/C=ffff00", 90, 2},
        {"part of a grade-0 stack", 0, 100, 10, 1, 0, 3, 0, "/C=ffff00", "/C=ffff00", 27, 2},
        {"a stack size of 0 counts as 1", 0, 100, 0, 1, 0, 1, 0, "/C=ffff00", "/C=ffff00", 90, 2},
        {"a grade past 4 is white", 9, 100, 1, 1, 0, 0, 0, "/C=ffffff", "/C=ffff00", 100, 2},
        {"a negative count adds no help", 4, 100, 1, 1, 0, -1, 0, "/C=ff00ff", "/C=ffff00", 100, 0},
    };
    // Each case checks three things: the name comes inside its grade's colour tag, the value
    // inside its price colour tag, and at most the one expected help line appears.
    for (const Case& c : cases) {
        const std::string text = BuildItemTooltip(*Item(c.grade, c.price, c.stack, c.level), c.buying, c.count, c.gold);
        EXPECT_TRUE(Has(text, std::string("<") + c.nameColour + ">Sword")) << c.what << ": " << text;
        EXPECT_TRUE(Has(text, std::string("<") + c.priceColour + ">" + std::to_string(c.value))) << c.what << ": " << text;
        EXPECT_EQ(Has(text, GetMessageText(MSG_GAMEPLAY_SHOP_BUY_TOOLTIP)), c.helpLine == 1) << c.what;
        EXPECT_EQ(Has(text, GetMessageText(MSG_GAMEPLAY_INVEN_HELP_TOOLTIP)), c.helpLine == 2) << c.what;
    }
    // Only a required level of 1 goes without the level line; 0 shows it like any other.
    const std::string plain = BuildItemTooltip(*Item(1, 10, 1, 1), 1, 0, 100);
    // Level 0 and level 7 must both produce exactly the level-line format followed by the buy
    // help, and must differ from the level-1 text.
    for (uint32_t level : {0u, 7u}) {
        const std::string levelled = BuildItemTooltip(*Item(1, 10, 1, level), 1, 0, 100);
        EXPECT_EQ(levelled, FormatText(GetMessageText(MSG_GAMEPLAY_ITME_DESC_LIMIT_LEVEL), "/C=ff99ff", "Sword",
                                       "/C=ffff00", 10, "Sharp.", static_cast<int32_t>(level)) +
                                GetMessageText(MSG_GAMEPLAY_SHOP_BUY_TOOLTIP))
            << level;
        EXPECT_NE(levelled, plain);
    }
}

TEST(ItemTooltip, CooldownCellsAndTheBadgePlace) {
    struct Case {
        float elapsed, total;
        bool drawn;
        float u, v;
    };
    // The cooldown cell moves from 0 to 0.9 in u and v as elapsed nears total. 2.37 of 10 gives u
    // 0.3 and v 0.2. Elapsed past the total stays at the last cell, and negative elapsed stays at
    // the first. A zero or negative total is not drawn.
    const Case cases[] = {
        {0, 10, true, 0, 0},         {9.99f, 10, true, 0.9f, 0.9f}, {2.37f, 10, true, 0.3f, 0.2f},
        {50, 10, true, 0.9f, 0.9f},  {-3, 10, true, 0, 0},          {5, 0, false, 0, 0},
        {5, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        const CooldownCell cell = CooldownAtlasCell(c.elapsed, c.total);
        EXPECT_EQ(cell.drawn, c.drawn) << c.elapsed << "/" << c.total;
        EXPECT_NEAR(cell.u, c.u, 1e-5f) << c.elapsed;
        EXPECT_NEAR(cell.v, c.v, 1e-5f) << c.elapsed;
    }
    float x = 0, y = 0;
    // From an anchor of 100, 200 with sizes 32 and 40, the badge is expected at 121, 229.
    CountBadgePlace(100, 200, 32, 40, &x, &y);
    EXPECT_FLOAT_EQ(x, 121.0f);
    EXPECT_FLOAT_EQ(y, 229.0f);
}

}  // namespace
