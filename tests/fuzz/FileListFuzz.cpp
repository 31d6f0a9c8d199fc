// The patch server's "FILELIST.DAT": any bytes are refused or read, never
// more, and a list read names no file twice.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "patcher/FileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFileList list;
    std::string badName;
    if (list.Parse(data, size, &badName) == CFileList::ParseError::None) {
        // Each name a file of its own: no two the same when the file layer folds their case.
        std::set<std::string> folded;
        for (const auto& [key, entry] : list.Files()) {
            (void)key;
            if (!CFileList::IsSafeName(entry.name) || entry.name.size() > CFileList::kMaxNameLength) __builtin_trap();
            std::string lower = entry.name;
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (!folded.insert(lower).second) __builtin_trap();
        }
    }
    return 0;
}
