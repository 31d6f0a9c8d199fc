// The game server's link on the client's composition (BuildMatch through the
// harness): the messages the poll hands over are checked whole as they come
// and change the match only in its turn, in the order they came.
#include "match/MatchNetworkLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/CommandFrame.h"
#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "match/Match.h"
#include "net/MessageIds.h"
#include "net/NetLog.h"
#include "tools/WorldHarness.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {
constexpr float kTurn = 0.05f;

class MatchNetworkLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.Error();
        match.SetLink(&link);
    }
    int Take(uint16_t id, const std::vector<uint8_t>& payload) {
        return link.Take(match, id, payload.data(), payload.size());
    }

    CWorldHarness h{1};
    CWorldHarness::Machine& m = h.machine(0);
    CMatch& match = *m.match;
    CWorldObjectManager& world = m.map->objects;
    CNetworkLink link;
};
}  // namespace

TEST_F(MatchNetworkLink, ThePlayerOutAndTheHostSlotChangeTheMatchInItsTurnInTheirOrder) {
    ASSERT_EQ(world.localSlot, 0);
    world.host = 0;

    // A frame's head sent now by the local slot, with no record in it.
    std::vector<uint8_t> frame(CommandFrame::kHeaderSize, 0);
    std::memcpy(&frame[4], &world.gameClock, 4);
    ASSERT_EQ(Take(PK_GAME_COMMANDS, frame), 1) << ErrorReport().Text();
    ASSERT_EQ(Take(PK_PLAYER_OUT, {3, 0}), 1);
    ASSERT_EQ(Take(PK_HOST_SLOT_CHANGED, {5, 0}), 1);
    ASSERT_EQ(Take(PK_HOST_SLOT, {0, 0}), 1);
    // A slot past the last is passed over.
    ASSERT_EQ(Take(PK_PLAYER_OUT, {12, 0}), 1);
    ASSERT_EQ(Take(PK_HOST_SLOT, {12, 0}), 1);
    // Nothing of them before the turn.
    EXPECT_FALSE(world.slotGone[3]);
    EXPECT_EQ(world.host, 0u);
    EXPECT_EQ(link.HostSlot(), -1);
    EXPECT_EQ(m.commands->FramesUnpacked(), 0u);

    std::vector<int32_t> left;
    bool receivedFirst = false;
    CMatch::TurnSeen seen;
    seen.phase = [&](CMatch::TurnPhase phase) {
        if (phase == CMatch::TurnPhase::Scenario) receivedFirst = world.slotGone[3] && world.host == 1;
    };
    seen.record = [&](const CGameCommand&, const MatchEvents& events, int) {
        for (const MatchEvent& e : events)
            if (e.kind == MatchEventKind::PlayerLeft) left.push_back(e.value);
    };
    ASSERT_EQ(match.Tick(kTurn, kTurn, seen), 1) << ErrorReport().Text();
    EXPECT_TRUE(receivedFirst) << "applied by the turn's Receive, before its scenario and records";
    EXPECT_EQ(m.commands->FramesUnpacked(), 1u);
    EXPECT_TRUE(world.slotGone[3]);
    EXPECT_FALSE(world.slotGone[0]);
    // The player event the link built ran in the same turn, once.
    EXPECT_EQ(left, std::vector<int32_t>{3});
    // The host slot last named is the local one.
    EXPECT_EQ(link.HostSlot(), 0);
    EXPECT_EQ(world.host, 1u);

    // Taken once: the next turn applies nothing again.
    left.clear();
    ASSERT_EQ(Take(PK_HOST_SLOT_CHANGED, {7, 0}), 1);
    ASSERT_EQ(match.Tick(kTurn, kTurn, seen), 1);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(m.commands->FramesUnpacked(), 1u);
    EXPECT_EQ(link.HostSlot(), 7);
    EXPECT_EQ(world.host, 0u);
}

TEST_F(MatchNetworkLink, ADamagedMessageFailsAsItComesAndKeepsNothing) {
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> payload;
        const char* logged;  // the one log line
    };
    const Case cases[] = {
        {"a player out without its slot", PK_PLAYER_OUT, {3}, "refused (1 bytes): too short to hold its slot"},
        {"a host slot without its slot", PK_HOST_SLOT, {}, "refused (0 bytes): too short to hold its slot"},
        {"a host slot change without its slot",
         PK_HOST_SLOT_CHANGED,
         {1},
         "refused (1 bytes): too short to hold its slot"},
        {"a frame shorter than its head",
         PK_GAME_COMMANDS,
         {1, 1, 8, 0},
         "refused (4 bytes): shorter than a frame's head"},
        {"a frame of slot 12",
         PK_GAME_COMMANDS,
         {0, 12, 8, 0, 0, 0, 0, 0},
         "refused (8 bytes): sender 12 is no player slot"},
    };
    const std::string wrongHeader = GetMessageText(MSG_GAMEPLAY_WRONG_HEADER_DATA);
    std::vector<std::string> log;
    SetNetLogHook([&log](const std::string& line) { log.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorReport().Set(0, "");
        log.clear();
        EXPECT_EQ(Take(c.id, c.payload), 0);
        EXPECT_EQ(ErrorReport().Text(), wrongHeader);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
        EXPECT_EQ(log[0].rfind("message " + std::to_string(c.id) + " ", 0), 0u) << log[0];
    }
    SetNetLogHook(nullptr);
    const uint8_t hostBefore = static_cast<uint8_t>(world.host);
    ASSERT_EQ(match.Tick(kTurn, kTurn, CMatch::TurnSeen{}), 1);
    for (bool gone : world.slotGone) EXPECT_FALSE(gone);
    EXPECT_EQ(world.host, hostBefore);
    EXPECT_EQ(link.HostSlot(), -1);
    EXPECT_EQ(m.commands->FramesUnpacked(), 0u);
}
