// The lobby's hero preview on the headless GL device at 1024 x 768: the
// pass into the preview's own target against drawing the same backdrop and
// hero straight into the back buffer, in the same run. Target: the pass
// costs at most 1.2 times the straight drawing. Each frame ends with a
// present, so that the drawing is finished before the clock stops. The
// target is judged on the two taking turns in one run (the paired figure):
// run one after the other, the ratio swung with the machine's load.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "platform/GfxGlDevice.h"
#include "screens/lobby/HeroPreview.h"
#include "tests/fixtures/SampleResources.h"
#include "tools/HeadlessWorldServices.h"
#include "tools/SampleGameFolder.h"

using namespace platform;

namespace {

const Vec3 kEye{0, 8.0f, -25.0f};
const Vec3 kTarget{0, 5.0f, 0};

// A settled preview of the sample hero on its backdrop, on a device of its own.
struct PreviewScene {
    PreviewScene() {
        GfxPresentParameters pp;
        pp.backBufferWidth = 1024;
        pp.backBufferHeight = 768;
        pp.enableAutoDepthStencil = 1;
        pp.autoDepthStencilFormat = FMT_D24S8;
        device = CGfxGlDevice::CreateHeadless(pp);
        if (!device) return;
        states.SetDevice(device.get());
        const std::string folder = BenchFolder("HeroPreview");
        if (MakeSampleGameFolder(folder) != 1) return;
        resources = MakeSampleResources(folder, device.get());
        if (!resources) return;
        preview = std::make_unique<CHeroPreview>(Vec3{0, 0, 30.0f}, kTarget);
        if (!preview->SetUp({"UI_CHA_SELECT_V_BG.DRC"}) || !preview->LoadModel("SAMPLE.DRC", kEye, kTarget)) return;
        for (int i = 0; i < 3; ++i) preview->Update(1.0f, false);
        ready = true;
    }
    ~PreviewScene() {
        preview.reset();
        resources.reset();
    }
    void BeginFrame() {
        device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        device->BeginScene();
    }
    void EndFrame() {
        device->EndScene();
        device->Present();
    }

    CBound<CErrorReport> report;
    CBound<CMessageTable> messages;
    CBound<CRenderStateCache> states;
    CHeadlessWorldServices world;
    CBound<CShaderSet> shaders{nullptr};  // not loaded, as with the skin switched off
    std::unique_ptr<CGfxGlDevice> device;
    std::unique_ptr<CBound<CResourceManager>> resources;
    std::unique_ptr<CHeroPreview> preview;
    bool ready = false;
};

bool Ready(const PreviewScene& scene, benchmark::State& state) {
    if (!scene.ready) state.SkipWithError(scene.device ? "the sample preview did not load" : "no headless GL device");
    return scene.ready;
}

// The backdrop and the hero drawn straight into the back buffer, a frame.
void StraightFrame(PreviewScene& scene) {
    CGfxDevice& device = *scene.device;
    const Matrix view = scene.preview->View().ViewMatrix();
    const Matrix& projection = scene.preview->View().Camera().projection;
    scene.BeginFrame();
    device.SetTransform(TS_VIEW, &view);
    device.SetTransform(TS_PROJECTION, &projection);
    SetRenderStateCached(device, RS_LIGHTING, 0);
    SetRenderStateCached(device, RS_ZENABLE, 0);
    scene.preview->Backdrop(0).Render();
    SetRenderStateCached(device, RS_ZENABLE, 1);
    scene.preview->Hero().Render();
    SetRenderStateCached(device, RS_LIGHTING, 1);
    scene.EndFrame();
}

// The preview's pass into its own target, a frame.
void PassFrame(PreviewScene& scene) {
    scene.BeginFrame();
    scene.preview->Render(nullptr);
    scene.EndFrame();
}

void BM_HeroPreviewStraight(benchmark::State& state) {
    PreviewScene scene;
    if (!Ready(scene, state)) return;
    for (auto _ : state) StraightFrame(scene);
}
BENCHMARK(BM_HeroPreviewStraight)->Unit(benchmark::kMicrosecond);

void BM_HeroPreviewPass(benchmark::State& state) {
    PreviewScene scene;
    if (!Ready(scene, state)) return;
    for (auto _ : state) PassFrame(scene);
}
BENCHMARK(BM_HeroPreviewPass)->Unit(benchmark::kMicrosecond);

// The two on one scene, taking turns in rounds of 20 frames (MeasurePaired),
// each on the process's CPU (the driver's threads draw): the pass's speed
// against the straight drawing as the median of the rounds' ratios.
void BM_HeroPreviewPassPaired(benchmark::State& state) {
    PreviewScene scene;
    if (!Ready(scene, state)) return;
    const int frames = static_cast<int>(BenchIterations(20));
    auto timed = [&](void (*frame)(PreviewScene&)) {
        // A present only hands the frame to the driver's threads: each turn
        // starts and ends with the driver finished, so that its drawing is all
        // its own and none of it falls into the other way's turn.
        return [&scene, frames, frame] {
            frame(scene);  // the other way's states and targets out of the way first
            glFinish();
            const double t0 = ProcessCpuSeconds();
            for (int i = 0; i < frames; ++i) frame(scene);
            glFinish();
            return ProcessCpuSeconds() - t0;
        };
    };
    for (auto _ : state) {
        const PairedSpeed paired = MeasurePaired(static_cast<int>(BenchIterations(15)), timed(PassFrame),
                                                 timed(StraightFrame));
        state.counters["ratio"] = paired.speed;
        state.counters["pass_cpu_us"] = 1e6 * paired.oursSeconds / frames;
        state.counters["straight_cpu_us"] = 1e6 * paired.baselineSeconds / frames;
    }
}
BENCHMARK(BM_HeroPreviewPassPaired)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
