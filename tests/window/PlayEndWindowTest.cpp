// The end of the sample practice match, played from either side by the whole
// client in a real window (under the test program's own Xvfb): the lords
// come at their time, and when one falls the match is over; for the five
// seconds before the room comes back the player is shown the banner of the
// side's victory or defeat. QOR_KEEP_SHOTS names a folder to keep the shots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Match.h"
#include "engine/core/ErrorReport.h"
#include "screens/game/PlayScreen.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/SampleMap.h"
#include "tools/SamplePlayResources.h"
#include "world/MapScenario.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

using namespace platform;

namespace {

class PlayEndWindow : public SampleMatchWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlayEndWindow() { localSlot = GetParam(); }
};

}  // namespace

TEST_P(PlayEndWindow, WhenTheDarknessLordFallsEachSideIsShownItsBannerBeforeTheRoom) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    CWorldObjectManager& world = app->Match().World();
    CMapScenario& scenario = app->Match().Map().scenario;
    // The match at the lords' time, which the sample match reaches after twelve minutes.
    world.gameClock = kSampleLordTime - 0.1f;
    ASSERT_TRUE(RunUntil([&] { return scenario.Lords().phase == LordBlock::PHASE_MARCHING; }, 600))
        << "the lords did not come";
    CWorldObject* lord = world.GetObjectById(CMapScenario::kLordIds[1]);
    ASSERT_NE(lord, nullptr);
    ASSERT_EQ(lord->team, 1);
    lord->Die();
    ASSERT_TRUE(RunUntil([&] { return play->GameOver() != 0; }, 600)) << "the lord's fall did not end the match";
    EXPECT_EQ(play->Match().WinningTeam(), 0);
    Frames(3);

    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * height);
    Keep(px, width, height, ("end-slot" + std::to_string(localSlot) + ".jpg").c_str());
    const bool won = localSlot < 6;
    const uint32_t shown = won ? kVictoryInk : kDefeatInk, other = won ? kDefeatInk : kVictoryInk;
    // The word and the rim: thousands of pixels, where a small mark would have a few hundred.
    // The picture is drawn at its own size, so its texels reach the screen as they are.
    EXPECT_GT(PlayAreaPixelsNear(px, width, shown, 16), 2000) << (won ? "no victory banner" : "no defeat banner");
    EXPECT_LT(PlayAreaPixelsNear(px, width, other, 16), 50) << "the other side's banner shows";

    // Five seconds on, a practice match goes back to its room.
    ASSERT_TRUE(RunUntil([&] { return CurrentAs<CWaitRoomScreen>() != nullptr; }, 3000)) << ErrorReport().Text();
}

INSTANTIATE_TEST_SUITE_P(Sides, PlayEndWindow, ::testing::Values(0, 6),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 6 ? std::string("Light") : std::string("Darkness");
                         });
