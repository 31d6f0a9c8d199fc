// The screen on which one match is played, watched as a replay or run as the
// tutorial. Each frame it polls the game server, moves the camera, takes the
// player's input and shows the HUD, then plays the match's turn (CMatch::Tick:
// the scripts or triggers, every command record that is due, the frames sent,
// the world), shows what the turn reports and, once the match is over, tells
// the server and makes the screen that follows.
//
// Online, nothing the player does changes the world directly: it becomes a
// record in the outgoing frames, and runs when the server relays the frame
// back to every player, so every machine runs the same records in the same
// order. The frames go through the match's link (the game server's, or the
// recording's in a replay); the network poll lives in PlayNetworkPoll.cpp.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/PlayerSlots.h"
#include "commands/RecordViews.h"
#include "engine/core/FrameTimer.h"
#include "match/Match.h"
#include "match/MatchEvent.h"
#include "match/MatchLink.h"
#include "match/MatchNetworkLink.h"
#include "match/PlayerIntents.h"
#include "net/PacketPump.h"
#include "screens/game/ClickMarkers.h"
#include "screens/game/EffectSoundSlot.h"
#include "screens/game/LordWarning.h"
#include "screens/game/MatchPresenter.h"
#include "screens/game/NoContestVote.h"
#include "screens/game/PlayContext.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayMusic.h"
#include "screens/game/PlayRenderer.h"
#include "screens/game/PlayScriptHost.h"
#include "screens/game/ReplaySave.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "screens/game/SelectionSet.h"
#include "ui/Screen.h"

class CCamera;
class CCombatObject;
class CMatch;
class CGameCommand;
class CGameCommandManager;
class CWorldObject;
class CInventoryItem;
class CResource;
class CScriptManager;
class CSkillInstance;
class CUiObject;
class CWorldObjectManager;
class CZEMGauss;
class CUnitInfoWindow;
class CUnitTooltipWindow;
class CZEMDXInput;
class CZEMSound;
class IWorldGround;
struct NetPacket;

class CPlayScreen : public CScreen, private IPacketHandler {
public:
    enum PlayPhase : int {
        PHASE_LOAD = 0,
        PHASE_PLAY = 1,
        PHASE_ASKING_SERVER = 2,
        PHASE_LEAVING = 3,
        PHASE_WAITING = 4,
    };
    enum LeaveTarget : int {
        LEAVE_LOBBY = 0,
        LEAVE_WAIT_ROOM = 1,
        LEAVE_LOGIN = 2,
        LEAVE_RESULT = 3,
        LEAVE_NO_CONTEST = 4,
        LEAVE_AUTO_CANCEL = 5,
        LEAVE_LOBBY_OR_LOGIN = 6,
    };
    static constexpr float kMaxZoom = 340.0f;
    static constexpr float kMinZoom = 220.0f;
    static constexpr float kFieldOfView = 0.7853982f;  // pi / 4
    // The match camera pitches only between these steep views.
    static constexpr float kPitchLimitHigh = 0.98f;
    static constexpr float kPitchLimitLow = 0.82f;
    static constexpr int kUnitGroups = 10;
    // The local player's summons land in the F4 group, to be recalled with it.
    static constexpr int kSummonGroup = 1;
    static constexpr size_t kMatchReportSize = 30;

    explicit CPlayScreen(IScreenHost& host, const PlayContext& context = {});
    ~CPlayScreen() override;

    // On the loader thread: the replay of a match left without its result
    // screen is written, or a playback's recording freed at its end.
    int Job() override;
    int Update() override;
    intptr_t MsgProc(const platform::WindowMessage& message) override;

    // Steps of the frame, open to the match's other halves and to tests.
    // One received message: kPollNext to read on, 1 to stop the poll, 0
    // failed, kShared for the handlers every screen shares.
    static constexpr int kPollNext = IPacketHandler::kReadOn;
    int HandlePlayMessage(const NetPacket& packet);
    // The match's turn (CMatch::Tick), its events shown; 0 when its link failed.
    int PlayTurn(float matchDt, float realDt);
    void UpdateCamera(float gameDt);
    void UpdateMatchState(float gameDt);
    void BeginLeave(int target);
    void EndMatch(int target);
    int SendMatchReport();
    void SetGameOver(int32_t team, int flag);
    // Ends the match once every player still in it has agreed to the vote; 1 when it did.
    int CountNoContestVotes();

    // The 30 bytes of message 1013 for the current world and session.
    std::array<uint8_t, kMatchReportSize> BuildMatchReport() const;

    void SelectOwnHero();
    void SetPaused(bool paused);
    CCamera* Camera() { return m_camera; }
    // Null until the start-up job has loaded the message box.
    IMessageBoxHost* MessageBox();

