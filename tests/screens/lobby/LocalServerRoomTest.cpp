// QORTestServer's rooms: the client from the lobby through a room and hero
// select to the loading screen against the local test server on free ports,
// the ways out of a match and a tutorial back to the lobby, and the room's
// answers to what no screen here sends on its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "engine/effects/EffectManager.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSoundManager.h"
#include "net/ChatSenders.h"
#include "net/LobbyMessages.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetPacket.h"
#include "net/RoomSenders.h"
#include "net/RoomRecord.h"
#include "platform/Input.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/LoadingMessages.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/LoadingWindow.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/ResultScreen.h"
#include "screens/game/ResultWindow.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/HeroSelectWindow.h"
#include "screens/lobby/LobbyRequests.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/lobby/LobbyWindow.h"
#include "screens/lobby/MakeRoomWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "screens/lobby/WaitRoomWindow.h"
#include "tests/fixtures/OnScreen.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tests/screens/lobby/PracticeSeries.h"
#include "tests/servers/ChannelPeer.h"
#include "tests/servers/LocalTestServer.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiComboBox.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiMessageBox.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

LocalRoomContent SampleContent() {
    LocalRoomContent content;
    content.mapKeys = {kSampleRoomMapKeys[0], kSampleRoomMapKeys[1]};
    content.heroes = {SampleFreeHeroIds(0), SampleFreeHeroIds(1)};
    return content;
}

// The other player on the channel, for the tests to play the rival's side of
// a room step by step through the client's own senders.
class Rival : public CChannelPeer {
public:
    explicit Rival(uint16_t port) : m_port(port) {}
    // In the lobby as "Rival", then in the server's listed room: the first
    // there hosts it.
    bool HostListedRoom() {
        uint8_t join[kJoinRoomSize];
        const size_t length = WriteJoinRoom(join, sizeof join, CLocalRoom::kListedRoom, "", 0);
        return Enter("127.0.0.1", m_port, "Rival") && length &&
               Send(PK_JOIN_ROOM, std::vector<uint8_t>(join, join + length)) && WaitFor(PK_JOIN_ROOM_RESULT);
    }
    // Loaded at this position, as a client says it: the loading header the
    // others wait for, then the loading's end to the server.
    bool Loaded(uint32_t position) {
        uint8_t header[LoadingMessage::kMaxPayload];
        const size_t length = WriteLoadingHeader(header, position, 0, 0, {});
        return length && Send(PK_GAME_COMMANDS, std::vector<uint8_t>(header, header + length)) &&
               Send(PK_LOADING_DONE, {0, 0});
    }

private:
    uint16_t m_port;
};

class LocalServerRoomFlow : public LobbyFixture {
protected:
    static inline int s_loadings = 0;
    void SetUp() override {
        ASSERT_TRUE(server.Listening()) << server.Error();
        s_loadings = 0;
        LobbyFixture::SetUp();
        UseOwnScreen(ScreenId::Lobby);
        StandIn(ScreenId::Loading, [](IScreenHost& host) -> CScreen* {
            ++s_loadings;
            return new CScriptedScreen(host, "Loading", nullptr, {});
        });
        // The start-up screens load the game data; this test begins after them.
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    }
    // The lobby on the channel's connection, as the channel screen leaves it.
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        Session().accountId = "player";
        Session().nickname = "Hero";
        Session().ownEntry.SetNickname("Hero");
        EXPECT_EQ(app->Net().Connect("127.0.0.1", server.ChannelPort()), 1);
        return new CLobbyScreen(host, app->Match());
    }
    // The lobby taking input with the server's room listed.
    CLobbyScreen* Lobby() {
        CLobbyScreen* lobby = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            lobby = CurrentAs<CLobbyScreen>();
            return lobby && lobby->Phase() == CLobbyScreen::PHASE_LOBBY && !lobby->Busy() && lobby->Window()->Row(0).bar &&
                   !lobby->Window()->Row(0).bar->HasFlags(UI_HIDDEN);
        })) << ErrorReport().Text();
        return lobby;
    }
    // The waiting room once it shows the player in the slot.
    CWaitRoomScreen* Room(int slot) {
        CWaitRoomScreen* room = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            room = CurrentAs<CWaitRoomScreen>();
            return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM && room->Window()->Row(slot).nick &&
                   room->Window()->Row(slot).nick->GetText().find("Hero") != std::string::npos &&
                   app->Ui().CursorIndex() == 0;
        })) << ErrorReport().Text();
        return room;
    }
    // The server's listed room, joined from the lobby.
    CWaitRoomScreen* JoinListedRoom() {
        CLobbyScreen* lobby = Lobby();
        if (!lobby) return nullptr;
        lobby->Window()->SelectRow(CLocalRoom::kListedRoom);
        lobby->Window()->PressCommand(CLobbyWindow::CMD_JOIN);
        return Room(0);
    }
    void Click(CUiWindow* window, const char* control) { window->OnLButtonClick(window->FindChild(NameHash(control))); }
    std::string LastLine(CUiListBox* list) {
        return list->ItemCount() ? list->ItemAt(list->ItemCount() - 1).text : std::string();
    }

    CLocalTestServer server{0, 0, 0, "127.0.0.1", SampleContent()};
};

TEST_F(LocalServerRoomFlow, TheLobbyShowsTheShopsMoneyAndAPageOfRoomsEachUnderItsNumber) {
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(Session().money, CLocalMarket::kStartCra);
    for (int row = 0; row < kRoomsPerPage; ++row) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", row + 1);
        EXPECT_EQ(lobby->Window()->Row(row).number->GetText(), std::string(number)) << row;
    }
    EXPECT_NE(lobby->Window()->Row(CLocalRoom::kListedRoom).title->GetText().find("Open room"), std::string::npos);
}

// Whispers between two players through the server, each a line of the
// lobby's chat: what the other player (a bare connection here) whispers, the
// echo of the player's answer, and a nickname nobody plays told as not
// connected; the other player reads the echo of his and the answer.
TEST_F(LocalServerRoomFlow, WhispersInTheLobbyShowWhatArrivesAndTheirEcho) {
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    CChannelPeer friendly;
    ASSERT_TRUE(friendly.Enter("127.0.0.1", server.ChannelPort(), "Friendly"));
    CNetClient& other = friendly.Net();
    // The packet of an id, once the other player's connection has it.
    auto otherGets = [&](uint16_t id, NetPacket& packet) {
        return RunUntil([&] { return other.RecvPacket(packet) == 1 && packet.id == id; });
    };
    NetPacket packet;

    CLobbyWindow& w = *lobby->Window();
    const CUiListBox& chat = *w.ChatList();
    const uint32_t before = chat.ItemCount();
    ASSERT_EQ(SendWhisper(other, "are you there?", "Friendly", "Hero"), 1);
    ASSERT_TRUE(RunUntil([&] { return chat.ItemCount() > before; })) << ErrorReport().Text();
    for (const char* line : {"/r here I am", "/w Nobody hello"}) {
        app->Ui().SetFocus(w.ChatEdit());
        w.ChatEdit()->SetText(line);
        Tap(DIK_RETURN);
    }
    const std::vector<std::string> expected = {
        "</C=ff5093>Friendly : are you there?",
        "</C=ff5093>>>Friendly : here I am",
        "</C=ff0000>" + FormatText(GetMessageText(MSG_CHAT_NOT_CONNECTED_NICK), "Nobody"),
    };
    ASSERT_TRUE(RunUntil([&] { return chat.ItemCount() >= before + expected.size(); })) << ErrorReport().Text();
    std::vector<std::string> shown;
    for (uint32_t i = before; i < chat.ItemCount(); ++i) shown.push_back(chat.ItemAt(i).text);
    EXPECT_EQ(shown, expected);

    // The other player read the echo of his whisper, then the answer.
    struct Read {
        const char* text;
        bool echo;
    };
    for (const Read& read : {Read{"are you there?", true}, Read{"here I am", false}}) {
        ASSERT_TRUE(otherGets(PK_WHISPER_RECV, packet));
        ASSERT_GT(packet.length, 19);
        EXPECT_EQ(packet.payload[0], 1);
        EXPECT_EQ(packet.payload[1] == 'e', read.echo) << read.text;
        EXPECT_STREQ(reinterpret_cast<const char*>(packet.payload.data() + 2), "Hero");
        EXPECT_STREQ(reinterpret_cast<const char*>(packet.payload.data() + 19), read.text);
    }
    friendly.Leave();
}

