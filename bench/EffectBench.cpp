// Effects and shots each frame. Targets: 2,000 live particles (10 instances of
// 4 layers of 50) updated and drawn on the recording device in at most 1 ms of
// processor time a frame, measured beside a naive per-frame Euler integration
// of the same number of particles; 500 flying projectiles updated in at most
// 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/EffectManager.h"
#include "engine/render/ShaderSet.h"
#include "engine/effects/EffectResource.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/DdsWriter.h"
#include "tools/EffectFileWriter.h"
#include "tests/fixtures/TestMatch.h"
#include "world/GameDataRegistry.h"
#include "world/ProjectileManager.h"
#include "world/SpatialTree.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/VisualRef.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

// Ten instances of four layers of 50 particles give the 2,000 particles of the target.
constexpr int kInstances = 10;
constexpr float kFrame = 0.016f;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteWholeFile(path, bytes.data(), bytes.size());
}

// A layer that keeps 50 particles alive: one a frame, each living 50 frames.
EffectFileLayer FiftyLayer() {
    EffectFileLayer layer = BillboardLayer("SPARK.DDS");
    layer.values.emissionDuration = 0;
    layer.values.emissionInterval = kFrame;
    // One particle is emitted each kFrame, and each lives 50.5 frames. The extra half frame keeps
    // the lifetime off an exact multiple of the step.
    layer.values.particleLife = 50.5f * kFrame;
    layer.values.billboard = 0;
    return layer;
}

void BM_Update2000ParticlesAndDraw(benchmark::State& state) {
    const std::string path = BenchFolder("effects");
    CreateFolders(path);
    // A 4 by 4 solid texture, enough for the layers to resolve their texture name.
    WriteFile(path + "/SPARK.DDS", CDdsWriter::Solid(FMT_A8R8G8B8, 4, 4, 0xFFFFFFFFu));
    WriteFile(path + "/FOUR.DRE",
              WriteEffectFile(MakeEffectFile({FiftyLayer(), FiftyLayer(), FiftyLayer(), FiftyLayer()})));
    CGfxRecordingDevice device;
    CBound<CRenderStateCache> states;
    states.SetDevice(&device);
    CBound<CResourceManager> rm(path);
    rm.SetDevice(&device);
    RegisterEffectResources(rm);
    CBound<CEffectManager> effects;
    CBound<CShaderSet> shaders(&device);  // not loaded, as with the skin switched off
    effects.CreateDeviceObjects();
    std::vector<CEffectInstance*> instances;
    for (int i = 0; i < kInstances; ++i) {
        // Each instance requests the same file name from the resource manager.
        CResource* fx = rm.GetResource("FOUR.DRE", RES_EFFECT, nullptr, 1);
        if (!fx) {
            state.SkipWithError("the effect did not load");
            return;
        }
        // Instances are placed one unit apart along x, at 0 through 9.
        instances.push_back(effects.CreateEffect(Vec3(static_cast<float>(i), 0, 0), fx, nullptr, -1,
                                                 Matrix::Identity(), 0, 0));
    }
    // 120 warm-up frames, more than twice the 50.5-frame particle life, so every layer reaches its
    // steady count before timing starts.
    for (int frame = 0; frame < 120; ++frame)
        for (CEffectInstance* fx : instances) fx->Update(kFrame);
    uint32_t particles = 0;
    for (auto _ : state) {
        // Reset each iteration, so the final counter reports only the last frame's total, which
        // should be 2,000.
        particles = 0;
        for (CEffectInstance* fx : instances) {
            fx->Update(kFrame);
            effects.QueueForDraw(fx);
            particles += fx->GetParticleCount();
        }
        effects.DrawEffects(0);
        // Clears the recording device's log each frame, so it does not grow across iterations.
        device.ClearLog();
    }
    state.counters["particles"] = particles;
    for (CEffectInstance* fx : instances) effects.ReleaseEffect(fx);
}
BENCHMARK(BM_Update2000ParticlesAndDraw)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

// The same number of particles moved by a plain Euler step and written as
// three coloured vertices each, with no emission, ageing or fade.
void BM_Naive2000ParticlesEuler(benchmark::State& state) {
    struct Particle {
        Vec3 position, velocity;
    };
    // Sized to match the effect benchmark: 10 × 4 × 50 = 2,000 particles.
    std::vector<Particle> particles(kInstances * 4 * 50);
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i] = {Vec3(static_cast<float>(i % 50), 0, 0), Vec3(0.1f, 3.0f, 0.2f)};
    // Three vertices of six floats each (position and a three-float colour) per particle: 2,000 ×
    // 18 = 36,000 floats.
    std::vector<float> vertices(particles.size() * 3 * 6);
    const Vec3 gravity(0, -9.8f, 0);
    for (auto _ : state) {
        float* out = vertices.data();
        for (Particle& p : particles) {
            // Velocity is updated before position, so each position step already uses this frame's
            // gravity.
            p.velocity += gravity * kFrame;
            p.position += p.velocity * kFrame;
            for (int k = 0; k < 3; ++k) {
                *out++ = p.position.x + 0.5f * static_cast<float>(k);
                *out++ = p.position.y;
                *out++ = p.position.z;
                *out++ = 1.0f;
                *out++ = 0;
                *out++ = 0;
            }
        }
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_Naive2000ParticlesEuler)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

void BM_Update500Projectiles(benchmark::State& state) {
    CBound<CGameDataRegistry> registry;
    TestMatch match;
    match.map.tree.Build(3, 2000, 2000, -100, 100);
    CWorldObjectManager& world = match.map.objects;
    auto& record = registry.AddNamed(std::make_unique<CUnitData>(), "Archer");
    auto* shooter = static_cast<CUnit*>(world.CreateObject(0));
    // Both InitFromRecord and RegisterObject must return 1, or the benchmark stops before any shot
    // is launched.
    if (!shooter || shooter->InitFromRecord({100, 0, 100}, &record, 1, 0, 1) != 1 ||
        world.RegisterObject(shooter, -1, 1, 0) != 1) {
        state.SkipWithError("the shooter was not made");
        return;
    }
    VisualRef shot;
    const float speed = 10.0f;
    // The speed goes into refWord1 as the raw bits of the float 10.0, copied with memcpy rather
    // than converted.
    std::memcpy(&shot.refWord1, &speed, 4);
    CProjectileManager& projectiles = match.match.Shots();
    auto topUp = [&] {
        // Launches only as many shots as are missing from 500, aimed at x from 100 to 199 along
        // the line z = 240.
        for (size_t i = projectiles.Live().size(); i < 500; ++i)
            projectiles.Launch(shooter, &shot, nullptr, {100.0f + static_cast<float>(i % 100), 0, 240}, -1, 0);
    };
    topUp();
    for (auto _ : state) {
        projectiles.Update(kFrame);
        // Refilling is left out of the timing, so each measured step updates a full set of 500
        // projectiles.
        state.PauseTiming();
        topUp();
        state.ResumeTiming();
    }
    projectiles.Clear();
}
BENCHMARK(BM_Update500Projectiles)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

}  // namespace

BENCHMARK_MAIN();
