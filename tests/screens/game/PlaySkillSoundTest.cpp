// The sounds a match makes on the play screen (a hero's skills, the cues of
// a unit's model as the frame draws it), heard through the sound device the
// application opens (here one that mixes into memory), from where the camera
// looks down on the hero.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSoundManager.h"
#include "tests/fixtures/AudioCapture.h"
#include "tests/fixtures/ModelFolder.h"
#include "tests/match/RelinkRecord.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/ModelWriter.h"
#include "tools/WaveWriter.h"
#include "world/GameDataRegistry.h"
#include "world/SkillInstance.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/UnitData.h"
#include "world/Unit.h"

#include "tests/screens/game/PlayScreenFixture.h"

namespace {

constexpr uint32_t kRate = 22050;

// Opened first, so that it outlives every sound the match's data loads.
struct SoundDevice {
    CBound<CZEMSoundManager> sound;
    SoundDevice() {
        EXPECT_EQ(sound.CreateLoopbackDevice(kRate), 1);
        EXPECT_EQ(sound.InitSoundDevice(true, 2, kRate, 16), 1);
        // The application's distances: a point sound is heard within 200.
        sound.SetDistances(40.0f, 100000.0f, 200.0f);
    }
};

struct AuraCase {
    const char* what;
    float drain;  // the level's amount2
    bool heard;
};

class DamageAuraStart : public SoundDevice, public PlayScreenTest, public ::testing::WithParamInterface<AuraCase> {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        sound.RegisterResources(*g_pResourceManager);
    }
};

TEST_P(DamageAuraStart, IsHeardAtItsOwnerOnlyWhenItDrainsNothing) {
    const AuraCase& c = GetParam();
    auto& burn = *static_cast<CDamageAuraSkillRecord*>(FindGameRecord(CAT_SKILL, NameHash("Burn")));
    // Switched on and off by its key, with a sound of its own.
    burn.flags |= CSkillRecord::kFlagToggle;
    burn.shootInfo.soundName = "HIT2.WAV";
    for (auto& level : burn.levels) level->amount[2] = platform::FloatBits(c.drain);
    Relink(harness, burn);
    auto* start = static_cast<CSoundEffect*>(burn.shootInfo.sound);
    ASSERT_NE(start, nullptr) << ErrorReport().GetText();
    ASSERT_TRUE(start->Uses3D());

    CUnit& owner = *harness.Unit(0, hero);
    owner.stats.base[STAT_MAX_MANA] = 100;
    owner.RecalcStats(STAT_MAX_MANA);
    owner.mana = 100;
    ASSERT_GE(harness.GiveSkill(hero, "Burn"), 0);
    Make(GameMode::SinglePlay);
    ASSERT_EQ(Step(), SCREEN_RUNNING);
    // The camera looks down on the hero from near enough to hear it.
    camera.SetLookAt(owner.position + platform::Vec3(0, 110, -90), owner.position, 0.785398f);
    ASSERT_EQ(Step(), SCREEN_RUNNING);
    const float eye[3] = {camera.eye.x, camera.eye.y, camera.eye.z};
    const float at[3] = {camera.target.x, camera.target.y, camera.target.z};
    const float up[3] = {0, 1, 0};
    sound.SetListener(eye, at, up);
    ASSERT_LT(platform::Vec3Length(camera.eye - owner.position), 200.0f);
    ASSERT_TRUE(audiotest::Peak(audiotest::Render(*sound.Device(), kRate / 10), 0) == 0.0f) << "silence before";

    ASSERT_EQ(harness.UseSkill(hero, static_cast<int32_t>(owner.skills.size()) - 1), 1);
    // The record comes back, the aura starts, and its first update follows.
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(owner.skills.back()->active, 1u) << "the aura runs";

    ASSERT_EQ(!start->BusyRecords().empty(), c.heard);
    if (c.heard) {
        const float* played = start->BusyRecords().front()->Position();
        EXPECT_FLOAT_EQ(played[0], owner.position.x);
        EXPECT_FLOAT_EQ(played[1], owner.position.y);
        EXPECT_FLOAT_EQ(played[2], owner.position.z);
    }
    const std::vector<float> out = audiotest::Render(*sound.Device(), kRate / 10);
    EXPECT_EQ(audiotest::Peak(out, 0) > 0.0f || audiotest::Peak(out, 1) > 0.0f, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Drains, DamageAuraStart,
                         ::testing::Values(AuraCase{"nothing", 0.0f, true}, AuraCase{"five", 5.0f, false}),
                         [](const ::testing::TestParamInfo<AuraCase>& info) { return std::string(info.param.what); });

// The frame draws on a device made before the screen and gone after it.
struct FrameDevice {
    platform::CGfxRecordingDevice device;
};

struct CueCase {
    const char* what;
    uint16_t channels;
    uint32_t third;  // the cue's third value, which the model keeps for it
    bool placed;     // played at the unit's place (else plainly)
};

// A unit whose model's standing action carries one cue at its start; the
// play screen's frame draws the unit and so plays the cue.
class ModelSoundCue : public SoundDevice,
                      public FrameDevice,
                      public PlayScreenTest,
                      public ::testing::WithParamInterface<CueCase> {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        sound.RegisterResources(*g_pResourceManager);
        cache.SetDevice(&device);
        host.ui.SetDevice(&device);
    }
    CBound<CRenderStateCache> cache;
};

