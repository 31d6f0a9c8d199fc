// The play screen's input. Targets: the hover pick over 500 visible objects
// under 0.1 ms, and one frame's input step (hot keys, the normal mode with its
// hover pick, a right-click move of 12 selected units) under 0.3 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "commands/GameCommandManager.h"
#include "engine/render/Camera.h"
#include "net/ClientSession.h"
#include "platform/ScriptedInput.h"
#include "screens/game/PlayScreen.h"
#include "tools/WorldHarness.h"
#include "tests/ui/RecordingScreenHost.h"
#include "world/SpatialTree.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// The armies of the harness in view of a camera over the map's middle, the
// visible list gathered and the pick ray through the screen's centre.
struct InputScene {
    // Declared before the session reference below, since members are bound in declaration order
    // and the session is taken from this harness's first machine.
    CWorldHarness harness;
    CClientSession& session = *harness.machine(0).session;
    CPlayCamera camera;
    std::vector<int32_t> red, blue;

    // Returns false before spawning anything when the harness failed to start, so the caller can
    // report the harness's error.
    bool Build(int perSide) {
        if (!harness.ok()) return false;
        harness.SpawnArmies(perSide, &red, &blue);
        harness.Step(1.0f / 30);  // places the bounds
        camera.SetLookAt({160, 400, -100}, {160, 0, 160}, CMatchCameraControl::kFieldOfView);
        camera.SetProjection(1024, 768);
        // The view is built after SetLookAt sets the eye, target and up, and both matrices must
        // exist before the frustum planes are taken from them.
        camera.view = platform::MatrixLookAtLH(camera.eye, camera.target, camera.up);
        platform::Plane planes[6];
        CCamera::ExtractFrustumPlanes(camera.view, camera.projection, planes, false);
        // The visible list is gathered once here, so each timed pick reuses the same list of
        // objects in view.
        harness.machine(0).map->tree.CollectVisible(planes, 0);
        // The pick ray goes through 512, 384, the centre of the 1024 x 768 projection.
        camera.MakePickRay(512, 384, camera.projection, camera.view);
        return true;
    }
    ~InputScene() {}
};

void BM_PickHoverObject500(benchmark::State& state) {
    InputScene scene;
    // At 250 a side, the two armies give the 500 objects of the target.
    if (!scene.Build(BenchScale(250, 25))) {
        state.SkipWithError(scene.harness.Error().c_str());
        return;
    }
    CRecordingScreenHost host;
    PlayContext context;
    context.camera = &scene.camera;
    context.match = scene.harness.machine(0).match.get();
    CPlayScreen screen(host, context);
    for (auto _ : state) benchmark::DoNotOptimize(screen.Input().PickHoverObject(nullptr, 0));
    // Reports how many objects were actually in view, so a run can check the pick really faced
    // about 500.
    state.counters["visible"] = static_cast<double>(scene.harness.machine(0).map->tree.VisibleList().size());
}
BENCHMARK(BM_PickHoverObject500)->Unit(benchmark::kMicrosecond);

void BM_InputStepRightClick12(benchmark::State& state) {
    InputScene scene;
    if (!scene.Build(BenchScale(100, 10))) {
        state.SkipWithError(scene.harness.Error().c_str());
        return;
    }
    std::vector<int32_t> own;
    // Twelve units in a row 6 apart, x from 120 to 186 at z 120.
    for (int i = 0; i < 12; ++i)
        own.push_back(scene.harness.SpawnUnit("Creep", {120.0f + static_cast<float>(i) * 6, 0, 120}, 0, 0));
    CRecordingScreenHost host;
    auto scripted = std::make_unique<platform::ScriptedInput>();
    platform::ScriptedInput* input = scripted.get();
    // The host takes ownership of the scripted input; the raw pointer is kept to drive its cursor
    // and buttons.
    host.input.CreateInput(std::move(scripted), 0);
    PlayContext context;
    context.camera = &scene.camera;
    context.match = scene.harness.machine(0).match.get();
    CPlayScreen screen(host, context);
    screen.SetPhase(CPlayScreen::PHASE_PLAY);
    screen.Selection().selected = own;
    input->SetCursor(700, 300);
    CGameCommandManager& commands = *scene.harness.machine(0).commands;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the queue and each unit's requested order makes every timed step start from the
        // same state as the first.
        commands.ClearQueue();
        for (int32_t id : own)
            if (CUnit* u = scene.harness.Unit(0, id)) u->orderRequested = 0;
        // A press and a release across two updates, so the input step sees a complete click of
        // button 1.
        input->SetButton(1, true);
        host.input.UpdateInput(0.033f, 1);
        input->SetButton(1, false);
        host.input.UpdateInput(0.033f, 1);
        state.ResumeTiming();
        screen.Input().HandleInput();
    }
    // The queue is cleared before each step, so this counts the orders of the last step alone.
    state.counters["orders"] = static_cast<double>(commands.QueueSize());
}
BENCHMARK(BM_InputStepRightClick12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
