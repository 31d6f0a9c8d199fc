// The play screen's frame on the recording device: the order of the passes
// with and without the glow and the skinning effect, the fog, the layers of
// the floating texts around the windows, the centre notice, the replay keys,
// the unit bars by their vertices and a lost device in the middle of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "engine/render/ZEMGauss.h"
#include "engine/render/ZEMShadow.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "platform/Clock.h"
#include "platform/GfxEffect.h"
#include "platform/GfxRecordingDevice.h"
#include "platform/Input.h"
#include "platform/ScriptedInput.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/HeldTexture.h"
#include "tests/fixtures/ServiceStandIn.h"
#include "tests/fixtures/StubTexture.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "tools/HeadlessGameData.h"
#include "tools/RecordingEffect.h"
#include "tools/WorldHarness.h"
#include "tests/ui/RecordingScreenHost.h"
#include "tests/ui/UiFixture.h"
#include "tools/StandardEffects.h"
#include "ui/UiWindow.h"
#include "world/SightGrid.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

using namespace platform;

namespace {

// One line of what the frame did, in order: texts drawn, windows drawn and
// pre-transformed quads with their vertices.
struct FrameEvents {
    std::vector<std::string> lines;
    struct Quad {
        float left, top, right, bottom;
        uint32_t colour;
    };
    std::vector<std::vector<Quad>> draws;  // one entry per pre-transformed draw
};

// The fixed-width font that also notes each text in the frame's events.
class EventFont : public FixedFont {
public:
    explicit EventFont(FrameEvents* events) : m_events(events) {}
    void Draw(int32_t x, int32_t y, std::string_view text, uint32_t argb) override {
        m_events->lines.push_back("text " + std::string(text));
        FixedFont::Draw(x, y, text, argb);
    }

private:
    FrameEvents* m_events;
};

// Keeps the quads of every draw of pre-transformed vertices; its texture
// sizes can be limited to make render targets fail.
class EventDevice : public CGfxRecordingDevice {
public:
    explicit EventDevice(FrameEvents* events) : CGfxRecordingDevice(WithDepth()), m_events(events) {}
    void LimitTextures(uint32_t side) { m_caps.maxTextureWidth = m_caps.maxTextureHeight = side; }

protected:
    GfxResult DoDraw(const GfxDrawCall& call) override {
        if (call.vertices && call.stride == sizeof(UiVertex)) {
            const auto* v = static_cast<const UiVertex*>(call.vertices);
            std::vector<FrameEvents::Quad> quads;
            if (call.type == PT_TRIANGLELIST) {
                // Six corners a quad: top-left first, bottom-right fifth.
                for (uint32_t q = 0; q < call.primitiveCount / 2; ++q)
                    quads.push_back({v[q * 6].x, v[q * 6].y, v[q * 6 + 4].x, v[q * 6 + 4].y, v[q * 6].color});
            } else {
                quads.push_back({v[0].x, v[0].y, v[3].x, v[3].y, v[0].color});
            }
            m_events->lines.push_back("quad " + std::to_string(quads.empty() ? 0 : quads[0].colour));
            m_events->draws.push_back(std::move(quads));
        }
        return CGfxRecordingDevice::DoDraw(call);
    }

private:
    static GfxPresentParameters WithDepth() {
        GfxPresentParameters p;
        p.enableAutoDepthStencil = 1;
        p.autoDepthStencilFormat = FMT_D24S8;
        return p;
    }
    FrameEvents* m_events;
};

class EventWindow : public CUiWindow {
public:
    explicit EventWindow(FrameEvents* events) : m_events(events) {}
    void Render() override { m_events->lines.push_back("window"); }

private:
    FrameEvents* m_events;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class PlayScreenRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.ok()) << harness.Error();
        cache.SetDevice(&device);
        ASSERT_TRUE(g_pRenderStateCache.Holds(cache));
        host.ui.SetDevice(&device);
        for (auto& f : fonts) host.ui.AddFont(f.get());
        auto scripted = std::make_unique<ScriptedInput>();
        input = scripted.get();
        host.input.CreateInput(std::move(scripted), 0);
        camera.distance = 300.0f;
        camera.SetLookAt(Vec3(100, 300, -200), Vec3(100, 0, 100), 0.785398f);
        camera.SetProjection(1024, 768);
        camera.view = MatrixLookAtLH(camera.eye, camera.target, Vec3(0, 1, 0));
    }
    void TearDown() override {
        screen.reset();
        host.ui.ClearFonts();
        platform::SetClockSource(nullptr);
    }
    CWorldObjectManager& World() { return harness.machine(0).map->objects; }
    CPlayScreen& Make(GameMode gameMode, CZEMGauss* glow = nullptr) {
        World().gameMode = gameMode;
        PlayContext context;
        context.ground = harness.machine(0).map.get();
        context.match = harness.machine(0).match.get();
        context.camera = &camera;
        context.glow = glow;
        screen = std::make_unique<CPlayScreen>(host, context);
        return *screen;
    }
    // A single-play match that loads its windows, on a clock its frames step.
    CPlayScreen& MakePlaying() {
        platform::SetClockSource([] { return s_now; });
        RegisterLayoutResource(*g_pResourceManager);
        RegisterUiControls();
        RegisterStubTextures(*g_pResourceManager);
        World().slotOccupied[0] = true;
        return Make(GameMode::SinglePlay);
    }
    // One whole frame of the playing screen, 16 ms after the last.
    void PlayFrame() {
        s_now += 16;
        screen->Update();
        screen->Render();
    }
    void Frame() {
        events.lines.clear();
        events.draws.clear();
        device.ClearLog();
        screen->Renderer().CullView();
        screen->Render();
    }
    // The alphas of the fog of war's texels, row by row (255: never seen, 0: in sight).
    std::vector<uint32_t> FogAlphas() {
        CGfxTexture* fog = harness.machine(0).map->terrain.FogTexture();
        std::vector<uint32_t> alphas;
        GfxLockedRect locked;
        EXPECT_EQ(fog->LockRect(0, &locked, nullptr, 0), GFX_OK);
        for (size_t y = 0; y < CTerrainEngine::kFogSide; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                                y * static_cast<size_t>(locked.pitch));
            for (size_t x = 0; x < CTerrainEngine::kFogSide; ++x) alphas.push_back(row[x] >> 24);
        }
        fog->UnlockRect(0);
        return alphas;
    }
    CUnit* Spawn(const Vec3& at, int32_t owner, int32_t team, float hp, float maxHp) {
        const int32_t id = harness.SpawnUnit("Creep", at, owner, team, maxHp);
        CUnit* unit = harness.Unit(0, id);
        unit->hitPoints = hp;
        return unit;
    }
    // The fill quads of the frame's bar batch (the second batched draw).
    std::vector<FrameEvents::Quad> Fills() const {
        for (size_t i = 0; i + 1 < events.draws.size(); ++i)
            if (events.draws[i].size() == events.draws[i + 1].size() && !events.draws[i].empty() &&
                events.draws[i][0].colour == 0xFFFFFFFFu)
                return events.draws[i + 1];
        return {};
    }

    static inline uint32_t s_now = 1000;
    CWorldHarness harness;
    CBound<CPlayResources> playResources;
    FrameEvents events;
    EventDevice device{&events};
    CBound<CRenderStateCache> cache;
    CRecordingScreenHost host;
    std::array<std::unique_ptr<EventFont>, 3> fonts{std::make_unique<EventFont>(&events),
                                                    std::make_unique<EventFont>(&events),
                                                    std::make_unique<EventFont>(&events)};
    ScriptedInput* input = nullptr;
    CPlayCamera camera;
    std::unique_ptr<CPlayScreen> screen;
};

