#include "tools/SampleModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/AnimationResource.h"
#include "engine/core/ErrorReport.h"
#include "engine/render/MeshResource.h"
#include "engine/render/ModelResource.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleHeroModels.h"

using namespace platform;

namespace {

// The sample game folder's models, read through the engine's resource
// manager onto the recording device.
class SampleModel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(made);
        rm.SetDevice(&device);
        ASSERT_EQ(rm.FileIndex().LoadPackageList("PACKAGELIST.DRL"), 1);
        RegisterAnimationResources(rm);
        RegisterMeshResources(rm, nullptr);
        RegisterModelResources(rm);
    }
    CBound<CErrorReport> report;
    TempFolder tmp;
    // The folder is made before the resource manager indexes it.
    bool made = MakeSampleGameFolder(tmp.path()) == 1;
    CGfxRecordingDevice device;
    CBound<CResourceManager> rm{tmp.path()};
};

}  // namespace

TEST_F(SampleModel, LoadsFromTheSampleFolderAndDrawsPosed) {
    auto* model = static_cast<CModelResource*>(rm.GetResource("SAMPLE.DRC", RES_MODEL, nullptr, 1));
    ASSERT_NE(model, nullptr) << report.Text();
    CAnimationResource* anim = model->Animation();
    CMeshResource* mesh = model->Mesh();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(anim->BoneSlotTrack(CAnimationResource::BONE_SPINE), 1);
    ASSERT_NE(model->FindAction(NameHash("STAND"), nullptr), nullptr);

    // Half way through the clip the upper bone has leaned one unit to the side.
    Matrix pose[2];
    anim->GetTrackMatrix(pose, 1.0f, 0);
    mesh->DrawPart(0, nullptr, pose, 2);
    auto* body = static_cast<CSoftSkinMeshPart*>(mesh->Part(0));
    ASSERT_EQ(body->Class(), CMeshPart::SOFT_SKIN);
    const MeshVertex32& top = body->output.back();
    EXPECT_NEAR(top.position.x, 2 + 1, 1e-5);
    EXPECT_NEAR(top.position.y, 4, 1e-5);
    EXPECT_NEAR(body->output.front().position.x, 0, 1e-5);  // the bottom stays with the root
    EXPECT_EQ(device.GetTexture(0), AsTexture(mesh->TextureSlot(0))->Texture());
    EXPECT_EQ(device.Count("Draw 4 prims 16 indexed stream stride 32"), 1u);
    rm.ReleaseResource(model);
}

// The sample heroes bend at the belt: in every frame of the actions a unit
// plays standing, walking, striking, falling and rising, the chest's bone
// carries the belt to where the hips' bone carries it, so the upper body
// never slides off the hips (the spell alone lifts the chest on purpose).
// Between keys the rotation and the move blend apart by a tenth or two.
TEST_F(SampleModel, TheHeroFiguresBendAtTheBeltInEveryAction) {
    auto* model = static_cast<CModelResource*>(rm.GetResource(SampleHeroModel(0x100), RES_MODEL, nullptr, 1));
    ASSERT_NE(model, nullptr) << report.Text();
    CAnimationResource* anim = model->Animation();
    ASSERT_NE(anim, nullptr);
    const int32_t chest = anim->BoneSlotTrack(CAnimationResource::BONE_SPINE);
    ASSERT_GT(chest, 0);
    const uint32_t hips = static_cast<uint32_t>(anim->Track(static_cast<uint32_t>(chest)).parent);
    ASSERT_LT(hips, anim->TrackCount());
    const Vec3 belt(0, kSampleHeroHeight / 2, 0);
    std::vector<Matrix> pose(anim->TrackCount());
    for (const char* name : {"STAND", "WALK", "ATTACK", "CHARGE", "CORPSE", "DEATH", "REVIVE"}) {
        const ModelAction* action = model->FindAction(NameHash(name), nullptr);
        ASSERT_NE(action, nullptr) << name;
        for (int step = 0; step <= 20; ++step) {
            const float t = action->startTime + (action->endTime - action->startTime) * static_cast<float>(step) / 20;
            anim->GetTrackMatrix(pose.data(), t, 0);
            const Vec3 byChest = Vec3TransformCoord(belt, pose[static_cast<size_t>(chest)]);
            const Vec3 byHips = Vec3TransformCoord(belt, pose[hips]);
            EXPECT_LT(Vec3Length(byChest - byHips), 0.3f) << name << " at " << t << " s";
        }
    }
    rm.ReleaseResource(model);
}

// What stands on the match's map reads at the match camera's distance as a
// figure, not a sliver under its bar: as tall, broad and deep as a hero.
TEST_F(SampleModel, EveryFigureOnTheMapIsAsLargeAsAHero) {
    for (const char* name : {SampleHeroModel(0x100), SampleCreepModel(), SampleTowerModel()}) {
        auto* model = static_cast<CModelResource*>(rm.GetResource(name, RES_MODEL, nullptr, 1));
        ASSERT_NE(model, nullptr) << name << " " << report.Text();
        const Vec3 size = model->BoundsMax() - model->BoundsMin();
        EXPECT_GE(size.y, kSampleHeroHeight) << name;
        EXPECT_GE(size.x, kSampleHeroWidth) << name;
        EXPECT_GE(size.z, kSampleHeroDepth) << name;
        rm.ReleaseResource(model);
    }
}
