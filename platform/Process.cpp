// POSIX process services. See Process.h.
#include "platform/Process.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/File.h"
#include "platform/StopSignals.h"

extern char** environ;

namespace platform {
namespace {

std::mutex g_spawnMutex;
SpawnHook g_spawnHook;

const passwd* Account() { return ::getpwuid(::getuid()); }

bool IsAbsoluteFolder(const char* path) { return path && path[0] == '/'; }

}  // namespace

namespace {

// Makes each missing folder of an absolute path, private to the user; the
// error of the first folder that could not be made (0 when it is there).
int MakeFolders(const std::string& path) {
    int why = 0;
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string folder = at == std::string::npos ? path : path.substr(0, at);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST && why == 0) why = errno;
        if (at == std::string::npos) break;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return why ? why : ENOTDIR;
}

// The user's home folder for the lock, or "" (no "/tmp" stand-in: anyone may write there).
std::string LockHome() {
    if (const char* variable = std::getenv("HOME"); IsAbsoluteFolder(variable)) return variable;
    if (const passwd* account = Account(); account && IsAbsoluteFolder(account->pw_dir)) return account->pw_dir;
    return {};
}

// The user's own cache folder under the home folder, whatever else the
// session's variables say: a copy started from a desktop (with a runtime
// folder) and one from a plain shell, su or ssh (without one) meet at the same
// lock. Never a shared folder such as /tmp, where anyone could take the lock's
// name first. *why (when given) receives the error of a folder that could not be made.
std::string LockFolder(int* why = nullptr) {
    const std::string home = LockHome();
    if (home.empty()) return {};
    const std::string folder = home + "/.cache/qor";
    const int made = MakeFolders(folder);
    if (why) *why = made;
    return folder;
}

// The descriptors of the locks this process holds. Close-on-exec keeps them
// from a program it starts, but a child made by a plain fork (a library's
// message box) runs on without exec: it closes its copies at once, so the
// lock goes when this process goes, whatever the child does.
constexpr size_t kLockSlots = 8;
std::atomic<int> g_lockFds[kLockSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

void CloseLocksInChild() {
    for (std::atomic<int>& slot : g_lockFds) {
        const int fd = slot.load();
        if (fd >= 0) ::close(fd);
        slot.store(-1);
    }
}

void RememberLock(int fd) {
    static std::once_flag installed;
    std::call_once(installed, [] { ::pthread_atfork(nullptr, nullptr, &CloseLocksInChild); });
    for (std::atomic<int>& slot : g_lockFds) {
        int free = -1;
        if (slot.compare_exchange_strong(free, fd)) return;
    }
}

void ForgetLock(int fd) {
    for (std::atomic<int>& slot : g_lockFds) {
        int held = fd;
        if (slot.compare_exchange_strong(held, -1)) return;
    }
}

}  // namespace

namespace {

// The lock file's name in a folder; mutex names may hold any character, the
// file name stays plain. In the temporary folder the name tells the home
// folder too (by a hash of its path): copies of one home meet there, a test's
// own home meets no other.
std::string LockFileName(std::string_view name, std::string_view homeKey = {}) {
    std::string file = "qor-" + std::to_string(::getuid()) + "-";
    if (!homeKey.empty()) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : homeKey) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        file += std::string(hex) + "-";
    }
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        file += plain ? c : '_';
    }
    return file + ".lock";
}

// The second place: "qor-<uid>" in the temporary folder, made private to the
// user. Anyone may make names there, so a folder that is not the user's own
// (another user took the name first) or that others may write is refused.
std::string SharedTemporaryLockFolder(std::string* failure) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(IsAbsoluteFolder(tmp) ? tmp : "/tmp") + "/qor-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        *failure = folder + " cannot be made (" + std::strerror(errno) + ")";
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 022) != 0) {
        *failure = folder + " is not a folder of this user's own";
        return {};
    }
    return folder;
}

// A third place that needs no writable folder at all: a name in the kernel's
// abstract socket space, keyed by the user and the home folder itself (its
// device and inode, whatever path or TMPDIR led to it). A read-only home that
// never held a lock file, started with two different temporary folders, still
// meets there; the kernel frees the name when its holder ends, however it ends.
// *fd is -1 when the name is taken already (*held) or cannot be had at all;
// *shown is the name as the system's socket lists show it ("@qor-...").
void TakeAbstractName(std::string_view name, int* fd, bool* held, std::string* shown) {
    *fd = -1;
    *held = false;
    const std::string home = LockHome();
    if (home.empty()) return;
    // A home that is not there (nor can be made) is known by its path alone.
    struct stat st {};
    const std::string where =
        ::stat(home.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : home;
    const std::string key = LockFileName(name, where);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading zero byte puts the name in the abstract space: no file is made.
    const size_t length = std::min(key.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, key.data(), length);
    *shown = "@" + key.substr(0, length);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0) {
        *held = errno == EADDRINUSE;
        ::close(s);
        return;
    }
    RememberLock(s);
    *fd = s;
}

}  // namespace

std::string InstanceLock::LockPath(std::string_view name) {
    const std::string folder = LockFolder();
    if (folder.empty()) return {};
    return folder + "/" + LockFileName(name);
}

