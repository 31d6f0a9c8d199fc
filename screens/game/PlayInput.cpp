// The player's input: the dispatcher, its hot keys and the keyboard orders.
// Each frame one handler runs, chosen by the input mode; the hot keys are
// shared by the modes and answer 0 when a key has taken the frame. Orders
// never change the world here: the units turn them into command records.
#include <algorithm>

#include "engine/core/MessageTable.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resource.h"
#include "match/PlayerIntents.h"
#include "platform/Window.h"
#include "screens/game/CameraJump.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayHelpWindow.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/StatusPanel.h"
#include "screens/game/UnitInfoWindow.h"
#include "screens/game/TopBarPanel.h"
#include "screens/game/UnitTooltipWindow.h"
#include "engine/resource/ResourceManager.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"
#include "world/CombatObject.h"
#include "world/SpatialTree.h"
#include "world/WorldObjectManager.h"

using namespace platform;

// These accessors forward to the play screen on every call and keep no copies of their own.
CMatch& CPlayInput::Match() const { return m_play.Match(); }
CWorldObjectManager& CPlayInput::World() const { return m_play.Match().World(); }
CGameCommandManager& CPlayInput::Commands() const { return m_play.Match().Commands(); }
IScreenHost& CPlayInput::Host() const { return m_play.Host(); }
CPlayHud& CPlayInput::Hud() const { return m_play.Hud(); }
CPlayRenderer& CPlayInput::Renderer() const { return m_play.Renderer(); }
CSelectionSet& CPlayInput::Selection() const { return m_play.Selection(); }
CCamera* CPlayInput::Camera() const { return m_play.Camera(); }
int32_t CPlayInput::LocalSlot() const { return m_play.LocalPlayerSlot(); }

// Controllable means non-null, flagged WO_COMBAT and one of the local player's units; liveness is
// not checked here.
bool CPlayInput::IsControllable(CWorldObject* o) { return o && (o->flags & WO_COMBAT) && o->IsLocalPlayerUnit(); }

// Returns the object as a combat object only when it is controllable and alive, otherwise null;
// the cast rests on the WO_COMBAT test.
CCombatObject* CPlayInput::LiveControllable(int32_t id) const {
    CWorldObject* o = World().GetObjectById(id);
    return IsControllable(o) && o->alive ? static_cast<CCombatObject*>(o) : nullptr;
}

CZEMDXInput* CPlayInput::InputDevice() { return &Host().Input(); }

void CPlayInput::SetCursor(int32_t n) { g_pUiManager->SetCursor(n); }

// The cursor rules follow the main panel's shown object if it is still selected, then the
// selection's focus if selected, then the first selected id; an empty selection gives null.
CWorldObject* CPlayInput::PanelObject() {
    if (CWorldObject* shown = Hud().MainPanel() ? Hud().MainPanel()->GetSelectedObject() : nullptr;
        shown && Selection().Contains(shown->id))
        return shown;
    if (CWorldObject* o = World().GetObjectById(Selection().focus); o && Selection().Contains(o->id)) return o;
    return Selection().selected.empty() ? nullptr : World().GetObjectById(Selection().selected.front());
}

// One frame of input runs in this order: cull, pick ray, tooltip, UI dispatch, menu windows, then
// the mode handler, so the handler sees this frame's UI result in m_uiHit.
void CPlayInput::RunInputStep(float gameDt) {
    IScreenHost& host = Host();
    Renderer().CullView();
    CursorPoint cursor{};
    host.Input().GetCursor(&cursor);
    // Without a camera no pick ray is made this frame.
    if (Camera())
        Camera()->MakePickRay(static_cast<float>(cursor.x), static_cast<float>(cursor.y), Camera()->projection,
                              Camera()->view);
    // The label names last frame's hovered object; it draws nothing without one.
    if (m_unitTooltip) {
        m_unitTooltip->SetObject(Renderer().HoveredObject());
        m_unitTooltip->ClearFlags(UI_HIDDEN);
        // The tooltip stays below the top bar by taking the bar's bottom as its upper limit.
        if (const CTopBarPanel* bar = Hud().TopBar()) m_unitTooltip->SetTopEdge(bar->Bottom());
    }
    m_uiHit = host.Ui().DispatchInput(gameDt, host.Input());
    // Menu windows update after the UI has handled input, so closes their buttons asked for this
    // frame take effect at once.
    Hud().UpdateMenuWindows();
    ClearHoverHighlight();
    HandleInput();
}

