#include "platform/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "tests/fixtures/TempFolder.h"

TEST(File, GamePathsUseBackslashesAndIgnoreCase) {
    TempFolder tmp;
    tmp.Write("Data/Mesh/Tree.DRM", "mesh");
    std::string game = tmp.path() + "\\DATA\\mesh\\tree.drm";
    EXPECT_EQ(platform::HostPath(game), tmp.path() + "/Data/Mesh/Tree.DRM");
    EXPECT_TRUE(platform::FileExists(game));
    EXPECT_EQ(platform::FileSize(game), 4);
    // A file about to be created keeps the spelling of its missing parts.
    EXPECT_EQ(platform::HostPath(tmp.path() + "\\data\\New\\X.DAT"), tmp.path() + "/Data/New/X.DAT");
}

TEST(File, ShortReadsAreReportedAndSeekWorks) {
    TempFolder tmp;
    std::string p = tmp.Write("a.bin", "0123456789");
    platform::File f;
    ASSERT_TRUE(f.Open(p, platform::File::Mode::Read));
    EXPECT_EQ(f.Size(), 10);
    char buf[16];
    size_t done = 0;
    ASSERT_TRUE(f.Seek(6, platform::File::Origin::Begin));
    EXPECT_TRUE(f.Read(buf, sizeof(buf), &done));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buf, done), "6789");
    EXPECT_TRUE(f.Read(buf, 1, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(platform::File().Open(tmp.Path("missing"), platform::File::Mode::Read));
}

TEST(File, FolderWalkIsSortedAndFoldersAreCreated) {
    TempFolder tmp;
    tmp.Write("b.txt", "");
    tmp.Write("a.txt", "");
    ASSERT_TRUE(platform::CreateFolders(tmp.path() + "\\x\\y\\z"));
    EXPECT_TRUE(platform::FolderExists(tmp.path() + "\\X\\Y"));
    auto entries = platform::ListFolder(tmp.path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_FALSE(platform::ExecutablePath().empty());
}

// A FIFO named like a game file fails every open at once (no writer or reader
// ever comes), with errno saying it is no regular file; a folder walk marks it.
TEST(File, AFifoNamedLikeAGameFileIsRefusedAtOnce) {
    TempFolder tmp;
    const std::string fifo = tmp.Path("REPLAY.SRD");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (auto mode : {platform::File::Mode::Read, platform::File::Mode::Write, platform::File::Mode::ReadWrite,
                      platform::File::Mode::Append}) {
        SCOPED_TRACE(static_cast<int>(mode));
        platform::File f;
        errno = 0;
        EXPECT_FALSE(f.Open(fifo, mode));
        EXPECT_EQ(errno, ENOTSUP);
        EXPECT_FALSE(f.IsOpen());
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::ReadWholeFile(fifo, bytes));
    EXPECT_FALSE(platform::FileExists(fifo));
    errno = 0;
    EXPECT_FALSE(platform::File().Open(tmp.path(), platform::File::Mode::Read));
    EXPECT_EQ(errno, EISDIR);
    tmp.Write("a.srd", "x");
    auto entries = platform::ListFolder(tmp.path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "REPLAY.SRD");
    EXPECT_FALSE(entries[0].isFile || entries[0].isFolder);
    EXPECT_TRUE(entries[1].isFile);
    // A regular file still reads and writes as before.
    platform::File f;
    ASSERT_TRUE(f.Open(tmp.Path("a.srd"), platform::File::Mode::Append));
    size_t done = 0;
    EXPECT_TRUE(f.Write("yz", 2, &done));
    f.Close();
    ASSERT_TRUE(platform::ReadWholeFile(tmp.Path("a.srd"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xyz");
}

// The kernel's own folders are told from data folders, so that no walk of a
// game folder at "/" goes through /proc into other programs' folders.
TEST(FileTest, KernelFoldersAreToldFromDataFolders) {
    TempFolder tmp;
    ASSERT_TRUE(platform::CreateFolder(tmp.Path("DATA")));
    for (const platform::FolderEntry& e : platform::ListFolder(tmp.path())) EXPECT_FALSE(e.isKernelView) << e.name;
    bool sawProc = false;
    for (const platform::FolderEntry& e : platform::ListFolder("/")) {
        if (e.name == "proc" || e.name == "sys") {
            EXPECT_TRUE(e.isKernelView) << e.name;
        }
        sawProc = sawProc || e.name == "proc";
    }
    if (!sawProc) GTEST_SKIP() << "no /proc on this machine";
}
