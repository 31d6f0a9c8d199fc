/*
 * Reads packets one at a time and hands each to the screen's handler, with a shared handler as a
 * fallback for packets it leaves.
 */
#include "net/PacketPump.h"

#include "net/ClientSession.h"
#include "net/FramePackets.h"
#include "net/NetClient.h"
#include "net/NetPacket.h"
#include "ui/Screen.h"

// An unhandled shared packet ends the pump with 1 once the shared screen is in its error popup
// phase or later, else with 0.
int IPacketHandler::AfterShared(const NetPacket&, int handled) {
    if (handled) return kReadOn;
    const CScreen* screen = SharedScreen();
    return screen && screen->Phase() >= CScreen::kPhaseErrorPopup ? 1 : 0;
}

int PumpPackets(CNetClient* net, CClientSession& session, IPacketHandler& handler) {
    if (!net || !net->IsConnected() || !handler.ReadsPackets()) return 1;
    NetPacket packet;
    CFramePackets share;
    // A handler that closed the connection has ended the reading too.
    while (net->IsConnected() && handler.ReadsOn()) {
        if (!share.Recv(*net, packet)) {
            handler.OnReceiveFailed();
            return 0;
        }
        // Id 0 ends the pump with 1, both when nothing is waiting and when a packet was dropped.
        if (packet.id == 0) return 1;
        int result = handler.OnPacket(packet);
        if (result == IPacketHandler::kShared) {
            CScreen* screen = handler.SharedScreen();
            // No shared screen counts as unhandled.
            const int handled = screen ? HandleCommonMessage(*screen, session, packet, handler.SharedChatList()) : 0;
            result = handler.AfterShared(packet, handled);
        }
        // Any result other than kReadOn ends the pump with that result.
        if (result != IPacketHandler::kReadOn) return result;
    }
    return 1;
}
