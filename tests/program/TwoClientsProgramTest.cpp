// Two real clients in one match: the local test server on its fixed ports,
// two QOR.run of the build under test, each in a game folder, user folders
// and lock folder of its own, their windows side by side on one X server.
// Both log in and meet in the server's room, the second on the Darkness's
// side; the second is ready, the host starts, each picks a hero, and both
// play the match for three minutes of match clock, the first client held at
// 30 frames a second and the second at 60. Each client logs its match clock
// and checksum (QOR_MATCH_CHECKSUM_LOG); the test holds the two logs side by
// side.
//
// The clients step their worlds by their own frame times, and a record is
// run where it arrives, so two clients at different rates hold worlds that
// agree on what the records decide (deaths, gold, kills) while places and
// hit points drift between the position and hit point syncs that the order
// records carry. The test asserts what must agree and prints how far the
// rest drifts.
//
// The fixed ports need a network of the test's own: ctest runs it through
// own-network, with an X screen wide enough for both windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Options.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/program/LobbyWalk.h"
#include "tests/program/PracticeWalk.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tools/LobbyLayouts.h"
#include "tools/RoomLayouts.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Match clock both clients play to.
constexpr float kMatchSeconds = 180.0f;
constexpr int kWindowWidth = 1040;
// Where a right click sends each side's hero, with the camera on it: the
// Light starts at the map's low corner and walks up the screen and right,
// the Darkness the other way, so that they meet the other side and the
// map's units in the middle.
constexpr WindowPoint kTowardDarkness{712, 150}, kTowardLight{312, 450};

// One line of a client's checksum log.
struct LogLine {
    float clock = 0;
    std::string clockBits;
    std::string checksum;
    int alive = 0;
    std::vector<long> gold, kills;
    struct Unit {
        int alive = 0;
        float hp = 0, x = 0, z = 0;
    };
    std::map<int, Unit> units;
};

std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        LogLine line;
        std::string word;
        words >> word >> line.clock >> line.clockBits >> word >> line.checksum >> word >> line.alive >> word;
        for (int i = 0; i < 12; ++i) words >> line.gold.emplace_back();
        words >> word;
        for (int i = 0; i < 12; ++i) words >> line.kills.emplace_back();
        words >> word;
        while (words >> word) {
            LogLine::Unit u;
            int id = 0;
            if (std::sscanf(word.c_str(), "%d:%d:%f:%f:%f", &id, &u.alive, &u.hp, &u.x, &u.z) == 5) line.units[id] = u;
        }
        if (words.eof() && line.gold.size() == 12) lines.push_back(line);
    }
    return lines;
}

struct Client {
    std::string name;
    std::string folder;
    int rate = 0;
    pid_t pid = -1;
    unsigned long window = 0;
    std::unique_ptr<XdoInput> input;
    std::unique_ptr<CLobbyWalk> walk;
    std::string Log() const { return folder + "/checksum.log"; }
    std::string Output() const { return folder + "/client.log"; }
};

