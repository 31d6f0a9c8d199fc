// One frame's share of the server's packets. A screen reads what waits up to
// kPerFrame packets a frame, so a server that keeps sending cannot hold the
// frame back (nor a stop signal, which is seen between frames); what is left
// stays in the connection, in order, for the next frame.
//
// The main loop rests until the connection tells of new data, and data it
// told of once is not told again: a share that ends before the connection
// said nothing waits (used up, or a message that stopped the reading) asks
// the loop for the next frame at once, so what it left is read there and
// never waits for the server's next message.
#pragma once

class CNetClient;
struct NetPacket;

class CFramePackets {
public:
    // Far above what a match or a busy lobby sends in a frame, small enough
    // that handling them all stays well inside one.
    static constexpr int kPerFrame = 64;

    CFramePackets() = default;
    ~CFramePackets();
    CFramePackets(const CFramePackets&) = delete;
    CFramePackets& operator=(const CFramePackets&) = delete;

    // As CNetClient::RecvPacket, but reading on past a packet the client
    // drops (which counts in the share); once this frame's share has been
    // read, 1 with id 0, as when nothing waits.
    int Recv(CNetClient& net, NetPacket& packet);

private:
    int m_read = 0;
    // The last look found a packet, or the share ended the reading: more may wait.
    bool m_moreMayWait = false;
};
