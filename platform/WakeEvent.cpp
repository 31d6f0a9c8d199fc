#include "platform/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

CWakeEvent::CWakeEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CWakeEvent::~CWakeEvent() {
    if (m_fd >= 0) ::close(m_fd);
}

void CWakeEvent::Wake() const {
    if (m_fd < 0) return;
    // A handler must leave errno as the code it interrupted had it.
    const int saved = errno;
    const uint64_t one = 1;
    // Full only after 2^64-2 wake-ups unread: then it is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof(one));
    errno = saved;
}

void CWakeEvent::Clear() const {
    if (m_fd < 0) return;
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof(count));
}

CWakeEvent& LoopWake() {
    static CWakeEvent wake;
    return wake;
}

}  // namespace platform
