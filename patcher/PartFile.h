// A file that replaces a game file whole or not at all: the bytes go to a
// part file in the game folder's partial folder, and only a complete, checked
// file is renamed over the target. A killed run leaves at most a stray part,
// never half a file.
//
// The partial folder's name holds a ":", which no name of the file list may
// hold, so no listed file can ever be a part file or the folder, and no part
// can ever overwrite a listed file (a part beside its target, "X.part", was
// the listed file of that name).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "patcher/BackgroundMd5.h"
#include "platform/File.h"

// The partial folder of a game folder (an absolute host path).
std::string PartialFolder(const std::string& gameFolder);
// The name in the partial folder of a part of targetHostPath: a digest of
// the target's path (short whatever the target's name) and the suffix.
std::string PartialPath(const std::string& gameFolder, const std::string& targetHostPath, const char* suffix);
// Creates the partial folder; false (errno set) when it cannot be made.
bool MakePartialFolder(const std::string& gameFolder);
// Removes the partial folder when it is empty.
void RemoveEmptyPartialFolder(const std::string& gameFolder);
// Removes what a killed run left in the partial folder, and the folder.
void RemovePartialFolder(const std::string& gameFolder);

class CPartFile {
public:
    // The part of targetHostPath, in gameFolder's partial folder.
    CPartFile(std::string targetHostPath, const std::string& gameFolder);
    ~CPartFile();  // removes an uncommitted part
    CPartFile(const CPartFile&) = delete;
    CPartFile& operator=(const CPartFile&) = delete;

    bool Open();
    bool Write(const void* data, size_t size);
    uint64_t Written() const { return m_written; }
    const std::string& TargetPath() const { return m_target; }

    // Closes the part, checks its size and digest (md5 may be null:
    // size only), and renames it over the target. The target keeps its mode, or
    // gets forcedMode when that is not -1; a new program (ELF or "#!") becomes
    // executable. Anything but Ok removes the part.
    enum class CommitResult { Ok, Mismatch, IoError };
    CommitResult Commit(uint64_t size, const uint8_t* md5, int forcedMode = -1);
    void Discard();
    // The errno of the last failed Open, Write or Commit (IoError).
    int Error() const { return m_error; }

private:
    std::string m_target;
    std::string m_gameFolder;
    std::string m_partPath;
    platform::File m_file;
    uint64_t m_written = 0;
    uint8_t m_head[4] = {};
    std::unique_ptr<CBackgroundMd5> m_md5;  // digested as the bytes pass, so the check reads nothing twice
    bool m_open = false;
    int m_error = 0;
};
