// The sample game folder's map: 2 x 2 patches with hills, a blocked ridge
// with a gap (its corners become way-points), the start areas "Team1" and
// "Team2", water on one patch, one blend layer in its side file, and the
// water frames and minimap hero icon that play needs beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/MapWriter.h"

class CPackageWriter;

constexpr const char* kSampleMap = "VALLEY.DRM";
constexpr const char* kSampleMapSide = "VALLEY.DRT";
constexpr const char* kSampleMinimapIcon = "MINIMAP_HERO.DDS";
// The picture the loading screen shows while the map loads, one colour all over.
constexpr const char* kSampleMapLoadingPicture = "VALLEY_LOADING.DDS";
constexpr uint32_t kSampleMapLoadingColour = 0xFF2060C0u;
constexpr int kSampleWaterFrames = 45;
// The lords appear at this game time at their altars, the towers of these
// ids (the Light's lord's first), march on the other base and meet, and the
// fall of one ends the match. Twelve minutes are two of the play screen's
// six-minute halves of day and night: whichever half a match starts in, a
// whole night has passed before the lords come.
constexpr float kSampleLordTime = 720.0f;
constexpr int32_t kLordAltarIds[2] = {60, 61};

MapDescription SampleMapDescription();
// The map file of a description with the sample map's placed objects (the
// towers, trees, creeps, potion and altars) in its object list; empty when
// it could not be written.
std::vector<uint8_t> WriteSampleMap(MapDescription description);
// The map, its side file, the ground texture, the 45 "WATER%02d.DDS" frames and the minimap hero icon.
bool AddSampleMap(CPackageWriter& package);
