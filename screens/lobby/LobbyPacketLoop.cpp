/*
 * Does the lobby's share of each frame's network work. A keep-alive goes out on a timer, then
 * PumpPackets drives a local handler that passes each packet to Handle. Handle decodes the lobby's
 * own answers and hands them to ILobbyEvents. Item results go to the shared item handler, and
 * everything else goes to OnOtherPacket. MakeLobbyChatLine turns a decoded chat message into a
 * coloured line, or drops it.
 */
#include "screens/lobby/LobbyPacketLoop.h"

#include "net/ClientSession.h"
#include "net/ItemResults.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/NetPacket.h"
#include "net/PacketPump.h"
#include "ui/NextDue.h"

namespace {
constexpr uint32_t kChatWhite = 0xffffff;
constexpr uint32_t kChatOperator = 0xff00ff;
// 3006 and 3018: result, reason, room number.
constexpr size_t kRoomAnswerSize = 4;
}  // namespace

// The block list is checked before the word filter, so a blocked sender's text never reaches the
// filter; line and colour are written only when 1 is returned.
int MakeLobbyChatLine(const CClientSession& session, const std::string& sender, const std::string& text,
                      std::string* line, uint32_t* colour) {
    if (session.community.IsBlockedUser(sender)) return 0;
    std::string shown;
    if (!session.words.FilterChatWords(text, session.nickname, sender.c_str(), shown)) return 0;
    *line = sender + " : " + shown;
    *colour = sender.find('[') != std::string::npos ? kChatOperator : kChatWhite;
    return 1;
}

int CLobbyPacketLoop::Run(CNetClient& net, CClientSession& session, float dt, ILobbyEvents& events) {
    // Without a connection there is nothing to send or read; this is not a failure, so 1 keeps the
    // error popup away.
    if (!net.IsConnected()) return 1;
    // The timer starts at 0, so the first run sends at once. A failed send returns 0 before the
    // timer is reset, so the next run tries again. With dt 0.016 a fresh timer of 10 runs out
    // after about 625 frames.
    if (m_keepAlive <= 0.0f) {
        uint8_t payload[kKeepAliveSize];
        const size_t length = WriteKeepAlive(payload, sizeof payload);
        if (!net.SendPacket(PK_LOBBY_USER_LIST_REQUEST, payload, static_cast<int>(length))) return 0;
        m_keepAlive = kKeepAliveSeconds;
    }
    m_keepAlive -= dt;
    // Once the timer has run out the next run sends it.
    NoteDueIn(m_keepAlive);
    // The lobby's own answers, taken apart for the screen; the rest goes to
    // its shared handlers with its chat list (OnOtherPacket).
    class Handler : public IPacketHandler {
    public:
        Handler(CLobbyPacketLoop& loop, CNetClient& net, CClientSession& session, ILobbyEvents& events)
            : m_loop(loop), m_net(net), m_session(session), m_events(events) {}
        bool ReadsPackets() override { return true; }
        // Whether the lobby reads at all is its caller's question; a packet
        // may end the reading (the screen leaves behind an accepted room answer).
        bool ReadsOn() override { return !m_handledOne || m_events.Reading(); }
        int OnPacket(const NetPacket& packet) override {
            // The flag is set before Handle runs, so ReadsOn reads the first packet
            // unconditionally and asks the screen's Reading for each one after it.
            m_handledOne = true;
            // Handle's 0 (a malformed answer, a refused entry or a failed shared handler) is
            // passed on as 0 instead of kReadOn.
            return m_loop.Handle(m_net, m_session, packet, m_events) ? kReadOn : 0;
        }

    private:
        CLobbyPacketLoop& m_loop;
        CNetClient& m_net;
        CClientSession& m_session;
        ILobbyEvents& m_events;
        bool m_handledOne = false;
    } handler(*this, net, session, events);
    // The handler lives on this stack frame, so m_handledOne starts false again on every Run.
    return PumpPackets(&net, session, handler);
}

int CLobbyPacketLoop::Handle(CNetClient& net, CClientSession& session, const NetPacket& packet,
                             ILobbyEvents& events) {
    const uint8_t* data = packet.payload.data();
    const size_t size = packet.length;
    switch (packet.id) {
    case PK_ROOM_LIST: {
        RoomPage rooms;
        if (!ReadRoomList(data, size, &rooms)) return net.CloseMalformed(packet.id, packet.length);
        events.OnRoomList(rooms);
        return 1;
    }
    case PK_LOBBY_USER_LIST: {
        LobbyUserList users;
        // A refusal (or a bare result byte) is ignored.
        if (size < 1 || data[0] != 1 || !ReadLobbyUserList(data, size, &users)) return 1;
        events.OnLobbyUsers(users);
        return 1;
    }
    case PK_LOBBY_CHAT: {
        std::string sender, text, line;
        uint32_t colour = 0;
        if (!ReadLobbyChat(data, size, &sender, &text)) return net.CloseMalformed(packet.id, packet.length);
        if (MakeLobbyChatLine(session, sender, text, &line, &colour)) events.OnChatLine(line, colour);
        return 1;
    }
    case PK_LOBBY_ENTER_RESULT: {
        CByteReader reader = packet.Reader();
        const uint8_t result = reader.ReadU8();
        const uint8_t reason = reader.ReadU8();
        if (!reader.Ok()) return net.CloseMalformed(packet.id, packet.length);
        // A refusal is reported with its reason code; the full entry record is decoded only for
        // result 1.
        if (result != 1) return ReportServerResult(reason);
        LobbyEnterResult entered;
        if (!ReadLobbyEnterResult(data, size, &entered)) return net.CloseMalformed(packet.id, packet.length);
        events.OnLobbyEntered(entered);
        return 1;
    }
    case PK_LOBBY_QUIT_RESULT:
        events.OnQuitAnswer();
        return 1;
    case PK_MAKE_ROOM_RESULT:
    case PK_JOIN_ROOM_RESULT:
    case PK_QUICK_JOIN_RESULT: {
        CByteReader reader = packet.Reader();
        const uint8_t result = reader.ReadU8();
        const uint8_t reason = reader.ReadU8();
        if (!reader.Ok()) return net.CloseMalformed(packet.id, packet.length);
        uint16_t room = 0;
        // Only 3006 and 3018 carry a room number, and only on success; a join answer or a refusal
        // keeps room 0. The size test follows the read, so a 3-byte success is closed as malformed
        // (3 < 4).
        if (packet.id != PK_JOIN_ROOM_RESULT && result == 1) {
            room = reader.ReadU16();
            if (size < kRoomAnswerSize) return net.CloseMalformed(packet.id, packet.length);
        }
        events.OnRoomAnswer(packet.id, result, reason, room);
        return 1;
    }
    default: {
        // The lobby is not a market screen: item results only change the session.
        const int items = HandleItemResultPackets(m_host, session, nullptr, packet);
        if (items >= 0) return items;
        return events.OnOtherPacket(packet);
    }
    }
}
