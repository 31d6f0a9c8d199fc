// From the login screen to the lobby against three scripted servers, and the
// login screen's refusals.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/core/ErrorReport.h"
#include "engine/sound/SoundEffect.h"
#include "net/MessageIds.h"
#include "platform/Input.h"
#include "platform/ScriptedIme.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/ConnectScreen.h"
#include "screens/lobby/CreateNicknameWindow.h"
#include "screens/lobby/LoginWindow.h"
#include "screens/lobby/NicknameScreen.h"
#include "screens/lobby/RankNames.h"
#include "screens/lobby/ReplayListWindow.h"
#include "screens/lobby/SelectNicknameWindow.h"
#include "ui/FatalErrorScreen.h"
#include "tests/screens/lobby/FontDrawProbe.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/servers/LocalTestServer.h"
#include "tests/servers/UnansweredPort.h"
#include "tools/SampleMap.h"
#include "platform/File.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiListBox.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

using namespace platform;

namespace {

// The platform's input-method window stands over the box being typed in, one
// box height above its left edge, so that the composition is read where it
// goes and covers neither the text nor the caret.
void ExpectInputMethodAt(const ScriptedIme* ime, CUiEditBox* box) {
    ASSERT_NE(ime, nullptr);
    const UiPoint at = box->GetAbsolutePos();
    const ScriptedIme::Rect& r = ime->CaretRect();
    EXPECT_EQ(r.x, static_cast<int32_t>(at.x));
    EXPECT_EQ(r.y, static_cast<int32_t>(at.y - box->Size().y));
    EXPECT_EQ(r.height, static_cast<int32_t>(box->Size().y));
}

class LoginFlow : public LobbyFixture {
protected:
    // Waits for the login window to be shown and types the id and password.
    CLoginScreen* ShowLogin(const char* id, const char* password) {
        CLoginScreen* screen = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
        if (!screen) return nullptr;
        screen->Window()->IdEdit()->SetText(id);
        screen->Window()->PasswordEdit()->SetText(password);
        return screen;
    }
    void FailuresEmpty(const CFakeGameServer& server) {
        for (const std::string& f : server.Failures()) ADD_FAILURE() << f;
    }
    // Copies of a button's click sound that have been played (the effect keeps
    // the play records it handed out until it needs them again).
    static size_t ClickPlays(const CUiButton* button) {
        const auto* sound = button ? static_cast<const CSoundEffect*>(button->ClickSound()) : nullptr;
        EXPECT_NE(sound, nullptr) << "the button has no click sound";
        return sound ? sound->BusyRecords().size() : 0;
    }
};

TEST_F(LoginFlow, LoginConnectNicknameChannelReachesTheLobby) {
    AccountRecord loginRecord, enterRecord, gameRecord, channelRecord;
    uint8_t reentry = 9, gameReentry = 9, channelReentry = 9;
    std::vector<uint8_t> listRequest;
    login.Accept()
        .SendAuthKey(0x11223344u)
        .ExpectLogin(&loginRecord)
        .SendResult(PK_LOGIN_RESULT, 1, 0, 8)
        .SendAuthKey(0x55667788u)
        .ExpectEnterServer(&enterRecord, &reentry)
        .Send(PK_ACCOUNT_INFO, AccountInfoPayload("127.0.0.1"));
    game.Accept()
        .SendAuthKey(0x01020304u)
        .ExpectEnterServer(&gameRecord, &gameReentry)
        .SendResult(PK_ENTER_SERVER_RESULT, 1, 0, 2)
        .Expect(PK_NICKNAME_LIST_REQUEST, [&](const FakePacket& p) { listRequest = p.payload; })
        .Send(PK_NICKNAME_LIST, NicknameListPayload({{"hero1", 3, 120, 7, 2}, {}, {"hero3", 1, 0, 0, 0}}, 4, 185));

    CLoginScreen* screen = ShowLogin("player", "secret");
    ASSERT_NE(screen, nullptr);
    Frames(1);
    EXPECT_TRUE(PointerVisible());
    EXPECT_EQ(app->Ui().CursorIndex(), 0);
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CNicknameScreen>() != nullptr; })) << ErrorReport().Text();
    ASSERT_TRUE(login.WaitIdle());
    FailuresEmpty(login);
    EXPECT_STREQ(loginRecord.userId, "player");
    EXPECT_STREQ(loginRecord.password, "secret");
    EXPECT_EQ(loginRecord.key, 0x11223344u);
    EXPECT_EQ(loginRecord.versionMajor, 1);
    EXPECT_EQ(loginRecord.versionMinor, 3);
    EXPECT_STREQ(enterRecord.userId, "player");
    EXPECT_STREQ(enterRecord.password, "");
    EXPECT_EQ(enterRecord.key, 0x55667788u);
    EXPECT_EQ(reentry, 0);
    EXPECT_EQ(Session().accountId, "player");

    auto* nick = CurrentAs<CNicknameScreen>();
    CSelectNicknameWindow* select = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        nick = CurrentAs<CNicknameScreen>();
        select = nick ? nick->SelectWindow() : nullptr;
        return select && select->HasNickname(0);
    }));
    ASSERT_TRUE(game.WaitIdle());
    FailuresEmpty(game);
    EXPECT_STREQ(gameRecord.userId, "player");
    EXPECT_EQ(gameReentry, 0);
    ASSERT_EQ(listRequest.size(), 53u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(listRequest.data())), "player");
    // Slots are filled one by one: the empty middle one stays hidden.
    EXPECT_EQ(select->NickStatic(0)->GetText(), "hero1");
    EXPECT_TRUE(select->Bar(1)->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(select->Bar(2)->HasFlags(UI_HIDDEN));
    EXPECT_EQ(select->Selected(), 0);
    EXPECT_TRUE(ShowsChecked(select->Bar(0)));
    EXPECT_FALSE(ShowsChecked(select->Bar(2)));
    // Rank 3 shows the third level icon; level 6 the seventh disabled-state icon.
    EXPECT_EQ(select->ClassStatic(0)->Image(), g_pPlayResources->levelIcons[2]);
    EXPECT_EQ(select->Disgrace()->Image(), g_pPlayResources->disabledIcons[6]);
    EXPECT_EQ(DisconnectLevel(185), 6);
    EXPECT_EQ(DisconnectLevel(180), 6);
    EXPECT_EQ(DisconnectLevel(179), 5);
    // Down skips nothing but refuses the empty slot.
    Tap(DIK_DOWN);
    EXPECT_EQ(select->Selected(), 0);

    // Enter goes on with the screen's click sound.
    EXPECT_EQ(ClickPlays(select->Button(CSelectNicknameWindow::REQUEST_JOIN)), 0u);
    Tap(DIK_RETURN);
    EXPECT_EQ(ClickPlays(select->Button(CSelectNicknameWindow::REQUEST_JOIN)), 1u);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CChannelScreen>() != nullptr; }));
    EXPECT_EQ(Session().nickname, "hero1");
    game.Send(PK_CHANNEL_LIST, ChannelListPayload({{"First", "127.0.0.1", 10, 100}, {"Second", "127.0.0.1", 100, 100}}));
    auto* channels = CurrentAs<CChannelScreen>();
    ASSERT_TRUE(RunUntil([&] { return channels->ListReceived() && channels->Phase() == CChannelScreen::PHASE_CHOOSING; }));
    EXPECT_TRUE(PointerVisible());
    EXPECT_EQ(channels->Window()->Level(0), 2);
    EXPECT_EQ(channels->Window()->Level(1), 14);
    // Once the window has faded in, the channel names are drawn opaque.
    Frames(2);
    for (int row : {0, 1}) {
        EXPECT_FALSE(channels->Window()->RowStatic(row)->HasFlags(UI_HIDDEN));
        EXPECT_EQ(channels->Window()->RowStatic(row)->TextColour().a, 1.0f) << row;
    }
    EXPECT_EQ(channels->Window()->RowStatic(1)->GetText(), "Second");
    Tap(DIK_DOWN);
    EXPECT_EQ(channels->Window()->Selected(), 1);
    // Only the chosen row's box is drawn with the checked picture.
    EXPECT_FALSE(ShowsChecked(channels->Window()->RowCheck(0)));
    EXPECT_TRUE(ShowsChecked(channels->Window()->RowCheck(1)));
    Tap(DIK_DOWN);  // row 2 is hidden
    EXPECT_EQ(channels->Window()->Selected(), 1);

    channel.Accept()
        .SendAuthKey(0xCAFEu)
        .ExpectEnterServer(&channelRecord, &channelReentry)
        .SendResult(PK_ENTER_SERVER_RESULT, 1, 0, 2);
    EXPECT_EQ(ClickPlays(channels->Window()->JoinButton()), 0u);
    Tap(DIK_RETURN);
    EXPECT_EQ(ClickPlays(channels->Window()->JoinButton()), 1u);
    ASSERT_TRUE(RunUntil([&] { return s_lobbiesMade == 1; })) << ErrorReport().Text();
    ASSERT_TRUE(channel.WaitIdle());
    FailuresEmpty(channel);
    EXPECT_STREQ(channelRecord.userId, "player");
    EXPECT_EQ(channelReentry, 0);
    EXPECT_EQ(Session().channelAddress, "127.0.0.1");
    EXPECT_FALSE(Session().returning);
}

