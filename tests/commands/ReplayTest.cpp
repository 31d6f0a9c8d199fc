// Replay files: written by the manager's writer, read back whole, refused
// (with nothing applied) when anything in them is wrong; playback by clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <sstream>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "platform/File.h"
#include "tests/fixtures/FullFileSystem.h"
#include "tests/fixtures/TempFolder.h"

namespace {

// This 16-byte block and the value 0x12345678 are written into the sample file; with the check
// flag set, LoadReplay refuses the file when either one differs.
const uint8_t kBlock[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::array<int32_t, 12> kTeams{};

// Slots 0, 3 and 11 hold 2, 1 and 3 ids (6 in all) and the other nine lists are empty;
// DamagedEntriesAreRefused counts bytes from this layout.
ReplayWorldState SampleWorld() {
    ReplayWorldState w;
    w.matchLength = 754.25f;
    w.localSlot = 3;
    w.slotRecordIds[0] = {101, 102};
    w.slotRecordIds[3] = {301};
    w.slotRecordIds[11] = {1101, 1102, 1103};
    return w;
}

// Records a short match of n records at times 1, 2, ... and writes it.
std::string WriteSample(const TempFolder& dir, int n, const std::string& file = "sample.srd") {
    CGameCommandManager m;
    float clock = 0;
    // Sessions that write a replay pass 1 as the third argument; NothingIsWrittenWithoutRecording
    // skips BeginSession entirely and gets nothing written.
    m.BeginSession(0, &clock, 1, 0, kTeams);
    m.SetScenarioValue(0xABCD0123);
    for (int i = 0; i < 12; ++i) {
        // Slot 0 gets hero id 0 and slot i gets 1000 + i, so slot 11 holds 1011; the bonus level
        // for slot 7 is 7 * 2 = 14, as the round trip checks.
        m.heroIds[size_t(i)] = i ? 1000u + uint32_t(i) : 0u;
        m.bonusLevels[size_t(i)] = uint32_t(i * 2);
    }
    m.playerNames[0] = "Alice";
    m.playerNames[5] = "\xB0\xA1\xB3\xAA";  // a Korean name in the game's code page
    for (int i = 0; i < n; ++i) {
        // The clock is set before each build so that record i is stamped at time i + 1, which
        // RecordedTimes must return.
        clock = float(i + 1);
        if (i % 3 == 0)
            m.Build(
                ChatView{
                    .slot = uint8_t(i % 12), .allFlag = 1, .text = "line " + std::to_string(i), .color = 0xFF00FF00},
                0);
        else if (i % 3 == 1)
            m.Build(UnitOrderView{.kind = OrderKind::Move,
                                  .extraId = -1,
                                  .unitId = i,
                                  .targetId = -1,
                                  .point = {float(-i), 0, float(i)},
                                  .hitPoints = 50.0f},
                    0);
        else
            m.Build(PlayerEventView{.kind = uint8_t(i % 12), .slot = 2}, 0);
        // Builds made with 0 are queued locally, so each one is taken and released right away to
        // keep the queue empty between records.
        CGameCommand* r = m.NextCommand();
        m.ReleaseDispatched(r);
    }
    const std::string path = dir.Path(file);
    EXPECT_EQ(m.WriteReplay(path.c_str(), "MAP\\FOREST\\FOREST01.DRM", 0x12345678, kBlock, SampleWorld()), 1);
    return path;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

// The bound error report gives tests the code and text of the last failure, and the temporary
// folder holds every file a test writes.
class ReplayTest : public ::testing::Test {
protected:
    CBound<CErrorReport> report;
    TempFolder dir;
};

}  // namespace

TEST_F(ReplayTest, RoundTripRestoresRecordingAndWorld) {
    const std::string path = WriteSample(dir, 30);
    CGameCommandManager m;
    ReplayWorldState world;
    // Check flag 1 makes the load compare the stored value and block with the ones passed in.
    ASSERT_EQ(m.LoadReplay(1, path.c_str(), 0x12345678, kBlock, &world), 1) << report.Text();
    EXPECT_EQ(world.matchLength, 754.25f);
    EXPECT_EQ(world.localSlot, 3u);
    EXPECT_EQ(world.scenarioValue, 0xABCD0123u);
    EXPECT_EQ(world.slotRecordIds, SampleWorld().slotRecordIds);
    EXPECT_EQ(m.ScenarioValue(), 0xABCD0123u);
    EXPECT_EQ(m.heroIds[0], 0u);
    EXPECT_EQ(m.heroIds[11], 1011u);
    EXPECT_EQ(m.bonusLevels[7], 14u);
    EXPECT_EQ(m.playerNames[0], "Alice");
    EXPECT_EQ(m.playerNames[5], "\xB0\xA1\xB3\xAA");
    // Slots that were never named load back as empty strings.
    EXPECT_EQ(m.playerNames[1], "");
    EXPECT_TRUE(m.ReplayLoaded());
    EXPECT_FALSE(m.IsPacking());
    ASSERT_EQ(m.Recorded().size(), 30u);
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(m.RecordedTimes()[i], float(i + 1));
        const CGameCommand* r = m.Recorded()[i];
        EXPECT_EQ(r->Type(), i % 3 == 0 ? CMD_CHAT : i % 3 == 1 ? CMD_UNIT_ORDER : CMD_PLAYER_EVENT);
    }
    ChatView line;
    ASSERT_TRUE(ReadRecord(*m.Recorded()[3], line));
    EXPECT_EQ(line.text, "line 3");
    UnitOrderView order;
    ASSERT_TRUE(ReadRecord(*m.Recorded()[4], order));
    EXPECT_EQ(order.point.x, -4.0f);
}

TEST_F(ReplayTest, ALoadedReplayIsReadNotRun) {
    // The match's playback link steps through the recording; the manager's
    // queue is the live one, and its records go back to their pools.
    const std::string path = WriteSample(dir, 12);
    CGameCommandManager m;
    // This record is queued before the load, and the next steps show that loading neither removes
    // it nor queues anything behind it.
    CGameCommand* stale = m.Build(PlayerEventView{.kind = 1, .slot = 2}, 0);
    ASSERT_EQ(m.LoadReplay(0, path.c_str(), 0, nullptr, nullptr), 1);
    float clock = 100.0f;
    // Clock 100 is later than every recorded time (1 to 12), so any recorded record would be due
    // if playback went through this queue.
    m.BeginSession(0, &clock, 0, 0, kTeams);
    EXPECT_EQ(m.NextCommand(), stale);
    m.ReleaseDispatched(stale);
    EXPECT_EQ(m.NextCommand(), nullptr);
    EXPECT_EQ(m.Recorded().size(), 12u);
    EXPECT_TRUE(m.ReplayLoaded());
    // Clearing the recording is what resets ReplayLoaded; the load and dispatch above leave it
    // set.
    m.ClearRecording();
    EXPECT_FALSE(m.ReplayLoaded());
}

TEST_F(ReplayTest, DroppedBuildsAreFilledButGoNowhere) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(1, &clock, 1, 0, kTeams);
    // While dropping is on, Build still returns a filled record (its text reads back below), but
    // the record is neither queued nor packed into frame 0.
    m.DropBuilt(true);
    CGameCommand* chat = m.Build(ChatView{.slot = 3, .allFlag = 1, .text = "hello", .color = 0xFFFFFF}, 1);
    ASSERT_NE(chat, nullptr);
    ChatView line;
    ASSERT_TRUE(ReadRecord(*chat, line));
    EXPECT_EQ(line.text, "hello");
    EXPECT_NE(
        m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 7, .targetId = -1, .hitPoints = 10}, 0),
        nullptr);
    EXPECT_EQ(m.QueueSize(), 0u);
    EXPECT_TRUE(m.Frame(0).Empty());
    m.DropBuilt(false);
    EXPECT_NE(
        m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 7, .targetId = -1, .hitPoints = 10}, 0),
        nullptr);
    // Once dropping is off, the same build with 0 lands in the local queue again.
    EXPECT_EQ(m.QueueSize(), 1u);
}

