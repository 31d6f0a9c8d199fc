// The keys of one font of "GAMEINFO.DAT" (FONT<n>_NAME, _INDEX, _OUTLINE,
// _SIZE, _BOLD1, _BOLD2, _GAP1, _GAP2), read and bounded in one place: the
// font code multiplies and casts them, so a value past its range is refused
// here with its key named instead of overflowing there.
#pragma once

#include <cstdint>
#include <string>

class CMessageTable;

struct FontKeys {
    // Pixel sizes and emboldening strengths a font may have; far past any
    // screen's text, small enough that no glyph buffer or 26.6 value overflows.
    static constexpr int32_t kMaxSize = 256;
    static constexpr int32_t kMaxEmbolden = 64;
    // Extra pixels between characters, either way.
    static constexpr int32_t kMaxGap = 256;
    static constexpr int32_t kMaxFaceIndex = 0xFFFF;

    std::string name;
    int32_t faceIndex = 0;
    int32_t outlineMode = 0;
    int32_t size = 0;
    float bold1 = 0.0f, bold2 = 0.0f;
    int32_t gapNarrow = 0, gapWide = 0;
};

// Reads font n's keys from the information table. A key that is absent or
// holds no number counts 0, as before; a negative strength counts 0 (the font
// takes no emboldening). 1 when every value is in its range; 0 with error 10000
// naming the key, its value and the range otherwise.
int ReadFontKeys(const CMessageTable& info, int n, FontKeys* out);