TEST_F(LoginFlow, RankNamesAndIconsAreKeyedByRankAndBoundedToTheTable) {
    const CPlayResources& res = *g_pPlayResources;
    ASSERT_GE(res.rankNames.size(), 2u);
    EXPECT_EQ(std::string(RankName(1)), res.rankNames[0]);
    EXPECT_EQ(std::string(RankName(2)), res.rankNames[1]);
    // Past the end of the list: no text, still the icon.
    EXPECT_STREQ(RankName(kMaxRank), "");
    struct Case {
        uint32_t rank;
        bool shown;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{100, true}, Case{101, false}, Case{250, false}}) {
        SCOPED_TRACE(c.rank);
        CResource* icon = RankIcon(c.rank);
        EXPECT_EQ(icon != nullptr, c.shown);
        if (icon) {
            EXPECT_EQ(icon, res.levelIcons[c.rank - 1]);
            icon->DropRef();
        }
        if (!c.shown) {
            EXPECT_STREQ(RankName(c.rank), "");
        }
    }
    EXPECT_EQ(std::string(DisconnectLevelText(0)), res.badRankNames.at(0));
    EXPECT_STREQ(DisconnectLevelText(7), "");
    EXPECT_STREQ(DisconnectLevelText(-1), "");
    EXPECT_EQ(DisconnectLevelImage(7), nullptr);
    CResource* image = DisconnectLevelImage(6);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, res.disabledIcons[6]);
    image->DropRef();
}

TEST_F(LoginFlow, RefusedPasswordIsNotRetriedWithinTwoMinutes) {
    login.Accept().SendAuthKey(1).ExpectLogin(nullptr).SendResult(PK_LOGIN_RESULT, 0, 5, 8);
    CLoginScreen* screen = ShowLogin("player", "wrong");
    ASSERT_NE(screen, nullptr);
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return screen->Phase() == CScreen::kPhaseErrorPopup; }));
    const std::string refusal = app->MessageBox().Text();
    EXPECT_EQ(ErrorReport().GetCode(), 34u);
    Tap(DIK_ESCAPE);
    EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
    // After a wrong password the password box has the focus.
    EXPECT_EQ(app->Ui().Focus(), screen->Window()->PasswordEdit());
    ASSERT_TRUE(login.WaitIdle());

    // The same id and password again at once: the same text, no connection.
    screen->Window()->TryLogin();
    Frames(2);
    EXPECT_EQ(screen->Phase(), CScreen::kPhaseErrorPopup);
    EXPECT_EQ(app->MessageBox().Text(), refusal);
    Tap(DIK_ESCAPE);

    // Another password connects.
    login.Accept().SendAuthKey(2).ExpectLogin(nullptr).SendResult(PK_LOGIN_RESULT, 0, 3, 8);
    screen->Window()->PasswordEdit()->SetText("other");
    screen->Window()->TryLogin();
    ASSERT_TRUE(RunUntil([&] { return screen->Phase() == CScreen::kPhaseErrorPopup; }));
    ASSERT_TRUE(login.WaitIdle());
    FailuresEmpty(login);
    Tap(DIK_ESCAPE);
    // After any other error the id box has the focus.
    EXPECT_EQ(app->Ui().Focus(), screen->Window()->IdEdit());
}

