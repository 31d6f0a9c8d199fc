/*
 * Runs one patch on a worker thread. The worker connects, stops when a PatchStop.txt arrives,
 * fetches and parses the file list, and brings the key files up to date. It then fetches every
 * listed file that is missing or whose digest differs, and finally records the patch level. The
 * worker and the front end share the atomic m_flags, the status and error texts guarded by a
 * mutex, and the IPatchView callbacks: the worker waits for READY or CANCEL, and HandOver later
 * joins it and decides whether to start the launcher. Every download goes through DownloadFile,
 * which streams into a CDownloadSink and commits a CPartFile or unpacks a packed file through
 * InflateDrz.
 */
#include "patcher/PatchEngine.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "patcher/Md5File.h"
#include "patcher/PartFile.h"
#include "patcher/PatchStrings.h"
#include "platform/File.h"
#include "platform/Ini.h"
#include "platform/MessageSink.h"
#include "platform/NameHash.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace {

constexpr const char* kRegistryBase = "SOFTWARE\\Brimholt\\QOR";
constexpr const char* kListName = ".\\FILELIST.DAT";
constexpr const char* kPatcherName = "QORPatch.run";
constexpr const char* kLauncherName = "QOR.exe";
constexpr const char* kNewPatcherFile = "QORPatchTemp.tmp";

// Returns the text after the last backslash, or a name without one whole: ".\DATA\A.DRP" gives
// "A.DRP".
std::string BaseName(const std::string& name) {
    size_t p = name.rfind('\\');
    return p == std::string::npos ? name : name.substr(p + 1);
}

// Compares from the last dot to the end, so only names ending exactly in upper-case ".DRP" are
// packages; ".drp" and "A.DRP.BAK" are not.
bool IsPackage(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".DRP") == 0;
}

// A name from the server as it may be shown: control bytes as "\xNN", so a
// hostile name cannot drive the player's terminal.
std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        // Each control byte becomes four characters, so 0x1B gives "\x1B"; bytes 0x80 and above
        // pass unchanged.
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Progress is counted in thousands of bytes so that sizes fit the view's 32-bit ranges: 2,500,000
// bytes give 2500, and anything above UINT32_MAX thousands is clamped.
uint32_t Thousands(uint64_t bytes) {
    uint64_t k = bytes / 1000;
    return k > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(k);
}

}  // namespace

// Reads up to four comma-separated integers. Blanks are dropped anywhere, an empty or non-numeric
// field reads as 0, and fields after the fourth are counted but ignored: "1, 2,x,4000000000,9"
// gives {1, 2, 0, INT_MAX}.
void ParseIntList(const std::string& text, int out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    std::string digits;
    int index = 0;
    auto take = [&] {
        if (index < 4) {
            // atoi's leading-number reading, but bounded instead of undefined on overflow.
            long long v = std::strtoll(digits.c_str(), nullptr, 10);
            out[index] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        }
        ++index;
        digits.clear();
    };
    for (char c : text) {
        if (c == ',') {
            take();
        } else if (c != ' ') {
            // Each field keeps at most 64 characters; strtoll saturates on longer digit strings,
            // and the clamp in take still applies to the result.
            if (digits.size() < 64) digits.push_back(c);
        }
    }
    take();
}

// Only a run that stopped without being cancelled hands over, and a self-update is checked before
// a relaunch. For example, STOPPED|SELF_UPDATE|RELAUNCH gives kNewPatcherFile with close true, and
// CANCEL|STOPPED gives no argument with close true.
PatchHandOverChoice PatchHandOver(uint32_t flags) {
    PatchHandOverChoice choice;
    bool cancelled = (flags & PATCH_FLAG_CANCEL) != 0;
    bool stopped = (flags & PATCH_FLAG_STOPPED) != 0;
    if (!cancelled && stopped) {
        if (flags & PATCH_FLAG_SELF_UPDATE)
            choice.launcherArgument = kNewPatcherFile;
        else if (flags & PATCH_FLAG_RELAUNCH)
            choice.launcherArgument = "QOR";
    }
    // A run that finished leaves the front end open for the player.
    choice.close = cancelled || stopped;
    return choice;
}

// Where the bytes of one download go: a checked part file, or the packed
// ".DRZ" that is unpacked afterwards. It enforces the size cap, drives the
// per-file bar and passes the player's cancel to the transfer.
class CDownloadSink : public platform::ITransferSink {
public:
    CDownloadSink(CPatchEngine& engine, PatchFileEntry& entry, int mode, uint64_t cap)
        : m_engine(engine), m_entry(entry), m_mode(mode), m_cap(cap) {}

