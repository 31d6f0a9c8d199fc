/*
 * Decodes the list file from a byte buffer into a map of entries ordered by key. Each name is
 * checked with IsSafeName, and then the whole set is checked for names that differ only in ASCII
 * case. Parse builds everything in locals and moves the map, count and level into the members only
 * when every check has passed, so a failed Parse leaves the list as Clear left it. Find and Files
 * then read that map.
 */
#include "patcher/FileList.h"

#include "platform/ByteReader.h"

namespace {
// Three 4-byte fields plus the 16-byte digest: 4 + 16 + 4 + 4 = 28, the least any record can take,
// which is one with an empty name.
constexpr size_t kRecordHeader = 28;  // key, digest, size, name length
}

bool CFileList::IsSafeName(const std::string& name) {
    // Needs ".\" and at least one more character: ".\a" passes this test, while ".\" and "a\b" do
    // not.
    if (name.size() < 3 || name[0] != '.' || name[1] != '\\') return false;
    size_t start = 2;
    while (true) {
        // Splits on backslashes only, so ".\a\\b" yields an empty middle part and is refused, and
        // so is a name ending in a backslash.
        size_t end = name.find('\\', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find_first_of("/:") != std::string::npos) return false;
        // Bytes 0x80 and above pass, so code-page-949 names are kept as they are.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        // Only the last part reaches npos here, so true means every part passed.
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

CFileList::ParseError CFileList::Parse(const uint8_t* data, size_t size, std::string* badName,
                                       std::string* otherName) {
    // Cleared first, so every early return below leaves an empty map, count 0 and level 0.
    Clear();
    if (badName) badName->clear();
    if (otherName) otherName->clear();
    platform::CByteReader in(data, size);
    uint32_t count = in.ReadU32();
    uint32_t version = in.ReadU32();
    if (!in.Ok()) return ParseError::Damaged;
    // The version first: a list of another layout is a new set-up, not damage.
    if (version != kVersion) return ParseError::Version;
    // Every record takes at least its header, and the level follows them.
    if (in.Remaining() < 4 || count > (in.Remaining() - 4) / kRecordHeader) return ParseError::Damaged;

    std::map<uint32_t, PatchFileEntry> files;
    for (uint32_t i = 0; i < count; ++i) {
        PatchFileEntry e;
        e.key = in.ReadU32();
        in.ReadBytes(e.md5, sizeof(e.md5));
        e.size = in.ReadU32();
        uint32_t nameLength = in.ReadU32();
        // nameLength is bounded by Remaining before the name is copied straight from data at
        // Position, so the copy stays within size.
        if (!in.Ok() || nameLength > kMaxNameLength || nameLength > in.Remaining()) return ParseError::Damaged;
        e.name.assign(reinterpret_cast<const char*>(data + in.Position()), nameLength);
        in.Skip(nameLength);
        // Checked after each record, so a record that ends the buffer counts as damage: the 4-byte
        // level must still follow.
        if (in.Remaining() < 4) return ParseError::Damaged;
        if (!IsSafeName(e.name)) {
            if (badName) *badName = e.name;
            return ParseError::BadName;
        }
        files[e.key] = std::move(e);  // a later record with the same key wins
    }
    uint32_t level = in.ReadU32();
    // The level must end the buffer exactly; any trailing byte counts as damage.
    if (!in.Ok() || in.Remaining() != 0) return ParseError::Damaged;
    // Names are folded as the file layer folds them when it finds a file.
    std::map<std::string, const std::string*> folded;
    for (const auto& [key, e] : files) {
        (void)key;
        // Only ASCII A to Z are lowered, so the bytes of multibyte names are compared unchanged.
        std::string lower = e.name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // emplace fails when the folded name is already present; it->second then points at the
        // earlier entry's name, which stays valid because files is not changed in this loop.
        auto [it, added] = folded.emplace(std::move(lower), &e.name);
        if (!added) {
            if (badName) *badName = e.name;
            if (otherName) *otherName = *it->second;
            return ParseError::Collision;
        }
    }
    m_files = std::move(files);
    // The record count as read, which exceeds Files().size() when keys repeat.
    m_count = count;
    m_level = level;
    return ParseError::None;
}

const PatchFileEntry* CFileList::Find(uint32_t key) const {
    auto it = m_files.find(key);
    return it == m_files.end() ? nullptr : &it->second;
}

void CFileList::Clear() {
    m_files.clear();
    m_count = 0;
    m_level = 0;
}
