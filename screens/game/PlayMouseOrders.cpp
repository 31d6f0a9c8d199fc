// Selection and orders by mouse: the normal mode (hover, drag start, right
// click), the three target modes (attack, patrol, move) and drag select. The
// units turn every order into the command records; the screen only chooses
// the order, the point and the target.
#include "engine/core/MessageTable.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/UnitInfoWindow.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"
#include "world/CombatObject.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {
// The edge cursors 1..12 are the sum of the edges the pointer touches.
int32_t EdgeCursor(const CursorPoint& c, int32_t width, int32_t height) {
    // The left edge adds 1, the top 2, the right 4 and the bottom 8. On a 1024×768 buffer, (0,
    // 767) gives 1 + 8 = 9 and (1023, 0) gives 6. A pointer outside the window gives 0.
    int32_t n = 0;
    if (!c.inWindow) return n;
    if (c.x <= 0) n += 1;
    if (c.x >= width - 1) n += 4;
    if (c.y <= 0) n += 2;
    if (c.y >= height - 1) n += 8;
    return n;
}

// The failure's line of the skill-and-attack messages.
std::string FailureText(int32_t code) { return CPlayResources::ListEntry(g_pPlayResources->skillAttackMessages, code); }
}  // namespace

int32_t CPlayInput::EdgeCursorIndex(int32_t x, int32_t y, int32_t width, int32_t height) {
    return EdgeCursor(CursorPoint{x, y}, width, height);
}

void CPlayInput::InputModeNormal() {
    IScreenHost& host = Host();
    CZEMDXInput* in = InputDevice();
    CWorldObjectManager& world = World();
    if (!in) return;
    const bool watching = world.gameMode == GameMode::Replay || world.gameMode == GameMode::Observer;
    UpdateObjectAlert(m_play.Dt());
    g_pUiManager->SetTooltipsOn(1);
    CursorPoint cursor{};
    in->GetCursor(&cursor);
    const int32_t edge =
        EdgeCursor(cursor, static_cast<int32_t>(host.BackBufferWidth()), static_cast<int32_t>(host.BackBufferHeight()));
    // The edge cursor shows only when the pointer touches an edge and the screen is either not
    // waiting or in watching mode; otherwise cursor 13 shows.
    SetCursor((!m_play.Waiting() || watching) && edge ? edge : 13);

    CWorldObject* picked = CursorOverWorld() ? PickHoverObject(PanelObject(), in->KeyDown(DIK_LMENU)) : nullptr;
    if (in->KeyDown(DIK_LCONTROL) && in->MousePressed(0)) {
        CWorldObject* marked = world.GetObjectById(m_markedObject);
        // Ctrl-click shows the marked object's info when it still exists, and otherwise the object
        // under the pointer.
        if (CWorldObject* shown = marked ? marked : picked; shown && m_unitInfo) m_unitInfo->ShowObject(shown->id);
    }
    // When HandleHotkeys fails, the frame ends before any mouse selection or order.
    if (!HandleHotkeys()) return;
    if (!m_play.Waiting() && CursorOverWorld()) {
        // MouseDown is checked before MousePressed, so holding the button over a unit the player
        // controls goes straight into drag mode with a zero-size rectangle.
        if (in->MouseDown(0) && IsControllable(picked)) {
            m_dragStart = m_dragEnd = cursor;
            m_dragStarted = true;
            Selection().dragRect = PickRect{cursor.x, cursor.y, cursor.x, cursor.y};
            m_inputMode = INPUT_DRAG;
        } else if (in->MousePressed(0)) {
            m_dragStart = m_dragEnd = cursor;
            // A plain press elsewhere forgets the recalled group and records where the drag would
            // start.
            m_recalledGroup = -1;
            m_dragStarted = true;
        } else if (in->MouseDown(0)) {
            // A button that is held without a recorded start (for example, pressed while waiting)
            // starts the drag here. Any movement from the start then enters drag mode.
            if (!m_dragStarted) {
                m_dragStart = cursor;
                m_dragStarted = true;
            } else if (cursor.x != m_dragStart.x || cursor.y != m_dragStart.y) {
                m_dragEnd = cursor;
                Selection().dragRect = PickRect{m_dragStart.x, m_dragStart.y, m_dragEnd.x, m_dragEnd.y};
                m_inputMode = INPUT_DRAG;
            }
        }
        RightClickOrder();
        UpdateControlGroups();
    }
    if (m_play.Phase() != CPlayScreen::PHASE_LEAVING && !m_play.ErrorBoxPhase()) HandleTabAndEsc();
}