// A screenshot that cannot be saved is told in a box over the login screen.
// The box takes the keyboard: what is typed while it is up reaches no field
// behind it, and the first Return answers it.
TEST_F(LoginFlow, TheFailedScreenshotsBoxTakesTheKeysAndTheFirstReturn) {
    CLoginScreen* screen = ShowLogin("", "");
    ASSERT_NE(screen, nullptr);
    CUiEditBox* id = screen->Window()->IdEdit();
    ASSERT_TRUE(RunUntil([&] { return app->Ui().Focus() == id; }));
    ASSERT_NE(ime, nullptr);
    const std::string folder = HostPath(app->ScreenshotFolder());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_TRUE(WriteWholeFile(app->ScreenshotFolder(), "in the way", 10));
    Tap(DIK_SYSRQ);
    ASSERT_TRUE(app->MessageBox().Visible()) << "the failed screenshot is not told";
    EXPECT_NE(app->MessageBox().Text().find(".JPG"), std::string::npos) << app->MessageBox().Text();

    ime->Commit("typed");
    Frames(2);
    EXPECT_STREQ(id->GetText(), "") << "typed behind the box";
    EXPECT_STREQ(screen->Window()->PasswordEdit()->GetText(), "");
    Tap(DIK_RETURN);
    EXPECT_FALSE(app->MessageBox().Visible()) << "the first Return did not answer the box";
    EXPECT_EQ(CurrentAs<CLoginScreen>(), screen);
    EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE) << "the Return went on to the login";
    // The login screen takes the keys again.
    ime->Commit("hero");
    Frames(2);
    EXPECT_EQ(app->Ui().Focus(), id);
    EXPECT_STREQ(id->GetText(), "hero");
    // Escape closes the box; the program goes on.
    Tap(DIK_SYSRQ);
    ASSERT_TRUE(app->MessageBox().Visible());
    Tap(DIK_ESCAPE);
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_EQ(CurrentAs<CLoginScreen>(), screen);
    EXPECT_FALSE(QuitPosted()) << "Escape on the box ended the program";
}

// A password manager, or a fast typist on a slow frame, types the id, a Tab
// and the password between two frames: each character lands in the field it
// was typed for. The focus moves on the Tab's release as a frame reads it,
// and what was typed after it waits for that frame.
TEST_F(LoginFlow, TextTypedAroundATabWithinAFrameLandsInTheFieldsInItsOrder) {
    CLoginScreen* screen = ShowLogin("", "");
    ASSERT_NE(screen, nullptr);
    CLoginWindow& w = *screen->Window();
    ASSERT_TRUE(RunUntil([&] { return app->Ui().Focus() == w.IdEdit(); }));
    ASSERT_NE(ime, nullptr);
    ime->Commit("hero");
    input->QueueKey(DIK_TAB, true);
    input->QueueKey(DIK_TAB, false);
    ime->Commit("secret");
    input->QueueKey(DIK_TAB, true);
    input->QueueKey(DIK_TAB, false);
    ime->Commit("!");
    Frames(8);
    EXPECT_EQ(w.IdText(), "hero!");
    EXPECT_EQ(w.PasswordText(), "secret");
    EXPECT_EQ(app->Ui().Focus(), w.IdEdit());
}

TEST_F(LoginFlow, TheInputMethodWindowFollowsTheFocusBetweenIdAndPassword) {
    CLoginScreen* screen = ShowLogin("", "");
    ASSERT_NE(screen, nullptr);
    CLoginWindow& w = *screen->Window();
    ASSERT_TRUE(RunUntil([&] { return app->Ui().Focus() == w.IdEdit(); }));
    ExpectInputMethodAt(ime, w.IdEdit());
    Tap(DIK_TAB);
    ASSERT_EQ(app->Ui().Focus(), w.PasswordEdit());
    ASSERT_NE(w.PasswordEdit()->GetAbsolutePos().y, w.IdEdit()->GetAbsolutePos().y);
    ExpectInputMethodAt(ime, w.PasswordEdit());
}

// The login screen at rest wakes for its caret's blinks and nothing else:
// each half second a frame is shown and the loop then sleeps to the next
// blink, where a tenth-of-a-second cap woke it ten times a second.
TEST_F(LoginFlow, AnIdleLoginScreenWakesOnlyForItsCaretsBlinks) {
    CLoginScreen* screen = ShowLogin("", "");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(RunUntil([&] { return app->Ui().Focus() == screen->Window()->IdEdit(); }));
    ASSERT_TRUE(RunUntil([&] { return StepWithoutPresent(); }));
    LetWaitsTakeTheirTime();
    const uint64_t presents = app->PresentCount();
    const uint32_t start = ClockNow();
    const int steps = StepsOver(30000);
    const double seconds = (ClockNow() - start) / 1000.0;
    const double blinks = static_cast<double>(app->PresentCount() - presents);
    std::printf("[ idle login ] %d wake-ups in %.1f s of the clock: %.2f a second, %.2f blinks a second\n", steps,
                seconds, steps / seconds, blinks / seconds);
    EXPECT_NEAR(blinks / seconds, 2.0, 0.2) << "the caret blinks twice a second";
    EXPECT_LE(steps / seconds, 4.5);
}

