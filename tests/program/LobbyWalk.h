// A player's road from the login screen to the lobby through the client's
// real window, against the local test server: clicks and keys through
// xdotool, screens told apart by pixels of the window, the servers' stages by
// the client's connections. The practice walk (PracticeWalk.h) goes on from
// the lobby; the benchmarks measure the lobby and the match they reach.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/LayoutWriter.h"

class XProbe;
class XdoInput;

struct WindowPoint {
    int x = 0, y = 0;
};

// A pixel a screen shows and the screens before it do not. Buttons are no
// probes: their colour follows the cursor.
struct PixelProbe {
    WindowPoint at;
    uint32_t rgb;
};

// The lobby: the first room bar's orange and the player list's dark blue.
extern const std::vector<PixelProbe> kLobbyProbes;

// The point of a control of a sample layout, as the screen places it, at a
// fraction of its width and height (0 its top left pixel, 0.5 its centre);
// false when the layout has no such control.
bool ControlPoint(const LayoutFileSpec& layout, const std::string& name, float fraction, WindowPoint* at);

// True while this machine holds an open connection to a server's port
// (of this process's network).
bool ConnectedToPort(uint16_t serverPort);

class CLobbyWalk {
public:
    // Called with a stage's name where a screen is worth a look ("1-login"
    // .. "4-lobby"), and with "<screen>-failed" when a screen did not show.
    using Look = std::function<void(const std::string&)>;

    CLobbyWalk(XProbe& x, XdoInput& input, unsigned long window, Look look = {});

    // Polls (bounded, scaled by QOR_TEST_TIME_SCALE) until every probe shows.
    bool WaitForScreen(const std::string& name, const std::vector<PixelProbe>& probes);
    // Polls (bounded) until the client holds a connection to the port.
    bool WaitForConnection(const std::string& server, uint16_t port);
    // A click at the centre of a control of a sample layout.
    bool Click(const LayoutFileSpec& layout, const std::string& control);
    // A key by its X name ("Return", "space") and text typed.
    bool Key(const std::string& name);
    bool Type(const std::string& text);
    // Hands a stage worth a look to the walk's Look.
    void LookAt(const std::string& stage) const;

    // From the client's start (the logos) to the lobby of the first channel:
    // logs in with id and password, makes the nickname (the account has
    // none) and chooses it, and joins the first channel.
    bool ToLobby(const std::string& id, const std::string& password, const std::string& nickname);

    // What went wrong first; "" while nothing did.
    const std::string& Failure() const { return m_failure; }

private:
    bool Fail(const std::string& what);

    XProbe& m_x;
    XdoInput& m_input;
    unsigned long m_window;
    Look m_look;
    std::string m_failure;
};
