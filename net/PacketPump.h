// The one reading of the server's packets a frame: the screen in front reads
// its share of what waits (CFramePackets: at most kPerFrame packets, and the
// loop is woken at once when more may wait), each packet handed to the
// screen's handler. The handler takes its own ids and leaves the others to
// the handlers every screen shares (HandleCommonMessage), whose lines go to
// the screen's chat list; what follows a shared message is the screen's rule.
#pragma once

#include "net/NetPacket.h"

class CClientSession;
class CNetClient;
class CScreen;
class CUiListBox;

// What a screen does with the packets of its frame.
class IPacketHandler {
public:
    // OnPacket's and AfterShared's answers besides 1 (the frame's reading
    // ends) and 0 (it failed, the error report says why): read the next
    // packet of the share, or hand this one to the shared handlers.
    static constexpr int kReadOn = 2;
    static constexpr int kShared = 3;

    virtual ~IPacketHandler() = default;
    // Whether the screen reads this frame at all (its phase); asked once,
    // before the share's first packet.
    virtual bool ReadsPackets() = 0;
    // Whether it reads on; asked before every packet, the first included.
    virtual bool ReadsOn() { return true; }
    // One packet with an id other than 0.
    virtual int OnPacket(const NetPacket& packet) = 0;
    // For kShared: the screen the shared handlers answer on (their popup)
    // and its chat list (none: the lines are not shown). A handler that
    // never answers kShared has no screen.
    virtual CScreen* SharedScreen() { return nullptr; }
    virtual CUiListBox* SharedChatList() { return nullptr; }
    // What follows a packet the shared handlers took (handled: their answer,
    // 0 when they failed or opened the popup themselves). By default the
    // reading goes on, and a failure ends it, without an error of its own
    // when the popup already shows one.
    virtual int AfterShared(const NetPacket& packet, int handled);
    // The connection failed under the reading.
    virtual void OnReceiveFailed() {}
};

// One frame's reading for handler over net (none, or closed: nothing is
// read); the shared handlers answer on session. 0 when a receive or the
// handler failed (the error report says why; the caller shows the error
// popup), else 1.
int PumpPackets(CNetClient* net, CClientSession& session, IPacketHandler& handler);
