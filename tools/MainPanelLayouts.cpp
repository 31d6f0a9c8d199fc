#include "tools/MainPanelLayouts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/GlyphPainter.h"
#include "tools/PackageWriter.h"
#include "tools/SampleMap.h"
#include "tools/UiLayouts.h"
#include "ui/UiTypes.h"
#include "world/ZEMMap.h"

namespace {
std::string Numbered(const char* format, int i) {
    char name[48];
    std::snprintf(name, sizeof name, format, i);
    return name;
}
}  // namespace

LayoutFileSpec MainPanelLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_MAIN", 0, 564 - kPanelClearTop, 1024, 204 + kPanelClearTop);
    // The HUD stays behind the windows it opens and outlives Esc: nothing would bring it back.
    spec.window.flags = UI_STAY_BEHIND;
    // The window's top rows are clear: the tip the match writes above the
    // panel while the hero waits for its revival stands in them, whole. The
    // panel's ground starts below them, and lets a click through to the panel.
    LayoutRecordSpec ground = LabelOnButton("ID_STATIC_GROUND", 0, 0, 1024, 204);
    std::copy(spec.window.colour, spec.window.colour + 4, ground.colour);
    spec.window.colour[3] = 0.0f;
    auto& c = spec.children;
    c.push_back(ground);
    // Left: the minimap with the sight overlay on top of it.
    c.push_back(StaticRecord("ID_STATIC_MINIMAP", 6, 8, 188, 188));
    c.push_back(StaticRecord("ID_STATIC_SIGHT", 6, 8, 188, 188));
    c.push_back(ButtonRecord("ID_BUTTON_NOTIFY", 196, 8, 24, 24, "!"));
    // The portrait, name, gauges and statistics of the shown object.
    // A button tints its picture with its colour: the portrait keeps its own.
    LayoutRecordSpec viewer = ButtonRecord("ID_BUTTON_VIEWER", 226, 36, 128, 128);
    Tint(viewer, 1.0f, 1.0f, 1.0f);
    c.push_back(viewer);
    c.push_back(StaticRecord("ID_STATIC_TITLE", 226, 8, 300, 24));
    // The name starts with the level in yellow: a dark plate of its own.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_CHARNAME", 360, 8, 200, 20), true));
    c.push_back(StaticRecord("ID_STATIC_CLASSNAME", 360, 28, 120, 18));
    c.push_back(StaticRecord("ID_STATIC_RACEICON", 486, 28, 18, 18));
    c.push_back(StaticRecord("ID_STATIC_STATICON", 508, 28, 18, 18));
    c.push_back(GaugeRecord("ID_PROGRESS_HP", 226, 168, 128, 10, 4));
    c.push_back(StaticRecord("ID_STATIC_HPBAR", 226, 166, 128, 14));
    c.push_back(GaugeRecord("ID_PROGRESS_MP", 226, 180, 128, 10, 4));
    c.push_back(StaticRecord("ID_STATIC_MANABAR", 226, 178, 128, 14));
    c.push_back(GaugeRecord("ID_PROGRESS_EXP", 226, 192, 128, 6, 2));
    c.push_back(StaticRecord("ID_STATIC_TIME", 226, 190, 128, 12));
    // The statistics' dark ground carries their names; the numbers stand
    // beside them in light letters, or in the colours the panel gives them.
    LayoutRecordSpec statistics = StaticRecord("ID_STATIC_ALL", 360, 50, 166, 110);
    statistics.hasImage = 1;
    statistics.image = kStatisticsPicture;
    c.push_back(statistics);
    const char* rows[] = {"ID_STATIC_ATTACK", "ID_STATIC_DEFENCE", "ID_STATIC_MOVE", "ID_STATIC_ATTACKSPEED",
                          "ID_STATIC_ATTACKRATE", "ID_STATIC_EVADERATE"};
    for (int i = 0; i < 6; ++i)
        c.push_back(LightLabel(StaticRecord(rows[i], 440, 52 + 18.0f * static_cast<float>(i), 50, 16), false));
    const char* bonuses[] = {"ID_STATIC_ATTACK_PLUS", "ID_STATIC_DEFENCE_PLUS", "ID_STATIC_MOVE_PLUS"};
    for (int i = 0; i < 3; ++i)
        c.push_back(LightLabel(StaticRecord(bonuses[i], 492, 52 + 18.0f * static_cast<float>(i), 34, 16), false));
    for (int i = 0; i < 7; ++i)
        c.push_back(StaticRecord(Numbered("ID_STATIC_BUFF_%d", i + 1), 360 + 24.0f * static_cast<float>(i), 164, 22, 22));
    // The army buttons share the statistics' place: one is shown or the other.
    for (int i = 0; i < 12; ++i)
        c.push_back(ButtonRecord(Numbered("ID_BUTTON_ARMY_%d", i + 1), 360 + 42.0f * static_cast<float>(i % 4),
                                 50 + 38.0f * static_cast<float>(i / 4), 40, 36));
    // Skills with their learn buttons and cool-down texts; a cool-down text
    // lets the pointer through to its skill's button.
    for (int i = 0; i < 5; ++i) {
        const float x = 540 + 46.0f * static_cast<float>(i);
        c.push_back(ButtonRecord(Numbered("ID_BUTTON_SKILL_%d", i + 1), x, 20, 44, 44));
        c.push_back(LabelOnButton(Numbered("ID_STATIC_SKILL_COOLTIME_%d", i + 1), x, 34, 44, 16));
        c.push_back(ButtonRecord(Numbered("ID_BUTTON_SKILL_POINT_%d", i + 1), x + 12, 4, 20, 14, "+"));
    }
    // The hero's items.
    for (int i = 0; i < 8; ++i)
        c.push_back(ButtonRecord(Numbered("ID_BUTTON_ITEM_%d", i + 1), 540 + 48.0f * static_cast<float>(i % 4),
                                 72 + 46.0f * static_cast<float>(i / 4), 44, 44));
    // The player's storage, clear of the last skill, and the combination buttons.
    for (int i = 0; i < 12; ++i)
        c.push_back(ButtonRecord(Numbered("ID_BUTTON_INVEN_ITEM_%d", i + 1),
                                 776 + 41.0f * static_cast<float>(i % 6), 20 + 44.0f * static_cast<float>(i / 6), 40,
                                 40));
    c.push_back(StaticRecord("ID_STATIC_GOLD", 776, 120, 120, 18));
    c.push_back(ButtonRecord("ID_BUTTON_COMBINATIONLIST", 740, 150, 80, 22, "Recipes"));
    c.push_back(ButtonRecord("ID_BUTTON_COMBINATION", 824, 150, 80, 22, "Combine"));
    c.push_back(ButtonRecord("ID_BUTTON_AUTO_COMBINATION", 908, 150, 80, 22, "Auto"));
    // Every control where it stands on the screen, below the clear rows.
    for (LayoutRecordSpec& control : c) control.rect[1] += kPanelClearTop;
    return spec;
}

