// The play screen's phases, frame order, camera, match flow and leaving.
#include "screens/game/PlayScreen.h"
#include "screens/game/CameraJump.h"
#include "screens/game/UnitMarkers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Options.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/Camera.h"
#include "engine/sound/ZEMSound.h"
#include "engine/render/CameraRegistry.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "net/NetClient.h"
#include "platform/GfxTypes.h"
#include "platform/Input.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/UnitInfoWindow.h"
#include "screens/game/ResultScreen.h"
#include "screens/game/StatusPanel.h"
#include "screens/game/TopBarPanel.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/MapScenario.h"
#include "world/PlayerHeroes.h"
#include "match/Match.h"
#include "world/ScriptManager.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr uint16_t kMsgMatchReport = 1013;
constexpr uint16_t kMsgEndGame = 1035;
constexpr uint16_t kMsgLeaveRoom = 2008;
constexpr uint16_t kMsgTutorialEnd = 1068;
constexpr int kErrorTimeout = 28;
constexpr int kErrorOther = 10000;
// The result waits this long after the end, and a cancelled match stands this
// long with its reason before it fades.
constexpr float kGameOverDelay = 5.0f;
constexpr float kAutoCancelDelay = 3.0f;
// A player who does nothing this long in an online match is taken out of it.
constexpr float kIdleLimit = 600.0f;
constexpr uint32_t kRandomHeroColour = 0xFFFFFF;

void PutU16(uint8_t* at, uint32_t v) { StoreU16(at, v); }
void PutU32(uint8_t* at, uint32_t v) { StoreU32(at, v); }
}  // namespace

CPlayScreen::CPlayScreen(IScreenHost& host, const PlayContext& context)
    : CScreen(host),
      m_context(context),
      m_cameraControl(context.camera ? context.camera : g_pCameraRegistry->Get(0)),
      m_selection(context.match ? &context.match->World() : nullptr) {
    m_gameTimer.SetSpeedScale(1.0f);
    m_gameTimer.EnableTotal(true);
    m_renderer = std::make_unique<CPlayRenderer>(*this, m_context, Camera(), m_selection, m_clickMarkers);
    m_presenter = std::make_unique<CMatchPresenter>(CMatchPresenter::Parts{
        *this, m_selection, m_slotStates, m_renderer->FloatingTexts(), m_renderer->DayNight()});
    // The match's turns read this screen's link from its making to its end
    // (the destructor lets it go), whether or not the screen has loaded.
    if (m_context.match) ChooseLink();
}

CPlayScreen::~CPlayScreen() {
    // The replay-end job must be done with the recording before the screen goes.
    if (!JobDone()) g_pResourceManager->WaitLoaderThread(0xFFFFFFFFu);
    if (m_scriptHost && m_context.scripts) m_context.scripts->SetHost(nullptr);
    // The marker is the match's; the map may outlive the screen, and the
    // pointer the marker stood in for comes back with the next screen.
    if (m_context.match) {
        Match().Terrain().RemoveGroundMarker();
        m_input.SyncPointerWithMarker();
    }
    // The layout takes its window with it.
    m_input.ReleaseInputLayouts();
    m_hud.Release();
    if (m_context.scripts) m_context.scripts->Clear();
    // The match outlives its screen: the links and the ground were the screen's.
    if (m_context.match) {
        m_context.match->SetLink(nullptr);
        m_context.match->SetScripts(nullptr);
        m_context.match->HoldRecords(false);
        // Records still queued belong to this match only.
        Commands().ClearQueue();
    }
}

int32_t CPlayScreen::LocalSlot() const { return World().localSlot; }

IMessageBoxHost* CPlayScreen::MessageBox() {
    IScreenHost& host = Host();
    return host.HasMessageBox() ? &host.MessageBox() : nullptr;
}

