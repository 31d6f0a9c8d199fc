/*
 * Builds the market screens' layout specs from the shared record helpers and adds them, with the
 * market textures and tunes, to packages. Each Layout function starts from one window and appends
 * children in drawing order, so backgrounds precede what lies over them and the labels on a check
 * button follow that button. Numbered controls come from loops whose coordinates are a start plus
 * a fixed pitch, and AddPlace lays out one card place. AddMarketLayouts and AddMarketMedia stop
 * adding at the first failure and return 0, otherwise 1.
 */
#include "tools/MarketLayouts.h"

#include <string>

#include "platform/GfxTypes.h"
#include "tools/ChatLayouts.h"
#include "tools/DdsWriter.h"
#include "tools/LoginLayouts.h"
#include "tools/PackageWriter.h"
#include "tools/SampleCards.h"
#include "tools/UiLayouts.h"

namespace {

// Appends the decimal number with no separator: ("ID_STATIC_ITEM_", 3) gives "ID_STATIC_ITEM_3".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// A card place: its check button under the icon, name and data texts, which
// let a click through to it.
void AddPlace(std::vector<LayoutRecordSpec>& c, const char* button, const char* name, const char* icon,
              const char* data, int n, float x, float y) {
    // The 96 x 120 button frames the place; the 64-wide icon sits 16 in from each side, and the
    // name and data rows at 72 and 92 end at 108, inside the button's height.
    c.push_back(CheckButtonRecord(Numbered(button, n), x, y, 96, 120, {}, false, kCheckedFrame));
    c.push_back(LabelOnButton(Numbered(icon, n), x + 16, y + 4, 64, 64));
    c.push_back(LabelOnButton(Numbered(name, n), x, y + 72, 96, 16));
    c.push_back(LabelOnButton(Numbered(data, n), x, y + 92, 96, 16));
}

}  // namespace

LayoutFileSpec ShopLayout() {
    LayoutFileSpec spec = WindowLayout("WND_SHOP", 0, 0, 1024, 768);
    auto& c = spec.children;
    // The backgrounds first, so that the places lie over them.
    c.push_back(StaticRecord("ID_STATIC_SHOP_BACK", 10, 40, 620, 300));
    c.push_back(StaticRecord("ID_STATIC_INVEN_BACK", 10, 380, 1004, 150));
    c.push_back(StaticRecord("ID_STATIC_COMBO_BACK", 640, 40, 374, 300));
    c.push_back(StaticRecord("ID_STATIC_CASH_BACK", 640, 540, 374, 60));
    c.push_back(StaticRecord("ID_STATIC_TITLE_LEFT", 10, 10, 300, 20, "Shop"));
    c.push_back(StaticRecord("ID_STATIC_TITLE_RIGHT", 640, 10, 300, 20));
    // Six shop places 102 apart: the sixth starts at 14 + 510 = 524 and ends at 620, inside the
    // shop ground's 10..630.
    for (int n = 1; n <= 6; ++n)
        AddPlace(c, "ID_CHECKBUTTON_SHOP_ITEM", "ID_STATIC_SHOP_ITEM_NAME", "ID_STATIC_SHOP_ITEM",
                 "ID_STATIC_SHOP_ITEM_DATA", n, 14.0f + 102.0f * static_cast<float>(n - 1), 120);
    // Nine inventory places at the same pitch: the ninth spans 830..926, inside the inventory
    // ground's 10..1014.
    for (int n = 1; n <= 9; ++n)
        AddPlace(c, "ID_CHECKBUTTON_INVEN_ITEM", "ID_STATIC_INVEN_ITEM_NAME", "ID_STATIC_INVEN_ITEM",
                 "ID_STATIC_INVEN_ITEM_DATA", n, 14.0f + 102.0f * static_cast<float>(n - 1), 400);
    // The second group chooses the kind of a combination opened next.
    const char* categories[] = {"Cards", "Heroes", "Items", "Special", "Hero combo", "Jewel combo"};
    // Category buttons at a pitch of 100 from 14; n counts from 1, so n = 6 reads categories[5]
    // and places its button at 514.
    for (int n = 1; n <= 6; ++n)
        c.push_back(CheckButtonRecord(Numbered("ID_CHBUTTON_SHOP_CATEGORY", n), 14.0f + 100.0f * (n - 1), 50, 96, 24,
                                      categories[n - 1], false, kCheckedFrame));
    c.push_back(CheckButtonRecord("ID_CHBUTTON_INVEN_CATEGORY1", 14, 350, 120, 24, "Inventory", false, kCheckedFrame));
    // The page numbers between their "<" and ">" buttons, clear of both.
    c.push_back(StaticRecord("ID_STATIC_SHOP_PAGE", 294, 90, 72, 16));
    // The shop page at 294..366 leaves 4 units to the 90-wide "<" ending at 290 and to ">" at 370;
    // the inventory page at 494..566 sits the same way between 490 and 570.
    c.push_back(StaticRecord("ID_STATIC_INVEN_PAGE", 494, 354, 72, 16));
    const struct {
        const char* name;
        float x, y;
        const char* caption;
    } buttons[] = {
        {"ID_BUTTON_SHOP_PREV", 200, 86, "<"},      {"ID_BUTTON_SHOP_NEXT", 370, 86, ">"},
        {"ID_BUTTON_BUY", 520, 86, "Buy"},          {"ID_BUTTON_INVEN_PREV", 400, 350, "<"},
        {"ID_BUTTON_INVEN_NEXT", 570, 350, ">"},    {"ID_BUTTON_SHOP_MYINFO", 660, 700, "My info"},
        {"ID_BUTTON_SELL", 14, 540, "Sell"},        {"ID_BUTTON_DELETE", 114, 540, "Delete"},
        {"ID_BUTTON_USE", 214, 540, "Use"},         {"ID_BUTTON_SHOP_EXIT", 920, 700, "Exit"},
        {"ID_BUTTON_COMB", 314, 540, "Combine"},    {"ID_BUTTON_SEARCH", 620, 86, "Search"},
        {"ID_BUTTON_MYMARKET", 790, 700, "Market"},
    };
    // Every button in the table gets the same 90 x 26 size; only name, place and caption vary.
    for (const auto& b : buttons) c.push_back(ButtonRecord(b.name, b.x, b.y, 90, 26, b.caption));
    c.push_back(StaticRecord("ID_STATIC_MONEY_1", 650, 550, 200, 16));
    c.push_back(StaticRecord("ID_STATIC_MONEY_2", 650, 570, 200, 16));
    c.push_back(StaticRecord("ID_STATIC_CASH", 860, 550, 140, 16));
    c.push_back(ChatLogRecord(14, 580, 600, 110, 6));
    c.push_back(EditBoxRecord("ID_EDIT_CHAT", 14, 700, 600, 24));
    // The chat's addressees: the team's in yellow, a whisper's in pink, the
    // guild's in orange, all on a dark plate of their own.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_MESSAGE_TO", 14, 730, 200, 16), true));
    c.push_back(StaticRecord("ID_STATIC_HELP", 240, 730, 370, 16));
    return spec;
}

