#include "platform/StopSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "platform/WakeEvent.h"

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kStopSignalCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);
// The signal after the stop's own and the one after that: the third of all ends the process.
constexpr int kSignalsThatEndAtOnce = 3;

volatile sig_atomic_t g_stopRequested = 0;
volatile sig_atomic_t g_signalsSeen = 0;
struct sigaction g_old[kStopSignalCount];
struct sigaction g_oldPipe;
bool g_installed = false;

volatile sig_atomic_t g_stopSignal = 0;
// Made before the handlers are installed: a handler makes nothing.
const CWakeEvent* g_wake = nullptr;

void OnStopSignal(int signal) {
    g_signalsSeen = g_signalsSeen + 1;
    if (g_signalsSeen >= kSignalsThatEndAtOnce) {
        // Delivered by the default action once this handler returns (the
        // signal is blocked inside it).
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        sigaction(signal, &plain, nullptr);
        raise(signal);
        return;
    }
    if (g_stopRequested) return;  // a stop is under way: its clean-up saves the options first
    g_stopSignal = signal;
    g_stopRequested = 1;
    // The signal may land on any thread, or in a wait that starts over after
    // it: the main loop's wait is ended through its descriptor.
    g_wake->Wake();
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: the second of two signals sent together (a
    // session's SIGTERM and SIGHUP) waits for the first to be noted.
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    g_wake = &LoopWake();
    g_stopRequested = 0;
    g_stopSignal = 0;
    g_signalsSeen = 0;
    for (size_t i = 0; i < kStopSignalCount; ++i)
        sigaction(kStopSignals[i], &action, g_installed ? nullptr : &g_old[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, g_installed ? nullptr : &g_oldPipe);
    g_installed = true;
}

void RemoveStopSignals() {
    if (g_installed) {
        for (size_t i = 0; i < kStopSignalCount; ++i) sigaction(kStopSignals[i], &g_old[i], nullptr);
        sigaction(SIGPIPE, &g_oldPipe, nullptr);
    }
    g_installed = false;
    g_stopRequested = 0;
    g_signalsSeen = 0;
}

bool StopRequested() { return g_stopRequested != 0; }

int StopSignalNumber() { return g_stopRequested ? static_cast<int>(g_stopSignal) : 0; }

const char* StopSignalName() {
    switch (StopSignalNumber()) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "";
    }
}

void EndByStopSignal() {
    const int signal = g_stopSignal ? static_cast<int>(g_stopSignal) : SIGTERM;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace platform
