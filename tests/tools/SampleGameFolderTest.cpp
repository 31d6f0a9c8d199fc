/*
 * Checks the generated sample game folder against the engine's readers: MakeSampleGameFolder
 * writes the folder, IndexedFolder indexes it, and each test reads entries back through the file
 * index, message table, text-list reader, profile reader or DDS parser. The folder must be made
 * before Index() is called, and paths come from the index afterwards. The first test instead fills
 * a bound registry with the sample data and checks that hero lookups keep using it.
 */
#include "tools/SampleMap.h"
#include "tools/SampleGameFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextList.h"
#include "platform/DdsImage.h"
#include "platform/File.h"
#include "platform/Ini.h"
#include "tests/fixtures/IndexedFolder.h"
#include "tests/fixtures/KeyFormTexts.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameData.h"
#include "tools/SamplePlayResources.h"
#include "world/GameDataRegistry.h"

// The local servers draw heroes from the sample data in the client's process:
// doing so leaves the client's registry bound and whole.
TEST(SampleGameData, DrawingHeroesLeavesTheBoundRegistry) {
    // The client's registry is bound for the whole test, so later checks can ask whether the
    // global registry still holds this one.
    CBound<CGameDataRegistry> client;
    BuildSampleGameData(client);
    for (int side : {0, 1}) {
        const std::vector<uint32_t> heroes = SampleHeroIds(side);
        ASSERT_FALSE(heroes.empty()) << side;
        // Checked after each SampleHeroIds call, so a call that rebinds the global registry fails
        // on that side.
        ASSERT_TRUE(g_pGameDataRegistry.Holds(client)) << side;
        // FindGameRecord searches the global registry, so each id must resolve in the client's
        // data.
        for (uint32_t id : heroes) EXPECT_NE(FindGameRecord(CAT_UNIT, id), nullptr) << side << " " << id;
    }
}

