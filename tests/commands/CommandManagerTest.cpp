// The manager's pools, its queue, the recording filter and deferred records.
#include <gtest/gtest.h>

#include "commands/GameCommandManager.h"

namespace {

// Slots 0-5 play for team 0, slots 6-11 for team 1; the local player is on team 0.
std::array<int32_t, 12> TwoTeams() {
    std::array<int32_t, 12> teams{};
    for (int i = 6; i < 12; ++i) teams[size_t(i)] = 1;
    return teams;
}

}  // namespace

// With four blocks a chunk, for example, a fresh pool holds one chunk and four free blocks. Taking
// five adds a second chunk and leaves three free. Returning all five leaves eight free.
TEST(CommandManager, EveryPoolStartsWithOneChunkAndGrowsByItsChunkCount) {
    CGameCommandManager m;
    for (const GameCommandInfo& info : kGameCommandTable) {
        SCOPED_TRACE(info.name);
        const CBlockPool<CGameCommand>& pool = m.Pool(info.type);
        EXPECT_EQ(pool.ChunkCount(), 1u);
        EXPECT_EQ(pool.FreeCount(), info.blocksPerChunk);
        std::vector<CGameCommand*> taken;
        // The loop runs blocksPerChunk + 1 times, one more than the first chunk holds, and that
        // extra take is what forces the second chunk.
        for (int i = 0; i <= info.blocksPerChunk; ++i) taken.push_back(m.CreateCommand(info.type));
        EXPECT_EQ(pool.ChunkCount(), 2u);
        EXPECT_EQ(pool.FreeCount(), size_t(info.blocksPerChunk) - 1);
        for (CGameCommand* r : taken) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->Type(), info.type);
            EXPECT_EQ(r->Size(), info.size);
            m.FreeCommand(r);
        }
        EXPECT_EQ(pool.FreeCount(), size_t(info.blocksPerChunk) * 2);
    }
    // Types run from 0 to 33, so 34 is the first type past the table and 0xFFFFFFFF is the widest
    // value; both get null instead of a record.
    EXPECT_EQ(m.CreateCommand(34), nullptr);
    EXPECT_EQ(m.CreateCommand(0xFFFFFFFFu), nullptr);
}

TEST(CommandManager, ReleasedRecordsComeBackFirstInFirstOut) {
    CGameCommandManager m;  // CMD_HERO_REVIVE: four blocks a chunk
    CGameCommand* a = m.CreateCommand(CMD_HERO_REVIVE);
    CGameCommand* b = m.CreateCommand(CMD_HERO_REVIVE);
    CGameCommand* c = m.CreateCommand(CMD_HERO_REVIVE);
    // Read before any release, this is the fourth block, the only one in the chunk still free.
    const void* wasFree = m.Pool(CMD_HERO_REVIVE).NextFree();
    // Nonzero fields in a let the later read show that reusing a block wipes it.
    WriteRecord(*a, HeroReviveView{7, 0xDEADBEEF});
    m.FreeCommand(a);
    m.FreeCommand(b);
    m.FreeCommand(c);
    // Free blocks come back in the order they were released, behind the block that was already
    // free: first the untouched block, then a, b and c.
    CGameCommand* first = m.CreateCommand(CMD_HERO_REVIVE);
    EXPECT_EQ(static_cast<const void*>(first), wasFree);
    EXPECT_EQ(m.CreateCommand(CMD_HERO_REVIVE), a);
    HeroReviveView again;
    ASSERT_TRUE(ReadRecord(*a, again));
    EXPECT_EQ(again.baseId, 0u) << "a record comes out of its pool zeroed";
    EXPECT_EQ(again.unitId, 0);
    EXPECT_EQ(a->Type(), CMD_HERO_REVIVE);
    EXPECT_EQ(m.CreateCommand(CMD_HERO_REVIVE), b);
    EXPECT_EQ(m.CreateCommand(CMD_HERO_REVIVE), c);
    // The four takes fit the single chunk exactly, so no second chunk is needed.
    EXPECT_EQ(m.Pool(CMD_HERO_REVIVE).ChunkCount(), 1u);
}

