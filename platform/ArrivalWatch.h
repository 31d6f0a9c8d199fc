// Waits for data arriving on a socket, beside descriptors that are always
// watched (the window system's connection). Data that was there when the
// watch last looked and is still unread does not count again: a reader that
// leaves it for later (a screen under a message box) is woken by what comes
// next, not over and over by what it left.
#pragma once

#include <cstdint>

#include "platform/Socket.h"

namespace platform {

class CWakeEvent;

class CArrivalWatch {
public:
    CArrivalWatch();
    ~CArrivalWatch();
    CArrivalWatch(const CArrivalWatch&) = delete;
    CArrivalWatch& operator=(const CArrivalWatch&) = delete;

    // A descriptor whose waiting input always ends a wait; false when it cannot be watched.
    bool WatchAlways(int fd);
    // A wake event that ends a wait while it is woken; the wait that it ends
    // clears it. False when it cannot be watched.
    bool WatchWake(const CWakeEvent& wake);
    // Waits up to timeoutMs (0: just looks) for any watched descriptor and
    // for news on socket (kInvalidSocket: none). True when data arrived on
    // the socket, or its connection ended, since the last look.
    bool Wait(SocketHandle socket, uint32_t timeoutMs);
    // Whether the wake event ended the last wait.
    bool Woken() const { return m_woken; }

private:
    int m_epoll = -1;
    SocketHandle m_socket = kInvalidSocket;
    const CWakeEvent* m_wake = nullptr;
    bool m_woken = false;
};

}  // namespace platform
