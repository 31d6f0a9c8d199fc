/*
 * Walks the client from the login server to the game server behind a black fade and the wait
 * cursor. Update drives the phases while every frame pumps packets into OnPacket. The account
 * information moves the screen to the reconnect phase, where Update drops the login connection and
 * connects to the game server. A successful enter result fades out and sets the entered phase, on
 * which Update pushes the nickname screen and finishes. The three error phases share one popup
 * handler.
 */
#include "screens/lobby/ConnectScreen.h"

#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/ServerAddress.h"
#include "platform/GfxDevice.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/NicknameScreen.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiManager.h"

int CConnectScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    // Without the network client no phase can run, so the error report is filled and the screen
    // ends fatally before the switch.
    if (!Net()) {
        ErrorReport().SetError(ERR_DATA, "The connect screen runs without its application");
        return SCREEN_FATAL;
    }
    CNetClient& net = *Net();
    switch (Phase()) {
        case PHASE_START:
            // No window switch while the connections are made.
            host.SetAltEnterAllowed(false);
            lobby::SelectCursor(Host(), lobby::kWaitCursor);
            host.Input().Reset();
            // The fade covers the whole back buffer and starts at opaque black, which keeps the
            // screen black while both servers are entered.
            m_fade.SetUp(0.0f, 0.0f, static_cast<float>(host.BackBufferWidth()),
                         static_cast<float>(host.BackBufferHeight()), nullptr);
            m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 0, 0.0f);
            SetPhase(PHASE_LOGIN_SERVER);
            break;
        // Reached only after the account information was stored; the login connection goes first,
        // and a failed connect to the game server raises the error popup instead of moving to the
        // game-server phase.
        case PHASE_RECONNECT: {
            net.Disconnect();
            const std::string address = Session().GameServerAddress();
            if (net.Connect(address.c_str(), GetServerPort(ServerKind::Game)))
                SetPhase(PHASE_GAME_SERVER);
            else
                ShowErrorPopup(1);
            break;
        }
        case PHASE_ENTERED:
            host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Nickname, host));
            return SCREEN_FINISHED;
        case kPhaseErrorPopup:
        case kPhaseErrorQuit:
        case kPhaseErrorReturn: {
            // The popup shows over a clear screen.
            m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 1, 0.0f);
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
        default:
            break;
    }
    // Packets are pumped in every phase with this screen as their handler; a failed pump raises
    // the error popup.
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    UpdateCommon(Phase() == kPhaseErrorPopup ? 1 : 0, nullptr, 0);
    return SCREEN_RUNNING;
}

bool CConnectScreen::ReadsOn() { return Phase() == PHASE_LOGIN_SERVER || Phase() == PHASE_GAME_SERVER; }

int CConnectScreen::OnPacket(const NetPacket& packet) {
    CNetClient* net = Net();
    CByteReader reader = packet.Reader();
    switch (packet.id) {
        case PK_AUTH_KEY:
            return lobby::AnswerAuthKey(*net, Session(), packet, false) ? kReadOn : 0;
        // Exactly kServerInfoSize bytes go into the session; a shorter packet closes the
        // connection as malformed.
        case PK_ACCOUNT_INFO:
            if (!reader.ReadBytes(Session().serverInfo, CClientSession::kServerInfoSize))
                return net->CloseMalformed(packet.id, packet.length);
            SetPhase(PHASE_RECONNECT);
            return kReadOn;
        // Only an ok other than 1 with a short read counts as malformed, so a payload holding just
        // the byte 1 still enters.
        case PK_ENTER_SERVER_RESULT: {
            const uint8_t ok = reader.ReadU8();
            const int8_t code = static_cast<int8_t>(reader.ReadU8());
            if (!reader.Ok() && ok != 1) return net->CloseMalformed(packet.id, packet.length);
            if (ok == 1) {
                m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
                SetPhase(PHASE_ENTERED);
                return 1;
            }
            return ReportServerResult(code);
        }
        default:
            return kShared;
    }
}

int CConnectScreen::AfterShared(const NetPacket&, int handled) { return lobby::ReadOnAfterShared(*this, handled); }
