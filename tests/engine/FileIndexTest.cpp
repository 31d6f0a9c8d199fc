#include "engine/core/ErrorReport.h"
#include "engine/core/FileIndex.h"
#include "engine/core/NameHash.h"
#include "platform/File.h"
#include "tools/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tests/fixtures/TempFolder.h"

namespace {

// A game folder with loose files and one package listed in PACKAGELIST.DRL.
struct GameFolder {
    TempFolder tmp;
    CBound<CErrorReport> report;
    CFileIndex index;
    CPackageWriter package{"DATA1.DRP"};

    GameFolder() {
        index.SetBaseFolder(tmp.path());
        tmp.Write("A/ONE.DAT", "first");
        tmp.Write("B/ONE.DAT", "second");
        tmp.Write("B/notes.TXT", "x");
        tmp.Write("B/sh.fx", "shader");
        tmp.Write("B/A.FX", "too short a name");
        tmp.Write("LOOSE.DDS", "loose copy");
        package.Add("LOOSE.DDS", std::string("packed copy"));
        package.Add("MSG.DAT", std::string("[MESSAGE]\nMSG_OK=OK\n"));
        package.Add("TINY.DAT", std::vector<uint8_t>{1, 2, 3}, false);
    }

    void WriteAndLoad() {
        ASSERT_TRUE(package.WritePackage(tmp.path() + "\\PACK"));
        ASSERT_TRUE(CPackageWriter::WriteList(tmp.Path("PACKAGELIST.DRL"), {&package}));
        index.ScanFolder(".");
        ASSERT_TRUE(index.LoadPackageList("PACKAGELIST.DRL"));
    }
};

}  // namespace

TEST(FileIndex, IndexedExtensions) {
    struct Case {
        const char* name;
        bool indexed;
    } cases[] = {{"a.dds", true}, {"MAP.DRM", true}, {"xy.fx", true}, {"x.fx", false},  {"x.FXO", true}, {"A.FX", false},
                 {"a.txt", false}, {"abc", false},   {"ZZ.Ogg", true}, {"a.DRL", true}, {"q.fxo.bak", false}};
    for (const Case& c : cases) EXPECT_EQ(IsIndexedExtension(c.name), c.indexed) << c.name;
}

TEST(FileIndex, ScanKeepsTheFirstFileOfANameAndResolvesPackagesFirst) {
    GameFolder g;
    g.WriteAndLoad();
    EXPECT_TRUE(g.index.HasFile("ONE.DAT"));
    EXPECT_FALSE(g.index.HasFile("notes.TXT"));
    EXPECT_TRUE(g.index.HasFile("sh.fx"));
    EXPECT_FALSE(g.index.HasFile("A.FX"));
    EXPECT_FALSE(g.index.HasFile("one.dat"));  // keys are case-sensitive

    uint32_t offset = 99, size = 99;
    std::string_view one = g.index.ResolvePath("ONE.DAT", &offset, &size);
    EXPECT_EQ(one, g.tmp.path() + "\\A\\ONE.DAT");
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 0u);

    // The listed name wins over the loose file of the same name.
    std::string_view packed = g.index.ResolvePath("LOOSE.DDS", &offset, &size);
    EXPECT_EQ(packed, g.tmp.path() + "\\PACK\\DATA1.DRP");
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 11u + 16u);
    EXPECT_EQ(g.index.ResolvePath("MSG.DAT", nullptr, nullptr), packed);

    EXPECT_EQ(g.index.ResolvePath("NOWHERE.DAT", &offset, &size), "");
    // A name that is neither indexed nor listed is tried as a path.
    std::string direct = g.tmp.Write("plain.txt", "x");
    EXPECT_EQ(g.index.ResolvePath(direct.c_str(), nullptr, nullptr), direct);
}

