// POSIX process services. See Process.h.
#include "platform/Process.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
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

// Makes each missing folder of an absolute path, private to the user.
void MakeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

// The user's own cache folder under the home folder, whatever else the
// session's variables say: a copy started from a desktop (with a runtime
// folder) and one from a plain shell, su or ssh (without one) meet at the same
// lock. Never a shared folder such as /tmp, where anyone could take the lock's
// name first.
std::string LockFolder() {
    std::string home;
    if (const char* variable = std::getenv("HOME"); IsAbsoluteFolder(variable)) {
        home = variable;
    } else if (const passwd* account = Account(); account && IsAbsoluteFolder(account->pw_dir)) {
        home = account->pw_dir;
    } else {
        return {};
    }
    const std::string folder = home + "/.cache/qor";
    MakeFolders(folder);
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
// file name stays plain.
std::string LockFileName(std::string_view name) {
    std::string file = "qor-" + std::to_string(::getuid()) + "-";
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

}  // namespace

std::string InstanceLock::LockPath(std::string_view name) {
    const std::string folder = LockFolder();
    if (folder.empty()) return {};
    return folder + "/" + LockFileName(name);
}

bool InstanceLock::Take(const std::string& path) {
    m_path = path;
    // Close-on-exec: a program this one starts must not inherit the lock.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return false;
    RememberLock(m_fd);
    int r;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        if (!m_heldElsewhere) m_failure = path + " cannot be locked (" + std::strerror(errno) + ")";
        ForgetLock(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
    return true;
}

InstanceLock::InstanceLock(std::string_view name) {
    const std::string home = LockPath(name);
    if (!home.empty() && Take(home)) return;
    const std::string homeWhy = home.empty() ? std::string("no home folder")
                                             : home + " cannot be made (" + std::strerror(errno) + ")";
    // A read-only home: the copies of this user meet in the second place.
    std::string why;
    const std::string folder = SharedTemporaryLockFolder(&why);
    if (!folder.empty() && Take(folder + "/" + LockFileName(name))) return;
    if (why.empty()) why = m_path + " cannot be made (" + std::strerror(errno) + ")";
    m_failure = homeWhy + "; " + why;
}

InstanceLock::~InstanceLock() {
    if (m_fd < 0) return;
    ForgetLock(m_fd);
    ::close(m_fd);  // the lock goes with the descriptor; the file may stay
}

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
