// The play screen's frame: the world with its terrain passes, shadows, fog of
// war and glow, the unit bars, the overlays of the input modes, the centre
// notice, the HUD windows, the floating texts, the game-over picture and the
// fade; and in a replay the keys of the playback. What the match holds in
// video memory follows the device: the map's buffers and textures with the
// device's creation and destruction, the shadow targets, the HUD portraits
// and the projection around a lost device.
//
// Every state goes through the device's state cache, so a frame that sets
// what the last one left costs nothing; the unit bars are two batches (the
// frames, then the fills) however many units stand in view.
#include <algorithm>
#include <cstdio>

#include "engine/core/Options.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/Draw2D.h"
#include "engine/render/GameObject.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "engine/render/ZEMGauss.h"
#include "engine/render/ZEMShadow.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "platform/GfxDevice.h"
#include "platform/GfxTexture.h"
#include "platform/Input.h"
#include "screens/game/ClickMarkers.h"
#include "screens/game/PlayRenderer.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/SelectionSet.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "ui/UiTypes.h"
#include "ui/UiWindow.h"
#include "world/CombatObject.h"
#include "world/ScriptManager.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

using namespace platform;

namespace {
constexpr uint32_t kClearColour = 0xFF000000u;
constexpr uint32_t kNightAmbient = 0xFF777777u;
constexpr uint32_t kDimColour = 0x77777777u;
constexpr uint32_t kCentreNoticeRgb = 0xFFFF00u;
constexpr uint32_t kStatisticsColour = 0xFFFFFF00u;
constexpr uint32_t kBarLabelFont = 1;
// Rings: positions, a colour and one texture pair.
constexpr uint32_t kRingFvf = 0x142;
constexpr uint32_t kNoticeFont = 2;
// The effect manager's plainest grade goes without fog.
constexpr uint32_t kNoFogGrade = 2;

// Unit bar layout, in pixels from the bar's top-left corner.
constexpr float kBarWidth = 56.0f;
constexpr float kBarRise = 30.0f;
constexpr float kFillX = 4.0f, kFillY = 7.0f, kFillHeight = 3.0f;
constexpr int32_t kLabelX = 65, kWideLabelX = 62, kLabelY = 3;
constexpr uint32_t kOwnFill = 0xFFFFCC00u, kTeamFill = 0xFF00FF00u, kEnemyFill = 0xFFFF0000u;
// The state flag that hides the bar (dying); the class bits of the record
// (heroes among them) that make the label the level, and the building's.
constexpr uint32_t kDyingState = 0x4000000u;
constexpr uint32_t kLevelLabelClasses = 0x200000B0u;
constexpr uint32_t kBuildingClass = 0x2u;

IUiFont* UiFont(uint32_t index) { return g_pUiManager->GetFont(index); }

void PushQuad(std::vector<UiVertex>& out, float x, float y, float w, float h, uint32_t argb) {
    // The half-pixel rule: pre-transformed corners cover whole pixels.
    const float l = x - 0.5f, t = y - 0.5f, r = l + w, b = t + h;
    const UiVertex tl{l, t, 0, 1, argb, 0, 0}, tr{r, t, 0, 1, argb, 1, 0}, bl{l, b, 0, 1, argb, 0, 1},
        br{r, b, 0, 1, argb, 1, 1};
    out.insert(out.end(), {tl, tr, bl, tr, br, bl});
}

// The message box alone, over what was drawn after the windows (the dim
// behind it would add nothing over a covering fade).
void DrawMessageBoxOverFade() {
    CUiWindow* box = g_pUiManager->MessageBox();
    if (!box || box->HasFlags(UI_HIDDEN)) return;
    g_pUiManager->BeginDraw();
    box->Render();
    g_pUiManager->EndDraw();
}

}  // namespace

// The floating texts drawn through the UI manager and the play camera.
class CPlayTextCanvas : public IFloatingTextCanvas {
public:
    const CCamera* camera = nullptr;
    // The presented match's terrain, whose sight hides the texts in the fog.
    CTerrainEngine* terrain = nullptr;
    Viewport viewport{0, 0, 1024, 768, 0, 1};

