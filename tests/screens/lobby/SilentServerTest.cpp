// A server that takes the connection and then never answers, at each step of
// the road from the login to hero select. No answer of these steps has a time
// of its own: the screen waits under the wait cursor for as long as the
// connection lives. The window keeps being drawn meanwhile, the close button
// ends the program, and a server that then goes away ends the wait with the
// disconnection message, whose OK takes one click back to the login.
// A server that floods instead of answering, at each packet loop from the
// login to the match's result, is read a frame's share at a time: the window
// keeps being drawn and every packet is handled, in order.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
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
#include "screens/lobby/LoginWindow.h"
#include "screens/lobby/MakeRoomWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "screens/lobby/WaitRoomWindow.h"
#include "screens/game/LoadingMessages.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/LoadingWindow.h"
#include "screens/game/ResultScreen.h"
#include "tools/SampleMap.h"
#include "world/WorldObjectManager.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/servers/RoomPackets.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"

namespace {

// Login, Loading and Result are steps of the flood only.
enum class Step {
    GameServer,
    ChannelList,
    ChannelJoin,
    LobbyEntry,
    RoomJoin,
    MakeRoom,
    GameStart,
    HeroPick,
    Login,
    Loading,
    Result
};

struct SilentStep {
    const char* name;
    Step step;
};

class SilentServer : public RoomPathFlow, public ::testing::WithParamInterface<SilentStep> {
protected:
    // Each step begins on the screen before its request, with the connection
    // that screen inherits open.
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CClientSession& session = app->Session();
        switch (GetParam().step) {
            case Step::Login:
                login.Accept();
                return new CLoginScreen(host, app->Match());
            case Step::Loading:
            case Step::Result:
                return MatchScreenOnTheGameServer(host);
            case Step::GameServer:
                session.accountId = "player";
                login.Accept();
                EXPECT_EQ(app->Net().Connect(login.Host(), login.Port()), 1);
                return new CConnectScreen(host, app->Match());
            case Step::ChannelList:
            case Step::ChannelJoin:
                session.accountId = "player";
                session.nickname = "Hero";
                game.Accept();
                EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
                return new CChannelScreen(host, app->Match());
            case Step::LobbyEntry:
            case Step::RoomJoin:
            case Step::MakeRoom:
                return LobbyScreenFlow::MakeFirstScreen(host);
            case Step::GameStart:
            case Step::HeroPick:
                session.nickname = "me";
                session.ownEntry.SetNickname("me");
                session.roomNumber = 7;
                game.Accept();
                EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
                return NewWaitRoomScreen(host, app->Match());
        }
        return nullptr;
    }

