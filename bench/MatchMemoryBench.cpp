// A whole match's memory: 30 minutes of a scripted match on the sample map as
// the loading screen leaves it (the map's units, triggers, weather and fog;
// no lords, see below), played as the client plays it: the play screen's update and render
// with its HUD, every frame of 33 ms, on devices that count their draws and
// keep nothing of them. Every 30 s each side's army is filled up again to its
// strength and ordered at the other end, so that units walk, fight and die to
// the end while their number stays bounded. Figures: the resident memory
// after two minutes of warm-up and at the end, and the growth between them
// (target at most 2 MB).
// Beside it, memory across matches: twenty practice matches in a row, each
// from the practice room's start through hero select, the loading screen, a
// minute of play to the match's end and back to the practice room, in the
// client itself (its own screens and main loop on the test window, the
// recording device and a stepped clock) against the local test server.
// Figures: the resident memory and the heap in use each time the practice
// room is back, and their growth a match after the second (target: none).
// It runs on the recording device and, as the client runs, in a real window
// on the GL device (Mesa's software renderer under an X server of its own);
// there the GL objects made for the client's resources that are still alive
// are counted too, and the resident memory once more after the allocator has
// given back what it holds free (what is ours against the allocator's slack).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include "app/GameApp.h"
#include "bench/BenchSupport.h"
#include "engine/core/NameHash.h"
#include "net/ServerAddress.h"
#include "platform/File.h"
#include "platform/GfxGlDevice.h"
#include "platform/GfxSystem.h"
#include "platform/Input.h"
#include "platform/MessageSink.h"
#include "platform/Registry.h"
#include "platform/ScriptedIme.h"
#include "platform/ScriptedInput.h"
#include "platform/Window.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayResources.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/HeroSelectWindow.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/lobby/LobbyWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "screens/lobby/WaitRoomWindow.h"
#include "tests/servers/LocalTestServer.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "world/GameDataRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/text/FontList.h"
#include "engine/text/FreeTypeFont.h"
#include "platform/Clock.h"
#include "platform/GfxRecordingDevice.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/RibbonManager.h"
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
    CBound<CPlayResources> playResources;
    platform::CGfxRecordingDevice device;
    CBound<CRenderStateCache> cache;
    CRecordingScreenHost host;
    // The client's own fonts: every text of the HUD is laid out, rasterised and drawn.
    CBound<CFontList> fontList;
    std::vector<std::unique_ptr<CUiFreeTypeFont>> fonts;
    CPlayCamera camera;
    std::unique_ptr<CPlayScreen> screen;

    MemoryMatch() {
        if (!harness.ok()) return;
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
        world.gameMode = GameMode::SinglePlay;
        camera.SetLookAt({160, 420, -120}, {160, 0, 160}, CMatchCameraControl::kFieldOfView);
        camera.SetProjection(1024, 768);
        camera.view = platform::MatrixLookAtLH(camera.eye, camera.target, camera.up);
        PlayContext context;
        context.ground = harness.machine(0).map.get();
        context.match = harness.machine(0).match.get();
        context.camera = &camera;
        screen = std::make_unique<CPlayScreen>(host, context);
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

// The client's main loop as the tests run it: frames take no real time, and
// each clock reading on the main thread is a 60 Hz frame later (a
// millisecond on the network's and loader's threads).
class CSeriesApp : public CGameApp {
public:
    using CGameApp::CGameApp;

protected:
    void Sleep(uint32_t) override {}
};

std::atomic<uint32_t> g_seriesNow{0};
std::thread::id g_seriesThread;
uint32_t SeriesNow() {
    const uint32_t step = std::this_thread::get_id() == g_seriesThread ? 16 : 1;
    return g_seriesNow.fetch_add(step) + step;
}

double HeapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// An X server for the process's real windows, started on first use and
// stopped when the program ends; false when none starts. A small window of
// its own stays open on it, as in the window tests: the video system and the
// GL driver stay loaded while the client's windows come and go (a driver
// unloaded mid-run leaves what it allocated to the leak check as unknown).
bool OwnXServer() {
    struct Server {
        pid_t pid = -1;
        int display = -1;
        platform::CWindow* kept = nullptr;
        Server() {
            display = StartXvfb(&pid);
            if (display < 0) return;
            ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
            std::string error;
            kept = platform::CreateSdlWindow("QOR", 64, 64, true, true, &error).release();
            if (!kept) display = -1;
        }
        ~Server() {
            if (pid <= 0) return;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    };
    static Server server;
    return server.display >= 0;
}

enum class SeriesDevice { Recording, Gl };

// The client in the sample game folder, on the lobby of the local test
// server, with the real screens' makers as the program installs them.
struct PracticeSeries {
    CLocalTestServer server{0, 0, 0, "127.0.0.1",
                            LocalRoomContent{{kSampleRoomMapKeys[0], kSampleRoomMapKeys[1]},
                                             {SampleFreeHeroIds(0), SampleFreeHeroIds(1)}}};
    std::unique_ptr<CSeriesApp> app;
    platform::ScriptedInput* input = nullptr;
    std::string error;

    explicit PracticeSeries(SeriesDevice kind) {
        static const std::string folder = [] {
            std::string path = ::BenchFolder("practice");
            MakeSampleGameFolder(path);
            return path;
        }();
        if (!server.Listening()) {
            error = server.Error();
            return;
        }
        if (kind == SeriesDevice::Gl && !OwnXServer()) {
            error = "no X server (Xvfb)";
            return;
        }
        // Sound plays into OpenAL Soft's silent output: no sound card is needed.
        setenv("ALSOFT_DRIVERS", "null", 0);
        UseGameFolderWindowed(folder);
        platform::TheRegistry().SetDword(kOptionsKeyPath, "Color32Bit", 1);
        platform::SetMessageHook([this](const std::string& title, const std::string& text) {
            if (error.empty()) error = title + ": " + text;
        });
        g_seriesThread = std::this_thread::get_id();
        platform::SetClockSource(&SeriesNow);
        SetLoginServerHostOverride("127.0.0.1");
        SetServerPortOverride(ServerKind::Login, server.LoginPort());
        SetServerPortOverride(ServerKind::Game, server.GamePort());
        SetServerPortOverride(ServerKind::Channel, server.ChannelPort());
        app = std::make_unique<CSeriesApp>("go");
        app->SetSystemFigures({1u << 20, 3000, 1u << 18});
        if (kind == SeriesDevice::Gl) {
            // The window and device the program makes; the tests' input method.
            app->SetWindowMaker([](const std::string& title, int w, int h, bool windowed, std::string* why) {
                return platform::CreateSdlWindow(title, w, h, windowed, true, why);
            });
            app->SetSystemMaker([] { return std::make_unique<platform::CGfxGlSystem>(); });
            app->SetImeMaker([](platform::CWindow*) { return std::make_unique<platform::ScriptedIme>(); });
        } else {
            app->SetWindowMaker([](const std::string&, int w, int h, bool windowed, std::string*) {
                return std::unique_ptr<platform::CWindow>(new platform::CTestWindow(w, h, windowed));
            });
            app->SetSystemMaker([] { return std::make_unique<platform::CGfxRecordingSystem>(); });
        }
        app->SetInputMaker([this](platform::CWindow*) {
            auto made = std::make_unique<platform::ScriptedInput>();
            input = made.get();
            return made;
        });
        // The lobby on the channel's connection, as the channel screen leaves it.
        app->SetFirstScreenMaker([this](IScreenHost& host) -> CScreen* {
            app->Session().accountId = "player";
            app->Session().nickname = "Hero";
            app->Session().ownEntry.SetNickname("Hero");
            app->Net().Connect("127.0.0.1", server.ChannelPort());
            return NewLobbyScreen(host, app->Match());
        });
        if (!app->CreateApp() || !g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock) || !g_pPlayResources->Load()) {
            if (error.empty()) error = "the client did not start";
            app.reset();
            return;
        }
        // The device keeps no line of text a call: the client's memory is measured.
        if (auto* device = dynamic_cast<platform::CGfxRecordingDevice*>(GetDevice())) device->SetLogging(false);
    }
    ~PracticeSeries() {
        app.reset();
        platform::SetClockSource(nullptr);
        platform::SetMessageHook(nullptr);
        for (ServerKind kind : {ServerKind::Login, ServerKind::Game, ServerKind::Channel})
            SetServerPortOverride(kind, 0);
        SetLoginServerHostOverride("");
    }

    template <typename T>
    T* CurrentAs() {
        return dynamic_cast<T*>(app->Screens().Current());
    }
    // Frames until the condition holds; false after the frames (the local
    // server answers on its own threads: a real-time bound as well).
    bool RunUntil(const std::function<bool()>& done, int frames = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int i = 0;; ++i) {
            if (done()) return true;
            if (app->IsQuitting() || (i >= frames && std::chrono::steady_clock::now() >= end)) return false;
            app->RenderStep();
        }
    }
    void Key(uint8_t key) {
        input->SetKey(key, true);
        app->RenderStep();
        input->SetKey(key, false);
        app->RenderStep();
    }
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    // The practice room, taking input.
    CWaitRoomScreen* PracticeRoom() {
        CWaitRoomScreen* room = nullptr;
        RunUntil([&] {
            room = CurrentAs<CWaitRoomScreen>();
            return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM && app->Ui().CursorIndex() == 0;
        });
        return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM ? room : nullptr;
    }
    bool OpenPracticeRoom() {
        CLobbyScreen* lobby = nullptr;
        if (!RunUntil([&] {
                lobby = CurrentAs<CLobbyScreen>();
                return lobby && lobby->Phase() == CLobbyScreen::PHASE_LOBBY && !lobby->Busy();
            }))
            return Fail("no lobby");
        lobby->Window()->PressCommand(CLobbyWindow::CMD_PRACTICE);
        return PracticeRoom() != nullptr || Fail("no practice room");
    }
    // One match from the practice room back to it: the start, the first
    // hero picked, the loading, play for the given frames, the match's end
    // (the player's side wins) and the way back.
    bool PlayMatch(int frames) {
        CWaitRoomScreen* room = PracticeRoom();
        if (!room) return Fail("no practice room");
        room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
        CHeroSelectScreen* hero = nullptr;
        if (!RunUntil([&] {
                hero = CurrentAs<CHeroSelectScreen>();
                return hero && hero->Phase() == CHeroSelectScreen::PHASE_PICKING;
            }))
            return Fail("no hero select");
        hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
        if (!RunUntil([&] {
                auto* loading = CurrentAs<CLoadingScreen>();
                return loading && loading->Phase() == CLoadingScreen::PHASE_LOADED;
            }))
            return Fail("the match did not load");
        Key(platform::DIK_SPACE);
        CPlayScreen* play = nullptr;
        if (!RunUntil([&] { return (play = CurrentAs<CPlayScreen>()) && play->Phase() == CPlayScreen::PHASE_PLAY; }))
            return Fail("the match did not start");
        for (int i = 0; i < frames && !app->IsQuitting(); ++i) app->RenderStep();
        app->Match().SetGameOver(app->Match().World().localTeam, 1);
        return PracticeRoom() != nullptr || Fail("the match did not end in the practice room");
    }
};

