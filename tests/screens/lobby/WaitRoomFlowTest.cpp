// The waiting room and hero select on the real client loop against the fake
// game server: a room from 1007, chat, start, a hero pick and the loading
// screen; the room's rules for guests and practice rooms; refused answers.
#include <cstdio>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "engine/sound/ZEMSound.h"
#include "net/ByteReader.h"
#include "net/ByteWriter.h"
#include "net/MessageIds.h"
#include "net/NetErrors.h"
#include "platform/CodePage.h"
#include "platform/Input.h"
#include "screens/game/PlayResources.h"
#include "screens/game/ResultScreen.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/RankNames.h"
#include "screens/lobby/WaitRoomPopup.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "ui/FatalErrorScreen.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/servers/RoomPackets.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiComboBox.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"
#include "tools/SampleGameData.h"
#include "world/GameDataRegistry.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

// The figure of the first hero of the first side's open tab, the Night Blade:
// each race of the sample has its own.
std::string FirstHeroModel() {
    const auto* blade =
        static_cast<const CUnitData*>(g_pGameDataRegistry->FindRecord(CAT_UNIT, NameHash("Night Blade")));
    return blade ? blade->model : std::string("(no Night Blade)");
}

// The server's answer to a start: ok and the map.
std::vector<uint8_t> StartAnswer(uint8_t ok, uint16_t mapId) {
    return {ok, 0, static_cast<uint8_t>(mapId), static_cast<uint8_t>(mapId >> 8)};
}

// The lobby fixture's client and game server, with the waiting room as the
// first screen and the session already in the room.
class WaitRoomFlow : public LobbyFixture {
protected:
    static inline int s_loadings = 0;
    static inline int s_lobbies = 0;
    void SetUp() override {
        AppFixture::SetUp();
        const SampleProtocolTables t = MakeSampleProtocolTables();
        ASSERT_EQ(tables.Set(t.permutation, t.experience), 1);
        s_loadings = s_lobbies = 0;
        StandIn(ScreenId::Login,
                [](IScreenHost& host) -> CScreen* { return new CScriptedScreen(host, "Login", nullptr, {}); });
        StandIn(ScreenId::Lobby, [](IScreenHost& host) -> CScreen* {
            ++s_lobbies;
            return new CScriptedScreen(host, "Lobby", nullptr, {});
        });
        StandIn(ScreenId::Loading, [](IScreenHost& host) -> CScreen* {
            ++s_loadings;
            return new CScriptedScreen(host, "Loading", nullptr, {});
        });
        MakeApp();
        app->SetFirstScreenMaker([this](IScreenHost& host) { return MakeFirstScreen(host); });
        ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
        ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
        // The start-up screens load the game data; this test begins after them.
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        Session().nickname = "me";
        Session().ownEntry.SetNickname("me");
        Session().roomNumber = 7;
        ASSERT_EQ(app->Net().Connect(game.Host(), game.Port()), 1) << ErrorReport().Text();
    }
    virtual CScreen* MakeFirstScreen(IScreenHost& host) { return NewWaitRoomScreen(host, app->Match()); }
    // The room screen once it shows the record the server sent.
    CWaitRoomScreen* Room() {
        CWaitRoomScreen* room = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            room = CurrentAs<CWaitRoomScreen>();
            return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM && Session().room.MemberNickname(0) != "" &&
                   room->Window()->Row(0).nick->GetText() != "";
        }));
        return room;
    }
    // What a practice room on the sample map needs, the player in its first slot.
    void MakePracticeRoom() {
        app->Match().World().practiceGame = 1;
        app->Match().World().localSlot = 0;
        Session().room.SetMapId(1);
    }
    void NoFailures() {
        for (const std::string& f : game.Failures()) ADD_FAILURE() << f;
    }
    // A room of the player and a mate on the sample map, whose start the
    // server grants; what it expects next can follow on the returned script.
    CFakeGameServer& GrantedStart() {
        RoomSpec spec;
        spec.mapId = 1;
        spec.Seat(0, "me").Seat(6, "mate", true);
        return game.Accept()
            .Send(PK_ROOM_INFO, RoomInfoPayload(spec))
            .Expect(PK_GAME_START)
            .Send(PK_GAME_START_RESULT, StartAnswer(1, 1));
    }
    std::vector<std::string> ChatLines(CUiListBox* list) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list->ItemCount(); ++i) out.push_back(list->ItemAt(i).text);
        return out;
    }
};

