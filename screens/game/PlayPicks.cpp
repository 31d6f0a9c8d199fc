// What lies under the cursor: the hovered object, an order's target and the
// ground point, with the hover highlight they leave, and the blinking alert
// of one object. Every pick runs on the frame's visible list along the
// camera's pick ray, and finds nothing while a HUD control has the mouse.
#include <cmath>

#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayScreen.h"
#include "ui/ScreenHost.h"
#include "ui/UiButton.h"
#include "world/CombatObject.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {
// What cannot take a held item: buildings and the other non-hero classes,
// and the untargetable, hidden and similar states.
constexpr uint32_t kNoDropClasses = 0x200000EEu;
// Objects whose state bits meet this mask are refused as drop targets, just as those whose class
// bits meet kNoDropClasses are.
constexpr uint32_t kNoDropStates = 0x3240000u;
// UpdateObjectAlert puts the "on" colour on the portrait frame during the first half of each
// blink, and the "off" colour during the second half and when the alert ends.
constexpr uint32_t kAlertFrameOn = 0xFFFF0000u, kAlertFrameOff = 0xFFFFFFFFu;

// Half the side of the square around the pointer that an order target's
// screen rectangle must touch.
constexpr int32_t kTargetReach = 20;

// Skips null entries, anything not flagged as a world object, removed or out-of-picks entries, and
// invisible ones, so every pick sees the same candidate set from the frame's visible list.
template <class Visit>
void ForEachCandidate(CSpatialTree& tree, Visit visit) {
    for (CSceneObject* s : tree.VisibleList()) {
        if (!s || !(s->flags & WO_WORLD_OBJECT) || (s->flags & (WO_REMOVED | WO_OUT_OF_PICKS)) || !s->IsVisible())
            continue;
        visit(*static_cast<CWorldObject*>(s));
    }
}

// With deep set, a farther hit wins and best starts at 0; otherwise a nearer hit wins and best
// starts at the far plane. Example with deep 0 and a far plane of 1000: d=50 replaces best, then
// d=80 is rejected.
bool Closer(float d, float best, int deep) { return deep ? d > best : d < best; }
}  // namespace

// Rectangle overlap with the square of half-side kTargetReach around the cursor. Cursor (100,100)
// and rect (115,90)-(130,110): 130>=80, 115<=120, 110>=80, 90<=120, so it touches; with low x at
// 121 it does not.
bool CPlayInput::TouchesTargetSquare(const int32_t low[2], const int32_t high[2], int32_t x, int32_t y) {
    return high[0] >= x - kTargetReach && low[0] <= x + kTargetReach && high[1] >= y - kTargetReach &&
           low[1] <= y + kTargetReach;
}

// Gives the hovered object back the colour SetHovered saved and hides its ring. Each pick calls
// this first, so a tint left by the last pick never becomes the saved colour.
void CPlayInput::ClearHoverHighlight() {
    if (CWorldObject* o = World().GetObjectById(Renderer().HoveredObject())) {
        o->colorScale = m_hoverColor;
        o->ring.shown = false;
    }
    Renderer().SetHoveredObject(-1);
}

// An id that no longer resolves is reset to -1 here, without any colour restore.
CWorldObject* CPlayInput::GetHoveredObject() {
    CWorldObject* o = World().GetObjectById(Renderer().HoveredObject());
    if (!o) Renderer().SetHoveredObject(-1);
    return o;
}

// Saves colorScale before the order and drop picks tint the object, so ClearHoverHighlight can
// undo the tint.
void CPlayInput::SetHovered(CWorldObject& object) {
    m_hoverColor = object.colorScale;
    Renderer().SetHoveredObject(object.id);
    m_markedObject = object.id;
    // A selected object keeps its full ring, which the frame's ring update shows.
    if (!Selection().Contains(object.id)) SetHoverRing(object, World().localTeam);
}