// A press and its release that come together (a quick click) are read a
// frame apart. A click on the focused id box changes nothing on the screen,
// so the frame that reads the press keeps its picture; the loop at rest
// does not sleep on the release, which would wait for the caret's next blink.
TEST_F(LoginFlow, AQuickClickAtRestIsReadWithoutWaitingForTheNextTimer) {
    CLoginScreen* screen = ShowLogin("", "");
    ASSERT_NE(screen, nullptr);
    CUiEditBox* id = screen->Window()->IdEdit();
    ASSERT_TRUE(RunUntil([&] { return app->Ui().Focus() == id; }));
    const UiPoint at = id->GetAbsolutePos();
    input->SetCursor(static_cast<int32_t>(at.x + id->Size().x / 2), static_cast<int32_t>(at.y + id->Size().y / 2));
    ASSERT_TRUE(RunUntil([&] { return StepWithoutPresent(); }));
    LetWaitsTakeTheirTime();
    const size_t waits = app->inputWaits.size();
    input->QueueButton(0, true);
    input->QueueButton(0, false);
    app->RenderStep();
    ASSERT_TRUE(input->ChangesWaiting()) << "the press and the release were read in one frame";
    EXPECT_EQ(app->inputWaits.size(), waits) << "the loop slept with the release unread";
    app->RenderStep();
    EXPECT_FALSE(input->ChangesWaiting()) << "the release was not read in the next frame";
    EXPECT_EQ(app->Ui().Focus(), id);
}

// The connect screen takes its reconnect phase while it reads the login
// server's account message and works it in its next update: that update
// comes at once, not after a wait at rest for input that never comes.
TEST_F(LoginFlow, APhaseTakenWhileReadingPacketsIsWorkedWithoutAWaitAtRest) {
    login.Accept()
        .SendAuthKey(0x11223344u)
        .ExpectLogin(nullptr)
        .SendResult(PK_LOGIN_RESULT, 1, 0, 8)
        .SendAuthKey(0x55667788u)
        .ExpectEnterServer(nullptr);
    game.Accept().SendAuthKey(0x01020304u).ExpectEnterServer(nullptr);
    CLoginScreen* screen = ShowLogin("player", "secret");
    ASSERT_NE(screen, nullptr);
    Tap(DIK_RETURN);
    CConnectScreen* connect = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (connect = CurrentAs<CConnectScreen>()) != nullptr; }));
    ASSERT_TRUE(login.WaitIdle());
    // Held back until the screen is at rest.
    ASSERT_TRUE(RunUntil([&] { return StepWithoutPresent(); }));
    ASSERT_EQ(connect->Phase(), CConnectScreen::PHASE_LOGIN_SERVER);
    login.Send(PK_ACCOUNT_INFO, AccountInfoPayload("127.0.0.1"));
    ASSERT_TRUE(login.WaitIdle());
    const size_t waits = app->inputWaits.size();
    for (int i = 0; i < 10 && connect->Phase() != CConnectScreen::PHASE_GAME_SERVER; ++i) {
        app->RenderStep();
        if (connect->Phase() == CConnectScreen::PHASE_RECONNECT) {
            EXPECT_EQ(app->inputWaits.size(), waits);
        }
    }
    EXPECT_EQ(connect->Phase(), CConnectScreen::PHASE_GAME_SERVER);
    EXPECT_EQ(app->inputWaits.size(), waits) << "the reconnect waited for input at rest";
    ASSERT_TRUE(RunUntil([&] { return game.WaitIdle(0); }));
    FailuresEmpty(game);
}

TEST_F(LoginFlow, ShortIdShowsItsTextAndSendsNothing) {
    CLoginScreen* screen = ShowLogin("abc", "secret");
    ASSERT_NE(screen, nullptr);
    Tap(DIK_RETURN);
    EXPECT_EQ(screen->Phase(), CScreen::kPhaseErrorPopup);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_LOGIN_MIN_ID_PASSWORD));
    EXPECT_FALSE(app->Net().IsConnected());
}

TEST_F(LoginFlow, AltEnterNeitherFocusesNorLogsIn) {
    CLoginScreen* screen = ShowLogin("player", "secret");
    ASSERT_NE(screen, nullptr);
    input->SetKey(DIK_LMENU, true);
    Tap(DIK_RETURN);
    input->SetKey(DIK_LMENU, false);
    Frames(1);
    EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
    EXPECT_FALSE(app->Net().IsConnected());
}

// Alt+Enter switches the window and is no Enter for the screen, however
// Alt and Enter's changes fall into frames: a read that hands out several
// changes keeps their order.
TEST_F(LoginFlow, AltEnterSwitchesWhicheverKeyIsLetGoFirst) {
    struct Change {
        uint8_t key;
        bool down;
    };
    struct Row {
        const char* name;
        std::vector<std::vector<Change>> frames;  // the changes that come before each frame
        bool switches;
    };
    const Row rows[] = {
        {"Alt let go with Enter's press in one frame",
         {{{DIK_LMENU, true}}, {{DIK_RETURN, true}, {DIK_LMENU, false}}, {{DIK_RETURN, false}}},
         true},
        {"all four at once, Alt let go first",
         {{{DIK_RMENU, true}, {DIK_RETURN, true}, {DIK_RMENU, false}, {DIK_RETURN, false}}},
         true},
        {"Enter let go first", {{{DIK_LMENU, true}}, {{DIK_RETURN, true}}, {{DIK_RETURN, false}}, {{DIK_LMENU, false}}}, true},
        {"Enter alone", {{{DIK_RETURN, true}}, {{DIK_RETURN, false}}}, false},
        {"Alt pressed after Enter went down, in its frame",
         {{{DIK_RETURN, true}, {DIK_LMENU, true}}, {{DIK_LMENU, false}, {DIK_RETURN, false}}},
         false},
    };
    CLoginScreen* screen = ShowLogin("abc", "secret");
    ASSERT_NE(screen, nullptr);
    Frames(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool wasFull = window->IsFullscreen();
        for (const std::vector<Change>& frame : row.frames) {
            for (const Change& c : frame) input->QueueKey(c.key, c.down);
            app->RenderStep();
        }
        Frames(4);
        EXPECT_EQ(window->IsFullscreen(), row.switches ? !wasFull : wasFull);
        if (row.switches) {
            EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
            EXPECT_FALSE(app->MessageBox().Visible());
        } else {
            // A plain Enter: the short id is refused.
            EXPECT_EQ(screen->Phase(), CScreen::kPhaseErrorPopup);
            EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_LOGIN_MIN_ID_PASSWORD));
            Tap(DIK_ESCAPE);
            ASSERT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
        }
        EXPECT_FALSE(app->Net().IsConnected());
    }
}

