// A server that takes the connection and then never answers, at each step of
// the road from the login to hero select. No answer of these steps has a time
// of its own: the screen waits under the wait cursor for as long as the
// connection lives. The window keeps being drawn meanwhile, the close button
// ends the program, and a server that then goes away ends the wait with the
// disconnection message, whose OK takes one click back to the login.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/core/MessageTable.h"
#include "net/MessageIds.h"
#include "platform/Input.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/ConnectScreen.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/HeroSelectWindow.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MakeRoomWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "screens/lobby/WaitRoomWindow.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/servers/RoomPackets.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"

namespace {

enum class Step { GameServer, ChannelList, ChannelJoin, LobbyEntry, RoomJoin, MakeRoom, GameStart, HeroPick };

struct SilentStep {
    const char* name;
    Step step;
};

class SilentServer : public RoomPathFlow, public ::testing::WithParamInterface<SilentStep> {
protected:
    // Each step begins on the screen before its request, with the connection
    // that screen inherits open.
    CScreen* MakeFirstScreen() override {
        CClientSession& session = app->Session();
        switch (GetParam().step) {
            case Step::GameServer:
                session.accountId = "player";
                login.Accept();
                EXPECT_EQ(app->Net().Connect(login.Host(), login.Port()), 1);
                return new CConnectScreen();
            case Step::ChannelList:
            case Step::ChannelJoin:
                session.accountId = "player";
                session.nickname = "Hero";
                game.Accept();
                EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
                return new CChannelScreen();
            case Step::LobbyEntry:
            case Step::RoomJoin:
            case Step::MakeRoom:
                return LobbyScreenFlow::MakeFirstScreen();
            case Step::GameStart:
            case Step::HeroPick:
                session.nickname = "me";
                session.ownEntry.SetNickname("me");
                session.roomNumber = 7;
                game.Accept();
                EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
                return NewWaitRoomScreen();
        }
        return nullptr;
    }

    // Scripts the answers up to the step and sends its request; the server
    // of the step then stays silent. The server that is silent is returned.
    CFakeGameServer* SendTheRequest() {
        switch (GetParam().step) {
            case Step::GameServer:
                login.SendAuthKey(0x11u).ExpectEnterServer(&record).Send(PK_ACCOUNT_INFO, AccountInfoPayload("127.0.0.1"));
                game.Accept();
                return &game;
            case Step::ChannelList:
                return &game;
            case Step::ChannelJoin: {
                game.Send(PK_CHANNEL_LIST, ChannelListPayload({{"First", "127.0.0.1", 10, 100}}));
                EXPECT_TRUE(RunUntil([&] {
                    auto* s = CurrentAs<CChannelScreen>();
                    return s && s->ListReceived() && s->Phase() == CChannelScreen::PHASE_CHOOSING &&
                           app->Ui().CursorIndex() == 0;
                }));
                channel.Accept();
                Tap(platform::DIK_RETURN);
                return &channel;
            }
            case Step::LobbyEntry:
                game.Expect(PK_LOBBY_ENTER);
                return &game;
            case Step::RoomJoin:
                Enter();
                game.Expect(PK_JOIN_ROOM);
                Lobby()->Window()->SelectRow(0);
                Press(CLobbyWindow::CMD_JOIN);
                return &game;
            case Step::MakeRoom: {
                Enter();
                game.Expect(PK_MAKE_ROOM);
                Press(CLobbyWindow::CMD_MAKEROOM);
                CMakeRoomWindow* make = Lobby()->MakeRoom();
                make->TitleEdit()->SetText("Beginners");
                make->OnLButtonClick(make->FindChild(NameHash("ID_BUTTON_OK")));
                return &game;
            }
            case Step::GameStart:
            case Step::HeroPick: {
                RoomSpec spec;
                spec.number = 7;
                spec.mapId = 1;  // the sample map of list 0
                spec.Seat(0, "me").Seat(6, "mate", true);
                game.Send(PK_ROOM_INFO, RoomInfoPayload(spec)).Expect(PK_GAME_START);
                if (GetParam().step == Step::HeroPick)
                    game.Send(PK_GAME_START_RESULT, {1, 0, 1, 0}).Expect(PK_HERO_PICK);
                CWaitRoomScreen* room = nullptr;
                EXPECT_TRUE(RunUntil([&] {
                    room = CurrentAs<CWaitRoomScreen>();
                    return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM &&
                           Session().room.MemberNickname(0) != "";
                }));
                if (!room) return &game;
                room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
                if (GetParam().step == Step::GameStart) return &game;
                CHeroSelectScreen* hero = UntilHeroPicking();
                EXPECT_NE(hero, nullptr) << ErrorReport().Text();
                if (!hero) return &game;
                hero->Window()->PressHero(0);
                Frames(2);
                hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
                return &game;
            }
        }
        return &game;
    }

