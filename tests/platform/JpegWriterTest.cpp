#include "platform/JpegWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/File.h"
#include "platform/GfxGlDevice.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/FullFileSystem.h"
#include "tests/fixtures/JpegDecode.h"
#include "tests/fixtures/TempFolder.h"

using namespace platform;

namespace {

void ScreenshotOf(CGfxDevice& device, const std::string& path) {
    // Top half red, bottom half blue: a flipped image would show.
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    GfxRect top{0, 0, 64, 16};
    device.Clear(1, &top, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    CGfxSurface* back = nullptr;
    ASSERT_EQ(device.GetBackBuffer(0, 0, &back), GFX_OK);
    ASSERT_EQ(SaveSurfaceToJpeg(&device, back, path), GFX_OK);
    GfxRelease(back);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    Decoded d;
    ASSERT_TRUE(Decode(bytes, &d));
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 32u);
    ExpectColourAt(d, 32, 4, 0xFFFF0000u);
    ExpectColourAt(d, 32, 28, 0xFF0000FFu);
}
}  // namespace

TEST(JpegWriter, ScreenshotsOfBothDevicesReadBackTheRightWayUp) {
    TempFolder tmp;
    GfxPresentParameters p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 32;
    CGfxRecordingDevice recording(p);
    ScreenshotOf(recording, tmp.Path("SHOT0.JPG"));
    auto gl = CGfxGlDevice::CreateHeadless(p);
    ASSERT_NE(gl, nullptr);
    ScreenshotOf(*gl, tmp.Path("SHOT1.JPG"));
}

TEST(JpegWriter, BadInputFails) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(EncodeJpeg({}, 0, 0, 90, &out));
    EXPECT_FALSE(EncodeJpeg(std::vector<uint32_t>(3), 2, 2, 90, &out));  // fewer pixels than the size
    TempFolder tmp;
    CGfxRecordingDevice device;
    CGfxSurface* back = nullptr;
    device.GetBackBuffer(0, 0, &back);
    EXPECT_EQ(SaveSurfaceToJpeg(&device, back, tmp.Path("NO/SUCH/FOLDER/X.JPG")), GFXERR_FAIL);
    EXPECT_EQ(SaveSurfaceToJpeg(&device, nullptr, tmp.Path("X.JPG")), GFXERR_INVALIDCALL);
    GfxRelease(back);
}

namespace {

// The names in a folder, sorted.
std::string NamesIn(const std::string& folder) {
    std::string names;
    for (const FolderEntry& e : ListFolder(folder)) names += (names.empty() ? "" : " ") + e.name;
    return names;
}

}  // namespace

// A screenshot that cannot be written leaves nothing of its name behind (and
// no temporary beside it), and what stood in the way stays as it was.
TEST(JpegWriter, AWriteThatCannotBeMadeLeavesNothingBehind) {
    TempFolder tmp;
    CGfxRecordingDevice device;
    CGfxSurface* back = nullptr;
    ASSERT_EQ(device.GetBackBuffer(0, 0, &back), GFX_OK);
    ASSERT_TRUE(CreateFolders(tmp.Path("SHOTS/QOR_1.JPG")));  // a folder of the picture's name
    tmp.Write("SHOTS/QOR_1.JPG/mine.txt", "kept");
    tmp.Write("FILE", "a file where a folder should be");
    struct Row {
        const char* what;
        std::string target, folder;
        int why;
    } rows[] = {
        {"a file where the folder should be", tmp.Path("FILE/QOR_2.JPG"), tmp.path(), ENOTDIR},
        {"no folder", tmp.Path("NONE/QOR_3.JPG"), tmp.path(), ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = NamesIn(row.folder);
        errno = 0;
        EXPECT_EQ(SaveSurfaceToJpeg(&device, back, row.target), GFXERR_FAIL);
        EXPECT_EQ(errno, row.why) << std::strerror(errno);
        EXPECT_EQ(NamesIn(row.folder), before);
    }
    // A name that is taken, even by a folder, is no failure: the picture goes beside it.
    EXPECT_EQ(SaveSurfaceToJpeg(&device, back, tmp.Path("SHOTS/QOR_1.JPG")), GFX_OK);
    EXPECT_EQ(NamesIn(tmp.Path("SHOTS")), "QOR_1.JPG QOR_1_2.JPG");
    EXPECT_TRUE(FolderExists(tmp.Path("SHOTS/QOR_1.JPG")));
    EXPECT_TRUE(FileExists(tmp.Path("SHOTS/QOR_1.JPG/mine.txt")));
    GfxRelease(back);
}

// On a full disk neither a screenshot nor a replaced file leaves an empty or
// cut file: the old content stays, and errno tells that no room was left.
TEST(JpegWriter, AFullDiskLeavesNoEmptyPicture) {
    TempFolder tmp;
    const FullFileSystemRun run = RunOnFullFileSystem(tmp.path(), [&] {
        std::ostringstream failures;
        CGfxRecordingDevice device;
        CGfxSurface* back = nullptr;
        device.GetBackBuffer(0, 0, &back);
        errno = 0;
        const GfxResult saved = SaveSurfaceToJpeg(&device, back, tmp.Path("QOR_20261213120000.JPG"));
        const int why = errno;
        GfxRelease(back);
        if (saved != GFXERR_FAIL) failures << "the screenshot was written; ";
        if (why != ENOSPC) failures << "errno " << std::strerror(why) << "; ";
        const std::vector<uint8_t> data(9000, 7);
        errno = 0;
        if (ReplaceWholeFile(tmp.Path("filler"), data.data(), data.size())) failures << "the file was replaced; ";
        if (errno != ENOSPC) failures << "errno " << std::strerror(errno) << " on the replaced file; ";
        if (NamesIn(tmp.path()) != "filler") failures << "left in the folder: " << NamesIn(tmp.path()) << "; ";
        if (FileSize(tmp.Path("filler")) < 60000) failures << "the replaced file lost its content; ";
        return failures.str();
    });
    if (!run.skipped.empty()) GTEST_SKIP() << "no small full file system here: " << run.skipped;
    EXPECT_EQ(run.failures, "");
}
