// POSIX implementation of the game's file access. See File.h.
#include "platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/NewFile.h"

namespace platform {
namespace {

// lstat is used here, so a dangling link counts as existing and is never matched by case to
// another entry.
bool PathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Finds the entry of a folder that equals name ignoring ASCII case; the
// smallest such name when several differ only in case.
bool FindNoCase(const std::string& folder, std::string_view name, std::string* found) {
    // An empty folder means the current one. For "A.Txt" with both "a.txt" and "A.TXT" present,
    // the byte-smallest "A.TXT" wins, whatever order readdir gives.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool ok = false;
    while (dirent* e = ::readdir(dir)) {
        if (EqualsNoCase(e->d_name, name)) {
            if (!ok || std::string_view(e->d_name) < *found) *found = e->d_name;
            ok = true;
        }
    }
    ::closedir(dir);
    return ok;
}

// Kernel pseudo file systems are told apart by the type that statfs reports; a folder statfs
// cannot read counts as an ordinary one.
bool KernelView(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case BPF_FS_MAGIC:
            return true;
        default:
            return false;
    }
}

// stat follows links, so the type tests of the callers see what a link points at.
struct stat* StatOf(std::string_view gamePath, struct stat* st) {
    std::string p = HostPath(gamePath);
    return ::stat(p.c_str(), st) == 0 ? st : nullptr;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters fold; every other byte, including the bytes of multibyte text, must
        // match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string HostPath(std::string_view gamePath) {
    std::string out;
    out.reserve(gamePath.size() + 2);
    size_t i = 0;
    if (!gamePath.empty() && (gamePath[0] == '/' || gamePath[0] == '\\')) {
        out.push_back('/');
        i = 1;
    }
    bool unresolved = false;  // once a component is missing, the rest cannot exist
    // The loop runs up to i == size so that the component after the last separator is handled;
    // doubled or trailing separators give empty components, which are dropped.
    while (i <= gamePath.size()) {
        size_t j = i;
        while (j < gamePath.size() && gamePath[j] != '/' && gamePath[j] != '\\') ++j;
        std::string_view comp = gamePath.substr(i, j - i);
        if (!comp.empty()) {
            size_t baseLen = out.size();
            if (!out.empty() && out.back() != '/') out.push_back('/');
            size_t compAt = out.size();
            out.append(comp.data(), comp.size());
            // "." and ".." are kept as spelled. A folder is scanned only when the exact spelling
            // is missing: "Data\\mesh" with folders data/Mesh becomes "data/Mesh" after two scans.
            if (!unresolved && comp != "." && comp != ".." && !PathExists(out)) {
                // baseLen was taken before the separator was added, so this is the path resolved
                // so far ("/" for a root component), or "." for a relative first component.
                std::string folder = baseLen == 0 ? std::string(".") : out.substr(0, baseLen);
                std::string match;
                if (FindNoCase(folder, comp, &match)) {
                    out.resize(compAt);
                    out.append(match);
                } else {
                    // Once a component is missing, the later ones are appended unchecked, because
                    // nothing can exist under a missing folder.
                    unresolved = true;
                }
            }
        }
        i = j + 1;
    }
    if (out.empty() && !gamePath.empty()) out.push_back('.');
    return out;
}

bool FileExists(std::string_view gamePath) {
    struct stat st;
    return StatOf(gamePath, &st) && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view gamePath) {
    struct stat st;
    return StatOf(gamePath, &st) && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view gamePath) {
    struct stat st;
    if (!StatOf(gamePath, &st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool DeleteFile(std::string_view gamePath) {
    return ::unlink(HostPath(gamePath).c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    return ::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

bool CreateFolder(std::string_view gamePath) {
    std::string p = HostPath(gamePath);
    if (::mkdir(p.c_str(), 0755) == 0) return true;
    // mkdir also reports EEXIST when a file is in the way, so success then needs the name to be a
    // folder.
    return errno == EEXIST && FolderExists(gamePath);
}

bool CreateFolders(std::string_view gamePath) {
    std::string p = HostPath(gamePath);
    // The loop starts at 1 so the root "/" of an absolute path is never made; "a/b/c" tries "a",
    // then "a/b", then "a/b/c".
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    // EEXIST can come from a file, so the last step checks that the full path is really a folder.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FolderEntry> ListFolder(std::string_view gamePath) {
    std::vector<FolderEntry> entries;
    std::string folder = HostPath(gamePath);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string full = folder + "/" + e->d_name;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) continue;  // raced away
        const bool isLink = S_ISLNK(st.st_mode);
        // lstat only tells whether the entry is a link; stat then fills st with the target's
        // details, and a link whose target is gone is left out.
        if (isLink && ::stat(full.c_str(), &st) != 0) continue;  // a dangling link
        FolderEntry fe;
        fe.name = e->d_name;
        fe.isLink = isLink;
        fe.device = static_cast<uint64_t>(st.st_dev);
        fe.inode = static_cast<uint64_t>(st.st_ino);
        fe.isFolder = S_ISDIR(st.st_mode);
        fe.isFile = S_ISREG(st.st_mode);
        fe.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        // statfs follows links, so a link to a kernel folder is marked as well.
        fe.isKernelView = fe.isFolder && KernelView(full);
        entries.push_back(std::move(fe));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::string RealPath(std::string_view gamePath, uint64_t* device, uint64_t* inode) {
    const std::string host = HostPath(gamePath);
    // An empty host path means the current folder; realpath allocates its result with malloc, so
    // it is freed once copied.
    char* real = ::realpath(host.empty() ? "." : host.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    std::free(real);
    struct stat st;
    if (::stat(result.c_str(), &st) != 0) return std::string();
    if (device) *device = static_cast<uint64_t>(st.st_dev);
    if (inode) *inode = static_cast<uint64_t>(st.st_ino);
    return result;
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the count it returns.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableFolder() {
    std::string p = ExecutablePath();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string WorkingFolder() {
    char buf[PATH_MAX];
    // If getcwd fails, "." stands for the current folder.
    if (!::getcwd(buf, sizeof(buf))) return std::string(".");
    return buf;
}

bool SetWorkingFolder(std::string_view gamePath) {
    return ::chdir(HostPath(gamePath).c_str()) == 0;
}

bool ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& out) {
    out.clear();
    File f;
    if (!f.Open(gamePath, File::Mode::Read)) return false;
    // The size is read once. A file that shrinks during the read ends the loop at end of file and
    // the vector is trimmed to what came; a file that grows is read only up to this size.
    int64_t size = f.Size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < out.size()) {
        size_t done = 0;
        if (!f.Read(out.data() + got, out.size() - got, &done)) return false;
        if (done == 0) break;
        got += done;
    }
    out.resize(got);
    return true;
}

bool WriteWholeFile(std::string_view gamePath, const void* data, size_t size) {
    File f;
    if (!f.Open(gamePath, File::Mode::Write)) return false;
    size_t done = 0;
    // Success needs every byte to be written; a write that stops partway leaves the file truncated
    // and short.
    return f.Write(data, size, &done) && done == size;
}

bool ReplaceWholeFile(std::string_view gamePath, const void* data, size_t size) {
    const std::string path = HostPath(gamePath);
    std::string temp;
    if (!WriteTemporaryBeside(path, data, size, &temp)) return false;
    // The rename replaces the file in one step, so a reader never sees a half-written file.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // errno is saved across the unlink so the caller sees why the rename failed, not how the
        // clean-up went.
        const int why = errno;
        ::unlink(temp.c_str());
        errno = why;
        return false;
    }
    return true;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
    // For name "a.ini" the entry is the prefix, "a.ini", "." and six letters or digits; stem is
    // the index just past that dot, and the length must be stem + 6.
    const size_t stem = kTemporaryPrefix.size() + name.size() + 1;
    if (entry.size() != stem + 6 || entry.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
        entry.substr(kTemporaryPrefix.size(), name.size()) != name || entry[stem - 1] != '.')
        return false;
    for (char c : entry.substr(stem))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

File::~File() { Close(); }

// The source is left at -1, so only one of the two objects ever closes the descriptor.
File::File(File&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool File::Open(std::string_view gamePath, Mode mode) {
    // Any earlier descriptor is closed first, so a failed Open always leaves the object closed.
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case Mode::ReadWrite: flags |= O_RDWR; break;
        case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    std::string p = HostPath(gamePath);
    // Opened without waiting: a FIFO named like a game file would otherwise
    // block the open (and the program with it) until some writer came. Only
    // regular files are game files; the rest fail with errno ENOTSUP.
    int fd = ::open(p.c_str(), flags | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ENXIO) errno = ENOTSUP;  // a FIFO opened for writing with no reader
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st starts zeroed, so when fstat fails the error is ENOTSUP rather than EISDIR.
        const int why = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
        ::close(fd);
        errno = why;
        return false;
    }
    // Reads and writes of a regular file wait as usual.
    const int status = ::fcntl(fd, F_GETFL);
    // If the blocking mode cannot be restored, the file is closed rather than kept in non-blocking
    // mode.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void File::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool File::Read(void* buffer, size_t size, size_t* done) {
    size_t got = 0;
    // The loop retries on EINTR and on short reads until size bytes or end of file; a closed File
    // gives false with *done at 0.
    while (m_fd >= 0 && got < size) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (done) *done = got;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (done) *done = got;
    return m_fd >= 0;
}

bool File::Write(const void* data, size_t size, size_t* done) {
    size_t put = 0;
    // EINTR is retried; any other error stops the loop, and the false result carries the count
    // written so far.
    while (m_fd >= 0 && put < size) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(data) + put, size - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        put += static_cast<size_t>(n);
    }
    if (done) *done = put;
    return m_fd >= 0 && put == size;
}

bool File::Seek(int64_t offset, Origin origin) {
    if (m_fd < 0) return false;
    int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    // A negative result from lseek, such as an offset before the start, makes the seek fail.
    return ::lseek(m_fd, static_cast<off_t>(offset), whence) >= 0;
}

int64_t File::Tell() const {
    if (m_fd < 0) return -1;
    return static_cast<int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

int64_t File::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Flush waits for the data to reach the storage device through fsync, not just the kernel's
// buffers.
bool File::Flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

}  // namespace platform
