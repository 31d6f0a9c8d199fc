// The match as the client composes it: its own services, one rule per
// record type, and the rules' effects on the sample map's world.
#include "match/Match.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/core/Random.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/LinkEffect.h"
#include "engine/render/Camera.h"
#include "match/MatchChecksum.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "platform/CrtRandom.h"
#include "tests/fixtures/TestMatch.h"
#include "tools/HeadlessGameData.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "world/MapAreaSet.h"
#include "world/MapScenario.h"
#include "world/MapWater.h"
#include "world/NamedArea.h"
#include "world/PathFinder.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WalkGrid.h"
#include "world/Trigger.h"
#include "world/TriggerElements.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

TEST(MatchRules, EveryRecordTypeHasItsRule) {
    for (size_t type = 0; type < kMatchRules.size(); ++type) EXPECT_NE(kMatchRules[type], nullptr) << type;
}

// The random state is the match's: two matches of the client's composition
// ticking in turn in one process each draw the sequence it draws alone, and
// hold the world it holds alone.
TEST(Match, TwoMatchesTickingInTurnEachDrawWhatItDrawsAlone) {
    // Filled once, as the client fills it at start-up, not by whichever match rolls first.
    InitPercentTable();
    constexpr uint32_t kSeed = 5;
    constexpr float kStep = 1.0f / 15;
    constexpr int kSteps = 150;
    struct Turn {
        uint32_t random;
        uint64_t world;
        bool operator==(const Turn&) const = default;
    };
    // Machine 0 of each match draws on from the thread's generator as it is built.
    auto fight = [](CWorldHarness& h) {
        std::vector<int32_t> red, blue;
        h.SpawnArmies(6, &red, &blue);
        h.OrderArmies(red, blue);
    };
    auto turn = [&](CWorldHarness& h) {
        h.Step(kStep);
        CMatchChecksum sum;
        sum.Compute(*h.machine(0).match);
        return Turn{sum.Random(), sum.World()};
    };
    // The game folder's data, made once: the three matches are built alike on it.
    CWorldHarness data;
    ASSERT_TRUE(data.ok()) << data.Error();
    platform::CrtSrand(kSeed);
    CWorldHarness alone(CWorldHarness::SharingData{data});
    ASSERT_TRUE(alone.ok()) << alone.Error();
    fight(alone);
    std::vector<Turn> expected;
    for (int i = 0; i < kSteps; ++i) expected.push_back(turn(alone));
    ASSERT_NE(expected.front().random, expected.back().random) << "the fight drew nothing";

    platform::CrtSrand(kSeed);
    CWorldHarness a(CWorldHarness::SharingData{data});
    platform::CrtSrand(kSeed);
    CWorldHarness b(CWorldHarness::SharingData{data});
    ASSERT_TRUE(a.ok() && b.ok()) << a.Error() << b.Error();
    fight(a);
    fight(b);
    for (int i = 0; i < kSteps; ++i) {
        const Turn first = turn(a), second = turn(b);
        ASSERT_EQ(first, expected[static_cast<size_t>(i)]) << "turn " << i;
        ASSERT_EQ(second, expected[static_cast<size_t>(i)]) << "turn " << i;
    }
}

