// The sample map's triggers and lords, and the sample tutorial, played
// headless through the world harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "platform/CodePage.h"
#include "platform/CrtRandom.h"
#include "tests/fixtures/RecordAs.h"
#include "tools/WorldHarness.h"
#include "tests/world/TestScriptHost.h"
#include "tools/SampleMap.h"
#include "match/Match.h"
#include "world/GameDataRegistry.h"
#include "world/ItemObject.h"
#include "world/MapScenario.h"
#include "world/ScriptManager.h"
#include "world/SkillInstance.h"
#include "world/TriggerElements.h"
#include "world/PathFinder.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WalkGrid.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

auto Never = [] { return false; };

float DistanceXZ(const platform::Vec3& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// The local player's hero, object 0 as in a match, far from the camp: the
// map's alerts name it.
void StageLocalHero(CWorldHarness& h) {
    ASSERT_EQ(h.SpawnUnit("Knight", {10, 0, 10}, 0, 0, 300, 30, 40, 20, 0), 0);
}

// The live units of the hostile creeps' owner, spawned ones (ids from the spawn base) or all.
std::vector<CUnit*> Creeps(CWorldHarness& h, bool spawnedOnly) {
    std::vector<CUnit*> out;
    for (CWorldObject* o : h.machine(0).map->objects.Objects())
        if (o->IsUnit() && o->alive && o->owner == kOwnerHostileNeutral &&
            (!spawnedOnly || o->id >= static_cast<int32_t>(CWorldObjectManager::kSpawnIdBase)))
            out.push_back(static_cast<CUnit*>(o));
    return out;
}

TEST(ScenarioHarness, TheCreepCampComesOnTimeAndAgainOnceCleared) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    StageLocalHero(h);
    h.PlayScenario();
    h.RunUntil(59.5f, 0.1f, Never);
    EXPECT_TRUE(Creeps(h, true).empty());
    EXPECT_TRUE(h.machine(0).scenario.chat.empty());

    h.RunUntil(1.0f, 0.1f, Never);
    std::vector<CUnit*> wave = Creeps(h, true);
    ASSERT_EQ(wave.size(), 2u);
    std::vector<int32_t> ids;
    for (CUnit* u : wave) {
        ids.push_back(u->id);
        EXPECT_EQ(u->recordName, "Creep");
        EXPECT_LT(DistanceXZ(u->position, 170, 125), 40.0f) << "at the camp";
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{20000, 20001})) << "consecutive ids from the spawn base";
    const CWorldHarness::ScenarioView& view = h.machine(0).scenario;
    ASSERT_EQ(view.chat.size(), 1u);
    EXPECT_EQ(view.chat[0], "Creeps gather at the camp.");
    EXPECT_EQ(view.mapAlerts, 1);

    // The camp cleared before the respawn's first check: it is filled again.
    for (CUnit* u : Creeps(h, false)) u->Die();
    h.RunUntil(30.0f, 0.1f, Never);
    std::vector<CUnit*> again = Creeps(h, true);
    ASSERT_EQ(again.size(), 2u);
    for (CUnit* u : again) {
        EXPECT_GE(u->id, 20002);
        EXPECT_LT(DistanceXZ(u->position, 170, 125), 40.0f);
    }
    // Not cleared at the next check: nothing more comes, the wave came once.
    h.RunUntil(90.0f, 0.1f, Never);
    EXPECT_EQ(Creeps(h, true).size(), 2u);
}

