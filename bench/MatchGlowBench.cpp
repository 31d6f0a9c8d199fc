// The glow's share of a match frame: the whole client (the application
// object, its screens and the GL device, headless on the software renderer)
// plays the single-play match on the sample map, and frames with the glow on
// take turns with frames with it off (the player's blur option, as the
// options set it), in 161 rounds of turns of 5 frames (MeasurePaired) on the
// process's CPU, the driver's rasteriser threads included. Figure: the glow's
// share of a frame with it, 1 - off / on, median of the rounds, with the
// quartiles of the rounds' shares beside; target at most 0.2 on two cores.
// The program keeps itself to two of the cores it may use, with as many
// rasteriser threads, whatever the machine: on all of a big machine's cores
// the driver's threads wait and wake at random, and the share wandered from
// 0.14 to 0.26 between runs at rest. Each turn's first frame,
// which makes or lets go the glow's targets, is not timed, and each turn ends
// when the driver has finished its drawing.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "bench/BenchSupport.h"
#include "engine/core/NameHash.h"
#include "engine/render/RenderStateCache.h"
#include "platform/File.h"
#include "platform/GfxGlDevice.h"
#include "platform/GfxSystem.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/ScriptedInput.h"
#include "platform/Window.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleMap.h"
#include "ui/Screen.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObjectManager.h"

namespace {

void PrepareFolder() {
    static const std::string path = [] {
        std::string folder = ::BenchFolder("match-glow");
        MakeSampleGameFolder(folder);
        return folder;
    }();
    UseGameFolderWindowed(path);
}

// The client from the loading screen into the match's play, the local hero a
// Knight in slot 0; null with the reason in *failure.
std::unique_ptr<CGameApp> StartMatch(platform::ScriptedInput** input, std::string* failure) {
    PrepareFolder();
    CLoadingScreen* loading = nullptr;
    auto app = std::make_unique<CGameApp>("go");
    app->SetSystemFigures({1u << 20, 3000, 1u << 18});
    app->SetWindowMaker([](const std::string&, int w, int h, bool windowed, std::string*) {
        return std::unique_ptr<platform::CWindow>(new platform::CTestWindow(w, h, windowed));
    });
    app->SetSystemMaker([]() -> std::unique_ptr<platform::CGfxSystem> {
        return std::make_unique<platform::CGfxGlSystem>();
    });
    app->SetInputMaker([input](platform::CWindow*) {
        auto made = std::make_unique<platform::ScriptedInput>();
        *input = made.get();
        return made;
    });
    app->SetFirstScreenMaker(
        [&loading, &app](IScreenHost& host) { return loading = new CLoadingScreen(host, app->Match()); });
    app->Session().mapFile = kSampleMap;
    app->Session().nickname = "Player";
    app->Match().World().gameMode = GameMode::SinglePlay;
    app->Match().World().online = 0;
    app->Match().World().SetLocalSlot(0);
    app->Session().slots[0].heroId = NameHash("Knight");
    if (!app->CreateApp() || !g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock)) {
        *failure = "the client did not start";
        return nullptr;
    }
    for (int i = 0; i < 20000 && loading->Phase() != CLoadingScreen::PHASE_LOADED && !app->IsQuitting(); ++i)
        app->RenderStep();
    if (loading->Phase() != CLoadingScreen::PHASE_LOADED) {
        *failure = "the match did not load";
        return nullptr;
    }
    // A single-play match starts on the space key.
    (*input)->SetCursor(512, 384);
    (*input)->SetKey(platform::DIK_SPACE, true);
    app->RenderStep();
    (*input)->SetKey(platform::DIK_SPACE, false);
    for (int i = 0; i < 2000 && !dynamic_cast<CPlayScreen*>(app->Screens().Current()); ++i) app->RenderStep();
    if (!dynamic_cast<CPlayScreen*>(app->Screens().Current())) {
        *failure = "the play screen did not come";
        return nullptr;
    }
    // Past the fade-in.
    for (int i = 0; i < BenchScale(120, 5); ++i) app->RenderStep();
    return app;
}

void BM_MatchGlowShare(benchmark::State& state) {
    platform::ScriptedInput* input = nullptr;
    std::string failure;
    std::unique_ptr<CGameApp> app = StartMatch(&input, &failure);
    if (!app) {
        return state.SkipWithError(failure.c_str());
    }
    app->Shaders().SetGlowOn(true);
    app->UpdateGlowTargets();
    if (!app->Glow().Ready()) {
        return state.SkipWithError("the glow's targets were not made");
    }
    // Many short turns rather than a few long ones: a change in what the
    // rest of the machine does then falls on both sides of more rounds.
    const int frames = static_cast<int>(BenchIterations(5));
    const int rounds = static_cast<int>(BenchIterations(161));
    auto turn = [&](bool glowOn) {
        return [&app, frames, glowOn] {
            app->Shaders().SetGlowOn(glowOn);
            app->UpdateGlowTargets();
            app->RenderStep();
            glFinish();
            const double t0 = ProcessCpuSeconds();
            for (int i = 0; i < frames; ++i) app->RenderStep();
            glFinish();
            return ProcessCpuSeconds() - t0;
        };
    };
    for (auto _ : state) {
        const PairedSpeed paired = MeasurePaired(rounds, turn(true), turn(false));
        // How far the rounds scatter: the quartiles of their shares.
        state.counters["glow_share_q1"] = 1 - paired.speedUpperQuartile;
        state.counters["glow_share_q3"] = 1 - paired.speedLowerQuartile;
        // speed is off's time over on's: the glow's share of a frame with it is what is left.
        state.counters["glow_share"] = 1 - paired.speed;
        state.counters["glow_on_cpu_ms"] = 1e3 * paired.oursSeconds / frames;
        state.counters["glow_off_cpu_ms"] = 1e3 * paired.baselineSeconds / frames;
    }
    app.reset();
}
BENCHMARK(BM_MatchGlowShare)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Two cores of those this process may use, and the software renderer's
// threads as many, before the driver is loaded.
void KeepToTwoCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    if (taken > 0) sched_setaffinity(0, sizeof two, &two);
    setenv("LP_NUM_THREADS", "2", 0);
}

}  // namespace

int main(int argc, char** argv) {
    KeepToTwoCores();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