int CPlayScreen::Update() {
    m_timer.Update();
    m_gameTimer.Update();
    const float realDt = m_timer.Dt();
    const float gameDt = m_gameTimer.Dt();
    switch (static_cast<int>(Phase())) {
        case PHASE_LOAD:
            if (!Load()) {
                // A load step that failed has set the error text: it is shown
                // once, with the connection closed, and leads back to login.
                OpenErrorPopup();
                return SCREEN_RUNNING;
            }
            break;
        case PHASE_LEAVING:
            // A cancelled match's cover is a fade that counts as not done
            // until its fade-out has begun: the reason stands for its time.
            if (m_fade.Done() && JobDone() && !(AutoCancelling() && !m_autoCancelFading)) {
                TellReplayFailure();
                Leave();
                m_music.Stop();
                return SCREEN_FINISHED;
            }
            break;
        case kPhaseErrorPopup:
        case kPhaseErrorQuit:
        case kPhaseErrorReturn:
            if (const int result = UpdateErrorPopup()) {
                m_music.Stop();
                return result;
            }
            break;
        default:
            break;
    }
    RunFrame(realDt, gameDt);
    return SCREEN_RUNNING;
}

int CPlayScreen::Load() {
    // The match is built before its screen.
    if (!m_context.match) {
        ErrorReport().SetError(kErrorOther, "%s", "The match has no world to play on");
        return 0;
    }
    CWorldObjectManager* world = &Match().World();
    // The fade covers the whole screen: the match fades in, out when it is
    // left, and stays covered while a cancelled match shows its reason.
    m_fade.SetUp(0.0f, 0.0f, static_cast<float>(Host().BackBufferWidth()),
                 static_cast<float>(Host().BackBufferHeight()), nullptr);
    m_fade.Start(UiColor(0, 0, 0, 0), 1, 0.8f);
    const bool someoneLeft = Match().BeginSession();
    Match().SetGround(m_context.ground);
    Match().SetScripts(world->gameMode == GameMode::Tutorial ? m_context.scripts : nullptr);
    m_cameraControl.SetUp(Host());
    SetUpLight();
    if (!LoadLayouts()) return 0;
    InitMarkers();
    m_presenter->StartDayNight();
    if (m_context.scripts && world->gameMode == GameMode::Tutorial) {
        m_scriptHost = std::make_unique<CPlayScriptHost>(CPlayScriptHost::Parts{Match(), *m_context.scripts, Host(),
                                                                                m_selection, Fade(), *m_hud.MainPanel(),
                                                                                *m_hud.ShopWindow(), m_input, Camera()});
        m_context.scripts->SetHost(m_scriptHost.get());
    }

    // Every player's hero carries its aura; summons take theirs as they come.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (CWorldObject* hero = world->GetObjectById(slot); hero && hero->IsUnit()) AttachUnitMarker(*hero, *world);
    // The hero of the local slot is selected and in view.
    if (CWorldObject* hero = world->GetObjectById(LocalSlot()); hero && hero->alive) {
        m_selection.selected.assign(1, hero->id);
        m_selection.focus = hero->id;
        JumpCamera(m_cameraControl, Match(), hero->position);
        m_music.PlayRaceMusic(*hero);
    }
    SetPhase(PHASE_PLAY);
    if (world->IsNetworkGame()) {
        m_waiting = true;
        SetPhase(PHASE_WAITING);
        m_hud.SetMenuLeaveButtonsEnabled(false);
        if (IMessageBoxHost* box = MessageBox()) {
            ShowMessageBox(*box, GetMessageText(MSG_LOAD_UI_PLAYER_WAIT), 0, 0);
        }
    }
    // The game drew the player's hero: the player reads what the draw paid.
    if (world->gameMode != GameMode::Tutorial && LocalSlot() >= 0 && LocalSlot() < kPlayerSlots &&
        Match().Session().slots[static_cast<size_t>(LocalSlot())].randomHero)
        if (const CWorldObject* hero = world->GetObjectById(LocalSlot()); hero && !(hero->unitFlags & UF_UNLISTED))
            m_hud.ShowChatLine(FormatText(GetMessageText(MSG_GAMEPLAY_RANDOM_SELECT), CMatch::kRandomHeroGold),
                               kRandomHeroColour);
    if (someoneLeft) EndMatch(LEAVE_AUTO_CANCEL);
    SpreadHeroes();
    return 1;
}

