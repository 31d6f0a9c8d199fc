/*
 * Builds the in-game menu layouts (options, game menu, player list, replay control and a
 * full-screen back for the lobby options) from the shared record helpers and adds them to a layout
 * package. Each function creates one window, tints it or sets its colour, and appends children in
 * drawing order with coordinates relative to that window. AddMenuLayouts adds the five files in
 * turn and returns 0 once any Add fails, skipping the rest.
 */
#include "tools/MenuLayouts.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"

LayoutFileSpec OptionsLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_CONFIG", 312, 184, 400, 400);
    Tint(spec.window, 0.25f, 0.3f, 0.35f);
    const char* sliders[] = {"ID_SLIDER_CONFIG_GAME",   "ID_SLIDER_CONFIG_SOUND1", "ID_SLIDER_CONFIG_SOUND2",
                             "ID_SLIDER_CONFIG_VIDEO1", "ID_SLIDER_CONFIG_VIDEO2", "ID_SLIDER_CONFIG_VIDEO3",
                             "ID_SLIDER_CONFIG_VIDEO4"};
    // Each setting named on its left, in white on the window's dark ground.
    const char* labels[] = {"Scroll speed", "Effects volume", "Music volume", "Brightness",
                            "Shadows",      "Effects",        "Sight"};
    const float white[4] = {1, 1, 1, 1};
    float y = 20;
    // Each slider and its label share a row; rows start at 20 and step 32, so the seventh is at
    // 212. labels is read with sliders' index, so both arrays must keep the same length and order.
    for (size_t i = 0; i < std::size(sliders); ++i) {
        // sliders[i] + 10 skips the 10 characters of "ID_SLIDER_": "ID_SLIDER_CONFIG_GAME" gives
        // "ID_STATIC_LABEL_CONFIG_GAME".
        LayoutRecordSpec label = StaticRecord(std::string("ID_STATIC_LABEL_") + (sliders[i] + 10), 20, y, 124, 16);
        label.part = StaticPart(labels[i], white, 0, 0, 0, 0);
        // Zero alpha makes the record's own colour fully transparent.
        label.colour[3] = 0.0f;
        spec.children.push_back(label);
        spec.children.push_back(SliderRecord(sliders[i], 150, y, 220, 16, 12));
        y += 32;
    }
    const char* rows[] = {"Life bars", "Voices", "Colours"};
    // Row labels at 252, 282 and 312 sit 2 below the check buttons of the same row, at 250, 280
    // and 310.
    for (int i = 0; i < 3; ++i) {
        LayoutRecordSpec label =
            StaticRecord(std::string("ID_STATIC_LABEL_ROW") + std::to_string(i + 1), 20, 252.0f + 30.0f * i, 124, 16);
        label.part = StaticPart(rows[i], white, 0, 0, 0, 0);
        label.colour[3] = 0.0f;
        spec.children.push_back(label);
    }
    const struct {
        const char* name;
        const char* caption;
        float x, y;
    } checks[] = {{"ID_CHECKBUTTON_LIFE_ON", "On", 150, 250},   {"ID_CHECKBUTTON_LIFE_OFF", "Off", 260, 250},
                  {"ID_CHECKBUTTON_SOUND_ON", "On", 150, 280},  {"ID_CHECKBUTTON_SOUND_OFF", "Off", 260, 280},
                  {"ID_CHECKBUTTON_16BIT", "16 bit", 150, 310}, {"ID_CHECKBUTTON_32BIT", "32 bit", 260, 310}};
    // Each box with its word a little way beside it, in white on the dark window.
    for (const auto& check : checks) {
        spec.children.push_back(CheckButtonRecord(check.name, check.x, check.y, 20, 20, {}, true, kCheckedBox));
        // check.name + 15 skips "ID_CHECKBUTTON_": "ID_CHECKBUTTON_LIFE_ON" gives
        // "ID_STATIC_LABEL_LIFE_ON". The caption starts 26 right of the 20-wide box, 6 units clear
        // of it.
        spec.children.push_back(LightLabel(StaticRecord(std::string("ID_STATIC_LABEL_") + (check.name + 15),
                                                        check.x + 26, check.y + 2, 70, 16, check.caption),
                                           false));
    }
    spec.children.push_back(ButtonRecord("ID_BUTTON_DEFAULT", 60, 350, 120, 32, "Default"));
    spec.children.push_back(ButtonRecord("ID_BUTTON_CLOSE", 220, 350, 120, 32, "Close"));
    return spec;
}