TEST_F(WaitRoomFlow, HostStartsPicksAHeroAndTheLoadingScreenFollows) {
    RoomSpec spec;
    spec.number = 7;
    spec.mapId = 1;  // the sample map of list 0
    spec.Seat(0, "me", false, 4).Seat(6, "mate", true, 5);
    spec.members[0].rankPoints = 340;
    // The player's own record: 3 wins and 2 losses.
    CByteWriter record(Session().player.bytes.data() + PlayerRecord::kWinsAt, 4);
    record.WriteU16(3);
    record.WriteU16(2);
    // Beside each nickname its grade: the rank's icon and, as its tooltip,
    // the rank with its name and points; the own row adds the record.
    auto showsGrade = [](CUiStatic* grade, int32_t rank, int32_t points, bool own) {
        ASSERT_NE(grade, nullptr);
        EXPECT_FALSE(grade->HasFlags(UI_HIDDEN));
        EXPECT_EQ(grade->Image(), g_pPlayResources->levelIcons[static_cast<size_t>(rank - 1)]);
        std::string text =
            FormatText(GetMessageText(MSG_NICKNAME_RANK_INFO), rank, std::string(RankName(rank)), points);
        ASSERT_NE(std::string(RankName(rank)), "");
        if (own) text += "\n" + FormatText(GetMessageText(MSG_NICKNAME_RECORD), 5, 3, 2);
        EXPECT_EQ(grade->Text(), text);
        EXPECT_EQ(grade->GetText(), "") << "the grade's text is its tooltip, not written over its icon";
    };
    const std::string korean = Utf8ToCp949("준비 완료");
    std::vector<uint8_t> chat, pick;
    const uint32_t nightBlade = NameHash("Night Blade");
    std::array<uint32_t, 12> final{};
    final[0] = nightBlade;
    final[6] = 1;
    std::array<uint8_t, 12> levels{};
    levels[0] = 3;
    game.Accept()
        .Send(PK_ROOM_INFO, RoomInfoPayload(spec))
        .Expect(PK_CHAT_LINE, [&](const FakePacket& p) { chat = p.payload; })
        .Expect(PK_GAME_START)
        .Send(PK_GAME_START_RESULT, StartAnswer(1, 1))
        .Expect(PK_HERO_PICK, [&](const FakePacket& p) { pick = p.payload; })
        .SendResult(PK_HERO_PICK_RESULT, 1, 0, 2)
        .Send(PK_HERO_FINAL, HeroChoicesPayload(final, levels));

    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    CWaitRoomWindow& w = *room->Window();
    EXPECT_EQ(w.Row(0).nick->GetText(), "</C=ffcc00>me</>");
    EXPECT_EQ(w.Row(6).nick->GetText(), "mate");
    EXPECT_EQ(w.Row(6).ready->GetText(), GetMessageText(MSG_WAITROOM_SLOT_STATUS_READY));
    EXPECT_EQ(w.Row(0).ready->GetText(), GetMessageText(MSG_WAITROOM_SLOT_STATUS_HOST));
    EXPECT_FALSE(w.StartButton()->HasFlags(UI_HIDDEN));
    EXPECT_EQ(app->Match().World().host, 1u);
    EXPECT_EQ(room->GuardianChoices().size(), 5u);
    showsGrade(w.Row(0).rank, 4, 340, true);
    showsGrade(w.Row(6).rank, 5, 0, false);

    w.ChatEdit()->SetText(korean.c_str());
    input->SetKey(DIK_RETURN, true);
    app->RenderStep();
    input->SetKey(DIK_RETURN, false);
    Frames(3);
    w.PressCommand(CWaitRoomWindow::CMD_START);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CHeroSelectScreen>() != nullptr; })) << ErrorReport().Text();
    EXPECT_EQ(Session().mapId, 1u);
    ASSERT_EQ(chat.size(), 20 + korean.size());
    EXPECT_EQ(chat[0] | (chat[1] << 8), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&chat[2])), "me");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&chat[19])), korean);

    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    EXPECT_EQ(hero->Side(), 0);
    showsGrade(hero->Window()->Row(0).grade, 4, 340, true);
    // The names stand without plates: the sample's hero name has one, and a
    // plate a layout gives the nicknames goes at the next frame.
    EXPECT_EQ(hero->Window()->HeroName()->Colour().a, 0.0f);
    for (int i = 0; i < CHeroSelectWindow::kRows; ++i) hero->Window()->Row(i).nick->SetAlpha(1.0f, false);
    Frames(1);
    for (int i = 0; i < CHeroSelectWindow::kRows; ++i) EXPECT_EQ(hero->Window()->Row(i).nick->Colour().a, 0.0f) << i;
    ASSERT_FALSE(hero->HeroList(1).empty());  // the vampires of side 0
    hero->Window()->PressHero(0);
    Frames(2);
    EXPECT_EQ(hero->SelectedIndex(), 0);
    // The detail panel names the hero's class and race with their icons.
    for (CUiStatic* icon : {hero->Window()->ClassIcon(), hero->Window()->RaceIcon()}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->HasFlags(UI_HIDDEN));
        EXPECT_NE(icon->Image(), nullptr);
    }
    EXPECT_FALSE(hero->Glide().Settled());
    // The picked hero's model shows in the detail static through the preview's own target.
    EXPECT_EQ(hero->Preview().ModelName(), FirstHeroModel());
    EXPECT_EQ(hero->Window()->Detail()->Image(), hero->Preview().View().Target());
    EXPECT_FALSE(hero->Window()->Detail()->HasFlags(UI_HIDDEN));
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    ASSERT_TRUE(RunUntil([&] { return s_loadings == 1; })) << ErrorReport().Text();
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
    ASSERT_EQ(pick.size(), 6u);
    EXPECT_EQ(pick[0] | (pick[1] << 8), 0);
    EXPECT_EQ(RoomRecord::I32(&pick[2]), static_cast<int32_t>(nightBlade));
    EXPECT_EQ(Session().slots[0].heroId, nightBlade);
    EXPECT_EQ(Session().slots[0].cardLevel, 3u);
}