// Two matches in one process share the effect manager: a beam finds its ends
// in the world of the match that made it, whichever match was bound or
// stepped last, and none outlives its match's reset.
TEST(Match, LinkEffectsFindTheirEndsInTheirOwnMatchAndGoWithIt) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t a = h.SpawnUnit("Creep", {150, 0, 160}, 0, 0);
    const int32_t b = h.SpawnUnit("Creep", {200, 0, 160}, 1, 1);
    CEffectManager& effects = h.Folder().world.effects;
    CMatch& first = *h.machine(0).match;
    CMatch& second = *h.machine(1).match;
    // The far end is gone from the second match's world only.
    h.machine(1).map->objects.UnregisterObject(h.Object(1, b));
    // The first match's unit shows the beam, as a channelled skill's owner does.
    CLinkEffect* link = effects.CreateLinkEffect(first.Lookup(), a, b, nullptr, 0);
    ASSERT_NE(link, nullptr);
    h.Object(0, a)->ExtraEffects().push_back(link);
    CLinkEffect* other = effects.CreateLinkEffect(second.Lookup(), a, a, nullptr, 0);
    ASSERT_NE(other, nullptr);
    // The other match steps, and is bound, last.
    h.Step(0.05f);
    EXPECT_EQ(link->Update(0.1f), 1) << "its ends stand in its own match's world";
    EXPECT_EQ(effects.LinkCount(first.Lookup()), 1u);
    EXPECT_EQ(effects.LinkCount(second.Lookup()), 1u);

    first.Reset();
    EXPECT_EQ(effects.LinkCount(first.Lookup()), 0u);
    EXPECT_TRUE(h.Object(0, a)->ExtraEffects().empty()) << "its holder let go of it";
    EXPECT_EQ(effects.LinkCount(second.Lookup()), 1u) << "the other match's beam stays";
    second.Close();
    EXPECT_EQ(effects.LinkCount(second.Lookup()), 0u);
}

TEST(Match, ALinkEffectEndsOnceAnEndLeavesTheWorld) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t a = h.SpawnUnit("Creep", {150, 0, 160}, 0, 0);
    const int32_t b = h.SpawnUnit("Creep", {200, 0, 160}, 1, 1);
    CEffectManager& effects = h.Folder().world.effects;
    CLinkEffect* link = effects.CreateLinkEffect(h.machine(0).match->Lookup(), a, b, nullptr, 0);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Update(0.1f), 1);
    h.machine(0).map->objects.UnregisterObject(h.Object(0, b));
    EXPECT_EQ(link->Update(0.1f), 0) << "its far end left the world";
    effects.ReleaseEffect(link);
}

TEST(Match, AKilledUnitDiesThroughItsDeathOrderAndLeavesTheWorld) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t killer = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    const int32_t victim = h.SpawnUnit("Creep", {200, 0, 160}, 5, 1);
    h.machine(0).commands->Build(UnitKilledView{.victimId = victim, .killerId = killer}, 1);
    h.Step(0.05f);
    CUnit* v = h.Unit(0, victim);
    ASSERT_NE(v, nullptr) << "the body stays while it falls";
    EXPECT_EQ(v->alive, 0);
    EXPECT_FLOAT_EQ(v->hitPoints, 0.0f);
    EXPECT_EQ(v->order.kind, OrderKind::Death) << "the death order, not idle";
    h.RunUntil(30, 0.05f, [&] { return h.Object(0, victim) == nullptr; });
    EXPECT_EQ(h.Object(0, victim), nullptr) << "removed once its death and corpse are done";
}

TEST(Match, TheSampleCreepsPayTheirKillersPlayerGoldAndAKillOnEveryMachine) {
    for (const char* record : {"Creep", "Stone Thrower"}) {
        SCOPED_TRACE(record);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const CNamedArea* start = h.machine(0).map->areas.TeamArea(0);
        ASSERT_NE(start, nullptr);
        const int32_t team = h.machine(0).map->objects.ownerTeam[0];
        const int32_t hero = h.SpawnHero("Knight", 0);
        ASSERT_GE(hero, 0);
        const platform::Vec3 at = h.Unit(0, hero)->position + platform::Vec3{30, 0, 0};
        const int32_t creep = h.SpawnUnit(record, at, 12, team ? 0 : 1);
        ASSERT_GE(creep, 0);
        const int32_t goldBefore = h.machine(0).session->slots[0].gold;
        h.machine(0).commands->Build(UnitKilledView{.victimId = creep, .killerId = hero}, 1);
        h.RunUntil(1, 0.05f, [] { return false; });
        for (int m = 0; m < 2; ++m) {
            const CPlayerSlot& killer = h.machine(m).session->slots[0];
            EXPECT_EQ(killer.gold - goldBefore, 30) << "machine " << m;
            EXPECT_EQ(killer.unitKills, 1) << "machine " << m;
        }
    }
}