TEST_F(LoginFlow, ServerDownShowsTheConnectionErrorAndReturnsToTheWindow) {
    SetServerPortOverride(ServerKind::Login, 1);
    CLoginScreen* screen = ShowLogin("player", "secret");
    ASSERT_NE(screen, nullptr);
    Tap(DIK_RETURN);
    EXPECT_EQ(screen->Phase(), CScreen::kPhaseErrorPopup);
    EXPECT_FALSE(app->MessageBox().Text().empty());
    Tap(DIK_ESCAPE);
    EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
}

TEST_F(LoginFlow, ALoginServerThatNeverTakesTheConnectionLeavesTheScreenRunningUntilTheTimeOut) {
    CUnansweredPort unanswered;
    if (!unanswered.Ready()) GTEST_SKIP() << "this system answers every connection request";
    SetServerPortOverride(ServerKind::Login, unanswered.Port());
    CLoginScreen* screen = ShowLogin("player", "secret");
    ASSERT_NE(screen, nullptr);
    Tap(DIK_RETURN);
    // The frames go on while the connection is under way: the wait cursor shows.
    EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_WAITING);
    EXPECT_EQ(app->Ui().CursorIndex(), 26);
    ASSERT_TRUE(RunUntil([&] { return screen->Phase() == CScreen::kPhaseErrorPopup; }));
    EXPECT_EQ(ErrorReport().GetCode(), 27u);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_ERROR_NETWORK_CONNECT_TIMEOUT));
    EXPECT_FALSE(app->Net().IsConnected());
}

}  // namespace

namespace {

class HostileLogin : public LobbyFixture {};

TEST_F(HostileLogin, CutOrOversizedAnswersEndInThePopup) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A 3000 whose payload stops inside its reason; a header announcing 3,000 bytes.
    std::vector<uint8_t> cut = CFakeGameServer::PacketBytes(PK_LOGIN_RESULT, {0, 5, 0, 0, 0, 0, 0, 0});
    cut[2] = 1;
    cut.resize(4 + 1);
    const Case cases[] = {
        {"cut 3000", cut},
        {"oversized header", CFakeGameServer::HeaderBytes(PK_LOGIN_RESULT, 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login.Accept().SendAuthKey(1).ExpectLogin(nullptr).Send(1999, {1, 2, 3, 4}).SendRaw(c.bytes).Close();
        CLoginScreen* screen = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
        screen->Window()->IdEdit()->SetText("player");
        screen->Window()->PasswordEdit()->SetText("secret");
        screen->Window()->TryLogin();
        ASSERT_TRUE(RunUntil([&] { return screen->Phase() == CScreen::kPhaseErrorPopup; }));
        EXPECT_EQ(ErrorReport().GetCode(), 28u) << ErrorReport().Text();
        EXPECT_FALSE(app->Net().IsConnected());
        ASSERT_TRUE(login.WaitIdle());
        input->SetKey(DIK_ESCAPE, true);
        Frames(1);
        input->SetKey(DIK_ESCAPE, false);
        Frames(2);
        EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
    }
}

}  // namespace

namespace {

class NicknameFlow : public LobbyFixture {
protected:
    // Logs in through the scripted login and game servers; the game server
    // has answered the first 2002 with the list when this returns.
    CNicknameScreen* Reach(const std::vector<FakeNickname>& slots) {
        login.Accept()
            .SendAuthKey(1)
            .ExpectLogin(nullptr)
            .SendResult(PK_LOGIN_RESULT, 1, 0, 8)
            .SendAuthKey(2)
            .ExpectEnterServer(nullptr)
            .Send(PK_ACCOUNT_INFO, AccountInfoPayload("127.0.0.1"));
        game.Accept()
            .SendAuthKey(3)
            .ExpectEnterServer(nullptr)
            .SendResult(PK_ENTER_SERVER_RESULT, 1, 0, 2)
            .Expect(PK_NICKNAME_LIST_REQUEST)
            .Send(PK_NICKNAME_LIST, NicknameListPayload(slots));
        CLoginScreen* screen = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
        if (!screen) return nullptr;
        screen->Window()->IdEdit()->SetText("player");
        screen->Window()->PasswordEdit()->SetText("secret");
        screen->Window()->TryLogin();
        CNicknameScreen* nick = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            nick = CurrentAs<CNicknameScreen>();
            return nick && nick->Phase() == CNicknameScreen::PHASE_CHOOSING && game.WaitIdle(0) &&
                   nick->SelectWindow()->Selected() >= 0;
        }));
        return nick;
    }
};

// The chosen nickname's rank, not the first one's, is the player's from then on.
TEST_F(NicknameFlow, TheChosenNicknamesRankIsThePlayersRank) {
    CNicknameScreen* nick = Reach({{"hero1", 3}, {"hero2", 72}});
    ASSERT_NE(nick, nullptr);
    Tap(DIK_DOWN);
    ASSERT_EQ(nick->SelectWindow()->Selected(), 1);
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CChannelScreen>() != nullptr; })) << ErrorReport().Text();
    EXPECT_EQ(Session().nickname, "hero2");
    EXPECT_EQ(Session().rankNumber, 72);
}

