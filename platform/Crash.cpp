// The async-signal-safe crash handler. Only write, open, close, read, time,
// _Fork, execve, sigaction, raise and _exit are called once a signal arrived.
#include "platform/Crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/File.h"
#include "platform/Process.h"

extern char** environ;

namespace platform {
namespace {

// These are the fatal signals InstallCrashHandler hooks, and each of them ends the process after
// the handler runs.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// At most 64 return addresses go into a dump, preceded by the count that backtrace actually
// captured.
constexpr size_t kMaxFrames = 64;
// The memory map copy is capped at 1 MiB, so its 32-bit length field never exceeds 1 << 20.
constexpr size_t kMaxMapBytes = 1u << 20;

// All prepared at installation.
alignas(16) char g_altStack[64 * 1024];
// These buffers are filled by CopyText at installation so the handler only reads them; longer
// values are cut to fit and keep a terminating zero.
char g_patcherPath[4096];
char g_versionText[32];
char g_userName[520];  // the original read at most 519 bytes of user name
// The offset is read once with localtime_r at installation, because localtime is not called from
// the handler; a later change of zone or daylight saving is not seen.
long g_utcOffsetSeconds = 0;
// The handler checks this before writing a dump; with it at 0 the signal still ends the process,
// only without a dump or patcher.
volatile sig_atomic_t g_enabled = 0;
// This is set on entry and never cleared, so a second fatal signal, from any thread, skips the
// dump and only ends the process.
volatile sig_atomic_t g_inHandler = 0;

// The dump is assembled here piece by piece and flushed when full.
struct DumpWriter {
    int fd = -1;
    // A fixed array rather than a growing container keeps allocation out of the handler.
    unsigned char buffer[4096];
    size_t used = 0;

