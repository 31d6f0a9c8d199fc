// The checksum log that two real clients of one match leave for their test:
// after the records of each batch of frames, what the records decided, equal
// on machines that ran the same frames whatever their frame rates; and a
// line every few seconds of match clock, equal on machines that hold the
// same world, naming the checksum the match computes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/CommandRecords.h"
#include "match/MatchChecksumLog.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/WorldHarness.h"
#include "world/WorldObjectManager.h"
#include "world/Unit.h"
#include "world/ZEMMap.h"

namespace {

// The lines of a log that begin with the word.
std::vector<std::string> Lines(const std::string& path, const std::string& word) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
    return lines;
}

// A frames line's key (the frames and their chain) and the rest of it.
std::map<std::string, std::string> ByFrames(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> keyed;
    for (const std::string& line : lines) {
        const size_t cut = line.find(" decided ");
        if (cut != std::string::npos) keyed[line.substr(0, cut)] = line.substr(cut);
    }
    return keyed;
}

// The sum of the kills a frames line ends with.
int Kills(const std::string& line) {
    std::istringstream words(line.substr(line.find(" kills ") + 7));
    int sum = 0;
    for (int k = 0; words >> k;) sum += k;
    return sum;
}

TEST(MatchChecksumLog, EveryMachineLogsTheSameLinesEveryFiveSecondsOfMatch) {
    TempFolder folder;
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t a = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 40);
    const int32_t b = h.SpawnUnit("Knight", {200, 0, 160}, 1, 1, 400, 40);
    ASSERT_GE(b, 0);
    h.CheckLockstep();
    ASSERT_EQ(h.Order(a, OrderKind::Attack, {200, 0, 160}, b, OrderSubKind::Attack), 1);
    // Each match's own turn writes its log.
    for (int m = 0; m < 2; ++m)
        h.machine(m).match->SetChecksumLog(CMatchChecksumLog(folder.Path(std::to_string(m) + ".log")));
    std::string lastLine;
    for (int i = 0; i < 240; ++i) {
        h.Step(0.05f);
        if (i == 239) lastLine = CMatchChecksumLog::Line(*h.machine(0).match);
    }
    ASSERT_EQ(h.Divergence(), "");
    const std::vector<std::string> lines = Lines(folder.Path("0.log"), "clock");
    ASSERT_EQ(lines.size(), 2u) << "at 5 and 10 s of twelve";
    EXPECT_EQ(lines, Lines(folder.Path("1.log"), "clock"));
    float clock = 0;
    uint64_t checksum = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "clock %f %*x checksum %" SCNx64, &clock, &checksum), 2) << lines[1];
    EXPECT_GE(clock, 10.0f);
    EXPECT_LT(clock, 10.1f);
    // The last line names the checksum the match computes, and the fight.
    ASSERT_EQ(std::sscanf(lastLine.c_str(), "clock %f %*x checksum %" SCNx64, &clock, &checksum), 2);
    EXPECT_EQ(checksum, h.machine(0).checksum.World());
    EXPECT_NE(lastLine.find(" " + std::to_string(b) + ":1:"), std::string::npos) << lastLine;
    EXPECT_EQ(lastLine.find(" " + std::to_string(b) + ":1:400.000"), std::string::npos) << "the target was hit";
}

