// Process services: the single-instance lock, starting another program, and
// the user's name and documents folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A lock named like the original's named mutex, held for the object's life.
// It is an flock on "qor-<uid>-<name>.lock" in the user's ~/.cache/qor (by
// $HOME, else the account's home folder), so it is per user, the same for
// every copy the user starts from any session, and vanishes with the process
// that held it, however it ended. No child process keeps it: not a program
// this one starts, nor a forked helper (a message box).
// A second lock, named after the home folder too, lives in "qor-<uid>" under
// $TMPDIR (else /tmp), a folder only the user may own and write. Every copy
// takes both, the home's first: one that finds the home out of room or
// read-only still meets a copy that holds either, and is refused. When
// neither place holds it the lock is not taken and Failure() says why: the
// copy must not run beside another.
// Before both, a name in the kernel's abstract socket space, keyed by the user
// and the home folder's device and inode, is bound for the object's life: a
// copy that finds it bound is refused, wherever its lock files could or could
// not be made (a read-only home with different temporary folders).
class InstanceLock {
public:
    explicit InstanceLock(std::string_view name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another instance (another process, or another InstanceLock
    // of this one) already held the name when this one was made.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    // Why the lock could not be taken at all (empty when it was taken or held elsewhere).
    const std::string& Failure() const { return m_failure; }
    // The lock file this lock used (or tried last); held elsewhere, the
    // place found held: a lock file, or the home's socket name ("@qor-...").
    const std::string& Path() const { return m_path; }

    // The lock file in the home folder for a name.
    static std::string LockPath(std::string_view name);

private:
    enum class Outcome { Taken, HeldElsewhere, NotMade };
    // Opens and locks path into *fd; *why tells a failure.
    static Outcome Take(const std::string& path, int* fd, std::string* why, int attempts = 8);
    void Release();

    int m_fd = -1;           // in the home
    int m_temporaryFd = -1;  // in the temporary folder
    int m_nameFd = -1;       // the abstract socket name of the user's home
    std::string m_temporaryPath;
    bool m_heldElsewhere = false;
    std::string m_path;
    std::string m_failure;
};

// Starts program with the given arguments (argv[0] is the program), without a
// shell: every argument arrives exactly as given. A program named without a
// folder is looked for in the working folder first, then along $PATH, as the
// original's process calls did; a game path is found case-insensitively.
// True when the program started; *pid (if given) receives its process id so the
// caller can wait for it.
bool Spawn(std::string_view program, const std::vector<std::string>& args, int* pid = nullptr);

// Whether a process started by Spawn has ended: its exit status (128 + the
// signal when a signal ended it), -1 when it is no child of this process, or
// nothing while it runs. An ended child is reaped by the call that reports it.
std::optional<int> PollProcess(int pid);
// Asks a process started by Spawn to end (SIGTERM).
void StopProcess(int pid);
// Waits for a process started by Spawn to end: its status as PollProcess
// gives it. A stop signal that reaches this process meanwhile (with the stop
// handlers installed) is passed on to it once.
int WaitForProcess(int pid);

// Tests install a hook that receives every spawn instead of the system; its
// result is Spawn's result. An empty hook restores real spawning.
using SpawnHook = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
void SetSpawnHook(SpawnHook hook);

// The login name (the account database, then $USER), or "Unknown".
std::string UserName();
// The choice UserName makes, given the account name and $USER (either may be null or empty).
std::string PickUserName(const char* accountName, const char* userVariable);

// $HOME, else the account's home folder, else "/tmp".
std::string HomeFolder();
// $XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else the home folder.
std::string DocumentsFolder();

}  // namespace platform
