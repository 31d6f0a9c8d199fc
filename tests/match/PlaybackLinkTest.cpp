// A replay played back through the match's playback link: the records run
// in recorded order as the match clock reaches their times, a record that
// must wait holds back the ones behind it, nothing this machine makes runs,
// and a recorded match ends in the world it recorded.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "commands/RecordViews.h"
#include "match/Match.h"
#include "match/MatchChecksum.h"
#include "match/MatchLink.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleMap.h"
#include "tools/SampleReplay.h"
#include "tools/WorldHarness.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

const std::array<int32_t, 12> kTeams{};

// One entry of a recording: at its match time, a chat line, a unit order or
// a game event.
struct Entry {
    float time;
    enum { Chat, Order, Event } kind;
    const char* text = "";
    uint8_t orderKind = 0, orderSubKind = 0;
    uint8_t eventKind = 0;
};

// The recording a match that ran these records would have made.
std::string WriteRecording(const TempFolder& folder, const std::vector<Entry>& entries, int32_t unitId,
                           const platform::Vec3& at, float hitPoints) {
    CGameCommandManager recorder;
    float clock = 0;
    recorder.BeginSession(0, &clock, 1, 0, kTeams);
    for (const Entry& e : entries) {
        clock = e.time;
        if (e.kind == Entry::Chat)
            recorder.Build(ChatView{.slot = kChatFromSystem, .allFlag = 1, .text = e.text, .color = 0xFFFFFF}, 0);
        else if (e.kind == Entry::Order)
            recorder.Build(UnitOrderView{.kind = static_cast<OrderKind>(e.orderKind),
                                         .subKind = e.orderSubKind,
                                         .extraId = -1,
                                         .unitId = unitId,
                                         .targetId = -1,
                                         .point = {200, 0, 160},
                                         .position = at,
                                         .hitPoints = hitPoints},
                           0);
        else
            recorder.Build(GameEventView{.kind = e.eventKind}, 0);
        recorder.ReleaseDispatched(recorder.NextCommand());
    }
    ReplayWorldState world;
    world.matchLength = entries.back().time;
    const uint8_t block[16] = {};
    const std::string path = folder.Path("TABLE.SRD");
    return recorder.WriteReplay(path.c_str(), kSampleMap, 0, block, world) ? path : "";
}

std::string Label(const CGameCommand& record, int ran) {
    std::string label;
    if (ChatView chat; ReadRecord(record, chat))
        label = chat.text;
    else if (UnitOrderView order; ReadRecord(record, order))
        label = "order " + std::to_string(static_cast<int>(order.kind));
    else if (GameEventView event; ReadRecord(record, event))
        label = "event " + std::to_string(event.kind) + " " + std::to_string(event.value1);
    else
        label = "type " + std::to_string(record.Type());
    return ran ? label : label + " waits";
}

TEST(PlaybackLink, RecordsRunInOrderWhenDueAndAWaitingOneHoldsBackTheRest) {
    TempFolder folder;
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const platform::Vec3 at{150, 0, 160};
    const int32_t unit = h.SpawnUnit("Knight", at, 0, 0, 400, 40);
    ASSERT_GE(unit, 0);
    // Turns of a quarter second: the clock steps exactly.
    const std::vector<Entry> recording = {
        // Two records of one time run in one turn, in recorded order.
        {0.0f, Entry::Chat, "a"},
        {0.0f, Entry::Chat, "b"},
        // The first order binds the unit for a step: the second, due in the
        // same turn, must wait, and the line after it waits behind it.
        {0.25f, Entry::Order, "", 6, 4},
        {0.25f, Entry::Order, "", 3, 0},
        {0.25f, Entry::Chat, "c"},
        // Due in the turn the waiting order runs: after it.
        {0.5f, Entry::Chat, "d"},
        // Between two turns: due in the later one. The event asks this
        // machine for the teams' levels; its answer is the recording's, so
        // what the rule makes here does not run.
        {0.6f, Entry::Event, "", 0, 0, 6},
        // The recording's last record.
        {0.75f, Entry::Chat, "e"},
    };
    const std::string path = WriteRecording(folder, recording, unit, at, 400);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(h.PlayBack(path), 1) << h.Error();
    ASSERT_NE(h.Playback(), nullptr);
    CWorldHarness::Machine& m = h.machine(0);
    EXPECT_FALSE(h.Playback()->Finished(*m.commands));

    std::vector<std::string> ran;
    CMatch::TurnSeen seen;
    seen.record = [&](const CGameCommand& record, const MatchEvents&, int done) {
        ran.push_back(std::to_string(m.map->objects.gameClock).substr(0, 4) + " " + Label(record, done));
    };
    for (int turn = 0; turn < 6; ++turn) {
        ASSERT_EQ(m.match->Tick(0.25f, 0.25f, seen), 1);
        // The player's own line between turns never runs in a playback.
        m.commands->Build(ChatView{.allFlag = 1, .text = "own", .color = 0xFFFFFF}, 0);
    }
    // One time, one turn; the turn ends at the waiting order; it runs first
    // in the next, then what waited behind it; due between turns; the last.
    const std::vector<std::string> expected = {"0.00 a",       "0.00 b", "0.25 order 6", "0.25 order 3 waits",
                                               "0.50 order 3", "0.50 c", "0.50 d",       "0.75 event 6 0",
                                               "0.75 e"};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(h.Playback()->Played(), recording.size());
    EXPECT_TRUE(h.Playback()->Finished(*m.commands));
    EXPECT_EQ(m.commands->Recorded().size(), recording.size()) << "the recording keeps its records";
    EXPECT_FALSE(m.commands->DropsBuilt()) << "between turns the builders queue again";
}

