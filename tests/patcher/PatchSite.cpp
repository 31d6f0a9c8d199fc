/*
 * Builds the fixture behind the patcher run tests: two game versions A and B under one temp root,
 * the server folder that publishes one of them, and the player's game folder, plus checks that
 * compare the game folder with a version and look for leftovers. A test calls MakeVersions once,
 * then Publish and Install before each Run. Run drives a CPatchEngine through LoadPatchConfig,
 * SetReady, StartWorker and WaitWorker with a recording view and returns its flags and error text.
 * CServedPatchSite adds a local web server and scoped environment variables for tests that start
 * the patch program itself.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "patcher/PartFile.h"
#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "platform/Ini.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tools/PackageWriter.h"
#include "tools/PatchServerFolder.h"
#include "tools/SampleGameFolder.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are made first so nested names such as DATA/MAP/DEEP/NEW.DAT can be written; a
// folder error is ignored here and shows up as a failed stream.
bool WriteFile(const std::string& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

// Each byte is (i*31 + seed) mod 251, so bytes stay in 0..250 and repeat with no short period;
// seed 5 gives 5, 36, 67, and so on. Different seeds give different content for the same size.
std::string Pattern(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 251);
    return s;
}

}  // namespace

CPatchSite::CPatchSite(const std::string& root)
    : a(root + "/A"), b(root + "/B"), www(root + "/www"), game(root + "/game"), work(root + "/work") {
    fs::create_directories(www);
    fs::create_directories(work);
}

// XDG_CONFIG_HOME is pointed into the test folder and HOME at home; DISPLAY is given a null value
// only when headless.
CServedPatchSite::CServedPatchSite(const TempFolder& tmp, const std::string& home, bool headless)
    : CPatchSite(tmp.path()),
      http(www, work),
      m_config("XDG_CONFIG_HOME", tmp.Path("config").c_str()),
      m_home("HOME", home.c_str()) {
    if (headless) m_display.emplace("DISPLAY", nullptr);
}

bool CServedPatchSite::MakeServedVersions() { return MakeVersions("127.0.0.1:" + std::to_string(http.Port()), false); }

// Each BIG.DAT is 6 << 20 = 6291456 bytes, all 'a' in A and all 'b' in B; the chain stops at the
// first step that fails.
bool CServedPatchSite::StageBigFileUpdate() {
    return WriteFile(a + "/BIG.DAT", std::string(6 << 20, 'a')) && WriteFile(b + "/BIG.DAT", std::string(6 << 20, 'b')) &&
           Publish(b, 2) && Install(a);
}

bool CPatchSite::MakeVersions(const std::string& server, bool ftp) {
    if (!MakeSampleGameFolder(a)) return false;
    WriteFile(a + "/QORPatch.run", "#!/bin/sh\n# patcher A\n");
    WriteFile(a + "/QOR.exe", "#!/bin/sh\n# launcher A\n");
    WriteFile(a + "/NOTICE.TXT", "old notice\n");
    fs::permissions(a + "/QORPatch.run", fs::perms(0755));
    fs::permissions(a + "/QOR.exe", fs::perms(0755));
    std::error_code ec;
    // B starts as a full copy of A, so it differs only in what is written after this point; SetIni
    // then writes the same keys into both INIs.
    fs::copy(a, b, fs::copy_options::recursive, ec);
    if (ec) return false;
    SetIni("PATCH_SERVER", server);
    SetIni("CONNECT", ftp ? "FTP" : "HTTP");
    SetIni("USER", "qor");
    SetIni("PASS", "secret");

    // B's INFO.DRP is replaced by a package holding MSG.DAT and an entry that A lacks.
    CPackageWriter info("INFO.DRP");
    info.Add("MSG.DAT", MessageFileText(SampleMessages()), false);
    info.Add("NEW.DAT", "a new entry of version B", false);
    if (!info.WritePackage(b + "/DATA")) return false;
    WriteFile(b + "/DATA/MAP/DEEP/NEW.DAT", Pattern(3000, 5));
    WriteFile(b + "/NOTICE.TXT", "new notice\n");
    WriteFile(b + "/DATA/lower.drp", Pattern(5000, 9));
    WriteFile(b + "/DATA/A B#1%.DAT", "a name to encode");
    // The sizes include 0 and the sizes just below, at and above 10000.
    for (size_t size : {0u, 9999u, 10000u, 10001u, 20000u})
        WriteFile(b + "/SIZES/S" + std::to_string(size), Pattern(size, static_cast<int>(size)));
    return true;
}

void CPatchSite::SetIni(const std::string& key, const std::string& value) {
    platform::WriteProfileString("INFO", key, value, a + "/VAZE.INI");
    platform::WriteProfileString("INFO", key, value, b + "/VAZE.INI");
}

// Clearing www/patch first keeps files from an earlier Publish off the server;
// MakePatchServerFolder reports success as 1.
bool CPatchSite::Publish(const std::string& version, uint32_t level) {
    std::error_code ec;
    fs::remove_all(www + "/patch", ec);
    return MakePatchServerFolder(version, www, "patch", level) == 1;
}

// A missing game folder is not an error for remove_all; the returned result reflects only the
// copy.
bool CPatchSite::Install(const std::string& version) {
    std::error_code ec;
    fs::remove_all(game, ec);
    fs::copy(version, game, fs::copy_options::recursive, ec);
    return !ec;
}

// Only the version's files are walked, so extra files in the game folder do not count; diff
// receives the first relative path that differs.
bool CPatchSite::SameFiles(const std::string& version, std::string* diff) const {
    for (const auto& e : fs::recursive_directory_iterator(version)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), version).string();
        if (ReadFileText(e.path().string()) != ReadFileText(game + "/" + rel) || !fs::exists(game + "/" + rel)) {
            if (diff) *diff = rel;
            return false;
        }
    }
    return true;
}

// This is a xorshift32 stream with shifts 13, 17 and 5; each byte is the low 8 bits of the state
// after one step.
std::string UnpackableBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// The error_code form of the iterator turns a missing partial folder into an empty list instead of
// throwing.
std::vector<std::string> PartFiles(const std::string& game) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PartialFolder(game), ec)) out.push_back(e.path().string());
    return out;
}

// A path counts when its extension is exactly ".DRZ" or when it starts with the partial folder's
// path (rfind at position 0 is a starts-with test).
std::vector<std::string> CPatchSite::Leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(game)) {
        std::string ext = e.path().extension().string();
        if (ext == ".DRZ" || e.path().string().rfind(PartialFolder(game), 0) == 0) out.push_back(e.path().string());
    }
    return out;
}

// A part file that vanished between listing and sizing sets ec and is not counted.
bool PartArriving(const std::string& game) {
    std::error_code ec;
    for (const std::string& part : PartFiles(game))
        if (fs::file_size(part, ec) > 0 && !ec) return true;
    return false;
}

bool CPatchSite::PartArriving() const { return ::PartArriving(game); }

CPatchSite::Result CPatchSite::Run(bool repatch) {
    CRecordingPatchView view;
    CPatchEngine engine(kLanguageEnglish, view);
    Result r;
    // When the config does not load, flags stay 0 and the error is "no config".
    if (!engine.LoadPatchConfig("QOR", game)) {
        r.error = "no config";
        return r;
    }
    engine.SetReady();
    engine.StartWorker();
    engine.WaitWorker();
    // Repatch runs only after a finished first pass and needs its own WaitWorker before the flags
    // are read.
    if (repatch && (engine.Flags() & PATCH_FLAG_FINISHED)) {
        engine.Repatch();
        engine.WaitWorker();
    }
    r.flags = engine.Flags();
    r.error = engine.ErrorText();
    return r;
}
