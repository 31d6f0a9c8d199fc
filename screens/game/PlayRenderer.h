// What the play screen draws of its match each frame, and what it keeps in
// video memory: the world with its terrain passes, shadows, fog of war and
// glow, the selection rings and the click marker, the unit bars, the notices
// and floating texts, the HUD windows, the game-over picture and the
// statistics line. The screen owns one and forwards its device events here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/FrameTimer.h"
#include "engine/render/DayNightAmbient.h"
#include "platform/Math.h"
#include "screens/game/FloatingTextManager.h"

class CCamera;
class CClickMarkers;
class CMatch;
class CPlayScreen;
class CSelectionSet;
class CScreenFade;
class CWorldObject;
class CWorldObjectManager;
class CZEMGauss;
class CZEMShadow;
class IScreenHost;
struct PlayContext;
namespace platform {
class CGfxDevice;
}

class CPlayRenderer {
public:
    // The screen, its context, camera, selection and click markers outlive
    // the renderer; the screen is asked only for what it still holds itself
    // (the frame kept under the error box, the input mode, the portraits,
    // the replay's speed and player).
    CPlayRenderer(CPlayScreen& screen, const PlayContext& context, CCamera* camera, CSelectionSet& selection,
                  CClickMarkers& clickMarkers);
    ~CPlayRenderer();
    CPlayRenderer(const CPlayRenderer&) = delete;
    CPlayRenderer& operator=(const CPlayRenderer&) = delete;

    // One frame. Under the error box the match stands still, and a frame that
    // would show what the last one showed is not drawn again.
    void Render(bool underErrorBox);
    int InitDeviceObjects();
    int RestoreDeviceObjects();
    int InvalidateDeviceObjects();
    void DeleteDeviceObjects();

    // The bars of the frame's visible objects (or of the hovered one alone
    // with ShowUnitHP off), drawn as one batch of frames and one of fills.
    void DrawUnitBars();
    // One object's bar; filter is unused (0).
    void DrawUnitBar(CWorldObject* object, int filter);
    // A notice line of the stack in the colour 0xAARRGGBB.
    void ShowNotice(const char* text, uint32_t argb);
    // The yellow centre notice at (x, y) for seconds (a negative time holds it
    // at full alpha until it is cleared with 0).
    void SetCentreNotice(const char* text, int32_t x, int32_t y, float seconds);
    float CentreNoticeTime() const { return m_centreNoticeTime; }
    const std::string& CentreNotice() const { return m_centreNotice; }
    // The alpha byte of the centre notice for a remaining time.
    static uint32_t CentreNoticeAlpha(float remaining);
    CFloatingTextManager& FloatingTexts() { return m_floatingTexts; }
    // The object under the cursor (-1: none), set by the picking.
    int32_t HoveredObject() const { return m_hoveredObject; }
    void SetHoveredObject(int32_t id) { m_hoveredObject = id; }
    // A replay's picture dimmed (its space key).
    bool Dimmed() const { return m_dimmed; }
    // The replay speed the playback keys and the replay control have set.
    float ReplaySpeed() const { return m_replaySpeed; }
    void SetReplaySpeed(float speed) { m_replaySpeed = speed; }
    CZEMShadow* Shadow() const;
    CDayNightAmbient& DayNight() { return m_dayNight; }
    // The statistics line (a hot key toggles it).
    void ToggleStatistics() { m_showStatistics = !m_showStatistics; }
    bool ShowStatistics() const { return m_showStatistics; }
    // The game-over picture stands centred above the main panel.
    void SetMainPanelHeight(int32_t height) { m_mainPanelHeight = height; }
    // The picking viewport, following the back buffer.
    const platform::Viewport& PickViewport() const { return m_pickViewport; }
    // Frustum of the play camera and the spatial tree's visible list.
    void CullView();
    // Floating texts and the centre notice age by the frame's real time.
    void AdvanceOverlays(float realDt);

private:
    struct BarBatch;
    // What the renderer keeps between frames; complete only in the render's
    // own file.
    struct RenderParts;
    RenderParts& Parts();
    CMatch& Match() const;
    CWorldObjectManager& World() const;
    // The glow the scene goes through this frame, or null: straight to the back buffer.
    CZEMGauss* ActiveGlow() const;
    void RenderWorld(platform::CGfxDevice& device, CZEMGauss* glow);
    void RenderOverlays(platform::CGfxDevice& device);
    // The shown selection and hover rings on the ground, under the objects.
    void DrawSelectionRings(platform::CGfxDevice& device);
    // The playing click marker over everything drawn so far.
    void DrawClickMarker(platform::CGfxDevice& device);
    void ReadReplayKeys();
    int CreateShadow();
    void ReleaseShadow();
    void AddUnitBar(CWorldObject& object, BarBatch& batch);
    void FlushUnitBars(BarBatch& batch);
    void DrawGameOverPicture();
    void DrawStatistics();

    CPlayScreen& m_screen;
    IScreenHost& m_host;
    const PlayContext& m_context;
    // The screen's real-time clock and its fade, drawn last.
    CFrameTimer& m_timer;
    CScreenFade& m_fade;
    CCamera* m_camera;
    CSelectionSet& m_selection;
    CClickMarkers& m_clickMarkers;

    CFloatingTextManager m_floatingTexts;
    std::unique_ptr<RenderParts> m_renderParts;
    CDayNightAmbient m_dayNight;
    platform::Viewport m_pickViewport{0, 0, 1024, 768, 0, 1};
    std::string m_centreNotice;
    int32_t m_centreNoticeX = 0, m_centreNoticeY = 0;
    float m_centreNoticeTime = 0;
    int32_t m_hoveredObject = -1;
    bool m_dimmed = false;
    bool m_showStatistics = false;
    int32_t m_mainPanelHeight = 0;
    float m_replaySpeed = 1.0f;
    // Counted on the wall clock: the match's timer stands still while paused
    // and runs fast with the match.
    CFpsCounter m_fps;
};
