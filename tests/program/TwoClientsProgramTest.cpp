// Two real clients in one match: the local test server on its fixed ports,
// two QOR.run of the build under test, each in a game folder, user folders
// and lock folder of its own, their windows side by side on one X server.
// Both log in and meet in the server's room, the second on the Darkness's
// side after a visit to a practice room of its own; the second is ready, the
// host starts, each picks a hero, and both play the match for two minutes of
// match clock, each sending its hero to fight at the creep camp, the first
// client held at 30 frames a second and the second at 60. Each client logs
// its checksums (QOR_MATCH_CHECKSUM_LOG); the test holds the two logs side
// by side.
//
// The clients step their worlds by their own frame times, and a record is
// run where it arrives, so two clients at different rates never stand at
// the same match clock, and places and hit points drift between the
// position and hit point syncs that the order records carry. What they
// share is the order of the frames the server relays: where both have run
// the same frames, what the records decided (gold, kills, deaths, levels,
// items, who is alive) must be the same, and the test requires it. How far
// the rest drifts it prints, from the lines each logs every five seconds.
//
// The fixed ports need a network of the test's own: ctest runs it through
// own-network, with an X screen wide enough for both windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

using Clock = std::chrono::steady_clock;

// Match clock both clients play to: the camp's placed creeps and its first
// two waves (at one and two minutes) for the heroes to fight over.
constexpr float kMatchSeconds = 120.0f;
constexpr int kWindowWidth = 1040;
// The second sits on the other side, in the room's slot 6 (rows count from 1).
constexpr const char* kSecondsNick = "ID_STATIC_NICK_7";
constexpr const char* kSecondsReady = "ID_STATIC_READY_7";
// Where each player sends the hero: the creep camp near (170, 125) of the
// 320 by 320 map, whose placed creeps (and the waves that come after the
// first minute) both sides fight over. The minimap fills 188 by 188 pixels
// from (6, 572) of the window; a press on it in the normal mode moves the
// camera there, and the camera's target stands at the middle of the screen.
constexpr WindowPoint kCampOnMinimap{6 + 170 * 188 / 320, 572 + 188 - 125 * 188 / 320};
constexpr WindowPoint kScreenMiddle{512, 384};

// One line of a client's checksum log every five seconds of match clock.
struct LogLine {
    float clock = 0;
    struct Unit {
        int alive = 0;
        float hp = 0, x = 0, z = 0;
    };
    std::map<int, Unit> units;
};

std::vector<std::string> Lines(const std::string& path, const std::string& word) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);)
        if (text.rfind(word + " ", 0) == 0) lines.push_back(text);
    return lines;
}

std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    for (const std::string& text : Lines(path, "clock")) {
        std::istringstream words(text);
        LogLine line;
        std::string word;
        words >> word >> line.clock;
        while (words >> word && word != "units") {
        }
        while (words >> word) {
            LogLine::Unit u;
            int id = 0;
            if (std::sscanf(word.c_str(), "%d:%d:%f:%f:%f", &id, &u.alive, &u.hp, &u.x, &u.z) == 5) line.units[id] = u;
        }
        if (words.eof()) lines.push_back(line);
    }
    return lines;
}

// A client's lines after the records of the frames it had run, by the
// frames ("frames <n> <chain>"): what the records decided and the gold and
// kills. Lines in the order written.
struct Decided {
    std::string frames, decided;
    std::vector<long> gold, kills;
};

std::vector<Decided> ReadDecided(const std::string& path) {
    std::vector<Decided> lines;
    for (const std::string& text : Lines(path, "frames")) {
        std::istringstream words(text);
        Decided line;
        std::string word, count, chain;
        words >> word >> count >> chain >> word >> line.decided >> word;
        line.frames = count + " " + chain;
        for (int i = 0; i < 12; ++i) words >> line.gold.emplace_back();
        words >> word;
        for (int i = 0; i < 12; ++i) words >> line.kills.emplace_back();
        if (!words.fail() && word == "kills") lines.push_back(line);
    }
    return lines;
}

