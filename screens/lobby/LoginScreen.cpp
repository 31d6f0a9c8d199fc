/*
 * Runs the login screen as a per-frame phase machine: Update steps the current phase, then pumps
 * network packets and the shared lobby input each frame. The login window only latches requests,
 * and UpdateInteractive takes one per frame. Connect opens the login server connection and moves
 * to the waiting phase. While waiting, OnPacket answers the server's key with the sealed account
 * record, and HandleLoginResult either accepts (fade out, then the connect screen) or reports the
 * refusal. The replay list phase drives StartReplay, which checks the file, map and heroes, fills
 * the session and world for a playback and pushes the loading screen.
 */
#include "screens/lobby/LoginScreen.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "match/Match.h"
#include "net/AccountSeal.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/ServerAddress.h"
#include "platform/Crash.h"
#include "platform/EndReason.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "screens/lobby/ConnectScreen.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/LoginWindow.h"
#include "screens/lobby/ReplayListWindow.h"
#include "ui/LayoutResource.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObjectManager.h"

namespace {
// Error report code that UpdatePopup treats as a wrong password, sending focus back to the
// password box instead of the id box.
constexpr int kCodeWrongPassword = 34;
// Server refusal reasons that HandleLoginResult remembers with the id and password, so Connect can
// repeat the refusal without a new attempt; other reasons are reported but not stored.
constexpr uint8_t kReasonNoId = 3;
constexpr uint8_t kReasonWrongPassword = 5;
}  // namespace

CScreen* NewLoginScreen(IScreenHost& host, CMatch& match) { return new CLoginScreen(host, match); }

// Passes the screen's title text and the white clear colour to the shared lobby-side base.
CLoginScreen::CLoginScreen(IScreenHost& host, CMatch& match)
    : CLobbySideScreen(host, match, "The login screen", kClearColor) {}

// Runs once from Update in PHASE_LOAD and ends in PHASE_INTERACTIVE; a layout that fails to load
// returns SCREEN_FATAL, which Update passes straight on.
int CLoginScreen::Load() {
    IScreenHost& host = Host();
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    // Alt+Enter is held off while loading and allowed again only at the end of a successful load.
    host.SetAltEnterAllowed(false);
    // System keys reach the program on this screen; they are swallowed again when leaving for the
    // connect screen or a replay.
    host.SetSwallowSystemKeys(false);
    // The wait cursor flag also keeps UpdateCommon from taking input until UpdateInteractive has
    // seen the fade finish.
    m_waitCursor = true;
    Session().returning = false;
    host.Input().Reset();

    m_window = new CLoginWindow(this);
    if (!HoldLayout("LOGIN.DUI", m_window)) return SCREEN_FATAL;
    m_replayWindow = new CReplayListWindow();
    if (!HoldLayout("REPLAY_LIST.DUI", m_replayWindow)) return SCREEN_FATAL;

    CUiManager& ui = host.Ui();
    // The replay list starts hidden and centred, with trunc keeping whole pixels: an 801-wide back
    // buffer and a 400-wide window give x = 200.5, drawn at 200.
    ui.ShowWindow(m_replayWindow, false);
    const float width = static_cast<float>(host.BackBufferWidth());
    const float height = static_cast<float>(host.BackBufferHeight());
    m_replayWindow->SetPosition(std::trunc((width - m_replayWindow->Size().x) * 0.5f),
                                std::trunc((height - m_replayWindow->Size().y) * 0.5f));
    m_window->SetPosition(0.0f, 0.0f);
    m_fade.SetUp(0.0f, 0.0f, width, height, nullptr);
    // Starts from opaque black; UpdateInteractive waits for this fade to finish before showing the
    // window.
    m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 1, lobby::kFadeRate);

    if (!host.PlayBgmByName("BGM-LOGIN.OGG")) {
        // Without a sound device the game goes on silently (the report holds "Sound load fail").
        if (g_pSoundManager->IsEnabled()) return SCREEN_FATAL;
    }
    // The same byte limits TryLogin checks, so typing cannot pass them.
    m_window->IdEdit()->SetByteLimit(CLoginWindow::kIdByteLimit);
    m_window->PasswordEdit()->SetByteLimit(CLoginWindow::kPasswordByteLimit);
    host.SetAltEnterAllowed(true);
    SetPhase(PHASE_INTERACTIVE);
    return SCREEN_RUNNING;
}