    void DrawSprite(CGfxTexture* texture, const float* uv, float x, float y, float width, float height,
                    uint32_t argb) override {
        float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        if (uv) {
            const float set[8] = {uv[0], uv[1], uv[2], uv[1], uv[0], uv[3], uv[2], uv[3]};
            std::copy(set, set + 8, corners);
        }
        g_pUiManager->DrawQuad(argb, corners, texture, x, y, width, height);
    }
    void DrawText(uint32_t font, int32_t x, int32_t y, std::string_view text, uint32_t argb) override {
        if (IUiFont* f = UiFont(font)) f->Draw(x, y, text, argb);
    }
    Vec3 Project(const CCamera* seen, const Vec3& point) override {
        const CCamera* c = seen ? seen : camera;
        // Without a camera nothing lies in front of it.
        if (!c) return Vec3(0, 0, -1);
        return Vec3Project(point, viewport, c->projection, c->view, Matrix::Identity());
    }
    bool FogHidden(const Vec3& point) override {
        CSightGrid* sight = terrain->SightGrid();
        return sight && sight->GetCell(point, -1) < 1;
    }
};

struct CPlayRenderer::BarBatch {
    std::vector<UiVertex> frames, fills;
    struct Label {
        int32_t x, y;
        uint32_t argb;
        char text[12];
    };
    std::vector<Label> labels;
    float frameWidth = 0, frameHeight = 0;
    void Clear() {
        frames.clear();
        fills.clear();
        labels.clear();
    }
};

struct CPlayRenderer::RenderParts {
    CPlayTextCanvas canvas;
    std::unique_ptr<CZEMShadow> shadow;
    BarBatch bars;
    std::vector<CSceneObject*> casters, receivers;
    // A device that cannot make the targets is not asked again every frame.
    bool shadowFailed = false;
};

CPlayRenderer::CPlayRenderer(CPlayScreen& screen, const PlayContext& context, CCamera* camera, CSelectionSet& selection,
                             CClickMarkers& clickMarkers)
    : m_screen(screen),
      m_host(screen.Host()),
      m_context(context),
      m_timer(screen.Timer()),
      m_fade(screen.Fade()),
      m_camera(camera),
      m_selection(selection),
      m_clickMarkers(clickMarkers) {
    m_dayNight.Init();
}

CPlayRenderer::~CPlayRenderer() = default;

CMatch& CPlayRenderer::Match() const { return *m_context.match; }

CWorldObjectManager& CPlayRenderer::World() const { return Match().World(); }

CPlayRenderer::RenderParts& CPlayRenderer::Parts() {
    if (!m_renderParts) m_renderParts.reset(new RenderParts());
    return *m_renderParts;
}

CZEMShadow* CPlayRenderer::Shadow() const { return m_renderParts ? m_renderParts->shadow.get() : nullptr; }

uint32_t CPlayRenderer::CentreNoticeAlpha(float t) { return CDayNightAmbient::ChannelByte(t); }

void CPlayRenderer::SetCentreNotice(const char* text, int32_t x, int32_t y, float seconds) {
    m_centreNotice = text ? text : "";
    m_centreNoticeX = x;
    m_centreNoticeY = y;
    m_centreNoticeTime = seconds;
}

void CPlayRenderer::ShowNotice(const char* text, uint32_t argb) {
    m_floatingTexts.SetNoticeFont(kNoticeFont, UiFont(kNoticeFont), static_cast<int32_t>(m_host.BackBufferWidth()));
    m_floatingTexts.AddNotice(argb, text ? text : "");
}

void CPlayRenderer::CullView() {
    if (!m_camera) return;
    Plane planes[6];
    CCamera::ExtractFrustumPlanes(m_camera->view, m_camera->projection, planes, false);
    Match().Tree().CollectVisible(planes, 0);
}

int CPlayRenderer::CreateShadow() {
    CGfxDevice* device = GetDevice();
    if (!device) return 1;
    RenderParts& parts = Parts();
    parts.shadow = std::make_unique<CZEMShadow>(device);
    parts.shadowFailed = false;
    if (parts.shadow->Create(m_camera)) return 1;
    // A match goes on without shadows rather than with half-made targets.
    parts.shadow.reset();
    parts.shadowFailed = true;
    return 0;
}

void CPlayRenderer::ReleaseShadow() {
    if (m_renderParts) m_renderParts->shadow.reset();
}

void CPlayRenderer::AdvanceOverlays(float realDt) {
    m_floatingTexts.Update(realDt);
    if (m_centreNoticeTime > 0.0f) m_centreNoticeTime = std::max(0.0f, m_centreNoticeTime - realDt);
}