void CPlayInput::RightClickOrder() {
    CZEMDXInput* in = InputDevice();
    CWorldObjectManager& world = World();
    // Watching modes give no orders.
    if (!in || world.gameMode == GameMode::Replay || world.gameMode == GameMode::Observer) return;
    // Orders go out on the right button's release, and only with a selection.
    if (!in->MouseReleased(1) || Selection().selected.empty()) return;
    CWorldObject* target = GetHoveredObject();
    Vec3 point;
    int hit = 0;
    // The ground is picked only when no object is hovered; missing the ground gives no order.
    if (!target) {
        PickGroundPoint(&point, &hit);
        if (!hit) return;
    }
    const bool queued = in->KeyDown(DIK_LSHIFT) != 0;
    CWorldObject* shown = PanelObject();
    // One step counter runs through the whole loop, so each unit gets the next formation point,
    // spaced by its radius times its scale.
    int32_t step = 0;
    for (int32_t id : Selection().selected) {
        CCombatObject* unit = LiveControllable(id);
        if (!unit) continue;
        if (!target) {
            Vec3 spot = point;
            world.StepFormationPoint(&spot, &step, unit->bounds.radius * unit->bounds.scale);
            OrderUnit(*unit, OrderKind::Move, OrderSubKind::Move, spot, -1, queued);
            ShowClickMarker(0, spot);
            continue;
        }
        // A unit is never ordered to chase itself.
        if (target == unit) continue;
        // A refused chase is explained only for the unit in the panel, so a group gives one notice
        // instead of one per unit.
        if (!OrderUnit(*unit, OrderKind::Chase, OrderSubKind::Default, target->position, target->id, queued) &&
            unit == shown) {
            int32_t code = -1;
            // The notice needs both a reported failure and a code of zero or more.
            if (world.GetAttackFailure(*target, 0, 0, unit, &code) && code >= 0)
                Renderer().ShowNotice(FailureText(code).c_str(), 0xFFFF0000u);
        }
    }
}

void CPlayInput::InputModeOrderTarget() {
    CZEMDXInput* in = InputDevice();
    if (!in) return;
    if (Selection().selected.empty()) {
        m_inputMode = INPUT_NORMAL;
        return;
    }
    // Cursor 15 is for attack, 24 for patrol, and 25 for move.
    SetCursor(m_inputMode == INPUT_ATTACK ? 15 : m_inputMode == INPUT_PATROL ? 24 : 25);
    if (!HandleHotkeys()) return;
    int32_t failure = -1;
    CWorldObject* shown = PanelObject();
    CWorldObject* target = nullptr;
    Vec3 point;
    int hit = 0;
    // A target can be picked only when the panel shows a combat object; the pick may return a
    // refused object with its failure code.
    if (CursorOverWorld() && shown && shown->IsCombatObject())
        target = PickOrderTarget(static_cast<CCombatObject*>(shown), 0, 0, &failure, 1, in->KeyDown(DIK_LMENU));
    if (!target) {
        // Without an object, the failure code is cleared, so only a refused object blocks the
        // click.
        failure = -1;
        PickGroundPoint(&point, &hit);
    }
    if (in->MouseReleased(0) && !m_play.Waiting()) {
        // A refused target shows its notice and keeps the mode for another click.
        if (failure >= 0) {
            Renderer().ShowNotice(FailureText(failure).c_str(), 0xFFFF0000u);
            return;
        }
        // The mode returns to normal only when at least one unit took the order; otherwise it
        // waits for another click.
        if ((target || hit) && OrderSelectedOnTarget(target, point, in->KeyDown(DIK_LSHIFT) != 0)) {
            m_inputMode = INPUT_NORMAL;
            return;
        }
    }
    if (in->MouseReleased(1) || in->KeyPressed(DIK_ESCAPE)) m_inputMode = INPUT_NORMAL;
}