// The close flag set by MsgProc wins over every phase. PHASE_WAITING has no step of its own and
// only pumps packets.
int CLoginScreen::Update() {
    m_timer.Update();
    m_sinceAttempt += Dt();
    IScreenHost& host = Host();
    if (m_closeAsked) {
        platform::NoteEndReason("the window was closed at the login screen");
        host.CloseConnection();
        return SCREEN_NO_SUCCESSOR;
    }
    int result = SCREEN_RUNNING;
    switch (Phase()) {
        case PHASE_LOAD:
            result = Load();
            if (result != SCREEN_RUNNING) return result;
            break;
        case PHASE_INTERACTIVE:
            result = UpdateInteractive();
            break;
        // Lasts one frame: it starts the fade out and the music fade, and PHASE_LEAVING then waits
        // for the fade before pushing the connect screen.
        case PHASE_ACCEPTED:
            m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
            if (CZEMSound* music = host.Bgm()) music->FadeOut(100);
            SetPhase(PHASE_LEAVING);
            break;
        case PHASE_LEAVING:
            if (m_fade.Done()) {
                host.MessageBox().HideBox();
                host.Input().Reset();
                host.StopBgm();
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Connect, host));
                host.SetSwallowSystemKeys(true);
                return SCREEN_FINISHED;
            }
            break;
        case PHASE_REPLAYS:
            result = UpdateReplays();
            break;
        case kPhaseErrorPopup:
            result = UpdatePopup();
            break;
        default:
            break;
    }
    // Any result other than SCREEN_RUNNING ends the frame before packets are pumped.
    if (result != SCREEN_RUNNING) return result;
    // Packets are pumped every frame, but OnPacket sees them only while ReadsOn holds, that is
    // during PHASE_WAITING.
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    const int phase = Phase();
    const bool inputPhase = phase == PHASE_INTERACTIVE || phase == PHASE_REPLAYS || phase == kPhaseErrorPopup;
    // Shared lobby input runs only with the normal cursor, in a phase that takes input and with
    // window focus; loading, waiting and the fades pass 0.
    UpdateCommon(!m_waitCursor && inputPhase && host.HasWindowFocus() ? 1 : 0, nullptr, 0);
    return SCREEN_RUNNING;
}

int CLoginScreen::UpdateInteractive() {
    IScreenHost& host = Host();
    CUiManager& ui = host.Ui();
    CZEMDXInput& input = host.Input();
    // First visible frame after the fade in: the window comes to the front with focus on the id
    // box.
    if (!m_shown) {
        if (!m_fade.Done()) return SCREEN_RUNNING;
        m_shown = 1;
        lobby::SelectCursor(Host(), lobby::kNormalCursor);
        m_waitCursor = false;
        ui.BringToFront(m_window);
        ui.SetFocus(m_window->IdEdit());
    }
    // Reset every frame, so the cursor leaves the wait state after a refused or failed login.
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    m_waitCursor = false;
    // A box over the screen (a screenshot that could not be saved) takes the
    // keys: its Return or OK is its answer, and Escape closes it instead of
    // ending the program.
    if (IMessageBoxHost& box = host.MessageBox(); box.Visible() && box.Mode() != 0) {
        if (input.KeyReleased(platform::DIK_ESCAPE)) box.HideBox();
        return SCREEN_RUNNING;
    }
    // Tab swaps only between the two edit boxes, and only when one of them already has focus.
    if (input.KeyReleased(platform::DIK_TAB) && m_window->EditHasFocus())
        ui.SetFocus(ui.Focus() == m_window->IdEdit() ? static_cast<CUiObject*>(m_window->PasswordEdit())
                                                      : m_window->IdEdit());
    if (lobby::EnterPressed(Host().Input()) && !m_window->EditHasFocus()) ui.SetFocus(m_window->IdEdit());

    // The requests are tested in this order, and TakeRequest clears every latch when it takes one.
    // If replay and exit were both clicked in one frame, the replay list opens and the exit is
    // dropped. Escape is read only when no request was taken.
    if (m_window->TakeRequest(CLoginWindow::REQUEST_REPLAY)) {
        ScanReplayFiles(*m_replayWindow, host.ReplayFolderPath());
        ui.ShowWindow(m_replayWindow, true);
        ui.BringToFront(m_replayWindow);
        SetPhase(PHASE_REPLAYS);
    } else if (m_window->TakeRequest(CLoginWindow::REQUEST_EXIT)) {
        platform::NoteEndReason("the player quit at the login screen");
        host.CloseConnection();
        return SCREEN_NO_SUCCESSOR;
    } else if (m_window->TakeRequest(CLoginWindow::REQUEST_LOGIN)) {
        if (!Connect()) ShowErrorPopup(1);
    } else if (input.KeyReleased(platform::DIK_ESCAPE)) {
        platform::NoteEndReason("the player quit at the login screen (Escape)");
        host.CloseConnection();
        return SCREEN_NO_SUCCESSOR;
    }
    return SCREEN_RUNNING;
}