TEST(SampleGameFolder, EveryFileLoadsThroughTheFileIndex) {
    // Bound so load failures can be printed from report.GetText().
    CBound<CErrorReport> report;
    CBound<CMessageTable> table;
    IndexedFolder folder;
    // A return of 1 means the folder was written; Index() must follow it, since indexing reads the
    // files just made.
    ASSERT_EQ(MakeSampleGameFolder(folder.tmp.path()), 1);
    ASSERT_TRUE(folder.Index());

    uint32_t offset = 0, size = 0;
    // The entry may sit inside a larger file, so offset and size mark where MSG.DAT's bytes lie
    // within the returned path.
    const std::string_view msg = folder.index.ResolvePath("MSG.DAT", &offset, &size);
    ASSERT_NE(folder.index.FindPackageEntry("MSG.DAT"), nullptr);
    ASSERT_EQ(table.LoadMessages(msg.data(), offset, size), 1) << report.GetText();
    EXPECT_STREQ(table.GetMsg(MSG_ERROR_FILE_NOT_FOUND), "Cannot find the file %s.");
    EXPECT_STREQ(table.GetMsg(MSG_LOBBY_ROOM_SLOT_EMPTY), "Empty");

    ASSERT_EQ(table.LoadInfoFile("GAMEINFO.DAT"), 1) << report.GetText();
    // LOGO_COUNT is read as text and converted with atoi, so a missing or non-numeric value reads
    // as 0 and fails.
    EXPECT_EQ(std::atoi(table.GetInfo("LOGO_COUNT")), 2);
    EXPECT_STREQ(table.GetInfo("LOGO1_TEXTURE"), "LOGO1.DDS");
    // Every logo the list names is in the folder, and the first one's sound.
    for (const char* file : {"LOGO1.DDS", "LOGO2.DDS", "LOGO1.WAV"}) {
        uint8_t digest[16];
        // A return of 1 means the index found and hashed the file; the digest itself is not
        // compared.
        EXPECT_EQ(folder.index.ComputeFileDigest(file, digest, true), 1) << file;
    }
    EXPECT_STREQ(table.GetInfo("LOAD_MAPCOUNT"), "1");
    EXPECT_STREQ(table.GetInfo("PVM_MAPCOUNT"), "1");
    EXPECT_STREQ(table.GetInfo("TUTORIAL_MAPCOUNT"), "1");
    EXPECT_STREQ(table.GetInfo("TUTORIAL_MAP_1"), kSampleMap);
    // The listed map carries its digest, and its side file, water frames and icon are there.
    EXPECT_STREQ(table.GetInfo("LOAD_MAP_1"), kSampleMap);
    uint8_t mapDigest[16];
    EXPECT_EQ(folder.index.ComputeFileDigest(kSampleMap, mapDigest, true), 1);
    for (const char* file : {kSampleMapSide, "WATER00.DDS", "WATER44.DDS", kSampleMinimapIcon})
        EXPECT_NE(folder.index.FindPackageEntry(file), nullptr) << file;
    EXPECT_EQ(std::atoi(table.GetInfo("FONT_COUNT")), 3);
    EXPECT_STREQ(table.GetInfo("FONT3_NAME"), "NanumGothic.ttf");
    // The bold weight is stored as text and parsed with atof, hence the near-equality.
    EXPECT_NEAR(std::atof(table.GetInfo("FONT3_BOLD1")), 1.0, 1e-9);

    for (const char* list : {"GAMETIP.DAT", "FilterWord.DAT", "ChangeFilterWord.DAT"}) {
        std::vector<std::string> lines;
        ASSERT_EQ(ReadTextList(list, lines), 1) << list;
        EXPECT_FALSE(lines.empty()) << list;
        // A carriage return left in a line would mean the list's line endings were split only on
        // '\n'.
        for (const std::string& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << list;
    }

    // Null offset and size pointers: only the path is needed, which GetProfileString then reads as
    // the INI file.
    const std::string_view vaze = folder.index.ResolvePath("VAZE.INI", nullptr, nullptr);
    ASSERT_FALSE(vaze.empty());
    EXPECT_EQ(platform::GetProfileString("INFO", "LOGIN_SERVER", "", vaze), kSampleLoginServer);
    EXPECT_EQ(platform::GetProfileString("PATCH", "HOMEPAGE_URL", "", vaze), kSampleHomepageUrl);
    EXPECT_EQ(platform::GetProfileString("PATCH", "JOIN_URL", "", vaze), kSampleJoinUrl);
}

// The pictures the screens stretch over an icon (the hover, the shop's chosen
// item, a card's level frame) are rims: the icon shows through their middle.
TEST(SampleGameFolder, PicturesDrawnOverIconsLeaveTheirMiddleClear) {
    IndexedFolder folder;
    ASSERT_EQ(MakeSampleGameFolder(folder.tmp.path()), 1);
    ASSERT_TRUE(folder.Index());
    for (const char* name : {"SELECT_OVER.DDS", kChosenFrame, kLevelFrame}) {
        SCOPED_TRACE(name);
        uint32_t offset = 0, size = 0;
        const std::string_view path = folder.index.ResolvePath(name, &offset, &size);
        ASSERT_FALSE(path.empty());
        platform::File in;
        ASSERT_TRUE(in.Open(path, platform::File::Mode::Read)) << path;
        std::vector<uint8_t> bytes(size);
        size_t done = 0;
        // Seeking to the entry's offset reads just this picture's bytes, even when the resolved
        // path holds other entries.
        ASSERT_TRUE(in.Seek(offset, platform::File::Origin::Begin));
        ASSERT_TRUE(in.Read(bytes.data(), bytes.size(), &done));
        ASSERT_EQ(done, bytes.size());
        platform::CDdsImage image;
        ASSERT_EQ(image.Parse(bytes.data(), bytes.size()), platform::GFX_OK);
        ASSERT_EQ(image.Info().format, platform::FMT_A8R8G8B8);
        const uint32_t side = image.Info().width;
        ASSERT_EQ(image.Info().height, side);
        // A8R8G8B8 stores 4 bytes per pixel, so level 0 must hold at least side*side*4 bytes for
        // the alpha lookups below to stay in range.
        ASSERT_GE(image.LevelSize(0), static_cast<size_t>(side) * side * 4);
        // Alpha is byte 3 of each pixel; for side 64, pixel (16,16) reads byte (16*64+16)*4+3 =
        // 4163.
        auto alpha = [&](uint32_t x, uint32_t y) { return image.Level(0)[(static_cast<size_t>(y) * side + x) * 4 + 3]; };
        int clear = 0, middle = 0;
        // The middle square spans side/4 to 3*side/4 on both axes; for side 64 that is 32x32 =
        // 1024 pixels, all of which must be fully clear.
        for (uint32_t y = side / 4; y < side * 3 / 4; ++y)
            for (uint32_t x = side / 4; x < side * 3 / 4; ++x, ++middle) clear += alpha(x, y) == 0;
        EXPECT_EQ(clear, middle) << "the picture hides the icon under it";
        // The left edge's middle pixel must be opaque, so a wholly clear picture fails.
        EXPECT_EQ(alpha(0, side / 2), 0xFF) << "no rim";
    }
}

// A newcomer reads every text the screens show: no message, caption or record
// of the folder may still be a key with its number.
TEST(SampleGameFolder, NoTextReadsAsAKeyWithItsNumber) {
    TempFolder folder;
    ASSERT_EQ(MakeSampleGameFolder(folder.path()), 1);
    // Each hit is joined onto one line so a failure lists all of them.
    const std::vector<std::string> hits = KeyFormTexts(folder.path());
    std::string all;
    for (const std::string& hit : hits) all += hit + "\n";
    EXPECT_TRUE(hits.empty()) << all;

    // The scan finds a key-form text where a writer leaves one.
    std::vector<MessageEntry> entries = SampleMessages();
    // One message is overwritten and MSG.DAT rewritten, so the scan must report exactly that text
    // under the file's name.
    entries[MSG_LOBBY_CONNECTER].second = "Lobby connecter (69)";
    const std::string text = MessageFileText(entries);
    ASSERT_TRUE(platform::WriteWholeFile(folder.Path("MSG.DAT"), text.data(), text.size()));
    EXPECT_EQ(KeyFormTexts(folder.path()), std::vector<std::string>{"MSG.DAT: Lobby connecter (69)"});
}
