// The world half of a match's loading: on the map just loaded, the players'
// heroes with their starting items, the lords' time and spots, the players'
// records and the item combinations linked, and the shop stocked from the map. The loading screen
// runs it on its job thread; the harness and the tests run the same.
#pragma once

#include <functional>

#include "world/GameMode.h"

class CMatch;

struct MatchSetup {
    // The loading screen's game mode (a replay names its heroes itself).
    GameMode gameMode = GameMode::Online;
    // A room's match: its members name the heroes.
    bool network = false;
    // Called after each hero is made (the loading gauge moves a point).
    std::function<void()> heroMade;
};

// 0 with the error report set when a hero or a record cannot be made.
int BuildMatch(const MatchSetup& setup, CMatch& match);
