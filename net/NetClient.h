// The client's one server connection. Screens connect, send requests and poll
// for packets through it, one packet per call; any failure clears the
// connected flag and leaves the matching message in the error report, and the
// socket stays open until the next Connect or Disconnect.
#pragma once

#include <cstdint>

#include "net/NetPacket.h"
#include "platform/Socket.h"

class CNetClient {
public:
    // Time-out of every send and of a packet's payload after its header.
    static constexpr uint32_t kTimeoutMs = 1000;
    // How long a server may take to take the connection before the connect
    // fails with the time-out's message.
    static constexpr uint32_t kConnectTimeoutMs = platform::kConnectTimeoutMs;
    // A dotted IPv4 address: at most 15 characters.
    static constexpr int kMaxHostLength = 15;

    CNetClient() = default;
    virtual ~CNetClient();
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;

    // 1 connected or under way (a server slow to take the connection is
    // waited for by the following receives, up to kConnectTimeoutMs), 0 with
    // the error report set.
    int Connect(const char* host, uint16_t port);
    void Disconnect();
    // 1 sent, 0 failed (connected flag cleared, error report set).
    int SendPacket(uint16_t id, const void* data, int length);
    // 1 with a packet, or 1 with id 0 when nothing is waiting or the packet
    // read was dropped (Dropped()); 0 on failure.
    int RecvPacket(NetPacket& packet);
    // The last receive took a packet no handler knows and dropped it: more
    // may wait behind it.
    bool Dropped() const { return m_dropped; }

    // A handler found the packet ending before a field it needs: logs the id
    // and length, closes the connection and reports the disconnection. 0.
    int CloseMalformed(uint16_t id, uint16_t length);

    bool IsConnected() const { return m_connected != 0; }
    platform::SocketHandle GetSocket() const { return m_socket; }
    const char* GetHost() const { return m_host; }

private:
    // Waits up to waitMs for a connect under way: 1 settled, -1 still under
    // way, 0 failed or past its time (connected flag cleared, report set).
    int SettleConnect(uint32_t waitMs);

    platform::SocketHandle m_socket = platform::kInvalidSocket;
    bool m_connectPending = false;
    bool m_dropped = false;
    uint32_t m_connectStart = 0;
    uint32_t m_connected = 0;
    uint16_t m_port = 0;
    char m_host[kMaxHostLength + 1] = {};
};