TEST(PlaybackLink, AWaitingRecordCountsAsPlayedOnlyOnceItRan) {
    TempFolder folder;
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const platform::Vec3 at{150, 0, 160};
    const int32_t unit = h.SpawnUnit("Knight", at, 0, 0, 400, 40);
    const std::string path =
        WriteRecording(folder, {{0.0f, Entry::Order, "", 6, 4}, {0.0f, Entry::Order, "", 3, 0}}, unit, at, 400);
    ASSERT_EQ(h.PlayBack(path), 1) << h.Error();
    h.Step(0.25f);
    EXPECT_EQ(h.Playback()->Played(), 1u);
    EXPECT_FALSE(h.Playback()->Finished(*h.machine(0).commands));
    h.Step(0.25f);
    EXPECT_EQ(h.Playback()->Played(), 2u);
    EXPECT_TRUE(h.Playback()->Finished(*h.machine(0).commands));
}

// The heroes' match with its fights, recorded by the first of two machines
// in lockstep, played back on a match of its own through the link.
TEST(PlaybackLink, ARecordedHeroMatchPlaysBackToTheRecordedWorld) {
    TempFolder folder;
    ASSERT_TRUE(MakeSampleGameFolder(folder.path()));
    constexpr float kSeconds = 60.0f;
    // The client's frame, as the heroes' match steps.
    const float kStep = static_cast<float>(kSampleReplayFrameMs) * 0.001f;
    CMatchChecksum recorded;
    std::vector<ChecksumField> recordedFields;
    float length = 0;
    const std::string path = folder.Path("HEROES.SRD");
    {
        CWorldHarness h(2, 1, folder.path(), CWorldHarness::World::AsLoaded);
        ASSERT_TRUE(h.ok()) << h.Error();
        h.CheckLockstep();
        const CWorldHarness::HeroMatchLog log = h.PlayHeroMatch(kSeconds, true, 0);
        ASSERT_EQ(h.Divergence(), "");
        ASSERT_EQ(log.heroes.size(), 2u);
        recorded.Compute(*h.machine(0).match);
        recordedFields = CMatchChecksum::AllFields(*h.machine(0).match);
        length = h.machine(0).map->objects.gameClock;
        ReplayWorldState world;
        world.matchLength = length;
        const uint8_t block[16] = {};
        ASSERT_EQ(h.machine(0).commands->WriteReplay(path.c_str(), kSampleMap, 0, block, world), 1);
    }
    CWorldHarness p(1, 0, folder.path(), CWorldHarness::World::AsLoaded);
    ASSERT_TRUE(p.ok()) << p.Error();
    ASSERT_EQ(p.PlayBack(path), 1) << p.Error();
    CWorldHarness::Machine& m = p.machine(0);
    const size_t records = m.commands->Recorded().size();
    ASSERT_GT(records, 20u) << "the players' actions and what they set off";
    for (int steps = 0; m.map->objects.gameClock < length && steps < 2 * static_cast<int>(kSeconds / kStep); ++steps)
        p.Step(kStep);
    EXPECT_EQ(m.map->objects.gameClock, length);
    EXPECT_EQ(p.Playback()->Played(), records);
    CMatchChecksum played;
    played.Compute(*m.match);
    EXPECT_EQ(played.World(), recorded.World())
        << "recording / playback: "
        << CMatchChecksum::FirstDifference(recordedFields, CMatchChecksum::AllFields(*m.match));
}

}  // namespace