void CPlayInput::HandleInput() {
    // Hidden before the vote too: a marker left standing would keep the
    // pointer hidden over the vote's box.
    HideGroundMarker();
    // While a vote runs no mode handler runs, but the pointer is still synced with the marker.
    if (m_play.Vote().Running()) return SyncPointerWithMarker();  // the vote has the frame
    // One handler runs per frame, chosen by m_inputMode; the three order modes share one handler.
    switch (m_inputMode) {
        case INPUT_NORMAL:
            InputModeNormal();
            break;
        case INPUT_ATTACK:
        case INPUT_PATROL:
        case INPUT_MOVE:
            InputModeOrderTarget();
            break;
        case INPUT_DRAG:
            InputModeDragSelect();
            break;
        case INPUT_MAP_ALERT:
            InputModeMapAlert();
            break;
        case INPUT_ITEM:
            InputModeItemDrag();
            break;
        case INPUT_SKILL:
            InputModeSkillTarget();
            break;
        case INPUT_COMBINATION:
            InputModeCombination();
            break;
        case INPUT_UI_ONLY:
            SetCursor(26);
            break;
        case INPUT_CHAT:
            Hud().InputModeChat();
            break;
        default:
            // Item, skill, chat and combination modes belong to the HUD's windows.
            break;
    }
    // Synced after the handler so the pointer matches whatever marker state this frame leaves.
    SyncPointerWithMarker();
    // An object of the player's that may not be ordered locks the cursor.
    if (CWorldObject* shown = PanelObject(); shown && shown->owner == World().localSlot) {
        if (Host().Window()) {
            if (shown->stateFlags & STATE_UNTARGETABLE) {
                Host().Window()->ShowCursor(false);
                SetCursor(27);
            } else if (!m_pointerHiddenByMarker) {
                Host().Window()->ShowCursor(true);
            }
        }
    }
}

