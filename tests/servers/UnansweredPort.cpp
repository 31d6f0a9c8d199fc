/*
 * Opens a loopback listener with a backlog of 0 on a port the system picks, then fills its queue
 * with non-blocking connections it never accepts.
 */
#include "tests/servers/UnansweredPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

CUnansweredPort::CUnansweredPort() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    // addr now carries the chosen port, so the fillers connect to it.
    m_port = ntohs(addr.sin_port);
    // Connections that are never accepted fill the queue; the first one the
    // system leaves waiting shows that it is full.
    for (int i = 0; i < 16 && !m_ready; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) return;
        m_fillers.push_back(s);
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) continue;
        if (errno != EINPROGRESS) return;
        pollfd p{s, POLLOUT, 0};
        // A poll that times out after 200 ms means the connection went unanswered and the queue is
        // full; a completed one leaves m_ready false, so the loop tries again, sixteen times at
        // most.
        m_ready = ::poll(&p, 1, 200) == 0;
    }
}

CUnansweredPort::~CUnansweredPort() {
    for (int s : m_fillers) ::close(s);
    if (m_listener >= 0) ::close(m_listener);
}