// A hit that reference can target beats any untargetable hit. Untargetable hits never move best,
// so among them the last one visited that beats best is kept. The reference is skipped in the loop
// and taken only if nothing else was hit and the ray meets it.
CWorldObject* CPlayInput::PickHoverObject(CWorldObject* reference, int deep) {
    ClearHoverHighlight();
    if (!CursorOverWorld() || !Camera()) return nullptr;
    const Vec3 origin = Camera()->rayOrigin, direction = Camera()->rayDirection;
    auto* attacker = reference && reference->IsCombatObject() ? static_cast<CCombatObject*>(reference) : nullptr;
    float best = deep ? 0.0f : Camera()->farPlane;
    bool targetable = false;
    CWorldObject* result = nullptr;
    ForEachCandidate(Match().Tree(), [&](CWorldObject& o) {
        if (!o.alive || (o.stateFlags & STATE_UNPICKABLE) || &o == reference) return;
        float d = 0;
        if (!o.IntersectRay(origin, direction, &d, nullptr, 1) || !Closer(d, best, deep)) return;
        if (attacker && CCombatObject::CanTarget(&o, *attacker, 0)) {
            result = &o;
            best = d;
            targetable = true;
        } else if (!targetable) {
            result = &o;
        }
    });
    // Lets the pointer still hover the reference object itself when the ray hits nothing else.
    if (!result && reference) {
        float d = 0;
        if (reference->IntersectRay(origin, direction, &d, nullptr, 1)) result = reference;
    }
    if (!result) return nullptr;
    // An item changes the cursor only while the panel's object is not untargetable.
    if (result->flags & WO_ITEM) {
        CWorldObject* shown = PanelObject();
        if (shown && !(shown->stateFlags & STATE_UNTARGETABLE)) SetCursor(22);
    } else if (targetable) {
        SetCursor(14);
    }
    SetHovered(*result);
    return result;
}

// A candidate passes when its failure code is -1. Passing objects outrank failing ones, and
// failure receives the code of a failing result, or -1. With enemyTest set, objects for which
// GetAttackFailure returns false are dropped outright.
CWorldObject* CPlayInput::PickOrderTarget(CCombatObject* actor, uint32_t stateMask, uint32_t relationMask,
                                          int32_t* failure, int enemyTest, int deep) {
    ClearHoverHighlight();
    // Set before any early return, so callers read -1 when nothing is picked.
    if (failure) *failure = -1;
    if (!CursorOverWorld() || !Camera() || !actor) return nullptr;
    CZEMDXInput* in = InputDevice();
    CursorPoint cursor{};
    if (in) in->GetCursor(&cursor);
    const Vec3 origin = Camera()->rayOrigin, direction = Camera()->rayDirection;
    Viewport viewport;
    viewport.width = Camera()->viewportWidth;
    viewport.height = Camera()->viewportHeight;
    float best = deep ? 0.0f : Camera()->farPlane;
    bool passing = false;
    int32_t resultCode = -1;
    CWorldObject* result = nullptr;
    ForEachCandidate(Match().Tree(), [&](CWorldObject& o) {
        if (!o.alive) return;
        int32_t code = -1;
        if (enemyTest) {
            if (!World().GetAttackFailure(o, stateMask, relationMask, actor, &code)) return;
        } else {
            code = World().GetTargetFailure(o, stateMask, relationMask, actor);
        }
        // Once a passing target exists, no failing object can replace it.
        if (passing && code != -1) return;
        int32_t low[2], high[2];
        ProjectBoxToScreenRect(viewport, Camera()->view, Camera()->projection, o.bounds.center, o.bounds.outerBox, low,
                               high);
        // The screen-space reach test runs before the costlier ray test, so the object must both
        // touch the cursor square and be hit by the ray.
        if (!TouchesTargetSquare(low, high, cursor.x, cursor.y)) return;
        float d = 0;
        if (!o.IntersectRay(origin, direction, &d, nullptr, 0) || !Closer(d, best, deep)) return;
        if (code == -1) {
            result = &o;
            best = d;
            passing = true;
            resultCode = -1;
        } else if (!passing) {
            result = &o;
            resultCode = code;
        }
    });
    if (!result) return nullptr;
    if (failure) *failure = resultCode;
    SetHovered(*result);
    if (resultCode == -1) {
        // Only a passing target is tinted red (alpha kept). The next ClearHoverHighlight restores
        // the colour saved just before.
        result->colorScale = Vec4{0.6f, 0, 0, result->colorScale.w};
        SetCursor(m_inputMode == INPUT_ATTACK ? 16 : 18);
    }
    return result;
}

