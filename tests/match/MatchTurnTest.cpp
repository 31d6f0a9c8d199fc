// The match's turn: one order of its phases for every way a match is played
// (the client, the harness's machines, a replay), the frames between
// machines exchanged through the turn's link, the weather the turn draws,
// the day and night it keeps and its pause, and the synced state that every
// machine holds alike while each keeps its own player's state apart.
#include "match/Match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "commands/GameCommandManager.h"
#include "match/MatchChecksum.h"
#include "match/MatchWeather.h"
#include "platform/CrtRandom.h"
#include "tests/fixtures/RecordAs.h"
#include "tests/fixtures/TestMatch.h"
#include "tools/WorldHarness.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {
using Phase = CMatch::TurnPhase;
constexpr float kTurn = 0.05f;
}  // namespace

TEST(MatchTurn, ReceivesRunsScenarioAndRecordsSendsThenMovesTheWorld) {
    // Single play: the player's order waits in the local queue for the turn.
    CWorldHarness h(1);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t unit = h.SpawnUnit("Creep", {100, 0, 100}, 0, 0);
    ASSERT_GE(unit, 0);
    ASSERT_EQ(h.Order(unit, OrderKind::Move, {160, 0, 100}, -1, OrderSubKind::Move), 1);

    CWorldHarness::Machine& m = h.machine(0);
    const CWorldObjectManager& world = m.map->objects;
    struct Seen {
        Phase phase;
        float clock;
        size_t queued;
        OrderKind order;
    };
    std::vector<Seen> phases;
    std::vector<Phase> orderRanIn;
    CMatch::TurnSeen seen;
    seen.phase = [&](Phase phase) {
        phases.push_back({phase, world.gameClock, m.commands->QueueSize(), h.Unit(0, unit)->order.kind});
    };
    seen.record = [&](const CGameCommand& record, const MatchEvents&, int ran) {
        if (record.Type() != CMD_UNIT_ORDER || !ran) return;
        orderRanIn.push_back(phases.back().phase);
    };
    const float clock = world.gameClock;
    ASSERT_EQ(m.match->Tick(kTurn, kTurn, seen), 1);

    const std::vector<Phase> order = {Phase::Receive, Phase::Scenario, Phase::Records, Phase::Send, Phase::World};
    ASSERT_EQ(phases.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(phases[i].phase, order[i]) << i;
    // The records have run by the send: the unit walks from then on.
    EXPECT_GT(phases[1].queued, 0u);
    EXPECT_EQ(phases[3].queued, 0u);
    EXPECT_EQ(orderRanIn, std::vector<Phase>{Phase::Records});
    EXPECT_NE(phases[2].order, OrderKind::Move);
    EXPECT_EQ(phases[3].order, OrderKind::Move);
    // The world moves last: the clock stands through the other phases.
    for (const Seen& s : phases) EXPECT_EQ(s.clock, clock);
    EXPECT_FLOAT_EQ(world.gameClock, clock + kTurn);
    for (int i = 0; i < 10; ++i) h.Step(kTurn);
    EXPECT_GT(h.Unit(0, unit)->position.x, 100.0f);
}

TEST(MatchTurn, EveryMachineRunsWhatEveryMachineSent) {
    CWorldHarness h(3);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    // Each player orders a unit of their own between two turns; the turn's
    // link brings every machine the three orders.
    std::vector<int32_t> units;
    for (int32_t owner = 0; owner < 3; ++owner) {
        units.push_back(h.SpawnUnit("Creep", {60.0f + 40.0f * static_cast<float>(owner), 0, 100}, owner, 0));
        ASSERT_GE(units.back(), 0);
    }
    for (int32_t owner = 0; owner < 3; ++owner)
        ASSERT_EQ(h.Order(units[static_cast<size_t>(owner)], OrderKind::Move, {200, 0, 160}, -1, OrderSubKind::Move),
                  1);
    h.Step(kTurn);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.machine(i).dispatched[CMD_UNIT_ORDER], 3) << i;
        for (int32_t id : units)
            EXPECT_EQ(h.Unit(i, id)->order.kind, OrderKind::Move) << "machine " << i << " unit " << id;
    }
    EXPECT_EQ(h.Divergence(), "");
}

