#include "net/FramePackets.h"

#include "net/NetClient.h"
#include "net/NetPacket.h"

int CFramePackets::Recv(CNetClient& net, NetPacket& packet) {
    if (m_read >= kPerFrame) {
        packet.id = 0;
        packet.length = 0;
        return 1;
    }
    if (!net.RecvPacket(packet)) return 0;
    if (packet.id != 0) ++m_read;
    return 1;
}
