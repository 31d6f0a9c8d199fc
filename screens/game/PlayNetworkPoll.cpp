// The play screen's network poll: the command frames of every player, a
// player leaving, the host slot and the answer to leaving the room; every
// other message goes to the handlers all screens share. Each message is
// checked whole before anything of it runs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "net/ClientSession.h"
#include "net/FramePackets.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayScreen.h"
#include "world/BoundServices.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr int kSlotCount = 12;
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

int CPlayScreen::HandleServerMessages() {
    CNetClient* net = BoundSession().net;
    if (!net || !net->IsConnected()) return 1;
    NetPacket packet;
    // At most CFramePackets::kPerFrame packets a frame; the rest wait for the next.
    CFramePackets share;
    for (;;) {
        if (Phase() == PHASE_LEAVING) return 1;
        if (!share.Recv(*net, packet)) return 0;
        if (packet.id == 0) return 1;
        const int result = HandlePlayMessage(packet);
        if (result != kPollNext) return result;
    }
}

int CPlayScreen::HandlePlayMessage(const NetPacket& packet) {
    CWorldObjectManager& world = BoundWorld();
    switch (packet.id) {
        case PK_GAME_COMMANDS:
            return OnGameCommands(packet) ? kPollNext : 0;
        case PK_PLAYER_OUT: {
            if (packet.length < 2) return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
            const uint16_t slot = LoadU16(packet.payload.data());
            if (slot >= kSlotCount) return kPollNext;
            m_networkLink.ForgetLag(slot);
            world.slotGone[slot] = true;
            BoundCommands().BuildPlayerEvent(1, slot, 0);
            return kPollNext;
        }
        case PK_HOST_SLOT:
        case PK_HOST_SLOT_CHANGED: {
            if (packet.length < 2) return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
            const uint16_t slot = LoadU16(packet.payload.data());
            if (slot >= kSlotCount) return kPollNext;
            m_hostSlot = slot;
            world.host = slot == world.localSlot ? 1 : 0;
            return kPollNext;
        }
        case PK_LEAVE_ROOM_RESULT:
            return OnLeaveRoomResult(packet);
        default:
            if (!HandleCommonMessage(*this, BoundSession(), packet, m_chatWindow ? m_chatWindow->List() : nullptr)) return 0;
            if (m_chatWindow && CarriesChat(packet.id)) m_chatWindow->Wake();
            // The framing already drops ids it has no size for, and none of
            // 2..999 has one: this answer stays for a size table that grows.
            if (packet.id >= 2 && packet.id <= 999) return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
            return kPollNext;
    }
}

int CPlayScreen::OnGameCommands(const NetPacket& packet) {
    return m_networkLink.Accept(Match(), packet.payload.data(), packet.length);
}

int CPlayScreen::OnLeaveRoomResult(const NetPacket& packet) {
    if (packet.length < 1 || packet.payload[0] != 1) {
        // The server's code says why; the popup shows it.
        if (packet.length >= 2) return ReportServerResult(packet.payload[1]);
        return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
    }
    if (packet.length > 2) BoundSession().TakeOwnEntry(packet.payload.data() + 2, packet.length - 2u);
    BeginLeave(LEAVE_LOBBY);
    return 1;
}
