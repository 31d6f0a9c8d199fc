/*
 * Writes a downloaded file through a part file in the partial folder, and renames it over its
 * target only after the byte count and MD5 match. Open creates the folder and opens the part.
 * Write appends the bytes, digests them and keeps the first four. Commit or Discard then ends the
 * part, and the destructor discards one that is still open. The free functions name, create and
 * clear the partial folder that all parts share.
 */
#include "patcher/PartFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/NameHash.h"

namespace {
constexpr const char* kPartialFolder = ".QORPatch:partial";
}

std::string PartialFolder(const std::string& gameFolder) { return gameFolder + "/" + kPartialFolder; }

std::string PartialPath(const std::string& gameFolder, const std::string& targetHostPath, const char* suffix) {
    char name[16];
    // The 32-bit hash is printed as eight upper-case hex digits, so every part name is eight
    // characters plus the suffix.
    std::snprintf(name, sizeof(name), "%08X", platform::NameHash(targetHostPath));
    return PartialFolder(gameFolder) + "/" + name + suffix;
}

bool MakePartialFolder(const std::string& gameFolder) {
    // An existing folder counts as success; errno is read only when mkdir failed, because || stops
    // at the first true operand.
    return ::mkdir(PartialFolder(gameFolder).c_str(), 0755) == 0 || errno == EEXIST;
}

// rmdir fails on a folder that still holds entries, which limits this to the empty case; its
// result is ignored.
void RemoveEmptyPartialFolder(const std::string& gameFolder) { ::rmdir(PartialFolder(gameFolder).c_str()); }

void RemovePartialFolder(const std::string& gameFolder) {
    const std::string folder = PartialFolder(gameFolder);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // Every entry except . and .. is unlinked, because the rmdir below needs the folder
            // empty.
            if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

CPartFile::CPartFile(std::string targetHostPath, const std::string& gameFolder)
    : m_target(std::move(targetHostPath)),
      m_gameFolder(gameFolder),
      m_partPath(PartialPath(gameFolder, m_target, ".part")) {}

CPartFile::~CPartFile() { Discard(); }

bool CPartFile::Open() {
    // A part still open from an earlier Open is removed first, and the count and digest restart,
    // so calling Open again begins afresh.
    Discard();
    m_written = 0;
    m_md5 = std::make_unique<CBackgroundMd5>();
    // errno is saved at once, before any other call can change it.
    if (!MakePartialFolder(m_gameFolder)) {
        m_error = errno;
        return false;
    }
    m_open = m_file.Open(m_partPath, platform::File::Mode::Write);
    if (!m_open) m_error = errno;
    return m_open;
}

bool CPartFile::Write(const void* data, size_t size) {
    if (!m_open) return false;
    // Keeps the first 4 bytes of the stream across writes of any size: writes of 1 and then 10
    // bytes copy 1 byte and then 3.
    if (m_written < sizeof(m_head)) {
        size_t n = std::min(size, sizeof(m_head) - static_cast<size_t>(m_written));
        std::memcpy(m_head + m_written, data, n);
    }
    size_t done = 0;
    if (!m_file.Write(data, size, &done) || done != size) {
        m_error = errno;
        return false;
    }
    // The digest is updated only after the bytes reach the file, so it covers exactly what was
    // written.
    m_md5->Update(data, size);
    m_written += size;
    return true;
}

CPartFile::CommitResult CPartFile::Commit(uint64_t size, const uint8_t* md5, int forcedMode) {
    if (!m_open) return CommitResult::IoError;
    // Closed, not synced: a killed run cannot leave half a file, since the
    // rename comes only after the last write; and a rename over an existing
    // file makes ext4 (auto_da_alloc) write the data first. A sync per file
    // would halve the download rate.
    m_file.Close();
    // m_open goes false before any check, so a later Discard or the destructor will not unlink a
    // part that has been renamed.
    m_open = false;
    uint8_t digest[16];
    m_md5->Final(digest);
    m_md5.reset();
    // A null md5 means only the size is compared, as for the downloads outside the list.
    if (m_written != size || (md5 && std::memcmp(digest, md5, 16) != 0)) {
        ::unlink(m_partPath.c_str());
        return CommitResult::Mismatch;
    }
    struct stat st;
    mode_t mode;
    // The mode comes from forcedMode first, then from the existing target's permission bits, and
    // otherwise from the first bytes.
    if (forcedMode >= 0) {
        mode = static_cast<mode_t>(forcedMode);
    } else if (::stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        static const uint8_t kElf[4] = {0x7F, 'E', 'L', 'F'};
        // m_head holds only what was written, so each test first checks m_written: a 1-byte file
        // is never taken for a program.
        bool program = (m_written >= 4 && std::memcmp(m_head, kElf, 4) == 0) ||
                       (m_written >= 2 && m_head[0] == '#' && m_head[1] == '!');
        mode = program ? 0755 : 0644;
    }
    // chmod comes before rename so the target never appears with the part's creation mode; a
    // failure of either step removes the part.
    if (::chmod(m_partPath.c_str(), mode) != 0 || ::rename(m_partPath.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        ::unlink(m_partPath.c_str());
        return CommitResult::IoError;
    }
    return CommitResult::Ok;
}

void CPartFile::Discard() {
    if (m_open) {
        m_file.Close();
        m_open = false;
        m_md5.reset();
        ::unlink(m_partPath.c_str());
    }
}