// The map's triggers and lords reach the world, its areas and the command
// manager through the match that steps them: the camp's first wave and the
// lords' announcement come on time.
TEST(ScenarioHarness, TheScenarioRunsInTheMatchThatStepsIt) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CMatch& match = *h.machine(0).match;
    CGameCommandManager& commands = *h.machine(0).commands;
    auto queued = [&] {
        std::vector<std::vector<uint8_t>> out;
        while (CGameCommand* r = commands.NextCommand()) {
            out.emplace_back(r->Bytes(), r->Bytes() + r->Size());
            commands.ReleaseDispatched(r);
        }
        return out;
    };
    for (int i = 0; i < 595; ++i) match.StepScenario(0.1f);
    EXPECT_TRUE(queued().empty()) << "nothing before the camp's time";
    for (int i = 0; i < 10; ++i) match.StepScenario(0.1f);
    std::vector<std::vector<uint8_t>> wave = queued();
    std::vector<uint8_t> types;
    for (const auto& r : wave) types.push_back(r[0]);
    // The wave removes its trigger as it comes: it comes once.
    ASSERT_EQ(types, (std::vector<uint8_t>{CMD_SPAWN_UNIT, CMD_TRIGGER_CONTROL, CMD_MAP_ALERT, CMD_CHAT}));
    const SpawnUnitView spawn = RecordAs<SpawnUnitView>(wave[0].data());
    EXPECT_EQ(spawn.count, 2u);
    EXPECT_LT(DistanceXZ(spawn.point, 170, 125), 1.0f) << "at the camp";
    EXPECT_EQ(RecordAs<ChatView>(wave[3].data()).text, "Creeps gather at the camp.");

    match.World().gameClock = kSampleLordTime;
    match.StepScenario(0.1f);
    types.clear();
    for (const auto& r : queued()) types.push_back(r[0]);
    // The lord time's own triggers run first (their spawns and a trigger
    // control), then the lords are announced.
    EXPECT_EQ(types, (std::vector<uint8_t>{CMD_SPAWN_UNIT, CMD_SPAWN_UNIT, CMD_TRIGGER_CONTROL, CMD_TRIGGER_CONTROL,
                                           CMD_GAME_EVENT, CMD_TRIGGER_CONTROL, CMD_GAME_EVENT, CMD_GAME_EVENT}));
}

// What the ground and the footprints made of a match: each combat object's
// height, and the walk grid's occupied cells.
std::string GroundAndFootprints(CWorldHarness& h) {
    CZEMMap& map = *h.machine(0).map;
    std::string out;
    for (CWorldObject* o : map.objects.Objects())
        if (o->IsCombatObject()) out += std::to_string(o->id) + " y " + std::to_string(o->position.y) + "\n";
    const CWalkGrid& grid = map.terrain.PathFinder().walkGrid();
    int occupied = 0;
    for (int32_t z = 0; z < grid.height(); ++z)
        for (int32_t x = 0; x < grid.width(); ++x)
            if (grid.Cell(x, z) & 0x10u) ++occupied;
    return out + "occupied " + std::to_string(occupied);
}

// A whole turn reaches its services through the match: the camp's wave, its
// spawn record's rule, the creeps' ground and footprints. Two matches made
// alike, ticked one after the other, play exactly alike on the same draws.
TEST(ScenarioHarness, TwoMatchesMadeAlikePlayAlikeOnTheirOwnGround) {
    CWorldHarness data;
    ASSERT_TRUE(data.ok()) << data.Error();
    // Two matches made alike on the same draws.
    platform::CrtSrand(3);
    CWorldHarness first(CWorldHarness::SharingData{data});
    StageLocalHero(first);
    platform::CrtSrand(3);
    CWorldHarness alone(CWorldHarness::SharingData{data});
    StageLocalHero(alone);
    ASSERT_TRUE(first.ok() && alone.ok()) << alone.Error();
    auto play = [](CWorldHarness& h) {
        CMatch& match = *h.machine(0).match;
        match.SetLink(nullptr);
        h.PlayScenario();
        platform::CrtSrand(5);
        for (int i = 0; i < 640; ++i) ASSERT_EQ(match.Tick(0.1f), 1);
    };
    play(first);
    const std::string before = GroundAndFootprints(alone);
    play(alone);
    EXPECT_EQ(Creeps(alone, true).size(), 2u) << "the camp's wave came";
    EXPECT_EQ(alone.Snapshot(0), first.Snapshot(0));
    EXPECT_EQ(GroundAndFootprints(alone), GroundAndFootprints(first));
    EXPECT_NE(GroundAndFootprints(alone), before) << "the wave stands on the ground and marks the grid";
}