// Every machine begins the session; the draw's gold reaches each player's
// slot once, whoever hosts (the harness's host is machine 0).
TEST(Match, ARandomHerosGoldIsPaidOnceOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    std::array<std::array<int32_t, 2>, 2> before{};
    for (size_t m = 0; m < 2; ++m)
        for (size_t s = 0; s < 2; ++s) {
            h.machine(static_cast<int>(m)).session->slots[s].randomHero = 1;
            before[m][s] = h.machine(static_cast<int>(m)).session->slots[s].gold;
        }
    for (int m = 0; m < 2; ++m) {
        EXPECT_FALSE(h.machine(m).match->BeginSession()) << "nobody left, machine " << m;
    }
    for (int i = 0; i < 4; ++i) h.Step(0.05f);
    for (size_t m = 0; m < 2; ++m)
        for (size_t s = 0; s < 2; ++s)
            EXPECT_EQ(h.machine(static_cast<int>(m)).session->slots[s].gold - before[m][s], CMatch::kRandomHeroGold)
                << "machine " << m << ", slot " << s;
}

TEST(Match, EachMatchRunsItsOwnShopRestockClocksOnThePlayersTime) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    auto* elixir = static_cast<CItemData*>(g_pGameDataRegistry->FindRecord(CAT_ITEM, NameHash("Elixir")));
    ASSERT_NE(elixir, nullptr);
    // The record is the process's own: its restock time is put back after.
    const uint32_t restockBits = elixir->itemWord6;
    elixir->itemWord6 = std::bit_cast<uint32_t>(5.0f);
    for (int m = 0; m < 2; ++m) h.machine(m).match->Shop().categories.assign(1, {elixir});
    CShopRestock& first = h.machine(0).match->Shop().restock;
    CShopRestock& second = h.machine(1).match->Shop().restock;
    h.Step(1.0f);
    EXPECT_FLOAT_EQ(first.Elapsed(*elixir), 1.0f);
    // What one match's script gives is that match's alone.
    first.Finish(*elixir);
    EXPECT_TRUE(first.Ready(*elixir));
    EXPECT_FALSE(second.Ready(*elixir));
    EXPECT_FLOAT_EQ(second.Elapsed(*elixir), 1.0f);
    // Paused, the match's clock stands and the player's runs on.
    CMatch& paused = *h.machine(1).match;
    const float clock = paused.World().gameClock;
    paused.SetPaused(true);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(paused.Tick(1.0f, 1.0f, {}), 1);
    EXPECT_EQ(paused.World().gameClock, clock);
    EXPECT_TRUE(second.Ready(*elixir));
    // A new match starts its clocks over.
    h.machine(0).match->Reset();
    EXPECT_FLOAT_EQ(first.Elapsed(*elixir), 0.0f);
    EXPECT_FALSE(first.Ready(*elixir));
    elixir->itemWord6 = restockBits;
}

TEST(Match, ADeadHeroRevivesAtItsStartAfterItsRevivalTime) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const CNamedArea* start = h.machine(0).map->areas.TeamArea(0);
    ASSERT_NE(start, nullptr);
    CWorldObjectManager& world = h.machine(0).map->objects;
    world.slotOccupied[0] = true;
    // Slot 0's hero (with the stats of a fight: the sample record has none).
    const int32_t hero = h.SpawnUnit("Knight", start->centre, 0, world.ownerTeam[0], 500);
    const int32_t killer = h.SpawnUnit("Knight", {250, 0, 250}, 1, world.ownerTeam[0] ? 0 : 1);
    ASSERT_GE(hero, 0);
    CUnit* k = h.Unit(0, hero);
    ASSERT_NE(k->unitFlags & UF_HERO, 0u) << "the sample Knight is a hero";
    k->TeleportTo({250, 0, 280});
    ASSERT_GT(DistanceXZ(k->position, start->centre), 60.0f);
    const float fullHp = k->GetStat(STAT_MAX_HP);
    ASSERT_GT(fullHp, 0.0f);

    h.machine(0).commands->Build(UnitKilledView{.victimId = hero, .killerId = killer}, 1);
    h.Step(0.05f);
    ASSERT_EQ(k->alive, 0);
    EXPECT_GT(k->revivalTime, 0.0f) << "a player's hero waits to revive";
    EXPECT_EQ(h.machine(0).session->slots[0].deaths, 1);
    h.RunUntil(60, 0.05f, [&] { return k->alive != 0; });
    ASSERT_EQ(k->alive, 1) << "the hero came back";
    EXPECT_FLOAT_EQ(k->hitPoints, fullHp) << "in full health";
    EXPECT_LT(DistanceXZ(k->position, start->centre), 60.0f) << "at its own start, not where it fell";
    EXPECT_EQ(h.Emitted(0)[CMD_HERO_REVIVE], 1);
}

