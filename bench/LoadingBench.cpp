// The loading screen of a single-play match on the sample map with a hero in
// each of the twelve positions, headless (recording device, test window), as
// a player meets it: the client has shown the lobby's side (the login screen
// stands for it: its layout, texts and fade drawn for a while), and the
// loading screen takes over from it within a frame. Measured from that frame
// (the lobby's screen going, the loading screen's set-up and first frame) to
// the job's end, while the main thread keeps running frames. Targets: the
// job under 1 s; the longest frame (update and render) meanwhile under 2 ms,
// in wall time and in the main thread's CPU time (the figure a shared
// machine leaves repeatable), each the median over the loads. The same on the GL device (headless, software
// renderer), whose texture uploads are made on the thread that draws, with
// the uploads those frames make.
// Then the hand-over to the match, timed apart from the job: the player
// starts at once, the loading screen fades out (the frames where it sends
// the match's textures ahead) and the play screen plays its first frames:
// the longest fade-out frame, the play screen's first frame (the one the
// loading screen hands over in) with (GL) the texture images it sends, and
// the longest of the play screen's next frames, a match frame's own cost.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/BenchSupport.h"
#include "engine/core/NameHash.h"
#include "engine/render/RenderStateCache.h"
#include "platform/File.h"
#include "platform/GfxGlDevice.h"
#include "platform/GfxRecordingDevice.h"
#include "platform/GfxSystem.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/ScriptedInput.h"
#include "platform/Window.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleGameData.h"
#include "tools/SampleMap.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObjectManager.h"