    // Replay playback: game dt carries the speed and the pause.
    void SetReplaySpeed(float speed) { m_gameTimer.SetSpeedScale(speed); }

    // State read by the HUD, the handlers and tests.
    int GameOver() const;
    int32_t WinningTeam() const;
    // The match this screen presents (set by its context; Load fails without one).
    CMatch& Match() const { return *m_context.match; }
    int LeaveTarget() const { return m_leaveTarget; }
    bool Waiting() const { return m_waiting; }
    int InputMode() const { return m_inputMode; }
    void SetInputMode(int mode) { m_inputMode = mode; }
    float Zoom() const;
    int32_t OwnLatency() const { return m_networkLink.OwnLatency(); }
    int32_t HostSlot() const { return m_networkLink.HostSlot(); }
    uint8_t SlotState(int slot) const { return m_slotStates[static_cast<size_t>(slot)]; }
    int JobDone() const { return m_jobDone.load(std::memory_order_acquire); }
    // The match's pause, which its record sets on every machine.
    bool Paused() const;
    // A playback whose every record has run and whose clock has reached the
    // recorded match's length: the recorded match is over.
    bool PlaybackOver() const;
    // The replay's link: how far the recording has run.
    const CPlaybackLink& PlaybackLink() const { return m_playbackLink; }
    void ResetIdleTimer() { m_idleTimer = 0; }
    const CLordWarning& LordWarning() const { return m_lordWarning; }
    CNoContestVote& Vote() { return m_vote; }
    CSelectionSet& Selection() { return m_selection; }
    std::vector<int32_t>& UnitGroup(int group) { return m_unitGroups[static_cast<size_t>(group)]; }
    // The markers that answer the player's orders on the ground.
    CClickMarkers& ClickMarkers() { return m_clickMarkers; }
    const CEffectSoundSlot& Weather() const { return m_weather; }

    // What the match reports, shown (MatchPresenter.h).
    CMatchPresenter& Presenter() { return *m_presenter; }

    // The windows over the match: panels, chat, menus and shop (PlayHud.h).
    CPlayHud& Hud() { return m_hud; }
    // The camera follows the selection (a replay's control bar asks for it).
    void SetFollowSelected(bool follow) { m_followSelected = follow; }
    // The item moves (PlayItemMoves.cpp).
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
    int32_t LocalPlayerSlot() const { return LocalSlot(); }
    IWorldGround* Ground() const { return m_context.ground; }

private:
    int Load();
    void RunFrame(float realDt, float gameDt);
    // A frame under the error box: the box's input and the fade, nothing of the match.
    void RunErrorBoxFrame(float realDt, float gameDt);
    void Leave();
    void OpenErrorPopup();
    // The player learns that the replay asked for could not be kept.
    void TellReplayFailure();
    // The error box is up, or answered and fading to the login screen.
    bool ErrorBoxPhase() const;
    // Each hero onto the first free spot around where the map put it.
    void SpreadHeroes();
    // The windows of the match and the guardians' theme; 0 when a layout is missing.
    int LoadLayouts();
    void InitMarkers();
    // Field of view, projection for the back buffer, zoom limits and view.
    void SetUpCamera();
    // The sun of the match: one white directional light.
    void SetUpLight();
    void RebuildView();
    int SendOrFail(uint16_t id, const void* data, int length);
    // The link of the match's turn: the network, the playback or none.
    void ChooseLink();
    // Keeps the ended playback at its last moment and asks once whether to leave.
    void HoldAtPlaybackEnd();
    void CleanSelection();
    int32_t LocalSlot() const;
    // The presented match's world and records.
    CWorldObjectManager& World() const { return Match().World(); }
    CGameCommandManager& Commands() const { return Match().Commands(); }

    void FocusCamera(const platform::Vec3& point);



    // Poll cases.
    int OnLeaveRoomResult(const NetPacket& packet);
    // The frame's packets while the match is not being left.
    bool ReadsPackets() override { return true; }
    bool ReadsOn() override;
    int OnPacket(const NetPacket& packet) override { return HandlePlayMessage(packet); }
    CScreen* SharedScreen() override { return this; }
    CUiListBox* SharedChatList() override;
    int AfterShared(const NetPacket& packet, int handled) override;

    PlayContext m_context;
    // What the tutorial's script acts on; made once the panels are loaded.
    std::unique_ptr<CPlayScriptHost> m_scriptHost;
    CCamera* m_camera = nullptr;
    CFrameTimer m_gameTimer;
    CSelectionSet m_selection;
    std::array<std::vector<int32_t>, kUnitGroups> m_unitGroups;

