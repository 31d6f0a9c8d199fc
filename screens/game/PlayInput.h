// The player's input on the play screen: clicks and keys turned into the
// player's intents (match/PlayerIntents.h). Each frame one handler runs,
// chosen by the input mode; the hot keys are shared by the modes. It picks
// what lies under the cursor, gives the selected units their orders, moves
// items, starts and ends the modes of the HUD's main panel and keeps the
// unit label, the unit information window and the map alerts.
//
// The play screen owns one and runs it every frame. Its methods live in
// PlayInput.cpp (the dispatcher, the hot keys and the keyboard orders),
// PlayMouseOrders.cpp, PlayPicks.cpp, PlayMapAlert.cpp, PlayPanelInput.cpp
// and PlayItemMoves.cpp. Nothing here changes the world directly: the match
// turns every intent into command records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "match/PlayerIntents.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "screens/game/SelectionSet.h"

class CCamera;
class CCombatObject;
class CGameCommandManager;
class CInventoryItem;
class CMatch;
class CPlayHud;
class CPlayRenderer;
class CPlayScreen;
class CResource;
class CSkillInstance;
class CUiObject;
class CUnitInfoWindow;
class CUnitTooltipWindow;
class CWorldObject;
class CWorldObjectManager;
class CZEMDXInput;
class IScreenHost;

class CPlayInput {
public:
    // The screen outlives its input; it is asked for the match, the camera,
    // the selection, the HUD and what the frame shows.
    explicit CPlayInput(CPlayScreen& play) : m_play(play) {}
    CPlayInput(const CPlayInput&) = delete;
    CPlayInput& operator=(const CPlayInput&) = delete;

    // ---- Player input: modes, hot keys, mouse orders and picks (PlayInput.cpp,
    // PlayMouseOrders.cpp, PlayPicks.cpp, PlayMapAlert.cpp) ----
    enum InputModeId : int {
        INPUT_NORMAL = 0,
        INPUT_ATTACK = 1,
        INPUT_DRAG = 2,
        INPUT_ITEM = 3,
        INPUT_SKILL = 4,
        INPUT_CHAT = 5,
        INPUT_PATROL = 6,
        INPUT_MOVE = 7,
        INPUT_COMBINATION = 8,
        INPUT_MAP_ALERT = 9,
        INPUT_UI_ONLY = 10,
    };
    // What HUD buttons, the game menu, the replay control and the top bar ask
    // of the hot keys; acted on as the matching key.
    enum UiRequest : int {
        UI_REQUEST_MENU,
        UI_REQUEST_SHOP,
        UI_REQUEST_COMBINATION,
        UI_REQUEST_OPTIONS,
        UI_REQUEST_HELP,
        UI_REQUEST_INSERT,
        UI_REQUEST_SPARE1,
        UI_REQUEST_SPARE2,
        UI_REQUEST_COUNT,
    };
    static constexpr int kControlGroups = 2;
    static constexpr int kUnitGroups = 10;
    // The local player's summons land in the F4 group, to be recalled with it.
    static constexpr int kSummonGroup = 1;
    static constexpr float kAlertBlink = 0.8f;
    static constexpr float kAlertLength = 2.4f;

    int InputMode() const { return m_inputMode; }
    std::vector<int32_t>& UnitGroup(int group) { return m_unitGroups[static_cast<size_t>(group)]; }
    void SetInputMode(int mode) { m_inputMode = mode; }