int CPlayScreen::LoadLayouts() {
    if (!g_pResourceManager->HasFactory(RES_LAYOUT)) {
        ErrorReport().SetError(kErrorOther, "%s", "The match has no resources to load its windows from");
        return 0;
    }
    // The guardians' theme waits for the guardians' time.
    if (World().gameMode != GameMode::Tutorial && Match().Scenario().Lords().lordTime > 0) m_music.LoadGuardianTheme();
    if (!m_hud.LoadHelpWindow()) return 0;
    if (!m_hud.LoadMenuLayouts()) return 0;
    if (!m_hud.LoadMainPanel() || !m_input.LoadInputLayouts()) return 0;
    if (!m_hud.LoadChatLayout()) return 0;
    if (!m_hud.LoadShopLayouts()) return 0;
    return m_hud.LoadHudLayouts();
}

void CPlayScreen::SetUpLight() {
    IScreenHost& host = Host();
    platform::GfxLight sun;
    sun.type = platform::LIGHT_DIRECTIONAL;
    sun.direction = {-0.5f, -0.5f, 0.5f};
    sun.diffuse = platform::ColorValue(1.0f, 1.0f, 1.0f, 0.0f);
    sun.specular = platform::ColorValue(0.0f, 0.0f, 0.0f, 1.0f);
    sun.ambient = platform::ColorValue(0.0f, 0.0f, 0.0f, 0.0f);
    host.SetSceneLight(sun);
}

void CPlayScreen::SpreadHeroes() { SpreadPlayerHeroes(World()); }

bool CPlayScreen::ErrorBoxPhase() const { return Phase() >= kPhaseErrorPopup; }

void CPlayScreen::OpenErrorPopup() {
    // The first failure is the one the player reads; what fails after it
    // (the connection the box closed) has nothing to add.
    if (ErrorBoxPhase()) return;
    ShowErrorPopup(1);
    if (Phase() == PHASE_LOAD) SetPhase(kPhaseErrorPopup);
}

