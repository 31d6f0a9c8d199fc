// The layouts of the play screen's HUD strips for the sample game folder:
// the top bar ("PLAY_UPPER.DUI"), with every control the panel binds.
#pragma once

#include <cstdint>

#include "tools/LayoutWriter.h"

class CPackageWriter;

// The top bar's pictures: the count-down's ten-cell digit strip and its
// plate, the three warnings in words, and the sun and the moon.
constexpr const char* kTopBarDigitsPicture = "PLAY_UPPER_DIGITS.DDS";
constexpr const char* kTopBarTimerPicture = "PLAY_UPPER_TIMER.DDS";
constexpr const char* kTopBarWarningPictures[3] = {"PLAY_UPPER_WARNING1.DDS", "PLAY_UPPER_WARNING2.DDS",
                                                   "PLAY_UPPER_WARNING3.DDS"};
constexpr const char* kTopBarDayPicture = "PLAY_UPPER_DAY.DDS";
constexpr const char* kTopBarNightPicture = "PLAY_UPPER_NIGHT.DDS";
constexpr uint32_t kDigitWidth = 12, kDigitHeight = 20;
constexpr uint32_t kWarningWidth = 300, kWarningHeight = 16;
constexpr uint32_t kTimerGround = 0xFF181410u, kTimerInk = 0xFFF0D070u, kWarningInk = 0xFFFF6040u;
constexpr uint32_t kDayInk = 0xFFFF9830u, kNightInk = 0xFF8090F0u;

LayoutFileSpec TopBarLayout();
int AddHudLayouts(CPackageWriter& layouts);
// Adds the top bar's pictures to the textures package.
int AddHudTextures(CPackageWriter& textures);