    // The pick ray, the UI's input and the dispatcher: steps 10 to 13 of a frame.
    void RunInputStep(float gameDt);
    void HandleInput();
    // 1 when the mode handler may go on, 0 when a key took the frame.
    int HandleHotkeys();
    void CancelInputMode();
    void ClearUiRequests();
    void RequestUi(int request) { m_uiRequests[static_cast<size_t>(request)] = 1; }
    // Whether a HUD button has raised the request since the hot keys last ran.
    bool UiRequested(int request) const { return m_uiRequests[static_cast<size_t>(request)] != 0; }
    void OrderSelectedStop();
    void OrderSelectedHold();
    // 1 when the unit took the order (at once or queued).
    int OrderUnit(CCombatObject& unit, OrderKind kind, OrderSubKind subKind, const platform::Vec3& point,
                  int32_t targetId, int queued);
    void InputModeNormal();
    void InputModeOrderTarget();
    void InputModeDragSelect();
    void InputModeMapAlert();
    void RightClickOrder();
    void ShowClickMarker(int marker, const platform::Vec3& point);
    CWorldObject* GetHoveredObject();
    void ClearHoverHighlight();
    void RefreshHud();
    // The picks of the object or ground point under the cursor.
    CWorldObject* PickHoverObject(CWorldObject* reference, int deep);
    // The object a held item would go to: the nearest one under the pointer
    // that may take items and, for a storage item, belongs to the local player.
    CWorldObject* PickItemDropTarget();
    CWorldObject* PickOrderTarget(CCombatObject* actor, uint32_t stateMask, uint32_t relationMask, int32_t* failure,
                                  int enemyTest, int deep);
    int PickGroundPoint(platform::Vec3* point, int* hit);
    void UpdateObjectAlert(float dt);
    // A refusal: the red notice of a message entry and the error sound.
    void RefuseWithNotice(int messageId);
    // A blinking ring at a minimap point.
    void AddMapAlertMarker(float screenX, float screenY, float r, float g, float b, float a);

    // Input state read by the HUD and tests.
    int32_t RecalledGroup() const { return m_recalledGroup; }
    int LastRefusal() const { return m_lastRefusal; }
    int ActiveClickMarker() const { return m_activeMarker; }
    const platform::Vec3& ClickMarkerPoint() const { return m_markerPoint; }
    CUiObject* UiHit() const { return m_uiHit; }
    // Under the error box the box's own input names the control hit.
    void SetUiHit(CUiObject* hit) { m_uiHit = hit; }
    // The mission script's locks: CONTROL_LOCK silences every hot key; a
    // scripted move holds the view where the script has put it (no scrolling,
    // Esc leaves the follow alone) until the unit has arrived.
    void SetHotkeysLocked(bool locked) { m_hotkeysLocked = locked; }
    bool HotkeysLocked() const { return m_hotkeysLocked; }
    void SetCameraLocked(bool locked) { m_cameraLocked = locked; }
    bool CameraLocked() const { return m_cameraLocked; }
    // The frame's end: a pick marks its object for this frame only, so a
    // click that finds nothing never acts on what was under the pointer before.
    void EndFrame() { m_markedObject = -1; }
    void SetAlertObject(int32_t index) {
        m_alertObject = index;
        m_alertTimer = 0;
    }
    // A match's alert names its object and leaves a running blink's timer alone.
    void NameAlertObject(int32_t index) { m_alertObject = index; }
    int32_t AlertObject() const { return m_alertObject; }
    struct MapAlertMark {
        float x, y;
        float color[4];
    };
    const std::vector<MapAlertMark>& MapAlertMarks() const { return m_mapAlertMarks; }
    // Whether a screen rectangle touches the 40 x 40 square around the pointer (edges count).
    static bool TouchesTargetSquare(const int32_t low[2], const int32_t high[2], int32_t x, int32_t y);
    // The cursor index of the screen edges the pointer touches (0 none).
    static int32_t EdgeCursorIndex(int32_t x, int32_t y, int32_t width, int32_t height);
    // The main panel's minimap control, whose point stands for the ground under it.
    void SetMinimapControl(CUiObject* control) { m_minimapControl = control; }
    CUnitInfoWindow* UnitInfo() const { return m_unitInfo; }
    CUnitTooltipWindow* UnitTooltip() const { return m_unitTooltip; }
    // The unit label and the unit information window; 0 when a layout is missing.
    int LoadInputLayouts();
    void ReleaseInputLayouts();
    static constexpr const char* kUnitTooltipLayout = "PLAY_UNITID.DUI";
    static constexpr const char* kUnitInfoLayout = "PLAY_UNITINFO.DUI";

    // A unit of the player that can be ordered (any in a replay or for an observer).
    static bool IsControllable(CWorldObject* object);
    // The live controllable unit of an id, or null.
    CCombatObject* LiveControllable(int32_t id) const;

