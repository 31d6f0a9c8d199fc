#include "tests/program/PracticeWalk.h"

#include "tools/LobbyLayouts.h"
#include "tools/RoomLayouts.h"

const std::vector<PixelProbe> kPracticeRoomProbes = {{{512, 384}, 0x1A334D}, {{900, 100}, 0xFFFFFF}};
const std::vector<PixelProbe> kMatchProbes = {{{5, 700}, 0xD9D9D9}};

bool HeroSelectFromLobby(CLobbyWalk& walk) {
    // A practice room, its start, the hero select.
    if (!walk.Click(LobbyLayout(), "ID_BUTTON_PRACTICE") || !walk.WaitForScreen("practice room", kPracticeRoomProbes))
        return false;
    walk.LookAt("5-practice-room");
    if (!walk.Click(WaitRoomLayout(), "ID_BUTTON_START")) return false;
    const LayoutFileSpec heroes = HeroSelectLayout();
    WindowPoint firstHero;
    // Without the control the click fails and names it.
    if (!ControlPoint(heroes, "ID_BUTTON_CHAR_0", 0.5f, &firstHero)) return walk.Click(heroes, "ID_BUTTON_CHAR_0");
    // The first card's middle: the Night Blade's portrait ground (its race's
    // crimson darkened) under the chosen card's green tint.
    if (!walk.WaitForScreen("hero select", {{firstHero, 0x44140D}, {{512, 384}, 0xFFFFFF}}) ||
        !walk.Click(heroes, "ID_BUTTON_CHAR_0"))
        return false;
    walk.LookAt("6-hero-select");
    return true;
}

bool PracticeMatchFromLobby(CLobbyWalk& walk) {
    if (!HeroSelectFromLobby(walk) || !walk.Click(HeroSelectLayout(), "ID_BUTTON_OK")) return false;

    // Loading until its gauge is full, then Space starts the match.
    if (!walk.WaitForScreen("loading", {{{512, 384}, 0x2060C0}, {{700, 738}, 0x1ACC1A}})) return false;
    walk.LookAt("7-loading");
    return walk.Key("space") && walk.WaitForScreen("match", kMatchProbes);
}