LayoutFileSpec CombineLayout() {
    // Child coordinates are relative to this window: the card grid's right edge at 360 fits inside
    // its width of 374.
    LayoutFileSpec spec = WindowLayout("WND_COMB", 640, 40, 374, 330);
    auto& c = spec.children;
    c.push_back(StaticRecord("ID_STATIC_TITLE", 10, 6, 300, 16));
    // A 3 x 3 grid: n = 9 gives column 2 and row 2 at (248, 214), so the last row ends at 304,
    // where the buttons start.
    for (int n = 1; n <= 9; ++n) {
        const float x = 8.0f + 120.0f * static_cast<float>((n - 1) % 3);
        const float y = 26.0f + 94.0f * static_cast<float>((n - 1) / 3);
        c.push_back(
            CheckButtonRecord(Numbered("ID_CHECKBUTTON_COMBI_ITEM", n), x, y, 112, 90, {}, false, kCheckedFrame));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_COMBI_ITEM", n), x + 30, y + 2, 48, 48));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_COMBI_ITEM_NAME", n), x, y + 52, 112, 16));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_COMBI_ITEM_DATA", n), x, y + 70, 112, 16));
    }
    // Below the last row of cards.
    c.push_back(ButtonRecord("ID_BUTTON_COMB", 170, 304, 90, 24, "Combine"));
    c.push_back(ButtonRecord("ID_BUTTON_CLOSE", 270, 304, 90, 24, "Close"));
    return spec;
}

LayoutFileSpec IsolationLayout() {
    LayoutFileSpec spec = WindowLayout("WND_ISOLATION", 380, 300, 260, 120);
    auto& c = spec.children;
    // Title, count box, help line and the two buttons stack downwards, the buttons ending at 108
    // inside the window's 120.
    c.push_back(StaticRecord("ID_STATIC_ITEM_ISOLATION", 10, 8, 240, 16, "How many?"));
    c.push_back(EditBoxRecord("ID_EDIT_ITEM_ISOLATION_COUNT", 10, 30, 240, 24));
    c.push_back(StaticRecord("ID_STATIC_HELP", 10, 58, 240, 16));
    c.push_back(ButtonRecord("ID_BUTTON_ITEM_ISOLATION_OK", 40, 84, 80, 24, "OK"));
    c.push_back(ButtonRecord("ID_BUTTON_ITEM_ISOLATION_CANCLE", 140, 84, 80, 24, "Cancel"));
    return spec;
}

