// The play screen's bottom bar in the sample folder: "PLAY_MAIN.DUI" with
// every control the main panel binds, and its key-number textures.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/LayoutWriter.h"

class CPackageWriter;

// The panel's ground is 204 rows high at the screen's bottom; its window
// reaches kPanelClearTop clear rows higher.
constexpr float kPanelClearTop = 16;
LayoutFileSpec MainPanelLayout();
// "PLAY_MAIN.DUI".
int AddMainPanelLayouts(CPackageWriter& layouts);
// The statistics' ground with their names, the image of "ID_STATIC_ALL".
constexpr const char* kStatisticsPicture = "PANEL_STATISTICS.DDS";
// Its texels (ARGB, row by row, kStatisticsWidth x kStatisticsHeight): a dark
// ground under the values the panel writes in white or in its colours.
constexpr uint32_t kStatisticsWidth = 166, kStatisticsHeight = 110;
std::vector<uint32_t> StatisticsPictureTexels();
// The key strips the panel draws over the slots' top-left corners, a 16 x 16
// cell a slot: "KEYNUM1.DDS" for the five skills (Q, W, E, R, Z), "KEYNUM2.DDS"
// for the eight items (1 to 6, F1, F2). Each cell is clear but for a small
// dark tag with the key in white, so that the slot's icon shows around it.
constexpr uint32_t kKeyCell = 16;
std::vector<uint32_t> KeyStripTexels(bool items);
// "KEYNUM1.DDS", "KEYNUM2.DDS" and the statistics' ground.
int AddMainPanelTextures(CPackageWriter& textures);