int CPlayInput::OrderSelectedOnTarget(CWorldObject* target, const Vec3& point, bool queued) {
    CWorldObjectManager& world = World();
    const int mode = m_inputMode;
    int given = 0;
    int32_t step = 0;
    for (int32_t id : Selection().selected) {
        CCombatObject* unit = LiveControllable(id);
        if (!unit) continue;
        // Patrol always goes to a point, so patrolling onto a unit uses that unit's position as
        // the ground point.
        if (target && mode != INPUT_PATROL) {
            if (target == unit) continue;
            if (mode == INPUT_MOVE)
                given |= OrderUnit(*unit, OrderKind::Chase, OrderSubKind::Move, target->position, target->id, queued);
            else
                given |= OrderUnit(*unit, OrderKind::Attack,
                                   unit->IsWithinRange(*target, -1) ? OrderSubKind::AttackTargetTaken
                                                                    : OrderSubKind::AttackMoveTargetTaken,
                                   target->position, target->id, queued);
            continue;
        }
        Vec3 spot = target ? target->position : point;
        world.StepFormationPoint(&spot, &step, unit->bounds.radius * unit->bounds.scale);
        const OrderSubKind subKind = mode == INPUT_ATTACK   ? OrderSubKind::AttackMove
                                     : mode == INPUT_PATROL ? OrderSubKind::Patrol
                                                            : OrderSubKind::Move;
        if (OrderUnit(*unit, OrderKind::Move, subKind, spot, -1, queued)) {
            given = 1;
            // Patrol comes back to where the unit stood.
            if (mode == INPUT_PATROL && !queued)
                unit->queuedOrders.Add(OrderKind::Move, OrderSubKind::Patrol, unit->position, -1, -1, false);
        }
        // Marker 1 is for attack, 2 for patrol and 0 for move, and the marker shows even when the
        // unit refused the order.
        ShowClickMarker(mode == INPUT_ATTACK ? 1 : mode == INPUT_PATROL ? 2 : 0, spot);
    }
    return given;
}

void CPlayInput::InputModeDragSelect() {
    CZEMDXInput* in = InputDevice();
    // Waiting ends the drag without changing the selection.
    if (!in || m_play.Waiting()) {
        m_inputMode = INPUT_NORMAL;
        return;
    }
    SetCursor(13);
    CursorPoint cursor{};
    in->GetCursor(&cursor);
    // While the button is held, the rectangle follows the pointer and nothing is picked.
    if (in->MouseDown(0)) {
        m_dragEnd = cursor;
        m_dragRect = PickRect{m_dragStart.x, m_dragStart.y, m_dragEnd.x, m_dragEnd.y};
        Selection().dragRect = m_dragRect;
        return;
    }
    // A release, or a button lost with the focus, ends the drag alike.
    m_dragRect = PickRect{m_dragStart.x, m_dragStart.y, m_dragEnd.x, m_dragEnd.y};
    // Without a camera nothing is picked, but the drag still ends and the mode returns to normal.
    if (Camera()) {
        Selection().PickObjects(m_dragRect, *Camera());
        // Shift is passed to Commit along with the game mode.
        Selection().Commit(in->KeyDown(DIK_LSHIFT) != 0, World().gameMode);
    }
    m_dragStarted = false;
    RefreshHud();
    m_inputMode = INPUT_NORMAL;
}