// Callers open what ResolvePath gives through its data(): whichever way a name
// resolves, the path ends in a NUL, and an indexed path is the index's own
// (the same bytes on every call, kept across a package list's reload).
TEST(FileIndex, AResolvedPathIsTheIndexsOwnAndEndsInANul) {
    GameFolder g;
    g.WriteAndLoad();
    const std::string direct = g.tmp.Write("plain.txt", "x");
    struct Case {
        std::string name;
        std::string path;  // empty: nowhere
        bool indexed;
    } cases[] = {
        {"LOOSE.DDS", g.tmp.path() + "\\PACK\\DATA1.DRP", true},
        {"sh.fx", g.tmp.path() + "\\B\\sh.fx", true},
        {direct, direct, false},
        {"NOWHERE.DAT", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const std::string_view path = g.index.ResolvePath(c.name.c_str(), nullptr, nullptr);
        EXPECT_EQ(path, c.path) << c.name;
        ASSERT_NE(path.data(), nullptr) << c.name;
        EXPECT_EQ(path.data()[path.size()], '\0') << c.name;
        if (!c.indexed) continue;
        ASSERT_TRUE(g.index.LoadPackageList("PACKAGELIST.DRL"));
        EXPECT_EQ(g.index.ResolvePath(c.name.c_str(), nullptr, nullptr).data(), path.data()) << c.name;
    }
}

// The listed entries stay across a scan of the folders; each resolves to its
// package as the latest scan found it, or to nothing while no scan has.
TEST(FileIndex, ListedEntriesFollowTheirPackageAcrossScans) {
    GameFolder g;
    g.WriteAndLoad();
    uint32_t offset = 0, size = 0;
    ASSERT_EQ(g.index.ResolvePath("MSG.DAT", &offset, &size), g.tmp.path() + "\\PACK\\DATA1.DRP");
    const uint32_t msgOffset = offset, msgSize = size;
    ASSERT_GT(msgOffset, 0u);

    g.index.ClearFolders();
    EXPECT_NE(g.index.FindPackageEntry("MSG.DAT"), nullptr);
    EXPECT_EQ(g.index.ResolvePath("MSG.DAT", &offset, &size), "");
    EXPECT_EQ(g.index.ResolvePath("LOOSE.DDS", &offset, &size), "");

    // The package moved to a folder scanned earlier, among new files: the
    // files before it are not the ones of the first scan.
    g.tmp.Write("AA/EXTRA1.DAT", "1");
    g.tmp.Write("AA/EXTRA2.DAT", "2");
    ASSERT_EQ(std::rename(g.tmp.Path("PACK/DATA1.DRP").c_str(), g.tmp.Path("AA/DATA1.DRP").c_str()), 0);
    g.index.ScanFolder(".");
    EXPECT_EQ(g.index.ResolvePath("MSG.DAT", &offset, &size), g.tmp.path() + "\\AA\\DATA1.DRP");
    EXPECT_EQ(offset, msgOffset);
    EXPECT_EQ(size, msgSize);
    EXPECT_EQ(g.index.ResolvePath("EXTRA2.DAT", &offset, &size), g.tmp.path() + "\\AA\\EXTRA2.DAT");
    EXPECT_EQ(size, 0u);
}

TEST(FileIndex, DigestsOfEntriesAndFiles) {
    GameFolder g;
    g.WriteAndLoad();
    uint8_t digest[16];
    EXPECT_EQ(g.index.ComputeFileDigest("MSG.DAT", digest, true), 1);
    uint8_t expected[16];
    const char* text = "[MESSAGE]\nMSG_OK=OK\n";
    platform::Md5(text, std::strlen(text), expected);
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
    EXPECT_EQ(g.index.ComputeFileDigest("LOOSE.DDS", nullptr, true), 1);
    EXPECT_EQ(g.index.ComputeFileDigest("TINY.DAT", digest, true), 0);   // shorter than a digest
    EXPECT_EQ(g.index.ComputeFileDigest("TINY.DAT", digest, false), 1);  // summed whole without compare
    EXPECT_EQ(g.index.ComputeFileDigest("", digest, false), 0);
    EXPECT_EQ(g.index.ComputeFileDigest("ONE.DAT", digest, true), 0);  // loose file without a digest

    // One flipped byte in the package fails its entry's check only.
    std::string pack = g.tmp.Path("PACK/DATA1.DRP");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(pack, bytes));
    bytes[g.package.Records()[1].offset + 3] ^= 0x01;
    ASSERT_TRUE(platform::WriteWholeFile(pack, bytes.data(), bytes.size()));
    EXPECT_EQ(g.index.ComputeFileDigest("MSG.DAT", digest, true), 0);
    EXPECT_EQ(g.index.ComputeFileDigest("LOOSE.DDS", digest, true), 1);
}

TEST(FileIndex, HostileListsFailCleanly) {
    GameFolder g;
    ASSERT_TRUE(g.package.WritePackage(g.tmp.path()));
    g.index.ScanFolder(".");
    uint32_t packHash = NameHash("DATA1.DRP");
    uint32_t msgHash = NameHash("MSG.DAT");

    // A count larger than the records that follow refuses the whole list.
    std::vector<unsigned char> big = {0xFF, 0xFF, 0xFF, 0x7F};
    g.tmp.Write("BAD1.DRL", big);
    EXPECT_EQ(g.index.LoadPackageList(g.tmp.Path("BAD1.DRL").c_str()), 0);
    EXPECT_FALSE(g.index.HasPackages());
    g.tmp.Write("BAD2.DRL", std::vector<unsigned char>{1, 0});
    EXPECT_EQ(g.index.LoadPackageList(g.tmp.Path("BAD2.DRL").c_str()), 0);

    // Entries outside their package, or in a package that is not there, are dropped.
    std::vector<CPackageWriter::Record> records = {
        {msgHash, packHash, 0xFFFFFFF0u, 0x20u},               // runs past the end (and would wrap in 32 bits)
        {NameHash("X.DAT"), NameHash("NOPE.DRP"), 4, 0},       // missing package
        {NameHash("LOOSE.DDS"), packHash, 27, 0},              // fine
    };
    ASSERT_TRUE(CPackageWriter::WriteListRecords(g.tmp.Path("MIXED.DRL"), records));
    EXPECT_EQ(g.index.LoadPackageList(g.tmp.Path("MIXED.DRL").c_str()), 1);
    EXPECT_EQ(g.index.PackageEntryCount(), 1u);
    EXPECT_EQ(g.index.FindPackageEntry("MSG.DAT"), nullptr);

    // A missing list is no error: every file is loose.
    EXPECT_EQ(g.index.LoadPackageList("NOLIST.DRL"), 1);
    EXPECT_FALSE(g.index.HasPackages());
}

