#include "tests/program/PracticeWalk.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/fixtures/TestTime.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tools/LobbyLayouts.h"
#include "tools/LoginLayouts.h"
#include "tools/RoomLayouts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The local test server's game and channel ports, which the client reaches
// from the login server's answers.
constexpr uint16_t kGamePort = 10001, kChannelPort = 10003;

const auto kScreenBound = std::chrono::minutes(3);

}  // namespace

const std::vector<ScreenProbe> kLobbyProbes = {{{25, 65}, 0xE6991A}, {{840, 340}, 0x1A334D}, {{512, 384}, 0xFFFFFF}};
const std::vector<ScreenProbe> kPracticeRoomProbes = {{{512, 384}, 0x1A334D}, {{900, 100}, 0xFFFFFF}};
const std::vector<ScreenProbe> kMatchProbes = {{{5, 700}, 0xD9D9D9}};

WalkPoint LayoutPoint(const LayoutFileSpec& layout, const std::string& name, float fraction) {
    for (const LayoutRecordSpec& c : layout.children)
        if (c.name == name)
            return {static_cast<int>(layout.window.rect[0] + c.rect[0] + c.rect[2] * fraction),
                    static_cast<int>(layout.window.rect[1] + c.rect[1] + c.rect[3] * fraction)};
    return {};
}

namespace {

// True when /proc/net/tcp lists a socket in the state (its hex code) whose
// local or remote end has the port.
bool TcpSocket(const char* state, bool remoteEnd, uint16_t port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, socketState;
        fields >> slot >> local >> remote >> socketState;
        const std::string& end = remoteEnd ? remote : local;
        const size_t colon = end.find(':');
        if (socketState == state && colon != std::string::npos &&
            std::stoul(end.substr(colon + 1), nullptr, 16) == port)
            return true;
    }
    return false;
}

}  // namespace

bool ConnectedToPort(uint16_t serverPort) { return TcpSocket("01", true, serverPort); }

bool ListeningOnPort(uint16_t port) { return TcpSocket("0A", false, port); }

bool PracticeWalk::WaitForScreen(const std::string& name, const std::vector<ScreenProbe>& probes,
                                 std::string* failure) {
    const auto end = test_time::Deadline(kScreenBound);
    while (Clock::now() < end) {
        bool all = true;
        for (const ScreenProbe& p : probes) all = all && m_x.Pixel(m_window, p.at.x, p.at.y) == p.rgb;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ostringstream seen;
    seen << "the " << name << " screen did not show;";
    for (const ScreenProbe& p : probes)
        seen << " " << p.at.x << "," << p.at.y << ": " << std::hex << m_x.Pixel(m_window, p.at.x, p.at.y) << " not "
             << p.rgb << std::dec;
    *failure = seen.str();
    if (onMissed) onMissed(name);
    return false;
}

bool PracticeWalk::WaitForConnection(uint16_t port) const {
    const auto end = test_time::Deadline(kScreenBound);
    while (Clock::now() < end) {
        if (ConnectedToPort(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool PracticeWalk::Click(const LayoutFileSpec& layout, const std::string& control) {
    const WalkPoint at = LayoutCentre(layout, control);
    return (at.x || at.y) && m_input.Click(at.x, at.y);
}

std::string PracticeWalk::IntoMatch() {
    std::string failure;

    // Login: after the logos, the grey login screen.
    const LayoutFileSpec login = LoginLayout();
    if (!WaitForScreen("login", {{LayoutCentre(login, "ID_STATIC_ID"), 0xFFFFFF}, {{512, 384}, 0xCCCCCC}}, &failure))
        return failure;
    if (!Click(login, "ID_EDIT_ID") || !m_input.Type("tester01") || !m_input.Key("Tab") ||
        !m_input.Type("secret12"))
        return "no input on the login screen";
    Step("1-login");
    if (!m_input.Key("Return")) return "no input on the login screen";

    // The game server lists no nickname: one is made and chosen (its bar
    // shows, orange, in the black frame of the chosen one).
    if (!WaitForConnection(kGamePort)) return "no connection to the game server";
    const LayoutFileSpec nicknames = SelectNicknameLayout();
    if (!WaitForScreen("nickname", {{{217, 189}, 0xD9D9D9}, {{100, 100}, 0xFFFFFF}}, &failure)) return failure;
    Step("2-nickname");
    if (!Click(nicknames, "ID_BUTTON_NICKMAKE") || !m_input.Type("walker") || !m_input.Key("Return"))
        return "no input on the nickname screen";
    if (!WaitForScreen("nickname made",
                       {{{237, 250}, 0xE6991A}, {LayoutPoint(nicknames, "ID_CHECKBUTTON_BAR_1", 0.0f), 0x000000}},
                       &failure))
        return failure;
    if (!m_input.Key("Return")) return "no input on the nickname screen";

    // Channels: the first is chosen (its box drawn checked, black) and joined.
    const LayoutFileSpec channels = SelectChannelLayout();
    if (!WaitForScreen("channel",
                       {{LayoutCentre(channels, "ID_CHECKBUTTON_CHANNEL_1"), 0x000000}, {{267, 139}, 0xD9D9D9}},
                       &failure))
        return failure;
    Step("3-channel");
    if (!m_input.Key("Down") || !m_input.Key("Return")) return "no input on the channel screen";

    // The lobby on the channel server.
    if (!WaitForConnection(kChannelPort)) return "no connection to the channel server";
    if (!WaitForScreen("lobby", kLobbyProbes, &failure)) return failure;
    Step("4-lobby");

    // A practice room, its start, the hero select.
    if (!Click(LobbyLayout(), "ID_BUTTON_PRACTICE")) return "no input in the lobby";
    if (!WaitForScreen("practice room", kPracticeRoomProbes, &failure)) return failure;
    Step("5-practice-room");
    if (!Click(WaitRoomLayout(), "ID_BUTTON_START")) return "no input in the practice room";
    const LayoutFileSpec heroes = HeroSelectLayout();
    if (!WaitForScreen("hero select",
                       {{LayoutCentre(heroes, "ID_BUTTON_CHAR_0"), 0x1D5773}, {{512, 384}, 0xFFFFFF}}, &failure))
        return failure;
    if (!Click(heroes, "ID_BUTTON_CHAR_0")) return "no input on the hero select";
    Step("6-hero-select");
    if (!Click(heroes, "ID_BUTTON_OK")) return "no input on the hero select";

    // Loading until its gauge is full, then Space starts the match.
    if (!WaitForScreen("loading", {{{512, 384}, 0x2060C0}, {{700, 738}, 0x1ACC1A}}, &failure)) return failure;
    Step("7-loading");
    if (!m_input.Key("space")) return "no input on the loading screen";
    if (!WaitForScreen("match", kMatchProbes, &failure)) return failure;
    return "";
}
