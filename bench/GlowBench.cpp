// The glow's four passes at 1024 x 768 on the headless GL device, on two
// scenes: a white square of 200 x 150 pixels on black, and white
// squares spread over the whole screen, whose glow reaches every tile of the
// blur and the add (the most they can cost). Figures: the time a frame and the
// process's CPU a frame (the driver's threads draw), the first target 15 ms
// a frame. The figures are the passes' alone: each frame's scene is drawn
// and finished before the clock runs again (the squares all over the screen,
// one clear each, cost the driver a third or more of what the passes do), and
// the passes end with a present and with the driver finished, so that all
// their drawing falls inside. The scene's CPU is a figure of its own. One
// frame is drawn before the clock starts: the driver compiles the shaders and
// makes the targets on first use, which is start-up, not the steady frame the
// target is about.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "engine/render/ZEMGauss.h"
#include "platform/GfxGlDevice.h"
#include "tools/StandardEffects.h"

using namespace platform;

namespace {

void GlowFourPasses(benchmark::State& state, bool allOver) {
    GfxPresentParameters pp;
    pp.backBufferWidth = 1024;
    pp.backBufferHeight = 768;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = FMT_D24S8;
    auto device = CGfxGlDevice::CreateHeadless(pp);
    if (!device) {
        state.SkipWithError("no headless GL device");
        return;
    }
    std::vector<uint8_t> bytes = GaussEffectFile();
    CGfxEffect* effect = nullptr;
    if (CreateEffect(device.get(), bytes.data(), bytes.size(), &effect) != GFX_OK) {
        state.SkipWithError("the glow effect did not build");
        return;
    }
    {
        CZEMGauss glow(device.get());
        glow.SetSize(1024, 768, 0.25f);
        if (!glow.Create(effect, FMT_A8R8G8B8)) state.SkipWithError("no glow targets");
        std::vector<GfxRect> squares{{400, 300, 600, 450}};
        if (allOver) {
            squares.clear();
            for (int32_t y = 16; y < 768; y += 64)
                for (int32_t x = 16; x < 1024; x += 64) squares.push_back({x, y, x + 16, y + 16});
        }
        auto scene = [&] {
            device->SetRenderTarget(0, glow.Surface(0));
            device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->Clear(static_cast<uint32_t>(squares.size()), squares.data(), CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
            glFinish();
        };
        auto passes = [&] {
            glow.Render();
            device->Present();
            glFinish();
        };
        scene();
        passes();
        double passesCpu = 0, sceneCpu = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const double t0 = ProcessCpuSeconds();
            scene();
            const double t1 = ProcessCpuSeconds();
            state.ResumeTiming();
            passes();
            passesCpu += ProcessCpuSeconds() - t1;
            sceneCpu += t1 - t0;
        }
        // The driver's own threads draw: the process's CPU, all threads, per frame.
        const auto frames = static_cast<double>(state.iterations());
        state.counters["process_cpu_ms"] = 1000.0 * passesCpu / frames;
        state.counters["scene_cpu_ms"] = 1000.0 * sceneCpu / frames;
        glow.Release();
    }
    GfxRelease(effect);
}
void BM_GlowFourPasses1024x768(benchmark::State& state) { GlowFourPasses(state, false); }
BENCHMARK(BM_GlowFourPasses1024x768)->Unit(benchmark::kMillisecond);
void BM_GlowFourPasses1024x768GlowingAllOver(benchmark::State& state) { GlowFourPasses(state, true); }
BENCHMARK(BM_GlowFourPasses1024x768GlowingAllOver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