TEST(CommandManager, OfflineRecordsRunInTheOrderTheyWereMade) {
    CGameCommandManager m;
    float clock = 0;
    // The first argument 0 runs offline, and the clock is passed by address.
    m.BeginSession(0, &clock, 0, 0, TwoTeams());
    m.Build(PlayerEventView{.kind = 1}, 1);
    m.Build(PlayerEventView{.kind = 2}, 1);
    m.Build(PlayerEventView{.kind = 3}, 1);
    // Offline, the send flag of 1 is ignored and each record goes straight to the local queue.
    EXPECT_EQ(m.Frame(0).Count(), 0) << "offline nothing is packed";
    for (int kind = 1; kind <= 3; ++kind) {
        CGameCommand* r = m.NextCommand();
        ASSERT_NE(r, nullptr);
        PlayerEventView event;
        ASSERT_TRUE(ReadRecord(*r, event));
        EXPECT_EQ(event.kind, kind);
        m.ReleaseDispatched(r);
    }
    EXPECT_EQ(m.NextCommand(), nullptr);
    // Eight free blocks means every record this test made was returned on release and none was
    // held back.
    EXPECT_EQ(m.Pool(CMD_PLAYER_EVENT).FreeCount(), 8u) << "not recording: every record went back";
}

TEST(CommandManager, RecordingKeepsWhatAReplayMayShow) {
    CGameCommandManager m;
    float clock = 3.5f;
    // The third argument 1 turns recording on, and the clock stays at 3.5 for every dispatch.
    m.BeginSession(0, &clock, 1, 0, TwoTeams());
    struct Case {
        const char* what;
        std::function<CGameCommand*()> build;
        bool kept;
    };
    // Slot 7 is on team 1, the other team. Slots 12 and 200 lie outside the twelve-slot team
    // table, yet their team chat is kept like chat from our own team.
    const Case cases[] = {
        {"game event kind 7 (keep flag 0)", [&] { return m.Build(GameEventView{.kind = 7, .value1 = 1}, 0); }, false},
        {"game event kind 10 (keep flag 0)", [&] { return m.Build(GameEventView{.kind = 10, .value1 = 1}, 0); }, false},
        {"game event kind 5", [&] { return m.Build(GameEventView{.kind = 5, .value1 = 1, .value2 = -1}, 0); }, true},
        {"team chat of the other team", [&] { return m.Build(ChatView{.slot = 7, .text = "secret"}, 0); }, false},
        {"all chat of the other team", [&] { return m.Build(ChatView{.slot = 7, .allFlag = 1, .text = "hello"}, 0); },
         true},
        {"team chat of our team", [&] { return m.Build(ChatView{.slot = 2, .text = "go"}, 0); }, true},
        {"team chat of slot 12", [&] { return m.Build(ChatView{.slot = 12, .text = "system"}, 0); }, true},
        {"team chat of slot 200", [&] { return m.Build(ChatView{.slot = 200, .text = "system"}, 0); }, true},
        {"a unit order",
         [&] {
             return m.Build(
                 UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 1, .targetId = -1, .hitPoints = 1}, 0);
         },
         true},
    };
    std::vector<CGameCommand*> expected;
    for (const Case& c : cases) {
        CGameCommand* built = c.build();
        ASSERT_NE(built, nullptr) << c.what;
        CGameCommand* r = m.NextCommand();
        ASSERT_EQ(r, built) << c.what;
        // Free counts are read before the release, so a dropped record shows up as the two pools'
        // sum growing by exactly one, whichever of the two pools it came from.
        const size_t chatFree = m.Pool(CMD_CHAT).FreeCount(), eventFree = m.Pool(CMD_GAME_EVENT).FreeCount();
        m.ReleaseDispatched(r);
        if (c.kept) {
            expected.push_back(r);
        } else {
            // Every dropped case is a chat or a game event, so the sum of those two pools is
            // enough to see the return.
            EXPECT_EQ(m.Pool(CMD_CHAT).FreeCount() + m.Pool(CMD_GAME_EVENT).FreeCount(), chatFree + eventFree + 1)
                << c.what << " goes back to its pool";
        }
    }
    // Kept records are not returned to their pools; they stay in Recorded in dispatch order.
    EXPECT_EQ(m.Recorded(), expected);
    ASSERT_EQ(m.RecordedTimes().size(), expected.size());
    // The clock never moved, so each recorded time equals the 3.5 it held at every release.
    for (float t : m.RecordedTimes()) EXPECT_EQ(t, 3.5f);
    m.ClearRecording();
    EXPECT_TRUE(m.Recorded().empty());
    // Clearing the recording returns the kept chat records, which brings the chat pool back to
    // four free.
    EXPECT_EQ(m.Pool(CMD_CHAT).FreeCount(), 4u);
}

