// The play resources of the sample game folder: the HUD and marker textures,
// the level, race, class and disabled-state icons, the pinned panel textures,
// the level-up, aura and water-footprint effects, the click-marker models, the
// sounds and the six name lists. Small solid pictures and short tones: enough
// for every member to load and show; the ground marker is a ring, and the
// match's end shows a banner with its word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPackageWriter;

// The banners of a match's end: the word ("VICTORY" or "DEFEAT") in its ink
// on a dark ground inside a rim of the same ink.
constexpr uint32_t kEndBannerWidth = 256, kEndBannerHeight = 64;
constexpr uint32_t kVictoryInk = 0xFFF0C830u, kDefeatInk = 0xFFE04040u;

// The names of the six text lists, in load order, with their sample lines.
struct SampleTextList {
    const char* name;
    std::vector<std::string> lines;
};
std::vector<SampleTextList> SamplePlayTextLists();

// The plate of a leave grade (0, a clean record, to 6), as 0xAARRGGBB.
uint32_t LeaveGradeTint(uint32_t grade);

// The textures, effects, models and sounds; the text lists go to textLists
// (stored without a digest, as every text file).
int AddSamplePlayResources(CPackageWriter& package, CPackageWriter& textLists);

// A ring of one colour on a clear ground, side x side texels (0xAARRGGBB, top
// row first), whose clear texels carry the ring's colour so that filtering
// leaves no dark fringe: the ground marker's picture. The band runs from
// inner to 0.94 of the half side.
std::vector<uint32_t> RingPicture(uint32_t side, uint32_t argb, float inner = 0.78f);

// A rim of one colour, width texels wide, around a clear middle, side x
// side texels: a picture stretched over an icon that leaves the icon seen.
std::vector<uint32_t> RimPicture(uint32_t side, uint32_t argb, uint32_t width);

// "SELECT_OVER.DDS", stretched over a shop item under the pointer: a light
// rim two texels wide around a clear middle, where the item's icon shows.
constexpr uint32_t kHoverFrameSide = 32;
std::vector<uint32_t> HoverFramePicture();

// Rims drawn over icons as well: "SELECT_SKILL.DDS" over the shop's chosen
// item (and the players' list's ready marks), green; "ITEM_FRAME.DDS" around
// a card's picture, white, which the card's level tints.
constexpr const char* kChosenFrame = "SELECT_SKILL.DDS";
constexpr const char* kLevelFrame = "ITEM_FRAME.DDS";

// "PLAY_MAIN4_ALPHA.DDS", the glow that pulses over every skill slot: white
// (the pulse tints it), clear in the middle and faint at the rim, so the
// icon, its key letter and its cool-down read at the pulse's brightest.
constexpr uint32_t kSkillGlowSide = 32;
std::vector<uint32_t> SkillGlowPicture();
