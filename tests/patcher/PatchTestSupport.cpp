/*
 * Isolates each patcher test by swapping process-wide platform hooks: an in-memory registry, a
 * spawn hook that records each command line and returns spawnResult instead of starting anything,
 * and a message hook that records box texts. The destructor removes both hooks and installs a
 * fresh memory registry, so nothing carries over to the next test. The recording view stores what
 * the engine reports, and StartChild and WaitChild run and reap real child processes with a log
 * and a deadline.
 */
#include "tests/patcher/PatchTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/MessageSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/fixtures/ProgramOutput.h"

PatchTestEnvironment::PatchTestEnvironment() : m_runtimeEnv("HOME", m_runtime.path().c_str()) {
    platform::SetRegistry(platform::CreateMemoryRegistry());
    // The engine can call these hooks from its worker thread, so both lists are appended under
    // m_mutex.
    platform::SetSpawnHook([this](const std::string& program, const std::vector<std::string>& args) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string line = program;
        for (const std::string& a : args) line += " " + a;
        spawns.push_back(line);
        return spawnResult;
    });
    platform::SetMessageHook([this](const std::string&, const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        messages.push_back(text);
    });
}

PatchTestEnvironment::~PatchTestEnvironment() {
    platform::SetSpawnHook(nullptr);
    platform::SetMessageHook(nullptr);
    platform::SetRegistry(platform::CreateMemoryRegistry());
}

void CRecordingPatchView::StatusChanged(const std::string& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statuses.push_back(status);
}

void CRecordingPatchView::TotalProgress(uint32_t position, uint32_t range) {
    totalPosition = position;
    totalRange = range;
}

void CRecordingPatchView::FileProgress(uint32_t position, uint32_t range) {
    // fileOverRange is sticky: once a position past its range has been seen, later in-range
    // updates do not clear it.
    if (position > range) fileOverRange = true;
    filePosition = position;
    fileRange = range;
}

std::vector<std::string> CRecordingPatchView::Statuses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statuses;
}

int StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
               const std::string& logPath) {
    // The log descriptor is only needed long enough for SpawnProgram to hand it to the child;
    // O_CLOEXEC keeps it out of any other program this process starts.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return -1;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = SpawnProgram(all, log, true, folder);
    ::close(log);
    return pid;
}

int WaitChild(int pid, int timeoutMs) {
    if (pid <= 0) return -1;  // never any child but this one
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // The child is polled every 10 ms rather than waited for, so the deadline can be enforced; on
    // timeout it is killed and reaped before returning -1.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
