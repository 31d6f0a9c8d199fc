/*
 * Reads one font's settings from the message table under keys such as FONTn_NAME and FONTn_SIZE,
 * checking each number against its range. CFontKeyReader builds each key in a small buffer and
 * parses its value as a double. It then either stores the value or sets a data error naming the
 * key, its text and the range. ReadFontKeys stops at the first refused key and leaves its output
 * as it was.
 */
#include "engine/text/FontKeys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/text/FreeTypeFont.h"

namespace {

// The leading number of a value as atof reads it (0 for none), kept in double
// so that a huge one is seen before it narrows.
double Number(const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end == text ? 0.0 : v;
}

class CFontKeyReader {
public:
    CFontKeyReader(const CMessageTable& info, int n) : m_info(info), m_n(n) {}

    // Accepts v in [lo, hi + 1) and truncates it. Example: with lo 0 and hi 3, "3.9" gives 3,
    // while "4" and "-0.5" are refused; NaN fails every comparison and is refused.
    bool Int(const char* field, int32_t lo, int32_t hi, int32_t* out) {
        const double v = Number(Value(field));
        // Whole values only, as atoi read them: "12.7" is 12.
        if (!(v >= lo && v < static_cast<double>(hi) + 1.0)) return Refuse(field, lo, hi);
        *out = static_cast<int32_t>(v);
        return true;
    }

    // Values at or below 0 become 0; infinite, NaN or above kMaxEmbolden are refused.
    bool Strength(const char* field, float* out) {
        const double v = Number(Value(field));
        if (!std::isfinite(v) || v > FontKeys::kMaxEmbolden) return Refuse(field, 0, FontKeys::kMaxEmbolden);
        *out = v > 0 ? static_cast<float>(v) : 0.0f;
        return true;
    }

    const char* Value(const char* field) {
        std::snprintf(m_key, sizeof(m_key), "FONT%d_%s", m_n, field);
        return m_info.GetInfo(m_key);
    }

private:
    bool Refuse(const char* field, int32_t lo, int32_t hi) {
        // Value rebuilds m_key for this field and fetches the raw text, so the message shows
        // exactly what was read.
        const char* value = Value(field);
        ErrorReport().SetError(ERR_DATA, "GAMEINFO.DAT: %s = %s is out of range (%d to %d)", m_key, value, lo, hi);
        return false;
    }

    const CMessageTable& m_info;
    int m_n;
    char m_key[32] = {};
};

}  // namespace

int ReadFontKeys(const CMessageTable& info, int n, FontKeys* out) {
    CFontKeyReader keys(info, n);
    FontKeys k;
    k.name = keys.Value("NAME");
    // NAME is taken unchecked. The numbers are read in order, and the first refusal returns 0 with
    // *out untouched.
    if (!keys.Int("INDEX", 0, FontKeys::kMaxFaceIndex, &k.faceIndex) ||
        !keys.Int("OUTLINE", CFreeTypeFont::OUTLINE_NONE, CFreeTypeFont::OUTLINE_FULL, &k.outlineMode) ||
        !keys.Int("SIZE", 1, FontKeys::kMaxSize, &k.size) || !keys.Strength("BOLD1", &k.bold1) ||
        !keys.Strength("BOLD2", &k.bold2) || !keys.Int("GAP1", -FontKeys::kMaxGap, FontKeys::kMaxGap, &k.gapNarrow) ||
        !keys.Int("GAP2", -FontKeys::kMaxGap, FontKeys::kMaxGap, &k.gapWide))
        return 0;
    *out = std::move(k);
    return 1;
}
