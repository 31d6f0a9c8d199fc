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
#include "net/PacketPump.h"
#include "screens/game/ClickMarkers.h"
#include "screens/game/LordWarning.h"
#include "screens/game/MatchCameraControl.h"
#include "screens/game/MatchPresenter.h"
#include "screens/game/NoContestVote.h"
#include "screens/game/PlayContext.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayMusic.h"
#include "screens/game/PlayRenderer.h"
#include "screens/game/PlayScriptHost.h"
#include "screens/game/ReplaySave.h"
#include "platform/Math.h"
#include "screens/game/SelectionSet.h"
#include "ui/Screen.h"

class CCamera;
class CGameCommandManager;
class CWorldObjectManager;
class IWorldGround;
struct NetPacket;

class CPlayScreen : public CScreen, public IPacketHandler {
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
    explicit CPlayScreen(IScreenHost& host, const PlayContext& context = {});
    ~CPlayScreen() override;

    // On the loader thread: the replay of a match left without its result
    // screen is written, or a playback's recording freed at its end.
    int Job() override;
    int Update() override;
    intptr_t MsgProc(const platform::WindowMessage& message) override;
    // The picture of the match and what it keeps in video memory (PlayRenderer.h).
    void Render() override { m_renderer->Render(ErrorBoxPhase()); }
    int InitDeviceObjects() override { return m_renderer->InitDeviceObjects(); }
    int RestoreDeviceObjects() override { return m_renderer->RestoreDeviceObjects(); }
    int InvalidateDeviceObjects() override { return m_renderer->InvalidateDeviceObjects(); }
    void DeleteDeviceObjects() override { m_renderer->DeleteDeviceObjects(); }

    // The parts the screen is made of.
    // What the match reports, shown (MatchPresenter.h).
    CMatchPresenter& Presenter() { return *m_presenter; }
    // The windows over the match: panels, chat, menus and shop (PlayHud.h).
    CPlayHud& Hud() { return m_hud; }
    // The player's clicks and keys, turned into intents (PlayInput.h).
    CPlayInput& Input() { return m_input; }
    CPlayRenderer& Renderer() { return *m_renderer; }
    // The view as the player steers it (MatchCameraControl.h).
    CMatchCameraControl& CameraControl() { return m_cameraControl; }
    CCamera* Camera() const { return m_cameraControl.Camera(); }
    // The race music and the guardians' theme.
    CPlayMusic& Music() { return m_music; }
    CNoContestVote& Vote() { return m_vote; }
    CSelectionSet& Selection() { return m_selection; }
    // The markers that answer the player's orders on the ground.
    CClickMarkers& ClickMarkers() { return m_clickMarkers; }
    // The replay's link: how far the recording has run.
    const CPlaybackLink& PlaybackLink() const { return m_playbackLink; }
    // The match this screen presents (set by its context; Load fails without one).
    CMatch& Match() const { return *m_context.match; }
    IWorldGround* Ground() const { return m_context.ground; }
    // Null until the start-up job has loaded the message box.
    IMessageBoxHost* MessageBox();

    // Steps of the frame, open to the parts.
    // The match has ended: the result follows after a delay.
    void StartGameOverDelay() { m_gameOverTimer = 0; }
    // Every player has loaded: the match starts for everyone at once.
    void EndWaiting();
    // Ends the match once every player still in it has agreed to the vote; 1 when it did.
    int CountNoContestVotes();
    void SelectOwnHero();
    void SetPaused(bool paused);
    // Replay playback: game dt carries the speed and the pause.
    void SetReplaySpeed(float speed) { m_gameTimer.SetSpeedScale(speed); }
    void ResetIdleTimer() { m_idleTimer = 0; }

    // State read by the parts and the handlers.
    int GameOver() const;
    // The error box is up, or answered and fading to the login screen.
    bool ErrorBoxPhase() const;
    // Leaving a match cancelled for a player gone while it loaded: the
    // covered screen shows why until the room follows.
    bool AutoCancelling() const { return m_leaveTarget == LEAVE_AUTO_CANCEL; }
    // The time the HUD's own animations take this frame: none behind the
    // error box, where the match stands still.
    float HudDt() const;
    bool Waiting() const { return m_waiting; }
    int32_t HostSlot() const { return m_networkLink.HostSlot(); }
    uint8_t SlotState(int slot) const { return m_slotStates[static_cast<size_t>(slot)]; }
    int JobDone() const { return m_jobDone.load(std::memory_order_acquire); }
    // The match's pause, which its record sets on every machine.
    bool Paused() const;
    int32_t LocalPlayerSlot() const { return LocalSlot(); }

private:
    static constexpr size_t kMatchReportSize = 30;

    int Load();
    // The match's turn on the link of its kind, its events shown; 0 when the link failed.
    int PlayTurn(float matchDt, float realDt);
    // A playback whose every record has run and whose clock has reached the
    // recorded match's length: the recorded match is over.
    bool PlaybackOver() const;
    // The way out of the match as its kind and the player's choice take it:
    // asks the server first when it must, then leaves.
    void EndMatch(int target);
    // The fade to the screen that follows, the windows closed and a replay
    // the player asked for kept.
    void BeginLeave(int target);
    void RunFrame(float realDt, float gameDt);
    // The error box's answer, the no-contest vote, and the way out once the match is over.
    void UpdateMatchState(float gameDt);
    int SendMatchReport();
    // The 30 bytes of message 1013 for the current world and session.
    std::array<uint8_t, kMatchReportSize> BuildMatchReport() const;
    // A frame under the error box: the box's input and the fade, nothing of the match.
    void RunErrorBoxFrame(float realDt, float gameDt);
    void Leave();
    void OpenErrorPopup();
    // The player learns that the replay asked for could not be kept.
    void TellReplayFailure();
    // Each hero onto the first free spot around where the map put it.
    void SpreadHeroes();
    // The windows of the match and the guardians' theme; 0 when a layout is missing.
    int LoadLayouts();
    void InitMarkers();
    // The sun of the match: one white directional light.
    void SetUpLight();
    // The top bar follows the day and the lord warning.
    void UpdateTopBar();
    int SendOrFail(uint16_t id, const void* data, int length);
    // The link of the match's turn: the network, the playback or none.
    void ChooseLink();
    // Keeps the ended playback at its last moment and asks once whether to leave.
    void HoldAtPlaybackEnd();
    void CleanSelection();
    int32_t LocalSlot() const;
    int32_t WinningTeam() const;
    // The presented match's world and records.
    CWorldObjectManager& World() const { return Match().World(); }
    CGameCommandManager& Commands() const { return Match().Commands(); }

    // Poll cases. One received message: kPollNext to read on, 1 to stop the
    // poll, 0 failed, kShared for the handlers every screen shares.
    static constexpr int kPollNext = IPacketHandler::kReadOn;
    int HandlePlayMessage(const NetPacket& packet);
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
    CMatchCameraControl m_cameraControl;
    CFrameTimer m_gameTimer;
    CSelectionSet m_selection;

    int m_leaveTarget = LEAVE_LOBBY;
    float m_gameOverTimer = 0;
    bool m_waiting = false;
    bool m_playbackHeld = false;
    bool m_playbackEndAsked = false;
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

    std::unique_ptr<CPlayRenderer> m_renderer;
    CPlayMusic m_music{Host()};
    CClickMarkers m_clickMarkers;
    CPlayInput m_input{*this};
    CPlayHud m_hud{*this};
    std::unique_ptr<CMatchPresenter> m_presenter;
};