void CPlayScreen::RunFrame(float realDt, float gameDt) {
    // Without its match the screen only shows the error that said so.
    if (!m_context.match) {
        m_fade.Advance(realDt);
        Host().Input().UpdateInput(gameDt, Host().HasWindowFocus() ? 1 : 0);
        return;
    }
    // Under the error box the match is over: its connection is closed and
    // nothing of it runs on, so nothing can fail again behind the box, and
    // the picture holds still while the box waits for its answer.
    if (ErrorBoxPhase()) return RunErrorBoxFrame(realDt, gameDt);
    CWorldObjectManager* world = &Match().World();
    IScreenHost& host = Host();
    const bool replay = world->gameMode == GameMode::Replay;
    // At its recorded end a playback holds the match where the recording
    // left it (the clock at the match's length, the units where they stood)
    // and asks once, as the window's close does, whether to leave.
    // Held from then on, also while the leaving fades and the job frees the recording.
    if (replay && !m_playbackHeld && PlaybackOver()) m_playbackHeld = true;
    const bool playbackOver = m_playbackHeld;
    if (playbackOver) HoldAtPlaybackEnd();
    // The match's clock stands at the playback's end (and while the match
    // is paused); a replay's carries its speed.
    const float matchDt = playbackOver ? 0.0f : (replay ? gameDt : realDt);

    // A cancelled match is left at once, but the covered screen stands with
    // the reason for a while before it fades to the room.
    if (m_leaveTarget == LEAVE_AUTO_CANCEL) {
        m_autoCancelTimer += gameDt;
        if (m_autoCancelTimer < kAutoCancelDelay) {
            m_fade.Start(UiColor(0, 0, 0, 1), 0, 0.0f);
        } else if (!m_autoCancelFading) {
            m_autoCancelFading = true;
            m_fade.Start(UiColor(0, 0, 0, 0), 0, 0.8f);
            m_autoCancelTimer = 1000000.0f;
        }
        if (IMessageBoxHost* box = MessageBox()) {
            ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_AUTO_GAME_CANCEL), 0, 1);
        }
    }
    if (!PumpPackets(Match().Session().net, Match().Session(), *this)) {
        OpenErrorPopup();
        return;
    }
    {
        const int phase = Phase();
        // Devices are read while the match runs or waits.
        const bool active = phase == PHASE_PLAY || phase == PHASE_WAITING;
        host.Input().UpdateInput(gameDt, host.HasWindowFocus() && active ? 1 : 0);
        if (!host.TickShutdownCountdown(nullptr, realDt)) {
            ErrorReport().SetError(kErrorTimeout, "%s", GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
            OpenErrorPopup();
            return;
        }
        // While the count-down's notice stands, the chat's lines stay in view beside it.
        if (host.ShutdownNoticeShown())
            if (CPlayChatWindow* chat = m_hud.ChatWindow()) chat->Wake();
    }
    // The light fades by the player's own clock.
    Renderer().DayNight().Update(realDt);
    CleanSelection();
    // The player steers the view unless typing, waiting for the others to
    // load (a replay or an observer has no one to wait for), or while the
    // mission script moves a unit and holds the view.
    const bool waitingBlocks = m_waiting && !replay && world->gameMode != GameMode::Observer;
    const CPlayMainPanel* panel = m_hud.MainPanel();
    m_cameraControl.Update(gameDt, host, Match(), panel ? panel->SelectedIndex() : -1,
                           m_input.InputMode() != CPlayInput::INPUT_CHAT && !waitingBlocks &&
                               !m_input.CameraLocked());
    m_cameraControl.PlaceListener();
    // The input step culls the view after the camera's last move of the frame.
    m_cameraControl.FollowGround(Match());
    m_input.RunInputStep(gameDt);
    UpdateMatchState(gameDt);
    // The weather's effect stands where the player looks.
    if (CEffectSoundSlot& weather = m_presenter->Weather(); weather.Active() && Camera())
        weather.Start(realDt, Camera()->target);
    m_lordWarning.Update(Match(), Camera() ? &Camera()->target : nullptr);
    if (!ErrorBoxPhase()) {
        if (!PlayTurn(matchDt, realDt)) {
            OpenErrorPopup();
            return;
        }
        Renderer().AdvanceOverlays(realDt);
        UpdateTopBar();
        m_clickMarkers.Update(realDt, m_context.ground);
        m_fade.Advance(realDt);
        CleanSelection();
        m_selection.UpdateRings(true, world->localTeam);
        m_input.EndFrame();
    } else {
        m_fade.Advance(realDt);
    }
    if (world->IsNetworkGame() && world->gameMode == GameMode::Online && !ErrorBoxPhase()) {
        IMessageBoxHost* box = MessageBox();
        if (!box || !box->Visible()) m_idleTimer += realDt;
        if (m_idleTimer > kIdleLimit) {
            m_idleTimer = 0;
            ErrorReport().SetError(kErrorOther, "%s", GetMessageText(MSG_GAMEPLAY_NOT_ACTION_PLAYER));
            OpenErrorPopup();
        }
    }
}

bool CPlayScreen::PlaybackOver() const {
    if (!m_context.match || World().gameMode != GameMode::Replay || !JobDone()) return false;
    if (!m_playbackLink.Finished(Commands())) return false;
    return World().gameClock >= Match().Session().replayMatchLength;
}

void CPlayScreen::HoldAtPlaybackEnd() {
    CWorldObjectManager& world = World();
    const float length = Match().Session().replayMatchLength;
    if (world.gameClock > length) world.gameClock = length;
    // A recorded match that ended in a victory leaves by itself.
    if (m_playbackEndAsked || GameOver() || Phase() != PHASE_PLAY) return;
    m_playbackEndAsked = true;
    IMessageBoxHost* box = MessageBox();
    if (!box || box->Visible()) return;
    ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_OUT_PLAY), 2, 1);
}

void CPlayScreen::RunErrorBoxFrame(float realDt, float gameDt) {
    // Only the box takes input: the camera, the orders and the hotkeys rest
    // with the match, so nothing moves behind the box but the box itself.
    IScreenHost& host = Host();
    const int inputActive = host.HasWindowFocus() && Phase() == kPhaseErrorPopup ? 1 : 0;
    m_input.SetUiHit(UpdateUnderBox(inputActive, gameDt, realDt));
}