// A fallen altar stays on the map while its fall plays: it calls its
// spawn group once, not on every frame. A match that is over calls nothing.
TEST(ScenarioHarness, AnAltarThatFallsEarlyCallsItsCreepsOnceAndAFinishedMatchNone) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    StageLocalHero(h);
    h.PlayScenario();
    h.RunUntil(10.0f, 0.1f, Never);
    h.Object(0, kLordAltarIds[1])->Die();
    h.RunUntil(5.0f, 0.1f, Never);
    EXPECT_EQ(Creeps(h, true).size(), 2u);
    EXPECT_EQ(h.machine(0).dispatched[CMD_SPAWN_UNIT], 1);

    h.machine(0).match->SetGameOver(0, 1);
    h.RunUntil(60.0f, 0.1f, Never);
    EXPECT_EQ(h.machine(0).dispatched[CMD_SPAWN_UNIT], 1) << "no creep wave after the end";
    EXPECT_EQ(h.machine(0).map->objects.spawnCounter, CWorldObjectManager::kSpawnIdBase + 2);
}

TEST(ScenarioHarness, TheLordsAppearAtTheirAltarsOnTimeAndMarch) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CMapScenario& scenario = h.machine(0).map->scenario;
    h.PlayScenario();
    LordBlock& lords = scenario.Lords();
    ASSERT_FLOAT_EQ(lords.lordTime, kSampleLordTime);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(lords.entries[e].markerObjectId, kLordAltarIds[e]);
        EXPECT_EQ(lords.entries[e].lordObjectId, CMapScenario::kLordIds[e]);
        EXPECT_EQ(lords.entries[e].owner, 24 + e);
    }
    EXPECT_FLOAT_EQ(lords.entries[0].spawnPosition[0], 90.0f);
    EXPECT_FLOAT_EQ(lords.entries[1].spawnPosition[2], 250.0f);

    h.RunUntil(kSampleLordTime - 0.5f, 0.1f, Never);
    EXPECT_EQ(lords.phase, LordBlock::PHASE_WAITING);
    EXPECT_EQ(h.Object(0, 13), nullptr);
    h.RunUntil(1.0f, 0.1f, Never);
    ASSERT_EQ(lords.phase, LordBlock::PHASE_MARCHING);
    const char* const names[2] = {"로드 뱀파이어", "로드 헌터"};
    const float goals[2][2] = {{272, 272}, {48, 48}};
    for (int e = 0; e < 2; ++e) {
        CUnit* lord = h.Unit(0, CMapScenario::kLordIds[e]);
        ASSERT_NE(lord, nullptr) << e;
        EXPECT_EQ(lord->recordName, platform::Utf8ToCp949(names[e]));
        EXPECT_EQ(lord->team, e);
        EXPECT_EQ(lord->order.kind, OrderKind::Move) << "marching";
        EXPECT_LT(DistanceXZ(lord->order.point, goals[e][0], goals[e][1]), 1.0f) << "toward the other start area";
        CWorldObject* altar = h.Object(0, kLordAltarIds[e]);
        EXPECT_TRUE(altar == nullptr || !altar->alive) << "the altar gave way";
    }
    for (const char* trigger : {"LordAltarLight", "LordAltarDark", "LordTime"})
        EXPECT_EQ(scenario.FindTrigger(NameHash(trigger)), nullptr) << trigger;

    // The first march check sends each lord toward the other. They walk
    // slowly here, and the camp's creeps are gone, so that neither is
    // fighting at that time.
    for (CUnit* u : Creeps(h, false)) u->Die();
    for (int32_t id : CMapScenario::kLordIds) {
        CUnit* lord = h.Unit(0, id);
        lord->stats.base[STAT_MOVE_SPEED] = 5;
        lord->RecalcStats(STAT_MOVE_SPEED);
    }
    h.RunUntil(6.0f, 0.1f, Never);
    CUnit* vampire = h.Unit(0, 13);
    CUnit* hunter = h.Unit(0, 14);
    ASSERT_NE(vampire, nullptr);
    ASSERT_NE(hunter, nullptr);
    EXPECT_TRUE(lords.reordered[0]);
    EXPECT_TRUE(lords.reordered[1]);
    EXPECT_EQ(vampire->order.kind, OrderKind::Move);
    EXPECT_GT(DistanceXZ(vampire->position, 90, 70), 10.0f) << "the lord walked";
    EXPECT_GT(DistanceXZ(vampire->order.point, goals[0][0], goals[0][1]), 1.0f) << "now toward the hunter";

    // The Light's lord falls: the match ends for the team of the Darkness.
    vampire->Die();
    h.Step(0.1f);
    EXPECT_EQ(lords.phase, LordBlock::PHASE_ENDED);
    EXPECT_EQ(h.machine(0).scenario.winningTeam, 1);
}