TEST_F(PlayScreenRenderTest, WithoutGlowOrSkinningTheSceneGoesStraightToTheBackBuffer) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    play.Renderer().ToggleStatistics();
    Frame();
    const auto& log = device.Log();
    EXPECT_EQ(device.Count("RenderTarget"), 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().rfind("Clear 3 4278190080 1", 0), 0u) << log.front();
    EXPECT_NE(IndexOf(log, "Scene 1 0"), log.size());
    EXPECT_EQ(log.back(), "Scene 0 0");
    const auto& drawn = fonts[2]->drawn;
    ASSERT_FALSE(drawn.empty());
    EXPECT_NE(drawn.back().text.find("No SkinShader"), std::string::npos) << drawn.back().text;
    EXPECT_EQ(drawn.back().text.rfind("1024 X 768 X 32Bit", 0), 0u) << drawn.back().text;
}

TEST_F(PlayScreenRenderTest, TheFrameRateIsSampledOnceMoreThanASecondHasPassed) {
    static uint32_t now = 0;
    platform::SetClockSource([] { return now; });
    CPlayScreen& play = Make(GameMode::SinglePlay);
    play.Renderer().ToggleStatistics();
    auto frameAt = [&](uint32_t ms) {
        now = ms;
        play.Timer().Update();
        Frame();
        const std::string& line = fonts[2]->drawn.back().text;
        return line.substr(line.find('('));
    };
    frameAt(0);
    EXPECT_EQ(frameAt(1000).rfind("(0.00 FPS)", 0), 0u) << "sampled after exactly one second";
    const std::string rate = frameAt(1001);
    EXPECT_EQ(rate.rfind("(3.00 FPS)", 0), 0u) << rate;
    // The frames go on while the match stands still or runs at double speed:
    // the rate counts what is drawn in a second of the clock on the wall.
    for (const float speed : {0.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        play.Timer().SetPaused(speed == 0);
        play.Timer().SetSpeedScale(speed == 0 ? 1.0f : speed);
        const uint32_t from = now;
        for (uint32_t ms = 250; ms < 1500; ms += 250) frameAt(from + ms);
        const std::string shown = frameAt(from + 1500);
        EXPECT_EQ(shown.rfind("(4.00 FPS)", 0), 0u) << shown;
    }
    platform::SetClockSource(nullptr);
}

TEST_F(PlayScreenRenderTest, TheGlowTakesTheSceneAndTheSkinEffectItsMatrices) {
    std::vector<std::string> effectLog;
    CShaderSet shaders(&device);
    CServiceStandIn<CShaderSet> standIn(shaders);
    // The sample folder's effect files, read as recording effects.
    shaders.SetEffectLoader([&effectLog](CGfxDevice&, const std::vector<uint8_t>&) -> CShaderEffect* {
        return new CRecordingEffect(&effectLog);
    });
    ASSERT_EQ(shaders.LoadShaders(1), 1) << ErrorReport().Text();
    ASSERT_TRUE(shaders.IsReady());
    CGfxEffect* glowEffect = nullptr;
    std::vector<uint8_t> bytes = GaussEffectFile();
    ASSERT_EQ(CreateEffect(&device, bytes.data(), bytes.size(), &glowEffect), GFX_OK);
    CZEMGauss glow(&device);
    glow.SetSize(1024, 768, 0.25f);
    ASSERT_EQ(glow.Create(glowEffect, FMT_A8R8G8B8), 1) << ErrorReport().Text();

    CPlayScreen& play = Make(GameMode::SinglePlay, &glow);
    play.Renderer().ToggleStatistics();
    effectLog.clear();
    Frame();
    EXPECT_GE(device.Count("RenderTarget"), 2u);  // the glow's scene target, then back
    EXPECT_NE(IndexOf(effectLog, "SetMatrix mView"), effectLog.size());
    EXPECT_NE(IndexOf(effectLog, "SetMatrix mProj"), effectLog.size());
    EXPECT_NE(IndexOf(effectLog, "SetVector lightDir"), effectLog.size());
    EXPECT_NE(fonts[2]->drawn.back().text.find("Use SkinShader"), std::string::npos);
    // The blur option off (a strength of 0): the scene goes straight to the back buffer.
    shaders.SetGlowOn(false);
    Frame();
    EXPECT_EQ(device.Count("RenderTarget"), 0u);
    glow.Release();
    GfxRelease(glowEffect);
}

TEST_F(PlayScreenRenderTest, FogFollowsTheMapExceptInThePlainestEffectGrade) {
    harness.machine(0).map->fogOn = 1;
    CEffectManager& effects = harness.Folder().world.effects;
    Make(GameMode::SinglePlay);
    Frame();
    EXPECT_EQ(device.Count("RenderState 28 1"), 1u);
    device.SetRenderState(RS_FOGENABLE, 0);
    effects.qualityGrade = 2;
    Frame();
    EXPECT_EQ(device.Count("RenderState 28 1"), 0u);
}

// Sight that comes shows in the fog of war in the frame it comes, not at the
// fog's next refresh a fifth of a second on.
TEST_F(PlayScreenRenderTest, NewSightShowsInTheFogInTheFrameItComes) {
    MakePlaying();
    // The load, the fog's first writing (forced, so twice), and a frame
    // between its refreshes.
    for (int i = 0; i < 3; ++i) PlayFrame();
    CTerrainEngine& terrain = harness.machine(0).map->terrain;
    ASSERT_NE(terrain.FogTexture(), nullptr);
    ASSERT_NE(terrain.SightGrid(), nullptr);
    // The fog texture starts at the corner of the patches in view, the camera's among them.
    const Vec3 at(250, 0, 250);
    auto fogTexel = [&] { return FogAlphas()[25 * CTerrainEngine::kFogSide + 25]; };
    ASSERT_EQ(fogTexel(), 255u);  // nobody has seen it
    // A unit of the player's side that sees comes there.
    ASSERT_GE(harness.SpawnUnit("Knight", at, 0, 0), 0);
    bool seen = false;
    for (int i = 0; i < 5 && !seen; ++i) {
        PlayFrame();
        seen = terrain.SightGrid()->GetCell(at, -1) >= 1;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(fogTexel(), 0u);
}

// The fog texture covers the patches in view; a jump of the view (Space to
// the own hero, a drag over the minimap) changes which, and the new place
// shows its own fog in the frames that draw it, not the old place's until
// the fog's next refresh a fifth of a second on.
TEST_F(PlayScreenRenderTest, AJumpOfTheViewShowsTheFogOfTheNewPlaceAtOnce) {
    // The hero stands in the far corner; the view, zoomed in, will stand over the near one.
    const Vec3 heroAt(250, 0, 250);
    ASSERT_EQ(harness.SpawnUnit("Knight", heroAt, 0, 0, 500, 30, 40, 20, 0), 0);
    camera.distance = CMatchCameraControl::kMinZoom;
    CPlayScreen& play = MakePlaying();
    auto frame = [&] { PlayFrame(); };
    // A fifth of a second and more: the fog has had its regular refresh.
    auto settle = [&] {
        for (int i = 0; i < 14; ++i) frame();
    };
    // The hero's sight grows to its range, and then nothing in sight changes.
    for (int i = 0; i < 400 && (i < 2 || harness.Unit(0, 0)->sightMoving); ++i) frame();
    ASSERT_FALSE(harness.Unit(0, 0)->sightMoving);
    CPlayMainPanel* panel = play.Hud().MainPanel();
    ASSERT_NE(panel, nullptr);
    int32_t mapX = 0, mapY = 0;
    ASSERT_EQ(CMiniMap(panel->minimap.map->minimapRect()).MapToScreen(heroAt.x, heroAt.z, &mapX, &mapY), 1);
    const struct {
        const char* how;
        std::function<void()> jump;
    } jumps[] = {
        {"Space",
         [&] {
             input->SetKey(DIK_SPACE, true);
             frame();
             input->SetKey(DIK_SPACE, false);
         }},
        {"a drag over the minimap",
         [&] {
             input->SetCursor(mapX, mapY);
             frame();
             panel->OnLButtonHold(&panel->sight);
         }},
    };
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.how);
        camera.SetTarget(Vec3(20, 0, 20), 1);
        settle();
        const std::vector<uint32_t> nearView = FogAlphas();
        frame();
        j.jump();
        frame();
        const std::vector<uint32_t> drawn = FogAlphas();
        settle();
        ASSERT_NE(FogAlphas(), nearView) << "the jump changed nothing in view";
        EXPECT_EQ(drawn, FogAlphas());
    }
}