LayoutFileSpec MarketLayout() {
    // Same window place and size as CombineLayout: 640, 40, 374 x 330.
    LayoutFileSpec spec = WindowLayout("WND_MARKET", 640, 40, 374, 330);
    auto& c = spec.children;
    c.push_back(StaticRecord("ID_STATIC_TITLE", 10, 6, 300, 16, "My listings"));
    c.push_back(StaticRecord("ID_STATIC_PRICE", 10, 30, 60, 16, "Price"));
    c.push_back(EditBoxRecord("ID_EDIT_PRICE", 80, 28, 120, 22));
    // The icon button spans 220..268; the level mark below sits 2 units inside it on every side.
    c.push_back(ButtonRecord("ID_BUTTON_ICON", 220, 26, 48, 48));
    // The card's level mark lies on its icon and lets a click through to it.
    c.push_back(LabelOnButton("ID_STATIC_LEVEL_ICON", 222, 28, 44, 44));
    c.push_back(StaticRecord("ID_STATIC_ITEMNAME_REGISTED", 10, 56, 200, 16));
    c.push_back(StaticRecord("ID_STATIC_NAME", 10, 84, 150, 16, "Card"));
    c.push_back(StaticRecord("ID_STATIC_WANTED", 200, 84, 150, 16, "Price"));
    // Five listing rows 34 apart, each 30 high: the fifth starts at 240 and ends at 270, above the
    // buttons at 290.
    for (int n = 1; n <= 5; ++n) {
        const float y = 104.0f + 34.0f * static_cast<float>(n - 1);
        c.push_back(CheckButtonRecord(Numbered("ID_CHECKBUTTON_BAR_", n), 8, y, 358, 30, {}, false, kCheckedFrame));
        // The row's columns run left to right without overlap: icon 10..38, level 42..72, name
        // 76..196, price 200..350, all inside the 8..366 bar.
        c.push_back(LabelOnButton(Numbered("ID_STATIC_ITEM_", n), 10, y + 1, 28, 28));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_LEVEL_", n), 42, y + 7, 30, 16));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_NAME_", n), 76, y + 7, 120, 16));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_WANTED_", n), 200, y + 7, 150, 16));
    }
    // Three 100-wide buttons 116 apart, the last ending at 352 inside the window's 374.
    c.push_back(ButtonRecord("ID_BUTTON_ACCEPT", 20, 290, 100, 26, "Register"));
    c.push_back(ButtonRecord("ID_BUTTON_CANCEL", 136, 290, 100, 26, "Withdraw"));
    c.push_back(ButtonRecord("ID_BUTTON_QUIT", 252, 290, 100, 26, "Close"));
    return spec;
}

LayoutFileSpec SearchLayout() {
    LayoutFileSpec spec = WindowLayout("WND_SEARCH", 380, 300, 260, 110);
    auto& c = spec.children;
    c.push_back(StaticRecord("ID_STATIC_TITLE", 10, 8, 240, 16, "Search"));
    c.push_back(StaticRecord("ID_STATIC_ITEMNAME", 10, 34, 60, 16, "Name"));
    c.push_back(EditBoxRecord("ID_EDIT_ITEMNAME", 76, 30, 174, 24));
    c.push_back(ButtonRecord("ID_BUTTON_SEARCH", 40, 72, 80, 24, "Search"));
    c.push_back(ButtonRecord("ID_BUTTON_CANCEL", 140, 72, 80, 24, "Cancel"));
    return spec;
}