// A trigger that fires at once: it spawns level-3 creeps at the camp, each
// carrying a drop of two potions, and raises a map alert, which ends it in
// the same frame as its spawn record leaves.
uint32_t AddAmbush(CMapScenario& scenario, uint32_t owner, uint32_t fixedOwner) {
    auto trigger = std::make_unique<CTrigger>();
    trigger->SetName("Ambush");
    auto spawn = std::make_unique<CTriggerSpawnAction>();
    spawn->areaHash = NameHash("CreepCamp");
    spawn->unitId = NameHash("Creep");
    spawn->unit = FindGameRecord(CAT_UNIT, spawn->unitId);
    spawn->drops.push_back({NameHash("Potion"), 2, FindGameRecord(CAT_ITEM, NameHash("Potion")), 0});
    spawn->count = 2;
    spawn->extraValue = 3;
    spawn->owner = owner;
    spawn->fixedOwnerFlag = fixedOwner;
    trigger->AddAction(std::move(spawn));
    trigger->AddAction(std::make_unique<CMapAlertAction>());
    const uint32_t hash = trigger->hash;
    scenario.Triggers().push_back(std::move(trigger));
    return hash;
}

std::vector<CItemObject*> GroundItems(CWorldHarness& h) {
    std::vector<CItemObject*> out;
    for (CWorldObject* o : h.machine(0).map->objects.Objects())
        if (auto* item = dynamic_cast<CItemObject*>(o); item && o->id >= CWorldObjectManager::kDropIdBase)
            out.push_back(item);
    return out;
}

TEST(ScenarioHarness, AnAlertingSpawnBringsLevelledCreepsThatDropTheirItems) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    StageLocalHero(h);
    CMapScenario& scenario = h.machine(0).map->scenario;
    const uint32_t ambush = AddAmbush(scenario, kOwnerHostileNeutral, 0);
    h.PlayScenario();
    h.Step(0.1f);
    h.Step(0.1f);
    EXPECT_EQ(scenario.FindTrigger(ambush), nullptr) << "the alert ended the trigger";
    EXPECT_EQ(h.machine(0).scenario.mapAlerts, 1);
    std::vector<CUnit*> creeps = Creeps(h, true);
    ASSERT_EQ(creeps.size(), 2u) << "its spawn was not lost";
    for (CUnit* u : creeps) {
        EXPECT_EQ(u->level, 3);
        ASSERT_EQ(u->randomEvents.size(), 1u);
        EXPECT_EQ(u->randomEvents[0].values[0], 2);
        EXPECT_EQ(u->randomEvents[0].values[1], static_cast<int32_t>(NameHash("Potion")));
        EXPECT_EQ(u->eventChance, 100);
    }
    EXPECT_TRUE(GroundItems(h).empty());

    const platform::Vec3 fell = creeps[0]->position;
    CGameCommandManager& cm = *h.machine(0).commands;
    cm.Build(UnitKilledView{.victimId = creeps[0]->id, .killerId = -1}, 1);
    for (int i = 0; i < 4; ++i) h.Step(0.1f);
    std::vector<CItemObject*> items = GroundItems(h);
    ASSERT_EQ(items.size(), 1u) << "the creep dropped its potion";
    EXPECT_EQ(items[0]->recordName, "Potion");
    EXPECT_EQ(items[0]->itemCount, 2);
    EXPECT_LT(DistanceXZ(items[0]->position, fell.x, fell.z), 1.5f) << "where it fell";
    EXPECT_EQ(items[0]->id, CWorldObjectManager::kDropIdBase);

    // A record naming an item that does not exist, or an id out of range, places nothing.
    cm.Build(CreateObjectView{.value = 1, .recordId = 12345, .point = {100, 0, 100}, .objectId = 10500}, 1);
    cm.Build(
        CreateObjectView{.value = 1, .recordId = NameHash("Potion"), .point = {100, 0, 100}, .objectId = 0xFFFFFFFFu},
        1);
    h.Step(0.1f);
    EXPECT_EQ(GroundItems(h).size(), 1u);
}

