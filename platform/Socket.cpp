/*
 * Maps the game's socket calls onto POSIX IPv4 sockets and keeps a per-thread last error in the
 * game's own numbers. Each failing call records its error through the errno table, and
 * SocketLastError reads it back on the same thread. A connect with a time-out runs in two steps:
 * SocketConnectStart makes the socket non-blocking and starts the connect, then SocketConnectWait
 * polls for writability, reads the result and makes the socket blocking again. SocketConnect joins
 * the two and restores blocking on a time-out too. Sends never block; a full buffer reports zero
 * bytes.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// Per thread, so each thread sees only the errors of its own calls; it stays zero until a call
// fails.
thread_local int t_lastError = 0;

struct ErrnoMapping {
    int err;
    int code;
};

// errno values and the socket error numbers the game knows them by. EPIPE is
// a send to a peer that has gone, which the classic layer calls a reset.
constexpr ErrnoMapping kErrnoMap[] = {
    {EINTR, SOCKERR_INTR},
    {EBADF, SOCKERR_BADF},
    {EACCES, SOCKERR_ACCES},
    {EFAULT, SOCKERR_FAULT},
    {EINVAL, SOCKERR_INVAL},
    {EMFILE, SOCKERR_MFILE},
    {EWOULDBLOCK, SOCKERR_WOULDBLOCK},
    {EINPROGRESS, SOCKERR_INPROGRESS},
    {EALREADY, SOCKERR_ALREADY},
    {ENOTSOCK, SOCKERR_NOTSOCK},
    {EMSGSIZE, SOCKERR_MSGSIZE},
    {EPROTONOSUPPORT, SOCKERR_PROTONOSUPPORT},
    {EOPNOTSUPP, SOCKERR_OPNOTSUPP},
    {EAFNOSUPPORT, SOCKERR_AFNOSUPPORT},
    {EADDRINUSE, SOCKERR_ADDRINUSE},
    {EADDRNOTAVAIL, SOCKERR_ADDRNOTAVAIL},
    {ENETDOWN, SOCKERR_NETDOWN},
    {ENETUNREACH, SOCKERR_NETUNREACH},
    {ECONNABORTED, SOCKERR_CONNABORTED},
    {ECONNRESET, SOCKERR_CONNRESET},
    {EPIPE, SOCKERR_CONNRESET},
    {ENOBUFS, SOCKERR_NOBUFS},
    {EISCONN, SOCKERR_ISCONN},
    {ENOTCONN, SOCKERR_NOTCONN},
    {ESHUTDOWN, SOCKERR_SHUTDOWN},
    {ETIMEDOUT, SOCKERR_TIMEDOUT},
    {ECONNREFUSED, SOCKERR_CONNREFUSED},
    {EHOSTDOWN, SOCKERR_HOSTDOWN},
    {EHOSTUNREACH, SOCKERR_HOSTUNREACH},
};

void SetFromErrno() { t_lastError = SocketErrorFromErrno(errno); }

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Both do nothing; sockets here need no process-wide setup.
bool SocketStartup() { return true; }
void SocketCleanup() {}

int SocketErrorFromErrno(int err) {
    for (const ErrnoMapping& m : kErrnoMap)
        if (m.err == err) return m.code;
    // Not one the game tells apart: the system's own number still reaches the
    // generic message, with the system's text.
    return err;
}

std::string SocketErrorText(int error) {
    int err = 0;
    // Reverse lookup, first match wins: SOCKERR_CONNRESET yields ECONNRESET, never EPIPE.
    for (const ErrnoMapping& m : kErrnoMap) {
        if (m.code == error) {
            err = m.err;
            break;
        }
    }
    // A code not in the table but between 1 and 4095 is taken as a raw errno passed through by
    // SocketErrorFromErrno; anything else, zero included, gives empty text.
    if (err == 0 && error > 0 && error < 4096) err = error;
    if (err == 0) return {};
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be buf.
    const char* text = strerror_r(err, buf, sizeof(buf));
    // The library's text for numbers it does not know counts as no text, so callers get an empty
    // string either way.
    if (!text || std::strncmp(text, "Unknown error", 13) == 0) return {};
    return text;
}

int SocketLastError() { return t_lastError; }
void SocketSetLastError(int error) { t_lastError = error; }

SocketHandle SocketOpen(SocketKind kind) {
    // Only the stream and datagram kinds map; any other kind fails with SOCKERR_INVAL before any
    // system call.
    int type = kind == SOCKET_STREAM ? SOCK_STREAM : kind == SOCKET_DATAGRAM ? SOCK_DGRAM : -1;
    if (type < 0) {
        t_lastError = SOCKERR_INVAL;
        return kInvalidSocket;
    }
    // SOCK_CLOEXEC keeps the descriptor out of any program started with exec.
    int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SetFromErrno();
        return kInvalidSocket;
    }
    return s;
}

bool SocketBind(SocketHandle s, uint16_t port) {
    int on = 1;
    // Lets the port be bound again while an earlier socket on it lingers in TIME_WAIT; it must be
    // set before bind to count.
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        SetFromErrno();
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        SetFromErrno();
        return false;
    }
    return true;
}

std::string SocketLocalAddress(SocketHandle s) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    char text[INET_ADDRSTRLEN] = {};
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        !::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text)))
        return {};
    return text;
}

// Returns 1 if connected at once, 0 if still in progress (then call SocketConnectWait), and -1 on
// failure with the last error set.
int SocketConnectStart(SocketHandle s, const char* address, uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Only dotted IPv4 text is accepted, with no name lookup; a null or malformed address fails as
    // SOCKERR_ADDRNOTAVAIL.
    if (!address || ::inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
        t_lastError = SOCKERR_ADDRNOTAVAIL;
        return -1;
    }
    // The connect does not block; the socket blocks again once it is settled.
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) {
        SetFromErrno();
        return -1;
    }
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) {
        ::fcntl(s, F_SETFL, flags);
        return 1;
    }
    // An interrupted non-blocking connect keeps going, so it counts as in progress. The socket is
    // left non-blocking until SocketConnectWait settles it.
    if (errno == EINPROGRESS || errno == EINTR) return 0;
    SetFromErrno();
    ::fcntl(s, F_SETFL, flags);
    return -1;
}

// A return of 0 leaves the connect pending and the socket non-blocking. Otherwise the outcome
// comes from SO_ERROR (a refusal turns ECONNREFUSED into SOCKERR_CONNREFUSED), and blocking mode
// comes back either way.
int SocketConnectWait(SocketHandle s, int timeoutMs) {
    const int ready = SocketWaitFor(s, SOCKET_WRITABLE, timeoutMs);
    if (ready == 0) return 0;
    int err = 0;
    socklen_t len = sizeof(err);
    int result = 1;
    if (ready < 0) {
        result = -1;
    } else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
        SetFromErrno();
        result = -1;
    } else if (err != 0) {
        t_lastError = SocketErrorFromErrno(err);
        result = -1;
    }
    const int flags = ::fcntl(s, F_GETFL);
    if (flags >= 0) ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
    return result;
}

bool SocketConnect(SocketHandle s, const char* address, uint16_t port, int timeoutMs) {
    const int started = SocketConnectStart(s, address, port);
    if (started != 0) return started > 0;
    const int settled = SocketConnectWait(s, timeoutMs);
    if (settled != 0) return settled > 0;
    // The connect is left unfinished, but the socket is still made blocking, as after a settled
    // connect.
    t_lastError = SOCKERR_TIMEDOUT;
    const int flags = ::fcntl(s, F_GETFL);
    if (flags >= 0) ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
    return false;
}

void SocketClose(SocketHandle s) {
    if (s != kInvalidSocket) ::close(s);
}

int SocketWaitFor(SocketHandle s, SocketWait what, int timeoutMs) {
    // A negative time-out becomes a single poll that does not wait; there is no endless wait.
    if (timeoutMs < 0) timeoutMs = 0;
    const int64_t deadline = NowMs() + timeoutMs;
    pollfd p{};
    p.fd = s;
    p.events = what == SOCKET_READABLE ? POLLIN : POLLOUT;
    for (;;) {
        // The time left is worked out again on each pass, so a 1000 ms wait interrupted after 300
        // ms polls again for about 700 ms.
        int left = static_cast<int>(deadline - NowMs());
        if (left < 0) left = 0;
        int rc = ::poll(&p, 1, left);
        if (rc < 0) {
            if (errno == EINTR) continue;
            SetFromErrno();
            return -1;
        }
        if (rc == 0) return 0;
        // Only a descriptor that is not open counts as failure. An error or hang-up reports ready,
        // and the next call shows the fault.
        if (p.revents & POLLNVAL) {
            t_lastError = SOCKERR_NOTSOCK;
            return -1;
        }
        return 1;
    }
}

long SocketSend(SocketHandle s, const void* data, size_t size) {
    ssize_t n;
    do {
        // Never blocks: a full send buffer must not hold the caller past its time-out.
        n = ::send(s, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Zero means nothing was taken this time. MSG_NOSIGNAL turns a vanished peer into EPIPE
    // (mapped to a reset) instead of SIGPIPE.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n < 0) {
        SetFromErrno();
        return -1;
    }
    return static_cast<long>(n);
}

long SocketRecv(SocketHandle s, void* buffer, size_t size) {
    ssize_t n;
    do {
        n = ::recv(s, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetFromErrno();
        return -1;
    }
    // On a stream socket, zero is the peer's orderly close, apart from -1 for an error.
    return static_cast<long>(n);
}

}  // namespace platform