// The lobby and the waiting room as the application's own table makes them:
// what they read and set is the application's own match and session.
class TableRoomFlow : public LocalServerRoomFlow {
protected:
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        Session().accountId = "player";
        Session().nickname = "Hero";
        Session().ownEntry.SetNickname("Hero");
        // Left over from a match this machine hosted: the lobby clears it.
        app->Match().World().host = 1;
        EXPECT_EQ(app->Net().Connect("127.0.0.1", server.ChannelPort()), 1);
        UseOwnScreen(ScreenId::Lobby);
        return app->ScreenTable().Make(ScreenId::Lobby, host);
    }
};

TEST_F(TableRoomFlow, TheTablesLobbyJoinsARoomOnTheApplicationsOwnSession) {
    ASSERT_NE(Lobby(), nullptr);
    EXPECT_EQ(app->Match().World().host, 0u) << "the lobby cleared the application's own world";
    CWaitRoomScreen* room = JoinListedRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(server.InRoom());
    EXPECT_EQ(Session().roomNumber, CLocalRoom::kListedRoom);
    EXPECT_EQ(FindOwnRoomSlot(Session()), 0);
}

TEST_F(LocalServerRoomFlow, AMadeRoomOfModeOneStartsAndARandomPickReachesTheLoadingScreen) {
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_NE(lobby->Window()->Row(CLocalRoom::kListedRoom).title->GetText().find("Open room"), std::string::npos);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_MAKEROOM);
    Frames(2);
    CMakeRoomWindow& make = *lobby->MakeRoom();
    Click(&make, "ID_BUTTON_NEXT2");
    ASSERT_EQ(make.Settings().Mode(), 1);
    make.TitleEdit()->SetText("Solo");
    Click(&make, "ID_BUTTON_OK");

    CWaitRoomScreen* room = Room(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(server.InRoom());
    EXPECT_EQ(server.Room().title, "Solo");
    EXPECT_EQ(Session().roomNumber, CLocalRoom::kMadeRoom);
    EXPECT_EQ(Session().room.Mode(), 1);
    EXPECT_EQ(FindOwnRoomSlot(app->Session()), 0);
    CWaitRoomWindow& w = *room->Window();
    EXPECT_FALSE(w.StartButton()->HasFlags(UI_HIDDEN));

    // A chat line comes back from the server as the room reads it.
    w.ChatEdit()->SetText("hello");
    input->SetKey(DIK_RETURN, true);
    app->RenderStep();
    input->SetKey(DIK_RETURN, false);
    ASSERT_TRUE(RunUntil([&] { return LastLine(w.ChatList()).find("Hero : hello") != std::string::npos; }));

    // The random map is the server's to draw.
    w.PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    EXPECT_EQ(Session().mapId, kSampleRoomMapKeys[1]);
    EXPECT_EQ(hero->SelectedIndex(), CHeroSelectScreen::kRandom);
    // What a random pick may give, hero select lets the player pick too: no
    // "no card" for a hero that the match then gives.
    const std::vector<uint32_t> side = SampleFreeHeroIds(0);
    // Every hero the Light's tabs list is the player's too, card or no card.
    for (int tab = 0; tab < 4; ++tab)
        for (const auto& entry : hero->HeroList(tab)) EXPECT_TRUE(entry.owned) << entry.record->name;
    for (uint32_t id : side) {
        bool listed = false;
        for (int tab = 0; tab < 5; ++tab)
            for (const auto& entry : hero->HeroList(tab))
                if (entry.record->id == id) {
                    listed = true;
                    EXPECT_TRUE(entry.owned) << entry.record->name;
                }
        EXPECT_TRUE(listed) << id;
    }
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    ASSERT_TRUE(RunUntil([&] { return s_loadings == 1; })) << ErrorReport().Text();
    ASSERT_FALSE(side.empty());
    EXPECT_EQ(Session().slots[0].heroId, side.front());
    EXPECT_FALSE(server.InRoom());
}

// Every hero hero select lists on either side is the player's to play in the
// listed room: the Darkness's Dawn Hunter, free to no one, is picked without
// "no card" and is the player's hero at the loading screen; the Light's
// list is the player's as well.
TEST_F(LocalServerRoomFlow, EveryListedHeroCanBePlayedInTheListedRoom) {
    CWaitRoomScreen* room = JoinListedRoom();
    ASSERT_NE(room, nullptr);
    room->Window()->PressCommand(CWaitRoomWindow::CMD_CHANGETEAM);
    ASSERT_TRUE(RunUntil([&] { return FindOwnRoomSlot(app->Session()) == 6 && app->Ui().CursorIndex() == 0; }))
        << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    const uint32_t dawn = NameHash("Dawn Hunter");
    int tabOfDawn = -1, indexOfDawn = -1, listed = 0;
    for (int tab = 0; tab < 4; ++tab) {
        const auto& list = hero->HeroList(tab);
        for (size_t i = 0; i < list.size(); ++i, ++listed) {
            EXPECT_TRUE(list[i].owned) << list[i].record->name;
            if (list[i].record->id == dawn) {
                tabOfDawn = tab;
                indexOfDawn = static_cast<int>(i);
            }
        }
    }
    EXPECT_EQ(listed, static_cast<int>(SampleHeroIds(1).size()));
    ASSERT_GE(indexOfDawn, 0);
    hero->Window()->SelectRaceTab(tabOfDawn);
    hero->Window()->PressHero(indexOfDawn);
    Frames(2);
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    Frames(2);
    EXPECT_NE(app->MessageBox().Text(), GetMessageText(MSG_HEROSEL_NOT_USE_CARD));
    ASSERT_TRUE(RunUntil([&] { return s_loadings == 1; })) << ErrorReport().Text();
    EXPECT_EQ(Session().slots[6].heroId, dawn);
}