// Returns 1 when the frame goes on to the handlers and 0 when a key took it. UI-only mode, chat
// mode and a lock return before the queued UI requests are read, so those requests wait for a
// later frame.
int CPlayInput::HandleHotkeys() {
    if (m_inputMode == INPUT_UI_ONLY || m_inputMode == INPUT_CHAT || m_hotkeysLocked) return 1;
    CZEMDXInput* in = InputDevice();
    if (!in) return 1;
    // Requests are copied and cleared together, so each acts at most this frame, and one not
    // reached before an earlier return is dropped.
    const std::array<int, UI_REQUEST_COUNT> requests = m_uiRequests;
    ClearUiRequests();
    const bool replay = World().gameMode == GameMode::Replay;

    // F9 ends any item or combination mode and then asks the window to close.
    if (in->KeyPressed(DIK_F9)) {
        CancelInputMode();
        if (Host().Window()) Host().Window()->PostMessage(WM_CLOSE);
        return 0;
    }
    if (in->KeyPressed(DIK_F11)) {
        Renderer().ToggleStatistics();
        return 1;
    }
    // Opening the chat line takes the frame: the keys typed with Enter are the line's.
    if (Hud().HandleChatKey()) return 0;
    // While waiting, only F9, F11 and the chat key are answered.
    if (m_play.Phase() == CPlayScreen::PHASE_WAITING) return 1;
    // C, V and F10 open windows of the HUD's shop, combination list and menu.
    if (in->KeyPressed(DIK_C) || requests[UI_REQUEST_COMBINATION]) {
        Hud().ToggleCombinationList();
        return 1;
    }
    if (in->KeyPressed(DIK_V) || requests[UI_REQUEST_SHOP]) {
        Hud().ToggleShop();
        return 1;
    }
    if (in->KeyPressed(DIK_F10) || requests[UI_REQUEST_MENU]) {
        Hud().ToggleMenu(replay);
        return 1;
    }
    if (requests[UI_REQUEST_OPTIONS]) {
        Hud().ToggleWindow(CPlayHud::WINDOW_OPTIONS, -1);
        return 1;
    }
    if (requests[UI_REQUEST_HELP]) {
        Hud().ToggleWindow(CPlayHud::WINDOW_HELP, -1);
        return 1;
    }
    if (in->KeyPressed(DIK_INSERT) || requests[UI_REQUEST_INSERT]) {
        Hud().ToggleWindow(CPlayHud::WINDOW_RANKING, -1);
        return 1;
    }
    // T flips camera follow and lets the frame go on to the other keys.
    if (in->KeyPressed(DIK_T)) m_play.CameraControl().SetFollowSelected(!m_play.CameraControl().FollowSelected());
    // Replays, observers and a waiting screen give no orders, since everything below changes the
    // player's units or modes.
    if (replay || World().gameMode == GameMode::Observer || m_play.Waiting()) return 1;
    if (in->KeyPressed(DIK_SPACE)) {
        m_play.SelectOwnHero();
        // The hero is looked up by the local slot number used as its id; the HUD refreshes and the
        // camera jumps only when it is alive.
        if (CWorldObject* hero = World().GetObjectById(LocalSlot()); hero && hero->alive) {
            RefreshHud();
            JumpCamera(m_play.CameraControl(), Match(), hero->position);
        }
        return 1;
    }
    // While a scripted move holds the view, Esc does not let go of the follow.
    if (in->KeyPressed(DIK_ESCAPE) && !m_cameraLocked) m_play.CameraControl().SetFollowSelected(false);
    // D and G enter their modes and take the frame; pressed while already in that mode they fall
    // through to the keys below.
    if (in->KeyPressed(DIK_D) && m_inputMode != INPUT_COMBINATION) {
        m_inputMode = INPUT_COMBINATION;
        return 0;
    }
    if (in->KeyPressed(DIK_F)) {
        if (Hud().MainPanel()) Hud().MainPanel()->AutoCombine();
        return 0;
    }
    if (in->KeyPressed(DIK_G) && m_inputMode != INPUT_MAP_ALERT) {
        m_inputMode = INPUT_MAP_ALERT;
        return 0;
    }
    if (!Selection().selected.empty()) {
        struct TargetKey {
            int key, mode;
        };
        // A, P and M pick a target mode only when something is selected; the first of them pressed
        // this frame wins.
        for (const TargetKey k : {TargetKey{DIK_A, INPUT_ATTACK}, {DIK_P, INPUT_PATROL}, {DIK_M, INPUT_MOVE}})
            if (in->KeyPressed(k.key) && m_inputMode != k.mode) {
                m_inputMode = k.mode;
                return 0;
            }
        // S and H act at once and do not take the frame, so the slot keys still run.
        if (in->KeyPressed(DIK_S)) OrderSelectedStop();
        if (in->KeyPressed(DIK_H)) OrderSelectedHold();
    }
    // Skill and item slot keys act through the main panel; an item held on
    // the cursor ignores the item keys.
    return PanelSlotKeys(*in);
}

// Only item and combination modes end here; other modes are left as they are.
void CPlayInput::CancelInputMode() {
    // The held item and the combination slots are the main panel's; both end with the mode.
    if (m_inputMode == INPUT_ITEM && Hud().MainPanel()) Hud().MainPanel()->ClearHeld();
    if (m_inputMode == INPUT_COMBINATION && Hud().MainPanel()) Hud().MainPanel()->CancelCombination();
    if (m_inputMode == INPUT_ITEM || m_inputMode == INPUT_COMBINATION) m_inputMode = INPUT_NORMAL;
}

void CPlayInput::ClearUiRequests() { m_uiRequests.fill(0); }

void CPlayInput::OrderSelectedStop() {
    // Dead or foreign units in the selection are skipped, and the idle timer resets only when some
    // unit gets the order.
    for (int32_t id : Selection().selected) {
        CCombatObject* unit = LiveControllable(id);
        if (!unit) continue;
        m_play.ResetIdleTimer();
        ::OrderStop(Match(), *unit);
    }
}

void CPlayInput::OrderSelectedHold() {
    CZEMDXInput* in = InputDevice();
    // Left Shift queues the hold behind the unit's current orders.
    const bool queued = in && in->KeyDown(DIK_LSHIFT);
    for (int32_t id : Selection().selected) {
        CCombatObject* unit = LiveControllable(id);
        if (!unit) continue;
        m_play.ResetIdleTimer();
        // A full queue gives a notice for each refused unit, so several full units give several
        // notices.
        if (::OrderHold(Match(), *unit, queued) == OrderAnswer::QueueFull)
            RefuseWithNotice(MSG_GAMEPLAY_RESERVATION_ORDER);
    }
}

