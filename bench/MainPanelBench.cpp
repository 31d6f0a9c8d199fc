// The play screen's main panel: its per-frame update with the statistics
// rebuilt, the whole panel drawn on the recording device, its texts drawn on
// the headless GL device, and the minimap with many object marks.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/HudMatch.h"
#include "engine/text/FontFileLocator.h"
#include "engine/text/FontList.h"
#include "engine/text/TextRunCache.h"
#include "engine/text/ZEMFTFontTexture.h"
#include "platform/GfxGlDevice.h"
#include "screens/game/PlayMainPanel.h"
#include "ui/UiFreeTypeFont.h"

namespace {

// The panel of the sample match, showing the hero.
struct PanelMatch : HudMatch {
    CPlayMainPanel* panel = nullptr;

    PanelMatch() {
        panel = screen ? screen->Hud().MainPanel() : nullptr;
        if (panel) panel->Refresh(hero);
    }
};

void BM_MainPanelUpdateWithStatistics(benchmark::State& state) {
    PanelMatch match;
    if (!match.panel) {
        state.SkipWithError("the panel did not load");
        return;
    }
    for (auto _ : state) {
        // Past the statistics interval: every frame rebuilds them.
        match.panel->Update(CPlayMainPanel::kStatInterval * 2);
    }
}
BENCHMARK(BM_MainPanelUpdateWithStatistics)->Unit(benchmark::kMicrosecond);

void BM_MainPanelRender(benchmark::State& state) {
    PanelMatch match;
    if (!match.panel) {
        state.SkipWithError("the panel did not load");
        return;
    }
    match.panel->Update(CPlayMainPanel::kStatInterval * 2);
    for (auto _ : state) {
        match.panel->Render();
        match.device.ClearLog();
    }
}
BENCHMARK(BM_MainPanelRender)->Unit(benchmark::kMicrosecond);

// The sample folder's three fonts (size, outline, emboldening, gaps, as its
// GAMEINFO.DAT lists them) drawing on the headless GL device. A base of the
// match below, so that they exist before its screen loads its controls.
struct GlFonts {
    std::unique_ptr<platform::CGfxGlDevice> gl;
    CBound<CFontList> fonts;
    std::vector<std::unique_ptr<CUiFreeTypeFont>> uiFonts;

    GlFonts() {
        platform::GfxPresentParameters params;
        params.backBufferWidth = 1024;
        params.backBufferHeight = 768;
        gl = platform::CGfxGlDevice::CreateHeadless(params);
        if (!gl || !fonts.Textures().CreateTextTextures(gl.get())) return;
        struct Keys {
            int32_t size, outline;
            float bold1, bold2;
            int32_t gapNarrow;
        };
        for (const Keys& k : {Keys{9, 0, 0.0f, 0.0f, 0}, Keys{10, 1, 0.5f, 0.0f, 0}, Keys{14, 1, 1.0f, 0.5f, 1}}) {
            FontFile file;
            auto font = std::make_unique<CFreeTypeFont>();
            if (!CFontFileLocator().Locate("NanumGothic.ttf", 0, &file) ||
                !font->Create(k.outline, k.size, std::move(file), k.bold1, k.bold2, k.gapNarrow, 0, 1, 1))
                return;
            uiFonts.push_back(std::make_unique<CUiFreeTypeFont>(fonts.Add(std::move(font))));
        }
    }
    bool Ok() const { return uiFonts.size() == 3; }
};

// The panel of the sample match with its texts on the GL device and the rest
// on the recording device, its log off.
struct GlTextPanelMatch : GlFonts, HudMatch {
    CPlayMainPanel* panel = nullptr;

    GlTextPanelMatch()
        : HudMatch([this](CMatch&) {
              for (auto& f : uiFonts) ui.AddFont(f.get());
          }) {
        panel = screen ? screen->Hud().MainPanel() : nullptr;
        if (panel) panel->Refresh(hero);
        device.SetLogging(false);
    }
    ~GlTextPanelMatch() {
        screen.reset();
        ui.ClearFonts();
    }
};

// The panel's texts, unchanged from frame to frame, drawn on the headless GL
// device. Each frame ends with glFinish so that the driver's share of the
// work is inside the clock; the target is not cleared, which would cost the
// driver more than the texts. With keepRuns false, the fonts keep no run from
// one draw to the next: every text is rasterised and uploaded again in every
// frame, as it was before texts were kept, which is what the kept runs are
// measured against on the same machine at the same moment.
struct PanelTextFrames {
    GlTextPanelMatch match;

