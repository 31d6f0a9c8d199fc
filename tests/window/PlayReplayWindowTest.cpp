// The sample replay watched in the real window (under the test program's own
// Xvfb) by a client that has played two practice matches first, as a player
// plays them (the shop, the chat line, the combination pick, Escape, Alt+Enter
// twice with Alt let go before Enter, F9 and its box), then lost its server
// and come back to the login screen: the replay, switched there with Alt+Enter
// too, takes its controls' clicks and its keys, and at its recorded end the
// match holds where the recording left it and asks whether to leave, whose OK
// leads back to the login screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "platform/File.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/ReplayControlWindow.h"
#include "screens/lobby/LobbyWindow.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/LoginWindow.h"
#include "screens/lobby/ReplayListWindow.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tests/screens/lobby/PracticeSeries.h"
#include "tests/window/LocalServerWindowLobby.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleReplay.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiListBox.h"
#include "ui/UiMessageBox.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

class ReplayAfterPractice : public PracticeMatches<MatchOnSpace<LocalServerWindowLobby>> {
protected:
    // Recorded once, before any client exists: the headless match points the
    // process-wide services at its own world while it runs.
    static void SetUpTestSuite() {
        TempFolder folder;
        if (MakeSampleGameFolder(folder.path()) && WriteSampleReplay(folder.path()))
            ReadWholeFile(folder.Path(kSampleReplay), s_replay);
    }
    // The messages the window has been sent (F9's and the quit button's
    // close), handed to the client as its message loop hands them.
    void DeliverPosted() {
        WindowMessage m;
        while (app->Window() && app->Window()->PeekMessage(&m, true))
            if (m.message != WM_QUIT) app->MsgProc(m);
    }
    void TapAndDeliver(uint8_t key) {
        Tap(key);
        DeliverPosted();
    }
    // Alt+Enter as its four key changes fall into frames: each group comes
    // as events before one frame.
    using KeyFrames = std::vector<std::vector<std::pair<uint8_t, bool>>>;
    static inline const KeyFrames kEnterLetGoFirst = {
        {{DIK_LMENU, true}}, {{DIK_RETURN, true}}, {{DIK_RETURN, false}}, {{DIK_LMENU, false}}};
    // The order a quick hand (and xdotool) gives: Alt let go before Enter,
    // here in the frame of Enter's press.
    static inline const KeyFrames kAltLetGoAsEnterGoesDown = {
        {{DIK_LMENU, true}}, {{DIK_RETURN, true}, {DIK_LMENU, false}}, {{DIK_RETURN, false}}};
    static inline const KeyFrames kAllInOneFrame = {
        {{DIK_RMENU, true}, {DIK_RETURN, true}, {DIK_RMENU, false}, {DIK_RETURN, false}}};
    void AltEnter(const KeyFrames& frames = kEnterLetGoFirst) {
        const bool windowed = app->IsWindowed();
        for (const auto& frame : frames) {
            for (const auto& [key, down] : frame) input->QueueKey(key, down);
            app->RenderStep();
        }
        Frames(3);
        EXPECT_NE(app->IsWindowed(), windowed) << "Alt+Enter did not switch the window mode";
    }
    CUiMessageBox& Box() { return *dynamic_cast<CUiMessageBox*>(&app->MessageBox()); }
    // One practice match played with the windows and keys a player tries,
    // and left with F9 and its box.
    void PlayAndLeaveWithF9() {
        CWaitRoomScreen* room = PracticeRoom();
        ASSERT_NE(room, nullptr) << ErrorReport().Text();
        // The match is kept as a replay, as the player asked in the room.
        CUiCheckButton* keep = room->Window()->ReplayCheck();
        ASSERT_NE(keep, nullptr);
        if (!keep->Checked()) ClickControl(keep);
        ASSERT_TRUE(keep->Checked());
        room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
        CHeroSelectScreen* hero = UntilHeroPicking();
        ASSERT_NE(hero, nullptr) << ErrorReport().Text();
        hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
        CPlayScreen* play = PlayOnSpace();
        ASSERT_NE(play, nullptr);
        Frames(20);
        TapAndDeliver(DIK_V);  // the shop, open
        TapAndDeliver(DIK_RETURN);  // the chat line, open and typed into
        ime->Commit("hello");
        Frames(2);
        TapAndDeliver(DIK_RETURN);
        TapAndDeliver(DIK_D);  // the combination pick
        TapAndDeliver(DIK_ESCAPE);
        TapAndDeliver(DIK_ESCAPE);
        AltEnter(kAltLetGoAsEnterGoesDown);
        AltEnter(kAllInOneFrame);
        TapAndDeliver(DIK_C);
        TapAndDeliver(DIK_F9);
        ASSERT_TRUE(Box().Visible()) << "F9 asks before it leaves";
        ClickControl(Box().OkButton());
        ASSERT_NE(PracticeRoom(), nullptr) << "F9's OK leads back to the practice room: " << ErrorReport().Text();
    }