TEST(ScenarioHarness, ALordIdSpawnMakesOneUnitUnderThatId) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CMapScenario& scenario = h.machine(0).map->scenario;
    AddAmbush(scenario, 24, 1);
    h.PlayScenario();
    h.Step(0.1f);
    h.Step(0.1f);
    CUnit* lord = h.Unit(0, CMapScenario::kLordIds[0]);
    ASSERT_NE(lord, nullptr) << "owner 24's fixed spawn takes the first lord's id";
    EXPECT_EQ(lord->owner, 24);
    EXPECT_EQ(lord->recordName, "Creep");
    EXPECT_EQ(h.Object(0, CMapScenario::kLordIds[1]), nullptr) << "the count does not spill onto the other lord";
    EXPECT_EQ(h.Object(0, 15), nullptr);
}

TEST(ScenarioHarness, TriggerRecordsChangeTheWorld) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CMapScenario& scenario = h.machine(0).map->scenario;
    CGameCommandManager& cm = *h.machine(0).commands;
    const int32_t unit = h.SpawnUnit("Creep", {100, 0, 100}, 37, kTeamHostileNeutral);
    ASSERT_GE(unit, 0);
    CUnit* u = h.Unit(0, unit);
    auto gate = std::make_unique<CTrigger>();
    gate->SetName("Gate");
    for (uint32_t value : {0u, 1u}) {
        auto marker = std::make_unique<CAreaMarkerAction>();
        marker->value = value;
        marker->areaHash = NameHash(value ? "Team1" : "Team2");
        gate->AddAction(std::move(marker));
    }
    const uint32_t gateHash = gate->hash;
    scenario.Triggers().push_back(std::move(gate));

    // Trigger control: disable, enable, then remove.
    cm.Build(TriggerControlView{.operation = 2, .triggerHash = gateHash}, 1);
    h.Step(0.05f);
    ASSERT_NE(scenario.FindTrigger(gateHash), nullptr);
    EXPECT_EQ(scenario.FindTrigger(gateHash)->enabled, 0u);
    cm.Build(TriggerControlView{.operation = 1, .triggerHash = gateHash}, 1);
    h.Step(0.05f);
    EXPECT_EQ(scenario.FindTrigger(gateHash)->enabled, 1u);

    // Along the marked areas, the second queued with the flagged sub-kind; the trigger goes.
    cm.Build(UnitToAreaView{.unitId = unit, .triggerHash = gateHash}, 1);
    h.Step(0.05f);
    EXPECT_EQ(u->order.kind, OrderKind::Move);
    EXPECT_EQ(u->order.subKind, OrderSubKind::AttackMove);
    EXPECT_LT(DistanceXZ(u->order.point, 272, 272), 1.0f);
    EXPECT_EQ(u->queuedOrders.Count(), 1);
    EXPECT_EQ(scenario.FindTrigger(gateHash), nullptr);

    cm.Build(UnitFlagsView{.unitId = unit, .set = 1, .mask = 0x80000}, 1);
    h.Step(0.05f);
    EXPECT_TRUE(u->IsUntargetable());
    cm.Build(UnitFlagsView{.unitId = unit, .set = 0, .mask = 0x80000}, 1);
    h.Step(0.05f);
    EXPECT_FALSE(u->IsUntargetable());

    // Restored in place: targetable again, the counter down.
    u->stateFlags |= STATE_STEALTH;
    u->restoreCounter = 1;
    const platform::Vec3 before = u->position;
    cm.Build(RestoreUnitView{.unitId = unit, .point = {300, 0, 300}}, 1);
    h.Step(0.05f);
    EXPECT_EQ(u->stateFlags & STATE_STEALTH, 0u);
    EXPECT_EQ(u->restoreCounter, 0);
    EXPECT_LT(DistanceXZ(u->position, before.x, before.z), 40.0f) << "near its own spot, not the area";

    cm.Build(GrantRewardView{.kind = 1, .id = 3, .amount = 250}, 1);
    cm.Build(GrantRewardView{.kind = 0, .id = unit, .amount = 40}, 1);
    cm.EmitRewardCommands({0, 1, 2}, 1, 10, 1);
    h.Step(0.05f);
    const CClientSession& session = *h.machine(0).session;
    EXPECT_EQ(session.slots[3].gold, 250);
    EXPECT_EQ(session.slots[0].gold, 10);
    EXPECT_EQ(session.slots[2].gold, 10);
    EXPECT_FLOAT_EQ(u->experience, 40.0f);
}

