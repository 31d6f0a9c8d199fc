// The play screen's input modes that the HUD windows read or set, by name:
// the windows ask the play screen through their host interfaces and do not
// see the screen itself. The play screen's own numbers are checked against
// these where the hosts are implemented (PlayWindowHost.cpp).
#pragma once

struct HudInputMode {
    enum : int {
        NORMAL = 0,
        DRAG = 2,
        ITEM = 3,
        CHAT = 5,
        COMBINATION = 8,
        UI_ONLY = 10,
    };
};