// Returns 1 for any answer other than Refused and QueueFull; the idle timer resets even when the
// order is refused.
int CPlayInput::OrderUnit(CCombatObject& unit, OrderKind kind, OrderSubKind subKind, const Vec3& point,
                          int32_t targetId, int queued) {
    m_play.ResetIdleTimer();
    switch (::OrderUnit(Match(), unit, kind, subKind, point, targetId, queued != 0)) {
        case OrderAnswer::Refused:
            return 0;
        case OrderAnswer::QueueFull:
            RefuseWithNotice(MSG_GAMEPLAY_RESERVATION_ORDER);
            return 0;
        default:
            return 1;
    }
}

// The refused message id is kept in m_lastRefusal, and its text is shown as a notice together with
// the error sound.
void CPlayInput::RefuseWithNotice(int messageId) {
    m_lastRefusal = messageId;
    Renderer().ShowNotice(GetMessageText(messageId), 0xFFFF0000u);
    g_pPlayResources->PlaySound(CPlayResources::SND_ERROR);
}

void CPlayInput::RefreshHud() {
    CWorldObjectManager& world = World();
    // Only a replay or observer with a selection moves the local slot; an owner of 36 or more
    // leaves it unchanged.
    if ((world.gameMode == GameMode::Replay || world.gameMode == GameMode::Observer) && !Selection().selected.empty()) {
        // Watching a match, the HUD follows the owner of what is selected.
        CWorldObject* first = world.GetObjectById(Selection().selected.front());
        if (first && first->owner < 36) world.SetLocalSlot(first->owner);
    }
    // The panels refresh after any slot change, so they show the new owner's data.
    if (Hud().MainPanel()) {
        Hud().MainPanel()->Refresh(-1);
        Hud().MainPanel()->RefreshStorage();
    }
    if (Hud().StatusPanel()) Hud().StatusPanel()->Rebuild();
    if (Hud().ShopWindow()) Hud().ShopWindow()->ShowCategoryPage(-1, 0);
}

void CPlayInput::ShowClickMarker(int marker, const Vec3& point) {
    // Marker numbers outside 0 to 4 are ignored and leave the last marker in place.
    if (marker < 0 || marker > 4) return;
    m_activeMarker = marker;
    m_markerPoint = point;
    m_play.ClickMarkers().Show(marker, point, m_play.Ground());
}

void CPlayInput::UpdateControlGroups() {
    CZEMDXInput* in = InputDevice();
    if (!in) return;
    // Group 0 answers F3 and every later group F4.
    for (int g = 0; g < kControlGroups; ++g) {
        const int key = g == 0 ? DIK_F3 : DIK_F4;
        std::vector<int32_t>& group = UnitGroup(g);
        // Ctrl with the key stores a copy of the selection, and while Ctrl is down no group is
        // recalled.
        if (in->KeyDown(DIK_LCONTROL)) {
            if (in->KeyPressed(key) && !Selection().selected.empty()) {
                group = Selection().selected;
                m_recalledGroup = g;
            }
            continue;
        }
        // A double press counts only for the group stored or recalled last.
        const bool twice = m_recalledGroup == g && (in->GetKeyFlags(key) & INPUT_DOUBLE) != 0;
        if (!in->KeyPressed(key) && !twice) continue;
        // The object's own shown state, not the camera's view: a group stays whole while it is off screen.
        std::erase_if(group, [this](int32_t id) {
            CWorldObject* o = World().GetObjectById(id);
            // Example: group {7, 9} with unit 9 dead becomes {7} before anything is selected.
            return !o || !o->alive || (o->flags & SO_HIDDEN);
        });
        // A group with nothing left is neither selected nor used to move the camera.
        if (group.empty()) continue;
        // The jump goes to the first selected object, or to the group's first when nothing is
        // selected; the selection itself stays unchanged.
        if (twice) {
            // A second press jumps to the group.
            if (CWorldObject* first =
                    World().GetObjectById(Selection().selected.empty() ? group.front() : Selection().selected.front()))
                JumpCamera(m_play.CameraControl(), Match(), first->position);
            continue;
        }
        // Recalling replaces the selection with the pruned group and focuses its first member.
        Selection().selected = group;
        Selection().focus = group.front();
        m_recalledGroup = g;
        RefreshHud();
    }
}