TEST(FileIndex, AHashCollisionNeverYieldsTheOtherFile) {
    // "Az" and "BY" share their djb2 value: 65 * 33 + 122 == 66 * 33 + 89.
    ASSERT_EQ(NameHash("Az.DDS"), NameHash("BY.DDS"));
    TempFolder tmp;
    CFileIndex index;
    index.SetBaseFolder(tmp.path());
    tmp.Write("Az.DDS", "az");
    tmp.Write("sub/BY.DDS", "by");
    index.ScanFolder(".");
    EXPECT_EQ(index.ResolvePath("Az.DDS", nullptr, nullptr), tmp.path() + "\\Az.DDS");
    EXPECT_EQ(index.ResolvePath("BY.DDS", nullptr, nullptr), tmp.path() + "\\sub\\BY.DDS");
    EXPECT_EQ(index.ResolvePath("Bz.DDS", nullptr, nullptr), "");
}

TEST(FileIndex, ProfileStringsFromLooseFilesAndPackageEntries) {
    GameFolder g;
    g.tmp.Write("LOOSE.INI", "[VAZE]\r\nSERVER = loose \r\n");
    // With the digest after it, and a last line without its line break.
    g.package.Add("VAZE.INI", std::string("[VAZE]\nSERVER=packed\nPORT=9100"));
    // Without a digest, followed by an entry that would add a key if read on.
    g.package.Add("RAW.INI", std::string("[VAZE]\nPORT=1"), false);
    g.package.Add("NEXT.DAT", std::string("2\nEXTRA=leaked\n"), false);
    g.package.Add("EMPTY.INI", std::string(), false);
    g.WriteAndLoad();

    struct Case {
        const char* ini;
        const char* key;
        const char* expected;
    } cases[] = {
        {"LOOSE.INI", "server", "loose"}, {"VAZE.INI", "SERVER", "packed"}, {"VAZE.INI", "PORT", "9100"},
        {"RAW.INI", "PORT", "1"},         {"RAW.INI", "EXTRA", ""},         {"VAZE.INI", "NONE", ""},
        {"EMPTY.INI", "SERVER", ""},      {"NOWHERE.INI", "SERVER", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.index.GetProfileString("VAZE", c.key, c.ini), c.expected) << c.ini << " " << c.key;
}

// Links in a game folder: one into the folder's own tree is walked (a data
// folder kept elsewhere in it), links back to a folder already walked are
// walked no second time (a loop would walk for ever), and one out of the
// folder (a Wine prefix's drive link to "/") is not followed at all.
TEST(FileIndex, LinksAreWalkedOnceAndNeverOutOfTheFolder) {
    TempFolder outside;
    outside.Write("FAR.DAT", "outside the game folder");
    TempFolder tmp;
    tmp.Write("GAME/REAL/NEAR.DAT", "inside");
    const std::string game = tmp.Path("GAME");
    ASSERT_EQ(symlink(".", (game + "/a").c_str()), 0);
    ASSERT_EQ(symlink(".", (game + "/b").c_str()), 0);
    ASSERT_EQ(symlink("..", (game + "/REAL/up").c_str()), 0);
    ASSERT_EQ(symlink("REAL", (game + "/Z_ALIAS").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (game + "/drive").c_str()), 0);
    ASSERT_EQ(symlink("/", (game + "/root").c_str()), 0);
    CBound<CErrorReport> report;
    CFileIndex index;
    index.SetBaseFolder(game);
    index.ScanFolder(".");
    EXPECT_TRUE(index.HasFile("NEAR.DAT"));
    EXPECT_FALSE(index.HasFile("FAR.DAT"));
    // Found once, under its first name in the walk's order.
    uint32_t offset = 0, size = 0;
    EXPECT_EQ(std::string(index.ResolvePath("NEAR.DAT", &offset, &size)), game + "\\REAL\\NEAR.DAT");
}
