// libcurl behind the patcher's transfers. See Internet.h.
#include "platform/Internet.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

// Connect and Fetch read the connect and stall limits only while setting a transfer's options, so
// a change reaches the next transfer. Progress reads the two slow-rule values on each call, so a
// change there also reaches a transfer that is already running.
std::atomic<long> g_connectSeconds{21};
std::atomic<long> g_stallSeconds{30};
std::atomic<long> g_slowBytesPerSecond{1024};
std::atomic<long> g_slowSeconds{60};

// Every Handle constructor calls this before curl_easy_init, so curl_global_init runs once per
// process, before the first easy handle, however many sessions there are.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A plain ASCII test with no locale. A byte such as 0xE9 is never unreserved, so EncodePath writes
// it as "%E9".
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// What one transfer's callbacks learn, for the result after curl returns.
struct TransferState {
    // Kept so that WriteBody can read the response code and the announced length from inside the
    // transfer.
    CURL* easy = nullptr;
    ITransferSink* sink = nullptr;
    bool http = false;
    // Set once sink->Begin has been called, so Begin runs at most once. When no body byte ever
    // arrives, Fetch makes that call itself after curl returns.
    bool begun = false;
    bool discarding = false;  // a body that came with a status other than 200
    // The callbacks set refused and cancelled when they stop curl. curl then reports its own write
    // or abort error, so Fetch tests these flags before it looks at curl's code.
    bool refused = false;
    bool cancelled = false;
    // curl keeps only the first message of a transfer in its error buffer,
    // also from a step that failed without ending the transfer (FTP's active
    // mode tries an address family that is not there). A message already
    // there while the transfer still runs is not the reason it ends.
    const char* errorBuffer = nullptr;
    // Set by NoteRunning when a callback finds a message already in the buffer. Fetch then reports
    // curl_easy_strerror's text instead of that earlier message.
    bool staleError = false;
    // The slow-transfer rule: bytes at the start of the current window.
    std::chrono::steady_clock::time_point windowStart = std::chrono::steady_clock::now();
    curl_off_t windowBytes = 0;
    // Set by Progress when a window ends below the rule. Fetch turns it into kSlowTransferText.
    bool tooSlow = false;
    // Called at the top of both callbacks. It only ever sets staleError and never clears it, so
    // one early message marks the whole transfer.
    void NoteRunning() {
        if (errorBuffer && errorBuffer[0]) staleError = true;
    }
};

// A failed getinfo and curl's own -1 for an unknown length both become -1. That matches what
// ITransferSink::Begin expects when no length was announced.
int64_t AnnouncedLength(CURL* easy) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length < 0 ? -1 : static_cast<int64_t>(length);
}

// The HTTP status is read on the first chunk. A status other than 200 switches to discarding, so
// Begin is never called and each chunk is swallowed. Otherwise Begin runs once before the first
// Write. Returning 0 makes curl stop with a write error. For example, a 404 with a 300-byte body
// returns 300 and leaves begun false, and Fetch reports Status 404 before it reaches the
// empty-body Begin branch.
size_t WriteBody(char* data, size_t one, size_t count, void* user) {
    auto* st = static_cast<TransferState*>(user);
    st->NoteRunning();
    size_t size = one * count;
    if (!st->begun && !st->discarding) {
        if (st->http) {
            long code = 0;
            curl_easy_getinfo(st->easy, CURLINFO_RESPONSE_CODE, &code);
            if (code != 200) st->discarding = true;
        }
        if (!st->discarding) {
            st->begun = true;
            if (!st->sink->Begin(AnnouncedLength(st->easy))) {
                st->refused = true;
                return 0;
            }
        }
    }
    // Returning the full size lets a discarded body run to the transfer's normal end instead of
    // ending in a write error.
    if (st->discarding) return size;
    if (st->sink->Cancelled()) {
        st->cancelled = true;
        return 0;
    }
    if (!st->sink->Write(reinterpret_cast<const uint8_t*>(data), size)) {
        st->refused = true;
        return 0;
    }
    return size;
}

