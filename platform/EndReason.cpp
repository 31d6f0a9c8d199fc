/*
 * Keeps one end reason under a mutex, where the first note wins, and an optional hook that
 * EndAbruptly runs before the process ends.
 */
#include "platform/EndReason.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_reason;
std::atomic<AbruptEnd> g_abruptEnd{nullptr};

}  // namespace

void NoteEndReason(std::string_view why) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_reason.empty()) g_reason = why;
}

std::string TakeEndReason() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string reason;
    reason.swap(g_reason);
    return reason;
}

void SetAbruptEnd(AbruptEnd end) { g_abruptEnd.store(end); }

void EndAbruptly(std::string_view why, int status) {
    NoteEndReason(why);
    if (AbruptEnd end = g_abruptEnd.load()) end(status);
    // std::_Exit runs no atexit handlers or destructors, so stderr is flushed by hand.
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace platform