// A server's choices naming no hero of the game data (all bytes 0xFF) are
// refused by hero select itself: choices with a box, picking going on; the
// final ones with the error popup, back to the login. Neither reaches the
// loading screen, whose missing hero would end the program.
// A server that floods the room with chat lines: each frame shows its share
// and ends, and every line shows in order.
// While a pick waits for its reply the busy cursor shows: a click on Random
// then is lost, not taken over once the reply has confirmed the hero.
TEST_F(WaitRoomFlow, AClickWhileThePickWaitsIsNotTakenAfterTheReply) {
    GrantedStart().Expect(PK_HERO_PICK);
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    ClickControl(hero->Window()->HeroButton(0));
    ASSERT_EQ(hero->SelectedIndex(), 0);
    ClickControl(hero->Window()->OkButton());
    ASSERT_TRUE(game.WaitIdle());
    ASSERT_EQ(app->Ui().CursorIndex(), 26);
    ClickControl(hero->Window()->RandomButton());
    game.SendResult(PK_HERO_PICK_RESULT, 1, 0, 2);
    ASSERT_TRUE(RunUntil([&] { return app->Ui().CursorIndex() == 0; }));
    Frames(3);
    EXPECT_EQ(hero->SelectedIndex(), 0);
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
}

// The server's shut-down count-down is told in hero select's chat, in red,
// not drawn over the screen.
TEST_F(WaitRoomFlow, HeroSelectTellsTheServersShutdownCountDownInTheChat) {
    GrantedStart();
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    EXPECT_TRUE(TellsShutdownInChat(*hero->Window()->ChatList()));
    NoFailures();
}

TEST_F(WaitRoomFlow, AChatFloodIsShownAShareAFrameInOrder) {
    constexpr int kLines = 1000;
    RoomSpec spec;
    spec.number = 7;
    spec.mapId = 1;
    spec.Seat(0, "me").Seat(6, "mate", true);
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec));
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    for (int i = 0; i < kLines; ++i) {
        // audience, the sender's 17-byte field, the text
        std::vector<uint8_t> line = {0, 0, 'F', 'l', 'o', 'o', 'd'};
        line.resize(2 + 17, 0);
        const std::string text = "line " + std::to_string(i);
        line.insert(line.end(), text.begin(), text.end());
        line.push_back(0);
        game.Send(PK_CHAT_LINE, line);
    }
    ASSERT_TRUE(game.WaitIdle());  // the whole flood waits in the client's connection
    EXPECT_GE(ShowFlood(*room->Window()->ChatList(), "</C=ffffff>Flood : line ", kLines),
              kLines / CFramePackets::kPerFrame);
    NoFailures();
}

// Choices naming heroes the game does not hold are not shown while picking
// goes on; a final list naming one is the server's word: the match loads,
// and its loading ends the program naming the position whose hero it lacks.
TEST_F(WaitRoomFlow, ChoicesOfHeroesTheGameDoesNotHoldAreRefusedAndTheFinalListNamesThePosition) {
    UseOwnScreen(ScreenId::Loading);
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me").Seat(6, "mate", true);
    const std::vector<uint8_t> garbage(60, 0xFF);
    // The other player's loading header: kind 0, position 6, no items, both values 0.
    std::vector<uint8_t> mateHeader(20, 0);
    mateHeader[4] = 6;
    game.On(PK_GAME_COMMANDS);
    game.Accept()
        .Send(PK_ROOM_INFO, RoomInfoPayload(spec))
        .Expect(PK_GAME_START)
        .Send(PK_GAME_START_RESULT, StartAnswer(1, 1))
        .Send(PK_HERO_CHOICES, garbage)
        .Expect(PK_HERO_PICK)
        .Send(PK_HERO_FINAL, garbage)
        .Send(PK_GAME_COMMANDS, mateHeader);
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    ReportNetError(MSG_ERROR_NETWORK_WRONG_PARAM);
    const std::string refused = ErrorReport().Text();
    ASSERT_TRUE(RunUntil([&] { return app->MessageBox().Visible(); }));
    EXPECT_EQ(app->MessageBox().Text(), refused);
    EXPECT_EQ(hero->Phase(), CHeroSelectScreen::PHASE_PICKING);
    for (const CPlayerSlot& slot : Session().slots) EXPECT_NE(slot.heroId, 0xFFFFFFFFu);
    app->MessageBox().HideBox();
    Frames(2);
    hero->Window()->PressHero(0);
    Frames(2);
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    const std::string lacking = FormatText(GetMessageText(MSG_ERROR_NOT_FOUND_PLAYER_DATA), 1);
    const CFatalErrorScreen* fatal = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (fatal = CurrentAs<CFatalErrorScreen>()) != nullptr || app->IsQuitting(); }))
        << ErrorReport().Text();
    ASSERT_NE(fatal, nullptr) << ErrorReport().Text();
    EXPECT_NE(fatal->Text().find(lacking), std::string::npos) << fatal->Text();
    EXPECT_EQ(app->MessageBox().Text(), fatal->Text());
    EXPECT_EQ(fatal->Text().find(refused), std::string::npos) << fatal->Text();
    EXPECT_FALSE(app->Net().IsConnected());
    EXPECT_EQ(s_loadings, 0) << "the client's own loading screen ran";
}