TEST_P(ModelSoundCue, PlaysAtTheUnitOnlyWhenItsSoundIsMono) {
    const CueCase& c = GetParam();
    const std::string folder = harness.FolderPath() + "/";
    ASSERT_EQ(WriteWave(folder + "CUE.WAV", audiotest::Pcm16Format(c.channels, kRate),
                        audiotest::MakePcm16(kRate / 5, c.channels)),
              1);
    ModelAction stand = MakeModelAction("STAND", 0, 2);
    stand.soundCues = {{0, platform::FloatBits(0.0f), c.third}};
    ModelFile file = OneActionModelFile("SAMPLE.DRM", "SAMPLE.DRA", stand, 2, 4);
    ModelSound cueSound;
    cueSound.name = "CUE.WAV";
    file.sounds = {cueSound};
    const std::vector<uint8_t> model = WriteModelFile(file);
    ASSERT_TRUE(platform::WriteWholeFile(folder + "CUE.DRC", model.data(), model.size()));
    g_pResourceManager->FileIndex().ScanFolder(".");
    auto& creep = *static_cast<CUnitData*>(FindGameRecord(CAT_UNIT, NameHash("Creep")));
    creep.model = "CUE.DRC";
    Relink(harness, creep);

    const int32_t id = harness.SpawnUnit("Creep", {130, 0, 100}, 0, 0, 300);
    CUnit& unit = *harness.Unit(0, id);
    ASSERT_NE(unit.GetModel(), nullptr);
    ASSERT_EQ(unit.GetModel()->Sounds().size(), 1u);
    auto* cue = static_cast<CSoundEffect*>(unit.GetModel()->Sounds()[0].sound);
    ASSERT_NE(cue, nullptr) << ErrorReport().GetText();
    ASSERT_EQ(cue->Uses3D(), c.placed);

    CPlayScreen& play = Make(GameMode::SinglePlay);
    camera.SetLookAt(platform::Vec3(130, 110, 10), platform::Vec3(130, 0, 100), 0.785398f);
    camera.SetProjection(1024, 768);
    ASSERT_EQ(Step(), SCREEN_RUNNING);
    ASSERT_TRUE(cue->BusyRecords().empty()) << "heard before it is drawn";
    play.Renderer().CullView();
    play.Render();

    ASSERT_EQ(cue->BusyRecords().size(), 1u) << "the cue plays once";
    const float* at = cue->BusyRecords().front()->Position();
    const bool atTheUnit = at[0] == unit.position.x && at[1] == unit.position.y && at[2] == unit.position.z;
    EXPECT_EQ(atTheUnit, c.placed);
    const std::vector<float> out = audiotest::Render(*sound.Device(), kRate / 10);
    EXPECT_GT(std::max(audiotest::Peak(out, 0), audiotest::Peak(out, 1)), 0.0f);
    play.Renderer().CullView();
    play.Render();
    EXPECT_EQ(cue->BusyRecords().size(), 1u) << "and only once";
}

INSTANTIATE_TEST_SUITE_P(Sounds, ModelSoundCue,
                         ::testing::Values(CueCase{"MonoWithThirdValueZero", 1, 0, true},
                                           CueCase{"StereoWithThirdValueSet", 2, 1, false}),
                         [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.what); });

}  // namespace
