/*
 * Runs a server program as a child process for tests. Start stops any earlier child, appends its
 * output to a log file and records the pid. Running reaps the child without blocking, and Stop
 * asks it to end before forcing it. Free functions find a loopback port usable for both TCP and
 * UDP, count log lines holding a text, and wait until a child's TCP server accepts connections and
 * optionally greets.
 */
#include "tests/servers/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/fixtures/ProgramOutput.h"
#include "tests/fixtures/TestTime.h"

bool CChildProcess::Start(const std::vector<std::string>& args, const std::string& logPath) {
    Stop();
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return false;
    m_pid = SpawnProgram(args, log, true);
    close(log);
    return m_pid > 0;
}

bool CChildProcess::Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    // ECHILD means the child was already reaped elsewhere; clearing the pid makes later calls
    // return false at once.
    if (r == m_pid || (r < 0 && errno == ECHILD)) m_pid = -1;
    return m_pid > 0;
}

void CChildProcess::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // 500 checks 10 ms apart give the child about five seconds to exit on SIGTERM.
    for (int i = 0; i < 500; ++i) {
        if (!Running()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    int status = 0;
    // Only a wait interrupted by a signal is retried, so the killed child is reaped before the pid
    // is cleared.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

uint16_t FreeLoopbackPort() {
    // Binding to port 0 lets the kernel choose a number; an attempt is retried, up to 20 times,
    // when UDP cannot bind that number.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        uint16_t port = 0;
        if (tcp >= 0 && bind(tcp, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            getsockname(tcp, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        // The same number must be free for UDP too (a name server listens on both).
        const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const bool udpFree = port && udp >= 0 && bind(udp, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (udp >= 0) close(udp);
        if (tcp >= 0) close(tcp);
        if (udpFree) return port;
    }
    // 0 means every attempt failed.
    return 0;
}

// A last line without a newline still counts, e.g. "a x\nb\nx" with "x" gives 2; an empty text
// matches every line.
int CountLinesWith(const std::string& log, const std::string& text) {
    int n = 0;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        if (log.substr(start, end - start).find(text) != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

bool WaitForTcpServer(uint16_t port, CChildProcess& child, const std::string& greeting, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = test_time::Deadline(std::chrono::milliseconds(timeoutMs));
    // Tries to connect every 20 ms until the deadline, giving up at once if the child has exited.
    while (Clock::now() < deadline) {
        if (!child.Running()) return false;
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ready = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (ready && !greeting.empty()) {
            std::string line;
            char c = 0;
            pollfd p{s, POLLIN, 0};
            while (line.size() < 512 && poll(&p, 1, 2000) > 0 && recv(s, &c, 1, 0) == 1 && c != '\n') line += c;
            // The greeting has to begin the first line; with no greeting, a successful connect is
            // enough.
            ready = line.compare(0, greeting.size(), greeting) == 0;
        }
        if (s >= 0) close(s);
        if (ready) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