    // The request is out and its answer outstanding: the screen of the step
    // waits (no message box, nothing left of the script to run).
    bool Waiting(const CFakeGameServer& server) {
        if (app->MessageBox().Visible() || !server.Failures().empty()) return false;
        auto received = [&](uint16_t id) {
            for (const FakePacket& p : server.Received())
                if (p.id == id) return true;
            return false;
        };
        switch (GetParam().step) {
            case Step::GameServer: {
                auto* s = CurrentAs<CConnectScreen>();
                return s && s->Phase() == CConnectScreen::PHASE_GAME_SERVER;
            }
            case Step::ChannelList: {
                auto* s = CurrentAs<CChannelScreen>();
                return s && s->Phase() == CChannelScreen::PHASE_CHOOSING && !s->ListReceived();
            }
            case Step::ChannelJoin: {
                auto* s = CurrentAs<CChannelScreen>();
                return s && s->Phase() == CChannelScreen::PHASE_ENTERING;
            }
            case Step::LobbyEntry:
                return Lobby() && !InLobby() && received(PK_LOBBY_ENTER);
            case Step::RoomJoin:
                return Lobby() && Lobby()->Busy() && received(PK_JOIN_ROOM);
            case Step::MakeRoom:
                return Lobby() && Lobby()->Busy() && received(PK_MAKE_ROOM);
            case Step::GameStart:
                return CurrentAs<CWaitRoomScreen>() && received(PK_GAME_START);
            case Step::HeroPick:
                return CurrentAs<CHeroSelectScreen>() && received(PK_HERO_PICK);
        }
        return false;
    }

    AccountRecord record;
};

TEST_P(SilentServer, TheWindowKeepsDrawingAndTheCloseButtonEndsTheProgram) {
    CFakeGameServer* silent = SendTheRequest();
    ASSERT_TRUE(RunUntil([&] { return Waiting(*silent); })) << ErrorReport().Text();
    CScreen* screen = Current();
    // The window uncovered in every frame of the wait: every frame is drawn.
    const uint32_t presents = Device()->PresentCount();
    for (int i = 0; i < 30; ++i) {
        app->SendMessage(platform::WM_PAINT);
        Frames(1);
    }
    EXPECT_GE(Device()->PresentCount(), presents + 30) << "the wait is drawn whenever the window needs it";
    EXPECT_EQ(Current(), screen);
    EXPECT_TRUE(Waiting(*silent)) << "no answer time-out ends the wait";
    EXPECT_EQ(app->Ui().CursorIndex(), 26) << "the wait cursor shows";
    EXPECT_FALSE(QuitPosted());
    PressCloseButton();
    Frames(2);
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(app->Net().IsConnected());
    EXPECT_EQ(s_loadings, 0);
}

TEST_P(SilentServer, AServerThatThenGoesAwayEndsTheWaitWithTheDisconnectionAndOneOkLeadsToTheLogin) {
    CFakeGameServer* silent = SendTheRequest();
    ASSERT_TRUE(RunUntil([&] { return Waiting(*silent); })) << ErrorReport().Text();
    silent->Close();
    ASSERT_TRUE(RunUntil([&] { return app->MessageBox().Visible(); })) << ErrorReport().Text();
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
    EXPECT_FALSE(app->Net().IsConnected());
    // The window goes on drawing under the box whenever it needs to.
    const uint32_t presents = Device()->PresentCount();
    for (int i = 0; i < 5; ++i) {
        app->SendMessage(platform::WM_PAINT);
        Frames(1);
    }
    EXPECT_GE(Device()->PresentCount(), presents + 5);
    EXPECT_EQ(app->Ui().CursorIndex(), 0) << "the box is answered under the normal cursor";
    // The player's one click on OK, through the input as any click.
    CUiWindow* box = app->Ui().MessageBox();
    ASSERT_NE(box, nullptr);
    ClickControl(box->FindChild(NameHash("ID_BTN_OK")));
    CLoginScreen* login = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (login = CurrentAs<CLoginScreen>()) && login->Shown(); }));
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_EQ(s_loadings, 0);
}

INSTANTIATE_TEST_SUITE_P(EachStep, SilentServer,
                         ::testing::Values(SilentStep{"GameServer", Step::GameServer},
                                           SilentStep{"ChannelList", Step::ChannelList},
                                           SilentStep{"ChannelJoin", Step::ChannelJoin},
                                           SilentStep{"LobbyEntry", Step::LobbyEntry},
                                           SilentStep{"RoomJoin", Step::RoomJoin},
                                           SilentStep{"MakeRoom", Step::MakeRoom},
                                           SilentStep{"GameStart", Step::GameStart},
                                           SilentStep{"HeroPick", Step::HeroPick}),
                         [](const ::testing::TestParamInfo<SilentStep>& info) { return std::string(info.param.name); });

}  // namespace