TEST(ScenarioHarness, AKillRewardReachesEveryUnitOfTheKillersSideNearby) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    h.RemoveMapCombatObjects();
    // More of the killer's side around the kill than one reward record holds.
    const platform::Vec3 at{160, 0, 160};
    const int32_t victim = h.SpawnUnit("Creep", at, 13, 1, 5, 0, 0, 20);
    ASSERT_GE(victim, 0);
    for (int m = 0; m < h.Machines(); ++m) h.Unit(m, victim)->bountyExperience = 50;
    std::vector<int32_t> side;
    for (int i = 0; i < 9; ++i) {
        const float angle = 0.7f * static_cast<float>(i);
        side.push_back(
            h.SpawnUnit("Knight", {at.x + 30 * std::cos(angle), 0, at.z + 30 * std::sin(angle)}, 0, 0, 500, 100, 40, 20));
        ASSERT_GE(side.back(), 0);
    }
    const int32_t far = h.SpawnUnit("Knight", {at.x + 250, 0, at.z}, 0, 0, 500, 0, 0, 20);
    for (int32_t id : side) ASSERT_EQ(h.Order(id, OrderKind::Attack, at, victim, OrderSubKind::AttackMove), 1);
    for (int i = 0; i < 200 && h.Unit(0, victim)->alive; ++i) h.Step(0.1f);
    ASSERT_FALSE(h.Unit(0, victim)->alive);
    for (int i = 0; i < 3; ++i) h.Step(0.1f);
    for (int m = 0; m < h.Machines(); ++m) {
        for (int32_t id : side) EXPECT_FLOAT_EQ(h.Unit(m, id)->experience, 50.0f) << "machine " << m << ", unit " << id;
        EXPECT_FLOAT_EQ(h.Unit(m, far)->experience, 0.0f) << "beyond the reward's reach";
    }
}

// The player's hero, slot 0's object, at the Light's start.
int32_t SpawnKnight(CWorldHarness& h) { return h.SpawnUnit("Knight", {48, 0, 48}, 0, 0, 800, 80, 60, 20, 0); }