TEST_F(WaitRoomFlow, AReadyGuestCanNeitherLeaveNorChangeTeamNorShop) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "host").Seat(6, "me", true);
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec)).Expect(PK_ROOM_READY_TOGGLE).Send(PK_ROOM_READY_TOGGLE);
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    CWaitRoomWindow& w = *room->Window();
    EXPECT_TRUE(w.StartButton()->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(w.StartCheck()->Checked());
    w.PressCommand(CWaitRoomWindow::CMD_QUIT);
    Frames(2);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_WAITROOM_NOT_EXIT));
    app->MessageBox().HideBox();
    w.PressCommand(CWaitRoomWindow::CMD_CHANGETEAM);
    Frames(2);
    w.PressCommand(CWaitRoomWindow::CMD_MARKET);
    Frames(2);
    const std::vector<std::string> lines = ChatLines(w.ChatList());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(GetMessageText(MSG_WAITROOM_NO_CHANGE_TEAM)), std::string::npos);
    EXPECT_NE(lines.back().find(GetMessageText(MSG_WAITROOM_NOT_ENTER_SHOP)), std::string::npos);
    // Start for a guest is the ready toggle.
    w.PressCommand(CWaitRoomWindow::CMD_START);
    ASSERT_TRUE(RunUntil([&] { return game.Received().size() == 1; }));
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
    EXPECT_EQ(CurrentAs<CWaitRoomScreen>(), room);
}

TEST_F(WaitRoomFlow, ASaveReplayClickIsTheOptionAtOnce) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.guardianChoice = 1;
    spec.Seat(0, "me");
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec));
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    CUiCheckButton* box = room->Window()->ReplayCheck();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !box->HasFlags(UI_HIDDEN); }));
    const int before = Session().saveReplay;
    ClickControl(box);
    EXPECT_EQ(ShowsChecked(box), before == 0);
    EXPECT_EQ(Session().saveReplay, before == 0 ? 1 : 0);
    ClickControl(box);
    EXPECT_EQ(ShowsChecked(box), before != 0);
    EXPECT_EQ(Session().saveReplay, before);
    NoFailures();
}

// A member of a guild carries the guild's mark beside the name; one without
// a guild shows none.
TEST_F(WaitRoomFlow, AGuildMemberShowsTheGuildMark) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "host").Seat(6, "me");
    spec.members[0].guild = "Lions";
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec));
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    const CWaitRoomWindow::SlotRow& member = room->Window()->Row(0);
    ASSERT_NE(member.guild, nullptr);
    EXPECT_FALSE(member.guild->HasFlags(UI_HIDDEN));
    EXPECT_EQ(member.guild->GetText(), FormatText(GetMessageText(MSG_NICKNAME_GUILD_NAME), std::string("Lions")));
    EXPECT_NE(member.guild->Image(), nullptr);
    EXPECT_EQ(member.guild->ImageName(), "GUILDMARK.DDS");
    EXPECT_TRUE(room->Window()->Row(6).guild->HasFlags(UI_HIDDEN));
    NoFailures();
}

struct RefusalCase {
    const char* what;
    uint16_t answer;
    std::vector<uint8_t> payload;
    bool popup;
};