    // DownloadFile sets exactly one of part and packed before the fetch; Write uses part when it
    // is set and packed otherwise.
    CPartFile* part = nullptr;
    platform::File* packed = nullptr;
    // overflow and writeFailed tell DownloadFile why the sink refused the transfer.
    bool overflow = false;
    bool writeFailed = false;
    int writeError = 0;
    // announced is the length given to Begin, or -1 when none was given; received counts the bytes
    // accepted, and DownloadFile compares the two.
    int64_t announced = -1;
    uint64_t received = 0;

    bool Begin(int64_t length) override {
        announced = length;
        // An announced length above the cap refuses the transfer before any byte is written; an
        // unknown length is checked on each write instead.
        if (length >= 0 && static_cast<uint64_t>(length) > m_cap) {
            overflow = true;
            return false;
        }
        // Files outside the list take their size from the announced length, while a listed file's
        // bar range comes from the list.
        if (m_mode == CPatchEngine::kOutsideList && length >= 0) m_entry.size = static_cast<uint32_t>(length);
        m_range = Thousands(m_mode == CPatchEngine::kOutsideList ? (length >= 0 ? length : 0) : m_entry.size);
        m_engine.m_view.FileProgress(0, m_range);
        return true;
    }
    bool Write(const uint8_t* data, size_t size) override {
        // Checked against the running total, so a stream with no length, or one longer than
        // announced, still stops at the cap: with cap 1000 and 900 received, a 200-byte chunk is
        // refused.
        if (received + size > m_cap) {
            overflow = true;
            return false;
        }
        bool ok;
        if (part) {
            ok = part->Write(data, size);
        } else {
            size_t done = 0;
            ok = packed->Write(data, size, &done) && done == size;
        }
        if (!ok) {
            writeFailed = true;
            // The part keeps its own errno; for the packed file errno is read straight after the
            // failing write.
            writeError = part ? part->Error() : errno;
            return false;
        }
        received += size;
        uint32_t pos = Thousands(received);
        // The view is told only when the shown thousand changes and stays within the range, so a
        // 10,000,000-byte file makes at most about 10,000 calls however small the chunks are.
        if (pos != m_shown && pos <= m_range) {
            m_shown = pos;
            m_engine.m_view.FileProgress(pos, m_range);
        }
        return true;
    }
    // Lets the session poll the engine's cancel while the transfer runs.
    bool Cancelled() override { return m_engine.Cancelled(); }

private:
    CPatchEngine& m_engine;
    PatchFileEntry& m_entry;
    int m_mode;
    uint64_t m_cap;
    uint32_t m_range = 0;
    uint32_t m_shown = 0;
};

CPatchEngine::CPatchEngine(uint16_t languageId, IPatchView& view) : m_languageId(languageId), m_view(view) {}

// Cancels before joining, so a running worker sees the cancel and ends instead of blocking the
// destructor.
CPatchEngine::~CPatchEngine() {
    Cancel();
    WaitWorker();
}

const std::string& CPatchEngine::LoadLocalString(int id) const { return LoadPatchString(m_languageId, id); }

std::string CPatchEngine::ReadIniString(const std::string& file, const std::string& section,
                                        const std::string& key) const {
    // A key that is absent reads as the empty default.
    return platform::GetProfileString(section, key, "", platform::HostPath(m_config.folder + "/" + file));
}

int CPatchEngine::LoadPatchConfig(const std::string& commandLine) {
    return LoadPatchConfig(commandLine, platform::WorkingFolder());
}