class TwoClients : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Connected()) << "no X display"; }

    void TearDown() override {
        for (Client* c : {&a, &b}) {
            if (c->pid <= 0) continue;
            kill(c->pid, SIGTERM);
            const int status = WaitForProgram(c->pid, std::chrono::minutes(2));
            const std::string log = ReadFileText(c->Output());
            EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << c->name << " " << status << "\n" << log;
            EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
            EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
        }
        if (server > 0) {
            kill(server, SIGTERM);
            WaitForProgram(server, std::chrono::minutes(1));
        }
    }

    // The client's own folders, its game folder written by the folder maker.
    void Prepare(Client& c, const std::string& name, int rate) {
        c.name = name;
        c.rate = rate;
        c.folder = folder.Path(name);
        for (const char* sub : {"runtime", "config/qor", "documents"}) fs::create_directories(c.folder + "/" + sub);
        fs::permissions(c.folder + "/runtime", fs::perms::owner_all);
        // In a window, not full screen: the two windows stand side by side.
        std::ofstream(c.folder + "/config/qor/registry.txt")
            << "qor-registry 1\ndword\t" << kOptionsKeyPath << "\tWindowMode\t1\n";
    }

    pid_t MakeFolder(const Client& c) {
        return StartProgram({MAKE_GAME_FOLDER, {c.folder + "/game"}, c.folder, {}, c.folder + "/maker.log"});
    }

    bool Start(Client& c, int left) {
        c.pid = StartProgram({QOR_PROGRAM,
                              {"go"},
                              c.folder + "/game",
                              {"XDG_RUNTIME_DIR=" + c.folder + "/runtime", "XDG_CONFIG_HOME=" + c.folder + "/config",
                               "XDG_DOCUMENTS_DIR=" + c.folder + "/documents", "QOR_MATCH_CHECKSUM_LOG=" + c.Log(),
                               "QOR_TEST_FRAME_RATE=" + std::to_string(c.rate),
                               "LSAN_OPTIONS=suppressions=" LSAN_SYSTEM_SUPPRESSIONS},
                              c.Output()});
        if (c.pid <= 0) return false;
        const unsigned long other = &c == &a ? 0 : a.window;
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        while (!c.window && Clock::now() < end) {
            c.window = x.FindWindow("-Morvane-", other);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!c.window) return false;
        c.input = std::make_unique<XdoInput>(c.window, true);
        c.walk = std::make_unique<CLobbyWalk>(x, *c.input, c.window);
        return c.input->Move(left, 0);
    }

    // Waits (bounded) until both logs reach the clock; meanwhile each player
    // sends the hero toward the other side every few seconds.
    bool PlayUntil(float clock) {
        const auto end = test_time::Deadline(std::chrono::minutes(15));
        while (Clock::now() < end) {
            for (Client* c : {&a, &b}) {
                const WindowPoint to = c == &a ? kTowardDarkness : kTowardLight;
                c->input->Key("space");
                c->input->Click(to.x, to.y, 3);
            }
            const std::vector<LogLine> la = ReadLog(a.Log()), lb = ReadLog(b.Log());
            if (!la.empty() && !lb.empty() && la.back().clock >= clock && lb.back().clock >= clock) return true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    }

    TempFolder folder;
    XProbe x;
    pid_t server = -1;
    Client a, b;
};