class WaitRoomRefusal : public WaitRoomFlow, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WaitRoomRefusal, EndsInThePopupOrOnlyInTheBox) {
    const RefusalCase& c = GetParam();
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me");
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec)).Send(c.answer, c.payload);
    CWaitRoomScreen* room = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        room = CurrentAs<CWaitRoomScreen>();
        return room && (room->Phase() >= CScreen::kPhaseErrorPopup || !app->MessageBox().Text().empty());
    }));
    EXPECT_EQ(room->Phase() >= CScreen::kPhaseErrorPopup, c.popup);
    EXPECT_FALSE(app->MessageBox().Text().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WaitRoomRefusal,
    ::testing::Values(RefusalCase{"StartWithoutAMap", PK_GAME_START_RESULT, StartAnswer(1, 0), true},
                      RefusalCase{"StartOnAnUnknownMap", PK_GAME_START_RESULT, StartAnswer(1, 99), true},
                      RefusalCase{"StartAnswerCutShort", PK_GAME_START_RESULT, {1, 0, 1}, true},
                      RefusalCase{"LeaveRefused", PK_LEAVE_ROOM_RESULT, {0, 5}, true},
                      RefusalCase{"TeamChangeRefused", PK_ROOM_TEAM_CHANGE_RESULT, {0, 5}, false},
                      RefusalCase{"SettingsRefused", PK_ROOM_CHANGE_RESULT, {0, 5}, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

TEST_F(WaitRoomFlow, HostileRoomRecordIsShownSafely) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.hostSlot = 200;
    spec.memberLimit = -5;
    spec.guardianChoice = 99;
    spec.Seat(0, "me", false, 0).Seat(1, "big", false, 1000);
    spec.slots[2].state = 9;
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec));
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    CWaitRoomWindow& w = *room->Window();
    EXPECT_EQ(app->Match().World().host, 0u);
    EXPECT_TRUE(w.StartButton()->HasFlags(UI_HIDDEN));
    EXPECT_EQ(w.Row(2).ready->GetText(), GetMessageText(MSG_WAITROOM_OPEN_SLOT));
    EXPECT_EQ(w.GuardianCombo()->Selected(), -1);
    EXPECT_NE(w.Row(1).rank->Text().find("100"), std::string::npos);
}

TEST_F(WaitRoomFlow, PracticeRoomRunsLocallyAndLeavesWithOneNotice) {
    MakePracticeRoom();
    std::vector<uint8_t> notice;
    game.Accept().Expect(PK_PRACTICE_ROOM_LEAVE, [&](const FakePacket& p) { notice = p.payload; });
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    EXPECT_TRUE(room->Practice());
    EXPECT_EQ(Session().room.HostSlotIndex(), 0);
    CWaitRoomWindow& w = *room->Window();
    EXPECT_EQ(w.RoomTitle()->GetText(), GetMessageText(MSG_WAITROOM_PRACTICE_MODE));
    w.PressCommand(CWaitRoomWindow::CMD_CHANGETEAM);
    Frames(2);
    EXPECT_EQ(Session().room.MemberNickname(6), "me");
    EXPECT_EQ(Session().room.MemberNickname(0), "");
    w.PressCommand(CWaitRoomWindow::CMD_QUIT);
    ASSERT_TRUE(RunUntil([&] { return s_lobbies == 1; }));
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
    EXPECT_EQ(notice, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(game.Received().size(), 1u);
    EXPECT_TRUE(Session().returnedToLobby);
}

// The room is not drawn before it holds its players: every frame that shows
// the room's window shows the player in his slot.
TEST_F(WaitRoomFlow, APracticeRoomIsNeverDrawnWithoutItsPlayers) {
    MakePracticeRoom();
    int bare = 0;
    ASSERT_TRUE(RunUntil([&] {
        CWaitRoomScreen* room = CurrentAs<CWaitRoomScreen>();
        if (!room || !room->Window()) return false;
        const CWaitRoomWindow::SlotRow& own = room->Window()->Row(0);
        if (!room->Window()->HasFlags(UI_HIDDEN) && (own.nick->HasFlags(UI_HIDDEN) || own.nick->GetText().empty()))
            ++bare;
        return room->Phase() == CWaitRoomScreen::PHASE_ROOM;
    })) << ErrorReport().Text();
    EXPECT_EQ(bare, 0) << "frames of an empty room were drawn";
    EXPECT_NE(Room()->Window()->Row(0).nick->GetText().find("me"), std::string::npos);
}

// A practice match's hero select starts on the tab's first hero, its
// model already in the preview: a click on that hero changes nothing.
TEST_F(WaitRoomFlow, PracticeHeroSelectShowsTheFirstHeroAtOnce) {
    MakePracticeRoom();
    game.Accept();
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    EXPECT_EQ(hero->SelectedIndex(), 0);
    // A practice has no time limit: the text in its place holds for a room
    // of one, which has no others to wait for.
    const std::string limit = hero->Window()->LimitText()->GetText();
    EXPECT_FALSE(limit.empty());
    EXPECT_EQ(limit.find("others"), std::string::npos) << limit;
    EXPECT_EQ(hero->Preview().ModelName(), FirstHeroModel());
    EXPECT_EQ(hero->Window()->Detail()->Image(), hero->Preview().View().Target());
    EXPECT_FALSE(hero->Window()->Detail()->HasFlags(UI_HIDDEN));
    const CUnitData* picked = hero->HeroList(hero->SelectedRace())[0].record;
    EXPECT_EQ(hero->Window()->HeroName()->GetText(), "Lv20 " + picked->name);
    // The open race tab is drawn checked; the player's click on another tab
    // moves the mark there.
    const int open = hero->Window()->RaceTab();
    EXPECT_TRUE(ShowsChecked(hero->Window()->RaceTabButton(open)));
    const int other = open == 3 ? 2 : 3;
    EXPECT_FALSE(ShowsChecked(hero->Window()->RaceTabButton(other)));
    ClickControl(hero->Window()->RaceTabButton(other));
    EXPECT_TRUE(ShowsChecked(hero->Window()->RaceTabButton(other)));
    EXPECT_FALSE(ShowsChecked(hero->Window()->RaceTabButton(open)));
    // Tab in the chat edit switches the chat between the team and all.
    CHeroSelectWindow& window = *hero->Window();
    ClickControl(window.ChatEdit());
    ASSERT_EQ(app->Ui().Focus(), window.ChatEdit());
    EXPECT_EQ(window.ChatMode(), 0);
    Tap(DIK_TAB);
    EXPECT_EQ(window.ChatMode(), 1);
    EXPECT_EQ(window.ChatPrompt()->GetText(), GetMessageText(MSG_CHAT_SEND_TO_ALL));
    Tap(DIK_TAB);
    EXPECT_EQ(window.ChatMode(), 0);
    // Picked, the own row names the hero's race from the game's race names;
    // the screen fades out to the loading and reads no input meanwhile.
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    Frames(1);
    ASSERT_EQ(hero->Phase(), CHeroSelectScreen::PHASE_TO_MATCH);
    ClickControl(window.ChatEdit());
    EXPECT_EQ(app->Ui().Focus(), nullptr);
    const CUiStatic* race = hero->Window()->Row(0).raceName;
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->HasFlags(UI_HIDDEN));
    EXPECT_EQ(race->GetText(), CPlayResources::ListEntry(g_pPlayResources->raceNames,
                                                         CPlayResources::RaceIndex(picked->flags)));
}

