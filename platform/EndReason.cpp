#include "platform/EndReason.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_reason;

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

}  // namespace platform