TEST_F(LocalServerRoomFlow, TheListedRoomIsJoinedTeamsChangeAndLeavingReturnsToTheLobby) {
    CWaitRoomScreen* room = JoinListedRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Session().roomNumber, CLocalRoom::kListedRoom);

    room->Window()->PressCommand(CWaitRoomWindow::CMD_CHANGETEAM);
    ASSERT_TRUE(RunUntil([&] { return FindOwnRoomSlot(app->Session()) == 6 && app->Ui().CursorIndex() == 0; }))
        << ErrorReport().Text();
    EXPECT_EQ(Session().room.HostSlotIndex(), 6);
    EXPECT_EQ(server.Room().slots[0].state, RoomRecord::kOpen);

    // The host renames the room; its mode and its levels stay: the window's
    // arrows for them take no click here.
    room->Window()->PressCommand(CWaitRoomWindow::CMD_ROOMINFO);
    Frames(2);
    CMakeRoomWindow& settings = *room->SettingsWindow();
    ASSERT_FALSE(settings.HasFlags(UI_HIDDEN));
    EXPECT_STREQ(settings.TitleEdit()->GetText(), "Open room");
    EXPECT_EQ(settings.Settings().Mode(), 1);
    EXPECT_EQ(settings.Settings().Choice(), -1);  // the room has no level limit
    EXPECT_TRUE(settings.FindChild(NameHash("ID_BUTTON_NEXT2"))->HasFlags(UI_HIDDEN));
    const std::string levels = settings.LevelText()->GetText();
    settings.TitleEdit()->SetText("Renamed");
    ClickControl(settings.FindChild(NameHash("ID_BUTTON_NEXT")));
    EXPECT_EQ(settings.LevelText()->GetText(), levels);
    Click(&settings, "ID_BUTTON_OK");
    ASSERT_TRUE(RunUntil([&] { return settings.HasFlags(UI_HIDDEN) && app->Ui().CursorIndex() == 0; }))
        << ErrorReport().Text();
    ASSERT_TRUE(RunUntil([&] { return Session().room.Title() == "Renamed"; }));
    EXPECT_EQ(Session().room.LowerRank(), 1);
    EXPECT_EQ(Session().room.UpperRank(), 100);
    EXPECT_EQ(Session().room.Mode(), 1);

    room->Window()->PressCommand(CWaitRoomWindow::CMD_QUIT);
    ASSERT_NE(Lobby(), nullptr);
    EXPECT_FALSE(server.InRoom());
}

// A practice room leaves nothing behind for the next room: the room the
// player then joins is the server's, of its own mode, and its start takes
// the player to hero select on the map the server names.
TEST_F(LocalServerRoomFlow, ARoomJoinedAfterAPracticeRoomIsTheServersAndItsStartIsFollowed) {
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_PRACTICE);
    CWaitRoomScreen* practice = Room(0);
    ASSERT_NE(practice, nullptr);
    practice->Window()->PressCommand(CWaitRoomWindow::CMD_QUIT);

    Rival rival(server.ChannelPort());
    ASSERT_TRUE(rival.HostListedRoom()) << ErrorReport().Text();
    lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->SelectRow(CLocalRoom::kListedRoom);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_JOIN);
    CWaitRoomScreen* room = Room(6);
    ASSERT_NE(room, nullptr);
    CWaitRoomWindow& w = *room->Window();
    ASSERT_TRUE(RunUntil([&] { return w.Row(0).nick->GetText().find("Rival") != std::string::npos; }));
    EXPECT_NE(w.RoomTitle()->GetText().find("Open room"), std::string::npos);
    // A room of mode 1 has no guardian time, and the replay box's words are
    // its own caption alone.
    EXPECT_TRUE(w.GuardianCombo()->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(w.SaveReplayLabel()->HasFlags(UI_HIDDEN));

    w.PressCommand(CWaitRoomWindow::CMD_START);
    ASSERT_TRUE(RunUntil([&] { return server.Room().slots[6].ready == 1; })) << ErrorReport().Text();
    ASSERT_TRUE(SendRoomNotice(rival.Net(), PK_GAME_START));
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    EXPECT_EQ(Session().mapId, kSampleRoomMapKeys[1]);
    EXPECT_TRUE(app->Net().IsConnected());
}

// The matches the client plays from the local server's lobby: the real
// loading, play and result screens. The tutorial's missions are all done as
// it starts, so that its end follows at once.
class LocalServerMatchEnd : public MatchOnSpace<LocalServerRoomFlow> {
protected:
    void SetUp() override {
        LocalServerRoomFlow::SetUp();
        UseOwnScreen(ScreenId::Loading);
    }
    int MakeGameFolder(const std::string& folder) override {
        const std::string script =
            "MAPFILE VALLEY.DRM\r\nHERO Knight\r\nMISSION\r\n{\r\n\tSTART\r\n\t{\r\n"
            "\t\tMESSAGE \"Well done!\"\r\n\t\tNEXT_MISSION\r\n\t}\r\n}\r\n[END]\r\n";
        return MakeSampleGameFolder(folder, SampleGameInfoText(), script);
    }
    // The listed room joined, its match started with the hero picked, and
    // the play screen once it reaches the phase (else null, with a failure).
    CPlayScreen* PlayListedRoomsMatchUntil(int phase) {
        CWaitRoomScreen* room = JoinListedRoom();
        return room ? PlayRoomsMatchUntil(*room, phase) : nullptr;
    }
    // The room's match started with the hero picked, and the play screen
    // once it reaches the phase (else null, with a failure).
    CPlayScreen* PlayRoomsMatchUntil(CWaitRoomScreen& room, int phase) {
        room.Window()->PressCommand(CWaitRoomWindow::CMD_START);
        CHeroSelectScreen* hero = UntilHeroPicking();
        EXPECT_NE(hero, nullptr) << ErrorReport().Text();
        if (!hero) return nullptr;
        hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
        CPlayScreen* play = nullptr;
        const bool reached =
            RunUntil([&] { return (play = CurrentAs<CPlayScreen>()) && play->Phase() == phase; }, 20000);
        EXPECT_TRUE(reached) << ErrorReport().Text();
        return reached ? play : nullptr;
    }
    // The lobby again, taking input, after the way back from a match.
    bool BackInTheLobby() {
        return RunUntil([&] {
            auto* lobby = CurrentAs<CLobbyScreen>();
            return lobby && lobby->Phase() == CLobbyScreen::PHASE_LOBBY && !lobby->Busy();
        }, 5000);
    }
};

TEST_F(LocalServerMatchEnd, TheTutorialsResultLeadsBackToTheLobby) {
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_TUTORIAL);
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    // The last mission done, the match ends, and its result follows.
    CResultScreen* result = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (result = CurrentAs<CResultScreen>()) != nullptr; }, 2000))
        << ErrorReport().Text();
    ASSERT_TRUE(RunUntil([&] { return result->Phase() == CResultScreen::PHASE_COUNTDOWN; }));
    // The player confirms with Enter.
    input->SetKey(DIK_RETURN, true);
    app->RenderStep();
    input->SetKey(DIK_RETURN, false);
    ASSERT_TRUE(BackInTheLobby()) << "on " << (CurrentAs<CWaitRoomScreen>() ? "a waiting room" : "another screen")
                                  << ": " << ErrorReport().Text();
    EXPECT_FALSE(server.InRoom());
    // The lobby lists the server's rooms again.
    EXPECT_NE(Lobby(), nullptr);
}

TEST_F(LocalServerMatchEnd, QuittingARoomsMatchIsAnsweredAndLeadsToTheLobby) {
    // A nickname of rank 72 was chosen: too high to make rooms.
    Session().rankNumber = 72;
    ASSERT_NE(PlayListedRoomsMatchUntil(CPlayScreen::PHASE_PLAY), nullptr);
    ASSERT_TRUE(server.InMatch());

    // Leaving the match leaves the room through the server.
    ASSERT_NO_FATAL_FAILURE(ConfirmWindowClose());
    ASSERT_TRUE(BackInTheLobby()) << ErrorReport().Text();
    EXPECT_FALSE(server.InMatch());
    EXPECT_FALSE(server.InRoom());

    // The profile that answered the leave ranks the player 1 now: the lobby
    // lets him make a room, its level limit counted from rank 1.
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_MAKEROOM);
    Frames(2);
    CMakeRoomWindow& make = *lobby->MakeRoom();
    ASSERT_FALSE(make.HasFlags(UI_HIDDEN)) << app->MessageBox().Text();
    Click(&make, "ID_BUTTON_NEXT");
    EXPECT_EQ(make.LevelText()->GetText(), "Rk.1 ~ Rk.2");
}