// A hero killed by the map's trigger (its kill action) on either side: it
// falls through its death order and comes back at its start like any other
// dead hero of a player.
struct TriggerKillCase {
    int32_t slot;
    const char* hero;
};

class TriggerKill : public ::testing::TestWithParam<TriggerKillCase> {};

TEST_P(TriggerKill, AHeroKilledByATriggerFallsAndRevivesAtItsStart) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t heroId = h.SpawnHero(GetParam().hero, GetParam().slot);
    ASSERT_EQ(heroId, GetParam().slot);
    CUnit* hero = h.Unit(0, heroId);
    const CNamedArea* start = h.machine(0).map->areas.TeamArea(GetParam().slot);
    ASSERT_NE(start, nullptr);
    hero->TeleportTo(start->centre + platform::Vec3(90, 0, 90));
    const float fullHp = hero->GetStat(STAT_MAX_HP);

    auto trigger = std::make_unique<CTrigger>();
    trigger->SetName("Doom");
    auto kill = std::make_unique<CObjectAction>(12);
    kill->objectId = static_cast<uint32_t>(heroId);
    trigger->AddAction(std::move(kill));
    h.machine(0).map->scenario.Triggers().push_back(std::move(trigger));
    h.PlayScenario();
    h.Step(0.05f);
    ASSERT_EQ(hero->alive, 0);
    EXPECT_EQ(hero->order.kind, OrderKind::Death) << "the death order, not idle";
    EXPECT_GT(hero->revivalTime, 0.0f) << "a player's hero waits to revive";
    h.RunUntil(10, 0.05f, [&] {
        return hero->order.kind == OrderKind::Death && hero->order.subKind == OrderSubKind::WaitingForRevival;
    });
    EXPECT_EQ(hero->order.subKind, OrderSubKind::WaitingForRevival) << "it fell and waits";
    EXPECT_EQ(h.Object(0, heroId), hero) << "a dead hero stays in the world";

    h.RunUntil(60, 0.05f, [&] { return hero->alive != 0; });
    ASSERT_EQ(hero->alive, 1) << "the hero came back";
    EXPECT_FLOAT_EQ(hero->hitPoints, fullHp);
    EXPECT_LT(DistanceXZ(hero->position, start->centre), 60.0f) << "at its own start";
    EXPECT_EQ(h.Emitted(0)[CMD_HERO_REVIVE], 1);
}

INSTANTIATE_TEST_SUITE_P(BothSides, TriggerKill,
                         ::testing::Values(TriggerKillCase{0, "Knight"}, TriggerKillCase{6, "Dawn Hunter"}),
                         [](const ::testing::TestParamInfo<TriggerKillCase>& info) {
                             return "Slot" + std::to_string(info.param.slot);
                         });

