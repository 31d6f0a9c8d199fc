// Animated objects each frame. Target: update and draw of 200 objects of 30
// bones with two effects each, on the recording device, under 3 ms of
// processor time a frame.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationResource.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/render/GameObject.h"
#include "engine/render/MeshResource.h"
#include "engine/render/ModelResource.h"
#include "engine/resource/ResourceManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/render/ShaderSet.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/AnimationWriter.h"
#include "tools/EffectFileWriter.h"
#include "tools/MeshWriter.h"
#include "tools/ModelWriter.h"

using namespace platform;

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteWholeFile(path, bytes.data(), bytes.size());
}

void BM_UpdateAndDraw200Objects30Bones2Effects(benchmark::State& state) {
    std::string path = BenchFolder("gameobject");
    CreateFolders(path);
    MeshFile mesh;
    // One skinned grid part whose weights span the bones 0 through 29 of the animation below.
    mesh.parts.push_back(MakeSkinnedGridPart("BODY", 4, 8, 2, {0, 29}));
    WriteFile(path + "/BODY.DRM", WriteMeshFile(mesh));
    AnimationFile anim;
    anim.keyCount = 30;
    anim.length = 1;
    for (int b = 0; b < 30; ++b) {
        AnimationTrack t;
        t.name = "Bone" + std::to_string(b);
        // Each bone's parent is the one before it, so the 30 bones form a single chain with bone 0
        // at the root.
        t.parent = b - 1;
        for (uint32_t k = 0; k < anim.keyCount; ++k)
            t.keys.push_back(MakeAnimationKey({0.1f * static_cast<float>(k), 1, 0}, 0.05f * static_cast<float>(k)));
        anim.tracks.push_back(t);
    }
    WriteFile(path + "/WALK.DRA", WriteAnimationFile(anim));
    // The glow effect file has no layers, so the two effects per object cost their bookkeeping but
    // emit nothing.
    WriteFile(path + "/GLOW.DRE", WriteEffectFile(MakeEffectFile({})));
    ModelFile model;
    model.meshName = "BODY.DRM";
    model.animationName = "WALK.DRA";
    ModelEffect glow;
    glow.name = "GLOW.DRE";
    glow.attached = 1;
    glow.boneIndex = 3;
    // Two copies of the same effect, both attached to bone 3, give each object its two effects.
    model.effects = {glow, glow};
    model.actions = {MakeModelAction("WALK", 0, 1)};
    model.boundsMax = {1, 2, 1};
    WriteFile(path + "/HERO.DRC", WriteModelFile(model));

    CGfxRecordingDevice device;
    CBound<CResourceManager> rm(path);
    rm.SetDevice(&device);
    RegisterAnimationResources(rm);
    RegisterMeshResources(rm, nullptr);
    RegisterModelResources(rm);
    RegisterEffectResources(rm);
    CBound<CEffectManager> effects;
    CBound<CRibbonManager> ribbons;
    CBound<CShaderSet> shaders(&device);  // not loaded, as with the skin switched off
    std::vector<std::unique_ptr<CGameObject>> objects;
    for (int i = 0; i < 200; ++i) {
        auto* hero = static_cast<CModelResource*>(rm.GetResource("HERO.DRC", RES_MODEL, nullptr, 1));
        if (!hero) {
            state.SkipWithError("the model did not load");
            return;
        }
        objects.push_back(std::make_unique<CGameObject>());
        objects.back()->Init(0, Vec3(static_cast<float>(i), 0, 0), nullptr, hero, 0, 0, 1.0f);
        // Without SO_VISIBLE the objects would not count as visible when Render is called below.
        objects.back()->flags |= SO_VISIBLE;
    }
    for (auto _ : state) {
        // All 200 objects are updated before any is drawn, then effects are drawn once per frame.
        for (auto& object : objects) object->Update(0.016f);
        for (auto& object : objects) object->Render();
        effects.DrawEffects(0);
        // Clears the recorded calls each frame, so the log does not grow across iterations.
        device.ClearLog();
    }
    // Items are objects, so the reported rate is objects updated and drawn per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_UpdateAndDraw200Objects30Bones2Effects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
