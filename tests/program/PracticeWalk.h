// A player's way on from the lobby into a practice match of the local test
// server, through the client's real window: open a practice room, start it,
// take the first hero and start the match once it has loaded. Shared by the
// whole-program walk and the benchmark that plays the match in a real window.
#pragma once

#include <vector>

#include "tests/program/LobbyWalk.h"

// The practice room, before and after its match.
extern const std::vector<PixelProbe> kPracticeRoomProbes;
// The match: the main panel's grey in the bottom left.
extern const std::vector<PixelProbe> kMatchProbes;

// From the lobby the walk has reached (CLobbyWalk::ToLobby) into the hero
// select, the first hero chosen and turning in the preview; its Look is
// called with "5-practice-room" and "6-hero-select".
bool HeroSelectFromLobby(CLobbyWalk& walk);
// From the lobby the walk has reached (CLobbyWalk::ToLobby) until the match
// shows; its Look is called with "5-practice-room" .. "7-loading". False
// with the walk's Failure when a screen did not show.
bool PracticeMatchFromLobby(CLobbyWalk& walk);