// A screen that fades out goes on to the next at the end of its fade by
// itself: nothing else (a caret, the server, the player) wakes the loop.
TEST_F(WaitRoomFlow, APracticeRoomFadesIntoHeroSelectAndOnToTheLoadingWithoutInput) {
    MakePracticeRoom();
    game.Accept();
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    LetWaitsTakeTheirTime();
    app->Ui().SetFocus(nullptr);
    uint32_t pressed = ClockNow();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    // A fade of a second or so, not a wait for something that never comes.
    EXPECT_LT(ClockNow() - pressed, 5000u);
    app->Ui().SetFocus(nullptr);
    pressed = ClockNow();
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    ASSERT_TRUE(RunUntil([&] { return s_loadings == 1; })) << ErrorReport().Text();
    EXPECT_LT(ClockNow() - pressed, 5000u);
}

TEST_F(WaitRoomFlow, HeroSelectRefusalsAndCancel) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me").Seat(1, "friend");
    const uint32_t moonHowler = NameHash("Moon Howler");
    const uint32_t starSage = NameHash("Star Sage");
    std::array<uint32_t, 12> choices{};
    choices[1] = starSage;
    std::array<uint32_t, 12> unknown{};
    unknown[1] = 0xDEADBEEFu;
    std::array<uint8_t, 12> levels{};
    levels[1] = 5;
    game.Accept()
        .Send(PK_ROOM_INFO, RoomInfoPayload(spec))
        .Expect(PK_GAME_START)
        .Send(PK_GAME_START_RESULT, StartAnswer(1, 1))
        // Hostile ones first: a hero nobody knows, a slot outside the room.
        .Send(PK_HERO_CHOICES, HeroChoicesPayload(unknown))
        .Send(PK_PLAYER_OUT, {40, 0})
        .Send(PK_HERO_CHOICES, HeroChoicesPayload(choices, levels))
        .Expect(PK_HERO_PICK)
        .SendResult(PK_HERO_PICK_RESULT, 0, 7, 2)
        .Send(PK_HERO_SELECT_CANCELLED, {0, 0, 0, 0});
    spec.slots[1].ready = 1;
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    // The guest is not ready: the host's start is refused locally first.
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    Frames(2);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_WAITROOM_NOT_READY));
    app->MessageBox().HideBox();
    Session().room.Slot(1)[2] = 1;
    // Uneven teams in mode 0 are the next refusal; make them even.
    Session().room.Slot(7)[0] = RoomRecord::kOccupied;
    Session().room.Slot(7)[2] = 1;
    Session().room.Slot(6)[0] = RoomRecord::kOccupied;
    Session().room.Slot(6)[2] = 1;
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        hero = CurrentAs<CHeroSelectScreen>();
        return hero && hero->Phase() == CHeroSelectScreen::PHASE_PICKING && hero->HeroChoices()[1] == starSage;
    })) << ErrorReport().Text();
    // The unknown hero's choices were refused with a box.
    ReportNetError(MSG_ERROR_NETWORK_WRONG_PARAM);
    EXPECT_EQ(app->MessageBox().Text(), ErrorReport().Text());
    app->MessageBox().HideBox();
    // The friend's card level is drawn on his portrait; nothing on the own one yet.
    EXPECT_EQ(hero->Window()->rowCardLevel[1], 5);
    EXPECT_EQ(hero->Window()->rowCardLevel[0], 0);
    auto pickFromTab = [&](int tab, uint32_t id) {
        hero->Window()->SelectRaceTab(tab);
        const auto& list = hero->HeroList(tab);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].record->id == id) hero->Window()->PressHero(static_cast<int>(i));
        Frames(2);
        hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
        Frames(2);
    };
    pickFromTab(2, moonHowler);  // no card for it
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_HEROSEL_NOT_USE_CARD));
    app->MessageBox().HideBox();
    Frames(2);
    pickFromTab(3, starSage);  // the friend has it
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_HEROSEL_SLELECTED_HERO));
    app->MessageBox().HideBox();
    Frames(2);
    // Random goes out; the server refuses with a code other than 2: a box, no popup.
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_RANDOM);
    Frames(2);
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    // The cancel fades the music out with the picture: it plays on while the screen fades.
    ASSERT_TRUE(RunUntil([&] {
        CHeroSelectScreen* shown = CurrentAs<CHeroSelectScreen>();
        return shown && shown->Phase() == CHeroSelectScreen::PHASE_TO_ROOM;
    }));
    ASSERT_NE(app->Bgm(), nullptr);
    EXPECT_EQ(app->Bgm()->StreamState(), CZEMSound::STATE_PLAYING);
    CWaitRoomScreen* back = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        back = CurrentAs<CWaitRoomScreen>();
        return back && back->Phase() == CWaitRoomScreen::PHASE_ROOM;
    })) << ErrorReport().Text();
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
    EXPECT_NE(ChatLines(back->Window()->ChatList()).back().find(GetMessageText(MSG_GAMEPLAY_AUTO_GAME_CANCEL)),
              std::string::npos);
    EXPECT_FALSE(Session().autoStartCancelled);
}

}  // namespace