TEST_F(PlayScreenRenderTest, UnderLayerTextsComeBeforeTheWindowsAndTheRingsAfter) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    EventWindow window(&events);
    host.ui.AddLowerWindow(&window);
    play.Renderer().ShowNotice("under", 0xFFFFFFFFu);
    auto* ring = static_cast<CMapAlertMarker*>(play.Renderer().FloatingTexts().CreateItem(FT_MAP_ALERT));
    ring->Setup(nullptr, nullptr, 0xFF123456u, 10, 10, 5, 5, 0);
    play.Renderer().FloatingTexts().Add(ring);
    Frame();
    host.ui.RemoveWindow(&window);
    const auto& lines = events.lines;
    const size_t under = IndexOf(lines, "text under"), windows = IndexOf(lines, "window"),
                 over = IndexOf(lines, "quad " + std::to_string(0xFF123456u));
    ASSERT_LT(under, lines.size());
    ASSERT_LT(windows, lines.size());
    ASSERT_LT(over, lines.size());
    EXPECT_LT(under, windows);
    EXPECT_LT(windows, over);
}

TEST_F(PlayScreenRenderTest, TheCentreNoticeFadesInItsLastSecond) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    const struct {
        float left;
        uint32_t alpha;
    } cases[] = {{3.0f, 255}, {1.0f, 255}, {0.5f, 128}, {-1.0f, 255}};
    for (const auto& c : cases) {
        play.Renderer().SetCentreNotice("revive", 300, 200, c.left);
        fonts[2]->drawn.clear();
        Frame();
        ASSERT_EQ(fonts[2]->drawn.size(), 1u) << c.left;
        EXPECT_EQ(fonts[2]->drawn[0].argb, c.alpha << 24 | 0xFFFF00u) << c.left;
        EXPECT_EQ(fonts[2]->drawn[0].x, 300);
    }
    play.Renderer().SetCentreNotice("revive", 300, 200, 0.0f);
    fonts[2]->drawn.clear();
    Frame();
    EXPECT_TRUE(fonts[2]->drawn.empty());
    // The time runs down with the frames and stops at 0.
    play.Renderer().SetCentreNotice("revive", 300, 200, 0.3f);
    play.Renderer().AdvanceOverlays(0.5f);
    EXPECT_EQ(play.Renderer().CentreNoticeTime(), 0.0f);
}