int CLoginScreen::Connect() {
    IScreenHost& host = Host();
    CNetClient* net = Net();
    if (!net || !m_window) return ReportNetError(MSG_ERROR_NETWORK_DISCONNECT);
    const std::string id = m_window->IdText();
    const std::string password = m_window->PasswordText();
    // A refused pair is answered locally for kRetrySeconds. Refused once, the same id and password
    // 30 s later show the stored reason again. After 121 s, or with any change to either text, a
    // real connection is tried.
    if (m_refusedReason >= 0 && id == m_refusedId && password == m_refusedPassword && m_sinceAttempt < kRetrySeconds) {
        host.Ui().SetFocus(nullptr);
        ReportServerResult(m_refusedReason);
        return 0;
    }
    // The timer restarts only on a real attempt, so the 120 s count from the last contact with the
    // server.
    m_sinceAttempt = 0.0f;
    // A failed connection returns 0 with the phase unchanged; UpdateInteractive then shows the
    // error popup.
    if (!net->Connect(GetLoginServerHost().c_str(), GetServerPort(ServerKind::Login))) return 0;
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    m_waitCursor = true;
    // From here ReadsOn is true, so the login server's key and answer reach OnPacket.
    SetPhase(PHASE_WAITING);
    return 1;
}

int CLoginScreen::OnPacket(const NetPacket& packet) {
    switch (packet.id) {
        // The record is sealed from the edit texts as they are when the key arrives. kReadOn keeps
        // reading for the login result.
        case PK_AUTH_KEY: {
            CNetClient* net = Net();
            CByteReader reader = packet.Reader();
            const uint32_t key = reader.ReadU32();
            if (!reader.Ok()) return net->CloseMalformed(packet.id, packet.length);
            const AccountRecord record =
                MakeAccountRecord(m_window->IdText().c_str(), m_window->PasswordText().c_str(), key);
            std::array<uint8_t, kSealedRecordSize> sealed{};
            if (!SealAccountRecord(record, sealed)) return 0;
            if (!net->SendPacket(PK_LOGIN, sealed.data(), kSealedRecordSize)) return 0;
            return kReadOn;
        }
        case PK_LOGIN_RESULT:
            return HandleLoginResult(packet);
        // Any other message is ignored and reading goes on.
        default:
            return kReadOn;
    }
}

// A first byte of 1 accepts the login. Leaving PHASE_WAITING also ends ReadsOn, so no later packet
// is read here. Any other value is followed by a reason byte.
int CLoginScreen::HandleLoginResult(const NetPacket& packet) {
    CNetClient* net = Net();
    IScreenHost& host = Host();
    CByteReader reader = packet.Reader();
    const uint8_t ok = reader.ReadU8();
    if (!reader.Ok()) return net->CloseMalformed(packet.id, packet.length);
    if (ok == 1) {
        Session().accountId = m_window->IdText();
        host.Ui().SetFocus(nullptr);
        SetPhase(PHASE_ACCEPTED);
        return 1;
    }
    const uint8_t reason = reader.ReadU8();
    if (!reader.Ok()) return net->CloseMalformed(packet.id, packet.length);
    // Other reasons leave any earlier stored refusal as it was.
    if (reason == kReasonNoId || reason == kReasonWrongPassword) {
        m_refusedId = m_window->IdText();
        m_refusedPassword = m_window->PasswordText();
        m_refusedReason = reason;
    }
    host.Ui().SetFocus(nullptr);
    ReportServerResult(reason);
    return 0;
}

// The popup closes on its OK answer or on Escape; until then the phase stays, and the box is
// polled every frame.
int CLoginScreen::UpdatePopup() {
    IScreenHost& host = Host();
    // The box is answered with the normal cursor.
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    m_waitCursor = false;
    IMessageBoxHost& box = host.MessageBox();
    const int answer = PollMessageBoxResult(box);
    if (answer != 1 && !host.Input().KeyReleased(platform::DIK_ESCAPE)) return SCREEN_RUNNING;
    CUiManager& ui = host.Ui();
    ui.SetFocus(ErrorReport().GetCode() == kCodeWrongPassword ? static_cast<CUiObject*>(m_window->PasswordEdit())
                                                               : m_window->IdEdit());
    SetPhase(PHASE_INTERACTIVE);
    box.HideBox();
    return SCREEN_RUNNING;
}

// StartReplay has already pushed the loading screen, so this screen simply finishes.
int CLoginScreen::LeaveForReplay() {
    IScreenHost& host = Host();
    host.CloseConnection();
    host.SetSwallowSystemKeys(true);
    return SCREEN_FINISHED;
}