TEST(MatchWeather, TheDrawAtEachPeriodsEndSendsAChangeThatTurnsOnlyWhenItRuns) {
    TestMatch test;
    CGameCommandManager& commands = test.commands;
    commands.BeginSession(0, &test.map.objects.gameClock, 0, 0, {});
    auto sent = [&] {
        std::vector<int> states;
        while (CGameCommand* r = commands.NextCommand()) {
            EXPECT_EQ(r->Type(), CMD_PLAYER_EVENT);
            const PlayerEventView event = RecordAs<PlayerEventView>(*r);
            EXPECT_EQ(event.kind, CMatchWeather::kEventKind);
            states.push_back(event.slot);
            commands.FreeCommand(r);
        }
        return states;
    };
    platform::CCrtRandom random;
    // No chance at all, or no period: never a change.
    CMatchWeather never, noPeriod;
    never.Init(0, 0, 30);
    noPeriod.Init(100, 100, 0);
    EXPECT_FALSE(never.Active());
    EXPECT_FALSE(noPeriod.Active());
    for (int i = 0; i < 100; ++i) {
        never.Draw(1.0f, commands, random);
        noPeriod.Draw(5.0f, commands, random);
    }
    EXPECT_TRUE(sent().empty());
    CMatchWeather weather;
    weather.Init(100, 0, 10);
    weather.Draw(10, commands, random);  // exactly the period: not past it
    EXPECT_TRUE(sent().empty());
    weather.Draw(0.5f, commands, random);
    EXPECT_EQ(sent(), std::vector<int>{CMatchWeather::kVariantA});
    EXPECT_EQ(weather.State(), CMatchWeather::kOff) << "not applied where it was decided";
    weather.SetState(CMatchWeather::kVariantA);
    // Weather that is on always turns off at the next period's end, whatever the chances.
    weather.Draw(10.5f, commands, random);
    EXPECT_EQ(sent(), std::vector<int>{CMatchWeather::kOff});
    // Chance A 0 and chance B 100 gives the second variant.
    CMatchWeather snowy;
    snowy.Init(0, 100, 1);
    snowy.Draw(1.5f, commands, random);
    EXPECT_EQ(sent(), std::vector<int>{CMatchWeather::kVariantB});
}

TEST(MatchWeather, TheHostDrawsAndEveryMachineTurnsWhenTheRecordRuns) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    h.PlayScenario();
    for (int i = 0; i < 2; ++i) {
        // The map's own weather, as the match was built with it.
        EXPECT_TRUE(h.machine(i).match->Weather().Active()) << i;
        h.machine(i).match->Weather().Init(100, 0, 1);
    }
    h.RunUntil(3, kTurn, [&] { return h.machine(1).match->Weather().State() == CMatchWeather::kVariantA; });
    for (int i = 0; i < 2; ++i) EXPECT_EQ(h.machine(i).match->Weather().State(), CMatchWeather::kVariantA) << i;
    // One draw, the host's: the other machine only follows.
    EXPECT_GE(h.Emitted(0)[CMD_PLAYER_EVENT], 1);
    EXPECT_EQ(h.Emitted(1)[CMD_PLAYER_EVENT], 0);
    EXPECT_EQ(h.Divergence(), "");
}

