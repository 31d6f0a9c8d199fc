#include "net/FramePackets.h"

#include "net/NetClient.h"
#include "net/NetPacket.h"
#include "ui/NextDue.h"

CFramePackets::~CFramePackets() {
    if (m_moreMayWait) NoteDueEveryFrame();
}

int CFramePackets::Recv(CNetClient& net, NetPacket& packet) {
    if (m_read >= kPerFrame) {
        packet.id = 0;
        packet.length = 0;
        m_moreMayWait = true;
        return 1;
    }
    for (;;) {
        // A failed receive has closed the connection: nothing is left to read.
        m_moreMayWait = false;
        if (!net.RecvPacket(packet)) return 0;
        if (packet.id == 0 && !net.Dropped()) return 1;
        // A dropped packet takes its place in the share, and the reading goes on behind it.
        ++m_read;
        m_moreMayWait = true;
        if (packet.id != 0) return 1;
        if (m_read >= kPerFrame) {
            packet.length = 0;
            return 1;
        }
    }
}