TEST_F(WaitRoomFlow, MemberPopupWhispersAddsAFriendAndBlocks) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me").Seat(6, "mate");
    std::vector<uint8_t> friendAdd, blockAdd;
    game.Accept()
        .Send(PK_ROOM_INFO, RoomInfoPayload(spec))
        .Expect(PK_FRIEND_ADD, [&](const FakePacket& p) { friendAdd = p.payload; })
        .Expect(PK_BLOCK_ADD, [&](const FakePacket& p) { blockAdd = p.payload; });
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    CWaitRoomWindow& w = *room->Window();
    CWaitRoomPopup& popup = *room->Popup();
    // The own row and an empty row offer nothing.
    for (int slot : {0, 3}) {
        w.OnRButtonClick(w.Row(slot).nick);
        Frames(2);
        EXPECT_FALSE(popup.Shown()) << slot;
    }
    auto choose = [&](int item) {
        w.OnRButtonClick(w.Row(6).nick);
        Frames(2);
        EXPECT_TRUE(popup.Shown());
        EXPECT_EQ(popup.Target(), "mate");
        popup.List().SetSelected(item);
        popup.OnLButtonClick(&popup.List());
        input->SetButton(0, true);
        Frames(1);
        input->SetButton(0, false);
        Frames(2);
        EXPECT_FALSE(popup.Shown());
    };
    choose(CWaitRoomPopup::ITEM_WHISPER);
    EXPECT_EQ(Session().chat.mode, CHAT_MODE_WHISPER);
    EXPECT_EQ(Session().chat.whisperTarget, "mate");
    EXPECT_EQ(app->Ui().Focus(), w.ChatEdit());
    choose(CWaitRoomPopup::ITEM_FRIEND);
    choose(CWaitRoomPopup::ITEM_BLOCK);
    // A press outside the rows only closes it.
    w.OnRButtonClick(w.Row(6).nick);
    Frames(2);
    input->SetButton(0, true);
    Frames(1);
    input->SetButton(0, false);
    Frames(2);
    EXPECT_FALSE(popup.Shown());
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
    ASSERT_GT(friendAdd.size(), 17u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(friendAdd.data() + 17)), "mate");
    ASSERT_GT(blockAdd.size(), 17u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blockAdd.data() + 17)), "mate");
    EXPECT_EQ(game.Received().size(), 2u);
    EXPECT_EQ(room->Phase(), CWaitRoomScreen::PHASE_ROOM);
}

