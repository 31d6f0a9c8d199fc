// The whole client in the real window, started on the loading screen of a
// single-play match on the sample map: for tests of what a match shows.
// StartMatch runs it until the play screen plays and its fade-in is over.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "platform/Input.h"
#include "platform/JpegWriter.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tests/fixtures/OnScreen.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/window/RealWindowFixture.h"
#include "tools/SampleGameData.h"
#include "tools/SampleMap.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

class SampleMatchWindow : public LobbyFixture {
protected:
    SampleMatchWindow() {
        KeepVideoOpen();
        realWindow = true;
    }
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CWorldObjectManager& world = app->Match().World();
        world.online = 0;
        world.gameMode = GameMode::SinglePlay;
        world.SetLocalSlot(localSlot);
        Session().mapFile = kSampleMap;
        Session().nickname = "Player";
        Session().slots[localSlot].heroId = NameHash(heroName);
        return loading = new CLoadingScreen(host, app->Match());
    }
    // The play screen once it plays with its fade-in done, or null (with a test failure).
    CPlayScreen* StartMatch() {
        EXPECT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        if (!RunUntil([&] { return loading->Phase() == CLoadingScreen::PHASE_LOADED; }, 20000)) {
            ADD_FAILURE() << ErrorReport().Text();
            return nullptr;
        }
        // A single-play match starts on the space key, the pointer resting in
        // the middle, where it scrolls nothing.
        input->SetCursor(512, 384);
        Tap(platform::DIK_SPACE);
        auto* play = RunUntil([&] { return dynamic_cast<CPlayScreen*>(Current()) != nullptr; }, 2000)
                         ? dynamic_cast<CPlayScreen*>(Current())
                         : nullptr;
        if (!play || !RunUntil([&] { return play->Phase() == CPlayScreen::PHASE_PLAY; }, 1000) ||
            !RunUntil([&] { return play->Fade().Done() != 0; }, 5000)) {
            ADD_FAILURE() << ErrorReport().Text();
            return nullptr;
        }
        return play;
    }
    // The local player's hero, made by the loading screen, moved to a point
    // and shown at half its health.
    CUnit* PlaceHero(const platform::Vec3& at) {
        CWorldObjectManager& world = app->Match().World();
        CWorldObject* o = world.GetObjectById(world.localSlot);
        auto* unit = o && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
        if (!unit) return nullptr;
        unit->TeleportTo(at);
        unit->stats.base[STAT_MAX_HP] = 400.0f;
        unit->RecalcStats(STAT_MAX_HP);
        unit->hitPoints = 200.0f;
        world.StampSight(*unit, 200.0f);
        return unit;
    }
    // The hero placed as PlaceHero places it, the camera looking down at it
    // from the match's own height and the hero selected; null with no hero.
    CUnit* PlaceHeroInView(CPlayScreen& play, const platform::Vec3& at) {
        CUnit* hero = PlaceHero(at);
        if (!hero) return nullptr;
        play.Camera()->SetLookAt(hero->position + platform::Vec3(0, 260, -220), hero->position, 0.785398f);
        play.Selection().selected = {hero->id};
        play.Input().RefreshHud();
        return hero;
    }
    // Pixels of the play area (between the top bar and the main panel)
    // within tolerance of an RGB colour on each channel.
    static long PlayAreaPixelsNear(const std::vector<uint32_t>& px, uint32_t width, uint32_t rgb, int tolerance) {
        constexpr uint32_t kPlayTop = 40, kPlayBottom = 560;
        long n = 0;
        for (uint32_t y = kPlayTop; y < kPlayBottom && static_cast<size_t>(y + 1) * width <= px.size(); ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t p = px[static_cast<size_t>(y) * width + x];
                bool near = true;
                for (int shift = 0; shift < 24 && near; shift += 8)
                    near = std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) <
                           tolerance;
                n += near;
            }
        return n;
    }
    // A button pressed for one frame and released the next, at a point.
    void Click(int button, int32_t x, int32_t y) {
        input->SetCursor(x, y);
        // The pointer rests first: the click takes what it hovers.
        app->RenderStep();
        app->RenderStep();
        input->SetButton(button, true);
        app->RenderStep();
        input->SetButton(button, false);
        app->RenderStep();
        app->RenderStep();
    }
    std::vector<uint32_t> Screenshot() {
        platform::CGfxDevice* device = GetDevice();
        return device ? ReadBackBuffer(*device) : std::vector<uint32_t>();
    }
    // The frame's pixels once a few frames have drawn what changed, kept
    // under the name when QOR_KEEP_SHOTS names a folder.
    std::vector<uint32_t> Shot(const char* name) {
        Frames(3);
        std::vector<uint32_t> px = Screenshot();
        Keep(px, app->BackBufferWidth(), app->BackBufferHeight(), name);
        return px;
    }
    // Where the screenshot goes when QOR_KEEP_SHOTS names a folder.
    static void Keep(const std::vector<uint32_t>& px, uint32_t width, uint32_t height, const char* name) {
        const char* folder = std::getenv("QOR_KEEP_SHOTS");
        if (!folder) return;
        std::vector<uint8_t> jpeg;
        if (platform::EncodeJpeg(px, width, height, 90, &jpeg)) {
            const std::string path = std::string(folder) + "/" + name;
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(jpeg.data(), 1, jpeg.size(), f);
                std::fclose(f);
            }
        }
    }

    CLoadingScreen* loading = nullptr;  // owned by the screen manager
    // The sample hero the local player plays and the slot it plays from
    // (0-5 the Light, 6-11 the Darkness); set before the match starts.
    const char* heroName = "Knight";
    int32_t localSlot = 0;
};