TEST(CommandManager, ADeferredRecordRunsBeforeLaterOnes) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(0, &clock, 0, 0, TwoTeams());
    CGameCommand* a =
        m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 1, .targetId = -1, .hitPoints = 1}, 0);
    CGameCommand* b =
        m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 2, .targetId = -1, .hitPoints = 1}, 0);
    ASSERT_EQ(m.NextCommand(), a);
    // a has already been taken from the queue; deferring puts it back at the front, so it runs
    // again before b.
    m.DeferCommand(a);
    // Something made while a waits lines up behind b.
    CGameCommand* c =
        m.Build(UnitOrderView{.kind = OrderKind::Move, .extraId = -1, .unitId = 3, .targetId = -1, .hitPoints = 1}, 0);
    // c was made after the defer and still comes after b, so the deferred record only jumps ahead
    // of what was already waiting.
    EXPECT_EQ(m.NextCommand(), a);
    m.ReleaseDispatched(a);
    EXPECT_EQ(m.NextCommand(), b);
    m.ReleaseDispatched(b);
    EXPECT_EQ(m.NextCommand(), c);
    m.ReleaseDispatched(c);
    EXPECT_EQ(m.NextCommand(), nullptr);
}

TEST(CommandManager, ClearQueueFreesWhatWaits) {
    CGameCommandManager m;
    // No session has begun, so every record is queued locally, whatever the flag.
    for (int i = 0; i < 10; ++i) m.Build(UnitKilledView{.victimId = i, .killerId = -1}, 0);
    EXPECT_EQ(m.QueueSize(), 10u);
    m.ClearQueue();
    EXPECT_EQ(m.QueueSize(), 0u);
    // Sixteen free means that all ten queued records went back to the pool.
    EXPECT_EQ(m.Pool(CMD_UNIT_KILLED).FreeCount(), 16u);
    EXPECT_EQ(m.NextCommand(), nullptr);
}

TEST(CommandManager, BeginSessionEmptiesTheFramesWhenPacking) {
    CGameCommandManager m;
    float clock = 0;
    // The first argument 1 runs online, so records built with the send flag pack into frames
    // instead of the queue.
    m.BeginSession(1, &clock, 0, 0, TwoTeams());
    // Each player event is 4 bytes; three hundred of them overflow frame 0 and move the current
    // frame to 1.
    for (int i = 0; i < 300; ++i) m.Build(PlayerEventView{.kind = 1, .slot = 1}, 1);
    ASSERT_EQ(m.CurrentFrameIndex(), 1);
    // Beginning again resets the current frame to 0 and empties it.
    m.BeginSession(1, &clock, 0, 0, TwoTeams());
    EXPECT_EQ(m.CurrentFrameIndex(), 0);
    EXPECT_EQ(m.Frame(0).Count(), 0);
    // Frame 1 still holds 8 bytes, the two 4-byte records that spilled into it.
    EXPECT_EQ(m.Frame(1).Used(), 8);
    // Online, a record made without the send flag runs only here.
    CGameCommand* local = m.Build(MapAlertView{.unitId = 1, .alert = MapAlertFields::At({1, 0, 1}, 0)}, 0);
    ASSERT_NE(local, nullptr);
    // Frame 0 stays empty because the alert went to the local queue instead.
    EXPECT_EQ(m.Frame(0).Count(), 0);
    EXPECT_EQ(m.NextCommand(), local);
    m.ReleaseDispatched(local);
}