    // Starts the replay of that name from the login screen's list; the play
    // screen once it plays, or null (with a test failure).
    CPlayScreen* StartReplay(CLoginScreen& login, const std::string& name) {
        if (login.Phase() != CLoginScreen::PHASE_REPLAYS) {
            ClickControl(login.Window()->FindChild(NameHash("ID_BUTTON_REPLAY")));
            EXPECT_TRUE(RunUntil([&] { return login.Phase() == CLoginScreen::PHASE_REPLAYS; }, 60));
        }
        CUiListBox& list = *login.ReplayWindow()->List();
        int32_t row = -1;
        for (uint32_t i = 0; i < list.ItemCount(); ++i)
            if (list.ItemAt(i).text == name) row = static_cast<int32_t>(i);
        EXPECT_GE(row, 0) << name << " is not in the list";
        if (row < 0) return nullptr;
        list.SetSelected(row);
        ClickControl(login.ReplayWindow()->FindChild(NameHash("ID_BUTTON_START")));
        CPlayScreen* play = nullptr;
        EXPECT_TRUE(RunUntil(
            [&] {
                return (play = CurrentAs<CPlayScreen>()) && play->Phase() == CPlayScreen::PHASE_PLAY &&
                       play->Fade().Done();
            },
            20000))
            << ErrorReport().Text();
        EXPECT_FALSE(Box().Visible()) << Box().Text();
        return play;
    }
    // The replay's buttons (pause, play on, faster) and keys (F11's figures,
    // F10's control window, F9's question, whose Cancel stays) all answer.
    void TryTheControls(CPlayScreen& play) {
        CReplayControlWindow* control = play.Hud().ReplayControl();
        ASSERT_NE(control, nullptr);
        const float speed = play.Renderer().ReplaySpeed();
        ClickControl(control->FindChild(NameHash("ID_BUTTON_TYPE_1")));
        EXPECT_TRUE(play.Paused()) << "the pause button took no click";
        ClickControl(control->FindChild(NameHash("ID_BUTTON_TYPE_1")));
        EXPECT_FALSE(play.Paused());
        ClickControl(control->FindChild(NameHash("ID_BUTTON_TYPE_2")));
        EXPECT_FLOAT_EQ(play.Renderer().ReplaySpeed(), speed + 0.5f) << "the faster button took no click";
        const bool statistics = play.Renderer().ShowStatistics();
        TapAndDeliver(DIK_F11);
        EXPECT_NE(play.Renderer().ShowStatistics(), statistics) << "F11 did nothing";
        TapAndDeliver(DIK_F10);
        EXPECT_TRUE(control->HasFlags(UI_HIDDEN)) << "F10 did not put the control window away";
        TapAndDeliver(DIK_F10);
        EXPECT_FALSE(control->HasFlags(UI_HIDDEN));
        TapAndDeliver(DIK_F9);
        ASSERT_TRUE(Box().Visible()) << "F9 did not ask";
        ClickControl(Box().CancelButton());
        EXPECT_FALSE(Box().Visible());
        EXPECT_EQ(CurrentAs<CPlayScreen>(), &play);
    }
    // The login screen once it takes input, or null.
    CLoginScreen* BackAtLogin() {
        CLoginScreen* login = nullptr;
        RunUntil([&] { return (login = CurrentAs<CLoginScreen>()) && login->Shown(); }, 3000);
        return login && login->Shown() ? login : nullptr;
    }

    static inline std::vector<uint8_t> s_replay;
    static constexpr int kMatches = 2;
};

}  // namespace

