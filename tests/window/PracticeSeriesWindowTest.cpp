// Practice matches in a row in the real window on the GL device: what the
// client keeps between matches, and the GL objects its resources hold in
// the driver, stay as the second match left them.
#include <gtest/gtest.h>

#include <ostream>

#include "app/PlayScreenMaker.h"
#include "engine/core/ErrorReport.h"
#include "platform/GfxGlDevice.h"
#include "screens/game/LoadingScreen.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/lobby/LobbyWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tests/screens/lobby/PracticeSeries.h"
#include "tests/servers/LocalTestServer.h"
#include "tests/window/LocalServerWindowLobby.h"
#include "tests/window/RealWindowFixture.h"
#include "tools/SampleGameData.h"
#include "world/GameDataRegistry.h"

namespace platform {
std::ostream& operator<<(std::ostream& out, const CGfxGlDevice::LiveObjects& live) {
    return out << live.textures << " textures, " << live.buffers << " buffers, " << live.renderbuffers
               << " renderbuffers, " << live.programs << " programs";
}
}  // namespace platform

namespace {

class GlPracticeSeries : public PracticeMatches<MatchOnSpace<LocalServerWindowLobby>> {
protected:
    // The GL objects a match leaves behind. The room shows over the world of
    // the match just played, which stands until the next match's loading
    // releases it, and its meshes and textures reach the GL only once a frame
    // draws them: which ones a second of play drew (a potion that lay in view
    // in one match only, say) depends on the machine's pace. So the world is
    // released as that loading releases it, and a frame is drawn to delete
    // the names it let go of. The fixed-function programs are left out: they
    // are the device's cache of draw states, and a state first drawn in a
    // later match adds one for good, which is no growth from match to match.
    platform::CGfxGlDevice::LiveObjects LeftOnceTheMatchIsReleased() {
        app->Match().Close();
        app->ForceRedraw();
        app->RenderStep();
        platform::CGfxGlDevice::LiveObjects live = LiveGlObjects();
        live.programs -= live.fixedFunctionPrograms;
        live.fixedFunctionPrograms = 0;
        return live;
    }
};

TEST_F(GlPracticeSeries, AThirdMatchLeavesTheGlObjectsTheSecondLeft) {
    CLobbyScreen* lobby = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        lobby = CurrentAs<CLobbyScreen>();
        return lobby && lobby->Phase() == CLobbyScreen::PHASE_LOBBY && !lobby->Busy();
    })) << ErrorReport().Text();
    lobby->Window()->PressCommand(CLobbyWindow::CMD_PRACTICE);
    // A second of play a match: the software renderer draws slowly.
    for (int warmUp = 0; warmUp < 2; ++warmUp) ASSERT_NO_FATAL_FAILURE(PlayPracticeMatch(60));
    const KeptBetweenMatches kept = KeptBetweenMatches::Now();
    const platform::CGfxGlDevice::LiveObjects live = LeftOnceTheMatchIsReleased();
    ASSERT_GT(live.textures, 0);
    ASSERT_GT(live.programs, 0);
    ASSERT_NO_FATAL_FAILURE(PlayPracticeMatch(60));
    EXPECT_EQ(KeptBetweenMatches::Now(), kept);
    EXPECT_EQ(LeftOnceTheMatchIsReleased(), live);
}

}  // namespace