int CPatchEngine::LoadPatchConfig(const std::string& commandLine, const std::string& folder) {
    // Each call starts from a default config, so no setting survives from an earlier call.
    m_config = PatchConfig();
    m_config.folder = folder;
    // Both files must exist before any setting is read; the first one missing is named, and the
    // call ends with 0.
    for (const char* file : {"MSG.DAT", "VAZE.INI"}) {
        if (platform::FileExists(platform::HostPath(folder + "/" + file))) continue;
        // A failure, told with the file that is missing: the player knows what the set-up would bring.
        const std::string text = LoadLocalString(107) + " [" + file + " is missing]";
        SetErrorText(text);
        platform::ShowMessage("Patch Message", text);
        return 0;
    }
    m_config.server = ReadIniString("VAZE.INI", "INFO", "PATCH_SERVER");
    if (!platform::SplitHostPort(m_config.server, &m_config.host, &m_config.port)) {
        // Any other port than the one written would reach some other server.
        std::string text = "PATCH_SERVER of VAZE.INI has no valid port (1 to 65535): " + m_config.server;
        SetErrorText(text);
        platform::ShowMessage("Patch Message", text);
        return 0;
    }
    m_config.rootPath = ReadIniString("VAZE.INI", "INFO", "ROOT_PATH");
    m_config.ftp = ReadIniString("VAZE.INI", "INFO", "CONNECT") == "FTP";
    m_config.user = ReadIniString("VAZE.INI", "INFO", "USER");
    m_config.password = ReadIniString("VAZE.INI", "INFO", "PASS");
    m_config.language = ReadIniString("VAZE.INI", "INFO", "LANGUAGE");
    m_config.noticeUrl = ReadIniString("VAZE.INI", "PATCH", "NOTICE_URL");
    m_config.homepageUrl = ReadIniString("VAZE.INI", "PATCH", "HOMEPAGE_URL");
    // The key depends on the language, so each language keeps its own PassStop and PatchKey.
    m_config.registryKey = std::string(kRegistryBase) + "_" + m_config.language;

    platform::Registry& registry = platform::TheRegistry();
    // A missing PassStop reads as 0 and a missing PatchKey as 1, so a first run compares the
    // list's level against 1.
    if (registry.GetDword(m_config.registryKey, "PassStop").value_or(0) != 0) m_flags |= PATCH_FLAG_PASS_STOP;
    m_config.installedLevel = registry.GetDword(m_config.registryKey, "PatchKey").value_or(1);

    // Only a run with a command line goes on to patch; with an empty one the launcher is started
    // with "QOR" and this call returns 0.
    if (!commandLine.empty()) return 1;
    if (!StartLauncher("QOR")) {
        const std::string text = LoadLocalString(107) + " [" + kLauncherName + " cannot be started]";
        SetErrorText(text);
        platform::ShowMessage("Patch Message", text);
    }
    return 0;
}

bool CPatchEngine::StartLauncher(const std::string& argument, int* pid) const {
    return platform::Spawn(platform::HostPath(m_config.folder + "/" + kLauncherName), {argument}, pid);
}

std::string CPatchEngine::StatusText() const {
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_status;
}

std::string CPatchEngine::ErrorText() const {
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_error;
}

void CPatchEngine::SetErrorText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_error = text;
}

// The text is stored under the mutex, but the view is told outside it, so a view that calls
// StatusText from StatusChanged does not block on m_textMutex.
void CPatchEngine::SetStatus(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_status = text;
    }
    m_view.StatusChanged(text);
}

std::string CPatchEngine::LocalPath(const std::string& listName) const {
    // Strips a leading ".\" and keeps the other backslashes for HostPath to map: ".\DATA\A.DRP"
    // becomes folder + "/DATA\A.DRP" before HostPath.
    std::string relative = listName.rfind(".\\", 0) == 0 ? listName.substr(2) : listName;
    return platform::HostPath(m_config.folder + "/" + relative);
}

