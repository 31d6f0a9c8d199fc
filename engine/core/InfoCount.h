// The counts of "GAMEINFO.DAT" (LOGO_COUNT, the map lists' *_MAPCOUNT,
// FONT_COUNT), read and bounded in one place: each one is a number of entries
// the start makes one by one, and the file comes with patches, so a count past
// its bound is a damaged file, refused before anything is made for it.
#pragma once

class CMessageTable;

struct InfoCountLimits {
    // Far above what a game folder lists, small enough that the start makes
    // them at once.
    static constexpr int kLogos = 16;
    static constexpr int kMapsPerList = 256;
    static constexpr int kFonts = 64;
};

// The count under key: 0 when the key is absent or holds no number, as atoi
// reads it. 1 when it lies in 0..max; 0 with error 10000 (the damaged data
// file's message for "GAMEINFO.DAT", then the key, its value and the range)
// otherwise.
int ReadInfoCount(const CMessageTable& info, const char* key, int max, int* count);
