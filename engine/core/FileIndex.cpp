#include "engine/core/FileIndex.h"
#include "engine/core/FileDigest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "platform/File.h"
#include "platform/Ini.h"
#include "platform/StopSignals.h"

CServiceSlot<CFileIndex> g_pFileIndex{"g_pFileIndex"};

namespace {

constexpr size_t kListRecordSize = 32;

uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool EndsWithNoCase(std::string_view name, std::string_view ext) {
    if (name.size() < ext.size()) return false;
    std::string_view tail = name.substr(name.size() - ext.size());
    for (size_t i = 0; i < ext.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(tail[i])) != ext[i]) return false;
    }
    return true;
}

}  // namespace

bool IsIndexedExtension(std::string_view fileName) {
    static constexpr std::string_view kFour[] = {".SRD", ".INI", ".FXO", ".DAT", ".DRA", ".DRC", ".DRM",
                                                 ".DRT", ".DRR", ".XMM", ".DRG", ".DRE", ".DRD", ".DUI",
                                                 ".DDS", ".WAV", ".OGG", ".DRP", ".DRL", ".DLL"};
    if (fileName.size() < 5) return false;
    for (std::string_view ext : kFour) {
        if (EndsWithNoCase(fileName, ext)) return true;
    }
    return EndsWithNoCase(fileName, ".FX");
}

namespace {

// Md5FileRange, giving up with 0 between blocks once stop (if any) is set.
int Md5FileRangeUntil(uint8_t digestOut[16], uint32_t size, platform::Md5Context& ctx, const char* path,
                      uint32_t offset, bool compare, const std::atomic<bool>* stop) {
    platform::File file;
    if (!path || !file.Open(path, platform::File::Mode::Read)) return 0;
    int64_t fileSize = file.Size();
    if (fileSize < 0 || offset > fileSize) return 0;
    uint64_t range = size ? size : static_cast<uint64_t>(fileSize) - offset;
    if (offset + range > static_cast<uint64_t>(fileSize)) return 0;  // the range must lie inside the file
    if (compare && range < 16) return 0;                              // no room for a stored digest
    if (!file.Seek(offset, platform::File::Origin::Begin)) return 0;

    uint64_t toSum = compare ? range - 16 : range;
    // Not zeroed (a vector's 64 KB were cleared on every call, most of the time
    // of many small digests): each block is read before it is summed.
    uint8_t block[16 * 1024];
    while (toSum > 0) {
        if (stop && stop->load(std::memory_order_acquire)) return 0;
        size_t want = static_cast<size_t>(std::min<uint64_t>(toSum, sizeof(block)));
        size_t done = 0;
        if (!file.Read(block, want, &done) || done != want) return 0;
        platform::Md5Update(ctx, block, done);
        toSum -= done;
    }
    uint8_t digest[16];
    platform::Md5Final(ctx, digest);
    if (digestOut) std::memcpy(digestOut, digest, 16);
    if (!compare) return 1;

    uint8_t stored[16];
    size_t done = 0;
    if (!file.Read(stored, 16, &done) || done != 16) return 0;
    return std::memcmp(stored, digest, 16) == 0 ? 1 : 0;
}

int DigestOf(const CFileIndex& index, const char* name, uint8_t digestOut[16], bool compare,
             const std::atomic<bool>* stop) {
    if (!name || !*name) return 0;
    uint32_t offset = 0, size = 0;
    const std::string_view path = index.ResolvePath(name, &offset, &size);
    if (path.empty()) return 0;
    platform::Md5Context ctx;
    platform::Md5Init(ctx);
    return Md5FileRangeUntil(digestOut, size, ctx, path.data(), offset, compare, stop);
}

}  // namespace

int Md5FileRange(uint8_t digestOut[16], uint32_t size, platform::Md5Context& ctx, const char* path, uint32_t offset,
                 bool compare) {
    return Md5FileRangeUntil(digestOut, size, ctx, path, offset, compare, nullptr);
}

int ComputeFileDigestUntil(const CFileIndex& index, const char* name, uint8_t digestOut[16], bool compare,
                           const std::atomic<bool>& stop) {
    return DigestOf(index, name, digestOut, compare, &stop);
}

CFileIndex::CFileIndex() : m_baseFolder(platform::WorkingFolder()) {
    // On this platform the programs live apart from the game data; the game
    // folder is the working folder both programs are started in.
}