LayoutFileSpec GameMenuLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_MENU", 351, 177, 322, 414);
    // A deep blue that a screenshot finds.
    Tint(spec.window, 0.1f, 0.15f, 0.6f);
    const struct {
        const char* name;
        const char* caption;
        float y;
    } buttons[] = {{"ID_BUTTON_RETURN", "Back to the game", 30},
                   {"ID_BUTTON_PAUSE", "Pause", 85},
                   // Shown in the pause button's place while the match is paused.
                   {"ID_BUTTON_PAUSE_CANCEL", "Resume", 85},
                   {"ID_BUTTON_NOCONTEST", "No contest", 140},
                   {"ID_BUTTON_KEYS", "Keys", 195},
                   {"ID_BUTTON_GAMECONFIG", "Options", 250},
                   {"ID_BUTTON_QUIT", "Quit", 340}};
    // Buttons 240 wide at x = 41 leave 41 on each side of the 322-wide window.
    for (const auto& button : buttons) spec.children.push_back(ButtonRecord(button.name, 41, button.y, 240, 44, button.caption));
    return spec;
}

LayoutFileSpec PlayerRankLayout() {
    // Starting at x = 664, the 360-wide window ends at the 1024 edge.
    LayoutFileSpec spec = WindowLayout("WND_PLAY_PLAYER_RANK", 664, 0, 360, 300);
    Tint(spec.window, 0.12f, 0.12f, 0.12f);
    // Light letters on the dark window: the names' team colours read on it.
    spec.children.push_back(LightLabel(StaticRecord("ID_STATIC_TITLE", 10, 6, 340, 24, "Players"), false));
    // The three columns share one top and height: names 10..240, kills 246..296, resurrections
    // 300..350.
    spec.children.push_back(LightLabel(StaticRecord("ID_HERO_NAME", 10, 36, 230, 256), false));
    spec.children.push_back(LightLabel(StaticRecord("ID_HERO_KILL", 246, 36, 50, 256), false));
    spec.children.push_back(LightLabel(StaticRecord("ID_HERO_RESURRECTION", 300, 36, 50, 256), false));
    return spec;
}

LayoutFileSpec ReplayControlLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_REPLAY", 212, 40, 600, 96);
    Tint(spec.window, 0.2f, 0.2f, 0.25f);
    spec.children.push_back(LightLabel(StaticRecord("ID_STATIC_MAIN", 0, 0, 600, 20, "Replay"), false));
    spec.children.push_back(StaticRecord("ID_STATIC_TIME", 10, 24, 180, 20));
    spec.children.push_back(StaticRecord("ID_STATIC_SPEED", 200, 24, 120, 20));
    spec.children.push_back(GaugeRecord("ID_PROGRESS_PLAYGAUGE", 10, 48, 310, 12, 4));
    spec.children.push_back(ComboBoxRecord("ID_COMBO_PLAYERLIST", 340, 24, 250, 22, 22, 200, 12));
    const char* captions[] = {"||", ">>", "<<", "Opt", "Quit", "Menu"};
    // The 32-byte buffer holds the longest name, "ID_BUTTON_TYPE_6", with room over; buttons go 52
    // apart from 10, the sixth at 270, and take captions[i] in order.
    char name[32];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof(name), "ID_BUTTON_TYPE_%d", i + 1);
        spec.children.push_back(ButtonRecord(name, 10.0f + 52.0f * static_cast<float>(i), 66, 48, 24, captions[i]));
    }
    return spec;
}

LayoutFileSpec LobbyOptionBackLayout() {
    LayoutFileSpec spec = WindowLayout("WND_LOBBY_OPTION_BACK", 0, 0, 1024, 768);
    // Black at half alpha over the whole 1024 x 768 screen, with no children.
    spec.window.colour[0] = spec.window.colour[1] = spec.window.colour[2] = 0.0f;
    spec.window.colour[3] = 0.5f;
    return spec;
}

int AddMenuLayouts(CPackageWriter& layouts) {
    // Each later Add runs only while ok holds, so the first failure skips the files after it.
    bool ok = layouts.Add("PLAY_CONFIG.DUI", BuildLayout(OptionsLayout()), false) != 0;
    ok = ok && layouts.Add("PLAY_MENU.DUI", BuildLayout(GameMenuLayout()), false) != 0;
    ok = ok && layouts.Add("PLAY_PLAYER_RANK.DUI", BuildLayout(PlayerRankLayout()), false) != 0;
    ok = ok && layouts.Add("UI_PLAY_REPLAY.DUI", BuildLayout(ReplayControlLayout()), false) != 0;
    ok = ok && layouts.Add("LOBBY_OPTION_BACK.DUI", BuildLayout(LobbyOptionBackLayout()), false) != 0;
    return ok ? 1 : 0;
}