int CLoginScreen::UpdateReplays() {
    IScreenHost& host = Host();
    if (m_replayWindow->TakeStart()) {
        if (StartReplay(true)) {
            host.MessageBox().HideBox();
            return LeaveForReplay();
        }
    } else if (m_replayWindow->TakeExit() || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        host.Ui().ShowWindow(m_replayWindow, false);
        SetPhase(PHASE_INTERACTIVE);
    }
    // Boxes raised by StartReplay are answered here. The mode is read before PollMessageBoxResult
    // takes the answer.
    IMessageBoxHost& box = host.MessageBox();
    if (box.Visible() && box.Result() == 1) {
        const int mode = box.Mode();
        PollMessageBoxResult(box);
        // OK on the question after refused replay data plays it without the check.
        if (mode == 2 && StartReplay(false)) return LeaveForReplay();
    } else if (box.Visible() && box.Result() == 0) {
        PollMessageBoxResult(box);
    }
    return SCREEN_RUNNING;
}

// Returns 0 with a box for each refusal. Mode 1 boxes only inform. The mode 2 box shown when
// LoadReplay refuses the data is the question UpdateReplays answers by calling again with check
// false.
int CLoginScreen::StartReplay(bool check) {
    IScreenHost& host = Host();
    const char* name = m_replayWindow ? m_replayWindow->GetSelectedName() : nullptr;
    if (!name) return 0;
    const std::string path = host.ReplayFolderPath() + "\\" + name;
    std::string mapName;
    if (!Match().Commands().ReadReplayHeader(path.c_str(), &mapName)) {
        lobby::ShowBox(Host(), GetMessageText(MSG_REPLAY_WRONG_FILE_VERSION), 1);
        return 0;
    }
    int list = 0;
    // FindMapByName also reports which map list holds the map; a negative index means no list
    // does.
    const int index = host.FindMapByName(mapName.c_str(), &list);
    if (index < 0) {
        lobby::ShowBox(Host(), GetMessageText(MSG_REPLAY_NOT_FOUND_MAP), 1);
        return 0;
    }
    const MapListEntry& map = host.Map(list, static_cast<size_t>(index));
    ReplayWorldState world;
    // With check set, the recording is checked against this map's data stamp and digest.
    if (!Match().Commands().LoadReplay(check ? 1 : 0, path.c_str(), map.dataStamp, map.digest, &world)) {
        lobby::ShowBox(Host(), GetMessageText(MSG_REPLAY_WRONG_DATA), 2);
        return 0;
    }
    // A hero the game data does not hold could not be made for the match: the
    // replay is refused here, as hero select refuses such a choice, with or
    // without the map check (so no question that would only ask again).
    for (uint32_t heroId : Match().Commands().heroIds) {
        // A zero hero id is an empty slot and is skipped.
        if (heroId != 0 && !FindGameRecord(CAT_UNIT, heroId)) {
            Match().Commands().ClearRecording();
            lobby::ShowBox(Host(), GetMessageText(MSG_REPLAY_WRONG_DATA), 1);
            return 0;
        }
    }
    // The match the loading screen sets up: the recorded heroes on the map of the replay.
    static_assert(kPlayerSlots == kPlayerSlots);
    {
        for (size_t i = 0; i < Session().slots.size(); ++i) {
            Session().slots[i].heroId = Match().Commands().heroIds[i];
            Session().slots[i].bonusLevel = static_cast<int32_t>(Match().Commands().bonusLevels[i]);
        }
        Session().mapFile = mapName;
        Session().mapId = static_cast<uint32_t>(map.key);
        Session().replayMatchLength = world.matchLength;
        // The slot record ids are moved out of the loaded world state, which is not read after
        // this block.
        Session().replayRecordIds = std::move(world.slotRecordIds);
        Session().replayScenarioValue = world.scenarioValue;
    }
    // The loading screen sets the match up from the world's mode: a playback
    // keeps the recording it loaded and follows the recording's own player.
    {
        World().online = 0;
        World().gameMode = GameMode::Replay;
        // A recorded local slot past the last one becomes the last slot, so the world always
        // follows a real slot.
        World().SetLocalSlot(static_cast<int32_t>(std::min<uint32_t>(world.localSlot, kPlayerSlots - 1)));
    }
    CScreen* loading = host.ScreenTable().Make(ScreenId::Loading, host);
    // No loading screen means no playback and no box.
    if (!loading) return 0;
    host.Screens().PushScreen(loading);
    // A playback writes no crash dumps.
    platform::SetCrashDumpsEnabled(false);
    return 1;
}

intptr_t CLoginScreen::MsgProc(const platform::WindowMessage& message) {
    // Only WM_CLOSE is acted on, returning 0; the next Update ends the program as Escape does.
    // Every other message returns 1.
    if (message.message != platform::WM_CLOSE) return 1;
    m_closeAsked = true;
    return 0;
}