CFileIndex::~CFileIndex() {
}

const CFileIndex::LooseFile* CFileIndex::FindLoose(std::string_view name, uint32_t hash) const {
    const int32_t* first = m_folderMap.Find(hash);
    for (int32_t i = first ? *first - 1 : -1; i >= 0; i = m_looseFiles[static_cast<size_t>(i)].next) {
        const LooseFile& f = m_looseFiles[static_cast<size_t>(i)];
        if (f.name == name) return &f;
    }
    return nullptr;
}

const CFileIndex::LooseFile* CFileIndex::FindLooseByHash(uint32_t hash) const {
    const int32_t* first = m_folderMap.Find(hash);
    if (!first) return nullptr;
    // Package lists name packages by hash only; prefer a package file when
    // two names share the hash.
    for (int32_t i = *first - 1; i >= 0; i = m_looseFiles[static_cast<size_t>(i)].next) {
        const LooseFile& f = m_looseFiles[static_cast<size_t>(i)];
        if (EndsWithNoCase(f.name, ".DRP")) return &f;
    }
    return &m_looseFiles[static_cast<size_t>(*first - 1)];
}

int32_t CFileIndex::PackageFileIndex(uint32_t packageHash) const {
    const LooseFile* package = FindLooseByHash(packageHash);
    return package ? static_cast<int32_t>(package - m_looseFiles.data()) : -1;
}

void CFileIndex::RelinkPackages() {
    m_packageMap.ForEach(
        [this](uint32_t, PackageEntry& entry) { entry.package = PackageFileIndex(entry.packageHash); });
}

void CFileIndex::ClearFolders() {
    m_folderMap.Clear();
    m_looseFiles.clear();
    RelinkPackages();
}

bool CFileIndex::HasFile(const char* fileName) const {
    std::string_view name(fileName ? fileName : "");
    return FindLoose(name, NameHash(name)) != nullptr;
}

// One walk of a tree: the real folders it has been in, so that a link back to
// one (a link to ".", a Wine prefix's drive links) is walked no second time,
// and the tree's own real path, so that no link leads the walk out of it (a
// link to "/" would walk the whole system).
struct CFileIndex::Walk {
    std::string rootReal;
    std::set<std::pair<uint64_t, uint64_t>> seen;  // device, inode

    bool Inside(const std::string& real) const {
        return real == rootReal || (real.size() > rootReal.size() && real.compare(0, rootReal.size(), rootReal) == 0 &&
                                    (rootReal == "/" || real[rootReal.size()] == '/'));
    }
};

void CFileIndex::ScanFolder(const char* folder) {
    const std::string root = (folder == nullptr || std::strcmp(folder, ".") == 0) ? m_baseFolder : std::string(folder);
    Walk walk;
    uint64_t device = 0, inode = 0;
    walk.rootReal = platform::RealPath(root, &device, &inode);
    if (!walk.rootReal.empty()) {
        walk.seen.insert({device, inode});
        ScanTree(root, walk);
    }
    // A package found by this scan may now stand first under its name's hash.
    RelinkPackages();
}

void CFileIndex::ScanTree(const std::string& root, Walk& walk) {
    for (const platform::FolderEntry& e : platform::ListFolder(root)) {
        // A stop signal during a walk of a huge tree ends the walk; the start ends soon after.
        if (platform::StopRequested()) return;
        if (e.name.empty() || e.name[0] == '.') continue;
        std::string path = root + "\\" + e.name;
        if (e.isFolder) {
            // A game folder at "/" (a client started there) must not read
            // another running client's data through /proc.
            if (e.isKernelView) continue;
            if (e.isLink && !walk.Inside(platform::RealPath(path))) continue;
            if (!walk.seen.insert({e.device, e.inode}).second) continue;
            ScanTree(path, walk);
            continue;
        }
        // A FIFO or device under a data file's name is no data file (reading it would wait).
        if (!e.isFile || !IsIndexedExtension(e.name)) continue;
        uint32_t hash = NameHash(e.name);
        if (FindLoose(e.name, hash)) continue;  // the first file found under a name wins
        int32_t& first = m_folderMap.Insert(hash);
        m_looseFiles.push_back(LooseFile{e.name, std::move(path), first - 1});
        first = static_cast<int32_t>(m_looseFiles.size());
    }
}