TEST_F(ReplayTest, VersionMustBeExactly1Point3) {
    const std::string path = WriteSample(dir, 3);
    std::vector<uint8_t> bytes = ReadFile(path);
    // The version follows the map name (4 + 24 bytes with its NUL).
    const size_t at = 4 + std::strlen("MAP\\FOREST\\FOREST01.DRM") + 1;
    // The version is a little-endian float, so its high byte sits at at + 3 and its low byte at
    // at; both are checked before the patch.
    ASSERT_EQ(bytes[at + 3], 0x3F);
    ASSERT_EQ(bytes[at], 0x66);
    // Raising the low mantissa byte by one gives the next float above 1.3, and the load must
    // refuse even that smallest difference.
    bytes[at] = 0x67;  // 1.3000001
    platform::WriteWholeFile(path, bytes.data(), bytes.size());
    CGameCommandManager m;
    EXPECT_EQ(m.LoadReplay(0, path.c_str(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(report.GetCode(), uint32_t{ERR_FILE_VERSION});
    std::string name;
    // The header reader refuses the same file, so a file the loader refuses cannot be listed with
    // a map name either.
    EXPECT_EQ(m.ReadReplayHeader(path.c_str(), &name), 0);
}

TEST_F(ReplayTest, ACheckMismatchRefusesOnlyWithTheCheckFlag) {
    const std::string path = WriteSample(dir, 3);
    uint8_t other[16];
    std::memcpy(other, kBlock, 16);
    // Flipping the lowest bit of the last byte makes the block differ in exactly one bit.
    other[15] ^= 1;
    CGameCommandManager m;
    // The first load has the value off by one and the second has the block off by one bit; both
    // are refused under flag 1 and leave nothing loaded.
    EXPECT_EQ(m.LoadReplay(1, path.c_str(), 0x12345679, kBlock, nullptr), 0);
    EXPECT_EQ(m.LoadReplay(1, path.c_str(), 0x12345678, other, nullptr), 0);
    EXPECT_FALSE(m.ReplayLoaded());
    EXPECT_TRUE(m.Recorded().empty());
    // With flag 0 both mismatches at once are accepted.
    EXPECT_EQ(m.LoadReplay(0, path.c_str(), 0x12345679, other, nullptr), 1);
    EXPECT_EQ(m.Recorded().size(), 3u);
}

TEST_F(ReplayTest, AnEmptyMatchAndEmptyNamesLoad) {
    const std::string path = WriteSample(dir, 0);
    CGameCommandManager m;
    ASSERT_EQ(m.LoadReplay(1, path.c_str(), 0x12345678, kBlock, nullptr), 1);
    EXPECT_TRUE(m.Recorded().empty());
    EXPECT_TRUE(m.ReplayLoaded());
    // Even at clock 1e9 nothing is due, because the loaded recording is empty.
    float clock = 1e9f;
    m.BeginSession(0, &clock, 0, 0, kTeams);
    EXPECT_EQ(m.NextCommand(), nullptr);
    for (int i = 1; i < 12; ++i) {
        // Slot 5 is skipped because the writer named it; slot 0 is left out by starting at 1.
        if (i != 5) {
            EXPECT_EQ(m.playerNames[size_t(i)], "");
        }
    }
}

TEST_F(ReplayTest, NothingIsWrittenWithoutRecording) {
    CGameCommandManager m;
    const std::string path = dir.Path("none.srd");
    EXPECT_EQ(m.WriteReplay(path.c_str(), "MAP", 0, kBlock, {}), 0);
    EXPECT_FALSE(platform::FileExists(path));
}

// Each prefix from 0 to size - 1 bytes is refused; the sentinels 77 and 55 must survive, showing
// that nothing is applied before the whole file has been read.
TEST_F(ReplayTest, EveryCutOfAFileIsRefusedWithNothingApplied) {
    const std::string path = WriteSample(dir, 2);
    const std::vector<uint8_t> whole = ReadFile(path);
    const std::string cutPath = dir.Path("cut.srd");
    CGameCommandManager m;
    for (size_t n = 0; n < whole.size(); ++n) {
        platform::WriteWholeFile(cutPath, whole.data(), n);
        ReplayWorldState world;
        world.localSlot = 77;
        m.heroIds[0] = 55;
        EXPECT_EQ(m.LoadReplay(0, cutPath.c_str(), 0, nullptr, &world), 0) << n << " of " << whole.size();
        EXPECT_EQ(world.localSlot, 77u);
        EXPECT_EQ(m.heroIds[0], 55u);
        EXPECT_TRUE(m.Recorded().empty());
        EXPECT_FALSE(m.ReplayLoaded());
    }
    platform::WriteWholeFile(cutPath, whole.data(), whole.size());
    // The same manager that refused every prefix loads the whole file, so a refused load leaves it
    // usable.
    EXPECT_EQ(m.LoadReplay(0, cutPath.c_str(), 0, nullptr, nullptr), 1);
}

TEST_F(ReplayTest, DamagedEntriesAreRefused) {
    const std::string path = WriteSample(dir, 1);  // one chat record
    const std::vector<uint8_t> whole = ReadFile(path);
    // The one entry sits before the twelve empty-or-not slot lists (4 * 12 + 4 * 6 bytes).
    const size_t listBytes = 12 * 4 + 6 * 4;
    // The chat record starts 136 bytes before the slot lists, its 4-byte entry type sits just
    // before it, and the 8 bytes before that hold N and then the time.
    const size_t record = whole.size() - listBytes - 136;
    const size_t type = record - 4;
    const size_t count = type - 8;  // N, then the entry's time
    ASSERT_EQ(whole[record], CMD_CHAT);
    ASSERT_EQ(whole[type], CMD_CHAT);
    ASSERT_EQ(whole[count], 1);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each case patches a single byte: type + 1 makes the type 256 or more, count + 3 is N's top
    // byte (so N is at least 0x7F000000), and the last case raises the first slot list's count far
    // past the bytes left.
    const Case cases[] = {
        {"entry type 34", type, 34},
        {"entry type above 255", type + 1, 1},
        {"record type byte differs", record, CMD_UNIT_ORDER},
        {"record size byte differs", record + 1, 135},
        {"N past the bytes", count, 200},
        {"N huge", count + 3, 0x7F},
        {"slot list past the bytes", whole.size() - listBytes, 0xFF},
    };
    for (const Case& c : cases) {
        // Every case starts from an unpatched copy and uses a fresh manager, so each refusal comes
        // from its own patch alone.
        std::vector<uint8_t> bytes = whole;
        bytes[c.at] = c.value;
        const std::string p = dir.Path("bad.srd");
        platform::WriteWholeFile(p, bytes.data(), bytes.size());
        CGameCommandManager m;
        EXPECT_EQ(m.LoadReplay(0, p.c_str(), 0, nullptr, nullptr), 0) << c.what;
        EXPECT_TRUE(m.Recorded().empty()) << c.what;
    }
}

// The match length is shown as a time and drives the progress bar: only what
// a match clock shows is taken.
TEST_F(ReplayTest, TheMatchLengthIsBounded) {
    const std::vector<uint8_t> whole = ReadFile(WriteSample(dir, 3));
    uint32_t nameLength = 0;
    std::memcpy(&nameLength, whole.data(), 4);
    // After the 4-byte name length and the name (24 bytes including the NUL for the sample map)
    // come fields of 4, 4 and 16 bytes, so the length here sits at 4 + 24 + 4 + 4 + 16 = 52.
    const size_t lengthAt = 4 + nameLength + 4 + 4 + 16;
    float written = 0;
    std::memcpy(&written, whole.data() + lengthAt, 4);
    ASSERT_EQ(written, SampleWorld().matchLength);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float length;
        bool taken;
    } cases[] = {{0.0f, true},
                 {kMaxReplayMatchLength, true},
                 {std::nextafter(kMaxReplayMatchLength, inf), false},
                 {3.0e9f, false},
                 {inf, false},
                 {-inf, false},
                 {std::numeric_limits<float>::quiet_NaN(), false},
                 {-0.5f, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        std::memcpy(bytes.data() + lengthAt, &c.length, 4);
        const std::string p = dir.Path("length.srd");
        ASSERT_TRUE(platform::WriteWholeFile(p, bytes.data(), bytes.size()));
        CGameCommandManager m;
        ReplayWorldState world;
        EXPECT_EQ(m.LoadReplay(0, p.c_str(), 0, nullptr, &world), c.taken ? 1 : 0) << c.length;
        if (c.taken) {
            EXPECT_EQ(world.matchLength, c.length);
        }
        // A refused length must leave no records, so the check on the length happens before
        // anything is applied.
        EXPECT_EQ(m.Recorded().size(), c.taken ? 3u : 0u) << c.length;
    }
}

// A replay that cannot be written leaves no file of its name (the list would
// show an empty one as another version's) and no temporary, and says why.
TEST_F(ReplayTest, AWriteThatCannotBeMadeLeavesNothingAndSaysWhy) {
    // Creating the replay's full path as folders puts a folder exactly where the first case wants
    // to write its file.
    ASSERT_TRUE(platform::CreateFolders(dir.Path("REPLAY/REPLAY_1.SRD")));  // a folder in the way
    dir.Write("REPLAY/REPLAY_1.SRD/mine.txt", "kept");
    dir.Write("FILE", "a file where the folder should be");
    struct Case {
        const char* what;
        std::string path, folder, cause;
    } cases[] = {
        {"a folder of the replay's name", dir.Path("REPLAY") + "\\REPLAY_1.SRD", dir.Path("REPLAY"),
         "Is a directory"},
        {"a file where the folder should be", dir.Path("FILE") + "\\REPLAY_2.SRD", dir.path(), "Not a directory"},
        {"no folder", dir.Path("NONE") + "\\REPLAY_3.SRD", dir.path(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = platform::ListFolder(c.folder).size();
        CGameCommandManager m;
        float clock = 0;
        m.BeginSession(0, &clock, 1, 0, kTeams);
        EXPECT_EQ(m.WriteReplay(c.path.c_str(), "MAP\\A.DRM", 0, kBlock, SampleWorld()), 0);
        // An unchanged entry count in the target folder shows that neither a partial file nor a
        // temporary was left behind.
        EXPECT_EQ(platform::ListFolder(c.folder).size(), before);
        EXPECT_EQ(report.GetCode(), uint32_t(ERR_FILE_NOT_FOUND));
        EXPECT_NE(report.Text().find("REPLAY_"), std::string::npos) << report.Text();
        EXPECT_NE(report.Text().find(c.cause), std::string::npos) << report.Text();
    }
    // The folder in the way keeps its contents after the failed write.
    EXPECT_TRUE(platform::FileExists(dir.Path("REPLAY/REPLAY_1.SRD/mine.txt")));
}

TEST_F(ReplayTest, AFullDiskLeavesNoEmptyReplay) {
    // The lambda runs on a full file system and collects its complaints into a string, which the
    // run hands back together with any reason for skipping.
    const FullFileSystemRun run = RunOnFullFileSystem(dir.path(), [&] {
        std::ostringstream failures;
        CGameCommandManager m;
        float clock = 0;
        m.BeginSession(0, &clock, 1, 0, kTeams);
        const std::string path = dir.path() + "\\REPLAY_20261213120000.SRD";
        if (m.WriteReplay(path.c_str(), "MAP\\A.DRM", 0, kBlock, SampleWorld()) != 0) failures << "written; ";
        if (report.Text().find("No space left on device") == std::string::npos)
            failures << "the report says: " << report.Text() << "; ";
        // Any entry other than the file system's filler counts as something the failed write left
        // behind.
        for (const platform::FolderEntry& e : platform::ListFolder(dir.path()))
            if (e.name != "filler") failures << "left: " << e.name << " (" << e.size << " bytes); ";
        return failures.str();
    });
    if (!run.skipped.empty()) GTEST_SKIP() << "no small full file system here: " << run.skipped;
    EXPECT_EQ(run.failures, "");
}

TEST_F(ReplayTest, HeaderGivesTheMapsFileName) {
    struct Case {
        const char* stored;
        const char* name;
    };
    // The header gives the part after the last backslash or slash, a bare name comes back
    // unchanged, and an empty stored name stays empty.
    const Case cases[] = {{"MAP\\FOREST\\FOREST01.DRM", "FOREST01.DRM"},
                          {"MAP/DESERT.DRM", "DESERT.DRM"},
                          {"ICE.DRM", "ICE.DRM"},
                          {"", ""}};
    for (const Case& c : cases) {
        CGameCommandManager m;
        float clock = 0;
        m.BeginSession(0, &clock, 1, 0, kTeams);
        const std::string path = dir.Path("h.srd");
        ASSERT_EQ(m.WriteReplay(path.c_str(), c.stored, 1, kBlock, {}), 1);
        // Starting from "stale" shows that the header read replaces the name instead of appending
        // to it.
        std::string name = "stale";
        EXPECT_EQ(m.ReadReplayHeader(path.c_str(), &name), 1);
        EXPECT_EQ(name, c.name);
    }
    CGameCommandManager m;
    std::string name;
    EXPECT_EQ(m.ReadReplayHeader(dir.Path("missing.srd").c_str(), &name), 0);
    EXPECT_EQ(m.LoadReplay(0, dir.Path("missing.srd").c_str(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(report.GetCode(), uint32_t{ERR_FILE_NOT_FOUND});
}

TEST_F(ReplayTest, FileNameCarriesTheLocalDateAndTime) {
    // tm_year counts from 1900 and tm_mon from 0, and the file name packs year, month, day, hour,
    // minute and second as zero-padded digits after REPLAY_.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 9;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(ReplayFilePath("C:\\Users\\me\\REPLAY", t), "C:\\Users\\me\\REPLAY\\REPLAY_20260109070503.SRD");
    // The one-argument form takes the current local time, so only its length and prefix can be
    // checked.
    const std::string now = ReplayFilePath("R");
    EXPECT_EQ(now.size(), std::string("R\\REPLAY_20260109070503.SRD").size());
    EXPECT_EQ(now.rfind("R\\REPLAY_", 0), 0u);
}
