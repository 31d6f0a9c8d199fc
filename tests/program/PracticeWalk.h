// A player's way from the login screen into a practice match of the local
// test server, with real mouse and keyboard input through the X server:
// log in, make and choose a nickname, join the first channel, open a
// practice room, start it, take the first hero and start the match once it
// has loaded. Screens are told apart by pixels of the window, the servers'
// stages by the client's connections. Shared by the whole-program walk and
// the benchmark that plays the match in a real window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/LayoutWriter.h"

class XProbe;
class XdoInput;

struct WalkPoint {
    int x = 0, y = 0;
};

// The point of a control of a sample layout, as the screen places it, at a
// fraction of its width and height (0 its top left pixel, 0.5 its centre);
// 0, 0 when the layout has no such control.
WalkPoint LayoutPoint(const LayoutFileSpec& layout, const std::string& name, float fraction);
inline WalkPoint LayoutCentre(const LayoutFileSpec& layout, const std::string& name) {
    return LayoutPoint(layout, name, 0.5f);
}

// A pixel a screen shows and the screens before it do not. Buttons are no
// probes: their colour follows the cursor.
struct ScreenProbe {
    WalkPoint at;
    uint32_t rgb;
};

// The lobby: the first room bar's orange and the player list's dark blue.
extern const std::vector<ScreenProbe> kLobbyProbes;
// The practice room, before and after its match.
extern const std::vector<ScreenProbe> kPracticeRoomProbes;
// The match: the main panel's grey in the bottom left.
extern const std::vector<ScreenProbe> kMatchProbes;

// True while some process holds an open connection to the port of this machine.
bool ConnectedToPort(uint16_t serverPort);
// True while something listens on the TCP port of this machine.
bool ListeningOnPort(uint16_t port);

class PracticeWalk {
public:
    PracticeWalk(XProbe& x, XdoInput& input, unsigned long window) : m_x(x), m_input(input), m_window(window) {}

    // Called on each screen the walk passes, with its step name ("1-login"
    // .. "7-loading"), once the screen shows and before the walk leaves it.
    std::function<void(const std::string& step)> onStep;
    // Called when a screen did not show, with the screen's name.
    std::function<void(const std::string& screen)> onMissed;

    // Walks from the login screen until the match shows; "" on arrival, else
    // what did not happen.
    std::string IntoMatch();

    // Polls (bounded) until every probe shows; on failure *failure says
    // what showed instead, and onMissed is called.
    bool WaitForScreen(const std::string& name, const std::vector<ScreenProbe>& probes, std::string* failure);
    // Polls (bounded) until the client connects to the local port.
    bool WaitForConnection(uint16_t port) const;

private:
    void Step(const std::string& name) const {
        if (onStep) onStep(name);
    }
    bool Click(const LayoutFileSpec& layout, const std::string& control);

    XProbe& m_x;
    XdoInput& m_input;
    unsigned long m_window;
};
