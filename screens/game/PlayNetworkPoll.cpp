// The play screen's share of the network: the command frames of every
// player, a player leaving and the host slot go to the match's link, which
// checks each whole as it comes and applies it in the match's turn; the
// screen answers the leaving of the room; every other message goes to the
// handlers all screens share.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayScreen.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr int kErrorOther = 10000;

// Whispers, notices, guild chat and the chat-off/on lines land in the chat list.
bool CarriesChat(uint16_t id) {
    return id == PK_GUILD_CHAT || id == PK_NOTICE || id == PK_GUILD_MEMBER_ONLINE || id == PK_GUILD_MEMBER_OFFLINE ||
           id == PK_WHISPER_RECV;
}

int ProtocolError(int message) {
    ErrorReport().SetError(kErrorOther, "%s", GetMessageText(message));
    return 0;
}
}  // namespace

bool CPlayScreen::ReadsOn() { return Phase() != PHASE_LEAVING; }

CUiListBox* CPlayScreen::SharedChatList() { return m_hud.ChatWindow() ? m_hud.ChatWindow()->List() : nullptr; }

int CPlayScreen::HandlePlayMessage(const NetPacket& packet) {
    // The match's own messages are its link's, applied in the match's turn.
    if (CNetworkLink::Carries(packet.id))
        return m_networkLink.Take(Match(), packet.id, packet.payload.data(), packet.length) ? kPollNext : 0;
    if (packet.id == PK_LEAVE_ROOM_RESULT) return OnLeaveRoomResult(packet);
    return kShared;
}

int CPlayScreen::AfterShared(const NetPacket& packet, int handled) {
    if (!handled) return 0;
    if (m_hud.ChatWindow() && CarriesChat(packet.id)) m_hud.ChatWindow()->Wake();
    // The framing already drops ids it has no size for, and none of
    // 2..999 has one: this answer stays for a size table that grows.
    if (packet.id >= 2 && packet.id <= 999) return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
    return kPollNext;
}

int CPlayScreen::OnLeaveRoomResult(const NetPacket& packet) {
    if (packet.length < 1 || packet.payload[0] != 1) {
        // The server's code says why; the popup shows it.
        if (packet.length >= 2) return ReportServerResult(packet.payload[1]);
        return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
    }
    if (packet.length > 2) Match().Session().TakeOwnEntry(packet.payload.data() + 2, packet.length - 2u);
    BeginLeave(LEAVE_LOBBY);
    return 1;
}