CWorldObject* CPlayInput::PickItemDropTarget() {
    ClearHoverHighlight();
    if (!CursorOverWorld() || !Camera() || !Hud().MainPanel()) return nullptr;
    const CDragIconWindow::HeldItem& held = Hud().MainPanel()->dragIcon.Held();
    // From the storage only the player's own units take an item; from a
    // hero any object but that hero, and nothing when the hero is unknown.
    if (!held.fromStorage && held.holder < 0) return nullptr;
    const Vec3 origin = Camera()->rayOrigin, direction = Camera()->rayDirection;
    float best = Camera()->farPlane;
    CWorldObject* result = nullptr;
    ForEachCandidate(Match().Tree(), [&](CWorldObject& o) {
        if ((o.unitFlags & kNoDropClasses) || (o.stateFlags & kNoDropStates)) return;
        // From storage only objects of the local slot qualify; from a hero, anything except that
        // hero.
        if (held.fromStorage ? o.owner != World().localSlot : o.id == held.holder) return;
        float d = 0;
        if (!o.IntersectRay(origin, direction, &d, nullptr, 1) || !(d < best)) return;
        result = &o;
        best = d;
    });
    if (!result) return nullptr;
    SetHovered(*result);
    // The yellow tint is undone by the next ClearHoverHighlight.
    result->colorScale = Vec4{0.6f, 0.6f, 0, result->colorScale.w};
    SetCursor(14);
    return result;
}

// Returns 1 when the cursor is over the world and 0 when it is over the HUD; *hit alone tells
// whether *point was written.
int CPlayInput::PickGroundPoint(Vec3* point, int* hit) {
    *hit = 0;
    if (!CursorOverWorld()) {
        // Over the minimap the map point under the pointer stands for the ground.
        CZEMDXInput* in = InputDevice();
        CursorPoint cursor{};
        if (in) in->GetCursor(&cursor);
        float x = 0, z = 0;
        if (m_uiHit == m_minimapControl && m_minimapControl &&
            CMiniMap(Match().Map().minimapRect()).ScreenToMap(cursor.x, cursor.y, &x, &z)) {
            *point = Vec3{x, 0, z};
            *hit = 1;
        }
        return 0;
    }
    // Over the world but with no camera: returns 1 with no hit.
    if (!Camera()) return 1;
    const Vec3 origin = Camera()->rayOrigin, direction = Camera()->rayDirection;
    if (Match().Terrain().PickTerrain(origin, direction, point)) {
        *hit = 1;
        return 1;
    }
    // Without a terrain under the ray, the ground plane at height 0 answers.
    if (Match().Terrain().worldWidth() <= 0) {
        // Only a ray falling from above height 0 meets the plane. For an origin y of 100 and a
        // direction y of -0.5, t=200 and x, z advance by 200 times the direction.
        if (direction.y < 0 && origin.y > 0) {
            const float t = -origin.y / direction.y;
            *point = Vec3{origin.x + direction.x * t, 0, origin.z + direction.z * t};
            *hit = 1;
        }
    }
    // When the terrain exists but the ray misses it, *hit stays 0.
    return 1;
}

void CPlayInput::UpdateObjectAlert(float dt) {
    // An id of -1 means no alert is running.
    if (m_alertObject == -1) return;
    m_alertTimer += dt;
    const float phase = std::fmod(m_alertTimer, kAlertBlink);
    // The portrait of the object that calls for help blinks red.
    CUiObject* frame = Hud().MainPanel() ? Hud().MainPanel()->viewer : nullptr;
    // The second half of each kAlertBlink period shows the frame in the "off" colour and arms the
    // marker for the next first half, so at most one minimap marker is added per period.
    if (phase >= kAlertBlink * 0.5f) {
        if (frame) frame->SetColor(kAlertFrameOff);
        m_alertMarkerDue = true;
    } else {
        if (frame && Hud().MainPanel()->SelectedIndex() == m_alertObject) frame->SetColor(kAlertFrameOn);
        CWorldObject* o = World().GetObjectById(m_alertObject);
        int32_t x = 0, y = 0;
        // If the object is gone or cannot be mapped to the minimap, the marker stays due and is
        // tried again next frame.
        if (o && m_alertMarkerDue &&
            CMiniMap(Match().Map().minimapRect()).MapToScreen(o->position.x, o->position.z, &x, &y)) {
            AddMapAlertMarker(static_cast<float>(x), static_cast<float>(y), 1, 0, 0, 1);
            m_alertMarkerDue = false;
        }
    }
    // After kAlertLength the frame is reset and the timer and id cleared, so the next alert starts
    // from phase 0.
    if (m_alertTimer > kAlertLength) {
        if (frame) frame->SetColor(kAlertFrameOff);
        m_alertObject = -1;
        m_alertTimer = 0;
    }
}