float CPlayScreen::HudDt() const { return ErrorBoxPhase() ? 0.0f : Dt(); }

void CPlayScreen::ChooseLink() {
    // The turn's frames: from the recording in a replay, else through the
    // game server's link, which sends only in a room's match (single play
    // runs its local queue alone) and receives what the server sent to any
    // match played with a connection (a practice room's too).
    const CWorldObjectManager& world = Match().World();
    if (world.gameMode == GameMode::Replay)
        Match().SetLink(&m_playbackLink);
    else
        Match().SetLink(&m_networkLink);
}

int CPlayScreen::PlayTurn(float matchDt, float realDt) {
    // Chosen each turn, as the frames were once sent whenever the match was
    // a network one: a match can go online after its screen has loaded.
    ChooseLink();
    // While the replay's job writes or frees the recording, nothing reads it.
    Match().HoldRecords(!JobDone());
    return m_presenter->PlayTurn(matchDt, realDt);
}

int CPlayScreen::GameOver() const { return Match().GameOver(); }

int32_t CPlayScreen::WinningTeam() const { return Match().WinningTeam(); }

void CPlayScreen::EndWaiting() {
    if (Phase() != PHASE_WAITING) return;
    m_waiting = false;
    if (IMessageBoxHost* box = MessageBox()) box->HideBox();
    SetPhase(PHASE_PLAY);
    m_hud.SetMenuLeaveButtonsEnabled(true);
}

void CPlayScreen::CleanSelection() { m_selection.Prune(); }

void CPlayScreen::InitMarkers() {
    m_clickMarkers.Init();
    // The map's ambient event: chance of rain, chance of snow, and how often it may change.
    const float* weather = Match().Map().ambientEvent;
    m_presenter->Weather().Init(weather[0], weather[1], weather[2]);
}

void CPlayScreen::UpdateMatchState(float gameDt) {
    IMessageBoxHost* box = MessageBox();
    if (ErrorBoxPhase()) return;  // the screen base answers the error box
    if (m_vote.Running()) {
        if (box && m_vote.Answer(gameDt, Match(), *box)) m_hud.DisableNoContestButton();
        return;
    }
    const int phase = Phase();
    if (!GameOver() || phase == PHASE_LEAVING) {
        if (!box) return;
        const int result = box->Result();
        if (result == 1) {
            box->HideBox();
            const bool tutorialNotice = World().gameMode == GameMode::Tutorial && box->Mode() == 1;
            if (!tutorialNotice) {
                box->SetResult(-1);
                EndMatch(LEAVE_LOBBY);
            }
        } else if (result == 0) {
            box->SetResult(-1);
            box->HideBox();
        }
        return;
    }
    m_gameOverTimer += gameDt;
    if (m_gameOverTimer < kGameOverDelay) return;
    const bool offline = !World().online;
    int target;
    switch (World().gameMode) {
        case GameMode::SinglePlay:
            target = LEAVE_WAIT_ROOM;
            break;
        case GameMode::Tutorial:
            target = offline ? LEAVE_LOBBY_OR_LOGIN : LEAVE_RESULT;
            break;
        default:
            if (offline) {
                target = LEAVE_LOGIN;
            } else {
                if (!SendMatchReport()) return;
                target = LEAVE_RESULT;
            }
            break;
    }
    if (box) box->HideBox();
    BeginLeave(target);
}

void CPlayScreen::BeginLeave(int target) {
    m_fade.Start(UiColor(0, 0, 0, 0), 0, 0.8f);
    m_leaveTarget = target;
    SetPhase(PHASE_LEAVING);
    if (m_context.match) Match().SetLeaving(true);
    // The music fades: the successor screen starts its own, and the
    // guardians' theme stops when the screen goes.
    m_music.FadeOut();
    // The rain's loop ends with the match.
    m_presenter->Weather().SetState(CEffectSoundSlot::kOff);
    m_hud.HideWindowsForLeave();
    // A match left on a way without the result screen (which writes it) keeps
    // the replay the player asked for; the next screen waits for the file.
    if (target != LEAVE_RESULT && JobDone() && m_replaySave.Prepare(Host(), Match())) {
        m_jobDone.store(0, std::memory_order_release);
        if (!g_pResourceManager->StartLoaderThread(this, 1)) Job();
    }
}