TEST_F(WaitRoomFlow, MarketButtonLeadsToTheMarket) {
    static int s_markets = 0;
    s_markets = 0;
    StandIn(ScreenId::Market, [](IScreenHost& host) -> CScreen* {
        ++s_markets;
        return new CScriptedScreen(host, "Market", nullptr, {});
    });
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me").Seat(6, "mate", true);
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec));
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    // The host may go even with a ready member in the room.
    room->Window()->PressCommand(CWaitRoomWindow::CMD_MARKET);
    const bool reached = RunUntil([&] { return s_markets == 1; });
    ASSERT_TRUE(reached);
    EXPECT_TRUE(Session().wentToMarket);
    EXPECT_EQ(s_lobbies, 0);
    EXPECT_TRUE(game.Received().empty());
}

// The room at rest sleeps until its next timer: its ready check, held
// disabled by the cool-down of a guest's ready toggle, comes back within a
// frame of the cool-down without input coming and without waking in between;
// then the room wakes only for the focused chat's caret (if any) and the
// server.
TEST_F(WaitRoomFlow, AnIdleRoomSleepsUntilItsCoolDownEndsAndThenForItsCaret) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "host").Seat(6, "me");
    game.Accept().Send(PK_ROOM_INFO, RoomInfoPayload(spec)).Expect(PK_ROOM_READY_TOGGLE).Send(PK_ROOM_READY_TOGGLE);
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr);
    CWaitRoomWindow& w = *room->Window();
    ASSERT_TRUE(RunUntil([&] { return StepWithoutPresent(); }));
    LetWaitsTakeTheirTime();
    const uint32_t pressed = WaitedMs();
    w.PressCommand(CWaitRoomWindow::CMD_START);
    app->RenderStep();
    ASSERT_TRUE(w.StartCheck()->HasFlags(UI_DISABLED));
    int wakes = 0;
    while (w.StartCheck()->HasFlags(UI_DISABLED) && wakes < 100) {
        app->RenderStep();
        ++wakes;
    }
    EXPECT_FALSE(w.StartCheck()->HasFlags(UI_DISABLED));
    EXPECT_LE(WaitedMs() - pressed, static_cast<uint32_t>(CWaitRoomScreen::kStartCoolDown * 1000) + 2);
    EXPECT_LE(wakes, 8);
    ASSERT_TRUE(game.WaitIdle());

    ASSERT_TRUE(RunUntil([&] { return StepWithoutPresent(); }));
    const uint32_t start = ClockNow();
    const int steps = StepsOver(30000);
    const double seconds = (ClockNow() - start) / 1000.0;
    const bool caret = dynamic_cast<CUiEditBox*>(app->Ui().Focus()) != nullptr;
    std::printf("[ idle room ] %d wake-ups in %.1f s of the clock: %.2f a second (%s)\n", steps, seconds,
                steps / seconds, caret ? "a caret blinks" : "no caret");
    // A blink is a frame shown and a wait: four wake-ups a second.
    EXPECT_LE(steps / seconds, caret ? 4.5 : 1.5);
    NoFailures();
}

// The result of a network match on the game server, with the room to go back to.
class ResultToRoomFlow : public WaitRoomFlow {
protected:
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CWorldObjectManager& world = app->Match().World();
        world.online = 1;
        world.gameMode = GameMode::Online;
        world.SetLocalSlot(0);
        return new CResultScreen(host, app->Match(), 0);
    }
};

// The room's number that the server answers on the result screen is the one
// the room's leave request names afterwards.
TEST_F(ResultToRoomFlow, TheRoomNumberTakenOnTheResultIsTheOneTheRoomLeavesWith) {
    RoomSpec spec;
    spec.mapId = 1;
    spec.Seat(0, "me");
    std::vector<uint8_t> leave;
    game.Accept()
        .Send(PK_GAME_RESULT, GameResultPayload(std::vector<uint8_t>(71), 0))
        .Send(PK_ROOM_TIME_CHANGE_RESULT, {1, 0, 42, 0});
    CResultScreen* result = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        result = CurrentAs<CResultScreen>();
        return result && result->Phase() == CResultScreen::PHASE_COUNTDOWN && result->ResultReceived();
    })) << ErrorReport().Text();
    ASSERT_TRUE(game.WaitIdle());
    Frames(10);  // what the server sent is read on the table
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CWaitRoomScreen>() != nullptr; }));
    game.Send(PK_ROOM_INFO, RoomInfoPayload(spec)).Expect(PK_LEAVE_ROOM, [&](const FakePacket& p) { leave = p.payload; });
    CWaitRoomScreen* room = Room();
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_QUIT);
    ASSERT_TRUE(RunUntil([&] { return !leave.empty(); }))
        << (game.Failures().empty() ? "" : game.Failures().front()) << " box: " << app->MessageBox().Text();
    ASSERT_EQ(leave.size(), 2u);
    EXPECT_EQ(leave[0] | leave[1] << 8, 42);
    NoFailures();
}