TEST(ScenarioHarness, TheSampleTutorialPlaysToItsEnd) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = SpawnKnight(h);
    ASSERT_EQ(hero, 0);
    CTestScriptHost host;
    CBound<CScriptManager> scripts;
    scripts.SetHost(&host);
    ASSERT_EQ(scripts.Open("TUTORIAL.DAT"), 1) << h.Error();
    EXPECT_EQ(scripts.MapFile(), kSampleMap);
    ASSERT_EQ(scripts.Start(), 1) << h.Error();
    // The tutorial's turn runs its script where other matches run the map's triggers.
    CMatch& match = *h.machine(0).match;
    h.machine(0).map->objects.gameMode = GameMode::Tutorial;
    match.SetScripts(&scripts);
    auto frame = [&] {
        h.Step(0.1f);
        return match.GameOver() ? 0 : 1;
    };
    frame();
    EXPECT_EQ(host.box.text, "Walk to the marked area.");
    host.box.result = 1;
    ASSERT_EQ(h.Order(hero, OrderKind::Move, {170, 0, 125}, -1, OrderSubKind::Move), 1);
    for (int i = 0; i < 1200 && scripts.CurrentIndex() == 0; ++i) frame();
    ASSERT_EQ(scripts.CurrentIndex(), 1) << "the hero reached the creep camp";

    frame();
    EXPECT_EQ(host.box.text, "Defeat the guard.");
    host.box.result = 1;
    CWorldObject* guard = scripts.FindObject(NameHash("Guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->owner, kOwnerHostileNeutral);
    // The guard waits for the hero, gone home for a while: nothing else on
    // the map defeats it for him.
    for (int i = 0; i < 3 && !h.Order(hero, OrderKind::Move, {48, 0, 48}, -1, OrderSubKind::Move); ++i) frame();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(frame(), 1) << "the tutorial ended without the hero, at frame " << i;
    ASSERT_TRUE(guard->alive) << "the guard fell with the hero away";
    // An order the world asked for runs in the turn after: until then a new
    // order waits for it.
    int ordered = 0;
    for (int i = 0; i < 3 && !ordered; ++i)
        if (!(ordered = h.Order(hero, OrderKind::Attack, guard->position, guard->id, OrderSubKind::AttackMove)))
            frame();
    ASSERT_EQ(ordered, 1);
    int going = 1;
    for (int i = 0; i < 1200 && going; ++i) going = frame();
    EXPECT_EQ(going, 0) << "the last mission ended: the tutorial is over";
    EXPECT_EQ(match.WinningTeam(), h.machine(0).map->objects.localTeam) << "the player's side won";
    EXPECT_EQ(h.machine(0).scenario.winningTeam, match.WinningTeam()) << "the end was shown";
    EXPECT_TRUE(h.Unit(0, hero)->alive);
    const std::vector<std::string>& chat = h.machine(0).scenario.chat;
    EXPECT_NE(std::find(chat.begin(), chat.end(), "Well done!"), chat.end());
}

// A mission's script on the harness's world, run before each step as the
// play screen runs it.
struct MissionOnHarness {
    // The script runs in machine 0's match, as the play screen sets it on its own.
    explicit MissionOnHarness(CWorldHarness& harness) : h(harness) {}
    ~MissionOnHarness() { h.machine(0).match->SetScripts(nullptr); }
    void Start(const std::string& body) {
        // The script runs in machine 0's match, as the play screen sets it on its own.
        h.machine(0).match->SetScripts(&scripts);
        scripts.SetHost(&host);
        ASSERT_EQ(scripts.OpenText("MISSION.DAT", std::string("MAPFILE ") + kSampleMap + "\nHERO hero\n" + body), 1)
            << h.Error();
        ASSERT_EQ(scripts.Start(), 1) << h.Error();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scripts.Update(0.1f);
            h.Step(0.1f);
        }
    }
    CWorldHarness& h;
    CTestScriptHost host;
    CBound<CScriptManager> scripts;
};

