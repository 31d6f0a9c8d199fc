// What the player reads while a match is left, in the real window: the
// reason of a match cancelled because a player went while it loaded stands
// over the covering fade, and a replay that could not be written is told
// over the room that follows, after the room's own frames have run.
// QOR_KEEP_SHOTS names a folder to keep the shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "net/MessageIds.h"
#include "platform/File.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/PlayHud.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "ui/UiButton.h"
#include "ui/UiManager.h"
#include "ui/UiMessageBox.h"

using namespace platform;

namespace {

// Pixels drawn (not near black) inside and outside a rectangle of the frame,
// and the changes of brightness along the rows inside it: a text's strokes
// make many, a plain frame few.
struct Ink {
    long inside = 0, outside = 0, strokes = 0;
};
Ink InkAround(const std::vector<uint32_t>& px, uint32_t width, const UiPoint& at, const UiPoint& size) {
    auto luma = [](uint32_t p) { return ((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 6 + (p & 0xFF)) / 10; };
    const int left = static_cast<int>(at.x), top = static_cast<int>(at.y);
    const int right = left + static_cast<int>(size.x), bottom = top + static_cast<int>(size.y);
    Ink ink;
    const int height = static_cast<int>(px.size() / width);
    for (int y = 0; y < height; ++y) {
        int last = -1;
        for (int x = 0; x < static_cast<int>(width); ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
            const bool in = x >= left && x < right && y >= top && y < bottom;
            const int l = static_cast<int>(luma(p));
            (in ? ink.inside : ink.outside) += l > 24;
            if (in && last >= 0 && std::abs(l - last) > 60) ++ink.strokes;
            last = in ? l : -1;
        }
    }
    return ink;
}

// A network match of two on the game server, the other player in the
// Darkness' first slot: the loading screen first.
class PlayLeaveWindow : public SampleMatchWindow {
protected:
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        if (!network) {
            Session().saveReplay = 1;
            return SampleMatchWindow::MakeFirstScreen(host);
        }
        CClientSession& session = Session();
        CWorldObjectManager& world = app->Match().World();
        world.online = 1;
        world.gameMode = GameMode::Online;
        world.SetLocalSlot(0);
        for (int slot : {0, 6}) {
            session.room.Slot(slot)[0] = RoomRecord::kOccupied;
            MemberEntry entry;
            entry.SetNickname(slot == 0 ? "Player" : "Other");
            session.room.SetMember(slot, entry);
            session.slots[static_cast<size_t>(slot)].heroId = NameHash(heroName);
        }
        session.mapFile = kSampleMap;
        session.nickname = "Player";
        game.On(PK_GAME_COMMANDS);
        game.On(PK_LOADING_DONE,
                [](const FakePacket&) { return std::vector<FakePacket>{{PK_MATCH_BEGIN, {0, 0}}}; });
        game.On(1035);  // the host ends the match it leaves
        game.Accept();
        EXPECT_EQ(app->Net().Connect(game.Host(), game.Port()), 1);
        return loading = new CLoadingScreen(host, app->Match());
    }
    // The shown message box's rectangle and what the frame draws in and around it.
    Ink BoxInk(const std::vector<uint32_t>& px) {
        CUiWindow* box = app->Ui().MessageBox();
        return box ? InkAround(px, app->BackBufferWidth(), box->GetAbsolutePos(), box->Size()) : Ink{};
    }

    bool network = false;
};

class PlayCancelWindow : public PlayLeaveWindow {
protected:
    PlayCancelWindow() { network = true; }
};

}  // namespace

TEST_F(PlayCancelWindow, TheCancelsReasonIsReadOverTheCoveredMatch) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    // The other player goes while the match loads: the job no longer waits for him.
    ASSERT_TRUE(RunUntil([&] { return loading->JobProgress() >= 2.0f; }, 20000)) << ErrorReport().Text();
    game.Send(PK_PLAYER_OUT, {6, 0});
    CPlayScreen* play = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (play = dynamic_cast<CPlayScreen*>(Current())) && play->AutoCancelling(); },
                         20000))
        << ErrorReport().Text();
    StepsOver(1000);
    ASSERT_EQ(Current(), play);
    IMessageBoxHost& box = app->MessageBox();
    ASSERT_TRUE(box.Visible());
    EXPECT_EQ(box.Text(), GetMessageText(MSG_GAMEPLAY_AUTO_GAME_CANCEL));

    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(app->BackBufferWidth()) * app->BackBufferHeight());
    Keep(px, app->BackBufferWidth(), app->BackBufferHeight(), "auto-cancel.jpg");
    const Ink ink = BoxInk(px);
    CUiWindow* shown = app->Ui().MessageBox();
    const long area = static_cast<long>(shown->Size().x * shown->Size().y);
    EXPECT_GT(ink.inside, area / 2) << "the box is not drawn";
    EXPECT_GT(ink.strokes, static_cast<long>(shown->Size().y) * 2) << "no text in the box";
    EXPECT_LT(ink.outside, 200) << "the match shows around the box " << play->Fade().Colour().a << " "
                                << play->Fade().Drawn() << " " << play->Phase();
}

// A practice match whose replay cannot be written (a file stands where the
// replay folder goes), left through the menu's Quit: the room follows, and
// after its frames the box with the reason is still up, drawn over it.
TEST_F(PlayLeaveWindow, AReplayThatCannotBeWrittenIsToldOverTheRoom) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    Frames(10);
    std::error_code ignored;
    std::filesystem::remove_all(platform::HostPath(app->ReplayFolder()), ignored);
    ASSERT_TRUE(platform::WriteWholeFile(app->ReplayFolder(), "in the way", 10));
    Tap(DIK_F10);
    Frames(2);
    ClickControl(play->Hud().GameMenu()->Button(CGameMenuWindow::BUTTON_QUIT));
    auto* box = dynamic_cast<CUiMessageBox*>(&app->MessageBox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Visible()) << "no question after Quit";
    ClickControl(box->OkButton());
    CWaitRoomScreen* room = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        room = dynamic_cast<CWaitRoomScreen*>(Current());
        return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM;
    }, 3000))
        << ErrorReport().Text();
    Frames(30);
    EXPECT_FALSE(platform::FolderExists(app->ReplayFolder()));
    ASSERT_TRUE(box->Visible()) << "the player is not told";
    EXPECT_EQ(box->Mode(), CUiMessageBox::MODE_OK);
    EXPECT_NE(box->Text().find("REPLAY_"), std::string::npos) << box->Text();
    const std::vector<uint32_t> px = Screenshot();
    Keep(px, app->BackBufferWidth(), app->BackBufferHeight(), "replay-failure-room.jpg");
    const Ink ink = BoxInk(px);
    EXPECT_GT(ink.strokes, static_cast<long>(box->Size().y) * 2) << "no text in the box";
    // Its OK closes it, and the room takes the player's input again.
    ClickControl(box->OkButton());
    Frames(2);
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(Current(), room);
}
