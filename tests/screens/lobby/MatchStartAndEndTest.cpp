// How a match from the lobby starts and ends for the player, on the real
// client loop: the loading and play screens that the client makes, the
// sample game folder and the fake game server.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/render/Camera.h"
#include "platform/File.h"
#include "platform/Window.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/SelectionSet.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tools/SampleMap.h"
#include "ui/UiMessageBox.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

// The tutorial from the lobby's button, through its loading screen, to its
// first frames.
class TutorialFromTheLobby : public MatchOnSpace<LobbyScreenFlow> {
protected:
    void SetUp() override {
        UseOwnScreen(ScreenId::Loading);
        LobbyScreenFlow::SetUp();
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    }
    CPlayScreen* StartTutorial() {
        LobbyPlayerSpec done;
        done.tutorialDone = 1;
        Enter(done);
        game.Expect(PK_TUTORIAL_START);
        Press(CLobbyWindow::CMD_TUTORIAL);
        return PlayOnSpace();
    }
};

TEST_F(TutorialFromTheLobby, ItsAlertMarksTheAreaAndQuittingReturnsToTheLobby) {
    CPlayScreen* play = StartTutorial();
    ASSERT_NE(play, nullptr);
    // The first mission tells the player to walk to the creep camp and marks it on the minimap.
    ASSERT_TRUE(RunUntil([&] { return !play->Input().MapAlertMarks().empty(); }, 200)) << "no mark for the marked area";
    const CPlayInput::MapAlertMark& mark = play->Input().MapAlertMarks().back();
    EXPECT_EQ(mark.color[0], 1.0f);
    EXPECT_EQ(mark.color[1], 1.0f) << "a yellow mark";

    // The player closes the match and confirms with the box's OK button.
    game.Expect(1068);  // the tutorial's end, to the server
    PressCloseButton();
    Frames(1);
    auto* box = dynamic_cast<CUiMessageBox*>(&Box());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Text(), GetMessageText(MSG_GAMEPLAY_OUT_PLAY));
    ClickControl(box->OkButton());
    ASSERT_TRUE(RunUntil([&] { return s_lobbiesMade > 0 || CurrentAs<CLoginScreen>(); }, 2000));
    EXPECT_EQ(s_lobbiesMade, 1) << "the tutorial's end leads back to the lobby";
    EXPECT_EQ(CurrentAs<CLoginScreen>(), nullptr);
    EXPECT_TRUE(Session().returnedToLobby);
    ASSERT_TRUE(game.WaitIdle());
    NoFailures();
}

// A tutorial after a match in a room (the player then in the Darkness'
// first slot): the tutorial is the player's alone, with no hero of the last
// match in it.
TEST_F(TutorialFromTheLobby, NoPlayerOfTheLastRoomComesIntoIt) {
    for (size_t slot : {size_t{0}, size_t{6}}) {
        Session().slots[slot].heroId = NameHash("Guardian");
        Session().slots[slot].nickname = slot == 6 ? "Hero" : "Other";
        Session().slots[slot].cardLevel = 3;
    }
    CPlayScreen* play = StartTutorial();
    ASSERT_NE(play, nullptr);
    const CWorldObjectManager& world = app->Match().World();
    for (int slot = 1; slot < 12; ++slot) {
        EXPECT_FALSE(world.slotOccupied[slot]) << slot;
        EXPECT_EQ(Session().slots[static_cast<size_t>(slot)].heroId, 0u) << slot;
        EXPECT_EQ(Session().slots[static_cast<size_t>(slot)].nickname, "") << slot;
    }
    EXPECT_TRUE(world.slotOccupied[0]);
    EXPECT_EQ(Session().slots[0].cardLevel, 0u);
}

// A single-play match on the sample map with the local player in one slot:
// the loading screen builds it and the play screen starts on the hero.
class MatchStartCamera : public MatchOnSpace<LobbyFixture>, public ::testing::WithParamInterface<int> {
protected:
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CWorldObjectManager& world = app->Match().World();
        world.online = 0;
        world.gameMode = GameMode::SinglePlay;
        world.SetLocalSlot(GetParam());
        Session().mapFile = kSampleMap;
        Session().nickname = "Player";
        Session().slots[static_cast<size_t>(GetParam())].heroId = NameHash("Dawn Hunter");
        return new CLoadingScreen(host, app->Match());
    }
};

TEST_P(MatchStartCamera, TheCameraStartsOnTheLocalHero) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    CWorldObject* hero = app->Match().World().GetObjectById(GetParam());
    ASSERT_NE(hero, nullptr) << "the player in slot " << GetParam() << " has no hero";
    EXPECT_EQ(play->Selection().selected, std::vector<int32_t>{hero->id});
    ASSERT_NE(play->Camera(), nullptr);
    const platform::Vec3 target = play->Camera()->target;
    EXPECT_LT(std::hypot(target.x - hero->position.x, target.z - hero->position.z), 8.0f)
        << "camera on " << target.x << " " << target.z << ", hero at " << hero->position.x << " "
        << hero->position.z;
}