// A second player sits down in the client's room and goes away before the
// match begins, in hero select or while the match loads: his loading row is
// grey, nobody waits for him, and the match that begins without him is
// cancelled back to the room.
class LeaverBeforeTheMatch : public LocalServerMatchEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(LeaverBeforeTheMatch, HisRowIsGreyAndTheMatchIsCancelled) {
    const bool whileLoading = GetParam();
    constexpr int kDarkSlot = 6;
    CWaitRoomScreen* room = JoinListedRoom();
    ASSERT_NE(room, nullptr);
    CChannelPeer dark;
    ASSERT_TRUE(dark.Enter("127.0.0.1", server.ChannelPort(), "Dark"));
    ASSERT_TRUE(dark.Send(PK_QUICK_JOIN, {}));
    ASSERT_TRUE(dark.Send(PK_ROOM_READY_TOGGLE, {0, 0, 0, 0}));
    ASSERT_TRUE(RunUntil([&] { return Session().room.SlotReady(kDarkSlot); })) << ErrorReport().Text();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    if (whileLoading) {
        ASSERT_TRUE(dark.Send(PK_HERO_PICK, {0, 0, 1, 0, 0, 0}));
    } else {
        dark.Leave();
        ASSERT_TRUE(RunUntil([&] { return app->Match().World().slotGone[kDarkSlot]; })) << ErrorReport().Text();
    }
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    CLoadingScreen* loading = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        loading = CurrentAs<CLoadingScreen>();
        return loading && loading->Phase() == CLoadingScreen::PHASE_LOADING;
    })) << ErrorReport().Text();
    if (whileLoading) dark.Leave();
    const int row = loading->RowOf(kDarkSlot);
    ASSERT_EQ(row, 6) << "the Darkness's rows begin at 6";
    const CLoadingWindow::Row& shown = loading->Window()->rows[static_cast<size_t>(row)];
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoadingScreen>() && shown.name->GetText() == "</C=888888>Dark"; }))
        << "row: " << (CurrentAs<CLoadingScreen>() ? shown.name->GetText() : "the loading screen went") << "; "
        << ErrorReport().Text();
    EXPECT_EQ(shown.text->GetText().rfind("</C=888888>", 0), 0u);

    CPlayScreen* play = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (play = CurrentAs<CPlayScreen>()) != nullptr; }, 20000)) << ErrorReport().Text();
    EXPECT_TRUE(app->Match().World().slotGone[kDarkSlot]);
    // The player reads why, instead of waiting for the others.
    EXPECT_TRUE(RunUntil([&] {
        return app->MessageBox().Visible() && app->MessageBox().Text() == GetMessageText(MSG_GAMEPLAY_AUTO_GAME_CANCEL);
    }));
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CWaitRoomScreen>() != nullptr; }, 5000)) << ErrorReport().Text();
}

INSTANTIATE_TEST_SUITE_P(Leaves, LeaverBeforeTheMatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WhileLoading" : "InHeroSelect";
                         });

// The rival hosts and leaves the match at once: the player wins and is paid
// for it, the rival who left nothing; back in the room from the result, the
// room is the one the match left: the player alone and its host, free to go;
// the lobby's money has grown by the pay.
TEST_F(LocalServerMatchEnd, TheWinnerOfAMatchTheOtherLeftIsPaidAndBackInTheRoomAsItNowStands) {
    Rival rival(server.ChannelPort());
    ASSERT_TRUE(rival.HostListedRoom()) << ErrorReport().Text();
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->SelectRow(CLocalRoom::kListedRoom);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_JOIN);
    CWaitRoomScreen* room = Room(6);
    ASSERT_NE(room, nullptr);
    room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
    ASSERT_TRUE(RunUntil([&] { return server.Room().slots[6].ready == 1; })) << ErrorReport().Text();
    ASSERT_TRUE(SendRoomNotice(rival.Net(), PK_GAME_START));
    CHeroSelectScreen* hero = UntilHeroPicking();
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
    const std::vector<uint32_t> light = SampleFreeHeroIds(0);
    ASSERT_FALSE(light.empty());
    ASSERT_TRUE(SendHeroChoice(rival.Net(), PK_HERO_PICK, 0, light.front()));
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoadingScreen>() != nullptr; })) << ErrorReport().Text();
    ASSERT_TRUE(rival.Loaded(0));
    // The match has begun; the player's frames wait for the rival's.
    ASSERT_TRUE(RunUntil([&] {
        auto* play = CurrentAs<CPlayScreen>();
        return play && (play->Phase() == CPlayScreen::PHASE_PLAY || play->Phase() == CPlayScreen::PHASE_WAITING);
    }, 20000)) << ErrorReport().Text();
    ASSERT_TRUE(SendRoomValue(rival.Net(), PK_LEAVE_ROOM, CLocalRoom::kListedRoom));

    CResultScreen* result = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        result = CurrentAs<CResultScreen>();
        return result && result->Phase() == CResultScreen::PHASE_COUNTDOWN;
    }, 5000)) << ErrorReport().Text();
    // The result's rows: the player's money is the win's, the leaver's none.
    const int paid = CLocalRoom::kMatchMoney + CLocalRoom::kWinMoney;
    std::vector<std::pair<std::string, std::string>> money;
    ASSERT_TRUE(RunUntil([&] {
        if (CurrentAs<CResultScreen>() != result) return true;
        money.clear();
        for (const CResultWindow::Row& row : result->Window()->rows)
            if (!row.nick->HasFlags(UI_HIDDEN))
                money.emplace_back(row.nick->GetText(), row.money->GetText() + " | " + row.moneyDetail->GetText());
        return !money.empty() && money.front().second != "</C=ffff00>0 | </C=ffff00>0";
    })) << ::testing::PrintToString(money);
    ASSERT_EQ(CurrentAs<CResultScreen>(), result)
        << "the result went by before the money came: " << ::testing::PrintToString(money);
    EXPECT_EQ(money, (std::vector<std::pair<std::string, std::string>>{
                         {"</C=ffff00>Hero", FormatText("</C=ffff00>%d | </C=ffff00>%d +%d", paid,
                                                        CLocalRoom::kMatchMoney, CLocalRoom::kWinMoney)},
                         {"</C=888888>Rival", "</C=888888>0 | </C=888888>0"}}));
    EXPECT_EQ(Session().money, CLocalMarket::kStartCra + paid);
    input->SetKey(DIK_RETURN, true);
    app->RenderStep();
    input->SetKey(DIK_RETURN, false);
    room = Room(6);
    ASSERT_NE(room, nullptr) << ErrorReport().Text();
    CWaitRoomWindow& w = *room->Window();
    EXPECT_NE(w.RoomTitle()->GetText().find("Open room"), std::string::npos);
    EXPECT_TRUE(w.Row(0).nick->HasFlags(UI_HIDDEN) || w.Row(0).nick->GetText().find("Rival") == std::string::npos);
    // The player hosts what is left of the room: Start, not Ready.
    EXPECT_FALSE(w.StartButton()->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(w.StartCheck()->HasFlags(UI_HIDDEN));
    w.PressCommand(CWaitRoomWindow::CMD_QUIT);
    ASSERT_TRUE(BackInTheLobby()) << "box: " << app->MessageBox().Text() << "; " << ErrorReport().Text();
    EXPECT_FALSE(server.InRoom());
}

