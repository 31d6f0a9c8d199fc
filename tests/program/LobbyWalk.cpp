/*
 * Walks the client from its login screen to the lobby. It clicks, types and presses keys through
 * XdoInput, and it judges each screen by sampling window pixels through XProbe. Click points come
 * from the login, nickname and channel layouts, and each server connection is confirmed from the
 * system's TCP table. Every step returns false on failure and Fail keeps only the first reason in
 * m_failure, so a chain of || and && stops at the first broken step. When a screen never shows,
 * the optional Look callback and KeepFailureEvidence record what was there.
 */
#include "tests/program/LobbyWalk.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "net/ServerAddress.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/FailureEvidence.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tools/LoginLayouts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every wait for a screen or a connection gives up at a deadline this far away, taken through
// test_time::Deadline.
constexpr std::chrono::minutes kScreenBound(3);

}  // namespace

// Three points of the lobby picture with their colours; the flood test reuses them to check that
// the lobby is still drawn.
const std::vector<PixelProbe> kLobbyProbes = {{{25, 65}, 0xE6991A}, {{840, 340}, 0x1A334D}, {{512, 384}, 0xFFFFFF}};

// Point in window coordinates: the layout window's origin, plus the control's offset, plus
// fraction of its size. With the window at (100,50), a control at (20,30) of 200 x 40 and fraction
// 0.5, the point is (220,100). The first child with the name wins; if none matches, *at is left
// untouched.
bool ControlPoint(const LayoutFileSpec& layout, const std::string& name, float fraction, WindowPoint* at) {
    for (const LayoutRecordSpec& c : layout.children)
        if (c.name == name) {
            *at = {static_cast<int>(layout.window.rect[0] + c.rect[0] + c.rect[2] * fraction),
                   static_cast<int>(layout.window.rect[1] + c.rect[1] + c.rect[3] * fraction)};
            return true;
        }
    return false;
}

// Reads the IPv4 table of every socket on the machine, not only the client's. A line matches when
// its state is 01 (established) and the hex port after the remote address's colon equals
// serverPort; for example, 1F90 is 8080.
bool ConnectedToPort(uint16_t serverPort) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // Skips the column header line.
    std::getline(tcp, line);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const size_t colon = remote.find(':');
        if (state == "01" && colon != std::string::npos &&
            std::stoul(remote.substr(colon + 1), nullptr, 16) == serverPort)
            return true;
    }
    return false;
}

CLobbyWalk::CLobbyWalk(XProbe& x, XdoInput& input, unsigned long window, Look look)
    : m_x(x), m_input(input), m_window(window), m_look(std::move(look)) {}

// Keeps only the first reason, so failures further down a chain cannot hide the cause.
bool CLobbyWalk::Fail(const std::string& what) {
    if (m_failure.empty()) m_failure = what;
    return false;
}

void CLobbyWalk::LookAt(const std::string& stage) const {
    if (m_look) m_look(stage);
}

namespace {

// A probe names a flat colour, but a picture's edge under the point (a checked
// box's tick, filtered as it is stretched) may be a shade off it.
bool NearColour(uint32_t seen, uint32_t wanted) {
    // Compares the blue, green and red bytes (shifts 0, 8, 16) and ignores the top byte. 0xE0991A
    // is near 0xE6991A, since red differs by only 6.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>(seen >> shift & 0xFF), b = static_cast<int>(wanted >> shift & 0xFF);
        if (a - b > 8 || b - a > 8) return false;
    }
    return true;
}

}  // namespace