TEST(Match, AFallingBuildingShakesTheCameraNearIt) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CWorldObject* building = nullptr;
    for (CWorldObject* o : h.machine(0).map->objects.Objects())
        if (o->alive && (o->flags & WO_BUILDING)) building = o;
    ASSERT_NE(building, nullptr) << "the sample map has buildings";
    const platform::Vec3 at = building->position;
    CMatch& match = *h.machine(0).match;
    h.machine(0).commands->Build(UnitKilledView{.victimId = building->id, .killerId = -1}, 1);
    h.RunUntil(5, 0.05f, [&] { return match.Shakes().Count() > 0; });
    ASSERT_EQ(match.Shakes().Count(), 1u) << "its fall is a shake source of the match";
    const CMovingPointList::Source& shake = *match.Shakes().Sources().front();
    EXPECT_FLOAT_EQ(shake.timeLeft, 1.0f) << "a second of shaking";
    EXPECT_FLOAT_EQ(shake.range, 200.0f);
    EXPECT_FLOAT_EQ(shake.strength, 0.8f);

    CPlayCamera camera;
    camera.SetLookAt({at.x, at.y + 300, at.z - 200}, at, 0.785398f);
    const platform::Vec3 before = camera.eye;
    match.Shakes().Update(camera, 0.016f);
    EXPECT_NEAR(camera.eye.y - before.y, 0.8f, 1e-4f) << "the camera looking at the fall jumps by the whole strength";
    // A new match starts without the last one's shakes.
    ASSERT_EQ(match.Start(), 1);
    EXPECT_EQ(match.Shakes().Count(), 0u);
}

namespace {

// How many events of a kind a machine's records reported, and for which object.
int CountEvents(CWorldHarness& h, MatchEventKind kind, int32_t object = -2) {
    int n = 0;
    for (const MatchEvent& e : h.machine(0).scenario.events) n += e.kind == kind && (object == -2 || e.object == object);
    return n;
}

}  // namespace

TEST(Match, RewardsReportALevelGainedAndTheLocalPlayersGold) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CWorldObjectManager& world = h.machine(0).map->objects;
    world.SetLocalSlot(0);
    const int32_t hero = h.SpawnUnit("Knight", {100, 0, 100}, 0, world.ownerTeam[0], 500);
    ASSERT_GE(hero, 0);
    CUnit* k = h.Unit(0, hero);
    const int32_t level = k->level;
    CGameCommandManager& commands = *h.machine(0).commands;
    struct Case {
        const char* what;
        int32_t experience;
        int levelUps;
    };
    const Case cases[] = {
        {"short of the next level", 1, 0},
        {"the rest of the way", k->GetExperienceForLevel(level + 1) - static_cast<int32_t>(k->experience) - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = CountEvents(h, MatchEventKind::LevelUp, hero);
        commands.Build(GrantRewardView{.kind = 0, .id = hero, .amount = c.experience}, 0);
        h.Step(0.05f);
        EXPECT_EQ(CountEvents(h, MatchEventKind::LevelUp, hero) - before, c.levelUps);
    }
    EXPECT_GT(k->level, level);
    // Gold of the local player redraws its shop page, alone or in a group; another's does not.
    const int32_t group[3] = {3, 0, 4};
    const int redrawn = CountEvents(h, MatchEventKind::ShopPageRefresh);
    commands.Build(GrantRewardView{.kind = 1, .id = 5, .amount = 100}, 0);
    commands.Build(GrantRewardView{.kind = 1, .amount = 100}, 0);
    commands.Build(GrantRewardGroupView{.kind = 1, .amount = 50}.WithIds(group), 0);
    h.Step(0.05f);
    EXPECT_EQ(CountEvents(h, MatchEventKind::ShopPageRefresh) - redrawn, 2);
    // The amount is an unsigned 16-bit field: a large purse arrives whole, alone or in a group.
    const CPlayerSlot& local = h.machine(0).session->slots[0];
    const int32_t gold = local.gold;
    const int32_t alone[1] = {0};
    commands.Build(GrantRewardView{.kind = 1, .id = 0, .amount = 40000}, 0);
    commands.Build(GrantRewardGroupView{.kind = 1, .amount = 65535}.WithIds(std::span(group)), 0);
    commands.Build(GrantRewardGroupView{.kind = 1, .amount = 33000}.WithIds(std::span(alone)), 0);
    h.Step(0.05f);
    EXPECT_EQ(local.gold - gold, 40000 + 65535 + 33000);
}