LayoutFileSpec MyInfoLayout() {
    LayoutFileSpec spec = WindowLayout("WND_MYINFO", 0, 0, 1024, 768);
    auto& c = spec.children;
    // The preview first, so that the card's texts lie over it.
    c.push_back(StaticRecord("ID_STATIC_DETAIL", 620, 20, 384, 300));
    const char* labels[] = {"ID_STATIC_MYINFO_PLAYER",  "ID_STATIC_MYINFO_LEVEL",     "ID_STATIC_MYINFO_BATTLE",
                            "ID_STATIC_MYINFO_DISGRADE", "ID_STATIC_MYINFO_HEROCHA", "ID_STATIC_MYINFO_HIDDENCHR",
                            "ID_STATIC_MYINFO_GUILD"};
    for (int i = 0; i < 7; ++i) c.push_back(StaticRecord(labels[i], 620, 330.0f + 20.0f * i, 380, 16));
    c.push_back(GaugeRecord("ID_PROGRESS_XP", 620, 480, 300, 16, 4));
    // The shell shares the gauge's rectangle and comes after it, so it is drawn over the bar.
    c.push_back(StaticRecord("ID_STATIC_GAUGESHELL", 620, 480, 300, 16));
    // The experience text starts at 930, to the right of the gauge's 620..920.
    c.push_back(StaticRecord("ID_STATIC_EXP", 930, 480, 70, 16));
    // The heroes of each side: the Light's and the Darkness's.
    c.push_back(CheckButtonRecord("ID_CHECKBUTTON_TAB_L", 20, 20, 100, 24, "Light", false, kCheckedFrame));
    c.push_back(CheckButtonRecord("ID_CHECKBUTTON_TAB_D", 130, 20, 100, 24, "Darkness", false, kCheckedFrame));
    // The hero buttons show the portraits in their own colours (untinted).
    auto card = [&c](const std::string& name, float x, float y, float side) {
        LayoutRecordSpec button = ButtonRecord(name, x, y, side, side);
        Tint(button, 1.0f, 1.0f, 1.0f);
        c.push_back(button);
    };
    // 21 hero buttons in three rows of seven, 80 wide at a pitch of 84 and numbered from 0: i = 20
    // is column 6, row 2, at (524, 222).
    for (int i = 0; i < 21; ++i)
        card(Numbered("ID_BUTTON_CHA_", i), 20.0f + 84.0f * static_cast<float>(i % 7),
             54.0f + 84.0f * static_cast<float>(i / 7), 80);
    // Twelve smaller buttons, 44 wide at a pitch of 48, in one row at 320 and numbered from 0: the
    // last, 11, spans 548..592.
    for (int i = 0; i < 12; ++i) card(Numbered("ID_BUTTON_HIDDENCHA_", i), 20.0f + 48.0f * static_cast<float>(i), 320, 44);
    c.push_back(ButtonRecord("ID_BUTTON_SHOP", 800, 700, 90, 30, "Shop"));
    c.push_back(ButtonRecord("ID_BUTTON_BACK", 910, 700, 90, 30, "Back"));
    c.push_back(ChatLogRecord(20, 400, 580, 280, 16));
    c.push_back(EditBoxRecord("ID_EDIT_CHAT", 20, 700, 580, 24));
    // The chat's addressees: the team's in yellow, a whisper's in pink, the
    // guild's in orange, all on a dark plate of their own.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_MESSAGE_TO", 20, 682, 200, 16), true));
    c.push_back(StaticRecord("ID_STATIC_HELP", 20, 730, 580, 16));
    return spec;
}

int AddMarketLayouts(CPackageWriter& layouts) {
    const struct {
        const char* name;
        LayoutFileSpec (*make)();
    } files[] = {{"SHOP.DUI", &ShopLayout},
                 {"COMB.DUI", &CombineLayout},
                 {"ISOLATION.DUI", &IsolationLayout},
                 {"MARKET.DUI", &MarketLayout},
                 {"SEARCH.DUI", &SearchLayout},
                 {"MYINFO.DUI", &MyInfoLayout}};
    // Each file is built and added in table order; the first Add that fails returns 0 and leaves
    // the later files out.
    for (const auto& f : files)
        if (!layouts.Add(f.name, BuildLayout(f.make()), false)) return 0;
    return 1;
}

int AddMarketMedia(CPackageWriter& textures) {
    const struct {
        const char* name;
        uint32_t argb;
    } images[] = {
        {"CRA.DDS", 0xFFE0C020u},          {"CRAP.DDS", 0xFF603030u},
        {"OUTSHOP_TAILS.DDS", 0xFF20A0E0u}, {"OUTSHOP_TAILS2.DDS", 0xFFE02080u},
        {"OUTSHOP_TAILS3.DDS", 0xFF80E020u}, {"OUTSHOP_SOLDOUT.DDS", 0xC0000000u},
        {sample_cards::kCardIcon, 0xFF3060C0u}, {sample_cards::kJewelIcon, 0xFF30C0A0u},
    };
    bool ok = true;
    // Each image becomes a 32 x 32 texture of one ARGB colour; once ok is false, && skips every
    // later Add, the tunes included.
    for (const auto& image : images)
        ok = ok && textures.Add(image.name, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 32, 32, image.argb)) != 0;
    ok = ok && textures.Add("BGM-MARKET.OGG", SampleTune(523.0)) != 0;
    ok = ok && textures.Add("BGM-MYBOX.OGG", SampleTune(587.0)) != 0;
    return ok ? 1 : 0;
}