// A match that fails ends in the error box, whose answer (a click on OK,
// Return, Escape) leads to the login screen; no second box holds the player
// on the dimmed match, and the box waits at rest.
enum class BoxAnswer { Click, Return, Escape };

class LocalServerMatchError : public LocalServerMatchEnd {
protected:
    CUiMessageBox* ErrorBox(CScreen* screen, int message) {
        auto* box = dynamic_cast<CUiMessageBox*>(&app->MessageBox());
        EXPECT_NE(box, nullptr);
        if (!box || !screen) return nullptr;
        EXPECT_EQ(screen->Phase(), CScreen::kPhaseErrorPopup);
        EXPECT_TRUE(box->Visible());
        EXPECT_EQ(box->Text(), GetMessageText(message));
        return box;
    }
    void Answer(CUiMessageBox& box, BoxAnswer answer) {
        switch (answer) {
            case BoxAnswer::Click:
                ClickControl(box.OkButton());
                break;
            case BoxAnswer::Return:
                Tap(DIK_RETURN);
                break;
            case BoxAnswer::Escape:
                Tap(DIK_ESCAPE);
                break;
        }
    }
    // The box waits at rest over the still screen, saying what it said;
    // then the answer.
    template <class Screen>
    void RestsThenLeadsToTheLoginAlone(Screen* screen, CUiMessageBox& box, int message, BoxAnswer answer) {
        ASSERT_NO_FATAL_FAILURE(WaitsAtRest());
        ASSERT_EQ(CurrentAs<Screen>(), screen);
        ASSERT_TRUE(box.Visible());
        EXPECT_EQ(box.Text(), GetMessageText(message));
        Answer(box, answer);
        LeadsToTheLoginAlone(box);
    }
    // After the answer: the login screen, with no other box on the way, and
    // the server no longer sees the player in the match.
    void LeadsToTheLoginAlone(CUiMessageBox& box) {
        std::vector<std::string> boxes;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (box.Visible() && (boxes.empty() || boxes.back() != box.Text())) boxes.push_back(box.Text());
                return CurrentAs<CLoginScreen>() != nullptr;
            },
            2000))
            << "still on the match; boxes shown after the answer: " << ::testing::PrintToString(boxes);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        EXPECT_FALSE(box.Visible());
        EXPECT_TRUE(RunUntil([&] { return !server.InMatch(); })) << "the server still sees the player in the match";
    }
};

struct DamagedFrameCase {
    const char* what;
    CLocalTestServer::FrameDamage damage;
    BoxAnswer answer;
    int message;  // what the box says
};
std::ostream& operator<<(std::ostream& out, const DamagedFrameCase& c) { return out << c.what; }

class LocalServerDamagedFrame : public LocalServerMatchError, public ::testing::WithParamInterface<DamagedFrameCase> {};

TEST_P(LocalServerDamagedFrame, EndsTheMatchInOneBoxThatRestsAndLeadsToTheLogin) {
    const DamagedFrameCase& c = GetParam();
    server.DamageNextMatchFrame(c.damage);
    CPlayScreen* play = PlayListedRoomsMatchUntil(CScreen::kPhaseErrorPopup);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(server.FrameDamaged());
    CUiMessageBox* box = ErrorBox(play, c.message);
    ASSERT_NE(box, nullptr);

    RestsThenLeadsToTheLoginAlone(play, *box, c.message, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, LocalServerDamagedFrame,
    ::testing::Values(
        DamagedFrameCase{"a flipped bit, answered with a click", CLocalTestServer::FrameDamage::FlippedBit,
                         BoxAnswer::Click, MSG_GAMEPLAY_WRONG_HEADER_DATA},
        DamagedFrameCase{"a cut head, answered with Return", CLocalTestServer::FrameDamage::CutHeader,
                         BoxAnswer::Return, MSG_GAMEPLAY_WRONG_HEADER_DATA},
        DamagedFrameCase{"a flipped bit, answered with Escape", CLocalTestServer::FrameDamage::FlippedBit,
                         BoxAnswer::Escape, MSG_GAMEPLAY_WRONG_HEADER_DATA},
        DamagedFrameCase{"a payload held back, answered with Return", CLocalTestServer::FrameDamage::HeldBack,
                         BoxAnswer::Return, MSG_ERROR_NETWORK_CONNECT_TIMEOUT}));

// The tutorial's result fails as it counts down: the server sends a result
// the client refuses, or closes the connection. The one box waits at rest
// over the still table, and its answer leads to the login screen.
struct ResultFaultCase {
    const char* what;
    CLocalTestServer::PlayerFault fault;
    BoxAnswer answer;
    int message;  // what the box says
};
std::ostream& operator<<(std::ostream& out, const ResultFaultCase& c) { return out << c.what; }

class LocalServerResultError : public LocalServerMatchError, public ::testing::WithParamInterface<ResultFaultCase> {};

TEST_P(LocalServerResultError, EndsInOneBoxThatRestsAndLeadsToTheLogin) {
    const ResultFaultCase& c = GetParam();
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_TUTORIAL);
    ASSERT_NE(PlayOnSpace(), nullptr);
    CResultScreen* result = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        result = CurrentAs<CResultScreen>();
        return result && result->Phase() == CResultScreen::PHASE_COUNTDOWN;
    })) << ErrorReport().Text();
    ASSERT_TRUE(server.FailPlayer(Session().nickname, c.fault));
    ASSERT_TRUE(RunUntil([&] { return result->Phase() == CScreen::kPhaseErrorPopup; })) << ErrorReport().Text();
    CUiMessageBox* box = ErrorBox(result, c.message);
    ASSERT_NE(box, nullptr);

    RestsThenLeadsToTheLoginAlone(result, *box, c.message, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LocalServerResultError,
    ::testing::Values(ResultFaultCase{"a refused result, answered with a click",
                                      CLocalTestServer::PlayerFault::RefusedResult, BoxAnswer::Click,
                                      MSG_RESULT_INVALID_RESULT},
                      ResultFaultCase{"a closed connection, answered with Return", CLocalTestServer::PlayerFault::Closed,
                                      BoxAnswer::Return, MSG_ERROR_NETWORK_DISCONNECT},
                      ResultFaultCase{"a closed connection, answered with Escape", CLocalTestServer::PlayerFault::Closed,
                                      BoxAnswer::Escape, MSG_ERROR_NETWORK_DISCONNECT}));

