// The channel list of the game server: pick a channel and enter its server,
// then the lobby. Back returns to the nickname screen; coming back from the
// lobby, the screen first re-enters the game server.
//
// Phases: 0 load, 1 fade in, 2 re-entering the game server, 3 choosing,
// 4 back to the nickname screen, 5 connect to the channel, 6 entering it,
// 7 and 8 leaving for the lobby; 10000.. the error popup.
#pragma once

#include "net/PacketPump.h"
#include "screens/lobby/ChannelWindow.h"
#include "screens/lobby/LobbySideScreen.h"

class CResource;

class CChannelScreen : public CLobbySideScreen, private IPacketHandler {
public:
    enum ScreenPhase {
        PHASE_LOAD,
        PHASE_FADE_IN,
        PHASE_REENTER,
        PHASE_CHOOSING,
        PHASE_BACK,
        PHASE_CONNECT,
        PHASE_ENTERING,
        PHASE_ENTERED,
        PHASE_LEAVING
    };
    static constexpr uint32_t kClearColor = 0xFFFFFFFFu;
    static constexpr size_t kGuildRosterSize = 792;

    CChannelScreen(IScreenHost& host, CMatch& match)
        : CLobbySideScreen(host, match, "The channel screen", kClearColor) {}

    int Update() override;
    CChannelWindow* Window() const { return m_window; }
    bool ListReceived() const { return m_listReceived; }
    const ChannelList& Channels() const { return m_channels; }

private:
    int Load();
    void UpdateChoosing();
    // The channel list and the game server's entries.
    bool ReadsPackets() override { return true; }
    int OnPacket(const NetPacket& packet) override;
    CScreen* SharedScreen() override { return this; }
    int AfterShared(const NetPacket& packet, int handled) override;

    CChannelWindow* m_window = nullptr;
    ChannelList m_channels;
    bool m_listReceived = false;
    bool m_returning = false;
};