void CPlayRenderer::Render(bool underErrorBox) {
    CGfxDevice* device = GetDevice();
    if (!device) return;
    m_fps.Tick(m_timer.ClockTime());
    // Behind the error box the match stands still: a frame is drawn only when
    // the box, the windows or the fade change, and the loop rests between.
    if (underErrorBox && m_screen.KeepFrameUnderBox(&m_dimmed, sizeof(m_dimmed))) return;
    // The glow's last pass writes every pixel of the back buffer, and its
    // scene target shares the back buffer's depth, cleared with it there: a
    // software renderer then has no frame of clears alone to run.
    CZEMGauss* glow = ActiveGlow();
    if (!glow) device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, kClearColour, 1.0f, 0);
    if (device->BeginScene() != GFX_OK) return;
    RenderWorld(*device, glow);
    RenderOverlays(*device);
    g_pUiManager->BeginDraw();
    m_fade.Render();
    g_pUiManager->EndDraw();
    // The reason of a cancelled match is read over the fade that hides it.
    if (m_screen.AutoCancelling()) DrawMessageBoxOverFade();
    device->EndScene();
}

CZEMGauss* CPlayRenderer::ActiveGlow() const {
    const bool glowOn = g_pShaderSet->GlowOn();  // the player's blur option
    return glowOn && m_context.glow && m_context.glow->Ready() ? m_context.glow : nullptr;
}

