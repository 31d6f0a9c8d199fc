/*
 * Runs the channel choice as a phase machine. Load binds the window, hides its rows, shows the
 * wait cursor and starts a fade. Update then advances the current phase each frame, pumps packets
 * into OnPacket and runs the common update. The channel list packet fills the window and drops the
 * wait cursor, which lets UpdateChoosing run. A join disconnects and connects to the chosen
 * channel's address, and the enter-server result either goes back to choosing (when re-entering
 * the game server) or fades out to the lobby. Session().returning records whether the screen was
 * reached from the lobby: it is set before going back to the nickname screen and cleared before
 * the lobby.
 */
#include "screens/lobby/ChannelScreen.h"

#include "engine/core/ErrorReport.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/ServerAddress.h"
#include "platform/Input.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/NicknameScreen.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiManager.h"

// Fails with SCREEN_FATAL when there is no net client or the layout does not bind. Alt+Enter is
// switched off only for the span of this setup.
int CChannelScreen::Load() {
    IScreenHost& host = Host();
    if (!Net()) {
        ErrorReport().SetError(ERR_DATA, "The channel screen runs without its application");
        return SCREEN_FATAL;
    }
    host.SetAltEnterAllowed(false);
    m_window = new CChannelWindow();
    if (!HoldLayout("SELECT_CHANNEL.DUI", m_window)) return SCREEN_FATAL;
    // Rows stay hidden until PK_CHANNEL_LIST fills them.
    m_window->HideRows();
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    // While this is true, PHASE_CHOOSING skips UpdateChoosing and UpdateCommon gets 0, so no input
    // reaches the window until the list or the re-enter result arrives.
    m_waitCursor = true;
    host.Input().Reset();
    m_fade.SetUp(0.0f, 0.0f, static_cast<float>(host.BackBufferWidth()), static_cast<float>(host.BackBufferHeight()),
                 nullptr);
    m_returning = Session().returning;
    // Coming back uses the full-screen fade. A fresh entry leaves that quad transparent and fades
    // the window itself instead.
    if (m_returning) {
        m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 1, lobby::kFadeRate);
    } else {
        m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 1, 0.0f);
        m_window->StartFade(lobby::kFadeRate, 1);
    }
    host.SetAltEnterAllowed(true);
    SetPhase(PHASE_FADE_IN);
    return SCREEN_RUNNING;
}

int CChannelScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD:
            // Any Load result other than SCREEN_RUNNING ends the screen as fatal.
            if (Load() != SCREEN_RUNNING) return SCREEN_FATAL;
            break;
        case PHASE_FADE_IN:
            // A fresh entry waits only for the window fade. A returning one waits for the screen
            // fade and then reconnects to the game server, showing error popup 1 if the connect
            // call fails.
            if (!m_returning) {
                // The game server's connection of the connect screen is still open.
                if (!m_window->FadeActive()) SetPhase(PHASE_CHOOSING);
            } else if (m_fade.Done()) {
                SetPhase(PHASE_REENTER);
                const std::string address = Session().GameServerAddress();
                if (!Net()->Connect(address.c_str(), GetServerPort(ServerKind::Game))) ShowErrorPopup(1);
            }
            break;
        case PHASE_CHOOSING:
            // An open message box that was just confirmed, or the wait cursor, blocks choosing for
            // this frame.
            if (CheckMessageBoxConfirm() || m_waitCursor) break;
            UpdateChoosing();
            break;
        case PHASE_BACK:
            // Waits for the fade-out that UpdateChoosing started, then marks the session as
            // returning before pushing the nickname screen.
            if (!m_window->FadeActive()) {
                host.MessageBox().HideBox();
                Session().returning = true;
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Nickname, host));
                return SCREEN_FINISHED;
            }
            break;
        case PHASE_CONNECT: {
            CNetClient& net = *Net();
            // The current server is dropped first. The phase moves to ENTERING before connecting
            // so this step runs once. Selected() is at least 0 here because UpdateChoosing only
            // enters PHASE_CONNECT with a selection.
            net.Disconnect();
            SetPhase(PHASE_ENTERING);
            const std::string& address = m_channels.entries[static_cast<size_t>(m_window->Selected())].address;
            // The session keeps the channel address only when the connect call succeeds.
            if (net.Connect(address.c_str(), GetServerPort(ServerKind::Channel)))
                Session().channelAddress = address;
            else
                ShowErrorPopup(1);
            break;
        }
        case PHASE_ENTERED:
            // A one-frame step: the box is hidden and PHASE_LEAVING waits for the fade that
            // OnPacket started.
            SetPhase(PHASE_LEAVING);
            host.MessageBox().HideBox();
            break;
        case PHASE_LEAVING:
            if (m_fade.Done()) {
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                Session().returning = false;
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Lobby, host));
                host.Input().Reset();
                return SCREEN_FINISHED;
            }
            break;
        default: {
            // Phases without a case, such as the error popup's, go to UpdateErrorPopup, and a
            // nonzero result is returned as the screen's result.
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    const int phase = Phase();
    // Packets are read in every phase but loading; a failed pump shows error popup 1.
    if (phase != PHASE_LOAD && !PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    // Before the window's fade step, which then sets the rows' text to its
    // alpha: forced after it, the frame that ends a fade-in would leave the
    // names invisible for good.
    if (phase == PHASE_FADE_IN || phase == PHASE_BACK) m_window->ForceRowTextAlpha(0.0f);
    // The window gets input only when no wait is pending and the application window has focus.
    UpdateCommon(!m_waitCursor && host.HasWindowFocus() ? 1 : 0, nullptr, 0);
    return SCREEN_RUNNING;
}

// Escape or the back button starts the window fade-out. Up and Down move only onto shown rows, and
// Down also needs a current selection. A join needs the list and a selection, and sets the wait
// cursor so choosing stops while connecting.
void CChannelScreen::UpdateChoosing() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    if (input.KeyReleased(platform::DIK_ESCAPE) || m_window->TakeBack()) {
        m_window->StartFade(lobby::kFadeRate, 0);
        SetPhase(PHASE_BACK);
        return;
    }
    const int selected = m_window->Selected();
    if (input.KeyPressed(platform::DIK_UP) && selected > 0 && m_window->RowShown(selected - 1))
        m_window->SelectRow(selected - 1);
    if (input.KeyPressed(platform::DIK_DOWN) && selected >= 0 && selected < CChannelWindow::kRows - 1 &&
        m_window->RowShown(selected + 1))
        m_window->SelectRow(selected + 1);
    const bool join = m_window->TakeJoin() || lobby::EnterPressed(Host().Input());
    if (join && m_listReceived && m_window->Selected() >= 0) {
        lobby::SelectCursor(Host(), lobby::kWaitCursor);
        m_waitCursor = true;
        SetPhase(PHASE_CONNECT);
        PlayScreenSound(m_window->JoinButton());
    }
}