TEST_F(NicknameFlow, CreateRefusesBadNamesLocallyAndRelistsAfterTheServerAnswers) {
    CNicknameScreen* nick = Reach({{"hero1"}});
    ASSERT_NE(nick, nullptr);
    nick->SelectWindow()->RaiseRequest(CSelectNicknameWindow::REQUEST_MAKE);
    Frames(2);
    ASSERT_EQ(nick->Phase(), CNicknameScreen::PHASE_CREATING);
    // The new name is composed by its box.
    ASSERT_EQ(app->Ui().Focus(), nick->CreateWindow()->Edit());
    ExpectInputMethodAt(ime, nick->CreateWindow()->Edit());
    for (const char* bad : {"abc", "ab-cd"}) {
        SCOPED_TRACE(bad);
        nick->CreateWindow()->Edit()->SetText(bad);
        Tap(DIK_RETURN);
        EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_NICKNAME_MIN_NICK));
        app->MessageBox().HideBox();
        Frames(1);
    }
    std::vector<uint8_t> created;
    game.Expect(PK_NICKNAME_CREATE, [&](const FakePacket& p) { created = p.payload; })
        .Send(3003, {1, 0})
        .Expect(PK_NICKNAME_LIST_REQUEST)
        .Send(PK_NICKNAME_LIST, NicknameListPayload({{"hero1"}, {"hero2"}}));
    app->Ui().SetFocus(nick->CreateWindow()->Edit());
    nick->CreateWindow()->Edit()->SetText("hero2");
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return nick->SelectWindow()->HasNickname(1); }));
    ASSERT_TRUE(game.WaitIdle());
    for (const std::string& f : game.Failures()) ADD_FAILURE() << f;
    ASSERT_EQ(created.size(), 70u);
    EXPECT_STREQ(reinterpret_cast<const char*>(created.data()), "player");
    EXPECT_STREQ(reinterpret_cast<const char*>(created.data() + 51), "hero2");
    EXPECT_EQ(nick->Phase(), CNicknameScreen::PHASE_CHOOSING);

    // Delete after the question; a refusal with code 8 lists again.
    game.Expect(2004).Send(3004, {0, 8}).Expect(PK_NICKNAME_LIST_REQUEST).Send(PK_NICKNAME_LIST,
                                                                             NicknameListPayload({{"hero1"}}));
    nick->SelectWindow()->RaiseRequest(CSelectNicknameWindow::REQUEST_DELETE);
    Frames(2);
    ASSERT_EQ(nick->Phase(), CNicknameScreen::PHASE_DELETE_QUESTION);
    app->MessageBox().SetResult(1);
    ASSERT_TRUE(RunUntil([&] { return !nick->SelectWindow()->HasNickname(1); }));
    ASSERT_TRUE(game.WaitIdle());
    for (const std::string& f : game.Failures()) ADD_FAILURE() << f;

    // Escape goes back to a new login screen.
    app->MessageBox().HideBox();
    Frames(1);
    Tap(DIK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoginScreen>() != nullptr; }));
}

}  // namespace

namespace {

class ReplayList : public LobbyFixture {};

TEST_F(ReplayList, ListsReplayFilesInFolderOrderAndRefusesABrokenOne) {
    CLoginScreen* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
    const std::string folder = app->ReplayFolder();
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"b.SRD", "a.srd", ".SRD", "notes.txt", "c.srd.bak"})
        ASSERT_TRUE(platform::WriteWholeFile(folder + "\\" + name, "not a replay", 12));
    // A FIFO named like a replay is no replay: reading it would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(platform::HostPath(folder + "\\d.SRD").c_str(), 0600), 0);
    CReplayListWindow& window = *screen->ReplayWindow();
    ScanReplayFiles(window, folder);
    ASSERT_EQ(window.List()->ItemCount(), 2u);
    EXPECT_STREQ(window.List()->GetItemText(0), "a.srd");
    EXPECT_STREQ(window.List()->GetItemText(1), "b.SRD");
    EXPECT_EQ(window.GetSelectedName(), nullptr);
    window.List()->SetSelected(0);
    EXPECT_EQ(screen->StartReplay(true), 0);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_FILE_VERSION));
    app->MessageBox().HideBox();
    // One that became a FIFO after the list was made is refused at once, and said so.
    ASSERT_TRUE(platform::DeleteFile(folder + "\\b.SRD"));
    ASSERT_EQ(::mkfifo(platform::HostPath(folder + "\\b.SRD").c_str(), 0600), 0);
    window.List()->SetSelected(1);
    EXPECT_EQ(screen->StartReplay(true), 0);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_FILE_VERSION));
    EXPECT_NE(ErrorReport().Text().find("b.SRD is not a regular file"), std::string::npos) << ErrorReport().Text();
    app->MessageBox().HideBox();
    window.List()->SetSelected(0);

    // A sound replay of a map that no list holds, recorded by the application's manager.
    CGameCommandManager& recorder = app->Match().Commands();
    static const float clock = 0.0f;  // the manager keeps its address
    recorder.BeginSession(0, &clock, 1, 0, {});
    const uint8_t block[16] = {};
    ASSERT_EQ(recorder.WriteReplay((folder + "\\a.srd").c_str(), "MAP\\NOWHERE.DRM", 0, block, {}), 1);
    EXPECT_EQ(screen->StartReplay(true), 0);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_NOT_FOUND_MAP));
}

