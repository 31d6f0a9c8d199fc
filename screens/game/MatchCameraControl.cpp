#include "screens/game/MatchCameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Options.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "engine/sound/ZEMSoundManager.h"
#include "match/Match.h"
#include "platform/Input.h"
#include "ui/ScreenHost.h"
#include "world/TerrainEngine.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

void CMatchCameraControl::SetUp(IScreenHost& host) {
    if (!m_camera) return;
    m_camera->fov = kFieldOfView;
    m_camera->SetProjection(host.BackBufferWidth(), host.BackBufferHeight());
    m_camera->distance = std::clamp(m_camera->distance, kMinZoom, kMaxZoom);
    if (auto* play = dynamic_cast<CPlayCamera*>(m_camera)) {
        play->pitchLimitHigh = kPitchLimitHigh;
        play->pitchLimitLow = kPitchLimitLow;
    }
    // A camera that was never aimed looks level, over the ground rather than
    // at it, and could never pitch into the band: it starts looking north,
    // down at the middle of the band.
    const float down = m_camera->viewDir.y;
    if (!(down < -kPitchLimitLow && down > -kPitchLimitHigh)) {
        const float y = -(kPitchLimitHigh + kPitchLimitLow) / 2;
        m_camera->viewDir = platform::Vec3(0, y, std::sqrt(1 - y * y));
        m_camera->RebuildAxes();
        m_camera->SetTarget(m_camera->target, 1);
    }
    RebuildView();
}

void CMatchCameraControl::RebuildView() {
    if (!m_camera) return;
    m_camera->view = platform::MatrixLookAtLH(m_camera->eye, m_camera->target, m_camera->up);
    // The billboards the camera keeps were turned for the view they were
    // asked under (a preview's effects ask before the match aims it): each
    // new view has them built afresh.
    m_camera->billboardMask = 0;
}

void CMatchCameraControl::Focus(const platform::Vec3& point, int immediate) {
    if (!m_camera) return;
    m_camera->SetTarget(point, immediate);
    RebuildView();
}

void CMatchCameraControl::PlaceListener() const {
    if (!m_camera || !g_pSoundManager.IsBound() || !g_pSoundManager->IsEnabled()) return;
    const platform::Vec3 &eye = m_camera->eye, &target = m_camera->target, &up = m_camera->up;
    const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z}, u[3] = {up.x, up.y, up.z};
    g_pSoundManager->SetListener(e, t, u);
    g_pSoundManager->Commit();
}

void CMatchCameraControl::FollowGround(CMatch& match) {
    if (!m_camera || match.Map().fixedCameraHeight) return;
    // Straight down onto the ground from well above the point looked at.
    constexpr float kPickFrom = 1000.0f;
    platform::Vec3 point = m_camera->target;
    platform::Vec3 ground;
    if (!match.Terrain().PickTerrain(platform::Vec3(point.x, point.y + kPickFrom, point.z), platform::Vec3(0, -1, 0),
                                     &ground))
        return;
    // A shake's jump stays above the ground: only the unshaken height follows it.
    const float shake = match.Shakes().Displacement();
    if (!(std::fabs(ground.y - (point.y - shake)) > 0.0001f)) return;
    point.y = ground.y + shake;
    // Following the selection, the camera's own move takes it; otherwise the
    // target is set as it stands, and a glide under way goes on.
    if (m_followSelected)
        m_camera->SetTarget(point, 1);
    else
        m_camera->CCamera::SetTarget(point, 1);
    RebuildView();
}

void CMatchCameraControl::Update(float gameDt, IScreenHost& host, CMatch& match, int32_t shownObject,
                                 bool steerable) {
    if (!m_camera) return;
    if (m_followSelected && shownObject >= 0)
        if (CWorldObject* o = match.World().GetObjectById(shownObject); o && o->alive)
            m_camera->SetTarget(o->position, 1);
    if (steerable && m_camera->enabled) Steer(gameDt, host, match);
    // A glide under way goes on; the player's scrolling or following ends it.
    if (auto* play = dynamic_cast<CPlayCamera*>(m_camera)) play->UpdateMove(gameDt);
    m_camera->UpdateScriptedMove(gameDt);
    // The shake sources near the camera move it, whatever the player does;
    // last, so that no move of the camera's own this frame undoes them.
    match.Shakes().Update(*m_camera, gameDt);
    RebuildView();
}

void CMatchCameraControl::Steer(float gameDt, IScreenHost& host, CMatch& match) {
    CZEMDXInput& input = host.Input();
    const float wheel = static_cast<float>(input.GetMouseState().z);
    if (wheel != 0.0f) m_camera->distance = std::clamp(wheel * gameDt * 3.0f + m_camera->distance, kMinZoom, kMaxZoom);
    const float step = host.Options().screenScroll * m_camera->distance * gameDt;
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    // The edges scroll only while the pointer is over the window: one that
    // went on to the title bar or beyond touches no edge of the view.
    const bool edges = cursor.inWindow;
    const float width = static_cast<float>(host.BackBufferWidth());
    const float height = static_cast<float>(host.BackBufferHeight());
    // Without a terrain there is nothing to scroll over past the origin.
    const float mapWidth = match.Terrain().worldWidth();
    const float mapDepth = match.Terrain().worldDepth();
    platform::Vec3 target = m_camera->target;
    bool moved = false;
    if ((input.KeyDown(platform::DIK_LEFT) || (edges && cursor.x < 1)) && target.x > 0) {
        target.x = std::max(0.0f, target.x - step * 1.5f);
        moved = true;
    }
    if ((input.KeyDown(platform::DIK_RIGHT) || (edges && cursor.x >= width - 1)) && target.x < mapWidth) {
        target.x = std::min(mapWidth, target.x + step * 1.5f);
        moved = true;
    }
    if ((input.KeyDown(platform::DIK_UP) || (edges && cursor.y < 1)) && target.z < mapDepth) {
        target.z = std::min(mapDepth, target.z + step);
        moved = true;
    }
    if ((input.KeyDown(platform::DIK_DOWN) || (edges && cursor.y >= height - 1)) && target.z > 0) {
        target.z = std::max(0.0f, target.z - step);
        moved = true;
    }
    if (moved) {
        m_followSelected = false;
        m_camera->SetTarget(target, 1);
    }
}