    int m_inputMode = 0;
    int m_leaveTarget = LEAVE_LOBBY;
    float m_gameOverTimer = 0;
    bool m_waiting = false;
    bool m_playbackHeld = false;
    bool m_playbackEndAsked = false;
    bool m_followSelected = false;
    bool m_cameraLocked = false;
    float m_idleTimer = 0;
    float m_autoCancelTimer = 0;
    bool m_autoCancelFading = false;
    std::atomic<int> m_jobDone{1};
    CReplaySave m_replaySave;
    // Why the replay kept on the way out could not be written (loader
    // thread, read once the job is done); empty when it was, or none was.
    std::string m_replayFailure;

    CLordWarning m_lordWarning;

    std::array<uint8_t, kPlayerSlots> m_slotStates{};
    // The match's links: the recording's in a replay, else the game server's.
    CNetworkLink m_networkLink;
    CPlaybackLink m_playbackLink;

    CNoContestVote m_vote;

    // The picture of the match and what it keeps in video memory (PlayRenderer.cpp).
public:
    void Render() override { m_renderer->Render(ErrorBoxPhase()); }
    int InitDeviceObjects() override { return m_renderer->InitDeviceObjects(); }
    int RestoreDeviceObjects() override { return m_renderer->RestoreDeviceObjects(); }
    int InvalidateDeviceObjects() override { return m_renderer->InvalidateDeviceObjects(); }
    void DeleteDeviceObjects() override { m_renderer->DeleteDeviceObjects(); }
    CPlayRenderer& Renderer() { return *m_renderer; }
    // The time the HUD's own animations take this frame: none behind the
    // error box, where the match stands still.
    float HudDt() const;

    // The race music and the guardians' theme.
    CPlayMusic& Music() { return m_music; }

private:
    // The top bar follows the day and the lord warning.
    void UpdateTopBar();

    std::unique_ptr<CPlayRenderer> m_renderer;

    CPlayMusic m_music{Host()};

    CClickMarkers m_clickMarkers;
    // The map's weather: made at load, drawn by the authority, applied by record.
    CEffectSoundSlot m_weather;
    // The test aid that logs the match's checksum when the environment asks.
    // ---- Player input: modes, hot keys, mouse orders and picks (PlayInput.cpp,
    // PlayMouseOrders.cpp, PlayPicks.cpp, PlayMapAlert.cpp) ----
public:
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
    static constexpr float kAlertBlink = 0.8f;
    static constexpr float kAlertLength = 2.4f;

    // The pick ray, the UI's input and the dispatcher: steps 10 to 13 of a frame.
    void RunInputStep(float gameDt);
    void HandleInput();
    // 1 when the mode handler may go on, 0 when a key took the frame.
    int HandleHotkeys();
    void CancelInputMode();
    void ClearUiRequests();
    void RequestUi(int request) { m_uiRequests[static_cast<size_t>(request)] = 1; }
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
    bool FollowSelected() const { return m_followSelected; }
    int LastRefusal() const { return m_lastRefusal; }
    int ActiveClickMarker() const { return m_activeMarker; }
    const platform::Vec3& ClickMarkerPoint() const { return m_markerPoint; }
    CUiObject* UiHit() const { return m_uiHit; }
    void SetHotkeysLocked(bool locked) { m_hotkeysLocked = locked; }
    void SetAlertObject(int32_t index) {
        m_alertObject = index;
        m_alertTimer = 0;
    }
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

private:
    // The selected object the HUD's main panel would show: the focus, else the first.
    CWorldObject* PanelObject();
    CZEMDXInput* InputDevice();
    void SetCursor(int32_t n);
    void UpdateControlGroups();
    void HandleTabAndEsc();
    bool CursorOverWorld() const { return m_uiHit == nullptr; }
    // The order of a target mode for every selected unit; 1 when one was given.
    int OrderSelectedOnTarget(CWorldObject* target, const platform::Vec3& point, bool queued);
    void SetHovered(CWorldObject& object);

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
    // ---- end of player input ----
    // The windows over the match.
    CPlayHud m_hud{*this};
    // The match's events to the HUD, sound and camera; it reaches into the
    // screen for what is still the screen's.
    friend class CMatchPresenter;
    std::unique_ptr<CMatchPresenter> m_presenter;
public:
    // Whether a HUD button has raised the request since the hot keys last ran.
    bool UiRequested(int request) const { return m_uiRequests[static_cast<size_t>(request)] != 0; }


    // ---- The main panel's input: slot keys and the modes it starts (PlayPanelInput.cpp) ----
public:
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

private:
    // The system pointer hides while the marker shows and comes back once it does not.
    void SyncPointerWithMarker();
    void AimAreaSkill(const CSkillInstance& skill);
    bool m_pointerHiddenByMarker = false;
    // ---- end of the main panel's input ----
};
