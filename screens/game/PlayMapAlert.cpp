// Map alerts: the player's G-and-click that every team mate sees, and the
// record that carries it. The sender writes the local slot, which is also the
// id of that slot's hero, so the handler finds the hero by it.
#include "commands/CommandRecords.h"
#include "commands/GameCommandManager.h"
#include "engine/input/ZEMDXInput.h"
#include "screens/game/FloatingText.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayResources.h"
#include "match/Match.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayScreen.h"
#include "world/SightGrid.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

using namespace platform;

void CPlayInput::InputModeMapAlert() {
    CZEMDXInput* in = InputDevice();
    if (!in) return;
    SetCursor(21);
    if (!HandleHotkeys()) return;
    if (in->MousePressed(0) && !m_play.Waiting()) {
        Vec3 point;
        int hit = 0;
        PickGroundPoint(&point, &hit);
        if (hit) {
            Commands().Build(MapAlertView{.unitId = LocalSlot(), .alert = MapAlertFields::At(point, 1)}, 1);
            m_inputMode = INPUT_NORMAL;
            return;
        }
    }
    if (in->MouseReleased(1) || in->KeyPressed(DIK_ESCAPE)) {
        m_inputMode = INPUT_NORMAL;
        SetCursor(0);
    }
}

void CPlayInput::AddMapAlertMarker(float screenX, float screenY, float r, float g, float b, float a) {
    constexpr float kRingSize = 10.0f;
    if (auto* ring = static_cast<CMapAlertMarker*>(Renderer().FloatingTexts().CreateItem(FT_MAP_ALERT))) {
        const uint32_t argb = CFloatingText::ToArgb(platform::ColorValue{r, g, b, a});
        ring->Setup(PlayTexture(CPlayResources::TEX_MAP_NOTIFY), PlayTexture(CPlayResources::TEX_MAP_NOTIFY_CIRCLE),
                    argb, kRingSize, kRingSize, screenX, screenY, 0);
        // The rings mark a point of the minimap and stay on it as they grow.
        const CMiniMap minimap = CMiniMap(Match().Map().minimapRect());
        const CZEMMap::MinimapRect& r = minimap.Rect();
        if (r.width > 0 && r.height > 0)
            ring->ClipTo(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.left + r.width),
                         static_cast<float>(r.top + r.height));
        Renderer().FloatingTexts().Add(ring);
    }
    // What the alerts showed, for the match's own checks; only the latest few are kept.
    if (m_mapAlertMarks.size() >= 16) m_mapAlertMarks.erase(m_mapAlertMarks.begin());
    m_mapAlertMarks.push_back(MapAlertMark{screenX, screenY, {r, g, b, a}});
}
