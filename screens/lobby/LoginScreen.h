// The first interactive screen: the login window, and on request the replay
// list. It connects to the login server, sends the sealed account record and
// goes on to the connect screen once the server accepts it; from the replay
// list it starts the playback of a stored replay through the loading screen.
// Escape or the exit button ends the program.
//
// Phases: 0 load, 1 interactive, 2 waiting for the login server, 3 accepted,
// 4 replay list, 5 fading out; 10000 the error popup.
#pragma once

#include <string>

#include "net/PacketPump.h"
#include "screens/lobby/LobbySideScreen.h"

class CLoginWindow;
class CReplayListWindow;
class CResource;

class CLoginScreen : public CLobbySideScreen, private IPacketHandler {
public:
    enum ScreenPhase { PHASE_LOAD, PHASE_INTERACTIVE, PHASE_WAITING, PHASE_ACCEPTED, PHASE_REPLAYS, PHASE_LEAVING };
    // A refused id and password are not tried again within this time.
    static constexpr float kRetrySeconds = 120.0f;
    static constexpr uint32_t kClearColor = 0xFFFFFFFFu;

    CLoginScreen(IScreenHost& host, CMatch& match);

    int Update() override;
    // The window's close button ends the program as Escape does.
    intptr_t MsgProc(const platform::WindowMessage& message) override;

    // 1 connected, 0 refused or failed (the error report is set).
    int Connect();
    // 1 when the loading screen was pushed.
    int StartReplay(bool check);

    CLoginWindow* Window() const { return m_window; }
    CReplayListWindow* ReplayWindow() const { return m_replayWindow; }
    int Shown() const { return m_shown; }

private:
    int Load();
    int UpdateInteractive();
    int UpdateReplays();
    int UpdatePopup();
    int HandleLoginResult(const NetPacket& packet);
    // The login server's key and answer while the screen waits for them;
    // no other message is read here.
    bool ReadsPackets() override { return true; }
    bool ReadsOn() override { return Phase() == PHASE_WAITING; }
    int OnPacket(const NetPacket& packet) override;
    // Closes the connection, swallows the system keys and ends the screen.
    int LeaveForReplay();

    CLoginWindow* m_window = nullptr;
    CReplayListWindow* m_replayWindow = nullptr;
    std::string m_refusedId;
    std::string m_refusedPassword;
    int m_refusedReason = -1;
    float m_sinceAttempt = 0.0f;
    int m_shown = 0;
    bool m_closeAsked = false;
};

// The login screen's row in the client's screen table.
CScreen* NewLoginScreen(IScreenHost& host, CMatch& match);
