// One frame's share of the server's packets. A screen reads what waits up to
// kPerFrame packets a frame, so a server that keeps sending cannot hold the
// frame back (nor a stop signal, which is seen between frames); what is left
// stays in the connection, in order, for the next frame.
#pragma once

class CNetClient;
struct NetPacket;

class CFramePackets {
public:
    // Far above what a match or a busy lobby sends in a frame, small enough
    // that handling them all stays well inside one.
    static constexpr int kPerFrame = 64;

    // As CNetClient::RecvPacket; once this frame's share has been read, 1 with
    // id 0, as when nothing waits.
    int Recv(CNetClient& net, NetPacket& packet);

private:
    int m_read = 0;
};