TEST_F(PlayScreenRenderTest, TheGameOverPictureStandsCentredAboveThePanel) {
    HeldTexture victory(&device, 400, 100), defeat(&device, 300, 80);
    playResources.textures[CPlayResources::TEX_VICTORY] = &victory;
    playResources.textures[CPlayResources::TEX_DEFEAT] = &defeat;
    CPlayScreen& play = Make(GameMode::SinglePlay);
    play.Renderer().SetMainPanelHeight(150);
    const struct {
        int32_t winner;
        float width, height;
    } cases[] = {{World().localTeam, 400, 100}, {World().localTeam + 1, 300, 80}};
    for (const auto& c : cases) {
        play.Match().SetGameOver(c.winner, 1);
        Frame();
        const float x = (1024 - c.width) / 2, y = std::trunc((768 - 150 - c.height + 20) / 2);
        bool found = false;
        for (const auto& draw : events.draws)
            for (const auto& q : draw)
                found = found || (q.colour == 0xFFFFFFFFu && q.left == x - 0.5f && q.top == y - 0.5f &&
                                  q.right - q.left == c.width && q.bottom - q.top == c.height);
        EXPECT_TRUE(found) << c.winner;
    }
    playResources.textures[CPlayResources::TEX_VICTORY] = nullptr;
    playResources.textures[CPlayResources::TEX_DEFEAT] = nullptr;
}