// The player's order waits for its turn to go out when a damaged frame ends
// the match. The match sends nothing after the box: the order does not go
// out on the closed connection after the answer, whose failure showed a box
// of its own that came back at every answer.
TEST_F(LocalServerMatchError, AnOrderOnItsWayIsNotSentAfterTheBoxIsAnswered) {
    CPlayScreen* play = PlayListedRoomsMatchUntil(CPlayScreen::PHASE_PLAY);
    ASSERT_NE(play, nullptr);
    ASSERT_FALSE(play->Selection().selected.empty()) << "the hero is selected";
    CGameCommandManager& commands = app->Match().Commands();
    // The next frame the match sends (the player's order to hold, or one
    // sent before it) comes back damaged, and waits in the server until the
    // player has ordered the hero to hold once more.
    server.HoldMatchFrames();
    server.DamageNextMatchFrame(CLocalTestServer::FrameDamage::FlippedBit);
    Tap(DIK_H);
    ASSERT_TRUE(RunUntil([&] { return server.FrameDamaged(); }, 600)) << "the match sent no frame";
    // The order waits for the next send, which comes every fifth of a
    // second; an order that went out with one is given again.
    for (int i = 0; i < 10 && commands.Frame(0).Empty(); ++i) {
        input->SetKey(DIK_H, true);
        app->RenderStep();
        input->SetKey(DIK_H, false);
        app->RenderStep();
    }
    ASSERT_FALSE(commands.Frame(0).Empty()) << "no order waits to go out";
    ASSERT_TRUE(server.ReleaseMatchFrames());
    app->RenderStep();
    CUiMessageBox* box = ErrorBox(play, MSG_GAMEPLAY_WRONG_HEADER_DATA);
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(commands.Frame(0).Empty()) << "the order is no longer on its way";

    Answer(*box, BoxAnswer::Click);
    LeadsToTheLoginAlone(*box);
}

// The tutorial from the local server's lobby. Its one mission goes on once
// two potions are at hand, the hero's and the stash's together; then it ends.
class LocalServerTutorial : public LocalServerMatchEnd {
protected:
    int MakeGameFolder(const std::string& folder) override {
        const std::string script =
            "MAPFILE VALLEY.DRM\r\nHERO Knight\r\nMISSION\r\n{\r\n\tSTART\r\n\t{\r\n"
            "\t\tMESSAGE \"Buy two potions.\"\r\n\t}\r\n\tEVENT\r\n\t{\r\n\t\tCONDITION\r\n\t\t{\r\n"
            "\t\t\tCHECK_ITEM_COUNT Potion 2\r\n\t\t}\r\n\t\tEXECUTE\r\n\t\t{\r\n\t\t\tNEXT_MISSION\r\n"
            "\t\t}\r\n\t}\r\n}\r\n[END]\r\n";
        return MakeSampleGameFolder(folder, SampleGameInfoText(), script);
    }
    CPlayScreen* StartTutorial() {
        CLobbyScreen* lobby = Lobby();
        if (!lobby) return nullptr;
        lobby->Window()->PressCommand(CLobbyWindow::CMD_TUTORIAL);
        return PlayOnSpace();
    }
    // The tutorial's hero, in the first slot.
    CUnit* Knight() { return dynamic_cast<CUnit*>(app->Match().World().GetObjectById(0)); }
    static int Potions(const CUnit& unit) {
        int n = 0;
        for (const CInventoryItem* item : unit.Inventory()) n += item && item->recordId == NameHash("Potion");
        return n;
    }
};

TEST_F(LocalServerTutorial, AfterAMatchOnTheDarknessSideTheTutorialsHeroIsThePlayers) {
    // A match of the listed room, played from the Darkness side and left.
    CWaitRoomScreen* room = JoinListedRoom();
    ASSERT_NE(room, nullptr);
    room->Window()->PressCommand(CWaitRoomWindow::CMD_CHANGETEAM);
    ASSERT_TRUE(RunUntil([&] { return FindOwnRoomSlot(app->Session()) == 6 && app->Ui().CursorIndex() == 0; }))
        << ErrorReport().Text();
    CPlayScreen* play = PlayRoomsMatchUntil(*room, CPlayScreen::PHASE_PLAY);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(app->Match().World().localTeam, 1) << "the room's match is the Darkness side's";
    ASSERT_NO_FATAL_FAILURE(ConfirmWindowClose());
    ASSERT_TRUE(BackInTheLobby()) << ErrorReport().Text();

    play = StartTutorial();
    ASSERT_NE(play, nullptr);
    CUnit* knight = Knight();
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(play->Selection().selected, std::vector<int32_t>{knight->id}) << "the player's hero is selected";
    Frames(2);
    // The fog is drawn for the Light side: the hero stands in its sight.
    EXPECT_EQ(knight->flags & 0x40000040u, 0u) << "the hero is out of the drawn side's sight";
    // A right click on the ground beside the hero, away from the map's edge, walks it there.
    const Vec3 start = knight->position;
    int32_t x = 0, y = 0;
    ASSERT_NE(play->Camera(), nullptr);
    ASSERT_TRUE(OnScreen(*play->Camera(), start + Vec3(start.x < 160 ? 60.0f : -60.0f, 0, 0), &x, &y));
    input->SetCursor(x, y);
    Frames(2);
    input->SetButton(1, true);
    Frames(1);
    input->SetButton(1, false);
    EXPECT_TRUE(RunUntil([&] { return std::fabs(knight->position.x - start.x) > 30.0f; }, 600))
        << "the hero stays at " << knight->position.x;
    EXPECT_EQ(play->GameOver(), 0) << "the mission waits for its potions";
}

TEST_F(LocalServerTutorial, ItsMissionGoesOnOnceTheHeroAndTheStashHoldTwoPotions) {
    CPlayScreen* play = StartTutorial();
    ASSERT_NE(play, nullptr);
    CUnit* knight = Knight();
    ASSERT_NE(knight, nullptr);
    CPlayerSlot& player = Session().slots[0];
    ASSERT_EQ(Potions(*knight), 0);
    ASSERT_EQ(player.itemCount, 0u);
    // The tutorial gives no gold of its own; the shop wants some.
    player.gold = 100;
    input->SetCursor(512, 300);
    Tap(DIK_V);
    CItemShopWindow* shop = play->Hud().ShopWindow();
    ASSERT_NE(shop, nullptr);
    ASSERT_FALSE(shop->HasFlags(UI_HIDDEN));
    ASSERT_NE(shop->EntryAt(0), nullptr);
    ASSERT_EQ(shop->EntryAt(0)->id, NameHash("Potion"));

    // Left Shift and a right click buy a potion for the hero the panel shows.
    input->SetKey(DIK_LSHIFT, true);
    ClickControl(shop->items[0], 1);
    input->SetKey(DIK_LSHIFT, false);
    ASSERT_TRUE(RunUntil([&] { return Potions(*knight) == 1; }, 600)) << ErrorReport().Text();
    Frames(60);
    EXPECT_EQ(play->GameOver(), 0) << "one potion is not two";
    EXPECT_EQ(CurrentAs<CPlayScreen>(), play);

    // A right click alone buys the second into the stash: the mission goes on
    // and, the last one done, the tutorial ends.
    ClickControl(shop->items[0], 1);
    ASSERT_TRUE(RunUntil([&] { return player.itemCount == 1; }, 600)) << ErrorReport().Text();
    EXPECT_TRUE(RunUntil([&] { return CurrentAs<CResultScreen>() || play->GameOver() != 0; }, 600))
        << "the mission still waits with a potion in the hero's hands and one in the stash";
}

// The room's answers, straight from the server's side.
class LocalRoomAnswers : public ::testing::Test {
protected:
    static FakePacket Request(uint16_t id, std::vector<uint8_t> payload) { return {id, std::move(payload)}; }
    static std::vector<uint16_t> Ids(const std::vector<FakePacket>& packets) {
        std::vector<uint16_t> ids;
        for (const FakePacket& p : packets) ids.push_back(p.id);
        return ids;
    }
    // A one-player room of mode 1 made by "Hero".
    void Make(CLocalRoom& room) {
        room.SetNickname("Hero");
        std::vector<uint8_t> make(58);
        make[0] = 'R';
        make[56] = 1;
        ASSERT_EQ(Ids(room.Answer(Request(PK_MAKE_ROOM, make))),
                  (std::vector<uint16_t>{PK_MAKE_ROOM_RESULT, PK_ROOM_INFO}));
    }
};