void CPlayRenderer::RenderWorld(CGfxDevice& device, CZEMGauss* glow) {
    const int shadowType = m_host.Options().shadowType;
    CShaderSet* shaders = &*g_pShaderSet;
    CShaderEffect* skin = shaders->IsReady() ? shaders->SkinEffect() : nullptr;
    const float dt = m_timer.Dt();

    m_dayNight.Apply(device, shaders);
    if (glow) {
        device.SetRenderTarget(0, glow->Surface(0));
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    if (m_camera) {
        device.SetTransform(TS_VIEW, &m_camera->view);
        device.SetTransform(TS_PROJECTION, &m_camera->projection);
    }
    CZEMMap& map = Match().Map();
    if (g_pEffectManager->qualityGrade != kNoFogGrade)
        SetFog(device, map.fogOn != 0, map.fogColor, map.fogStart, map.fogEnd);

    RenderParts& parts = Parts();
    if (!parts.shadow && !parts.shadowFailed && shadowType >= 2) CreateShadow();
    {
        // The ground of a played map is each patch's baked picture; the
        // projected pass follows it.
        Match().Terrain().RenderTextured();
        // The low shadow setting gives each unit a blob on the ground.
        Match().Terrain().drawDecals = shadowType == 1 ? 1u : 0u;
        if (shadowType == 1) Match().Terrain().RenderProjectedPass(PlayTexture(CPlayResources::TEX_SHADOW));
        // An aimed area skill's marker, under the objects that stand in it.
        Match().Terrain().RenderGroundMarker();
    }
    DrawSelectionRings(device);
    if (shadowType >= 2 && parts.shadow) {
        parts.shadow->useLarge = shadowType != 2 ? 1u : 0u;
        parts.casters.clear();
        parts.receivers.clear();
        for (CSceneObject* o : Match().Tree().VisibleList()) {
            if (!o) continue;
            if (o->flags & WO_WORLD_OBJECT)
                parts.casters.push_back(o);
            else
                parts.receivers.push_back(o);
        }
        Viewport viewport{};
        device.GetViewport(&viewport);
        parts.shadow->RenderShadowMap(&viewport, parts.casters, parts.receivers);
    }
    if (skin && m_camera) {
        skin->SetMatrix("mView", m_camera->view);
        skin->SetMatrix("mProj", m_camera->projection);
        const Vec3& l = m_context.lightDirection;
        skin->SetVector("lightDir", Vec4(l.x, l.y, l.z, 1.0f));
    }
    Match().Tree().RenderVisible(&device, World().objectLightHook);
    SetFog(device, false, 0, 0, 0);

    map.RenderWater(dt);
    g_pRibbonManager->DrawAll();
    g_pEffectManager->QueueStandingEffects();
    g_pEffectManager->DrawEffects(0);
    SetRenderStateCached(device, RS_AMBIENT, kNightAmbient);
    Match().Terrain().RenderFogOfWar(dt);
    if (glow) glow->Render();
    DrawClickMarker(device);
}

void CPlayRenderer::DrawSelectionRings(CGfxDevice& device) {
    CGfxTexture* picture = PlayTexture(CPlayResources::TEX_SELECT_OBJECT);
    struct RingVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<RingVertex> vertices;
    for (CWorldObject* o : World().Objects()) {
        if (!o || !o->ring.shown) continue;
        // The full ring reaches one and a half radii out from the middle.
        const float half = 1.5f * o->bounds.radius * (o->bounds.scale > 0 ? o->bounds.scale : 1.0f) * o->ring.scale;
        const Vec3& c = o->ring.colour;
        const uint32_t argb = ArgbFromColor(ColorValue(c.x, c.y, c.z, 1.0f));
        const Vec3 p = o->position;
        const float y = p.y + 1.0f;
        const RingVertex a{p.x - half, y, p.z + half, argb, 0, 0}, b{p.x + half, y, p.z + half, argb, 1, 0},
            d{p.x - half, y, p.z - half, argb, 0, 1}, e{p.x + half, y, p.z - half, argb, 1, 1};
        vertices.insert(vertices.end(), {a, b, d, b, e, d});
    }
    if (vertices.empty()) return;
    const Matrix identity = Matrix::Identity();
    device.SetTransform(TS_WORLD, &identity);
    SetRenderStateCached(device, RS_LIGHTING, 0);
    SetRenderStateCached(device, RS_ZENABLE, 0);
    SetRenderStateCached(device, RS_ZWRITEENABLE, 0);
    SetRenderStateCached(device, RS_CULLMODE, CULL_NONE);
    SetSourceAlphaBlend(device);
    SetStageOps(device, 0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    SetTextureCached(device, 0, picture);
    SetFvfCached(device, kRingFvf);
    device.DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(vertices.size() / 3), vertices.data(),
                           sizeof(RingVertex));
    SetTextureCached(device, 0, nullptr);
    SetRenderStateCached(device, RS_ALPHABLENDENABLE, 0);
    SetRenderStateCached(device, RS_CULLMODE, CULL_CCW);
    SetRenderStateCached(device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(device, RS_ZENABLE, 1);
    SetRenderStateCached(device, RS_LIGHTING, 1);
}

void CPlayRenderer::DrawClickMarker(CGfxDevice& device) {
    CGameObject* marker = m_clickMarkers.Active();
    if (!marker) return;
    CShaderEffect* skin = g_pShaderSet->IsReady() ? g_pShaderSet->SkinEffect() : nullptr;
    SetRenderStateCached(device, RS_LIGHTING, 0);
    SetRenderStateCached(device, RS_ZENABLE, 0);
    if (skin) skin->SetBool("bLightEnable", false);
    marker->Render();
    SetRenderStateCached(device, RS_ZENABLE, 1);
    SetRenderStateCached(device, RS_LIGHTING, 1);
    if (skin) skin->SetBool("bLightEnable", true);
}

void CPlayRenderer::RenderOverlays(CGfxDevice& device) {
    CUiManager* ui = &*g_pUiManager;
    RenderParts& parts = Parts();
    parts.canvas.camera = m_camera;
    parts.canvas.terrain = &Match().Terrain();
    device.GetViewport(&parts.canvas.viewport);

    DrawUnitBars();
    m_screen.Hud().RenderPortraits();
    if (ui) ui->BeginDraw();
    m_floatingTexts.Draw(parts.canvas, 1);
    if (m_screen.Input().InputMode() == CPlayInput::INPUT_DRAG) {
        if (ui) ui->EndDraw();
        m_selection.DrawDragRectangle();
        if (ui) ui->BeginDraw();
    }
    if (m_centreNoticeTime != 0.0f && !m_centreNotice.empty()) {
        // A held notice (negative time) stands at full alpha.
        const float t = m_centreNoticeTime < 0.0f ? 1.0f : m_centreNoticeTime;
        if (IUiFont* font = UiFont(kNoticeFont))
            font->Draw(m_centreNoticeX, m_centreNoticeY, m_centreNotice, CentreNoticeAlpha(t) << 24 | kCentreNoticeRgb);
    }
    if (m_dimmed && ui) {
        ui->DrawQuad(kDimColour, nullptr, nullptr, 0, 0, static_cast<float>(CUiManager::kScreenWidth),
                     static_cast<float>(CUiManager::kScreenHeight));
    }
    if (ui) {
        ui->EndDraw();
        ui->RenderWindows();
        ui->BeginDraw();
    }
    m_floatingTexts.Draw(parts.canvas, 0);
    DrawGameOverPicture();
    if (ui) ui->EndDraw();
    if (m_context.scripts && World().gameMode == GameMode::Tutorial) m_context.scripts->DrawFlicker();
    ReadReplayKeys();
    DrawStatistics();
}

void CPlayRenderer::DrawGameOverPicture() {
    if (Match().GameOver() != 1) return;
    CGfxTexture* picture = PlayTexture(Match().WinningTeam() == World().localTeam ? CPlayResources::TEX_VICTORY
                                                                                  : CPlayResources::TEX_DEFEAT);
    if (!picture) return;
    IScreenHost& host = m_host;
    const int32_t width = static_cast<int32_t>(host.BackBufferWidth());
    const int32_t height = static_cast<int32_t>(host.BackBufferHeight());
    const int32_t w = static_cast<int32_t>(picture->GetWidth()), h = static_cast<int32_t>(picture->GetHeight());
    const int32_t x = (width - w) / 2;
    const int32_t y = (height - m_mainPanelHeight - h + 20) / 2;
    g_pUiManager->DrawQuad(0xFFFFFFFFu, nullptr, picture, static_cast<float>(x), static_cast<float>(y),
                           static_cast<float>(w), static_cast<float>(h));
}

void CPlayRenderer::DrawStatistics() {
    IScreenHost& host = m_host;
    if (!m_showStatistics) return;
    IUiFont* font = UiFont(kNoticeFont);
    if (!font) return;
    const bool skin = g_pShaderSet->IsReady();
    char line[128];
    std::snprintf(line, sizeof line, "%d X %d X %dBit (%.2f FPS) %s", static_cast<int>(host.BackBufferWidth()),
                  static_cast<int>(host.BackBufferHeight()), static_cast<int>(m_context.colorBits),
                  static_cast<double>(m_fps.Fps()), skin ? "Use SkinShader" : "No SkinShader");
    g_pUiManager->BeginDraw();
    font->Draw(10, 30, line, kStatisticsColour);
    g_pUiManager->EndDraw();
}

void CPlayRenderer::ReadReplayKeys() {
    IScreenHost& host = m_host;
    if (World().gameMode != GameMode::Replay) return;
    CZEMDXInput& input = host.Input();
    if (input.KeyPressed(DIK_SPACE)) m_dimmed = !m_dimmed;
    if (input.KeyPressed(DIK_PRIOR) && m_replaySpeed < 10.0f) m_replaySpeed += 0.5f;
    if (input.KeyPressed(DIK_NEXT) && m_replaySpeed > 0.5f) m_replaySpeed -= 0.5f;
    m_screen.SetReplaySpeed(m_replaySpeed);
    m_screen.Hud().StepReplayPlayer(input);
}

void CPlayRenderer::DrawUnitBars() {
    CGfxDevice* device = GetDevice();
    if (!device) return;
    BarBatch& batch = Parts().bars;
    batch.Clear();
    IScreenHost& host = m_host;
    const bool all = host.Options().showUnitHP;
    if (all) {
        for (CSceneObject* o : Match().Tree().VisibleList())
            if (o && (o->flags & WO_WORLD_OBJECT)) AddUnitBar(*static_cast<CWorldObject*>(o), batch);
    } else if (!all) {
        if (CWorldObject* hovered = World().GetObjectById(m_hoveredObject)) AddUnitBar(*hovered, batch);
    }
    FlushUnitBars(batch);
}

void CPlayRenderer::DrawUnitBar(CWorldObject* object, int /*filter*/) {
    if (!object) return;
    BarBatch& batch = Parts().bars;
    batch.Clear();
    AddUnitBar(*object, batch);
    FlushUnitBars(batch);
}

void CPlayRenderer::AddUnitBar(CWorldObject& o, BarBatch& batch) {
    if (!(o.flags & WO_WORLD_OBJECT) || !o.IsVisible() || !(o.flags & WO_COMBAT)) return;
    if (!(o.hitPoints > 0.0f) || (o.stateFlags & kDyingState)) return;
    const float maxHp = o.GetStat(STAT_MAX_HP);
    // Without a maximum there is no fraction to show.
    if (!(maxHp > 0.0f) || !m_camera) return;
    const Viewport& viewport = Parts().canvas.viewport;
    int32_t p[4];
    ProjectCornersToScreen(viewport, m_camera->view, m_camera->projection, o.bounds.innerBox, p);
    const float left = static_cast<float>(std::min(p[0], p[2])), right = static_cast<float>(std::max(p[0], p[2]));
    const float top = static_cast<float>(std::min(p[1], p[3]));
    const float x0 = left - (kBarWidth - (right - left)) * 0.5f;
    const float y0 = top - kBarRise;

    const CWorldObjectManager& world = World();
    uint32_t fill = kEnemyFill;
    if (o.owner == world.localSlot)
        fill = kOwnFill;
    else if (o.team == world.localTeam)
        fill = kTeamFill;
    CGfxTexture* shell = PlayTexture(CPlayResources::TEX_GAUGE_SHELL);
    batch.frameWidth = shell ? static_cast<float>(shell->GetWidth()) : kBarWidth + 2 * kFillX;
    batch.frameHeight = shell ? static_cast<float>(shell->GetHeight()) : 2 * kFillY + kFillHeight;
    PushQuad(batch.frames, x0, y0, batch.frameWidth, batch.frameHeight, 0xFFFFFFFFu);
    const float hp = std::min(o.hitPoints, maxHp);
    PushQuad(batch.fills, x0 + kFillX, y0 + kFillY, static_cast<float>(static_cast<int32_t>(hp * kBarWidth / maxHp)),
             kFillHeight, fill);

    BarBatch::Label label{0, static_cast<int32_t>(y0) + kLabelY, fill, {}};
    int32_t labelX = kLabelX;
    if (o.unitFlags & kLevelLabelClasses) {
        const int32_t level = o.IsCombatObject() ? static_cast<CCombatObject&>(o).level : 1;
        std::snprintf(label.text, sizeof label.text, "%d", level);
        if (level > 9) labelX = kWideLabelX;
    } else {
        std::snprintf(label.text, sizeof label.text, "%s", (o.unitFlags & kBuildingClass) ? "B" : "U");
    }
    label.x = static_cast<int32_t>(x0) + labelX;
    batch.labels.push_back(label);
}

void CPlayRenderer::FlushUnitBars(BarBatch& batch) {
    CGfxDevice* device = GetDevice();
    if (!device || batch.frames.empty()) return;
    SetTextureCached(*device, 1, nullptr);
    g_pUiManager->BeginDraw();
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(*device, RS_ZENABLE, 0);
    SetRenderStateCached(*device, RS_LIGHTING, 0);
    SetFvfCached(*device, kUiVertexFormat);
    SetTextureCached(*device, 0, PlayTexture(CPlayResources::TEX_GAUGE_SHELL));
    device->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(batch.frames.size() / 3), batch.frames.data(),
                            sizeof(UiVertex));
    SetTextureCached(*device, 0, nullptr);
    device->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(batch.fills.size() / 3), batch.fills.data(),
                            sizeof(UiVertex));
    if (IUiFont* font = UiFont(kBarLabelFont))
        for (const BarBatch::Label& l : batch.labels) font->Draw(l.x, l.y, l.text, l.argb);
    g_pUiManager->EndDraw();
    SetRenderStateCached(*device, RS_ZENABLE, 1);
    SetRenderStateCached(*device, RS_LIGHTING, 1);
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 0);
}

