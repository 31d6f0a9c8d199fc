// The result screen: the score and its table order, win points, the rows
// filled from message 1014, the reward answer, the replay job and the way
// out, on the sample folder's layouts with a stepped clock.
#include "screens/game/ResultScreen.h"

#include <optional>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "commands/CommandRecords.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "net/MessageIds.h"
#include "net/NetPacket.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/ScriptedInput.h"
#include "screens/game/ImageBoxWindow.h"
#include "screens/game/ResultWindow.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/screens/game/PlayMatchFixture.h"
#include "tests/fixtures/TestTime.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/UnitData.h"

namespace {

// Fake clock read by the screen through ResultNow, which SetUp installs as the clock source. Step
// adds to it before each update, and it is never reset, so every test starts from wherever the
// previous one left it.
uint32_t g_resultNow = 5000;
uint32_t ResultNow() { return g_resultNow; }

// Each slot's score is recomputed by Score after its fields are set, and TableOrder is checked
// against the expected order. Slots that set() never touches (5, 9, 10 and 11) do not appear in
// that order at all.
TEST(ResultScores, ScoreCapsPointsAndTheTableSortsStably) {
    std::array<CPlayerSlot, 12> slots;
    bool gone[12] = {};
    auto set = [&](int p, int32_t points, int32_t heroKills, int32_t buildings) {
        CPlayerSlot& s = slots[static_cast<size_t>(p)];
        s.heroId = 1;
        s.points = points;
        s.heroKills = heroKills;
        s.buildingKills = buildings;
        s.score = CResultScreen::Score(s);
    };
    set(0, 100, 0, 0);
    set(1, 9000, 0, 0);  // counts as 6000
    // These fields are set after set() has already scored the slot, so the score is computed again
    // on the next lines. The expected 6110 is the capped 6000 plus the part that unitKills 2 and
    // extraPoints 5 add.
    slots[1].unitKills = 2;
    slots[1].extraPoints = 5;
    slots[1].score = CResultScreen::Score(slots[1]);
    EXPECT_EQ(slots[1].score, 6000 + 2 * (25 * 2 + 5));
    set(2, 300, 1, 0);   // 300 + 400 = 700
    set(3, 700, 0, 0);   // 700: fewer hero kills than 2
    set(4, 700, 0, 0);   // equal to 3 in every way: stays behind it
    set(6, 700, 0, 0);
    set(7, 9000, 9, 9);  // left: last
    slots[3].buildingKills = 0;
    slots[6].buildingKills = 0;
    // Slot 7 has the highest points, yet it is expected last in the order because its player has
    // left.
    gone[7] = true;
    set(8, 100 - 12 * 50, 0, 1);  // -500 + 600 = 100: ties with 0, more buildings
    // Expected order: 1 (6110); then 2 (700 with a hero kill); then 3, 4 and 6 (equal at 700, kept
    // in slot order); then 8 before 0; and the leaver 7 last.
    EXPECT_EQ(CResultScreen::TableOrder(slots, gone), (std::vector<int>{1, 2, 3, 4, 6, 8, 0, 7}));
}

TEST(ResultScores, WinPoints) {
    RoomRecord room;
    // Marks a slot occupied, gives it a team, and writes the member's rating at the rank offset.
    // The rating is what the team averages are made from: Light (slots 0 and 1) averages 20,
    // Darkness averages 30.
    auto put = [&](int slot, uint8_t team, int32_t rating) {
        room.Slot(slot)[0] = RoomRecord::kOccupied;
        room.Slot(slot)[1] = team;
        StoreU32(room.Member(slot) + MemberEntry::kRankOffset, static_cast<uint32_t>(rating));
    };
    put(0, 0, 10);
    put(1, 0, 30);
    put(6, 1, 20);
    put(7, 1, 40);  // Darkness averages 30
    // X = 10 x (2 x 4 + 1 - place).
    struct Case {
        int position, place;
        bool winner;
        int32_t points;
    };
    // Worked case: position 1 has rating 30 against Darkness's 30, so d is 0. At place 2 with four
    // players X is 10 x (8 + 1 - 2) = 70, giving 5 x 70 x 1.0 / 2 = 175.
    const Case cases[] = {
        {0, 1, true, static_cast<int32_t>(5.0 * 80 * (1 + 20 * 0.09090909)) / 2},  // d = -20
        {1, 2, true, static_cast<int32_t>(5.0 * 70 * 1.0) / 2},                    // d = 0
        {7, 1, true, static_cast<int32_t>(4.0 * 80 * (1 - 0.01 * 20)) / 2},        // d = 20 against Light's 20
        {1, 3, false, static_cast<int32_t>(5.0 * 60 * 0.1) / 2 / 2},               // halved twice
        {6, 10, false, 0},                                                          // X = -10: negative
    };
    // Each failure streams the position, so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(CResultScreen::ComputeWinPoints(room, c.position, c.place, c.winner), c.points) << c.position;
    // The other side empty: d is 0, no division by zero.
    RoomRecord alone;
    alone.Slot(0)[0] = RoomRecord::kOccupied;
    StoreU32(alone.Member(0) + MemberEntry::kRankOffset, 77);
    EXPECT_EQ(CResultScreen::ComputeWinPoints(alone, 0, 1, true), static_cast<int32_t>(5.0 * 20) / 2);
}

TEST(ResultScores, ReplayFileNameFromTheLocalTime) {
    // std::tm keeps the year minus 1900 and a zero-based month, so tm_mon 0 must come out as "01"
    // in the name. The expected name is the folder, a backslash, REPLAY_, the fourteen time digits
    // and .SRD.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(CResultScreen::ReplayFileName("C:\\Replay", t), "C:\\Replay\\REPLAY_20260102030405.SRD");
}

class ResultScreenTest : public PlayMatchTest {
protected:
    // The layout resource and UI controls are registered before any screen is made, because Make
    // builds the window from a layout. The scripted input lets tests press keys, and the message
    // formats are the ones the checked texts use.
    void SetUp() override {
        PlayMatchTest::SetUp();
        RegisterLayoutResource(*g_pResourceManager);
        RegisterUiControls();
        platform::SetClockSource(&ResultNow);
        auto scripted = std::make_unique<platform::ScriptedInput>();
        input = scripted.get();
        host.input.CreateInput(std::move(scripted), 0);
        messages().SetMsg(MSG_RESULT_WAR_POINT, "%d WP");
        messages().SetMsg(MSG_RESULT_GO_TO_WAITROOM, "%d s");
        messages().SetMsg(MSG_RESULT_PLAY_TIME, "%d:%02d");
        messages().SetMsg(MSG_RESULT_INVALID_RESULT, "invalid result");
        // The makers count their calls and return null, so finishing the screen builds no real
        // successor. The tests read which way the screen left from these counters.
        Successors::waitRoom = Successors::lobby = 0;
        host.screenTable.SetMaker(ScreenId::WaitRoom,
                                  [](IScreenHost&) -> CScreen* { return ++Successors::waitRoom, nullptr; });
        host.screenTable.SetMaker(ScreenId::Lobby,
                                  [](IScreenHost&) -> CScreen* { return ++Successors::lobby, nullptr; });
        for (int p : {0, 1, 6}) {
            session.slots[static_cast<size_t>(p)].heroId = 1;
            session.slots[static_cast<size_t>(p)].nickname = "p" + std::to_string(p);
            World().slotOccupied[p] = true;
        }
        // A game clock of 125 seconds is what the play time shows as "2:05".
        World().gameClock = 125.0f;
    }
    void TearDown() override {
        // The screen is destroyed first, while the time and clock sources it was built with are
        // still installed.
        result.reset();
        CResultScreen::SetTimeSource(nullptr);
        platform::SetClockSource(nullptr);
        PlayMatchTest::TearDown();
    }
    // Uses the global message table when one is bound; otherwise a table the fixture owns is
    // created.
    CMessageTable& messages() { return g_pMessageTable.IsBound() ? *g_pMessageTable : ownMessages.emplace(); }
    // The window is expected to exist after the first update. If it does not, the error report's
    // text is printed.
    CResultScreen& Make(int32_t winner) {
        result = std::make_unique<CResultScreen>(host, *harness.machine(0).match, winner);
        EXPECT_EQ(Step(), SCREEN_RUNNING);
        EXPECT_NE(result->Window(), nullptr) << ErrorReport().GetText();
        return *result;
    }
    int Step(uint32_t ms = 100) {
        // The clock moves before Update, so every update sees ms milliseconds pass.
        g_resultNow += ms;
        return result->Update();
    }
    static NetPacket Packet(uint16_t id, const std::vector<uint8_t>& bytes) {
        NetPacket p;
        p.id = id;
        p.length = static_cast<uint16_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), p.payload.begin());
        return p;
    }
    static std::vector<uint8_t> GameResult(uint16_t code, uint32_t rewardKind) {
        // Layout written here: the result code as a u16 at 0; the own member entry from byte 2
        // (nickname 'Z', rank 61); money 12345 at 73; 16-byte money records per position from 81
        // (base, gain, loss, bonus); and the reward kind at 273.
        std::vector<uint8_t> b(CResultScreen::kResultBytes, 0);
        StoreU16(b.data(), code);
        b[2 + MemberEntry::kNicknameOffset] = 'Z';
        b[2 + MemberEntry::kRankOffset] = 61;
        StoreU32(b.data() + 73, 12345);
        StoreU32(b.data() + 77, 6);
        auto money = [&](int p, int32_t base, int32_t gain, int32_t loss, int32_t bonus) {
            uint8_t* at = b.data() + 81 + 16 * p;
            StoreU32(at, static_cast<uint32_t>(base));
            StoreU32(at + 4, static_cast<uint32_t>(gain));
            StoreU32(at + 8, static_cast<uint32_t>(loss));
            StoreU32(at + 12, static_cast<uint32_t>(bonus));
        };
        // Position 0 sums to 100 + 50 - 30 = 120, with a bonus of 20 shown apart. Position 1 sums
        // to 10 - 500 = -490.
        money(0, 100, 50, -30, 20);
        money(1, 10, 0, -500, 0);
        StoreU32(b.data() + 273, rewardKind);
        return b;
    }
    // The row that shows a position.
    CResultWindow::Row* RowOf(const std::string& nick) {
        // Nickname texts carry colour marks, so a substring search is used rather than an exact
        // match. The first matching row is returned, or null when none matches.
        for (CResultWindow::Row& row : result->Window()->rows)
            if (row.nick->GetText().find(nick) != std::string::npos) return &row;
        return nullptr;
    }

    struct Successors {
        // Static members, so the makers' captureless lambdas can reach the counters.
        static inline int waitRoom = 0, lobby = 0;
    };
    std::unique_ptr<CResultScreen> result;
    platform::ScriptedInput* input = nullptr;
};