// The GL objects made for the client's resources that live now, all kinds
// together (none on the recording device).
double LiveGlObjects() {
    auto* gl = dynamic_cast<platform::CGfxGlDevice*>(GetDevice());
    if (!gl) return 0;
    const platform::CGfxGlDevice::LiveObjects live = gl->LiveGlObjects();
    return static_cast<double>(live.textures + live.buffers + live.renderbuffers + live.programs);
}

void BM_MemoryAcrossTwentyPracticeMatches(benchmark::State& state) {
    const auto kind = static_cast<SeriesDevice>(state.range(0));
    const int matches = BenchScale(20, 3);
    const int frames = BenchScale(3600, 60);  // a minute of play at 60 frames a second
    std::vector<double> resident, heap, glObjects;
    for (auto _ : state) {
        PracticeSeries series(kind);
        if (!series.app || !series.OpenPracticeRoom()) return state.SkipWithError(series.error.c_str());
        for (int m = 0; m < matches; ++m) {
            if (!series.PlayMatch(frames)) return state.SkipWithError(series.error.c_str());
            resident.push_back(ResidentMb());
            heap.push_back(HeapInUseMb());
            glObjects.push_back(LiveGlObjects());
        }
        // What the allocator holds free goes back: the rest is held by someone.
        malloc_trim(0);
        state.counters["resident_trimmed_mb"] = ResidentMb();
    }
    // Growth a match from the second on: what each later match leaves. The
    // figures after each match move by a few hundred kB either way with what
    // the client's and the driver's threads happen to hold at that moment
    // (one block of 0.375 MB there after the second match and not after the
    // last, or the other way, reads as 0.02 MB a match); the growth is the median of the slopes between every two
    // matches, which a steady growth keeps and a passing block does not.
    const size_t last = resident.size() - 1;
    auto fromSecond = [](const std::vector<double>& v) { return std::vector<double>(v.begin() + 1, v.end()); };
    state.counters["resident_after_first_mb"] = resident[0];
    state.counters["resident_after_second_mb"] = resident[1];
    state.counters["resident_after_last_mb"] = resident[last];
    state.counters["resident_growth_mb_per_match"] = GrowthPerStep(fromSecond(resident));
    state.counters["heap_after_second_mb"] = heap[1];
    state.counters["heap_after_last_mb"] = heap[last];
    state.counters["heap_growth_mb_per_match"] = GrowthPerStep(fromSecond(heap));
    if (kind == SeriesDevice::Gl) {
        state.counters["gl_objects_after_second"] = glObjects[1];
        state.counters["gl_objects_after_last"] = glObjects[last];
    }
}
BENCHMARK(BM_MemoryAcrossTwentyPracticeMatches)
    ->ArgName("gl")
    ->Arg(static_cast<int>(SeriesDevice::Recording))
    ->Arg(static_cast<int>(SeriesDevice::Gl))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
