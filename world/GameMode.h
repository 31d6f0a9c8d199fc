// How a match is played, set by the screen that starts it.
#pragma once

#include <cstdint>

enum class GameMode : int32_t {
    Online = 0,      // a match from the waiting room
    SinglePlay = 1,  // on this machine alone, from the lobby
    Tutorial = 2,    // from the lobby; a mission script runs
    Replay = 3,      // playback of a recorded match
    Observer = 4,    // an online match whose local slot watches: no orders
};
