// The seats of a match: twelve player slots, the first half one team and the
// second half the other. Owners from kPlayerSlots on are the computer's.
#pragma once

#include <cstdint>

constexpr int32_t kPlayerSlots = 12;
constexpr int32_t kSlotsPerTeam = kPlayerSlots / 2;