// The fields of the decided checksum at these frames as each client logged
// them beside its log: the first few where the two part (a field that one
// has and the other lacks shows as differing names, and ends the list).
std::string PartedFields(const std::string& logA, const std::string& logB, const std::string& frames) {
    auto fields = [&](const std::string& log) {
        std::vector<std::string> words;
        for (const std::string& text : Lines(log + ".decided", "frames " + frames)) {
            std::istringstream in(text);
            words.clear();
            for (std::string word; in >> word;) words.push_back(word);
        }
        return words;
    };
    const std::vector<std::string> a = fields(logA), b = fields(logB);
    if (a.empty() || b.empty()) return " (no fields logged)";
    std::string text;
    int shown = 0;
    for (size_t i = 3; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
        const std::string wa = i < a.size() ? a[i] : "-", wb = i < b.size() ? b[i] : "-";
        if (wa == wb) continue;
        text += "\n    " + wa + " | " + wb;
        ++shown;
        if (wa.substr(0, wa.find('=')) != wb.substr(0, wb.find('='))) break;
    }
    return text;
}

std::string Numbers(const std::vector<long>& values) {
    std::string text;
    for (long v : values) text += " " + std::to_string(v);
    return text;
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
        const ProgramHome home(c.folder);
        ASSERT_TRUE(home.Make());
        // In a window, not full screen: the two windows stand side by side.
        ASSERT_TRUE(StartClientWindowed(home.config));
    }

    pid_t MakeFolder(const Client& c) {
        return StartProgram({MAKE_GAME_FOLDER, {c.folder + "/game"}, c.folder, {}, c.folder + "/maker.log"});
    }

    bool Start(Client& c, int left) {
        c.pid = StartProgram({QOR_PROGRAM,
                              {"go"},
                              c.folder + "/game",
                              ProgramHome(c.folder).Env({"QOR_MATCH_CHECKSUM_LOG=" + c.Log(),
                                                         "QOR_TEST_FRAME_RATE=" + std::to_string(c.rate)}),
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
    // sends the hero to the creep camp every few seconds, as a player does:
    // the hero chosen (Space), the camera to the camp (the minimap), then an
    // attack move to the ground there ("a" and a click), so that the hero
    // strikes every enemy it meets on the way and at the camp.
    bool PlayUntil(float clock) {
        const auto end = test_time::Deadline(std::chrono::minutes(15));
        while (Clock::now() < end) {
            for (Client* c : {&a, &b}) {
                c->input->Key("space");
                c->input->Click(kCampOnMinimap.x, kCampOnMinimap.y);
                c->input->Key("a");
                c->input->Click(kScreenMiddle.x, kScreenMiddle.y);
            }
            const std::vector<LogLine> la = ReadLog(a.Log()), lb = ReadLog(b.Log());
            if (!la.empty() && !lb.empty() && la.back().clock >= clock && lb.back().clock >= clock) return true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return false;
    }

    // The pixels of a control of the room as the host's window shows it
    // (empty while they cannot be read).
    std::vector<uint32_t> HostShows(const LayoutFileSpec& layout, const char* control) {
        WindowPoint from, to;
        if (!ControlPoint(layout, control, 0, &from) || !ControlPoint(layout, control, 1, &to)) return {};
        return x.Pixels(a.window, from.x, from.y, to.x - from.x, to.y - from.y);
    }

    // Waits (bounded) until the host's window shows the control otherwise.
    bool HostShowsOtherThan(const LayoutFileSpec& layout, const char* control, const std::vector<uint32_t>& before) {
        const auto end = test_time::Deadline(std::chrono::minutes(3));
        while (Clock::now() < end) {
            const std::vector<uint32_t> now = HostShows(layout, control);
            if (!now.empty() && !before.empty() && now != before) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    // The second has been in a practice room before: the server's room it
    // then joins is the server's all the same, and its start is followed.
    ASSERT_TRUE(b.walk->Click(lobby, "ID_BUTTON_PRACTICE") && b.walk->WaitForScreen("practice room", kPracticeRoomProbes) &&
                b.walk->Click(room, "ID_BUTTON_QUIT") && b.walk->WaitForScreen("lobby", kLobbyProbes))
        << b.walk->Failure();
    // The first clicks the room and Join while its client is held up, as a
    // loaded machine holds it: the client reads both clicks only once the
    // pointer rests on Join, and each must land where it was made.
    // The second's row as the host shows it before the second joins: what
    // the test acts on next is what the host has seen, not a guess of how
    // long a loaded machine takes to show it.
    std::vector<uint32_t> emptyRow;
    for (Client* c : {&a, &b}) {
        if (c == &b) emptyRow = HostShows(room, kSecondsNick);
        const bool held = c == &a && kill(c->pid, SIGSTOP) == 0;
        const bool clicked = c->walk->Click(lobby, "ID_CHECKBUTTON_BAR_1") && c->walk->Click(lobby, "ID_BUTTON_JOIN");
        if (held) kill(c->pid, SIGCONT);
        ASSERT_TRUE(clicked && c->walk->WaitForScreen("room", kPracticeRoomProbes))
            << c->name << ": " << c->walk->Failure();
    }
    // The second is ready; the host starts once its window shows the ready
    // (a start before it would be refused with "not ready").
    ASSERT_TRUE(HostShowsOtherThan(room, kSecondsNick, emptyRow)) << "the host never showed the second seated";
    // A read of the host's window can fail for a moment; an empty picture
    // could never be seen to change.
    std::vector<uint32_t> waiting;
    for (int tries = 0; tries < 100 && waiting.empty(); ++tries) {
        waiting = HostShows(room, kSecondsReady);
        if (waiting.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(b.walk->Click(room, "ID_CHECKBUTTON_START")) << b.walk->Failure();
    ASSERT_TRUE(HostShowsOtherThan(room, kSecondsReady, waiting)) << "the host never showed the second ready";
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
    // Where both ran the same frames, what the records decided is the same.
    const std::vector<Decided> da = ReadDecided(a.Log()), db = ReadDecided(b.Log());
    std::map<std::string, const Decided*> byFrames;
    for (const Decided& d : db) byFrames[d.frames] = &d;
    int compared = 0, differed = 0;
    const Decided* last = nullptr;
    for (const Decided& d : da) {
        const auto other = byFrames.find(d.frames);
        if (other == byFrames.end()) continue;
        ++compared;
        last = &d;
        if (d.decided == other->second->decided && d.gold == other->second->gold && d.kills == other->second->kills)
            continue;
        if (++differed <= 3)
            ADD_FAILURE() << "after frames " << d.frames << ": " << a.name << " " << d.decided << " gold"
                          << Numbers(d.gold) << " kills" << Numbers(d.kills) << "; " << b.name << " "
                          << other->second->decided << " gold" << Numbers(other->second->gold) << " kills"
                          << Numbers(other->second->kills) << PartedFields(a.Log(), b.Log(), d.frames);
    }
    EXPECT_EQ(differed, 0) << "of " << compared << " points where both had run the same frames";
    EXPECT_GT(compared, 20) << "points both logged, of " << da.size() << " and " << db.size();

    // How far places and hit points drift: lines of the same index were
    // logged at the first frame past the same multiple of five seconds.
    const std::vector<LogLine> la = ReadLog(a.Log()), lb = ReadLog(b.Log());
    const size_t n = std::min(la.size(), lb.size());
    ASSERT_GT(n, 0u);
    float worstPlace = 0, worstHp = 0, worstClock = 0;
    for (size_t i = 0; i < n; ++i) {
        worstClock = std::max(worstClock, std::fabs(la[i].clock - lb[i].clock));
        for (const auto& [id, u] : la[i].units) {
            auto other = lb[i].units.find(id);
            if (other == lb[i].units.end() || !u.alive || !other->second.alive) continue;
            worstPlace = std::max(worstPlace, std::hypot(u.x - other->second.x, u.z - other->second.z));
            worstHp = std::max(worstHp, std::fabs(u.hp - other->second.hp));
        }
    }
    std::printf("two clients at 30 and 60 frames a second, to %.1f s of match:\n"
                "  %zu and %zu points after a batch of frames, %d of them after the same frames, %d differing\n"
                "  %zu lines each by the clock, apart by at most %.4f s; largest difference of a living unit's "
                "place %.3f, of its hit points %.3f\n",
                la[n - 1].clock, da.size(), db.size(), compared, differed, n, worstClock, worstPlace, worstHp);
    RecordProperty("largest_place_difference", std::to_string(worstPlace));
    RecordProperty("largest_hp_difference", std::to_string(worstHp));
    ASSERT_NE(last, nullptr);
    std::printf("  after the last frames both ran (%s): gold%s, kills%s\n", last->frames.c_str(),
                Numbers(last->gold).c_str(), Numbers(last->kills).c_str());
    // The heroes fought at the camp: someone killed, and both clients hold
    // the same kills and gold for it (compared above at every point). Which
    // side takes the camp's creeps varies from run to run.
    EXPECT_GT(last->kills[0] + last->kills[6], 0) << "nobody killed in " << la[n - 1].clock << " s of match";
}

}  // namespace
