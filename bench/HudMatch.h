// A match on the sample map whose HUD draws on the recording device: a Knight
// as the local hero (object 0 of slot 0), the play screen loaded from the
// sample folder's layouts. The benchmarks of the HUD's windows start here.
#pragma once

#include <functional>
#include <memory>

#include "engine/effects/EffectManager.h"
#include "engine/render/Camera.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "platform/GfxRecordingDevice.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/StubTexture.h"
#include "tests/ui/RecordingScreenHost.h"
#include "tools/WorldHarness.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "ui/UiManager.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

struct HudMatch {
    // The play resources are bound as before the start-up job fills them.
    CWorldHarness harness;
    CBound<CPlayResources> playResources;
    CClientSession& session = *harness.machine(0).session;
    platform::CGfxRecordingDevice device;
    CRecordingScreenHost host;
    CBound<CUiManager>& ui = host.ui;
    CPlayCamera camera;
    std::unique_ptr<CPlayScreen> screen;
    int32_t hero = -1;

    // prepare runs before the play screen is made and loaded.
    explicit HudMatch(const std::function<void(CMatch&)>& prepare = {}) {
        if (!harness.ok()) return;
        ui.SetDevice(&device);
        RegisterLayoutResource(*g_pResourceManager);
        RegisterUiControls();
        RegisterStubTextures(*g_pResourceManager);
        hero = harness.SpawnUnit("Knight", {100, 0, 100}, 0, 0, 300, 30, 40, 20, 0);
        CWorldObjectManager& world = harness.machine(0).map->objects;
        world.slotOccupied[0] = true;
        world.gameMode = GameMode::SinglePlay;
        if (prepare) prepare(*harness.machine(0).match);
        PlayContext context;
        context.ground = harness.machine(0).map.get();
        context.match = harness.machine(0).match.get();
        context.camera = &camera;
        camera.distance = 300.0f;
        screen = std::make_unique<CPlayScreen>(host, context);
        screen->Update();
    }
    ~HudMatch() {
        screen.reset();
    }
};