int CChannelScreen::OnPacket(const NetPacket& packet) {
    CNetClient* net = Net();
    CByteReader reader = packet.Reader();
    switch (packet.id) {
        case PK_AUTH_KEY:
            // The handler is told whether this key arrives while re-entering the game server.
            return lobby::AnswerAuthKey(*net, Session(), packet, Phase() == PHASE_REENTER) ? kReadOn : 0;
        case PK_CHANNEL_LIST: {
            // The list is parsed into a local copy, so a malformed packet leaves m_channels as it
            // was.
            ChannelList list;
            if (!ReadChannelList(packet.payload.data(), packet.length, &list))
                return net->CloseMalformed(packet.id, packet.length);
            m_channels = list;
            m_listReceived = true;
            m_window->Fill(m_channels);
            lobby::SelectCursor(Host(), lobby::kNormalCursor);
            m_waitCursor = false;
            return kReadOn;
        }
        case PK_ENTER_SERVER_RESULT: {
            const uint8_t ok = reader.ReadU8();
            const int8_t code = static_cast<int8_t>(reader.ReadU8());
            if (!reader.Ok() && ok != 1) return net->CloseMalformed(packet.id, packet.length);
            if (ok != 1) return ReportServerResult(code);
            // Re-entering the game server ends in choosing again. Entering a channel starts the
            // fade-out to the lobby.
            if (Phase() == PHASE_REENTER) {
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                m_waitCursor = false;
                // The screen's fade hid the rows' texts; no window fade gives them back.
                m_window->ForceRowTextAlpha(1.0f);
                SetPhase(PHASE_CHOOSING);
            } else {
                m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
                SetPhase(PHASE_ENTERED);
            }
            return kReadOn;
        }
        case PK_GUILD_MEMBER_LIST: {
            const uint8_t ok = reader.ReadU8();
            const uint8_t code = reader.ReadU8();
            if (!reader.Ok()) return net->CloseMalformed(packet.id, packet.length);
            if (ok != 1) return ReportServerResult(code);
            // The roster follows the two status bytes and needs at least 2 + 792 bytes.
            if (packet.length < 2 + kGuildRosterSize) return net->CloseMalformed(packet.id, packet.length);
            Session().community.SetGuildRoster(packet.payload.data() + 2, kGuildRosterSize);
            return kReadOn;
        }
        default:
            // Other ids go to the shared handler, and AfterShared then decides whether reading
            // goes on.
            return kShared;
    }
}

int CChannelScreen::AfterShared(const NetPacket&, int handled) { return lobby::ReadOnAfterShared(*this, handled); }
