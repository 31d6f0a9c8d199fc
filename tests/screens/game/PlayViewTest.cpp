// What the play screen's camera brings with it: the sounds of the world are
// heard around the point it looks at, that point keeps to the ground, and
// the effects' billboards turn with its view.
#include "tests/screens/game/PlayScreenFixture.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/sound/ZEMSoundManager.h"
#include "tests/fixtures/AudioCapture.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"

namespace {

constexpr uint32_t kRate = 22050;

// Sound on, as the application starts it, into a loopback output; the game
// data's hit sounds loaded as the start-up does. Taken down in order: the
// sounds, then the device.
struct LoopbackSound {
    CBound<CZEMSoundManager> manager;
    bool ok = false;

    LoopbackSound() {
        ok = manager.CreateLoopbackDevice(kRate) && manager.InitSoundDevice(true, 2, kRate, 16);
        manager.SetDistances(40.0f, 100000.0f, 200.0f);
        manager.RegisterResources(*g_pResourceManager);
        ok = ok && g_pGameDataRegistry->PreloadTable().Load(nullptr, 0.0f);
    }
    ~LoopbackSound() {
        g_pGameDataRegistry->PreloadTable().Release();
        g_pResourceManager->SetSoundDeviceCheck([] { return false; });
    }
    // The loudest sample of what the output plays in the next tenth of a second.
    float Peak() {
        const std::vector<float> out = audiotest::Render(*manager.Device(), kRate / 10);
        return std::max(audiotest::Peak(out, 0), audiotest::Peak(out, 1));
    }
};

class PlayViewTest : public PlayScreenTest {
protected:
    // Frames until the unit has been struck (at most ten seconds of them).
    bool RunUntilStruck(int32_t id) {
        const CUnit* unit = harness.Unit(0, id);
        const float full = unit->hitPoints;
        for (int i = 0; i < 300 && unit->hitPoints >= full; ++i) Step();
        return unit->hitPoints < full;
    }
    float GroundUnder(const platform::Vec3& p) { return harness.machine(0).map->GetHeightAt(p); }
    // Made by the test that listens; it goes after the screen (TearDown), whose music it plays.
    std::optional<LoopbackSound> sound;
};

}  // namespace

TEST_F(PlayViewTest, BlowsAreHeardNearWhereTheCameraLooksAndNotFarFromIt) {
    ASSERT_TRUE(sound.emplace().ok);
    // The hero stands far from the map's corner; the camera goes to it.
    harness.Unit(0, hero)->TeleportTo({250, 0, 250});
    Make(GameMode::SinglePlay);
    Step();
    // A fight 300 from the camera, near the map's corner, is not heard.
    const int32_t friendFar = harness.SpawnUnit("Creep", {22, 0, 60}, 0, 0, 300, 30, 40, 20);
    ASSERT_GE(harness.SpawnUnit("Creep", {10, 0, 60}, 6, 1, 300, 30, 40, 20), 0);
    ASSERT_TRUE(RunUntilStruck(friendFar));
    EXPECT_LT(sound->Peak(), 0.01f);
    // A foe beside the hero is.
    ASSERT_GE(harness.SpawnUnit("Creep", {262, 0, 250}, 6, 1, 300, 30, 40, 20), 0);
    sound->Peak();  // what played before it came
    ASSERT_TRUE(RunUntilStruck(hero));
    EXPECT_GT(sound->Peak(), 0.05f);
}

TEST_F(PlayViewTest, TheCameraTargetClimbsAHillUnlessTheMapFixesItsHeight) {
    // The sample map's hill stands at (280, 40), 40 high.
    for (const uint32_t fixed : {0u, 1u}) {
        harness.machine(0).map->fixedCameraHeight = fixed;
        Make(GameMode::SinglePlay);
        host.options.screenScroll = 1.3f;
        input->SetCursor(500, 400);  // off the window's scrolling edges
        Step();
        const float before = camera.target.y;
        for (int i = 0; i < 60 && (camera.target.x < 270 || camera.target.z > 50); ++i) {
            input->SetKey(platform::DIK_RIGHT, camera.target.x < 270);
            input->SetKey(platform::DIK_DOWN, camera.target.z > 50);
            Step();
        }
        input->SetKey(platform::DIK_RIGHT, false);
        input->SetKey(platform::DIK_DOWN, false);
        Step();
        ASSERT_GE(camera.target.x, 270.0f);
        ASSERT_LE(camera.target.z, 50.0f);
        if (fixed) {
            EXPECT_EQ(camera.target.y, before);
        } else {
            EXPECT_GT(camera.target.y, 30.0f);
            EXPECT_NEAR(camera.target.y, GroundUnder(camera.target), 0.1f);
            // The eye keeps its distance above the raised target.
            EXPECT_NEAR(platform::Vec3Length(camera.target - camera.eye), camera.distance, 0.01f);
        }
        screen.reset();
    }
}

TEST_F(PlayViewTest, BillboardsFaceTheViewTheMatchAimsNotOneAskedForBefore) {
    // Effects drawn before the match (a hero's preview) ask for a billboard
    // while the play camera still looks along the ground.
    const platform::Matrix before = camera.GetBillboardMatrix(BILLBOARD_FULL);
    Make(GameMode::SinglePlay);
    Step();
    ASSERT_LT(camera.viewDir.y, -0.1f) << "the match looks down on the ground";
    ASSERT_GT(std::fabs(before(2, 1) - camera.viewDir.y), 0.1f);
    // A billboard's depth axis runs along the view, so its face turns to the eye.
    const platform::Matrix& now = camera.GetBillboardMatrix(BILLBOARD_FULL);
    EXPECT_NEAR(now(2, 0), camera.viewDir.x, 1e-4f);
    EXPECT_NEAR(now(2, 1), camera.viewDir.y, 1e-4f);
    EXPECT_NEAR(now(2, 2), camera.viewDir.z, 1e-4f);
}