bool CLobbyWalk::WaitForScreen(const std::string& name, const std::vector<PixelProbe>& probes) {
    const auto end = test_time::Deadline(kScreenBound);
    while (Clock::now() < end) {
        bool all = true;
        // Polls every 50 ms until every probe is near its colour at the same time.
        for (const PixelProbe& p : probes) all = all && NearColour(m_x.Pixel(m_window, p.at.x, p.at.y), p.rgb);
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After the deadline, the pixels are read again for the message, so they may differ from the
    // last poll.
    std::ostringstream seen;
    seen << "the " << name << " screen did not show;";
    for (const PixelProbe& p : probes)
        seen << " " << p.at.x << "," << p.at.y << ": " << std::hex << m_x.Pixel(m_window, p.at.x, p.at.y) << " not "
             << p.rgb << std::dec;
    seen << "\nthe window watched: 0x" << std::hex << m_window << std::dec << "; " << m_x.DescribeWindows();
    LookAt(name + "-failed");
    seen << "\n" << KeepFailureEvidence(m_x, m_window, name);
    return Fail(seen.str());
}

bool CLobbyWalk::WaitForConnection(const std::string& server, uint16_t port) {
    const auto end = test_time::Deadline(kScreenBound);
    while (Clock::now() < end) {
        if (ConnectedToPort(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Fail("no connection to the " + server + " server");
}

bool CLobbyWalk::Click(const LayoutFileSpec& layout, const std::string& control) {
    WindowPoint at;
    if (!ControlPoint(layout, control, 0.5f, &at)) return Fail("no control " + control + " in " + layout.window.name);
    // Returns true when the click went through; otherwise Fail's false carries the reason.
    return m_input.Click(at.x, at.y) || Fail("the click on " + control + " did not reach the X server");
}

bool CLobbyWalk::Key(const std::string& name) {
    return m_input.Key(name) || Fail("the key " + name + " did not reach X");
}

bool CLobbyWalk::Type(const std::string& text) { return m_input.Type(text) || Fail("typing did not reach X"); }

bool CLobbyWalk::ToLobby(const std::string& id, const std::string& password, const std::string& nickname) {

    // Login: after the logos, the grey login screen.
    const LayoutFileSpec login = LoginLayout();
    WindowPoint passwordBox;
    if (!ControlPoint(login, "ID_EDIT_PASS", 0.5f, &passwordBox)) return Fail("no password box in the login layout");
    // A white password box and a grey centre tell the login screen apart from the logos before it,
    // so nothing is typed too early.
    if (!WaitForScreen("login", {{passwordBox, 0xFFFFFF}, {{512, 384}, 0xCCCCCC}})) return false;
    if (!Click(login, "ID_EDIT_ID") || !Type(id) || !Key("Tab") || !Type(password)) return false;
    LookAt("1-login");
    if (!Key("Return")) return false;

    // The game server lists no nickname: one is made and chosen (its bar
    // shows, orange, in the black frame of the chosen one).
    if (!WaitForConnection("game", kGameServerPort)) return false;
    const LayoutFileSpec nicknames = SelectNicknameLayout();
    if (!WaitForScreen("nickname", {{{217, 189}, 0xD9D9D9}, {{100, 100}, 0xFFFFFF}})) return false;
    LookAt("2-nickname");
    if (!Click(nicknames, "ID_BUTTON_NICKMAKE") || !Type(nickname) || !Key("Return")) return false;
    WindowPoint chosenFrame;
    // Fraction 0 gives the bar's top-left corner, where the black frame of the chosen bar is
    // drawn.
    if (!ControlPoint(nicknames, "ID_CHECKBUTTON_BAR_1", 0.0f, &chosenFrame))
        return Fail("no first bar in the nickname layout");
    if (!WaitForScreen("nickname made", {{{237, 250}, 0xE6991A}, {chosenFrame, 0x000000}})) return false;
    if (!Key("Return")) return false;

    // Channels: the first is chosen (its box drawn checked, black) and joined.
    const LayoutFileSpec channels = SelectChannelLayout();
    WindowPoint firstChannel;
    if (!ControlPoint(channels, "ID_CHECKBUTTON_CHANNEL_1", 0.5f, &firstChannel))
        return Fail("no first channel in the channel layout");
    if (!WaitForScreen("channel", {{firstChannel, 0x000000}, {{267, 139}, 0xD9D9D9}})) return false;
    LookAt("3-channel");
    if (!Key("Down") || !Key("Return")) return false;

    // The lobby on the channel server.
    if (!WaitForConnection("channel", kChannelServerPort) || !WaitForScreen("lobby", kLobbyProbes)) return false;
    LookAt("4-lobby");
    return true;
}