TEST_F(LocalRoomAnswers, TheMatchLoadsAndItsFramesComeBack) {
    CLocalRoom room;
    const std::vector<FakePacket> begin = room.Answer(Request(PK_LOADING_DONE, {0, 0}));
    ASSERT_EQ(Ids(begin), std::vector<uint16_t>{PK_MATCH_BEGIN});
    EXPECT_EQ(begin[0].payload, (std::vector<uint8_t>{0, 0}));
    const FakePacket frame = Request(PK_GAME_COMMANDS, {1, 2, 3, 4, 5});
    const std::vector<FakePacket> echo = room.Answer(frame);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].id, PK_GAME_COMMANDS);
    EXPECT_EQ(echo[0].payload, frame.payload);
}

TEST_F(LocalRoomAnswers, RefusalsAndMessagesOutsideARoom) {
    CLocalRoom room;
    // Nothing to answer before a room exists.
    EXPECT_TRUE(room.Answer(Request(PK_GAME_START, {0, 0, 0, 0})).empty());
    EXPECT_TRUE(room.Answer(Request(PK_HERO_PICK, {0, 0, 1, 0, 0, 0})).empty());
    // A room that is not listed, and a cut request.
    for (const std::vector<uint8_t>& join : {std::vector<uint8_t>(23, 0), std::vector<uint8_t>{}}) {
        const std::vector<FakePacket> refused = room.Answer(Request(PK_JOIN_ROOM, join));
        ASSERT_EQ(Ids(refused), std::vector<uint16_t>{PK_JOIN_ROOM_RESULT});
        EXPECT_EQ(refused[0].payload[0], 0);
    }
    Make(room);
    // Without a map to draw or heroes to draw from, the start and a random pick are refused.
    const std::vector<FakePacket> start = room.Answer(Request(PK_GAME_START, {0, 0, 0, 0}));
    ASSERT_EQ(Ids(start), std::vector<uint16_t>{PK_GAME_START_RESULT});
    EXPECT_EQ(start[0].payload[0], 0);
    const std::vector<FakePacket> random = room.Answer(Request(PK_HERO_PICK, {0, 0, 1, 0, 0, 0}));
    ASSERT_EQ(Ids(random), std::vector<uint16_t>{PK_HERO_PICK_RESULT});
    EXPECT_EQ(random[0].payload[0], 0);
    EXPECT_TRUE(room.InRoom());
    // The own slot neither opens nor closes; a slot outside the room is refused.
    for (uint16_t slot : {uint16_t{0}, uint16_t{12}}) {
        const std::vector<FakePacket> toggle =
            room.Answer(Request(PK_ROOM_SLOT_TOGGLE, {static_cast<uint8_t>(slot), 0, 1, 0, 0, 0}));
        ASSERT_EQ(Ids(toggle), std::vector<uint16_t>{PK_ROOM_SLOT_TOGGLE_RESULT});
        EXPECT_EQ(toggle[0].payload[0], 0);
    }
    EXPECT_EQ(room.Room().slots[0].state, RoomRecord::kOccupied);
}

TEST_F(LocalRoomAnswers, RoomRequestsChangeTheRecordTheServerSends) {
    CLocalRoom room;
    Make(room);
    const std::vector<FakePacket> toggle = room.Answer(Request(PK_ROOM_SLOT_TOGGLE, {3, 0, 1, 0, 0, 0}));
    ASSERT_EQ(Ids(toggle), (std::vector<uint16_t>{PK_ROOM_SLOT_TOGGLE_RESULT, PK_ROOM_SLOT_STATES}));
    EXPECT_EQ(toggle[1].payload[3 * 5], RoomRecord::kClosed);
    const std::vector<FakePacket> map = room.Answer(Request(PK_ROOM_MAP_CHANGE, {9, 0}));
    ASSERT_EQ(Ids(map), std::vector<uint16_t>{PK_ROOM_MAP_CHANGE_RESULT});
    EXPECT_EQ(map[0].payload, (std::vector<uint8_t>{1, 0, 9, 0}));
    // The chosen map is the one the start names.
    const std::vector<FakePacket> start = room.Answer(Request(PK_GAME_START, {0, 0, 0, 0}));
    EXPECT_EQ(start[0].payload, (std::vector<uint8_t>{1, 0, 9, 0}));

    std::vector<uint8_t> settings(48);
    settings[0] = 'N';
    settings[44] = 5;
    settings[46] = 50;
    const std::vector<FakePacket> changed = room.Answer(Request(PK_CREATE_ROOM, settings));
    ASSERT_EQ(Ids(changed), (std::vector<uint16_t>{PK_ROOM_CHANGE_RESULT, PK_ROOM_INFO}));
    RoomRecord record;
    ASSERT_TRUE(record.Assign(changed[1].payload.data(), changed[1].payload.size()));
    EXPECT_EQ(record.Title(), "N");
    EXPECT_EQ(record.MemberNickname(0), "Hero");
    EXPECT_EQ(room.Room().lowerRank, 5);
    EXPECT_EQ(room.Room().upperRank, 50);

    // A concrete pick is the final one.
    const std::vector<FakePacket> pick = room.Answer(Request(PK_HERO_PICK, {0, 0, 0x44, 0x33, 0x22, 0x11}));
    ASSERT_EQ(Ids(pick), (std::vector<uint16_t>{PK_HERO_PICK_RESULT, PK_HERO_CHOICES, PK_HERO_FINAL}));
    EXPECT_EQ(RoomRecord::I32(pick[2].payload.data()), 0x11223344);
    EXPECT_TRUE(room.InMatch());
    // A leave in the room's match is answered as one in the room: the player goes to the lobby.
    const std::vector<FakePacket> left = room.Answer(Request(PK_LEAVE_ROOM, {2, 0}));
    ASSERT_EQ(Ids(left), std::vector<uint16_t>{PK_LEAVE_ROOM_RESULT});
    EXPECT_EQ(left[0].payload[0], 1);
    EXPECT_FALSE(room.InMatch());
    EXPECT_FALSE(room.InRoom());
}

