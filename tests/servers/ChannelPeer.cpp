/*
 * Lets a test act as a second player: Enter connects, sends a lobby-enter request under the
 * nickname (and a "peer-" prefixed form of it), and succeeds only once the server's enter result
 * comes back. Send passes a payload straight to the connection, and WaitFor reads incoming packets
 * until one of the wanted id appears.
 */
#include "tests/servers/ChannelPeer.h"

#include "net/LobbyMessages.h"
#include "net/MessageIds.h"
#include "tests/fixtures/TestTime.h"

bool CChannelPeer::Enter(const char* host, uint16_t port, const std::string& nickname) {
    if (!m_net.Connect(host, port)) return false;
    uint8_t enter[kLobbyEnterSize];
    // A zero length counts as failure, so no request goes out.
    const size_t length = WriteLobbyEnter(enter, sizeof enter, "peer-" + nickname, nickname);
    return length && m_net.SendPacket(PK_LOBBY_ENTER, enter, static_cast<int>(length)) &&
           WaitFor(PK_LOBBY_ENTER_RESULT);
}

bool CChannelPeer::Send(uint16_t id, const std::vector<uint8_t>& payload) {
    return m_net.SendPacket(id, payload.data(), static_cast<int>(payload.size())) != 0;
}

bool CChannelPeer::WaitFor(uint16_t id, std::chrono::milliseconds bound) {
    bool seen = false;
    bool failed = false;
    // Everything waiting is read at each look; nothing waiting, the next look comes a little later.
    auto look = [&] {
        NetPacket packet;
        while (!seen && !failed) {
            failed = !m_net.RecvPacket(packet);
            // An id of 0 ends this look so WaitUntil retries after 2 ms, while a failed read ends
            // the whole wait.
            if (failed || packet.id == 0) break;
            // Packets of any other id are read and dropped.
            seen = packet.id == id;
        }
        return seen || failed;
    };
    test_time::WaitUntil(look, bound, std::chrono::milliseconds(2));
    return seen;
}