int CFileIndex::LoadPackageList(const char* name) {
    m_packageMap.Clear();
    std::string listName = name ? name : "";
    const LooseFile* loose = FindLoose(listName, NameHash(listName));
    std::string path = loose ? loose->path : listName;
    std::vector<uint8_t> bytes;
    if (!platform::FileExists(path) || !platform::ReadWholeFile(path, bytes)) return 1;  // no list: all files loose

    if (bytes.size() < 4) {
        ErrorReport().SetError(ERR_DATA, "%s : broken package list", listName);
        return 0;
    }
    uint32_t count = LoadLe32(bytes.data());
    if (count > (bytes.size() - 4) / kListRecordSize) {
        ErrorReport().SetError(ERR_DATA, "%s : broken package list (%u entries announced)", listName, count);
        return 0;
    }

    struct Package {
        int32_t file;
        int64_t size;
    };
    std::unordered_map<uint32_t, Package> packages;
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + 4 + static_cast<size_t>(i) * kListRecordSize;
        uint32_t nameHash = LoadLe32(r);
        PackageEntry entry;
        entry.packageHash = LoadLe32(r + 4);
        entry.length = LoadLe32(r + 24);
        entry.offset = LoadLe32(r + 28);

        auto known = packages.find(entry.packageHash);
        if (known == packages.end()) {
            const int32_t file = PackageFileIndex(entry.packageHash);
            const int64_t size = file >= 0 ? platform::FileSize(m_looseFiles[static_cast<size_t>(file)].path) : -1;
            known = packages.emplace(entry.packageHash, Package{file, size}).first;
        }
        entry.package = known->second.file;
        const int64_t packageSize = known->second.size;
        if (packageSize < 0 || static_cast<uint64_t>(entry.offset) + entry.length > static_cast<uint64_t>(packageSize)) {
            ++dropped;  // its package is missing or too short: the name falls back to a loose file
            continue;
        }
        m_packageMap.Insert(nameHash) = entry;  // a later record of the same name replaces the earlier
    }
    if (dropped) {
        ErrorReport().SetError(ERR_DATA, "%s : %u entries outside their packages were left out", listName, dropped);
    }
    return 1;
}

const PackageEntry* CFileIndex::FindPackageEntry(const char* name) const {
    return m_packageMap.Find(NameHash(name));
}

std::string_view CFileIndex::ResolvePath(const char* name, uint32_t* offset, uint32_t* size) const {
    if (offset) *offset = 0;
    if (size) *size = 0;
    std::string_view n(name ? name : "");
    uint32_t hash = NameHash(n);
    if (const PackageEntry* entry = m_packageMap.Find(hash)) {
        // Every kept entry's package was indexed when the list was loaded.
        if (entry->package >= 0) {
            if (offset) *offset = entry->offset;
            if (size) *size = entry->length;
            return m_looseFiles[static_cast<size_t>(entry->package)].path;
        }
    }
    if (const LooseFile* loose = FindLoose(n, hash)) return loose->path;
    if (!n.empty() && platform::FileExists(n)) return n;
    return std::string_view("", 0);  // a C string too, unlike a default view
}

int CFileIndex::ComputeFileDigest(const char* name, uint8_t digestOut[16], bool compare) const {
    return DigestOf(*this, name, digestOut, compare, nullptr);
}

std::string CFileIndex::GetProfileString(const char* section, const char* key, const char* iniPath) const {
    std::string_view s(section ? section : ""), k(key ? key : "");
    uint32_t offset = 0, size = 0;
    const std::string_view path = ResolvePath(iniPath, &offset, &size);
    if (path.empty()) return std::string();
    if (!FindPackageEntry(iniPath ? iniPath : "")) return platform::GetProfileString(s, k, "", path);

    if (size >= 16) {
        // Package entries are stored with the MD5 digest of their bytes after
        // them; those 16 bytes are no INI text and would cling to a last line
        // that lacks its line break.
        platform::Md5Context ctx;
        platform::Md5Init(ctx);
        if (Md5FileRange(nullptr, size, ctx, path.data(), offset, true)) size -= 16;
    }
    if (size == 0) return std::string();  // an empty entry, not the rest of its package
    return platform::GetProfileStringRange(s, k, "", path, offset, size);
}
