/*
 * Describes two in-play windows as layout specs and stores them in a layouts package. One is a
 * framed unit tooltip; the other is a unit-info panel with controls at fixed coordinates, where
 * loops generate numbered families of statics. AddPlayInputLayouts builds each spec into layout
 * bytes and adds it without a digest.
 */
#include "tools/PlayInputLayouts.h"

#include <string>

#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"

LayoutFileSpec UnitTooltipLayout() { return FramedWindow("WND_PLAY_UNITID"); }

LayoutFileSpec UnitInfoLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_UNITINFO", 20, 120, 300, 400);
    auto& c = spec.children;
    c.push_back(StaticRecord("ID_STATIC_CHARFACE", 10, 10, 128, 128));
    // The name starts with the level in yellow: a dark plate of its own.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_CHARNAME", 150, 10, 140, 20), true));
    c.push_back(StaticRecord("ID_STATIC_STATICON", 150, 35, 24, 24));
    c.push_back(StaticRecord("ID_STATIC_RACEICON", 180, 35, 24, 24));
    c.push_back(StaticRecord("ID_STATIC_BAR_SHELL", 150, 65, 140, 40));
    c.push_back(GaugeRecord("ID_PROGRESS_HP", 152, 67, 136, 16, 4));
    c.push_back(GaugeRecord("ID_PROGRESS_MP", 152, 87, 136, 16, 4));
    // The number texts use the same rectangles as the HP and MP gauges above them.
    c.push_back(StaticRecord("ID_STATIC_HP_NUM", 152, 67, 136, 16));
    c.push_back(StaticRecord("ID_STATIC_MP_NUM", 152, 87, 136, 16));
    // There are nine ability rows, 18 apart from y 150, so the last is at y 294; only the first
    // six rows get a plus text. For example, i = 5 gives y 240 with "ID_STATIC_ABILITYNUM6" and
    // "ID_STATIC_ABILITY_PLUS6".
    for (int i = 0; i < 9; ++i) {
        const float y = 150.0f + static_cast<float>(i) * 18.0f;
        c.push_back(StaticRecord("ID_STATIC_ABILITYNUM" + std::to_string(i + 1), 100, y, 50, 16));
        if (i < 6) c.push_back(StaticRecord("ID_STATIC_ABILITY_PLUS" + std::to_string(i + 1), 155, y, 40, 16));
    }
    // There are seven buff icons 30 apart, from x 10 to x 190 at y 320, and then eight item slots
    // 34 apart, from x 10 to x 248 at y 355.
    for (int i = 0; i < 7; ++i)
        c.push_back(StaticRecord("ID_STATIC_BUFF" + std::to_string(i + 1), 10.0f + static_cast<float>(i) * 30.0f,
                                 320, 26, 26));
    for (int i = 0; i < 8; ++i)
        c.push_back(StaticRecord("ID_STATIC_ITEM" + std::to_string(i + 1), 10.0f + static_cast<float>(i) * 34.0f,
                                 355, 32, 32));
    c.push_back(ButtonRecord("ID_BUTTON_CLOSE", 270, 5, 24, 24, "X"));
    return spec;
}

int AddPlayInputLayouts(CPackageWriter& layouts) {
    // Because && short-circuits, the info layout is neither built nor added when the tooltip's Add
    // returns 0. The result is 1 only when both Add calls succeed.
    return layouts.Add("PLAY_UNITID.DUI", BuildLayout(UnitTooltipLayout()), false) != 0 &&
                   layouts.Add("PLAY_UNITINFO.DUI", BuildLayout(UnitInfoLayout()), false) != 0
               ? 1
               : 0;
}
