// The checksum log that two real clients of one match leave for their test:
// a line every few seconds of match clock, equal on machines that hold the
// same world, naming the checksum the match computes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "match/MatchChecksumLog.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/WorldHarness.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MatchChecksumLog, EveryMachineLogsTheSameLinesEveryFiveSecondsOfMatch) {
    TempFolder folder;
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t a = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 40);
    const int32_t b = h.SpawnUnit("Knight", {200, 0, 160}, 1, 1, 400, 40);
    ASSERT_GE(b, 0);
    h.CheckLockstep();
    ASSERT_EQ(h.Order(a, 2, {200, 0, 160}, b, 4), 1);
    // Each match's own turn writes its log.
    for (int m = 0; m < 2; ++m)
        h.machine(m).match->SetChecksumLog(CMatchChecksumLog(folder.Path(std::to_string(m) + ".log")));
    std::string lastLine;
    for (int i = 0; i < 240; ++i) {
        h.Step(0.05f);
        if (i == 239) lastLine = CMatchChecksumLog::Line(*h.machine(0).match);
    }
    ASSERT_EQ(h.Divergence(), "");
    const std::vector<std::string> lines = Lines(folder.Path("0.log"));
    ASSERT_EQ(lines.size(), 2u) << "at 5 and 10 s of twelve";
    EXPECT_EQ(lines, Lines(folder.Path("1.log")));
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

TEST(MatchChecksumLog, WithoutTheVariableNothingIsWritten) {
    EXPECT_FALSE(CMatchChecksumLog().Active());
}

}  // namespace