int CPlayScreen::SendOrFail(uint16_t id, const void* data, int length) {
    CNetClient* net = Match().Session().net;
    if (net && net->SendPacket(id, data, length)) return 1;
    if (!net) ErrorReport().SetError(kErrorOther, "%s", GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
    OpenErrorPopup();
    return 0;
}

void CPlayScreen::EndMatch(int target) {
    CWorldObjectManager& world = World();
    switch (world.gameMode) {
        case GameMode::SinglePlay:
            BeginLeave(LEAVE_WAIT_ROOM);
            return;
        case GameMode::Tutorial: {
            BeginLeave(LEAVE_LOBBY_OR_LOGIN);
            const uint8_t zero[4] = {};
            if (world.online) SendOrFail(kMsgTutorialEnd, zero, 4);
            return;
        }
        default:
            break;
    }
    if (world.IsNetworkGame()) {
        SetPhase(PHASE_ASKING_SERVER);
        if (target == LEAVE_LOBBY) {
            uint8_t room[2];
            PutU16(room, Match().Session().roomNumber);
            SendOrFail(kMsgLeaveRoom, room, 2);
            return;
        }
        if (world.host) {
            const uint8_t zero[4] = {};
            if (!SendOrFail(kMsgEndGame, zero, 4)) return;
        }
        BeginLeave(target);
        return;
    }
    BeginLeave(LEAVE_LOGIN);
    if (world.gameMode == GameMode::Replay) {
        m_jobDone.store(0, std::memory_order_release);
        if (!g_pResourceManager->StartLoaderThread(this, 1)) Job();
    }
}

int CPlayScreen::Job() {
    if (m_replaySave.Pending()) {
        m_replayFailure.clear();
        if (!m_replaySave.Write()) m_replayFailure = ErrorReport().Text();
    } else {
        Commands().ClearRecording();
    }
    m_jobDone.store(1, std::memory_order_release);
    return 1;
}

void CPlayScreen::TellReplayFailure() {
    // Told over the next screen, which confirms the box like one of its own.
    IScreenHost& host = Host();
    if (m_replayFailure.empty() || !host.HasMessageBox()) return;
    ShowMessageBox(host.MessageBox(), m_replayFailure.c_str(), 1, 0);
    m_replayFailure.clear();
}

void CPlayScreen::Leave() {
    IScreenHost& host = Host();
    if (host.Window()) host.Window()->ShowCursor(true);
    CScreen* next = nullptr;
    // A host whose table makes no such screen (a test's) leaves nowhere.
    auto make = [&host](ScreenId id) { return host.ScreenTable().Make(id, host); };
    bool returning = false;
    const bool online = World().online;
    switch (m_leaveTarget) {
        case LEAVE_LOBBY:
            next = make(ScreenId::Lobby);
            returning = true;
            Match().Session().returnedToLobby = true;
            break;
        case LEAVE_WAIT_ROOM:
        case LEAVE_NO_CONTEST:
        case LEAVE_AUTO_CANCEL:
            next = make(ScreenId::WaitRoom);
            returning = true;
            break;
        case LEAVE_LOGIN:
            next = make(ScreenId::Login);
            break;
        case LEAVE_RESULT:
            next = new CResultScreen(host, Match(), WinningTeam());
            break;
        case LEAVE_LOBBY_OR_LOGIN:
            if (online) {
                next = make(ScreenId::Lobby);
                returning = true;
                Match().Session().returnedToLobby = true;
            } else {
                next = make(ScreenId::Login);
            }
            break;
        default:
            return;  // nothing follows, the screen still ends
    }
    if (returning) Match().Session().returningFromMatch = true;
    if (next)
        host.Screens().PushScreen(next);
    else
        delete next;
}

std::array<uint8_t, CPlayScreen::kMatchReportSize> CPlayScreen::BuildMatchReport() const {
    std::array<uint8_t, kMatchReportSize> out{};
    PutU32(&out[0], static_cast<uint32_t>(WinningTeam()));
    uint32_t score = 0;
    const CClientSession& session = Match().Session();
    const CWorldObjectManager& world = World();
    for (int s = 0; s < kPlayerSlots; ++s) {
        if (session.room.SlotState(s) != 2 || (world.slotGone[s])) continue;
        score += s < kSlotsPerTeam ? 3 : 1;
    }
    PutU32(&out[4], score);
    // The own slot by nickname: room entries carry no account name.
    const int own = FindOwnRoomSlot(Match().Session());
    const CPlayerSlot* slot = nullptr;
    if (own >= 0)
        for (const CPlayerSlot& p : session.slots)
            if (p.heroId && static_cast<int>(p.position) == own) slot = &p;
    if (slot) {
        PutU32(&out[8], static_cast<uint32_t>(slot->points));
        PutU16(&out[12], static_cast<uint32_t>(slot->heroKills));
        PutU16(&out[14], static_cast<uint32_t>(slot->unitKills));
        PutU16(&out[16], static_cast<uint32_t>(slot->buildingKills));
        PutU16(&out[18], static_cast<uint32_t>(slot->deaths));
        PutU32(&out[20], static_cast<uint32_t>(slot->extraPoints));
        PutU16(&out[24], static_cast<uint32_t>(slot->level));
    }
    PutU32(&out[26], static_cast<uint32_t>(std::lround(world.gameClock)));
    return out;
}

int CPlayScreen::SendMatchReport() {
    const auto report = BuildMatchReport();
    CNetClient* net = Match().Session().net;
    if (net && net->SendPacket(kMsgMatchReport, report.data(), static_cast<int>(report.size()))) return 1;
    // A result screen that can never be answered is no place to go.
    if (!net) ErrorReport().SetError(kErrorOther, "%s", GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
    OpenErrorPopup();
    return 0;
}


void CPlayScreen::UpdateTopBar() {
    CTopBarPanel* topBar = m_hud.TopBar();
    if (!topBar) return;
    topBar->night = !Match().DayNight().Day();
    topBar->dayClock = Match().DayNight().Elapsed();
    m_lordWarning.UpdateTopBar(*topBar);
}

int CPlayScreen::CountNoContestVotes() {
    if (!m_vote.AgreedByAll(World())) return 0;
    EndMatch(LEAVE_NO_CONTEST);
    if (IMessageBoxHost* box = MessageBox()) box->HideBox();
    m_vote.End();
    return 1;
}

intptr_t CPlayScreen::MsgProc(const platform::WindowMessage& message) {
    if (message.message != platform::WM_CLOSE || GameOver() || Phase() != PHASE_PLAY) return 1;
    const CWorldObjectManager& world = World();
    const bool bad = world.online && world.gameMode == GameMode::Online && !world.authorityWithdrawn;
    if (IMessageBoxHost* box = MessageBox()) {
        ShowMessageBox(*box, GetMessageText(bad ? MSG_GAMEPLAY_OUT_PLAY_BAD : MSG_GAMEPLAY_OUT_PLAY), 2, 1);
    }
    // The question takes the keyboard: a half-typed line goes.
    if (CPlayChatWindow* chat = m_hud.ChatWindow()) chat->Close();
    m_hud.PlaceChatWindow();
    return 0;
}

void CPlayScreen::SelectOwnHero() {
    CWorldObject* hero = World().GetObjectById(LocalSlot());
    if (!hero || !hero->alive) return;
    m_selection.selected.assign(1, hero->id);
    m_selection.focus = hero->id;
}

void CPlayScreen::SetPaused(bool paused) {
    // Only the match stops (its turns get no time); the screen's own clock
    // keeps the menu, the camera and the input running, or the menu's
    // resume would never come out of its rest.
    Match().SetPaused(paused);
}

bool CPlayScreen::Paused() const { return m_context.match && Match().Paused(); }