InstanceLock::Outcome InstanceLock::Take(const std::string& path, int* fd, std::string* why, int attempts) {
    // Close-on-exec: a program this one starts must not inherit the lock.
    *fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A read-only home still holds the lock file an earlier start made; a
    // lock needs no write.
    if (*fd < 0 && (errno == EROFS || errno == EACCES)) *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (*fd < 0) {
        *why = path + " cannot be made (" + std::strerror(errno) + ")";
        return Outcome::NotMade;
    }
    RememberLock(*fd);
    int r;
    do {
        r = ::flock(*fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        // A lock file that its last holder removed while this one opened it
        // is no longer the name's: the lock is taken again on the file there now.
        struct stat held {}, named {};
        if (::fstat(*fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return Outcome::Taken;
        ForgetLock(*fd);
        ::close(*fd);
        *fd = -1;
        if (attempts > 1) return Take(path, fd, why, attempts - 1);
        *why = path + " is removed again each time it is locked";
        return Outcome::NotMade;
    }
    const bool held = errno == EWOULDBLOCK;
    if (!held) *why = path + " cannot be locked (" + std::strerror(errno) + ")";
    ForgetLock(*fd);
    ::close(*fd);
    *fd = -1;
    return held ? Outcome::HeldElsewhere : Outcome::NotMade;
}

// Both places are taken, the home's first, every time: a copy that found only
// one of them usable (a home out of inodes, or read-only) still meets a copy
// that took the other, and refuses to run beside it.
InstanceLock::InstanceLock(std::string_view name) {
    bool nameHeld = false;
    std::string shownName;
    TakeAbstractName(name, &m_nameFd, &nameHeld, &shownName);
    if (nameHeld) {
        // The other copy may hold no lock file at all (a home that takes
        // none): the place named is the one that was found held.
        m_heldElsewhere = true;
        m_path = shownName;
        return;
    }
    std::string homeWhy = "no home folder", temporaryWhy;
    int folderError = 0;
    const std::string homeFolder = LockFolder(&folderError);
    if (!homeFolder.empty()) {
        const std::string path = homeFolder + "/" + LockFileName(name);
        m_path = path;
        if (folderError) {
            // The lock file cannot be there: the folder's own error is the reason.
            homeWhy = path + " cannot be made (" + std::strerror(folderError) + ")";
            if (::access(path.c_str(), F_OK) == 0 && Take(path, &m_fd, &homeWhy) == Outcome::HeldElsewhere)
                m_heldElsewhere = true;
        } else if (Take(path, &m_fd, &homeWhy) == Outcome::HeldElsewhere) {
            m_heldElsewhere = true;
        }
    }
    if (!m_heldElsewhere) {
        const std::string folder = SharedTemporaryLockFolder(&temporaryWhy);
        if (!folder.empty()) {
            const std::string path = folder + "/" + LockFileName(name, LockHome());
            if (m_fd < 0) m_path = path;
            const Outcome outcome = Take(path, &m_temporaryFd, &temporaryWhy);
            if (outcome == Outcome::Taken) m_temporaryPath = path;
            if (outcome == Outcome::HeldElsewhere) {
                m_heldElsewhere = true;
                m_path = path;
            }
        }
    }
    if (m_heldElsewhere) {
        Release();
        return;
    }
    if (m_fd < 0 && m_temporaryFd < 0) m_failure = homeWhy + "; " + temporaryWhy;
}

void InstanceLock::Release() {
    // One file a home in the temporary folder would pile up: removed while
    // still held, so that no other copy holds it then (a copy that opened it
    // meanwhile finds it gone and takes the lock anew).
    if (m_temporaryFd >= 0) ::unlink(m_temporaryPath.c_str());
    for (int* fd : {&m_fd, &m_temporaryFd, &m_nameFd}) {
        if (*fd < 0) continue;
        ForgetLock(*fd);
        ::close(*fd);  // the lock goes with the descriptor; the file may stay
        *fd = -1;
    }
}

InstanceLock::~InstanceLock() { Release(); }

bool Spawn(std::string_view program, const std::vector<std::string>& args, int* pid) {
    if (pid) *pid = -1;
    SpawnHook hook;
    {
        std::lock_guard<std::mutex> lock(g_spawnMutex);
        hook = g_spawnHook;
    }
    if (hook) return hook(std::string(program), args);
    if (program.empty()) return false;

    std::string path;
    bool search = false;
    if (program.find_first_of("/\\") != std::string_view::npos) {
        path = HostPath(program);
    } else if (FileExists(program)) {
        path = "./" + HostPath(program);
    } else {
        path = std::string(program);
        search = true;
    }

    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    int r = search ? ::posix_spawnp(&child, path.c_str(), nullptr, nullptr, argv.data(), environ)
                   : ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (r != 0) return false;
    if (pid) *pid = child;
    return true;
}

std::optional<int> PollProcess(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt;
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void StopProcess(int pid) {
    if (pid > 0) ::kill(pid, SIGTERM);
}

int WaitForProcess(int pid) {
    bool passedOn = false;
    while (true) {
        if (std::optional<int> status = PollProcess(pid)) return *status;
        if (StopRequested() && !passedOn) {
            StopProcess(pid);
            passedOn = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SetSpawnHook(SpawnHook hook) {
    std::lock_guard<std::mutex> lock(g_spawnMutex);
    g_spawnHook = std::move(hook);
}

std::string PickUserName(const char* accountName, const char* userVariable) {
    if (accountName && *accountName) return accountName;
    if (userVariable && *userVariable) return userVariable;
    return "Unknown";
}

std::string UserName() {
    const passwd* pw = Account();
    return PickUserName(pw ? pw->pw_name : nullptr, std::getenv("USER"));
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (IsAbsoluteFolder(home)) return home;
    const passwd* pw = Account();
    if (pw && IsAbsoluteFolder(pw->pw_dir)) return pw->pw_dir;
    return "/tmp";
}

std::string DocumentsFolder() {
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (IsAbsoluteFolder(documents)) return documents;
    std::string home = HomeFolder();
    struct stat st;
    std::string candidate = home + "/Documents";
    if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
    return home;
}

}  // namespace platform
