#include "platform/StopSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "platform/WakeEvent.h"

namespace platform {

namespace {

volatile sig_atomic_t g_stopRequested = 0;
struct sigaction g_oldTerm, g_oldInt;
bool g_installed = false;

volatile sig_atomic_t g_stopSignal = 0;
// Made before the handlers are installed: a handler makes nothing.
const CWakeEvent* g_wake = nullptr;

void OnStopSignal(int signal) {
    g_stopRequested = 1;
    g_stopSignal = signal;
    // The next one takes the default way out: a program stuck in its clean-up can still be ended.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTERM, &plain, nullptr);
    sigaction(SIGINT, &plain, nullptr);
    // The signal may land on any thread, or in a wait that starts over after
    // it: the main loop's wait is ended through its descriptor.
    g_wake->Wake();
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_wake = &LoopWake();
    g_stopRequested = 0;
    g_stopSignal = 0;
    sigaction(SIGTERM, &action, g_installed ? nullptr : &g_oldTerm);
    sigaction(SIGINT, &action, g_installed ? nullptr : &g_oldInt);
    g_installed = true;
}

void RemoveStopSignals() {
    if (g_installed) {
        sigaction(SIGTERM, &g_oldTerm, nullptr);
        sigaction(SIGINT, &g_oldInt, nullptr);
    }
    g_installed = false;
    g_stopRequested = 0;
}

bool StopRequested() { return g_stopRequested != 0; }

int StopSignalNumber() { return g_stopRequested ? static_cast<int>(g_stopSignal) : 0; }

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