// Two machines of one match, one ticking at 30 frames a second and the
// other at 60, run the same frames in the same order; their worlds step by
// different times, so places and hit points part, but where both have run
// the same frames, what the records decided (gold, kills, levels, items, who
// is alive) is the same on both.
TEST(MatchChecksumLog, MachinesAtThirtyAndSixtyFramesASecondHoldTheSameDecisionsAfterTheSameFrames) {
    TempFolder folder;
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    std::vector<int32_t> red, blue;
    h.SpawnArmies(8, &red, &blue);
    for (int m = 0; m < 2; ++m)
        h.machine(m).match->SetChecksumLog(CMatchChecksumLog(folder.Path(std::to_string(m) + ".log")));
    constexpr float kTurn = 1.0f / 30;
    for (int i = 0; i < 90 * 30; ++i) {
        if (i % (20 * 30) == 0) h.OrderArmies(red, blue);
        h.StepPaced(kTurn, {1, 2});
    }
    EXPECT_NE(h.Snapshot(0), h.Snapshot(1)) << "the places and hit points part at different frame rates";
    const auto a = ByFrames(Lines(folder.Path("0.log"), "frames"));
    const auto b = ByFrames(Lines(folder.Path("1.log"), "frames"));
    int compared = 0;
    std::string last;
    for (const auto& [key, rest] : a) {
        const auto other = b.find(key);
        if (other == b.end()) continue;
        ++compared;
        EXPECT_EQ(rest, other->second) << key;
        last = rest;
    }
    EXPECT_GT(compared, 100) << a.size() << " and " << b.size() << " lines";
    ASSERT_FALSE(last.empty());
    EXPECT_GT(Kills(last), 0) << "the armies fought: " << last;
}

// A machine whose frames stall gets them in one burst, while the other
// stepped its world between them. An order a record sets starts in the
// world's next step (a revived hero stands up there), so after a burst that
// held the revival and the record after it, the lagging machine's hero still
// lies while the other's stands: no point both share. The lagging machine
// logs no point inside a burst, and every point both logged agrees.
TEST(MatchChecksumLog, AMachineThatGetsItsFramesInABurstLogsNoPointInsideIt) {
    TempFolder folder;
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    for (int m = 0; m < 2; ++m) {
        h.machine(m).map->objects.slotOccupied[0] = true;
        h.machine(m).match->SetChecksumLog(CMatchChecksumLog(folder.Path(std::to_string(m) + ".log")));
    }
    const CWorldObjectManager& world = h.machine(0).map->objects;
    const CNamedArea* start = h.machine(0).map->areas.TeamArea(0);
    ASSERT_NE(start, nullptr);
    const int32_t hero = h.SpawnUnit("Knight", start->centre, 0, world.ownerTeam[0], 500);
    const int32_t killer = h.SpawnUnit("Knight", {250, 0, 250}, 1, world.ownerTeam[0] ? 0 : 1);
    h.machine(0).commands->Build(UnitKilledView{.victimId = hero, .killerId = killer}, 1);
    constexpr float kStep = 1.0f / 30;
    h.RunUntil(5, kStep, [&] { return !h.Unit(1, hero)->alive; });
    ASSERT_FALSE(h.Unit(1, hero)->alive) << "the kill reached both machines";

    // The second machine hears nothing from here until the first has sent
    // the revival and, once the hero stood up, its stop.
    h.machine(1).link->Hold(true);
    const int stopsBefore = h.Emitted(0)[CMD_UNIT_STOP];
    h.RunUntil(90, kStep, [&] { return h.Emitted(0)[CMD_UNIT_STOP] > stopsBefore; });
    ASSERT_GT(h.Emitted(0)[CMD_UNIT_STOP], stopsBefore) << "the hero came back and stood";
    for (int i = 0; i < 3; ++i) h.Step(kStep);
    EXPECT_FALSE(h.Unit(1, hero)->alive) << "the lagging machine has not heard of the revival";
    h.machine(1).link->Hold(false);
    for (int i = 0; i < 30; ++i) h.Step(kStep);
    EXPECT_TRUE(h.Unit(1, hero)->alive) << "the burst revived the hero there too";

    const auto a = ByFrames(Lines(folder.Path("0.log"), "frames"));
    const auto b = ByFrames(Lines(folder.Path("1.log"), "frames"));
    int compared = 0;
    for (const auto& [key, rest] : b) {
        const auto other = a.find(key);
        if (other == a.end()) continue;
        ++compared;
        EXPECT_EQ(rest, other->second) << key;
    }
    EXPECT_GT(compared, 0) << a.size() << " and " << b.size() << " lines";
    EXPECT_LT(b.size(), a.size()) << "the burst's frames give the lagging machine no point";
}

TEST(MatchChecksumLog, WithoutTheVariableNothingIsWritten) {
    EXPECT_FALSE(CMatchChecksumLog().Active());
}

}  // namespace
