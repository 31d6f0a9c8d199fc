/*
 * Checks the patch file-list parser against lists built by CFileListWriter, which can also write
 * broken versions, counts, name lengths and names. It also checks the NameHash and CMd5File
 * helpers used alongside it. Most cases go through the Parse helper. Several cases also require
 * that a refused list keeps no entries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "patcher/FileList.h"
#include "patcher/Md5File.h"
#include "platform/NameHash.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/FileListWriter.h"

namespace {

// Digest for records whose digest these tests never compare.
const uint8_t kZeroMd5[16] = {};

// Copies the characters as raw bytes with no terminator, so a file's recorded size equals
// s.size().
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Parses into the caller's list when one is given and otherwise into a throwaway local, so a case
// that needs only the error code can pass the bytes alone; bad, when given, receives the offending
// name.
CFileList::ParseError Parse(const std::vector<uint8_t>& bytes, CFileList* list = nullptr, std::string* bad = nullptr) {
    CFileList local;
    CFileList& l = list ? *list : local;
    return l.Parse(bytes.data(), bytes.size(), bad);
}

}  // namespace

// The expected values fit a step of hash times 33 plus the byte: an empty name keeps the start
// value 5381, and "a" gives 5381 * 33 + 97 = 177670.
TEST(NameHashTest, KnownValues) {
    EXPECT_EQ(platform::NameHash(""), 5381u);
    EXPECT_EQ(platform::NameHash("a"), 177670u);
    // Bytes from 0x80 count as negative: 5381 * 33 - 1 for 0xFF.
    EXPECT_EQ(platform::NameHash("\xff"), 5381u * 33u - 1u);
}

// AddFile derives each record from a name and its contents; the looked-up size of 8 is the byte
// count of "[INFO]\r\n", and the empty second file still counts towards the 2 entries.
TEST(FileListTest, ReadsWhatTheWriterWrites) {
    CFileListWriter w(7);
    w.AddFile(".\\VAZE.INI", Bytes("[INFO]\r\n"));
    w.AddFile(".\\DATA\\MAP\\A.DAT", Bytes(""));
    CFileList list;
    ASSERT_EQ(Parse(w.Bytes(), &list), CFileList::ParseError::None);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Level(), 7u);
    const PatchFileEntry* e = list.Find(platform::NameHash(".\\VAZE.INI"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, ".\\VAZE.INI");
    EXPECT_EQ(e->size, 8u);
}

// A writer with no records still yields a header the parser accepts, carrying level 3.
TEST(FileListTest, EmptyListIsValid) {
    CFileList list;
    EXPECT_EQ(Parse(CFileListWriter(3).Bytes(), &list), CFileList::ParseError::None);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Level(), 3u);
}

// AddRecord takes the key, digest, size and name length directly, so two different names can share
// key 900. The third record replaces the first under that key. Files() iterates by key, so 100
// comes first although it was written second.
TEST(FileListTest, LaterDuplicateWinsAndKeysAreOrdered) {
    uint8_t md5[16] = {1};
    CFileListWriter w(1);
    w.AddRecord(900, kZeroMd5, 1, 5, ".\\B.A");
    w.AddRecord(100, kZeroMd5, 2, 5, ".\\A.A");
    w.AddRecord(900, md5, 3, 5, ".\\C.A");
    CFileList list;
    ASSERT_EQ(Parse(w.Bytes(), &list), CFileList::ParseError::None);
    ASSERT_EQ(list.Files().size(), 2u);
    EXPECT_EQ(list.Files().begin()->first, 100u);
    EXPECT_EQ(list.Find(900)->name, ".\\C.A");
    EXPECT_EQ(list.Find(900)->size, 3u);
}

// Every strict prefix of a valid list, from 0 bytes up to one byte short, must fail and leave the
// list empty, so a parse may not keep entries it read before reaching the cut.
TEST(FileListTest, ListCutAtAnyByteIsRefused) {
    CFileListWriter w(2);
    w.AddFile(".\\A.DAT", Bytes("abc"));
    w.AddFile(".\\DATA\\B.DRP", Bytes("defg"));
    std::vector<uint8_t> full = w.Bytes();
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        CFileList list;
        EXPECT_NE(Parse(cut, &list), CFileList::ParseError::None) << n;
        EXPECT_TRUE(list.Files().empty());
    }
    // And a byte too many.
    full.push_back(0);
    EXPECT_EQ(Parse(full), CFileList::ParseError::Damaged);
}

TEST(FileListTest, DamagedHeadersAreRefused) {
    CFileListWriter version(1);
    // Version 3 is refused with its own error, Version, rather than Damaged.
    version.SetVersion(3);
    EXPECT_EQ(Parse(version.Bytes()), CFileList::ParseError::Version);

    // The declared length 260 is one over the longest name still accepted just below: ".\\" plus
    // 257 letters, 259 bytes.
    CFileListWriter longName(1);
    longName.AddRecord(1, kZeroMd5, 0, 260, ".\\" + std::string(258, 'a'));
    EXPECT_EQ(Parse(longName.Bytes()), CFileList::ParseError::Damaged);
    CFileListWriter longestName(1);
    longestName.AddRecord(1, kZeroMd5, 0, 259, ".\\" + std::string(257, 'a'));
    EXPECT_EQ(Parse(longestName.Bytes()), CFileList::ParseError::None);

    // The count claims 0xFFFFFFFF records while only one follows.
    CFileListWriter hugeCount(1);
    hugeCount.AddFile(".\\A", Bytes("x"));
    hugeCount.SetCount(0xFFFFFFFFu);
    EXPECT_EQ(Parse(hugeCount.Bytes()), CFileList::ParseError::Damaged);

    CFileListWriter lengthPastEnd(1);
    // A name length of 0x7FFFFFFF points far past the end of the data.
    lengthPastEnd.AddRecord(1, kZeroMd5, 0, 0x7FFFFFFF, ".\\A");
    EXPECT_EQ(Parse(lengthPastEnd.Bytes()), CFileList::ParseError::Damaged);
}

TEST(FileListTest, NamesThatLeaveTheFolderOrHoldControlsAreRefused) {
    // The cases cover a missing ".\\" start, empty parts, "." and ".." parts, forward slashes,
    // drive and network prefixes, a trailing separator, an embedded NUL and control bytes such as
    // ESC, CR, LF and DEL.
    const std::string bad[] = {
        "",          "A.DAT",        ".\\",          ".\\..\\A",      ".\\DATA\\..\\..\\A", ".\\.\\A",
        ".\\DATA\\", ".\\A\\\\B",    ".\\A/B",       ".\\C:\\A",      std::string(".\\A\0B", 5),
        "..\\A",     "\\\\host\\A",  ".\\DATA\\..",   ".\\\x1b[2J.DAT",   ".\\A\rB",          ".\\A\x7f",
        ".\\A\nB"};
    for (const std::string& name : bad) {
        CFileListWriter w(1);
        w.AddFile(".\\GOOD.DAT", Bytes("x"));
        // Each bad name follows a good record and carries its own correct hash, so the list fails
        // on the name alone, reports that exact name and keeps no entries, not even the good one.
        w.AddRecord(platform::NameHash(name), kZeroMd5, 0, static_cast<uint32_t>(name.size()), name);
        std::string badName;
        CFileList list;
        EXPECT_EQ(Parse(w.Bytes(), &list, &badName), CFileList::ParseError::BadName) << name;
        EXPECT_EQ(badName, name);
        EXPECT_TRUE(list.Files().empty());
    }
    // Spaces and bytes from 0x80 upwards are allowed inside names.
    EXPECT_TRUE(CFileList::IsSafeName(".\\DATA\\MAP\\A B.DAT"));
    EXPECT_TRUE(CFileList::IsSafeName(".\\\xb0\xa1.DAT"));
}

TEST(Md5FileTest, MatchesMd5sum) {
    TempFolder tmp;
    // Sizes sit on either side of 1024 bytes and include an empty file and one past 3 MiB; the
    // fill (i * 7 + size) & 0xFF gives each size different content.
    for (size_t size : {0u, 1023u, 1024u, 1025u, 3u * 1024u * 1024u + 7u}) {
        std::string content;
        for (size_t i = 0; i < size; ++i) content.push_back(static_cast<char>((i * 7 + size) & 0xFF));
        std::string path = tmp.Write("f" + std::to_string(size), content);
        CMd5File digest(path);
        ASSERT_TRUE(digest.Ok());
        char hex[33];
        // The digest is printed as lowercase hex and compared with the first 32 characters of
        // md5sum's output line.
        for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest.Digest()[i]);
        FILE* p = ::popen(("md5sum " + path).c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[128] = {};
        ASSERT_NE(std::fgets(line, sizeof(line), p), nullptr);
        ::pclose(p);
        EXPECT_EQ(std::string(line, 32), std::string(hex)) << size;
    }
    // A file that does not exist yields a digest whose Ok() is false.
    EXPECT_FALSE(CMd5File(tmp.Path("missing")).Ok());
}

// Names that match once ASCII letters fold to one case are refused as Collision; the report may
// name the two in either order, and the list ends with no entries and level 0 instead of the
// writer's 3.
TEST(FileListTest, NamesOfOneFileInAnyCaseAreRefused) {
    struct Case {
        std::string first, second;
        bool collide;
    };
    // In the last pair 0xa1 and 0x81 differ by 0x20, the same gap as between 'a' and 'A', yet they
    // stay distinct because they lie outside ASCII.
    const Case cases[] = {{".\\saMPLe.srd", ".\\SAMPLE.SRD", true},
                          {".\\DATA\\A.DAT", ".\\data\\a.dat", true},
                          {".\\A.DAT", ".\\B.DAT", false},
                          // Only ASCII letters fold, as in the file layer.
                          {".\\\xb0\xa1.DAT", ".\\\xb0\x81.DAT", false}};
    for (const Case& c : cases) {
        CFileListWriter w(3);
        w.AddFile(c.first, Bytes("one"));
        w.AddFile(c.second, Bytes("two"));
        std::string badName, otherName;
        CFileList list;
        // Parse is called directly because the helper does not pass the second name out.
        CFileList::ParseError e = list.Parse(w.Bytes().data(), w.Bytes().size(), &badName, &otherName);
        if (!c.collide) {
            EXPECT_EQ(e, CFileList::ParseError::None) << c.second;
            continue;
        }
        EXPECT_EQ(e, CFileList::ParseError::Collision) << c.second;
        EXPECT_TRUE((badName == c.first && otherName == c.second) || (badName == c.second && otherName == c.first))
            << badName << " " << otherName;
        EXPECT_TRUE(list.Files().empty());
        EXPECT_EQ(list.Level(), 0u);
    }
}
