// The figures of the sample heroes, one per race of the hero select's four
// open tabs and one for the heroes of no race, the creeps' and the towers' figures:
//   HERO_<n>.DRC  the model: mesh, the animation and the actions
//                 STAND, WALK, ATTACK, CAST, CHARGE, CORPSE, DEATH, REVIVE
//                 (0-7), the indexes the world and the hero select play
//   HERO_<n>.DRM  one skinned, two-sided box of 7 x 16 x 5 units standing on
//                 the origin, the hips' bone below the chest's
//   HERO_<n>.DDS  the race's colour with a pale head and a dark belt
//   HERO.DRA      the clip all of them share: sway, stride, blow, spell, fall,
//                 lying, getting up
// The size reads at the match camera's distance (some 40-60 pixels tall on a
// 1024 x 768 screen); the colours keep apart from the ground's greens, browns
// and greys so that a picture tells the hero from the map.
#pragma once

#include <cstdint>

class CPackageWriter;

constexpr float kSampleHeroWidth = 7.0f, kSampleHeroHeight = 16.0f, kSampleHeroDepth = 5.0f;

// The model of a hero by its race bits (0x100, 0x200, 0x400, 0x800 of the
// unit flags); another value gives the figure of no race.
const char* SampleHeroModel(uint32_t unitFlags);
// The body colour (ARGB) of that figure.
uint32_t SampleHeroColour(uint32_t unitFlags);

// The creeps' figure (CREEP.DRC and its files, as a hero's) and its colour.
const char* SampleCreepModel();
uint32_t SampleCreepColour();
// The towers' figure (TOWER.DRC and its files), in bone white.
const char* SampleTowerModel();

void AddSampleHeroModels(CPackageWriter& package);
