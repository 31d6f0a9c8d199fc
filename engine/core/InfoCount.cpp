/*
 * Reads one numeric key of the information table and accepts it only within 0..max.
 */
#include "engine/core/InfoCount.h"

#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageKeys.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"

int ReadInfoCount(const CMessageTable& info, const char* key, int max, int* count) {
    const char* value = info.GetInfo(key);
    char* end = nullptr;
    // Kept wide, so that a value past int is seen before it narrows.
    const long long n = std::strtoll(value, &end, 10);
    // No digits at all, as in the empty text an absent key gives, counts as 0 and is not an error.
    if (end == value) {
        *count = 0;
        return 1;
    }
    // A value of "300" with max 256 sets the error and leaves *count untouched.
    if (n < 0 || n > max) {
        ErrorReport().Set(ERR_DATA, FormatText(GetMessageText(MSG_ERROR_WRONG_DATA_FILE), "GAMEINFO.DAT") + "\n" +
                                        FormatText("%s = %s is out of range (0 to %d)", key, value, max));
        return 0;
    }
    *count = static_cast<int>(n);
    return 1;
}