    // Partial writes are retried until the buffer is out; an error or a zero write drops the rest,
    // and used is reset either way so later Bytes calls go on.
    void Flush() {
        size_t done = 0;
        while (done < used) {
            ssize_t n = write(fd, buffer + done, used - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        used = 0;
    }
    void Bytes(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        while (size) {
            // One call may span several flushes: 5000 bytes into an empty buffer fill 4096, flush,
            // then leave 904 waiting.
            if (used == sizeof(buffer)) Flush();
            size_t n = std::min(size, sizeof(buffer) - used);
            std::memcpy(buffer + used, p, n);
            used += n;
            p += n;
            size -= n;
        }
    }
    // The value is written little-endian whatever the host order, which is what DumpReader::U32
    // decodes.
    void U32(uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        Bytes(b, 4);
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
};

// The precondition is at < cap; it copies up to cap - 1 and always zero-terminates, returning the
// new end so calls chain and excess text is dropped.
size_t Append(char* out, size_t at, size_t cap, const char* text) {
    while (*text && at + 1 < cap) out[at++] = *text++;
    out[at] = 0;
    return at;
}

// Digits are gathered least significant first, padded with zeros to width, then copied out
// reversed: 7 with width 2 collects '7','0' and writes "07". Negative values print as 0.
size_t AppendNumber(char* out, size_t at, size_t cap, int value, int width) {
    char digits[12];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 11);
    while (n < width) digits[n++] = '0';
    while (n && at + 1 < cap) out[at++] = digits[--n];
    out[at] = 0;
    return at;
}

// This builds the same name CrashDumpName formats, by hand and from the saved offset, without
// snprintf or localtime; the user name is followed directly by the year.
void BuildDumpName(char* out, size_t cap, time_t now) {
    int64_t local = static_cast<int64_t>(now) + g_utcOffsetSeconds;
    // Division here truncates, so a negative rest is moved into range: -1 second gives days 0 and
    // rest -1, then days -1 and rest 86399.
    int64_t days = local / 86400, rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year, month, day;
    CivilFromDays(days, &year, &month, &day);
    const int fields[6] = {
        year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
    size_t at = Append(out, 0, cap, g_userName);
    for (int i = 0; i < 6; ++i) {
        if (i) at = Append(out, at, cap, "-");
        at = AppendNumber(out, at, cap, fields[i], i == 0 ? 4 : 2);
    }
    Append(out, at, cap, ".dmp");
}

// It writes a register count and then that many 64-bit values: NGREG general registers in ucontext
// order on x86-64, x0 to x30 with sp, pc and pstate (34) on AArch64, otherwise a count of 0.
void WriteRegisters(DumpWriter& w, void* context) {
#if defined(__x86_64__)
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    w.U32(NGREG);
    for (int i = 0; i < NGREG; ++i) w.U64(static_cast<uint64_t>(uc->uc_mcontext.gregs[i]));
#elif defined(__aarch64__)
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    w.U32(34);
    for (int i = 0; i < 31; ++i) w.U64(uc->uc_mcontext.regs[i]);
    w.U64(uc->uc_mcontext.sp);
    w.U64(uc->uc_mcontext.pc);
    w.U64(uc->uc_mcontext.pstate);
#else
    (void)context;
    w.U32(0);
#endif
}

void WriteMemoryMap(DumpWriter& w, int dumpFd) {
    // The length comes first, so the map is counted in one pass and copied in a second.
    uint32_t total = 0;
    char chunk[1024];
    int fd = open("/proc/self/maps", O_RDONLY);
    if (fd >= 0) {
        ssize_t n;
        // The first pass only counts bytes, and the total stops growing at kMaxMapBytes even if
        // the file is longer.
        while ((n = read(fd, chunk, sizeof(chunk))) > 0 && total < kMaxMapBytes)
            total += static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(n), kMaxMapBytes - total));
        close(fd);
    }
    // This is the file offset where the length field will land, namely what the file holds plus
    // what still waits in the buffer; the later pwrite patches it there.
    const off_t lengthAt = lseek(dumpFd, 0, SEEK_CUR) + static_cast<off_t>(w.used);
    w.U32(total);
    uint32_t copied = 0;
    // When the first pass counted nothing, the file is not opened again and the length stays 0.
    fd = total ? open("/proc/self/maps", O_RDONLY) : -1;
    if (fd >= 0) {
        ssize_t n;
        // Reading at most total - copied bytes keeps the copy within the length already written,
        // even if the map grew in between.
        while (copied < total && (n = read(fd, chunk, std::min<size_t>(sizeof(chunk), total - copied))) > 0) {
            w.Bytes(chunk, static_cast<size_t>(n));
            copied += static_cast<uint32_t>(n);
        }
        close(fd);
    }
    // The flush comes before the pwrite, so the length bytes are already in the file when they are
    // overwritten.
    w.Flush();
    if (copied != total) {
        // The map shrank between the two reads: correct the length.
        unsigned char b[4] = {static_cast<unsigned char>(copied), static_cast<unsigned char>(copied >> 8),
                              static_cast<unsigned char>(copied >> 16), static_cast<unsigned char>(copied >> 24)};
        if (pwrite(dumpFd, b, 4, lengthAt) != 4) return;
    }
}

// The message goes to standard error without stdio; callers pass an opening ending in "[" that the
// "]" appended here closes.
void WriteError(const char* a, const char* b) {
    char line[4200];
    size_t at = Append(line, 0, sizeof(line), a);
    at = Append(line, at, sizeof(line), b);
    at = Append(line, at, sizeof(line), "]\n");
    if (write(2, line, at) < 0) return;
}

void StartPatcher(const char* dumpName) {
    // argv points only into static buffers and the caller's name, so nothing is allocated before
    // the exec.
    char* argv[] = {g_patcherPath, g_versionText, const_cast<char*>(dumpName), nullptr};
    // Not fork: it takes the allocator's locks and runs the libraries' fork
    // handlers, and a crash inside the allocator (a broken heap) would then
    // wait for a lock its own thread holds, for ever, with no report sent.
    pid_t pid = _Fork();
    if (pid == 0) {
        execve(g_patcherPath, argv, environ);
        // This is reached only if execve fails, and _exit skips atexit handlers and stdio flushing
        // in the child.
        _exit(127);
    }
    // The child is not waited for, so the patcher runs on while the parent ends.
    if (pid < 0) WriteError("createprocess error! [", g_patcherPath);
}

void Handler(int sig, siginfo_t* info, void* context) {
    if (g_enabled && !g_inHandler) {
        g_inHandler = 1;
        char name[700];
        const time_t now = time(nullptr);
        BuildDumpName(name, sizeof(name), now);
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            WriteError("Failed CreateFile [", name);
        } else {
            DumpWriter w;
            w.fd = fd;
            // Layout: magic, signal, si_code, fault address, pid, time, registers, frames, then
            // map length and bytes, all little-endian; ParseCrashDump reads this order and
            // EncodeCrashDump writes it.
            w.Bytes("QORDUMP1", 8);
            w.U32(static_cast<uint32_t>(sig));
            w.U32(info ? static_cast<uint32_t>(info->si_code) : 0);
            w.U64(info ? reinterpret_cast<uint64_t>(info->si_addr) : 0);
            w.U64(static_cast<uint64_t>(getpid()));
            w.U64(static_cast<uint64_t>(now));
            WriteRegisters(w, context);
            void* frames[kMaxFrames];
            const int count = backtrace(frames, static_cast<int>(kMaxFrames));
            w.U32(static_cast<uint32_t>(count));
            for (int i = 0; i < count; ++i) w.U64(reinterpret_cast<uint64_t>(frames[i]));
            WriteMemoryMap(w, fd);
            // The descriptor is closed before the fork, so the patcher does not inherit it.
            close(fd);
            StartPatcher(name);
        }
    }
    // The process ends by the signal it got, with the default action.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs; let the raised one through.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    // This is a fallback should the raised signal return; 128 + sig, e.g. 139 for SIGSEGV (11), is
    // the status shells report for death by that signal.
    _exit(128 + sig);
}

// cap must be at least 1, and text longer than cap - 1 is cut.
void CopyText(char* out, size_t cap, const std::string& text) {
    size_t n = std::min(text.size(), cap - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

namespace {

// Little-endian fields of a dump, each checked against the bytes left.
class DumpReader {
public:
    DumpReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
    // A read past the end fails without moving the position.
    bool Bytes(void* out, size_t n) {
        if (n > m_left) return false;
        if (n) std::memcpy(out, m_data, n);
        m_data += n;
        m_left -= n;
        return true;
    }
    bool U32(uint32_t* v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
             static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool U64(uint64_t* v) {
        uint32_t lo, hi;
        if (!U32(&lo) || !U32(&hi)) return false;
        *v = lo | static_cast<uint64_t>(hi) << 32;
        return true;
    }
    bool U64List(std::vector<uint64_t>* list, uint32_t max) {
        uint32_t count;
        // The count times 8 is checked against the bytes left before resize, so a large count in a
        // short input is refused before anything is allocated.
        if (!U32(&count) || count > max || static_cast<size_t>(count) * 8 > m_left) return false;
        list->resize(count);
        for (uint64_t& v : *list)
            if (!U64(&v)) return false;
        return true;
    }
    size_t Left() const { return m_left; }

private:
    const uint8_t* m_data;
    size_t m_left;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace

// A dump is accepted only if its memory map fills the rest exactly, so trailing bytes make it
// fail; *dump is assigned only on success.
bool ParseCrashDump(const uint8_t* data, size_t size, CrashDump* dump) {
    if (!data || !dump) return false;
    DumpReader r(data, size);
    char magic[8];
    CrashDump d;
    uint32_t mapLength = 0;
    if (!r.Bytes(magic, 8) || std::memcmp(magic, "QORDUMP1", 8) != 0) return false;
    if (!r.U32(&d.signal) || !r.U32(&d.code) || !r.U64(&d.faultAddress) || !r.U64(&d.processId) || !r.U64(&d.time) ||
        !r.U64List(&d.registers, kMaxDumpRegisters) || !r.U64List(&d.frames, kMaxDumpFrames) || !r.U32(&mapLength) ||
        mapLength > kMaxDumpMapBytes || mapLength != r.Left())
        return false;
    d.memoryMap.resize(mapLength);
    if (!r.Bytes(d.memoryMap.data(), mapLength)) return false;
    *dump = std::move(d);
    return true;
}

bool ReadCrashDump(const std::string& path, CrashDump* dump) {
    // Larger than any dump the handler writes: not read at all.
    const int64_t largest = 48 + 8 * (kMaxDumpRegisters + kMaxDumpFrames) + kMaxDumpMapBytes;
    const int64_t size = FileSize(path);
    // Checking the size first keeps an oversized file from being read into memory at all.
    if (size < 0 || size > largest) return false;
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, bytes) && ParseCrashDump(bytes.data(), bytes.size(), dump);
}

// Counts are written as 32-bit values as they stand; ParseCrashDump refuses lists beyond
// kMaxDumpRegisters or kMaxDumpFrames.
std::vector<uint8_t> EncodeCrashDump(const CrashDump& dump) {
    std::vector<uint8_t> out = {'Q', 'O', 'R', 'D', 'U', 'M', 'P', '1'};
    PutU32(out, dump.signal);
    PutU32(out, dump.code);
    PutU64(out, dump.faultAddress);
    PutU64(out, dump.processId);
    PutU64(out, dump.time);
    for (const std::vector<uint64_t>* list : {&dump.registers, &dump.frames}) {
        PutU32(out, static_cast<uint32_t>(list->size()));
        for (uint64_t v : *list) PutU64(out, v);
    }
    PutU32(out, static_cast<uint32_t>(dump.memoryMap.size()));
    out.insert(out.end(), dump.memoryMap.begin(), dump.memoryMap.end());
    return out;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
    // Howard Hinnant's days-to-civil conversion (proleptic Gregorian calendar).
    days += 719468;
    // The era is found by floor division, so negative day counts fall into the earlier 400-year
    // era of 146097 days.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March (mp 0), which puts the leap day at the end of each computed
    // year; m maps them back to 1 to 12, and January and February then count toward the next year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

// The format matches BuildDumpName, with "Unknown" for an empty user; values wider than their
// padding print in full.
std::string CrashDumpName(const std::string& user, int year, int month, int day, int hour, int minute, int second) {
    char when[64];
    std::snprintf(when, sizeof(when), "%04d-%02d-%02d-%02d-%02d-%02d", year, month, day, hour, minute, second);
    return (user.empty() ? std::string("Unknown") : user) + when + ".dmp";
}

// This must run in a normal context before any crash, since it does the allocating work (copies,
// formatting, user lookup, time zone) whose results the handler only reads.
bool InstallCrashHandler(const std::string& patcherPath, float version) {
    CopyText(g_patcherPath, sizeof(g_patcherPath), patcherPath);
    // %f gives six decimals, e.g. 1.5 becomes "1.500000", and the patcher gets this as its first
    // argument.
    std::snprintf(g_versionText, sizeof(g_versionText), "%f", static_cast<double>(version));
    std::string user = UserName();
    if (user.empty()) user = "Unknown";
    // The name becomes a file name in the working folder.
    std::replace(user.begin(), user.end(), '/', '_');
    CopyText(g_userName, sizeof(g_userName), user);
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;
    // The first backtrace loads the unwinder; later calls in the handler then do not allocate.
    void* warm[4];
    backtrace(warm, 4);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    // sigaltstack sets the alternate stack for the calling thread only.
    if (sigaltstack(&stack, nullptr) != 0) return false;
    struct sigaction action {};
    action.sa_sigaction = Handler;
    // SA_ONSTACK runs the handler on g_altStack, so a stack overflow still leaves room to write
    // the dump.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // If one sigaction fails, the signals already set keep the handler while g_enabled stays 0, so
    // they end the process without a dump.
    for (int sig : kSignals)
        if (sigaction(sig, &action, nullptr) != 0) return false;
    g_enabled = 1;
    return true;
}

// Turning dumps off leaves the handlers installed, so fatal signals then only end the process.
void SetCrashDumpsEnabled(bool enabled) { g_enabled = enabled ? 1 : 0; }
bool CrashDumpsEnabled() { return g_enabled != 0; }

}  // namespace platform