// The replay list is closed by Escape as by its Close button, and after
// either the login screen's own Escape ends the program at the first press.
TEST_F(ReplayList, EscapeClosesTheListThenTheNextEscapeEndsTheProgram) {
    CLoginScreen* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
    CUiObject* replayButton = screen->Window()->FindChild(NameHash("ID_BUTTON_REPLAY"));
    CReplayListWindow& list = *screen->ReplayWindow();
    for (const char* closedBy : {"Escape", "the Close button"}) {
        SCOPED_TRACE(closedBy);
        ClickControl(replayButton);
        ASSERT_EQ(screen->Phase(), CLoginScreen::PHASE_REPLAYS);
        ASSERT_FALSE(list.HasFlags(UI_HIDDEN));
        if (std::string(closedBy) == "Escape")
            Tap(DIK_ESCAPE);
        else
            ClickControl(list.FindChild(NameHash("ID_BUTTON_EXIT")));
        EXPECT_EQ(screen->Phase(), CLoginScreen::PHASE_INTERACTIVE);
        EXPECT_TRUE(list.HasFlags(UI_HIDDEN));
        EXPECT_FALSE(QuitPosted());
    }
    Tap(DIK_ESCAPE);
    EXPECT_TRUE(QuitPosted());
}

// An id longer than its box scrolls inside it: its end, where the typing
// goes on, is drawn, and nothing is drawn past the box (under the Login button).
TEST_F(ReplayList, ALongIdStaysInsideItsBox) {
    CLoginScreen* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
    CUiEditBox* id = screen->Window()->IdEdit();
    CUiManager& ui = app->Ui();
    FontDrawProbe probe(id->Font());
    std::vector<IUiFont*> fonts;
    for (uint32_t i = 0; i < ui.FontCount(); ++i) fonts.push_back(ui.GetFont(i));
    ui.ClearFonts();
    for (size_t i = 0; i < fonts.size(); ++i) ui.AddFont(i == id->FontIndex() ? &probe : fonts[i]);
    id->SetFont(id->FontIndex());
    const std::string longId = std::string(46, 'W') + "tail";
    id->SetText(longId.c_str());
    Frames(3);
    ui.ClearFonts();
    for (IUiFont* font : fonts) ui.AddFont(font);
    id->SetFont(id->FontIndex());
    const UiPoint at = id->GetAbsolutePos();
    bool drawn = false;
    for (const FontDrawProbe::Drawn& d : probe.drawn) {
        if (d.y < at.y || d.y > at.y + id->Size().y || d.x < at.x || d.x > at.x + id->Size().x) continue;
        int32_t width = 0, height = 0;
        probe.Measure(d.text, &width, &height);
        EXPECT_LE(static_cast<float>(d.x + width), at.x + id->Size().x) << d.text;
        EXPECT_NE(d.text.find("tail"), std::string::npos) << d.text;
        drawn = true;
    }
    EXPECT_TRUE(drawn);
}

// Print Screen where the picture cannot be written (a file stands where the
// screenshot folder should be): no file, and the player reads why in the box,
// which OK closes although the login screen itself waits for no box.
TEST_F(ReplayList, AScreenshotThatCannotBeWrittenIsTold) {
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoginScreen>() && CurrentAs<CLoginScreen>()->Shown(); }));
    const std::string folder = app->ScreenshotFolder();
    ASSERT_TRUE(platform::FolderExists(folder));
    ASSERT_EQ(::rmdir(platform::HostPath(folder).c_str()), 0);
    ASSERT_TRUE(platform::WriteWholeFile(folder, "in the way", 10));
    Tap(DIK_SYSRQ);
    EXPECT_TRUE(app->MessageBox().Visible());
    EXPECT_EQ(app->MessageBox().Mode(), 1);
    const std::string text = app->MessageBox().Text();
    EXPECT_NE(text.find("QOR_"), std::string::npos) << text;
    EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder, bytes));
    EXPECT_EQ(bytes.size(), 10u);
    app->MessageBox().SetResult(1);
    Frames(2);
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_NE(CurrentAs<CLoginScreen>(), nullptr);
}

// A fatal error while the game's window is up shows in the game's own message
// box, not in a system box that may never show and that would stop the loop
// (and with it the stop signals): the window keeps being drawn and answering
// until OK, a key or the close button ends the program.
class FatalError : public LobbyFixture {
protected:
    void ShowsInTheOwnBoxUntil(const std::function<void()>& close) {
        ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoginScreen>() && CurrentAs<CLoginScreen>()->Shown(); }));
        ErrorReport().SetError(ERR_DATA, "%s", "the world broke");
        const uint32_t presents = Device()->PresentCount();
        app->Screens().ClearScreens();
        app->Screens().PushScreen(new CScriptedScreen(*app, "F", nullptr, {SCREEN_FATAL}));
        ASSERT_TRUE(RunUntil([&] { return CurrentAs<CFatalErrorScreen>() != nullptr; }));
        EXPECT_TRUE(app->MessageBox().Visible());
        EXPECT_EQ(app->MessageBox().Text(), "the world broke");
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_GT(Device()->PresentCount(), presents) << "the window is drawn under the box";
        // Then it stands while the box waits.
        ASSERT_NO_FATAL_FAILURE(WaitsAtRest(5));
        EXPECT_NE(CurrentAs<CFatalErrorScreen>(), nullptr);
        EXPECT_FALSE(QuitPosted());
        close();
        Frames(3);
        EXPECT_TRUE(QuitPosted());
    }
};

TEST_F(FatalError, ShowsInTheGamesOwnBoxAndEnterEndsTheProgram) {
    ShowsInTheOwnBoxUntil([&] { Tap(platform::DIK_RETURN); });
}

TEST_F(FatalError, ShowsInTheGamesOwnBoxAndEscapeEndsTheProgram) {
    ShowsInTheOwnBoxUntil([&] { Tap(platform::DIK_ESCAPE); });
}

TEST_F(FatalError, ShowsInTheGamesOwnBoxAndTheCloseButtonEndsTheProgram) {
    ShowsInTheOwnBoxUntil([&] { PressCloseButton(); });
}

int s_loadingScreensMade = 0;
CScreen* MakeLoadingStandIn(IScreenHost& host) {
    ++s_loadingScreensMade;
    return new CScriptedScreen(host, "Loading", nullptr, {});
}