TEST_F(ResultScreenTest, GameResultFillsTheRowsMoneyAndWinPoints) {
    // Winner 0 is the team of position 0, so the win picture shows and the lose picture stays
    // hidden.
    CResultScreen& screen = Make(0);
    EXPECT_FALSE(screen.Window()->win->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(screen.Window()->lose->HasFlags(UI_HIDDEN));
    EXPECT_EQ(screen.Window()->playTime->GetText(), "2:05");
    ASSERT_EQ(screen.HandleResultMessage(Packet(PK_GAME_RESULT, GameResult(0, 1))), CResultScreen::kPollNext);
    EXPECT_EQ(screen.ResultReceived(), 1);
    EXPECT_EQ(screen.RewardStateValue(), CResultScreen::REWARD_NO);
    EXPECT_EQ(session.money, 12345);
    EXPECT_EQ(session.ownEntry.bytes[MemberEntry::kNicknameOffset], 'Z');
    EXPECT_EQ(session.rankNumber, 61) << "the rank of the refreshed own entry";

    CResultWindow::Row* own = RowOf("p0");
    ASSERT_NE(own, nullptr);
    // The local player's row is marked in yellow.
    EXPECT_EQ(own->nick->GetText(), "</C=ffff00>p0");
    EXPECT_EQ(own->money->GetText(), "</C=ffff00>120</C=00ff00> +20 BONUS");
    EXPECT_EQ(own->moneyDetail->GetText(), "</C=ffff00>100 +50</C=ff0000> -30");
    EXPECT_EQ(own->winPoints->GetText().substr(own->winPoints->GetText().size() - 3), " WP");
    EXPECT_FALSE(own->lightBack->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(own->darkBack->HasFlags(UI_HIDDEN));
    CResultWindow::Row* poor = RowOf("p1");
    ASSERT_NE(poor, nullptr);
    EXPECT_EQ(poor->money->GetText(), "</C=ffffff>0");  // a negative sum shows 0
    CResultWindow::Row* dark = RowOf("p6");
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->lightBack->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(dark->darkBack->HasFlags(UI_HIDDEN));
    // Rows without a position stay hidden.
    EXPECT_TRUE(screen.Window()->rows[3].nick->HasFlags(UI_HIDDEN));
}

TEST_F(ResultScreenTest, InvalidResultsFailThePoll) {
    CResultScreen& screen = Make(1);
    EXPECT_TRUE(screen.Window()->win->HasFlags(UI_HIDDEN));
    // A nonzero result code fails the poll: it reports error 241 and asks the host to close once.
    EXPECT_EQ(screen.HandleResultMessage(Packet(PK_GAME_RESULT, GameResult(5, 1))), 0);
    EXPECT_EQ(ErrorReport().GetCode(), 241u);
    EXPECT_EQ(host.closes, 1);
    std::vector<uint8_t> shortResult = GameResult(0, 1);
    // A result shorter than the expected bytes is refused as well, and no result is counted as
    // received.
    shortResult.resize(636);
    EXPECT_EQ(screen.HandleResultMessage(Packet(PK_GAME_RESULT, shortResult)), 0);
    EXPECT_EQ(screen.ResultReceived(), 0);
}

// A hero picture that is missing stops the screen with the message's own
// words around the file's name, not its format with the name after it.
TEST_F(ResultScreenTest, AMissingHeroPictureIsNamedInTheMessagesWords) {
    messages().SetMsg(MSG_ERROR_FILE_NOT_FOUND, "Cannot find the file %s.");
    auto* hero = dynamic_cast<CUnitData*>(FindGameRecord(CAT_UNIT, NameHash("Knight")));
    ASSERT_NE(hero, nullptr);
    const std::string icon = hero->icon;
    // The hero's icon is swapped for a missing file just for this screen. It is put back right
    // after the first update, so later tests find the record unchanged.
    hero->icon = "NOSUCHHERO.DDS";
    session.slots[0].heroId = hero->id;
    result = std::make_unique<CResultScreen>(host, *harness.machine(0).match, 0);
    Step();
    hero->icon = icon;
    EXPECT_EQ(result->Window(), nullptr);
    EXPECT_EQ(ErrorReport().Text(), "Cannot find the file NOSUCHHERO.DDS.");
}

TEST_F(ResultScreenTest, RewardAnswerStoresOnlyPlacesInsideTheCardRows) {
    CResultScreen& screen = Make(0);
    // Byte 0 is left at zero. Two entries of six bytes follow, each a u32 card id, a row and a
    // column. Row 5 lies outside the inventory's rows, so card 4302 must not appear anywhere.
    std::vector<uint8_t> answer(13, 0);
    StoreU32(answer.data() + 1, 4201);
    answer[5] = 2;  // row 2
    answer[6] = 7;  // column 7
    StoreU32(answer.data() + 7, 4302);
    answer[11] = 5;  // row 5: outside
    answer[12] = 0;
    ASSERT_EQ(screen.HandleResultMessage(Packet(1070, answer)), CResultScreen::kPollNext);
    EXPECT_EQ(session.inventory[2][7].cardId, 4201u);
    for (const auto& row : session.inventory)
        for (const InventorySlot& slot : row) EXPECT_NE(slot.cardId, 4302u);
    EXPECT_EQ(screen.RewardStateValue(), CResultScreen::REWARD_SHOWN);
    EXPECT_FALSE(screen.RewardBox()->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(session.rewardFlag);
    // A one-byte answer with this value moves the reward state back to REWARD_NO.
    std::vector<uint8_t> full = {25};
    EXPECT_EQ(screen.HandleResultMessage(Packet(1070, full)), CResultScreen::kPollNext);
    EXPECT_EQ(screen.RewardStateValue(), CResultScreen::REWARD_NO);
}

TEST_F(ResultScreenTest, CountdownLeadsToTheWaitingRoomAfterTheJob) {
    CResultScreen& screen = Make(0);
    EXPECT_FALSE(harness.machine(0).commands->IsRecording());
    int result = SCREEN_RUNNING;
    // At most 400 fake-clock steps of 100 ms, which is 40 seconds, while the screen counts down.
    for (int i = 0; i < 400 && result == SCREEN_RUNNING; ++i) result = Step(100);
    // The job runs on the loader thread: the screen waits for it.
    const auto end = test_time::Deadline(std::chrono::seconds(60));
    // Real time bounds this wait, since the job finishes on another thread whatever the fake clock
    // says.
    while (result == SCREEN_RUNNING && std::chrono::steady_clock::now() < end) {
        result = Step(100);
        std::this_thread::yield();
    }
    EXPECT_EQ(result, SCREEN_FINISHED);
    EXPECT_EQ(screen.Countdown(), 0.0f);
    EXPECT_EQ(screen.JobDone(), 1);  // no recording: no file, the flag still set
    EXPECT_TRUE(screen.ReplayPath().empty());
    EXPECT_EQ(Successors::waitRoom, 1);
    EXPECT_EQ(Successors::lobby, 0);
    EXPECT_TRUE(session.returningFromMatch);
}

// A fixed time makes the replay's name known before the screen chooses it.
std::time_t FixedNow() { return 1797163200; }

// A replay that cannot be kept (here a file of the replay folder's name
// stands in the way) leaves nothing in the list and the player is told why,
// once, on the table.
TEST_F(ResultScreenTest, AReplayThatCannotBeWrittenIsToldAndLeavesNothing) {
    TempFolder replays;
    // The replay folder's path is taken by a plain file written below. Writing a replay inside it
    // fails with "Not a directory".
    host.replayFolder = replays.Path("REPLAY");
    messages().SetMsg(MSG_ERROR_FILE_NOT_FOUND, "Cannot find the file %s.");
    CResultScreen::SetTimeSource(&FixedNow);
    const std::time_t now = FixedNow();
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = CResultScreen::ReplayFileName(host.replayFolder, local);
    ASSERT_TRUE(platform::WriteWholeFile(host.replayFolder, "kept", 4));
    // Starting a recording session gives the screen a replay to write.
    harness.machine(0).commands->BeginSession(0, &World().gameClock, 1, 0, {});
    CResultScreen& screen = Make(0);
    EXPECT_EQ(screen.ReplayPath(), name);
    const auto end = test_time::Deadline(std::chrono::seconds(60));
    while (!screen.JobDone() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_EQ(screen.JobDone(), 1);
    for (int i = 0; i < 20 && !host.box.visible; ++i) Step(100);
    EXPECT_TRUE(host.box.visible);
    EXPECT_EQ(host.box.mode, 1);
    EXPECT_NE(host.box.text.find("REPLAY_"), std::string::npos) << host.box.text;
    EXPECT_NE(host.box.text.find("Not a directory"), std::string::npos) << host.box.text;
    EXPECT_EQ(screen.ReplayFailure(), host.box.text);
    // OK closes it, and it does not come back.
    host.box.result = 1;
    Step(100);
    EXPECT_FALSE(host.box.visible);
    host.box.result = -1;
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(host.box.shown, 1);
    std::vector<std::string> left;
    for (const platform::FolderEntry& e : platform::ListFolder(replays.path())) left.push_back(e.name);
    // Only the blocking file is left in the folder, and its contents are untouched.
    EXPECT_EQ(left, std::vector<std::string>{"REPLAY"});
    std::vector<uint8_t> kept;
    ASSERT_TRUE(platform::ReadWholeFile(host.replayFolder, kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
}

// Replays are named by the second: a match that ends in the second of a
// replay already there (another match's, or a copy the player keeps under
// that name) gets a counted name beside it, and the one there stays.
TEST_F(ResultScreenTest, AReplayOfASecondAlreadyTakenGoesBesideTheOneThere) {
    TempFolder replays;
    host.replayFolder = replays.path();
    CResultScreen::SetTimeSource(&FixedNow);
    const std::time_t now = FixedNow();
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = CResultScreen::ReplayFileName(host.replayFolder, local);
    // A file already holds this second's name, so the screen must pick a counted name and not
    // overwrite it.
    ASSERT_TRUE(platform::WriteWholeFile(name, "mine", 4));
    harness.machine(0).commands->BeginSession(0, &World().gameClock, 1, 0, {});
    CResultScreen& screen = Make(0);
    const auto end = test_time::Deadline(std::chrono::seconds(60));
    while (!screen.JobDone() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_EQ(screen.JobDone(), 1);
    EXPECT_EQ(screen.ReplayFailure(), "");
    // The counted name replaces ".SRD" with "_2.SRD".
    const std::string beside = name.substr(0, name.size() - 4) + "_2.SRD";
    EXPECT_EQ(screen.ReplayPath(), beside);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(name, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "mine");
    std::string map;
    // The new file must read back as a replay with a valid header.
    EXPECT_EQ(harness.machine(0).commands->ReadReplayHeader(beside.c_str(), &map), 1) << ErrorReport().Text();
}

// The count-down says where it leads: a tutorial's result goes back to the
// lobby, and names no room.
TEST_F(ResultScreenTest, TheCountdownNamesTheRoomOnlyOnTheWayToTheRoom) {
    messages().SetMsg(MSG_RESULT_GO_TO_WAITROOM, "Back to the room in %d s");
    // For the tutorial only this plain "%d s" format shows, with no room named.
    messages().SetMsg(MSG_TIME_SEC, "%d s");
    struct Case {
        GameMode gameMode;
        const char* shown;
    };
    for (const Case& c : {Case{GameMode::Online, "Back to the room in "}, Case{GameMode::Tutorial, ""}}) {
        World().gameMode = c.gameMode;
        Make(0);
        // Twenty steps of 100 ms take the screen into its countdown phase.
        for (int i = 0; i < 20; ++i) Step(100);
        ASSERT_EQ(result->Phase(), CResultScreen::PHASE_COUNTDOWN);
        const std::string text = result->Window()->time->GetText();
        EXPECT_EQ(text, c.shown + std::to_string(static_cast<int>(result->Countdown())) + " s")
            << static_cast<int>(c.gameMode);
        // The screen is dropped between cases, so the next Make starts a fresh one.
        result.reset();
    }
}

TEST_F(ResultScreenTest, EnterLeavesAtOnce) {
    Make(0);
    for (int i = 0; i < 20; ++i) Step(100);  // past the fade-in
    input->SetKey(platform::DIK_RETURN, true);
    // Input is read at the end of a frame, so the key press takes effect only on the following
    // step.
    Step(100);  // the frame's input is read at its end
    Step(100);
    input->SetKey(platform::DIK_RETURN, false);
    EXPECT_EQ(result->Phase(), CResultScreen::PHASE_LEAVING);
    EXPECT_GT(result->Countdown(), 20.0f);
}

}  // namespace
