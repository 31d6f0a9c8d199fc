// New files beside others. See NewFile.h.
#include "platform/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/File.h"

namespace platform {

bool WriteTemporaryBeside(const std::string& path, const void* data, size_t size, std::string* temp) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *temp = folder + std::string(kTemporaryPrefix) + path.substr(folder.size()) + ".XXXXXX";
    int fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    size_t put = 0;
    while (ok && put < size) {
        ssize_t n = ::write(fd, static_cast<const char*>(data) + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n == 0) errno = ENOSPC;  // write(2) takes nothing only when no room is left
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    ok = ok && put == size && ::fsync(fd) == 0;
    int why = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        ::unlink(temp->c_str());
        errno = why;
    }
    return ok;
}

void RemoveTemporaryFiles(std::string_view folder) {
    for (const FolderEntry& e : ListFolder(folder)) {
        const std::string_view name = e.name;
        // The prefix, the name it was meant to become, "." and six letters or digits.
        if (e.isFolder || name.size() < kTemporaryPrefix.size() + 8 ||
            name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix)
            continue;
        const std::string_view meant = name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - 7);
        if (IsTemporaryNameOf(name, meant)) DeleteFile(std::string(folder) + "/" + e.name);
    }
}

namespace {

constexpr int kMostCopies = 10000;  // a folder so full of one name is a fault, not a wish

// The n-th name WriteNewWholeFile tries for path: path itself, then the
// counter before the extension (of the last component only), or before the
// given one when the path ends in it.
std::string CountedName(const std::string& path, int n, std::string_view extension = {}) {
    if (n == 1) return path;
    const size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (!extension.empty() && path.size() > extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        dot = path.size() - extension.size();
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        dot = path.size();
    return path.substr(0, dot) + "_" + std::to_string(n) + path.substr(dot);
}

// Gives the file at from the name to, failing with EEXIST when to is taken.
bool LinkNoReplace(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    // A file system without hard links (FAT, some network folders) still
    // renames without replacing.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The first free counted name for wanted, given to the file at from.
bool LinkFirstFree(const std::string& from, const std::string& wanted, std::string* chosen,
                   std::string_view extension = {}) {
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string name = CountedName(wanted, n, extension);
        if (LinkNoReplace(from, name)) {
            if (chosen) *chosen = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// The game path of a host path chosen beside gamePath: its folder as the caller gave it.
std::string BesideInGameForm(std::string_view gamePath, const std::string& hostPath, const std::string& chosen) {
    const size_t slash = hostPath.rfind('/') == std::string::npos ? 0 : hostPath.rfind('/') + 1;
    const size_t gameSlash = gamePath.find_last_of("/\\");
    const std::string_view folder =
        gameSlash == std::string_view::npos ? std::string_view() : gamePath.substr(0, gameSlash + 1);
    return std::string(folder) + chosen.substr(slash);
}

}  // namespace

std::string FreeNameFor(std::string_view gamePath) {
    const std::string path = HostPath(gamePath);
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string name = CountedName(path, n);
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        // A name that cannot be looked at (no folder there) is the write's to fail on.
        return errno == ENOENT ? BesideInGameForm(gamePath, path, name) : std::string(gamePath);
    }
    return std::string(gamePath);
}

bool LinkToFreeName(std::string_view existing, std::string_view wanted, std::string* linked,
                    std::string_view extension) {
    std::string chosen;
    if (!LinkFirstFree(HostPath(existing), HostPath(wanted), &chosen, extension)) return false;
    if (linked) *linked = chosen;
    return true;
}

bool WriteNewWholeFile(std::string_view gamePath, const void* data, size_t size, std::string* written) {
    const std::string path = HostPath(gamePath);
    std::string temp, chosen;
    if (!WriteTemporaryBeside(path, data, size, &temp)) return false;
    const bool ok = LinkFirstFree(temp, path, &chosen);
    const int why = errno;
    ::unlink(temp.c_str());  // its content lives on under the name chosen
    if (!ok) {
        errno = why;
        return false;
    }
    if (written) *written = BesideInGameForm(gamePath, path, chosen);
    return true;
}

}  // namespace platform