TEST_F(PlayScreenRenderTest, ReplayKeysDimAndKeepTheSpeedWithinItsRange) {
    CPlayScreen& play = Make(GameMode::Replay);
    auto press = [&](uint8_t key) {
        input->SetKey(key, true);
        host.input.UpdateInput(0.016f, 1);
        Frame();
        input->SetKey(key, false);
        host.input.UpdateInput(0.016f, 1);
        Frame();
    };
    press(DIK_SPACE);
    EXPECT_TRUE(play.Renderer().Dimmed());
    for (int i = 0; i < 25; ++i) press(DIK_PRIOR);
    EXPECT_FLOAT_EQ(play.Renderer().ReplaySpeed(), 10.0f);
    for (int i = 0; i < 30; ++i) press(DIK_NEXT);
    EXPECT_FLOAT_EQ(play.Renderer().ReplaySpeed(), 0.5f);
    press(DIK_SPACE);
    EXPECT_FALSE(play.Renderer().Dimmed());
    // Outside a replay the keys do nothing.
    CPlayScreen& live = Make(GameMode::SinglePlay);
    press(DIK_SPACE);
    EXPECT_FALSE(live.Renderer().Dimmed());
}

TEST_F(PlayScreenRenderTest, UnitBarsFillByHealthAndMoveTheWideLevelLabel) {
    host.options.showUnitHP = 1;
    World().SetLocalSlot(0);
    // Only the test's units have bars.
    harness.RemoveMapCombatObjects();
    Spawn({60, 0, 100}, 0, 0, 100, 100);
    CUnit* half = Spawn({100, 0, 100}, 13, 0, 50, 100);
    CUnit* dead = Spawn({140, 0, 100}, 20, 1, 0, 100);
    CUnit* over = Spawn({180, 0, 100}, 21, 1, 500, 100);
    (void)dead;
    Make(GameMode::SinglePlay);
    Frame();
    std::vector<FrameEvents::Quad> fills = Fills();
    ASSERT_EQ(fills.size(), 3u);
    std::sort(fills.begin(), fills.end(), [](auto& a, auto& b) { return a.left < b.left; });
    EXPECT_FLOAT_EQ(fills[0].right - fills[0].left, 56.0f);
    EXPECT_EQ(fills[0].colour, 0xFFFFCC00u);  // the local player's own
    EXPECT_FLOAT_EQ(fills[1].right - fills[1].left, 28.0f);
    EXPECT_EQ(fills[1].colour, 0xFF00FF00u);  // the local team's
    EXPECT_FLOAT_EQ(fills[2].right - fills[2].left, 56.0f);  // more than the maximum fills no further
    EXPECT_EQ(fills[2].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(fills[0].bottom - fills[0].top, 3.0f);

    // A maximum of 0 gives no bar.
    over->stats.final[STAT_MAX_HP] = 0;
    Frame();
    EXPECT_EQ(Fills().size(), 2u);
    // A creep is labelled U.
    size_t units = 0;
    for (const auto& d : fonts[1]->drawn) units += d.text == "U";
    EXPECT_GT(units, 0u);

    // With the option off only the hovered object has a bar, and none without one.
    host.options.showUnitHP = 0;
    screen->Renderer().SetHoveredObject(half->id);
    Frame();
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_FLOAT_EQ(Fills()[0].right - Fills()[0].left, 28.0f);
    screen->Renderer().SetHoveredObject(-1);
    Frame();
    EXPECT_TRUE(Fills().empty());
}

TEST_F(PlayScreenRenderTest, AHerosLabelIsItsLevelFromTenOnThreePixelsFurtherLeft) {
    host.options.showUnitHP = 1;
    World().SetLocalSlot(0);
    // Only the hero has a bar.
    harness.RemoveMapCombatObjects();
    // The loading screen's own maker: the record's class bits make the hero.
    const int32_t id = harness.SpawnHero("Knight", 0);
    ASSERT_GE(id, 0);
    CUnit* hero = harness.Unit(0, id);
    hero->TeleportTo(Vec3(100, 0, 100));
    Make(GameMode::SinglePlay);
    const struct {
        int32_t level;
        const char* label;
        int32_t offset;
    } cases[] = {{1, "1", 61}, {9, "9", 61}, {10, "10", 58}, {12, "12", 58}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        hero->level = c.level;
        fonts[1]->drawn.clear();
        Frame();
        const std::vector<FrameEvents::Quad> fills = Fills();
        ASSERT_EQ(fills.size(), 1u);
        ASSERT_EQ(fonts[1]->drawn.size(), 1u);
        EXPECT_EQ(fonts[1]->drawn[0].text, c.label);
        EXPECT_EQ(fonts[1]->drawn[0].x - static_cast<int32_t>(fills[0].left + 0.5f), c.offset);
    }
}

TEST_F(PlayScreenRenderTest, ALostDeviceBringsTheShadowBackAndThePickingViewportFollows) {
    host.options.shadowType = 3;
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Frame();
    ASSERT_NE(play.Renderer().Shadow(), nullptr);
    EXPECT_EQ(play.Renderer().Shadow()->useLarge, 1u);

    device.LoseDevice();
    play.InvalidateDeviceObjects();
    EXPECT_EQ(play.Renderer().Shadow(), nullptr);
    device.AllowReset();
    GfxPresentParameters params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    ASSERT_EQ(device.Reset(&params), GFX_OK);
    EXPECT_EQ(play.RestoreDeviceObjects(), 1) << ErrorReport().Text();
    ASSERT_NE(play.Renderer().Shadow(), nullptr);
    EXPECT_NE(play.Renderer().Shadow()->CurrentTarget(), nullptr);
    EXPECT_EQ(play.Renderer().PickViewport().width, 800u);
    EXPECT_EQ(play.Renderer().PickViewport().height, 600u);

    // Targets the device cannot make end the restore with 0.
    play.InvalidateDeviceObjects();
    device.LimitTextures(512);
    EXPECT_EQ(play.RestoreDeviceObjects(), 0);
    EXPECT_EQ(play.Renderer().Shadow(), nullptr);
    // The match draws on without shadows.
    Frame();
    EXPECT_EQ(device.Log().back(), "Scene 0 0");
}

TEST_F(PlayScreenRenderTest, ADeviceMadeAnewGivesTheMinimapMarksNewBuffers) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Frame();
    const CZEMMap& map = play.Match().Map();
    ASSERT_NE(map.MarkBuffer(), nullptr);
    ASSERT_NE(map.MarkIndices(), nullptr);

    // A device that cannot be reset is deleted and made again: the old
    // device's buffers go with it and the new device makes its own.
    play.InvalidateDeviceObjects();
    play.DeleteDeviceObjects();
    EXPECT_EQ(map.MarkBuffer(), nullptr);
    EXPECT_EQ(map.MarkIndices(), nullptr);
    ASSERT_EQ(play.InitDeviceObjects(), 1) << ErrorReport().Text();
    EXPECT_NE(map.MarkBuffer(), nullptr);
    EXPECT_NE(map.MarkIndices(), nullptr);
    ASSERT_EQ(play.RestoreDeviceObjects(), 1) << ErrorReport().Text();
    Frame();
}

