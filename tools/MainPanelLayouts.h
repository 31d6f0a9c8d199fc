// The play screen's bottom bar in the sample folder: "PLAY_MAIN.DUI" with
// every control the main panel binds, and its key-number textures.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/LayoutWriter.h"

class CPackageWriter;

LayoutFileSpec MainPanelLayout();
// "PLAY_MAIN.DUI".
int AddMainPanelLayouts(CPackageWriter& layouts);
// The statistics' ground with their names, the image of "ID_STATIC_ALL".
constexpr const char* kStatisticsPicture = "PANEL_STATISTICS.DDS";
// Its texels (ARGB, row by row, kStatisticsWidth x kStatisticsHeight): a dark
// ground under the values the panel writes in white or in its colours.
constexpr uint32_t kStatisticsWidth = 166, kStatisticsHeight = 110;
std::vector<uint32_t> StatisticsPictureTexels();
// "KEYNUM1.DDS" (5 cells), "KEYNUM2.DDS" (8 cells) and the statistics' ground.
int AddMainPanelTextures(CPackageWriter& textures);