void CPlayInput::HandleTabAndEsc() {
    CZEMDXInput* in = InputDevice();
    if (!in) return;
    IMessageBoxHost* box = m_play.MessageBox();
    const bool boxShown = box && box->Visible();
    // Tab steps through the selection regardless of phase or mode.
    if (in->KeyPressed(DIK_TAB) && !Selection().selected.empty()) ShowNextSelected();
    // Esc closes windows only in play, in normal mode, with no message box and before game over.
    if (!in->KeyPressed(DIK_ESCAPE) || m_play.GameOver() || m_play.Phase() != CPlayScreen::PHASE_PLAY ||
        m_inputMode != INPUT_NORMAL || boxShown)
        return;
    const std::vector<CUiWindow*>& lower = g_pUiManager->LowerLayer();
    // Walks the lower layer from its end and hides the first visible window not marked to stay
    // behind, so each press closes one window.
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) {
        CUiWindow* window = *it;
        if (window->HasFlags(UI_HIDDEN) || window->HasFlags(UI_STAY_BEHIND)) continue;
        CPlayHud::ShowInFront(window, false);
        break;
    }
    // The help can stand under another window: the same Esc closes it too.
    if (CUiWindow* help = Hud().HelpWindow(); help && !help->HasFlags(UI_HIDDEN)) CPlayHud::ShowInFront(help, false);
}

void CPlayInput::ShowNextSelected() {
    // Only a panel that shows one of the player's selected units steps on,
    // to the next of them in selection order, round to the first.
    CPlayMainPanel* panel = Hud().MainPanel();
    CWorldObject* shown = panel ? panel->GetSelectedObject() : nullptr;
    // Does nothing unless the panel shows a controllable unit that is also in the selection.
    if (!shown || !IsControllable(shown)) return;
    const std::vector<int32_t>& list = Selection().selected;
    const auto at = std::find(list.begin(), list.end(), shown->id);
    if (at == list.end()) return;
    const size_t from = static_cast<size_t>(at - list.begin());
    // Steps run from 1 up to the list size, so the shown unit is never picked again. Example:
    // selection {4, 8, 12} showing 8 tries 12, then 4; dead units are skipped, and if none lives
    // nothing changes.
    for (size_t step = 1; step < list.size(); ++step) {
        const int32_t id = list[(from + step) % list.size()];
        if (!LiveControllable(id)) continue;
        Selection().focus = id;
        panel->Refresh(id);
        return;
    }
}

int CPlayInput::LoadInputLayouts() {
    CResourceManager* resources = &*g_pResourceManager;
    // A layout that fails takes its window with it.
    if (!m_unitTooltipLayout) {
        m_unitTooltip = new CUnitTooltipWindow(Match());
        m_unitTooltipLayout = resources->GetResource(kUnitTooltipLayout, RES_LAYOUT, m_unitTooltip, 1);
        if (!m_unitTooltipLayout) {
            m_unitTooltip = nullptr;
            return 0;
        }
        // The tooltip gets the camera, and both windows start hidden and at the back.
        m_unitTooltip->SetCamera(Camera());
        CPlayHud::ShowInFront(m_unitTooltip, false);
    }
    if (!m_unitInfoLayout) {
        m_unitInfo = new CUnitInfoWindow(World(), Match().Session());
        m_unitInfoLayout = resources->GetResource(kUnitInfoLayout, RES_LAYOUT, m_unitInfo, 1);
        if (!m_unitInfoLayout) {
            m_unitInfo = nullptr;
            return 0;
        }
        CPlayHud::ShowInFront(m_unitInfo, false);
    }
    return 1;
}

void CPlayInput::ReleaseInputLayouts() {
    // Both layouts are released and every pointer cleared, so LoadInputLayouts loads them again
    // from scratch.
    g_pResourceManager->ReleaseResource(m_unitTooltipLayout);
    g_pResourceManager->ReleaseResource(m_unitInfoLayout);
    m_unitTooltipLayout = m_unitInfoLayout = nullptr;
    m_unitTooltip = nullptr;
    m_unitInfo = nullptr;
}