// Only the received byte count is used, and any nonzero return aborts the transfer. With 1024
// bytes a second over 60 seconds, a window must gain 61440 bytes: received going from 10000 to
// 50000 in that time trips the rule. A window is judged only when curl calls in, so it can run
// slightly past its length. A seconds value of 0 or less never trips the rule, because the byte
// gain can never be negative.
int Progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* st = static_cast<TransferState*>(user);
    st->NoteRunning();
    if (st->sink && st->sink->Cancelled()) {
        st->cancelled = true;
        return 1;
    }
    // Whole windows: a server that trickles a few bytes a second never trips
    // the stall limit, and would keep a run going for ever.
    const auto now = std::chrono::steady_clock::now();
    const long seconds = g_slowSeconds.load();
    if (now - st->windowStart >= std::chrono::seconds(seconds)) {
        if (received - st->windowBytes < static_cast<curl_off_t>(g_slowBytesPerSecond.load()) * seconds) {
            st->tooSlow = true;
            return 1;
        }
        st->windowStart = now;
        st->windowBytes = received;
    }
    return 0;
}

// curl reports both the connect time-out and the low-speed stall as CURLE_OPERATION_TIMEDOUT, so
// both end as Unreachable. Every other code becomes Failed.
bool IsUnreachable(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The error buffer lives inside the Handle, so the pointer given through CURLOPT_ERRORBUFFER stays
// valid as long as the easy handle does. easy is null when curl_easy_init fails, and callers test
// it before use.
struct InternetSession::Handle {
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    Handle() {
        GlobalInit();
        easy = curl_easy_init();
    }
    ~Handle() {
        if (easy) curl_easy_cleanup(easy);
    }
};

// Plain stores with no checks. See Progress for how a seconds value of 0 or less behaves.
void SetInternetSlowRule(long bytesPerSecond, long seconds) {
    g_slowBytesPerSecond = bytesPerSecond;
    g_slowSeconds = seconds;
}

void SetInternetTimeouts(long connectSeconds, long stallSeconds) {
    g_connectSeconds = connectSeconds;
    g_stallSeconds = stallSeconds;
}

// The text is split at its first colon. "host:8080" gives port 8080. "host:" and "host:65536" both
// fail, and host is still written in both cases. The five-digit cap keeps value at most 99999, so
// the uint32_t cannot overflow. It also rejects "000080", while "00080" gives 80.
bool SplitHostPort(std::string_view text, std::string* host, uint16_t* port) {
    size_t colon = text.find(':');
    *port = 0;
    if (colon == std::string_view::npos) {
        *host = std::string(text);
        return true;
    }
    *host = std::string(text.substr(0, colon));
    std::string_view digits = text.substr(colon + 1);
    uint32_t value = 0;
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

InternetSession::InternetSession() = default;
InternetSession::~InternetSession() = default;

// Each byte is encoded on its own, high nibble first in upper-case hex. "a b/c" becomes "a%20b/c",
// and the two bytes of a UTF-8 "é" become "%C3%A9". The reserve is only a lower bound.
std::string InternetSession::EncodePath(std::string_view remotePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(remotePath.size());
    for (char ch : remotePath) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || c == '/') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string InternetSession::UrlOf(std::string_view remotePath) const {
    std::string url = m_protocol == InternetProtocol::Ftp ? "ftp://" : "http://";
    url += m_host + ":" + std::to_string(m_port) + "/";
    // HTTP paths are absolute from the server's root either way; an FTP path
    // that starts with "/" stays absolute ("//"), any other is below the login folder.
    if (m_protocol == InternetProtocol::Http && !remotePath.empty() && remotePath[0] == '/')
        remotePath.remove_prefix(1);
    return url + EncodePath(remotePath);
}

// Destroying the Handle calls curl_easy_cleanup, which closes the connection it held. With no
// handle, the reset does nothing.
void InternetSession::Close() {
    m_handle.reset();
    m_open = false;
}

// The new settings are stored before the probe because UrlOf reads them. Any return before the end
// leaves the session closed with no handle, while the new host, port and login stay stored.
TransferResult InternetSession::Connect(InternetProtocol protocol, std::string_view host, uint16_t port,
                                        std::string_view user, std::string_view password) {
    Close();
    m_protocol = protocol;
    m_host = std::string(host);
    m_port = port ? port : (protocol == InternetProtocol::Ftp ? 21 : 80);
    m_user = std::string(user);
    m_password = std::string(password);

    TransferResult result;
    auto handle = std::make_unique<Handle>();
    if (!handle->easy) {
        result.text = "The transfer library could not start.";
        return result;
    }
    CURL* easy = handle->easy;
    // curl copies string options, so the temporary URL string may end after this call.
    curl_easy_setopt(easy, CURLOPT_URL, UrlOf("").c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handle->error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    if (protocol == InternetProtocol::Ftp) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.c_str());
        // "-" selects FTP active mode, with curl choosing the local address. NOCWD sends the whole
        // path in one command instead of changing folder per step, which is what keeps a "//" path
        // absolute.
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        // Logs in and checks the root without fetching any body.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // Connects and stops without sending a request.
        curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    }
    CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK) {
        result.outcome = IsUnreachable(code) ? TransferOutcome::Unreachable : TransferOutcome::Failed;
        result.text = handle->error[0] ? handle->error : curl_easy_strerror(code);
        return result;
    }
    // The connect-only check leaves a connection that later requests cannot
    // use; a fresh handle starts clean. The FTP log-in stays for the files.
    if (protocol == InternetProtocol::Http) handle = std::make_unique<Handle>();
    if (!handle->easy) {
        result.text = "The transfer library could not start.";
        return result;
    }
    m_handle = std::move(handle);
    m_open = true;
    result.outcome = TransferOutcome::Done;
    return result;
}

