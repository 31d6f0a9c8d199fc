#include "platform/ArrivalWatch.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/WakeEvent.h"

namespace platform {

CArrivalWatch::CArrivalWatch() : m_epoll(::epoll_create1(EPOLL_CLOEXEC)) {}

CArrivalWatch::~CArrivalWatch() {
    if (m_epoll >= 0) ::close(m_epoll);
}

bool CArrivalWatch::WatchAlways(int fd) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    return m_epoll >= 0 && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e) == 0;
}

bool CArrivalWatch::WatchWake(const CWakeEvent& wake) {
    if (!WatchAlways(wake.Fd())) return false;
    m_wake = &wake;
    return true;
}

bool CArrivalWatch::Wait(SocketHandle socket, uint32_t timeoutMs) {
    if (m_epoll < 0) return false;
    if (socket != m_socket && m_socket != kInvalidSocket) ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_socket, nullptr);
    m_socket = socket;
    if (socket != kInvalidSocket) {
        // Edge-triggered: each arrival is told once. A closed socket leaves
        // the set by itself, so one of the same number is added anew here;
        // the one already in the set keeps what it has told.
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        e.data.fd = socket;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &e) != 0 && errno != EEXIST) m_socket = kInvalidSocket;
    }
    epoll_event ready[4];
    // Longer than an int holds: until something comes.
    const int timeout = timeoutMs > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(timeoutMs);
    const int n = ::epoll_wait(m_epoll, ready, 4, timeout);
    bool arrived = false;
    m_woken = false;
    for (int i = 0; i < n; ++i) {
        arrived |= m_socket != kInvalidSocket && ready[i].data.fd == m_socket;
        if (m_wake && ready[i].data.fd == m_wake->Fd()) {
            m_wake->Clear();
            m_woken = true;
        }
    }
    return arrived;
}

}  // namespace platform
