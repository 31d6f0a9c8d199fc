// Presses on the minimap: in the normal mode they move the camera; in the
// modes that want a point (attack, patrol, move, skill target) they leave it,
// and the mode takes the map point under the pointer as its ground.
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "match/Match.h"
#include "screens/game/PlayMainPanel.h"
#include "world/TerrainEngine.h"
#include "world/WorldObjectManager.h"

namespace {
bool WantsPoint(int mode) { return mode == 1 || mode == 4 || mode == 6 || mode == 7; }
}  // namespace

bool CPlayMainPanel::CursorOnMap(float* x, float* z) const {
    if (!m_input || !minimap.map) return false;
    platform::CursorPoint cursor{};
    m_input->GetCursor(&cursor);
    return CMiniMap(minimap.map->minimapRect()).ScreenToMap(cursor.x, cursor.y, x, z) != 0;
}

void CPlayMainPanel::MoveCameraTo(float x, float z) {
    CCamera* camera = m_play.Camera();
    if (!camera) return;
    camera->SetTarget({x, camera->target.y, z}, 1);
    // A jump: the new place shows its own fog at once, not at the fog's next refresh.
    m_match.Terrain().ForceFogRefresh();
}

void CPlayMainPanel::OnLButtonPress(CUiObject* control) {
    if (!OnMinimap(control) || (m_play.Waiting() && !ReplayOrObserver())) return;
    const int mode = m_play.InputMode();
    // In a mode that wants a point the press is that mode's: it reads the map
    // point under the pointer itself (the play input's PickGroundPoint), so the
    // camera stays where it is.
    if (WantsPoint(mode)) return;
    float x = 0, z = 0;
    if (mode != MODE_NORMAL || !CursorOnMap(&x, &z)) return;
    MoveCameraTo(x, z);
}

void CPlayMainPanel::OnLButtonHold(CUiObject* control) {
    if (!OnMinimap(control) || (m_play.Waiting() && !ReplayOrObserver())) return;
    if (m_play.InputMode() != MODE_NORMAL || (m_input && m_input->KeyDown(platform::DIK_LMENU))) return;
    float x = 0, z = 0;
    if (!CursorOnMap(&x, &z)) return;
    MoveCameraTo(x, z);
    cameraMovedByMinimap = 1;
}