namespace {

// The frames of the lobby's screen before the load: its fade in and more.
constexpr int kLobbyFrames = 120;
// The play screen's frames measured after it takes over.
constexpr int kPlayFrames = 5;

// Frames take their own time here: the loading screen's pause is left out.
class CBenchApp : public CGameApp {
public:
    using CGameApp::CGameApp;

protected:
    void Sleep(uint32_t) override {}
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void PrepareFolder() {
    static const std::string path = [] {
        std::string folder = ::BenchFolder("loading");
        MakeSampleGameFolder(folder);
        return folder;
    }();
    UseGameFolderWindowed(path);
}

void LoadTwelveHeroes(benchmark::State& state, bool onGl) {
    PrepareFolder();
    using Clock = std::chrono::steady_clock;
    // Each load's longest frame; the figures are the median load's, so that
    // one load that the shared machine held back does not stand for all.
    std::vector<double> longestFrameMs, longestFrameCpuMs;
    std::vector<double> waitingLongestCpuMs, playFirstFrameCpuMs, playLaterLongestCpuMs, playFirstFrameUploads;
    uint64_t uploads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CLoadingScreen* loading = nullptr;
        auto app = std::make_unique<CBenchApp>("go");
        app->SetSystemFigures({1u << 20, 3000, 1u << 18});
        app->SetWindowMaker([](const std::string&, int w, int h, bool windowed, std::string*) {
            return std::unique_ptr<platform::CWindow>(new platform::CTestWindow(w, h, windowed));
        });
        app->SetSystemMaker([onGl]() -> std::unique_ptr<platform::CGfxSystem> {
            if (onGl) return std::make_unique<platform::CGfxGlSystem>();
            return std::make_unique<platform::CGfxRecordingSystem>();
        });
        platform::ScriptedInput* input = nullptr;
        app->SetInputMaker([&input](platform::CWindow*) {
            auto made = std::make_unique<platform::ScriptedInput>();
            input = made.get();
            return made;
        });
        CMatch& match = app->Match();
        app->SetFirstScreenMaker([&match](IScreenHost& host) { return NewLoginScreen(host, match); });
        app->Session().mapFile = kSampleMap;
        app->Match().World().gameMode = GameMode::SinglePlay;
        for (CPlayerSlot& slot : app->Session().slots) slot.heroId = NameHash("Knight");
        if (!app->CreateApp() || !g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock) ||
            !g_pPlayResources->Load()) {
            state.SkipWithError("the client did not start");
            break;
        }
        // The device keeps no line of text a call: its log, grown to megabytes
        // and copied whole when it doubled, was the longest frames' own cost.
        if (auto* device = dynamic_cast<platform::CGfxRecordingDevice*>(GetDevice())) device->SetLogging(false);
        // The lobby's side on the screen for a while: its pages of text and
        // the device's programs for them are made before the match's load.
        for (int frame = 0; frame < kLobbyFrames && !app->IsQuitting(); ++frame) app->RenderStep();
        auto* gl = dynamic_cast<platform::CGfxGlDevice*>(GetDevice());
        const uint64_t uploadsBefore = gl ? gl->TextureUploads() : 0;
        CALLGRIND_DUMP_STATS_AT("before the load");
        state.ResumeTiming();
        bool first = true;
        double longestMs = 0, longestCpuMs = 0;
        while (!app->IsQuitting() && (first || !loading->JobDone())) {
            const double startCpu = 1e3 * ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            if (first) {
                // The lobby's screen ends and the loading screen follows it in the same frame.
                app->Screens().ClearScreens();
                app->Screens().PushScreen(loading = new CLoadingScreen(*app, app->Match()));
                first = false;
            }
            app->RenderStep();
            // Under callgrind each frame of the load is a dump of its own, so
            // that the longest one can be read by itself.
            CALLGRIND_DUMP_STATS_AT("loading frame");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longestMs = std::max(longestMs, ms);
            longestCpuMs = std::max(longestCpuMs, 1e3 * ThreadCpuSeconds() - startCpu);
        }
        state.PauseTiming();
        longestFrameMs.push_back(longestMs);
        longestFrameCpuMs.push_back(longestCpuMs);
        if (gl) uploads += gl->TextureUploads() - uploadsBefore;
        // The hand-over: space at once, the fade-out, the play screen's first frames.
        double waitingCpuMs = 0, firstPlayCpuMs = 0, laterPlayCpuMs = 0;
        uint64_t firstPlayUploads = 0;
        int playFrames = 0, frames = 0;
        bool spaceDown = false;
        while (!app->IsQuitting() && playFrames < kPlayFrames && frames++ < 100000) {
            // Space goes down and up until the loading screen takes it.
            auto* waiting = dynamic_cast<CLoadingScreen*>(app->Screens().Current());
            spaceDown = !spaceDown && waiting && waiting->Phase() == CLoadingScreen::PHASE_LOADED;
            if (input) input->SetKey(platform::DIK_SPACE, spaceDown);
            const uint64_t uploadsAtStart = gl ? gl->TextureUploads() : 0;
            const double startCpu = 1e3 * ThreadCpuSeconds();
            app->RenderStep();
            const double cpuMs = 1e3 * ThreadCpuSeconds() - startCpu;
            // The play screen's first frame is the one the loading screen hands over in.
            const bool playing = dynamic_cast<CPlayScreen*>(app->Screens().Current()) != nullptr;
            CALLGRIND_DUMP_STATS_AT(!playing ? "waiting frame" : playFrames == 0 ? "first play frame" : "play frame");
            if (!playing) {
                waitingCpuMs = std::max(waitingCpuMs, cpuMs);
            } else if (playFrames++ == 0) {
                firstPlayCpuMs = cpuMs;
                firstPlayUploads = gl ? gl->TextureUploads() - uploadsAtStart : 0;
            } else {
                laterPlayCpuMs = std::max(laterPlayCpuMs, cpuMs);
            }
        }
        waitingLongestCpuMs.push_back(waitingCpuMs);
        playFirstFrameCpuMs.push_back(firstPlayCpuMs);
        playLaterLongestCpuMs.push_back(laterPlayCpuMs);
        playFirstFrameUploads.push_back(static_cast<double>(firstPlayUploads));
        const bool failed = app->IsQuitting() || playFrames < kPlayFrames;
        app.reset();
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError("the match did not load");
            break;
        }
    }
    state.counters["longest_frame_ms"] = Median(longestFrameMs);
    state.counters["longest_frame_cpu_ms"] = Median(longestFrameCpuMs);
    state.counters["waiting_longest_frame_cpu_ms"] = Median(waitingLongestCpuMs);
    state.counters["play_first_frame_cpu_ms"] = Median(playFirstFrameCpuMs);
    state.counters["play_later_longest_frame_cpu_ms"] = Median(playLaterLongestCpuMs);
    if (onGl) state.counters["play_first_frame_uploads"] = Median(playFirstFrameUploads);
    if (onGl)
        state.counters["texture_uploads"] = static_cast<double>(uploads) / static_cast<double>(state.iterations());
}

void BM_LoadingJobTwelveHeroes(benchmark::State& state) { LoadTwelveHeroes(state, false); }
BENCHMARK(BM_LoadingJobTwelveHeroes)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
void BM_LoadingJobTwelveHeroesOnGl(benchmark::State& state) { LoadTwelveHeroes(state, true); }
BENCHMARK(BM_LoadingJobTwelveHeroesOnGl)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}  // namespace

BENCHMARK_MAIN();