TEST_F(ReplayAfterPractice, TheReplayTakesItsClicksAndKeysAndHoldsAtItsEnd) {
    ASSERT_FALSE(s_replay.empty()) << "the sample replay was not recorded";
    CLobbyScreen* lobby = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        lobby = CurrentAs<CLobbyScreen>();
        return lobby && lobby->Phase() == CLobbyScreen::PHASE_LOBBY && !lobby->Busy();
    })) << ErrorReport().Text();
    // As a new player plays: in full screen, which each match's Alt+Enter
    // leaves and takes up again.
    AltEnter();
    ASSERT_FALSE(app->IsWindowed());
    lobby->Window()->PressCommand(CLobbyWindow::CMD_PRACTICE);
    for (int match = 0; match < kMatches; ++match) ASSERT_NO_FATAL_FAILURE(PlayAndLeaveWithF9()) << "match " << match;

    // The connection goes; leaving the room finds it gone, and the box's OK
    // leads to the login screen.
    CWaitRoomScreen* room = PracticeRoom();
    ASSERT_NE(room, nullptr);
    app->CloseConnection();
    room->Window()->PressCommand(CWaitRoomWindow::CMD_QUIT);
    ASSERT_TRUE(RunUntil([&] { return Box().Visible(); }, 600)) << "no box for the lost connection";
    ClickControl(Box().OkButton());
    CLoginScreen* login = BackAtLogin();

    // The replays the practice matches wrote are listed; the last one plays
    // and takes its clicks and keys, and its question's OK leads back.
    ASSERT_NE(login, nullptr);
    std::string practice;
    for (const FolderEntry& entry : ListFolder(app->ReplayFolder()))
        if (entry.name.rfind("REPLAY_", 0) == 0 && entry.name > practice) practice = entry.name;
    ASSERT_FALSE(practice.empty()) << "the practice matches wrote no replay";
    CPlayScreen* play = StartReplay(*login, practice);
    ASSERT_NE(play, nullptr);
    ASSERT_NO_FATAL_FAILURE(TryTheControls(*play));
    TapAndDeliver(DIK_F9);
    ASSERT_TRUE(Box().Visible()) << "F9 did not ask";
    ClickControl(Box().OkButton());
    ASSERT_NE(login = BackAtLogin(), nullptr) << "the practice replay's OK does not lead back to the login screen";

    // The sample replay, copied into the replay folder, plays the same way.
    ASSERT_TRUE(WriteWholeFile(app->ReplayFolder() + "\\" + kSampleReplayCopy, s_replay.data(), s_replay.size()));
    play = StartReplay(*login, kSampleReplayCopy);
    ASSERT_NE(play, nullptr);
    // The replay's own Alt+Enter, twice, takes none of its input away (the
    // sample's length leaves time for it; the short practice replay may end).
    AltEnter(kAltLetGoAsEnterGoesDown);
    AltEnter(kEnterLetGoFirst);
    ASSERT_NO_FATAL_FAILURE(TryTheControls(*play));

    // At its recorded end the match holds there and asks whether to leave.
    const float length = app->Session().replayMatchLength;
    ASSERT_GT(length, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return Box().Visible() && Box().Text() == GetMessageText(MSG_GAMEPLAY_OUT_PLAY); },
                         20000))
        << "the replay never reached its end";
    CWorldObjectManager& world = app->Match().World();
    Frames(2);
    std::vector<Vec3> at;
    for (int slot = 0; slot < 2; ++slot)
        if (CWorldObject* hero = world.GetObjectById(slot)) at.push_back(hero->position);
    ASSERT_EQ(at.size(), 2u);
    Frames(120);
    EXPECT_LE(world.gameClock, length) << "the clock runs on past the recorded match";
    for (int slot = 0; slot < 2; ++slot) {
        const Vec3 now = world.GetObjectById(slot)->position;
        EXPECT_LT(std::hypot(now.x - at[static_cast<size_t>(slot)].x, now.z - at[static_cast<size_t>(slot)].z), 0.01f)
            << "slot " << slot << " moves on after the replay's end";
    }
    ASSERT_TRUE(Box().Visible()) << "no word at the replay's end";
    EXPECT_EQ(Box().Text(), GetMessageText(MSG_GAMEPLAY_OUT_PLAY));
    ClickControl(Box().OkButton());
    ASSERT_NE(BackAtLogin(), nullptr) << "the replay's end does not lead back to the login screen";
    EXPECT_FALSE(app->Match().Commands().ReplayLoaded()) << "the recording was not freed";
}