    // ---- The item moves (PlayItemMoves.cpp) ----
    // The local player's item move (OrderItemMove of the match), shown on the
    // panel at once: 0 once moved, else the refusal's message or kItemNotMoved.
    int32_t OrderItemMove(const ItemPlace& from, const ItemPlace& to, int32_t checkPlace);
    // Removes (kind 2: sells) the item of one place; with send also a CMD_ITEM_SLOT_ACTION.
    void ItemSlotAction(int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind, int send);
    // Puts an item into one place, or frees the item of one place.
    void SetArmyItem(int32_t id, int armyFlag, int32_t index, CInventoryItem* item);
    void FreeContainerItem(int32_t id, int armyFlag, int32_t index);
    // The item of one place, or null (an unknown place too).
    CInventoryItem* ContainerItem(int32_t id, int armyFlag, int32_t index) const;

    // ---- The main panel's input: slot keys and the modes it starts (PlayPanelInput.cpp) ----
    // The skill-point, skill and item slot keys; 0 when a slot acted.
    int PanelSlotKeys(CZEMDXInput& in);
    void InputModeItemDrag();
    void InputModeSkillTarget();
    void InputModeCombination();
    // The ground marker of an aimed area skill lives in the terrain engine,
    // which keeps it with the map; the screen holds no pointer to it. Made
    // with the main panel, hidden at the start of every input frame, shown,
    // sized and moved by the skill target mode.
    static constexpr float kGroundMarkerSize = 10.0f;
    void CreateGroundMarker();
    void HideGroundMarker();
    // Sized to the area (a skill without one keeps the marker's own size),
    // moved to the point and shown; false without a marker.
    bool ShowGroundMarker(const platform::Vec3& point, float areaRadius);
    // Whether the system pointer is hidden because the marker stands in for it.
    bool PointerHiddenByMarker() const { return m_pointerHiddenByMarker; }
    // The system pointer hides while the marker shows and comes back once it does not.
    void SyncPointerWithMarker();

private:
    // What the input acts on, all the screen's.
    CMatch& Match() const;
    CWorldObjectManager& World() const;
    CGameCommandManager& Commands() const;
    IScreenHost& Host() const;
    CPlayHud& Hud() const;
    CPlayRenderer& Renderer() const;
    CSelectionSet& Selection() const;
    CCamera* Camera() const;
    int32_t LocalSlot() const;

    // The selected object the HUD's main panel would show: the focus, else the first.
    CWorldObject* PanelObject();
    CZEMDXInput* InputDevice();
    void SetCursor(int32_t n);
    void UpdateControlGroups();
    void HandleTabAndEsc();
    // Tab: the main panel shows the next selected unit of the player's.
    void ShowNextSelected();
    bool CursorOverWorld() const { return m_uiHit == nullptr; }
    // The order of a target mode for every selected unit; 1 when one was given.
    int OrderSelectedOnTarget(CWorldObject* target, const platform::Vec3& point, bool queued);
    void SetHovered(CWorldObject& object);
    void AimAreaSkill(const CSkillInstance& skill);

    CPlayScreen& m_play;
    int m_inputMode = 0;
    std::array<std::vector<int32_t>, kUnitGroups> m_unitGroups;
    std::array<int, UI_REQUEST_COUNT> m_uiRequests{};
    CUiObject* m_uiHit = nullptr;
    platform::Vec4 m_hoverColor{1, 1, 1, 1};
    int32_t m_markedObject = -1;
    int32_t m_recalledGroup = -1;
    platform::CursorPoint m_dragStart{};
    platform::CursorPoint m_dragEnd{};
    bool m_dragStarted = false;
    PickRect m_dragRect;
    int m_activeMarker = -1;
    platform::Vec3 m_markerPoint;
    bool m_hotkeysLocked = false;
    bool m_cameraLocked = false;
    int m_lastRefusal = -1;
    int32_t m_alertObject = -1;
    float m_alertTimer = 0;
    bool m_alertMarkerDue = true;
    std::vector<MapAlertMark> m_mapAlertMarks;
    CUnitTooltipWindow* m_unitTooltip = nullptr;
    CResource* m_unitTooltipLayout = nullptr;
    CUnitInfoWindow* m_unitInfo = nullptr;
    CResource* m_unitInfoLayout = nullptr;
    CUiObject* m_minimapControl = nullptr;
    bool m_pointerHiddenByMarker = false;
};