    // Empty when the stage is ready, else what is missing.
    const char* SetUp() {
        if (!match.Ok()) return "no headless GL device or no font";
        if (!match.panel) return "the panel did not load";
        platform::CGfxGlDevice& gl = *match.gl;
        gl.SetRenderState(platform::RS_LIGHTING, 0);
        gl.SetRenderState(platform::RS_ZENABLE, 0);
        gl.SetRenderState(platform::RS_CULLMODE, platform::CULL_NONE);
        match.panel->Update(CPlayMainPanel::kStatInterval * 2);
        return "";
    }
    void KeepRuns(bool keep) {
        CTextRunCache& runs = match.fonts.Textures().Runs();
        if (keep) {
            runs.SetLimits(CTextRunCache::kDefaultBytes, CTextRunCache::kDefaultRuns);
        } else {
            // The bounds hold for runs added from now on: the kept ones go first.
            runs.SetLimits(CTextRunCache::kDefaultBytes, 1);
            runs.Clear();
        }
    }
    void Frame() {
        match.gl->BeginScene();
        match.panel->Render();
        match.gl->EndScene();
        glFinish();
    }
};

// Reports the texture uploads a frame asks of the device and the draws it
// sends to GL.
void PanelTextsOnGl(benchmark::State& state, bool keepRuns) {
    PanelTextFrames frames;
    if (const char* missing = frames.SetUp(); *missing) return state.SkipWithError(missing);
    platform::CGfxGlDevice& gl = *frames.match.gl;
    if (!keepRuns) frames.KeepRuns(false);
    frames.Frame();
    const uint64_t uploads = gl.TextureUploads(), texels = gl.UploadedTexels(), draws = gl.GlDraws();
    for (auto _ : state) frames.Frame();
    const auto n = static_cast<double>(state.iterations());
    state.counters["texture_uploads"] = static_cast<double>(gl.TextureUploads() - uploads) / n;
    state.counters["uploaded_texels"] = static_cast<double>(gl.UploadedTexels() - texels) / n;
    state.counters["gl_draws"] = static_cast<double>(gl.GlDraws() - draws) / n;
}
void BM_MainPanelTextsOnGl(benchmark::State& state) { PanelTextsOnGl(state, true); }
BENCHMARK(BM_MainPanelTextsOnGl)->Unit(benchmark::kMicrosecond);
void BM_MainPanelTextsOnGlEveryRunAgain(benchmark::State& state) { PanelTextsOnGl(state, false); }
BENCHMARK(BM_MainPanelTextsOnGlEveryRunAgain)->Unit(benchmark::kMicrosecond);

// The kept runs against every run again on one panel, taking turns in rounds
// of 20 frames (MeasurePaired); a turn's first frame, which fills or empties
// the cache, is not timed. Figures: the medians of the rounds' ratios on the
// process's CPU (the driver's threads included) and on the drawing thread's.
void BM_MainPanelTextsOnGlPaired(benchmark::State& state) {
    PanelTextFrames frames;
    if (const char* missing = frames.SetUp(); *missing) return state.SkipWithError(missing);
    const int count = static_cast<int>(BenchIterations(20));
    auto turn = [&](bool keep, double (*clock)()) {
        return [&frames, count, keep, clock] {
            frames.KeepRuns(keep);
            frames.Frame();
            const double t0 = clock();
            for (int i = 0; i < count; ++i) frames.Frame();
            return clock() - t0;
        };
    };
    const int rounds = static_cast<int>(BenchIterations(15));
    for (auto _ : state) {
        const PairedSpeed process =
            MeasurePaired(rounds, turn(true, ProcessCpuSeconds), turn(false, ProcessCpuSeconds));
        const PairedSpeed thread = MeasurePaired(rounds, turn(true, ThreadCpuSeconds), turn(false, ThreadCpuSeconds));
        state.counters["ratio"] = process.speed;
        state.counters["thread_ratio"] = thread.speed;
        state.counters["kept_cpu_us"] = 1e6 * process.oursSeconds / count;
        state.counters["every_run_again_cpu_us"] = 1e6 * process.baselineSeconds / count;
    }
}
BENCHMARK(BM_MainPanelTextsOnGlPaired)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MinimapWith500Marks(benchmark::State& state) {
    PanelMatch match;
    if (!match.panel) {
        state.SkipWithError("the panel did not load");
        return;
    }
    CZEMMap& map = *match.harness.machine(0).map;
    map.SetDevice(&match.device);
    if (!map.CreateDeviceObjects()) {
        state.SkipWithError("the map's device objects");
        return;
    }
    // Units of both sides spread over the map, each a mark.
    const int marks = BenchScale(500, 50);
    const float side = map.terrain.worldWidth() > 100 ? map.terrain.worldWidth() : 1000.0f;
    std::mt19937 random(500);
    std::uniform_real_distribution<float> place(20, side - 20);
    for (int i = 0; i < marks; ++i)
        match.harness.SpawnUnit("Creep", {place(random), 0, place(random)}, 24 + i % 2, i % 2);
    match.harness.machine(0).map->objects.fogOfWar = 1;
    const uint32_t before = match.device.DrawCount();
    for (auto _ : state) {
        match.panel->minimap.Render();
        match.panel->sight.Render();
        state.PauseTiming();
        match.device.ClearLog();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] =
        static_cast<double>(match.device.DrawCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MinimapWith500Marks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