std::string CPatchEngine::RemotePath(const std::string& listName) const {
    // Drops the first two characters and turns every backslash into "/": root "patch" with
    // ".\DATA\A.DRP" gives "patch/DATA/A.DRP".
    std::string path = m_config.rootPath + "/" + (listName.size() >= 2 ? listName.substr(2) : std::string());
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// ---------------------------------------------------------------- the worker

void CPatchEngine::StartWorker() {
    // An earlier worker is joined first, because assigning to a joinable std::thread calls
    // std::terminate.
    WaitWorker();
    m_worker = std::thread([this] { WorkerThreadProc(); });
}

void CPatchEngine::WaitWorker() {
    if (m_worker.joinable()) m_worker.join();
}

void CPatchEngine::WorkerThreadProc() {
    // A 0 from PatchWorker covers failure, cancel and the key-file hand-over alike; PatchHandOver
    // tells them apart by the other flags.
    if (!PatchWorker()) m_flags |= PATCH_FLAG_STOPPED;
    // Every part of this run is gone by now, renamed or removed.
    RemoveEmptyPartialFolder(m_config.folder);
    // WORKER_DONE is set before WorkerEnded, so a view reacting to that call already sees it in
    // Flags.
    m_flags |= PATCH_FLAG_WORKER_DONE;
    m_view.WorkerEnded();
}

PatchHandOverChoice CPatchEngine::HandOver(int* launcherPid) {
    // The worker is joined first so that the flags read are final.
    WaitWorker();
    if (launcherPid) *launcherPid = -1;
    PatchHandOverChoice choice = PatchHandOver(m_flags.load());
    if (choice.launcherArgument && !StartLauncher(choice.launcherArgument, launcherPid))
        SetErrorText(LoadLocalString(107));
    return choice;
}

void CPatchEngine::Repatch() {
    WaitWorker();
    m_session.Close();
    m_filesDone = 0;
    uint32_t flags = m_flags.load();
    // compare_exchange_weak reloads flags on failure and may fail spuriously, so the loop retries
    // until the masked bits are cleared and RECHECK is set in one atomic step.
    while (!m_flags.compare_exchange_weak(flags, (flags & ~0x11Eu) | PATCH_FLAG_RECHECK)) {
    }
    m_view.TotalProgress(0, m_list.Count());
    m_view.FileProgress(0, 0);
    StartWorker();
}

int CPatchEngine::PatchWorker() {
    // A cancel also ends this wait; the Cancelled checks below then end the run.
    while (!(m_flags.load() & (PATCH_FLAG_READY | PATCH_FLAG_CANCEL)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A run that was killed left its part files; no run finishes them.
    RemovePartialFolder(m_config.folder);
    if (!RunPatch() || Cancelled()) return 0;
    SetStatus(LoadLocalString(106));
    m_view.TotalProgress(0, m_list.Count());
    if (!PatchAllFiles() || Cancelled()) return 0;
    // FinishPatch returns 1, so the worker reports success only after every file is in place and
    // the level is recorded.
    return FinishPatch() > 0 ? 1 : 0;
}

int CPatchEngine::FetchTextFile(const char* name, bool* arrived) {
    *arrived = false;
    PatchFileEntry entry;
    entry.name = std::string(".\\") + name;
    // DownloadFile replaces this size with the bytes received; the cap comes from kMaxTextSize,
    // not from this value.
    entry.size = 100000;
    entry.key = platform::NameHash(entry.name);
    if (DownloadFile(entry, kOutsideList)) {
        *arrived = true;
        return 1;
    }
    // Only a status says the file is not there; a broken transfer ends the run.
    if (Cancelled() || !LastFailureWasStatus()) return 0;
    // An absent file is no error: the status text set by DownloadFile is cleared, and the run goes
    // on.
    SetErrorText("");
    return 1;
}

int CPatchEngine::RunPatch() {
    if (!ConnectPatchServer() || Cancelled()) return 0;
    SetStatus(LoadLocalString(110));
    if (!(m_flags.load() & PATCH_FLAG_PASS_STOP)) {
        bool arrived = false;
        // Skipped when PassStop is set; when PatchStop.txt arrives, its text becomes the error and
        // the run stops.
        if (!FetchTextFile("PatchStop.txt", &arrived)) return 0;
        if (arrived) {
            std::string notice;
            ShowTextFile(notice, ".\\PatchStop.txt");
            SetErrorText(notice);
            return 0;
        }
    }
    if (!FetchFileList() || Cancelled()) return 0;
    bool arrived = false;
    if (!FetchTextFile("TestReport.txt", &arrived)) return 0;
    // A failure to start xdg-open only sets an error text, and the run still returns 1.
    if (arrived && !platform::Spawn("xdg-open", {LocalPath(".\\TestReport.txt")})) SetErrorText(LoadLocalString(111));
    return 1;
}

int CPatchEngine::FetchFileList() {
    m_list.Clear();
    const std::string local = LocalPath(kListName);
    // A list left by an earlier run must never be read as this one.
    platform::DeleteFile(local);
    PatchFileEntry entry;
    entry.name = kListName;
    entry.size = 100000;
    if (!DownloadFile(entry, kOutsideList)) return 0;
    std::vector<uint8_t> bytes;
    // The list is deleted right after reading, whether the read worked or not, so nothing stale is
    // left behind.
    bool read = platform::ReadWholeFile(local, bytes);
    platform::DeleteFile(local);
    if (!read) {
        SetErrorText(LoadLocalString(109));
        return 0;
    }
    std::string badName, otherName;
    switch (m_list.Parse(bytes.data(), bytes.size(), &badName, &otherName)) {
        case CFileList::ParseError::None:
            break;
        case CFileList::ParseError::Version:
            SetErrorText(LoadLocalString(107));
            return 0;
        case CFileList::ParseError::BadName:
            // Not a download that failed: the name itself is refused before any file changes.
            SetErrorText("The patch list names a file refused as unsafe [" + Printable(badName) + "]");
            return 0;
        case CFileList::ParseError::Collision:
            SetErrorText(LoadLocalString(109) + " [" + Printable(otherName) + "] [" + Printable(badName) +
                         "]: two names of one file");
            return 0;
        case CFileList::ParseError::Damaged:
            // kListName + 2 skips the ".\" prefix and names the list file alone.
            SetErrorText(LoadLocalString(109) + " [" + (kListName + 2) + "]");
            return 0;
    }
    SetStatus(LoadLocalString(117));
    if (!CheckKeyFiles() || Cancelled()) return 0;
    SetStatus(LoadLocalString(110));
    return 1;
}

int CPatchEngine::CheckKeyFiles() {
    struct KeyFile {
        const char* file;
        const char* label;
        int mode;
    };
    // All three files are checked, and any that differ are downloaded, before the hand-over is
    // decided, so one run can replace more than one of them.
    const KeyFile keys[] = {{"VAZE.INI", "VAZE.INI", kListedFile},
                            {kPatcherName, "PATCH", kNewPatcher},
                            {kLauncherName, "EXCUTE", kListedFile}};
    bool replaced[3] = {};
    for (int i = 0; i < 3; ++i) {
        const KeyFile& k = keys[i];
        std::string name = std::string(".\\") + k.file;
        // List keys are name hashes, so each key file is looked up by hashing its ".\" name.
        const PatchFileEntry* listed = m_list.Find(platform::NameHash(name));
        if (!listed) {
            SetErrorText(std::string("Not Found ") + k.label + " [ServerList]");
            return 0;
        }
        std::string local = LocalPath(name);
        // A key file missing on disk ends the run with an error rather than being fetched.
        if (!platform::FileExists(local)) {
            SetErrorText(std::string("Not Found ") + k.label);
            return 0;
        }
        CMd5File digest(local);
        // A local file that cannot be read is a checksum error, not a reason to download.
        if (!digest.Ok()) {
            SetErrorText(std::string(k.label) + " CheckSum Error!");
            return 0;
        }
        if (!digest.Equals(listed->md5)) {
            SetStatus(LoadLocalString(108));
            PatchFileEntry entry = *listed;
            // kNewPatcher makes DownloadFile write to kNewPatcherFile, which the launcher renames
            // over the patcher later.
            if (!DownloadFile(entry, k.mode)) return 0;
            SetStatus(LoadLocalString(117));
            replaced[i] = true;
        }
    }
    // Returning 0 stops this run before the other files are fetched. A new patcher wins over a
    // relaunch, and PatchHandOver turns the flag into the launcher's argument.
    if (replaced[1]) {
        m_flags |= PATCH_FLAG_SELF_UPDATE;
        return 0;
    }
    if (replaced[0] || replaced[2]) {
        m_flags |= PATCH_FLAG_RELAUNCH;
        return 0;
    }
    return 1;
}

int CPatchEngine::PatchAllFiles() {
    if (Cancelled()) return 0;
    const uint32_t count = m_list.Count();
    m_filesDone = 0;
    m_view.TotalProgress(0, count);
    // Present files are digested only when the list's level differs from the recorded one or a
    // recheck was asked for; otherwise only missing files are fetched. For example, with level 41
    // recorded, a list at 41 and no RECHECK, a changed file that is present is left as it is.
    const bool checkAll = m_list.Level() != m_config.installedLevel || (m_flags.load() & PATCH_FLAG_RECHECK);
    std::vector<const PatchFileEntry*> written;
    for (const auto& [key, entry] : m_list.Files()) {
        (void)key;
        // The crash reporter's helper library of the original platform: never fetched.
        if (entry.name != ".\\dbghelp.dll") {
            SetStatus(BaseName(entry.name) + " " + LoadLocalString(110));
            if (Cancelled()) return 0;
            std::string local = LocalPath(entry.name);
            if (platform::FileExists(local)) {
                if (checkAll) {
                    CMd5File digest(local);
                    if (!digest.Ok()) {
                        SetErrorText("CheckSum Failed! [" + Printable(local) + "]");
                        return 0;
                    }
                    if (Cancelled()) return 0;
                    if (!digest.Equals(entry.md5)) {
                        if (!UpdateFile(entry)) return 0;
                        // These pointers into m_list's map stay valid, because the list is not
                        // changed until FinishPatch.
                        written.push_back(&entry);
                    }
                }
            } else {
                if (!UpdateFile(entry)) return 0;
                written.push_back(&entry);
            }
            // Resets the file bar between files.
            m_view.FileProgress(0, 1);
        }
        // Also counted for the skipped entry, so the total can reach count.
        ++m_filesDone;
        m_view.TotalProgress(m_filesDone < count ? m_filesDone : count, count);
    }
    // A later download must not have replaced an earlier one through a
    // second name of the same file: each file still holds its own entry.
    for (const PatchFileEntry* entry : written) {
        if (Cancelled()) return 0;
        CMd5File digest(LocalPath(entry->name));
        if (!digest.Ok() || !digest.Equals(entry->md5)) {
            SetErrorText("CheckSum Failed! [" + Printable(LocalPath(entry->name)) + "]");
            return 0;
        }
    }
    m_view.TotalProgress(count, count);
    m_view.FileProgress(1, 1);
    // Only now, with every file in place: a run that stopped earlier is
    // repeated in full next time.
    if (m_list.Level() != m_config.installedLevel &&
        !platform::TheRegistry().SetDword(m_config.registryKey, "PatchKey", m_list.Level())) {
        // The files are in place but the next run would not know it: no success.
        SetErrorText("The patch level " + std::to_string(m_list.Level()) +
                     " could not be recorded in the options file; the next run checks every file again");
        return 0;
    }
    return 1;
}

int CPatchEngine::UpdateFile(const PatchFileEntry& entry) {
    std::vector<std::string> made;
    // The folders made here are collected in made so that a failed download can remove them.
    if (!MakeDirectories(entry.name, &made)) return 0;
    SetStatus(BaseName(entry.name) + LoadLocalString(108));
    PatchFileEntry copy = entry;
    // A cancel skips the download and, like a failed download, removes the folders just made,
    // deepest first.
    if (!Cancelled() && DownloadFile(copy, kListedFile)) return 1;
    // The folders were made for this file only; a file that did not come
    // leaves none of them behind.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    return 0;
}

int CPatchEngine::FinishPatch() {
    SetStatus(LoadLocalString(119));
    m_session.Close();
    m_list.Clear();
    uint32_t flags = m_flags.load();
    // Clears RECHECK and sets FINISHED in one atomic step, leaving the other flags as they are.
    while (!m_flags.compare_exchange_weak(flags, (flags & ~PATCH_FLAG_RECHECK) | PATCH_FLAG_FINISHED)) {
    }
    m_view.PatchFinished();
    return 1;
}

int CPatchEngine::MakeDirectories(const std::string& name, std::vector<std::string>* made) {
    std::string current = m_config.folder;
    std::vector<std::string> created;
    // Walks the folder parts between backslashes, starting after the first one: ".\DATA\MAP\A.DRP"
    // visits DATA, then MAP, and stops at A.DRP.
    size_t start = name.find('\\');
    while (start != std::string::npos) {
        ++start;
        size_t end = name.find('\\', start);
        if (end == std::string::npos) break;  // the last part is the file
        // Each folder is built on the previous host path, so HostPath sees one new part at a time.
        std::string folder = platform::HostPath(current + "/" + name.substr(start, end - start));
        if (!platform::FolderExists(folder)) {
            if (::mkdir(folder.c_str(), 0755) != 0) {
                SetErrorText(WriteFailure(folder, errno));
                // A failed mkdir removes the folders this call made, deepest first, leaving the
                // tree as it was.
                for (auto it = created.rbegin(); it != created.rend(); ++it) ::rmdir(it->c_str());
                return 0;
            }
            created.push_back(folder);
        }
        current = folder;
        start = end;
    }
    if (made) made->insert(made->end(), created.begin(), created.end());
    return 1;
}

std::string CPatchEngine::WriteFailure(const std::string& path, int error) const {
    std::string text = LoadLocalString(134) + "[" + path + "]";
    // The cause is what the player can mend: room on the disk, a shorter folder, a permission.
    if (error) text += std::string(": ") + std::strerror(error);
    return text;
}

int CPatchEngine::ShowTextFile(std::string& target, const std::string& name) {
    std::vector<uint8_t> bytes;
    target.clear();
    std::string local = LocalPath(name);
    // A file larger than kMaxTextSize is refused before reading, and target stays empty.
    if (platform::FileSize(local) > static_cast<int64_t>(kMaxTextSize) || !platform::ReadWholeFile(local, bytes))
        return 0;
    // Text mode: line ends become "\n".
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A CR is dropped only when an LF follows, so a lone CR is kept: "a\r\nb\r" gives
        // "a\nb\r".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        target.push_back(static_cast<char>(bytes[i]));
    }
    return 1;
}

// ---------------------------------------------------------------- transfers

int CPatchEngine::ConnectPatchServer() {
    // Any earlier session is closed before connecting again.
    m_session.Close();
    SetStatus(LoadLocalString(113));
    platform::TransferResult r =
        m_session.Connect(m_config.ftp ? platform::InternetProtocol::Ftp : platform::InternetProtocol::Http,
                          m_config.host, m_config.port, m_config.user, m_config.password);
    if (r.outcome == platform::TransferOutcome::Done) return 1;
    // An unreachable server gets the localised text; other failures show the session's own text.
    SetErrorText(r.outcome == platform::TransferOutcome::Unreachable ? LoadLocalString(115) : r.text);
    return 0;
}

std::string CPatchEngine::StatusError(int status, const std::string& remotePath) const {
    if (status == 404 || status == 550)  // 550: FTP's "no such file"
        return LoadLocalString(129) + " " + remotePath;
    int text;
    // 400, 405 and 503 each have their own localised text, and any other status takes the default
    // one.
    switch (status) {
        case 400:
            text = 128;
            break;
        case 405:
            text = 130;
            break;
        case 503:
            text = 132;
            break;
        default:
            text = 131;
            break;
    }
    // The status and the path tell a maintainer which request and which rule of the server.
    return LoadLocalString(text) + " (" + std::to_string(status) + ") [" + remotePath + "]";
}

int CPatchEngine::DownloadFile(PatchFileEntry& entry, int mode) {
    m_lastFailureWasStatus = false;
    std::string remote = RemotePath(entry.name);
    // A new patcher goes to QORPatchTemp.tmp, not over the file of the patcher that is running.
    std::string local = mode == kNewPatcher ? LocalPath(std::string(".\\") + kNewPatcherFile) : LocalPath(entry.name);
    // Only listed files can be packages; the text files and the list are fetched as they are.
    const bool package = mode != kOutsideList && IsPackage(entry.name);

    // The cap bounds what the server may send: a fixed limit outside the list, compressBound of
    // the listed size plus 64 bytes for a package, and otherwise exactly the listed size, so a
    // listed 1000-byte file may send at most 1000 bytes.
    uint64_t cap;
    if (mode == kOutsideList)
        cap = entry.name == kListName ? kMaxListSize : kMaxTextSize;
    else if (package)
        cap = compressBound(entry.size) + 64;
    else
        cap = entry.size;

    CPartFile part(local, m_config.folder);
    platform::File packedFile;
    std::string packedPath;
    CDownloadSink sink(*this, entry, mode, cap);
    // For a package, ".DRZ" is added to the remote name, and the bytes go to a packed file in the
    // partial folder instead of to a part.
    if (package) {
        remote += ".DRZ";
        // Beside the part of the unpacked file, where the next run clears
        // what a killed one left.
        packedPath = PartialPath(m_config.folder, local, ".DRZ");
        // errno is read directly after the MakePartialFolder or Open that failed.
        if (!MakePartialFolder(m_config.folder) || !packedFile.Open(packedPath, platform::File::Mode::Write)) {
            SetErrorText(WriteFailure(local, errno));
            return 0;
        }
        sink.packed = &packedFile;
    } else {
        if (!part.Open()) {
            SetErrorText(WriteFailure(local, part.Error()));
            return 0;
        }
        sink.part = &part;
    }
    // The packed file goes whatever happens: only the unpacked file stays.
    struct PackedGuard {
        platform::File& file;
        const std::string& path;
        // Declared after part and packedFile, so it runs before their destructors; packedPath is
        // empty for files that are not packages, so nothing is deleted then.
        ~PackedGuard() {
            file.Close();
            if (!path.empty()) platform::DeleteFile(path);
        }
    } packedGuard{packedFile, packedPath};

    platform::TransferResult r = m_session.Fetch(remote, sink);
    switch (r.outcome) {
        case platform::TransferOutcome::Done:
            break;
        case platform::TransferOutcome::Status:
            // Only a server status is marked as such, which FetchTextFile takes to mean the file
            // is absent.
            m_lastFailureWasStatus = true;
            SetErrorText(StatusError(r.status, remote));
            return 0;
        case platform::TransferOutcome::Unreachable:
            SetErrorText(LoadLocalString(115));
            return 0;
        case platform::TransferOutcome::Failed:
            SetErrorText(r.text);
            return 0;
        // A cancel sets no error text; the part is removed when part goes out of scope.
        case platform::TransferOutcome::Cancelled:
            return 0;
        case platform::TransferOutcome::Refused:
            // A refusal without a write failure comes from passing the cap, and is reported as a
            // damaged file.
            SetErrorText(sink.writeFailed ? WriteFailure(local, sink.writeError)
                                          : LoadLocalString(109) + " [" + entry.name + "]");
            return 0;
    }
    m_view.FileProgress(1, 1);

    if (mode == kOutsideList) {
        // The server said how long the file is; a stream that ended early is no file.
        if (sink.announced >= 0 && sink.received != static_cast<uint64_t>(sink.announced)) {
            SetErrorText(LoadLocalString(109) + " [" + entry.name + "]");
            return 0;
        }
        // The size committed is what arrived, and the null md5 adds no digest check.
        entry.size = static_cast<uint32_t>(sink.received);
        if (part.Commit(entry.size, nullptr) != CPartFile::CommitResult::Ok) {
            SetErrorText(WriteFailure(local, part.Error()));
            return 0;
        }
        return 1;
    }
    if (!package) {
        // Listed files are checked against the list's size and digest; a new patcher is forced to
        // 0755, and other files keep the target's mode.
        CPartFile::CommitResult c = part.Commit(entry.size, entry.md5, mode == kNewPatcher ? 0755 : -1);
        if (c == CPartFile::CommitResult::Ok) return 1;
        SetErrorText(c == CPartFile::CommitResult::Mismatch ? LoadLocalString(109) + " [" + entry.name + "]"
                                                            : WriteFailure(local, part.Error()));
        return 0;
    }
    // Closed before InflateDrz opens the same path for reading; PackedGuard deletes it when
    // DownloadFile returns.
    packedFile.Close();
    SetStatus(BaseName(entry.name) + LoadLocalString(126));
    return InflateDrz(packedPath, entry);
}

// Unpacks the packed file into a second part file of the target, which is committed against the
// listed size and digest.
int CPatchEngine::InflateDrz(const std::string& packedPath, const PatchFileEntry& entry) {
    platform::File in;
    CPartFile out(LocalPath(entry.name), m_config.folder);
    if (!in.Open(packedPath, platform::File::Mode::Read)) {
        SetErrorText(BaseName(entry.name) + LoadLocalString(127));
        return 0;
    }
    if (!out.Open()) {
        SetErrorText(WriteFailure(out.TargetPath(), out.Error()));
        return 0;
    }
    const uint32_t range = Thousands(entry.size);
    m_view.FileProgress(0, range);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        SetErrorText(BaseName(entry.name) + LoadLocalString(127));
        return 0;
    }
    // inflateEnd runs on every return after a successful inflateInit.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    std::vector<uint8_t> input(256 * 1024);
    std::vector<uint8_t> output(1024 * 1024);
    uint64_t consumed = 0;
    bool ended = false;
    bool tooLong = false;
    bool failed = false;
    bool needInput = true;
    while (!ended) {
        // Input is read only when the buffer is empty and inflate needs more; otherwise inflate is
        // called again to drain output still held inside the stream.
        if (z.avail_in == 0 && needInput) {
            size_t got = 0;
            if (!in.Read(input.data(), input.size(), &got) || got == 0) {
                failed = true;  // the stream ended before its end mark
                break;
            }
            consumed += got;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(got);
            // The bar follows the packed bytes read, clamped to the range of the unpacked size,
            // since the two sizes differ.
            m_view.FileProgress(std::min(Thousands(consumed), range), range);
        }
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        int rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with no input left means inflate could make no progress without input; it is
        // not a failure.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            needInput = true;  // nothing more without input
            continue;
        }
        if (rc != Z_OK && rc != Z_STREAM_END) {
            failed = true;
            break;
        }
        // A full output buffer may leave output pending inside the stream.
        needInput = z.avail_out != 0;
        size_t produced = output.size() - z.avail_out;
        // Output beyond the listed size stops the unpacking before it is written: with size 1000,
        // 900 written and 200 produced, the result is tooLong.
        if (out.Written() + produced > entry.size) {
            tooLong = true;
            break;
        }
        if (produced && !out.Write(output.data(), produced)) {
            SetErrorText(WriteFailure(out.TargetPath(), out.Error()));
            return 0;
        }
        // Cancel is checked after each output chunk; out's destructor then removes the part.
        if (Cancelled()) return 0;
        // Z_STREAM_END ends the loop only after its last output has been written.
        ended = rc == Z_STREAM_END;
    }
    if (failed) {
        SetErrorText(BaseName(entry.name) + LoadLocalString(127));
        return 0;
    }
    if (tooLong) {
        SetErrorText(LoadLocalString(109) + " [" + entry.name + "]");
        return 0;
    }
    // A stream that ends short of the listed size fails here as Mismatch, and Commit removes the
    // part.
    CPartFile::CommitResult c = out.Commit(entry.size, entry.md5);
    if (c == CPartFile::CommitResult::Ok) return 1;
    SetErrorText(c == CPartFile::CommitResult::Mismatch ? LoadLocalString(109) + " [" + entry.name + "]"
                                                        : WriteFailure(out.TargetPath(), out.Error()));
    return 0;
}