int AddMainPanelLayouts(CPackageWriter& layouts) {
    return layouts.Add("PLAY_MAIN.DUI", BuildLayout(MainPanelLayout()), false) != 0 ? 1 : 0;
}

// The names of the six statistics, one a row as the panel places their numbers.
std::vector<uint32_t> StatisticsPictureTexels() {
    std::vector<uint32_t> argb(kStatisticsWidth * kStatisticsHeight, 0xFF20263Au);
    const char* names[] = {"ATTACK", "DEFENCE", "SPEED", "ATK SPEED", "HIT RATE", "EVASION"};
    for (int i = 0; i < 6; ++i)
        PaintText(argb, kStatisticsWidth, kStatisticsHeight, 4, 6 + 18 * i, names[i], 0xFFC8CCD8u);
    return argb;
}

std::vector<uint32_t> KeyStripTexels(bool items) {
    static const char* const kSkillKeys[] = {"Q", "W", "E", "R", "Z"};
    static const char* const kItemKeys[] = {"1", "2", "3", "4", "5", "6", "F1", "F2"};
    const char* const* keys = items ? kItemKeys : kSkillKeys;
    const uint32_t cells = items ? 8 : 5, width = kKeyCell * cells;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * kKeyCell, 0);
    for (uint32_t cell = 0; cell < cells; ++cell) {
        // The tag: the 5 x 7 letters with a pixel of dark ground around them.
        const int x0 = static_cast<int>(cell * kKeyCell) + 1, w = PaintedWidth(keys[cell]) + 2, h = 9;
        for (int y = 1; y < 1 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) argb[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = 0xE0182030u;
        PaintText(argb, width, kKeyCell, x0 + 1, 2, keys[cell], 0xFFFFFFFFu);
    }
    return argb;
}

namespace {
std::vector<uint8_t> StatisticsPicture() {
    return CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kStatisticsWidth, kStatisticsHeight,
                                StatisticsPictureTexels(), 0);
}
}  // namespace

int AddMainPanelTextures(CPackageWriter& textures) {
    if (!textures.Add(kStatisticsPicture, StatisticsPicture())) return 0;
    const bool ok = textures.Add("KEYNUM1.DDS", CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kKeyCell * 5, kKeyCell,
                                                                     KeyStripTexels(false))) != 0 &&
                    textures.Add("KEYNUM2.DDS", CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kKeyCell * 8, kKeyCell,
                                                                     KeyStripTexels(true))) != 0 &&
                    // The sample map's minimap picture: grass green.
                    textures.Add(CZEMMap::MinimapPictureName(kSampleMap), CDdsWriter::Solid(platform::FMT_A8R8G8B8, 128, 128,
                                                                                    0xFF3C7A2E)) != 0;
    return ok ? 1 : 0;
}