// Two players meet in one room: the second sits on the other side, both
// follow the start into hero select, the final assignment comes when both
// have chosen, the match begins when both have loaded, every frame goes to
// both, and a player who goes away is out for the other.
TEST_F(LocalRoomAnswers, TwoPlayersMeetInOneRoomAndPlayItsMatchTogether) {
    LocalRoomContent content;
    content.mapKeys = {7, 8};
    content.heroes[0] = {0x1111};
    content.heroes[1] = {0x2222};
    CLocalRoom room(content);
    constexpr int a = 1, b = 2;
    room.SetNickname(a, "Light");
    room.SetNickname(b, "Dark");
    using Deliveries = CLocalRoom::Deliveries;
    auto to = [](const Deliveries& out, int client) {
        std::vector<uint16_t> ids;
        for (const auto& d : out)
            if (d.client == client) ids.push_back(d.packet.id);
        return ids;
    };
    auto packetTo = [](const Deliveries& out, int client, uint16_t id) {
        for (const auto& d : out)
            if (d.client == client && d.packet.id == id) return d.packet;
        return FakePacket{};
    };
    ASSERT_EQ(to(room.Answer(a, Request(PK_QUICK_JOIN, {})), a),
              (std::vector<uint16_t>{PK_QUICK_JOIN_RESULT, PK_ROOM_INFO}));
    const Deliveries joined = room.Answer(b, Request(PK_QUICK_JOIN, {}));
    EXPECT_EQ(to(joined, b), (std::vector<uint16_t>{PK_QUICK_JOIN_RESULT, PK_ROOM_INFO}));
    EXPECT_EQ(to(joined, a), std::vector<uint16_t>{PK_ROOM_INFO}) << "the host sees the newcomer sit down";
    RoomRecord record;
    const FakePacket info = packetTo(joined, a, PK_ROOM_INFO);
    ASSERT_TRUE(record.Assign(info.payload.data(), info.payload.size()));
    EXPECT_EQ(record.MemberNickname(0), "Light");
    EXPECT_EQ(record.MemberNickname(6), "Dark") << "the newcomer sits on the emptier side";
    EXPECT_EQ(room.OwnSlot(b), 6);
    // The second is ready; the host's start takes both to hero select.
    EXPECT_EQ(to(room.Answer(b, Request(PK_ROOM_READY_TOGGLE, {0, 0, 0, 0})), a),
              std::vector<uint16_t>{PK_ROOM_SLOT_STATES});
    const Deliveries start = room.Answer(a, Request(PK_GAME_START, {0, 0, 0, 0}));
    for (int c : {a, b}) EXPECT_EQ(packetTo(start, c, PK_GAME_START_RESULT).payload, (std::vector<uint8_t>{1, 0, 8, 0}));
    // The first pick waits for the second; a random pick draws from the side's heroes.
    const Deliveries first = room.Answer(a, Request(PK_HERO_PICK, {0, 0, 0x44, 0x33, 0, 0}));
    EXPECT_EQ(to(first, b), std::vector<uint16_t>{PK_HERO_CHOICES});
    EXPECT_FALSE(room.InMatch());
    const Deliveries second = room.Answer(b, Request(PK_HERO_PICK, {0, 0, 1, 0, 0, 0}));
    for (int c : {a, b}) {
        const FakePacket final = packetTo(second, c, PK_HERO_FINAL);
        ASSERT_EQ(final.id, PK_HERO_FINAL) << c;
        EXPECT_EQ(RoomRecord::I32(final.payload.data()), 0x3344);
        EXPECT_EQ(RoomRecord::I32(final.payload.data() + 6 * 4), 0x2222);
    }
    EXPECT_TRUE(room.InMatch());
    // The match begins for both when the last has loaded.
    EXPECT_TRUE(room.Answer(a, Request(PK_LOADING_DONE, {0, 0})).empty());
    const Deliveries begin = room.Answer(b, Request(PK_LOADING_DONE, {0, 0}));
    for (int c : {a, b}) EXPECT_EQ(to(begin, c), std::vector<uint16_t>{PK_MATCH_BEGIN});
    const Deliveries frame = room.Answer(b, Request(PK_GAME_COMMANDS, {0, 6, 8, 0, 0, 0, 0, 0}));
    for (int c : {a, b}) EXPECT_EQ(to(frame, c), std::vector<uint16_t>{PK_GAME_COMMANDS});
    // The second's connection closes: the first plays on without it.
    const Deliveries gone = room.Gone(b);
    ASSERT_EQ(to(gone, a), std::vector<uint16_t>{PK_PLAYER_OUT});
    EXPECT_EQ(packetTo(gone, a, PK_PLAYER_OUT).payload, (std::vector<uint8_t>{6, 0}));
    EXPECT_TRUE(room.InMatch());
    EXPECT_EQ(room.Nicknames(), std::vector<std::string>{"Light"});
}

TEST_F(LocalRoomAnswers, TheMatchsReportTakesThePlayerBackToTheRoom) {
    CLocalRoom room;
    // No match, no result.
    EXPECT_TRUE(room.EndMatch(500, 0).empty());
    Make(room);
    ASSERT_EQ(room.Answer(Request(PK_HERO_PICK, {0, 0, 0x44, 0x33, 0x22, 0x11})).size(), 3u);
    ASSERT_TRUE(room.InMatch());
    EXPECT_EQ(room.MatchMoney(CLocalRoom::kSoleClient, 1), CLocalRoom::kMatchMoney) << "a loser's pay";
    EXPECT_EQ(room.MatchMoney(CLocalRoom::kSoleClient, 0), CLocalRoom::kMatchMoney + CLocalRoom::kWinMoney);
    const std::vector<FakePacket> result = room.EndMatch(500, 0);
    ASSERT_EQ(Ids(result), (std::vector<uint16_t>{PK_GAME_RESULT, PK_ROOM_INFO}));
    ASSERT_EQ(result[0].payload.size(), CResultScreen::kResultBytes);
    const uint8_t* p = result[0].payload.data();
    EXPECT_EQ(p[0] | p[1] << 8, 0) << "an accepted result";
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 2 + 19), "Hero") << "the profile's nickname";
    EXPECT_EQ(RoomRecord::I32(p + 73), 500) << "the Cra the lobby shows";
    // Base money and gain of the winner in slot 0; nobody else played.
    EXPECT_EQ(RoomRecord::I32(p + 81), CLocalRoom::kMatchMoney);
    EXPECT_EQ(RoomRecord::I32(p + 85), CLocalRoom::kWinMoney);
    for (size_t at = 81 + 16; at < 273; at += 4) EXPECT_EQ(RoomRecord::I32(p + at), 0) << at;
    EXPECT_EQ(RoomRecord::I32(p + 273), 1) << "no reward";
    // The room follows, the player in it and not ready for the next start.
    RoomRecord back;
    ASSERT_TRUE(back.Assign(result[1].payload.data(), result[1].payload.size()));
    EXPECT_EQ(back.MemberNickname(0), "Hero");
    EXPECT_FALSE(back.SlotReady(0));
    EXPECT_TRUE(room.InRoom());
    EXPECT_FALSE(room.InMatch());
    // The report comes once; back in the room, the waiting room's leave is answered.
    EXPECT_TRUE(room.EndMatch(500, 0).empty());
    EXPECT_EQ(room.MatchMoney(CLocalRoom::kSoleClient, 0), 0);
    EXPECT_EQ(Ids(room.Answer(Request(PK_LEAVE_ROOM, {2, 0}))), std::vector<uint16_t>{PK_LEAVE_ROOM_RESULT});
}

}  // namespace

namespace {

// Practice matches in a row on the recording device.
class LocalServerPracticeSeries : public PracticeMatches<LocalServerMatchEnd> {};

TEST_F(LocalServerPracticeSeries, AThirdMatchKeepsWhatTheSecondLeft) {
    // The device keeps no line a call: three matches of them are many.
    Device()->SetLogging(false);
    CLobbyScreen* lobby = Lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Window()->PressCommand(CLobbyWindow::CMD_PRACTICE);
    for (int warmUp = 0; warmUp < 2; ++warmUp) ASSERT_NO_FATAL_FAILURE(PlayPracticeMatch(300));
    const KeptBetweenMatches second = KeptBetweenMatches::Now();
    ASSERT_GT(second.pinnedPanels, 0u);
    ASSERT_NO_FATAL_FAILURE(PlayPracticeMatch(300));
    EXPECT_EQ(KeptBetweenMatches::Now(), second);
}

}  // namespace
