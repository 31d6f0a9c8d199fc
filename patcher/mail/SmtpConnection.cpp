/*
 * Runs one SMTP session over a plain socket: finding and greeting an exchanger, the envelope
 * commands, streaming the message through a data writer, and ending with QUIT or a bare close.
 * Each command goes through SendCommand, which writes with SocketWrite and reads one reply with
 * ReadReply; both wait through Wait, which ends at the call's own timeout, the overall deadline or
 * the stop flag, whichever comes first. Failures leave their reason in m_lastError, and a
 * timed-out or stopped wait sets m_broken so Reset and Quit send nothing more. Bytes read past one
 * reply stay in m_pending for the next.
 */
#include "patcher/mail/SmtpConnection.h"

#include <algorithm>
#include <chrono>

#include "patcher/mail/MimeMessage.h"
#include "patcher/mail/SmtpDataWriter.h"
#include "platform/Dns.h"

namespace {

// Steady-clock milliseconds, used only as a scale for deadlines and differences.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// An address that could break the command line it goes into.
bool IsSafeAddress(std::string_view address) {
    if (address.empty()) return false;
    for (char c : address) {
        const auto b = static_cast<unsigned char>(c);
        // Rejects control bytes, space, DEL and angle brackets; bytes from 0x80 up pass. For
        // example "a b@x" fails at the space (0x20).
        if (b < 0x21 || b == 0x7F || c == '<' || c == '>') return false;
    }
    return true;
}

}  // namespace

int LookupMxHosts(const std::string& domain, std::vector<std::string>* hosts) {
    return platform::DnsQueryMx(domain, hosts);
}

bool CSmtpConnection::Fail(std::string text) {
    m_lastError = std::move(text);
    return false;
}

int CSmtpConnection::FailReply(std::string text) {
    Fail(std::move(text));
    return 0;
}

bool CSmtpConnection::ConnectToMx(const std::string& domain, int timeoutMs) {
    std::vector<std::string> hosts;
    const int status = LookupMxHosts(domain, &hosts);
    if (status != platform::DNS_OK || hosts.empty())
        return Fail("no mail exchanger for " + domain + " (DNS status " + std::to_string(status) + ")");
    // Hosts are tried in the order returned; each failed Connect overwrites m_lastError, so when
    // all fail the last host's reason remains.
    for (const std::string& host : hosts)
        if (Connect(host, timeoutMs)) return true;
    return false;
}

bool CSmtpConnection::Connect(const std::string& host, int timeoutMs) {
    // Closing first drops any old socket and leftover reply bytes; m_broken is cleared because a
    // new session starts in step.
    Close();
    m_broken = false;
    const int64_t toDeadline =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now()).count();
    if (m_stop && m_stop->load()) return Fail("stopped");
    if (toDeadline <= 0) return Fail("the send took too long");
    // The connect timeout is clipped to the deadline: asking 10000 ms with 4000 ms left waits
    // 4000.
    timeoutMs = static_cast<int>(std::min<int64_t>(timeoutMs, toDeadline));
    const std::vector<std::string> addresses = platform::ResolveIPv4(host);
    if (addresses.empty()) return Fail("cannot resolve " + host);
    m_socket = platform::SocketOpen(platform::SOCKET_STREAM);
    if (m_socket == platform::kInvalidSocket) return Fail("no socket");
    // Only the first resolved IPv4 address is tried.
    if (!platform::SocketConnect(m_socket, addresses.front().c_str(), m_port, timeoutMs)) {
        const int error = platform::SocketLastError();
        Close();
        return Fail("cannot connect to " + host + " (" + std::to_string(error) + ")");
    }
    const int greeting = ReadReply();
    // A greeting of 0 already left its reason in m_lastError; any other non-220 code records the
    // refusal here, and both fall into the close below, which prefixes the host.
    if (greeting != 220 && greeting != 0) Fail("greeting refused: " + LastReply());
    if (greeting != 220 || !SendCommand("HELO " + HeloName() + "\r\n", 250)) {
        const std::string why = m_lastError;
        Close();
        return Fail(host + ": " + why);
    }
    return true;
}

bool CSmtpConnection::SendMail(const CMimeMessage& message) {
    if (!IsOpen()) return Fail("not connected");
    const std::string sender = message.EnvelopeSender();
    const std::vector<std::string> recipients = message.EnvelopeRecipients();
    if (recipients.empty()) return Fail("the message has no recipients");
    if (!IsSafeAddress(sender)) return Fail("bad sender address");
    for (const std::string& r : recipients)
        if (!IsSafeAddress(r)) return Fail("bad recipient address");

    // A refused MAIL FROM opens no transaction, so no RSET follows.
    if (!SendCommand("MAIL FROM:<" + sender + ">\r\n", 250)) return false;
    for (const std::string& r : recipients) {
        if (!SendCommand("RCPT TO:<" + r + ">\r\n", 250, 251)) {
            const std::string why = m_lastError;
            // Reset may overwrite m_lastError, so the reason is saved first.
            Reset();
            return Fail(why);
        }
    }
    if (!SendCommand("DATA\r\n", 354)) {
        const std::string why = m_lastError;
        Reset();
        return Fail(why);
    }
    CSmtpDataWriter data([this](std::string_view text) { return SocketWrite(text); });
    // A failed write leaves the server inside the data, so no RSET is sent here.
    if (!message.Send(data) || !data.Finish())
        return Fail(m_lastError.empty() ? "the message was not written" : m_lastError);
    if (ReadReply() != 250) {
        // ReadReply clears m_lastError, so an empty one means the server answered with a refusal
        // code; a 0 from a time-out keeps its own reason.
        const std::string why = m_lastError.empty() ? "data refused: " + LastReply() : m_lastError;
        Reset();
        return Fail(why);
    }
    return true;
}