// A hero the script stops (locked, or moved at once) stands where it then is:
// neither the walk it was on nor the one queued behind it goes on.
TEST(ScenarioHarness, ALockOrAJumpLeavesTheHeroStandingWithNoOrders) {
    struct Case {
        const char* command;
        bool moves, locks;
    } cases[] = {{"CONTROL_LOCK", false, true}, {"JUMP_OBJECT hero Team2", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t hero = SpawnKnight(h);
        ASSERT_EQ(hero, 0);
        // A walk under way (its order stays listed) and a shift-click's next one behind it.
        ASSERT_EQ(h.Order(hero, OrderKind::Move, {170, 0, 125}, -1, OrderSubKind::Move), 1);
        h.Step(0.1f);
        CUnit* u = h.Unit(0, hero);
        ASSERT_EQ(u->order.kind, OrderKind::Move);
        u->queuedOrders.Add(OrderKind::Move, OrderSubKind::Move, {48, 0, 170}, -1, -1, false);
        ASSERT_FALSE(u->currentOrders.Empty());
        const platform::Vec3 before = u->position;

        MissionOnHarness mission(h);
        mission.Start(std::string("MISSION\n{\n\tSTART\n\t{\n\t\t") + c.command + "\n\t}\n}\n");
        mission.Frames(1);
        EXPECT_EQ(u->order.kind, OrderKind::Idle);
        EXPECT_TRUE(u->currentOrders.Empty()) << "the walk it was on";
        EXPECT_TRUE(u->queuedOrders.Empty()) << "the walk it was told next";
        EXPECT_EQ(mission.host.inputLocked, c.locks);
        const platform::Vec3 stopped = u->position;
        EXPECT_EQ(DistanceXZ(stopped, before.x, before.z) > 50.0f, c.moves);
        mission.Frames(50);
        EXPECT_LT(DistanceXZ(u->position, stopped.x, stopped.z), 1.0f) << "it stands";
    }
}

// A scripted level-up leaves the unit at the level it names: not one above,
// not past its record's maximum, and never lower than it already stands. A
// reward record carries an unsigned 16-bit amount, so a climb beyond it (on
// the thousand-point curve) still arrives whole.
TEST(ScenarioHarness, AScriptedLevelUpLandsOnTheLevelItNames) {
    struct Case {
        const char* name;
        bool steep;                               // the thousand-point curve
        std::function<int(const CUnit&)> target;  // the level the script names
        std::function<int(const CUnit&)> lands;   // where the unit then stands
        int before;                               // a level reached first, 0 for none
    };
    // The first level whose climb from nothing is more than one record carries.
    const auto far = [](const CUnit& u) {
        int level = u.level + 1;
        while (u.GetExperienceForLevel(level - 1) <= 0xFFFF) ++level;
        return level;
    };
    const auto level = [](int n) { return [n](const CUnit&) { return n; }; };
    const Case cases[] = {
        {"a few levels", false, level(5), level(5), 0},
        {"a few levels on the steep curve", true, level(5), level(5), 0},
        {"beyond one record", true, far, far, 0},
        {"past the maximum", false, [](const CUnit& u) { return u.MaxLevel() + 3; },
         [](const CUnit& u) { return u.MaxLevel(); }, 0},
        {"below the level held", false, level(2), level(6), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t hero = SpawnKnight(h);
        ASSERT_EQ(hero, 0);
        CUnit* u = h.Unit(0, hero);
        ASSERT_EQ(u->level, 1);
        if (c.steep) u->unitFlags = (u->unitFlags & ~UF_HERO) | UF_STEEP_EXPERIENCE;
        const int target = c.target(*u);
        const int lands = c.lands(*u);
        if (c.steep) {
            ASSERT_LE(lands, u->MaxLevel()) << "the record lets the unit climb that far";
        }
        // Each script's level-up in a frame of its own: the grant of one
        // arrives before the next reads the experience.
        for (int named : {c.before, target}) {
            if (!named) continue;
            MissionOnHarness mission(h);
            mission.Start("MISSION\n{\n\tSTART\n\t{\n\t\tLEVEL_UP hero " + std::to_string(named) + "\n\t}\n}\n");
            mission.Frames(2);
        }
        EXPECT_EQ(u->level, lands);
        if (c.before) {
            EXPECT_FLOAT_EQ(u->experience, static_cast<float>(u->GetExperienceForLevel(c.before - 1)))
                << "nothing taken back";
        }
    }
}

TEST(ScenarioHarness, TheTutorialsTownPortalOpensWhenItsMissionSaysSo) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CWorldObjectManager& world = h.machine(0).map->objects;
    world.gameMode = GameMode::Tutorial;
    // The loading screen's maker, as the tutorial makes its hero; Dawn Hunter carries five skills.
    const int32_t hero = h.SpawnHero("Dawn Hunter", 0);
    ASSERT_EQ(hero, 0);
    CUnit* u = h.Unit(0, hero);
    ASSERT_GT(u->skills.size(), CCombatObject::kTownPortalSkill);
    CSkillInstance* portal = u->skills[CCombatObject::kTownPortalSkill];
    ASSERT_NE(portal, nullptr);
    portal->level = 1;
    EXPECT_FALSE(portal->IsReady()) << "closed until the mission opens it";
    EXPECT_TRUE(u->skills[0]->level < 1 || u->skills[0]->IsReady()) << "the other skills are the hero's own";

    MissionOnHarness mission(h);
    mission.Start("MISSION\n{\n\tSTART\n\t{\n\t\tENABLE_TOWNPORTAL\n\t}\n}\n");
    mission.Frames(1);
    EXPECT_TRUE(portal->IsReady());
}

}  // namespace
