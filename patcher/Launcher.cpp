/*
 * Implements RunLauncher: it checks the argument and waits until no other process holds the
 * instance lock. For a self-update it then renames the new patcher over the old one. Finally it
 * spawns the patcher, waits for it and returns its exit status.
 */
#include "patcher/Launcher.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/File.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"

namespace {

// A patcher that ends hands over to this launcher: it still holds its lock for a moment.
bool WaitForNoPatcher(int waitMilliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    // A fresh lock object is made on each pass, so each test sees the lock as it is at that
    // moment; it polls every 20 ms until the deadline.
    while (platform::InstanceLock("Morvane").HeldElsewhere()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "QOR: the patcher did not end\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int RunPatcher(const std::string& folder) {
    int pid = -1;
    if (!platform::Spawn(platform::HostPath(folder + "/QORPatch.run"), {"QOR"}, &pid)) {
        std::fprintf(stderr, "QOR: cannot start QORPatch.run\n");
        return 1;
    }
    if (pid <= 0) return 0;  // a test's stand-in started nothing to wait for
    // The signals are installed only around the wait and are removed before the status is
    // returned.
    platform::InstallStopSignals();
    const int status = platform::WaitForProcess(pid);
    platform::RemoveStopSignals();
    return status;
}

}  // namespace

int RunLauncher(const std::string& argument, const std::string& folder, int waitMilliseconds) {
    const bool start = argument == "Morvane" || argument == "QOR";
    if (!start && argument != "QORPatchTemp.tmp") {
        std::fprintf(stderr, "QOR: start QORPatch.run QOR to play\n");
        return 1;
    }
    if (!WaitForNoPatcher(waitMilliseconds)) return 1;
    if (!start) {
        std::string temp = platform::HostPath(folder + "/QORPatchTemp.tmp");
        std::string patcher = platform::HostPath(folder + "/QORPatch.run");
        // The mode is set before the rename, so the name QORPatch.run never refers to a file
        // without execute permission.
        if (::chmod(temp.c_str(), 0755) != 0 || !platform::RenameFile(temp, patcher)) {
            std::fprintf(stderr, "QOR: cannot put the new patcher in place\n");
            return 1;
        }
    }
    return RunPatcher(folder);
}