    // Scripts the answers up to the step and sends its request; the server
    // of the step then stays silent. The server that is silent is returned.
    CFakeGameServer* SendTheRequest() {
        switch (GetParam().step) {
            case Step::Login: {
                CLoginScreen* screen = nullptr;
                EXPECT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
                if (!screen) return &login;
                screen->Window()->IdEdit()->SetText("player");
                screen->Window()->PasswordEdit()->SetText("secret");
                Tap(platform::DIK_RETURN);
                return &login;
            }
            case Step::Loading:
                // The other player's header: the job loads, then the screen waits for the start.
                game.Send(PK_GAME_COMMANDS, LoadingPacket([](std::span<uint8_t> out) {
                              return WriteLoadingHeader(out, 1, 4, 0, {});
                          }));
                return &game;
            case Step::Result:
                return &game;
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
            case Step::Login: {
                auto* s = CurrentAs<CLoginScreen>();
                return s && s->Phase() == CLoginScreen::PHASE_WAITING;
            }
            case Step::Loading: {
                auto* s = CurrentAs<CLoadingScreen>();
                return s && s->Phase() == CLoadingScreen::PHASE_LOADED && received(PK_LOADING_DONE);
            }
            case Step::Result: {
                auto* s = CurrentAs<CResultScreen>();
                return s && s->Phase() == CResultScreen::PHASE_COUNTDOWN;
            }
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

    // A network match of two (me at 0, "Other" at 1) on the sample map, its
    // connection to the game server open: the loading screen, or the result
    // screen of its end.
    CScreen* MatchScreenOnTheGameServer(IScreenHost& host) {
        CClientSession& session = app->Session();
        CWorldObjectManager& world = app->Match().World();
        world.online = 1;
        world.gameMode = GameMode::Online;
        world.SetLocalSlot(0);
        const char* names[] = {"me", "Other"};
        for (int p = 0; p < 2; ++p) {
            session.room.Slot(p)[0] = RoomRecord::kOccupied;
            MemberEntry entry;
            entry.SetNickname(names[p]);
            session.room.SetMember(p, entry);
            session.slots[static_cast<size_t>(p)].heroId = NameHash(p == 0 ? "Knight" : "Guardian");
            session.slots[static_cast<size_t>(p)].nickname = names[p];
            world.slotOccupied[p] = true;
        }
        session.nickname = "me";
        session.mapFile = kSampleMap;
        game.On(PK_GAME_COMMANDS);
        game.On(PK_LOADING_DONE);
        game.Accept();
        EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
        if (GetParam().step == Step::Loading) return new CLoadingScreen(host, app->Match());
        return new CResultScreen(host, app->Match(), 0);
    }

    static std::vector<uint8_t> LoadingPacket(const std::function<size_t(std::span<uint8_t>)>& write) {
        std::vector<uint8_t> bytes(512);
        bytes.resize(write(bytes));
        return bytes;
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

// In place of the answer, a flood; each step's packets leave a mark the
// player sees, numbered, so that their order shows.
class FloodingServer : public SilentServer {
protected:
    static constexpr int kPackets = 20 * CFramePackets::kPerFrame;

    static std::vector<uint8_t> ChatLine(const char* sender, int n) {
        // audience, the sender's 17-byte field, the text
        std::vector<uint8_t> line = {0, 0};
        line.insert(line.end(), sender, sender + std::strlen(sender));
        line.resize(2 + 17, 0);
        const std::string text = "flood " + std::to_string(n);
        line.insert(line.end(), text.begin(), text.end());
        line.push_back(0);
        return line;
    }
    // The flood's n-th packet.
    FakePacket Flood(int n) const {
        switch (GetParam().step) {
            case Step::Login:  // each key is answered with a login sealed with it
                return {PK_AUTH_KEY, {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x5E, 0xED}};
            case Step::ChannelList:
                return {PK_CHANNEL_LIST, ChannelListPayload({{"flood " + std::to_string(n), "127.0.0.1", 10, 100}})};
            case Step::HeroPick:
                return {PK_CHAT_LINE, ChatLine("mate", n)};
            case Step::Loading: {  // the other player's chat line to all
                const std::string text = "flood " + std::to_string(n);
                return {PK_GAME_COMMANDS,
                        LoadingPacket([&](std::span<uint8_t> out) { return WriteLoadingChat(out, 1, 1, text); })};
            }
            case Step::Result:  // the room's new number, after the flag and the code
                return {PK_ROOM_TIME_CHANGE_RESULT, {1, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}};
            default:
                return {};
        }
    }
    // Runs frames until the screen shows the flood's last packet handled:
    // each frame may handle at most one frame's share, in order. Returns the
    // frames it took.
    int RunFlood() {
        int frames = 0;
        int shown = -1;
        while (shown < kPackets - 1 && frames < 4 * kPackets) {
            app->RenderStep();
            ++frames;
            const int now = Newest();
            EXPECT_NE(now, -2) << "out of order after frame " << frames;
            EXPECT_GE(now, shown) << "frame " << frames;
            EXPECT_LE(now - shown, CFramePackets::kPerFrame) << "frame " << frames;
            if (now < shown || now - shown > CFramePackets::kPerFrame) break;
            shown = now;
        }
        EXPECT_EQ(shown, kPackets - 1) << "not every packet was handled";
        return frames;
    }
    // The number of the newest flood packet the screen has handled (-1 none
    // yet, -2 out of order).
    int Newest() {
        auto numbered = [](const std::string& text) {
            const size_t at = text.find("flood ");
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
        };
        auto list = [&](const CUiListBox* chat) {
            if (!chat || chat->ItemCount() == 0) return -1;
            const uint32_t count = chat->ItemCount();
            const int n = numbered(chat->ItemAt(count - 1).text);
            for (uint32_t k = 1; n >= 0 && k < count && static_cast<int>(k) <= n; ++k)
                if (numbered(chat->ItemAt(count - 1 - k).text) != n - static_cast<int>(k)) return -2;
            return n;
        };
        switch (GetParam().step) {
            case Step::ChannelList: {
                auto* s = CurrentAs<CChannelScreen>();
                return s && s->ListReceived() ? numbered(s->Window()->RowStatic(0)->GetText()) : -1;
            }
            case Step::HeroPick: {
                auto* s = CurrentAs<CHeroSelectScreen>();
                return s ? list(s->Window()->ChatList()) : -1;
            }
            case Step::Loading: {
                auto* s = CurrentAs<CLoadingScreen>();
                return s ? list(s->Window()->chatList) : -1;
            }
            case Step::Result:
                return CurrentAs<CResultScreen>() && Session().roomNumber < kPackets ? Session().roomNumber : -1;
            default:
                return -1;
        }
    }
};

TEST_P(FloodingServer, EachFrameHandlesItsShareAndEveryPacketInOrder) {
    CFakeGameServer* server = SendTheRequest();
    ASSERT_TRUE(RunUntil([&] { return Waiting(*server); })) << ErrorReport().Text();
    if (GetParam().step == Step::Login) server->On(PK_LOGIN);
    if (GetParam().step == Step::Result) {
        Session().roomNumber = 0xFFFF;
        // The count-down to the room held, so that the table stays while the flood is read.
        Current()->Timer().SetPaused(true);
    }
    for (int n = 0; n < kPackets; ++n) {
        const FakePacket packet = Flood(n);
        server->Send(packet.id, packet.payload);
    }
    if (GetParam().step == Step::Login) server->SendResult(PK_LOGIN_RESULT, 1, 0, 8);
    ASSERT_TRUE(server->WaitIdle());  // the whole flood waits in the client's connection
    CScreen* screen = Current();
    const uint64_t presents = app->PresentCount();
    int frames = 0;
    if (GetParam().step == Step::Login) {
        // The login's answer behind the flood comes a frame's share at a time,
        // and each key of the flood is answered with a login, in order.
        while (Waiting(*server) && frames < 4 * kPackets) {
            app->RenderStep();
            ++frames;
        }
        EXPECT_FALSE(Waiting(*server)) << ErrorReport().Text();
        EXPECT_GE(frames, kPackets / CFramePackets::kPerFrame);
        std::vector<uint32_t> keys;
        ASSERT_TRUE(RunUntil([&] {
            keys.clear();
            for (const FakePacket& p : server->Received()) {
                AccountRecord sealed;
                if (p.id == PK_LOGIN &&
                    OpenSealedRecord(std::span<const uint8_t, kSealedRecordSize>(p.payload.data(), kSealedRecordSize),
                                     tables.GetPermutation(), &sealed))
                    keys.push_back(sealed.key);
            }
            return keys.size() >= static_cast<size_t>(kPackets);
        })) << keys.size() << " logins";
        for (int n = 0; n < kPackets; ++n) ASSERT_EQ(keys[static_cast<size_t>(n)], 0xED5E0000u + static_cast<uint32_t>(n));
    } else {
        frames = RunFlood();
        EXPECT_EQ(Current(), screen) << "the flood changed nothing but its marks";
    }
    EXPECT_GE(frames, kPackets / CFramePackets::kPerFrame);
    EXPECT_GT(app->PresentCount(), presents) << "nothing was drawn while the flood lasted";
    EXPECT_FALSE(app->MessageBox().Visible()) << app->MessageBox().Text();
    for (const std::string& f : server->Failures()) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(EachLoop, FloodingServer,
                         ::testing::Values(SilentStep{"Login", Step::Login},
                                           SilentStep{"ChannelList", Step::ChannelList},
                                           SilentStep{"HeroSelect", Step::HeroPick},
                                           SilentStep{"Loading", Step::Loading},
                                           SilentStep{"Result", Step::Result}),
                         [](const ::testing::TestParamInfo<SilentStep>& info) { return std::string(info.param.name); });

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