TEST(MatchDayNight, TheHostTurnsDayAndNightAndAPauseRecordHoldsEveryMachinesClock) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    CMatch& host = *h.machine(0).match;
    CMatch& guest = *h.machine(1).match;
    auto decided = [&](int i) {
        std::vector<ChecksumField> fields = CMatchChecksum::DecidedFields(*h.machine(i).match);
        return fields;
    };
    // What the records decide changed in this field first (and, the world
    // being staged, nowhere before it).
    auto firstChange = [](const std::vector<ChecksumField>& before, const std::vector<ChecksumField>& after) {
        const std::string difference = CMatchChecksum::FirstDifference(before, after);
        return difference.substr(0, difference.find(' '));
    };
    ASSERT_TRUE(guest.DayNight().Day());
    // A whole phase of day, then the host's record turns every machine to
    // night, and a phase later back to day.
    constexpr float kStep = 5.0f;
    for (const bool day : {false, true}) {
        const std::vector<ChecksumField> before = decided(1);
        const float start = h.machine(1).clock;
        h.RunUntil(2 * CMatchDayNight::kPeriod, kStep, [&] { return guest.DayNight().Day() == day; });
        EXPECT_GE(h.machine(1).clock - start, CMatchDayNight::kPeriod) << day;
        EXPECT_LE(h.machine(1).clock - start, CMatchDayNight::kPeriod + 2 * kStep) << day;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(h.machine(i).match->DayNight().Day(), day) << i;
            EXPECT_EQ(h.machine(i).map->objects.day, day ? 1u : 0u) << "units see by the other light " << i;
            EXPECT_LT(h.machine(i).match->DayNight().Elapsed(), 2 * kStep) << "a new phase " << i;
        }
        EXPECT_EQ(firstChange(before, decided(1)), "day");
    }
    EXPECT_EQ(h.Emitted(0)[CMD_PLAYER_EVENT], 2);
    EXPECT_EQ(h.Emitted(1)[CMD_PLAYER_EVENT], 0) << "the guest only follows";

    // The guest's player pauses: every machine's match time stands on the
    // same turn, while the day goes on by the players' own clocks; then resumes.
    for (const bool pause : {true, false}) {
        const std::vector<ChecksumField> before = decided(0);
        ASSERT_NE(h.machine(1).commands->Build(GameEventView{.kind = 7, .value1 = 1, .value2 = pause ? 0 : 1}, 1),
                  nullptr);
        h.RunUntil(1.0f, kTurn, [&] { return host.Paused() == pause && guest.Paused() == pause; });
        ASSERT_EQ(host.Paused(), pause);
        ASSERT_EQ(guest.Paused(), pause);
        EXPECT_EQ(firstChange(before, decided(0)), "paused");
        const float clock = guest.World().gameClock;
        const float hour = guest.DayNight().Elapsed();
        for (int i = 0; i < 4; ++i) h.Step(1.0f);
        EXPECT_EQ(guest.World().gameClock == clock, pause);
        EXPECT_GT(guest.DayNight().Elapsed(), hour);
    }
    EXPECT_EQ(h.Divergence(), "");
}

TEST(SyncedState, TwoMachinesStayEqualWhileOnePlayerQueuesOrdersOnItsOwn) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    // Slot 1 plays on machine 1: its walk and the two stops queued after it
    // stay on that machine until each becomes the unit's order.
    const int32_t unit = h.SpawnUnit("Creep", {60, 0, 100}, 1, 1);
    ASSERT_GE(unit, 0);
    const platform::Vec3 last(100, 0, 160);
    CUnit* own = h.Unit(1, unit);
    ASSERT_EQ(own->IssueOrder(OrderKind::Move, {100, 0, 100}, -1, nullptr, OrderSubKind::Move), 1);
    own->QueueOrder(OrderKind::Move, OrderSubKind::Move, -1, {140, 0, 100}, 0);
    own->QueueOrder(OrderKind::Move, OrderSubKind::Move, -1, last, 0);
    EXPECT_TRUE(h.Unit(0, unit)->queuedOrders.Empty());
    EXPECT_FALSE(own->queuedOrders.Empty());
    // A player's queued orders are the owner's machine's alone: the synced
    // world is the same on both machines.
    CMatchChecksum sums[2];
    for (int i = 0; i < 2; ++i) {
        sums[i].Compute(*h.machine(i).match);
    }
    EXPECT_TRUE(sums[0].SameWorld(sums[1]));
    for (int i = 0; i < 200; ++i) h.Step(kTurn);
    EXPECT_GT(h.Unit(0, unit)->position.x, 70.0f) << "the walk ran on both machines";
    EXPECT_EQ(h.Unit(0, unit)->position.x, h.Unit(1, unit)->position.x);
    EXPECT_EQ(h.Divergence(), "");
}