// curl_easy_reset drops every option, including the callbacks and the error buffer, so all of them
// are set again here. The result is chosen in a fixed order: cancelled, too slow, refused, HTTP
// status, missing FTP file, curl code, then empty body. The callback flags must come before the
// code, because an aborted transfer also carries a curl error.
TransferResult InternetSession::Fetch(std::string_view remotePath, ITransferSink& sink) {
    TransferResult result;
    if (!m_open || !m_handle) {
        result.text = "Not connected to the server.";
        return result;
    }
    CURL* easy = m_handle->easy;
    // Options start clean for every file; the connection cache survives a reset.
    curl_easy_reset(easy);
    // Clearing the buffer means any message that NoteRunning finds belongs to this file.
    m_handle->error[0] = '\0';
    std::string url = UrlOf(remotePath);
    // The callbacks reach st through its address only while curl_easy_perform runs, so it can live
    // on the stack.
    TransferState st;
    st.easy = easy;
    st.sink = &sink;
    st.http = m_protocol == InternetProtocol::Http;
    st.errorBuffer = m_handle->error;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, g_stallSeconds.load());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &st);
    // The progress callback is called only when NOPROGRESS is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &st);
    if (st.http) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // With redirects off, a 3xx answer ends as Status with its code.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    } else {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_password.c_str());
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        // Binary mode, so FTP does not alter line endings.
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    }
    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);

    if (st.cancelled) {
        result.outcome = TransferOutcome::Cancelled;
    } else if (st.tooSlow) {
        result.outcome = TransferOutcome::Failed;
        result.text = kSlowTransferText;
    } else if (st.refused) {
        result.outcome = TransferOutcome::Refused;
    } else if (st.http && status != 0 && status != 200) {
        result.outcome = TransferOutcome::Status;
    } else if (!st.http && (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FTP_COULDNT_RETR_FILE)) {
        result.outcome = TransferOutcome::Status;
        result.status = 550;
    } else if (code != CURLE_OK) {
        result.outcome = IsUnreachable(code) ? TransferOutcome::Unreachable : TransferOutcome::Failed;
        result.text = m_handle->error[0] && !st.staleError ? m_handle->error : curl_easy_strerror(code);
    } else if (!st.begun && !sink.Begin(AnnouncedLength(easy))) {
        result.outcome = TransferOutcome::Refused;  // an empty body the sink did not want
    } else {
        result.outcome = TransferOutcome::Done;
    }
    return result;
}

}  // namespace platform
