// A whole match's memory: 30 minutes of a scripted match on the sample map as
// the loading screen leaves it (the map's units, triggers, weather and fog;
// no lords, see below), played as the client plays it: the play screen's update and render
// with its HUD, every frame of 33 ms, on devices that count their draws and
// keep nothing of them. Every 30 s each side's army is filled up again to its
// strength and ordered at the other end, so that units walk, fight and die to
// the end while their number stays bounded. Figures: the resident memory
// after two minutes of warm-up and at the end, and the growth between them
// (target at most 2 MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/text/FontList.h"
#include "engine/text/FreeTypeFont.h"
#include "platform/Clock.h"
#include "platform/GfxRecordingDevice.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/StubTexture.h"
#include "tests/ui/RecordingScreenHost.h"
#include "tools/HeadlessGameData.h"
#include "tools/WorldHarness.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "ui/UiFreeTypeFont.h"
#include "world/MapScenario.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

std::unique_ptr<CFreeTypeFont> MakeFont(int32_t size) {
    FontFile file;
    auto font = std::make_unique<CFreeTypeFont>();
    if (!CFontFileLocator().Locate("NanumGothic.ttf", 0, &file) ||
        !font->Create(CFreeTypeFont::OUTLINE_FULL, size, std::move(file), 0, 0, 0, 0, 1, 1))
        return nullptr;
    return font;
}

uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

struct MemoryMatch {
    CWorldHarness harness{1, 0, "", CWorldHarness::World::AsLoaded};
    platform::CGfxRecordingDevice device;
    CRenderStateCache cache;
    CRecordingScreenHost host;
    // The client's own fonts: every text of the HUD is laid out, rasterised and drawn.
    CFontList fontList;
    std::vector<std::unique_ptr<CUiFreeTypeFont>> fonts;
    CPlayCamera camera;
    std::unique_ptr<CPlayScreen> screen;

    MemoryMatch() {
        if (!harness.ok()) return;
        harness.MakeCurrent(0);
        RegisterLayoutResource(*g_pResourceManager);
        RegisterUiControls();
        RegisterStubTextures(*g_pResourceManager);
        cache.SetDevice(&device);
        host.ui.SetDevice(&device);
        fontList.Textures().CreateTextTextures(&device);
        for (int32_t size : {12, 14, 18}) {
            CFreeTypeFont* font = fontList.Add(MakeFont(size));
            if (!font) return;
            fonts.push_back(std::make_unique<CUiFreeTypeFont>(font));
            host.ui.AddFont(fonts.back().get());
        }
        host.options.showUnitHP = 1;
        // The sample map's lords are stand-ins that fall to one blow, and a
        // lord's fall ends the match: this one runs without them.
        harness.machine(0).map->scenario.Lords().lordTime = 0;
        harness.SpawnHero("Knight", 0);
        CWorldObjectManager& world = harness.machine(0).map->objects;
        world.slotOccupied[0] = true;
        world.gameMode = 1;
        camera.SetLookAt({160, 420, -120}, {160, 0, 160}, CPlayScreen::kFieldOfView);
        camera.SetProjection(1024, 768);
        camera.view = platform::MatrixLookAtLH(camera.eye, camera.target, camera.up);
        PlayContext context;
        context.ground = harness.machine(0).map.get();
        context.match = harness.machine(0).match.get();
        context.camera = &camera;
        screen = std::make_unique<CPlayScreen>(context);
    }
    ~MemoryMatch() {
        screen.reset();
        host.ui.ClearFonts();
    }
};

void BM_MatchMemory30Minutes(benchmark::State& state) {
    MemoryMatch m;
    if (!m.screen) {
        state.SkipWithError(m.harness.ok() ? "no font" : m.harness.Error().c_str());
        return;
    }
    platform::SetClockSource(&Now);
    // Neither the screen's device nor the one the game data's meshes draw
    // on keeps a line of text per call.
    m.device.SetLogging(false);
    m.harness.Folder().device.SetLogging(false);
    constexpr int kFrameMs = 33;
    constexpr int kWaveFrames = 30000 / kFrameMs;
    const int frames = BenchSmokeRun() ? 60 : 30 * 60000 / kFrameMs;
    const int warmUp = BenchSmokeRun() ? 30 : 2 * 60000 / kFrameMs;
    const int perWave = BenchScale(12, 2);
    double warm = 0, end = 0;
    std::vector<int32_t> red, blue;
    // Keeps the living of an army; how many it has lost.
    auto missing = [&m, perWave](std::vector<int32_t>& army) {
        std::erase_if(army, [&m](int32_t id) {
            const CUnit* u = m.harness.Unit(0, id);
            return !u || !u->alive;
        });
        return std::max(0, perWave - static_cast<int>(army.size()));
    };
    for (auto _ : state) {
        if (m.screen->Update() != SCREEN_RUNNING) return state.SkipWithError("the play screen did not start");
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % kWaveFrames == 0) {
                std::vector<int32_t> newRed, newBlue;
                m.harness.SpawnArmies(missing(red), &newRed, nullptr);
                m.harness.SpawnArmies(missing(blue), nullptr, &newBlue);
                red.insert(red.end(), newRed.begin(), newRed.end());
                blue.insert(blue.end(), newBlue.begin(), newBlue.end());
                m.harness.OrderArmies(red, blue);
            }
            g_now += kFrameMs;
            m.screen->Update();
            m.screen->Render();
            if (frame == warmUp) warm = ResidentMb();
        }
        end = ResidentMb();
    }
    platform::SetClockSource(nullptr);
    state.counters["resident_warm_mb"] = warm;
    state.counters["resident_end_mb"] = end;
    state.counters["growth_mb"] = end - warm;
    state.counters["objects_end"] = static_cast<double>(m.harness.machine(0).map->objects.Objects().size());
}
BENCHMARK(BM_MatchMemory30Minutes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
