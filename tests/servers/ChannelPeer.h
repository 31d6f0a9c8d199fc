// Another player on a channel of the local test server, for the tests in
// which the client meets someone: it speaks the client's own messages over a
// connection of its own, answers nothing by itself, and goes away by closing
// its connection, as a player whose program ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetClient.h"

class CChannelPeer {
public:
    // Connects to the channel and enters its lobby under the nickname; false
    // when the connection or the request failed.
    bool Enter(const char* host, uint16_t port, const std::string& nickname);
    bool Send(uint16_t id, const std::vector<uint8_t>& payload);
    // Reads what the server sent until a packet of the id came (true), the
    // connection failed or the bound passed (false).
    bool WaitFor(uint16_t id, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Closes the connection: the server takes the player out of the room or the match.
    void Leave() { m_net.Disconnect(); }
    // For the client's own senders, and for a test that reads what comes itself.
    CNetClient& Net() { return m_net; }

private:
    CNetClient m_net;
};