TEST_P(MatchStartCamera, TheEdgesScrollOnlyWhileThePointerIsOverTheWindow) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    CCamera* camera = play->Camera();
    ASSERT_NE(camera, nullptr);
    const int32_t right = static_cast<int32_t>(app->BackBufferWidth()) - 1;
    const int32_t bottom = static_cast<int32_t>(app->BackBufferHeight()) - 1;
    // Where the pointer rests, and which way the view goes from there.
    const struct {
        int32_t x, y;
        float dx, dz;
    } edges[] = {{0, 300, -1, 0}, {right, 300, 1, 0}, {500, 0, 0, 1}, {500, bottom, 0, -1}};
    for (const auto& edge : edges) {
        for (const bool inside : {true, false}) {
            input->SetCursor(edge.x, edge.y);
            if (!inside) input->PointerLeaves();
            const platform::Vec3 before = camera->target;
            Frames(3);
            const float dx = camera->target.x - before.x, dz = camera->target.z - before.z;
            if (inside) {
                EXPECT_GT(dx * edge.dx + dz * edge.dz, 0.0f) << "no scroll at " << edge.x << "," << edge.y;
            } else {
                EXPECT_EQ(dx, 0.0f) << "the pointer left the window at " << edge.x << "," << edge.y;
                EXPECT_EQ(dz, 0.0f) << "the pointer left the window at " << edge.x << "," << edge.y;
            }
        }
    }
}

// The first slot of each side and the last of each.
INSTANTIATE_TEST_SUITE_P(Slots, MatchStartCamera, ::testing::Values(0, 5, 6, 11));

// A practice match with "Save a replay" ticked in its room, left through the
// window's close: the waiting room follows once the replay of what was played
// lies in the replay folder.
class PracticeLeft : public MatchStartCamera {
protected:
    static inline int s_waitRooms = 0;
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        s_waitRooms = 0;
        StandIn(ScreenId::WaitRoom, [](IScreenHost& host) -> CScreen* {
            ++s_waitRooms;
            return new CScriptedScreen(host, "WaitRoom", nullptr, {});
        });
        Session().saveReplay = 1;
        return MatchStartCamera::MakeFirstScreen(host);
    }
};

TEST_P(PracticeLeft, LeavingKeepsTheReplayOfTheMatch) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    Frames(60);
    const float played = app->Match().World().gameClock;
    ASSERT_GT(played, 0.0f);
    ASSERT_NO_FATAL_FAILURE(ConfirmWindowClose());
    ASSERT_TRUE(RunUntil([&] { return s_waitRooms > 0; }, 2000)) << ErrorReport().Text();

    std::vector<std::string> replays;
    for (const platform::FolderEntry& e : platform::ListFolder(app->ReplayFolder()))
        if (e.isFile && e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".SRD") replays.push_back(e.name);
    ASSERT_EQ(replays.size(), 1u) << "one replay of the match left";
    EXPECT_EQ(replays[0].rfind("REPLAY_", 0), 0u) << replays[0];
    // It plays as the player's own: the map, the player's slot, the records and the length played.
    const std::string path = app->ReplayFolder() + "\\" + replays[0];
    std::string map;
    ASSERT_EQ(app->Match().Commands().ReadReplayHeader(path.c_str(), &map), 1);
    EXPECT_EQ(map, kSampleMap);
    ReplayWorldState state;
    const uint8_t noCheck[16] = {};
    ASSERT_EQ(app->Match().Commands().LoadReplay(0, path.c_str(), 0, noCheck, &state), 1) << ErrorReport().Text();
    EXPECT_EQ(state.localSlot, static_cast<uint32_t>(GetParam()));
    EXPECT_GE(state.matchLength, played);
    EXPECT_FALSE(app->Match().Commands().Recorded().empty()) << "the practice's starting gold at least";
}

// A replay that cannot be kept (a file stands where the replay folder goes)
// leaves nothing, and the player is told why over the next screen.
TEST_P(PracticeLeft, AReplayThatCannotBeWrittenOnLeavingIsTold) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    Frames(10);
    const std::string folder = platform::HostPath(app->ReplayFolder());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_TRUE(platform::WriteWholeFile(app->ReplayFolder(), "in the way", 10));
    ASSERT_NO_FATAL_FAILURE(ConfirmWindowClose());
    ASSERT_TRUE(RunUntil([&] { return s_waitRooms > 0; }, 2000)) << ErrorReport().Text();
    EXPECT_FALSE(platform::FolderExists(app->ReplayFolder()));
    ASSERT_TRUE(app->MessageBox().Visible()) << "the player is not told";
    EXPECT_EQ(app->MessageBox().Mode(), 1);
    EXPECT_NE(app->MessageBox().Text().find("REPLAY_"), std::string::npos) << app->MessageBox().Text();
}

INSTANTIATE_TEST_SUITE_P(Sides, PracticeLeft, ::testing::Values(0, 6));

}  // namespace