int CPlayRenderer::InitDeviceObjects() {
    // The map's own error report stands when it fails.
    if (!Match().Map().CreateDeviceObjects()) return 0;
    // The minimap's fog is the terrain's, whose texture the device just made.
    if (CPlayMainPanel* panel = m_screen.Hud().MainPanel()) panel->sight.sightGrid = Match().Terrain().SightGrid();
    return 1;
}

int CPlayRenderer::RestoreDeviceObjects() {
    platform::CGfxDevice* device = GetDevice();
    IScreenHost& host = m_host;
    if (m_camera) {
        m_camera->SetProjection(host.BackBufferWidth(), host.BackBufferHeight());
        if (device) device->SetTransform(platform::TS_PROJECTION, &m_camera->projection);
    }
    m_screen.Hud().RestorePortraits();
    if (!CreateShadow()) return 0;
    if (device) device->GetViewport(&m_pickViewport);
    return 1;
}

int CPlayRenderer::InvalidateDeviceObjects() {
    ReleaseShadow();
    m_screen.Hud().InvalidatePortraits();
    return 1;
}

void CPlayRenderer::DeleteDeviceObjects() {
    Match().Terrain().InvalidateDeviceObjects();
    Match().Map().InvalidateDeviceObjects();
    Match().Map().ReleaseMarkBuffers();
}