// A device deleted and made anew: the minimap's fog is not drawn from the
// old device's texture but from the one the terrain makes on the new device,
// holding the fog as it stood.
TEST_F(PlayScreenRenderTest, ADeviceMadeAnewGivesTheMinimapItsFogOnTheNewDevice) {
    World().fogOfWar = 1;
    CPlayScreen& play = MakePlaying();
    for (int i = 0; i < 3; ++i) PlayFrame();
    CPlayMainPanel* panel = play.Hud().MainPanel();
    ASSERT_NE(panel, nullptr);
    CSightGrid* grid = harness.machine(0).map->terrain.SightGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(panel->sight.FogShown());

    play.InvalidateDeviceObjects();
    play.DeleteDeviceObjects();
    EXPECT_EQ(grid->texture(), nullptr) << "the sight texture outlived its device";
    EXPECT_FALSE(panel->sight.FogShown());
    ASSERT_EQ(play.InitDeviceObjects(), 1) << ErrorReport().Text();
    ASSERT_EQ(play.RestoreDeviceObjects(), 1) << ErrorReport().Text();
    ASSERT_NE(grid->texture(), nullptr);
    EXPECT_EQ(panel->sight.sightGrid, grid);
    EXPECT_TRUE(panel->sight.FogShown());
    PlayFrame();
}

}  // namespace