bool CSmtpConnection::Reset() { return !m_broken && SendCommand("RSET\r\n", 250); }

std::string CSmtpConnection::HeloName() const {
    // A bare host name names nothing to the server; the address it sees us by always does.
    const std::string host = platform::LocalHostName();
    if (host.find('.') != std::string::npos && host.back() != '.') return host;
    const std::string address = platform::SocketLocalAddress(m_socket);
    return address.empty() ? host : "[" + address + "]";
}

bool CSmtpConnection::Quit() {
    if (!IsOpen()) return false;
    // A broken session is just closed, and the result is false because Close returned true.
    if (m_broken) return !Close();
    // A polite end, but the server's answer is not worth a long wait.
    const int timeout = m_replyTimeoutMs;
    // The cap is temporary; the old timeout is restored so later sessions keep it.
    m_replyTimeoutMs = std::min(m_replyTimeoutMs, kQuitTimeoutMs);
    const bool ok = SendCommand("QUIT\r\n", 221);
    m_replyTimeoutMs = timeout;
    Close();
    return ok;
}

bool CSmtpConnection::Close() {
    // Cleared even when nothing is open, so no stale reply survives.
    m_pending.clear();
    m_reply.Clear();
    if (!IsOpen()) return false;
    platform::SocketClose(m_socket);
    m_socket = platform::kInvalidSocket;
    return true;
}

bool CSmtpConnection::SocketWrite(std::string_view data) {
    if (!IsOpen()) return Fail("not connected");
    size_t done = 0;
    // The whole write shares one reply-timeout budget rather than one per chunk.
    const int64_t deadline = NowMs() + m_replyTimeoutMs;
    while (done < data.size()) {
        const long n = platform::SocketSend(m_socket, data.data() + done, data.size() - done);
        if (n < 0) return Fail("send failed (" + std::to_string(platform::SocketLastError()) + ")");
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A send of 0 bytes is taken as a full socket buffer: wait until it can take more.
        std::string why = "send timed out";
        if (Wait(platform::SOCKET_WRITABLE, deadline, &why) <= 0) {
            m_broken = true;
            return Fail(why);
        }
    }
    return true;
}

int CSmtpConnection::ReadReply() {
    m_reply.Clear();
    m_lastError.clear();
    if (!IsOpen()) return FailReply("not connected");
    const int64_t deadline = NowMs() + m_replyTimeoutMs;
    char buffer[4096];
    for (;;) {
        // Bytes left from the last read are parsed before any wait, so a reply already received is
        // not waited for.
        if (!m_pending.empty()) {
            size_t used = 0;
            m_reply.Feed(m_pending, &used);
            m_pending.erase(0, used);
        }
        if (m_reply.GetState() == CSmtpReply::REPLY_DONE) return m_reply.Code();
        if (m_reply.GetState() == CSmtpReply::REPLY_BAD)
            return FailReply("bad reply: " + m_reply.Text().substr(0, 200));
        std::string why = "no reply in time";
        const int ready = Wait(platform::SOCKET_READABLE, deadline, &why);
        if (ready <= 0) m_broken = true;
        if (ready == 0) return FailReply(why);
        if (ready < 0) return FailReply("wait failed");
        const long n = platform::SocketRecv(m_socket, buffer, sizeof(buffer));
        if (n < 0) return FailReply("receive failed (" + std::to_string(platform::SocketLastError()) + ")");
        if (n == 0) return FailReply("the server closed the connection");
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

int CSmtpConnection::Wait(platform::SocketWait what, int64_t untilMs, std::string* why) {
    // The overall deadline on NowMs's scale, capped at 24 hours so an unset deadline (time_point
    // max) does not overflow.
    const int64_t deadline =
        NowMs() + std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::min(m_deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration(std::chrono::hours(24))))
                      .count();
    for (;;) {
        if (m_stop && m_stop->load()) {
            *why = "stopped";
            return 0;
        }
        const int64_t now = NowMs();
        if (now >= deadline) {
            *why = "the send took too long";
            return 0;
        }
        // The caller's own end: *why keeps the text the caller put there.
        if (now >= untilMs) return 0;
        // Slices of at most 100 ms let the stop flag be seen ten times a second.
        const int64_t slice = std::min<int64_t>({untilMs - now, deadline - now, 100});
        const int ready = platform::SocketWaitFor(m_socket, what, static_cast<int>(slice));
        if (ready != 0) return ready;
    }
}

bool CSmtpConnection::SendCommand(const std::string& text, int expected, int alsoAccepted) {
    if (!SocketWrite(text)) return false;
    const int code = ReadReply();
    if (code == 0) return false;
    if (code == expected || (alsoAccepted != 0 && code == alsoAccepted)) return true;
    // Drops the command's CRLF: "RSET\r\n" gives "RSET refused: " followed by the server's reply.
    return Fail(text.substr(0, text.size() - 2) + " refused: " + LastReply());
}