// A replay of the sample map whose data check fails asks; a damaged one is
// refused even without the check; OK on the question plays the sound one.
TEST_F(ReplayList, RefusedDataAsksAndOKPlaysWithoutTheCheck) {
    CLoginScreen* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }));
    s_loadingScreensMade = 0;
    StandIn(ScreenId::Loading, &MakeLoadingStandIn);
    const std::string folder = app->ReplayFolder();
    CGameCommandManager& recorder = app->Match().Commands();
    static const float clock = 0.0f;  // the manager keeps its address
    recorder.BeginSession(0, &clock, 1, 0, {});
    const uint8_t otherBlock[16] = {1, 2, 3};
    const std::string sound = folder + "\\a.srd", damaged = folder + "\\b.srd";
    // What the recording's world kept: a position's record list and the guardians' time.
    ReplayWorldState recorded;
    recorder.SetScenarioValue(1800);
    recorded.slotRecordIds[3] = {NameHash("Potion"), NameHash("Sword")};
    ASSERT_EQ(recorder.WriteReplay(sound.c_str(), kSampleMap, 12345, otherBlock, recorded), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(sound, bytes));
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_TRUE(platform::WriteWholeFile(damaged, bytes.data(), bytes.size() - 3));

    auto* replayButton = dynamic_cast<CUiButton*>(screen->Window()->FindChild(NameHash("ID_BUTTON_REPLAY")));
    ASSERT_NE(replayButton, nullptr);
    screen->Window()->OnLButtonClick(replayButton);
    Frames(1);
    ASSERT_EQ(screen->Phase(), CLoginScreen::PHASE_REPLAYS);
    CReplayListWindow& window = *screen->ReplayWindow();
    ASSERT_EQ(window.List()->ItemCount(), 2u);

    window.List()->SetSelected(1);
    EXPECT_EQ(screen->StartReplay(false), 0) << "a cut replay never plays";
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_DATA));
    app->MessageBox().HideBox();

    window.List()->SetSelected(0);
    EXPECT_EQ(screen->StartReplay(true), 0);
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_DATA));
    EXPECT_EQ(app->MessageBox().Mode(), 2);
    EXPECT_EQ(s_loadingScreensMade, 0);
    app->MessageBox().SetResult(1);
    ASSERT_TRUE(RunUntil([&] { return s_loadingScreensMade == 1; }));
    EXPECT_EQ(Session().mapFile, kSampleMap);
    // The loading screen gets them to set the playback's world up.
    EXPECT_EQ(Session().replayScenarioValue, 1800u);
    EXPECT_EQ(Session().replayRecordIds[3], (std::vector<uint32_t>{NameHash("Potion"), NameHash("Sword")}));
    EXPECT_TRUE(Session().replayRecordIds[0].empty());
}

}  // namespace

namespace {

// The client against QORTestServer's script on free ports.
class LocalServerFlow : public LoginFlow {
protected:
    void SetUp() override {
        LoginFlow::SetUp();
        ASSERT_TRUE(server.Listening()) << server.Error();
        PointClientAt(server.LoginPort(), server.GamePort(), server.ChannelPort());
    }
    // Logs in and waits for the nickname list on the select window.
    CNicknameScreen* LogIn(const char* id, const char* password) {
        CLoginScreen* screen = ShowLogin(id, password);
        if (!screen) return nullptr;
        Tap(DIK_RETURN);
        CNicknameScreen* nick = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            nick = CurrentAs<CNicknameScreen>();
            return nick && nick->Phase() == CNicknameScreen::PHASE_CHOOSING;
        })) << ErrorReport().Text();
        return nick;
    }
    CLocalTestServer server{0, 0, 0};
};

TEST_F(LocalServerFlow, AnyLoginReachesTheLobbyAndKeepsTheNicknamesItCreated) {
    CNicknameScreen* nick = LogIn("newcomer", "anything");
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(nick->SelectWindow()->Selected(), -1);  // a first login has no nickname yet
    nick->SelectWindow()->RaiseRequest(CSelectNicknameWindow::REQUEST_MAKE);
    Frames(2);
    ASSERT_EQ(nick->Phase(), CNicknameScreen::PHASE_CREATING);
    app->Ui().SetFocus(nick->CreateWindow()->Edit());
    // "용사하나" in the game's code page, as the input method commits it.
    const std::string korean = "\xBF\xEB\xBB\xE7\xC7\xCF\xB3\xAA";
    nick->CreateWindow()->Edit()->SetText(korean.c_str());
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return nick->SelectWindow()->HasNickname(0); })) << ErrorReport().Text();
    EXPECT_EQ(server.Nicknames("newcomer")[0], korean);

    // Back to a new login screen; the same id lists the nickname again.
    Tap(DIK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CLoginScreen>() != nullptr; }));
    nick = LogIn("newcomer", "other");
    ASSERT_NE(nick, nullptr);
    ASSERT_TRUE(RunUntil([&] { return nick->SelectWindow()->HasNickname(0); }));
    EXPECT_EQ(nick->SelectWindow()->NickStatic(0)->GetText(), korean);

    // Enter takes the nickname to the channel list, which the server sends by itself.
    Tap(DIK_RETURN);
    CChannelScreen* channels = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        channels = CurrentAs<CChannelScreen>();
        return channels && channels->ListReceived() && channels->Phase() == CChannelScreen::PHASE_CHOOSING;
    }, 6000)) << ErrorReport().Text();
    Tap(DIK_DOWN);
    EXPECT_EQ(channels->Window()->Selected(), 1);
    Tap(DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return s_lobbiesMade == 1; })) << ErrorReport().Text();
    EXPECT_EQ(Session().nickname, korean);
}

TEST_F(LocalServerFlow, ATakenPortIsNamed) {
    CLocalTestServer second(server.LoginPort(), 0, 0);
    EXPECT_FALSE(second.Listening());
    EXPECT_NE(second.Error().find("127.0.0.1:" + std::to_string(server.LoginPort())), std::string::npos)
        << second.Error();
}

}  // namespace