TEST_F(TwoClients, MeetInOneRoomAndPlayOneMatchAtThirtyAndSixtyFramesASecond) {
    ASSERT_NO_FATAL_FAILURE(Prepare(a, "light", 30));
    ASSERT_NO_FATAL_FAILURE(Prepare(b, "dark", 60));
    const pid_t makers[2] = {MakeFolder(a), MakeFolder(b)};
    for (pid_t maker : makers) ASSERT_EQ(WaitForProgram(maker, std::chrono::minutes(3)), 0);
    server = StartProgram({QOR_TEST_SERVER, {}, folder.path(), {}, folder.Path("server.log")});
    ASSERT_GT(server, 0);
    ASSERT_TRUE(Start(a, 0)) << ReadFileText(a.Output());
    ASSERT_TRUE(Start(b, kWindowWidth)) << ReadFileText(b.Output());

    // Both reach the lobby; the first joins the server's room and hosts it,
    // the second sits down on the other side.
    ASSERT_TRUE(a.walk->ToLobby("light01", "secret12", "lightside")) << a.walk->Failure() << ReadFileText(a.Output());
    ASSERT_TRUE(b.walk->ToLobby("dark01", "secret12", "darkside")) << b.walk->Failure() << ReadFileText(b.Output());
    const LayoutFileSpec lobby = LobbyLayout(), room = WaitRoomLayout();
    for (Client* c : {&a, &b}) {
        ASSERT_TRUE(c->walk->Click(lobby, "ID_CHECKBUTTON_BAR_1") && c->walk->Click(lobby, "ID_BUTTON_JOIN") &&
                    c->walk->WaitForScreen("room", kPracticeRoomProbes))
            << c->name << ": " << c->walk->Failure();
    }
    // The second is ready; the host starts once the ready shows.
    ASSERT_TRUE(b.walk->Click(room, "ID_CHECKBUTTON_START")) << b.walk->Failure();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(a.walk->Click(room, "ID_BUTTON_START")) << a.walk->Failure();

    // Each picks the first hero of its side's tab.
    const LayoutFileSpec heroes = HeroSelectLayout();
    for (Client* c : {&a, &b})
        ASSERT_TRUE(c->walk->WaitForScreen("hero select", {{{512, 384}, 0xFFFFFF}})) << c->name << ": " << c->walk->Failure();
    for (Client* c : {&a, &b})
        ASSERT_TRUE(c->walk->Click(heroes, "ID_BUTTON_CHAR_0") && c->walk->Click(heroes, "ID_BUTTON_OK"))
            << c->name << ": " << c->walk->Failure();
    // The match begins on both once both have loaded.
    for (Client* c : {&a, &b})
        ASSERT_TRUE(c->walk->WaitForScreen("match", kMatchProbes)) << c->name << ": " << c->walk->Failure();

    ASSERT_TRUE(PlayUntil(kMatchSeconds)) << "the match did not reach " << kMatchSeconds << " s on both clients";
    const std::vector<LogLine> la = ReadLog(a.Log()), lb = ReadLog(b.Log());
    const size_t n = std::min(la.size(), lb.size());
    ASSERT_GT(n, 0u);

    // Lines of the same index were logged at the first frame past the same
    // multiple of five seconds; the frames' clocks themselves differ.
    int sameClock = 0, sameChecksum = 0;
    float worstPlace = 0, worstHp = 0, worstClock = 0;
    for (size_t i = 0; i < n; ++i) {
        worstClock = std::max(worstClock, std::fabs(la[i].clock - lb[i].clock));
        if (la[i].clockBits == lb[i].clockBits) {
            ++sameClock;
            sameChecksum += la[i].checksum == lb[i].checksum;
        }
        for (const auto& [id, u] : la[i].units) {
            auto other = lb[i].units.find(id);
            if (other == lb[i].units.end() || !u.alive || !other->second.alive) continue;
            worstPlace = std::max(worstPlace, std::hypot(u.x - other->second.x, u.z - other->second.z));
            worstHp = std::max(worstHp, std::fabs(u.hp - other->second.hp));
        }
    }
    const LogLine& endA = la[n - 1];
    const LogLine& endB = lb[n - 1];
    std::printf("two clients at 30 and 60 frames a second, %zu log lines each to %.1f s of match:\n"
                "  clocks of one line apart by at most %.4f s; %d lines at the same clock, %d of them with the same "
                "checksum\n"
                "  largest difference of a living unit's place %.3f, of its hit points %.3f\n"
                "  at the end: units alive %d / %d\n",
                n, endA.clock, worstClock, sameClock, sameChecksum, worstPlace, worstHp, endA.alive, endB.alive);
    RecordProperty("largest_place_difference", std::to_string(worstPlace));
    RecordProperty("largest_hp_difference", std::to_string(worstHp));
    // Where both logged the same clock, they hold the same world.
    EXPECT_EQ(sameChecksum, sameClock);
    // What the records decide is the same on both.
    std::vector<int> aliveA, aliveB;
    for (const auto& [id, u] : endA.units)
        if (u.alive) aliveA.push_back(id);
    for (const auto& [id, u] : endB.units)
        if (u.alive) aliveB.push_back(id);
    EXPECT_EQ(aliveA, aliveB) << "the same units alive";
    EXPECT_EQ(endA.gold, endB.gold) << "the same gold";
    EXPECT_EQ(endA.kills, endB.kills) << "the same kills";
    std::string gold, kills;
    for (size_t s = 0; s < endA.gold.size(); ++s) {
        gold += " " + std::to_string(endA.gold[s]);
        kills += " " + std::to_string(endA.kills[s]);
    }
    std::printf("  gold%s\n  kills%s\n", gold.c_str(), kills.c_str());
    // Whether anyone killed depends on where the walks toward the other side
    // met the map's units: printed above, not required, until the heroes are
    // driven to fight.
    EXPECT_GT(endA.units.size(), 2u) << "the heroes and the map's units";
}

}  // namespace
