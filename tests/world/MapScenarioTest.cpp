/*
 * Exercises the map scenario: triggers and spawn groups round-tripping through WriteTriggers and
 * ReadTriggers, lookups and removal by name hash, and spent triggers being dropped. It also covers
 * the lord sequence. FindLordRecords must run first; it fills the lord entries from the marker
 * triggers and the 60 s timer and links the two lord records. TrackLords then reads marker
 * positions and owners, SpawnLords creates the lords, and UpdateLords moves the phase through
 * announced, marching and ended, sending commands only on the host. Reset releases linked records
 * and held sounds.
 */
#include "world/MapScenario.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

#include "engine/resource/Resource.h"
#include "engine/resource/ResourceManager.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/world/TriggerFixture.h"
#include "world/CombatObject.h"

namespace {

struct ScenarioFixture : TriggerFixture {
    // Two marker triggers (object-dead first, group spawn naming lord 0 and 1)
    // and a lord timer at 60 s spawning for teams 0 and 1.
    void AddLordTriggers(uint32_t firstIndex = 0) {
        // firstIndex replaces the lord index of "marker a" (object 900); "marker b" (object 901)
        // always names lord 1. The timer spawns for owners 24 and 25.
        for (uint32_t index : {firstIndex, 1u}) {
            CTrigger& marker = AddTrigger(index == 1 ? "marker b" : "marker a");
            Add(marker, std::make_unique<CObjectDeadCondition>()).objectId = index == 1 ? 901 : 900;
            auto& spawn = Add(marker, std::make_unique<CTriggerSpawnAction>());
            spawn.lordFlag = 1, spawn.lordIndex = index;
        }
        CTrigger& timer = AddTrigger("lord timer");
        Add(timer, std::make_unique<CGameTimeCondition>()).gameTime = 60;
        for (uint32_t owner : {24u, 25u}) {
            auto& spawn = Add(timer, std::make_unique<CTriggerSpawnAction>());
            spawn.fixedOwnerFlag = 1, spawn.owner = owner;
        }
    }
    // The lord records are looked up by these CP949-encoded names. Without them FindLordRecords
    // fails with code 10003, unless lords are off.
    void AddLordRecords() {
        AddUnitRecord(platform::Utf8ToCp949("로드 뱀파이어").c_str());
        AddUnitRecord(platform::Utf8ToCp949("로드 헌터").c_str());
    }
    std::vector<uint8_t> WriteScenario(CMapScenario& s) {
        return WriteWith([&](CFileStream& out) { return s.WriteTriggers(out); });
    }
    int ReadScenario(CMapScenario& s, std::vector<uint8_t> bytes) {
        return ReadWith(std::move(bytes), [&](CFileStream& in) { return s.ReadTriggers(in, match); });
    }
};

}  // namespace

TEST_F(ScenarioFixture, TriggersAndGroupsRoundTripSkippingUnknownRecords) {
    CUnitData& creep = AddUnitRecord("creep");
    AddLordTriggers();
    AddLordRecords();
    scenario.Lords().lordTime = 0;
    std::vector<uint8_t> bytes = WriteScenario(scenario);
    // Two groups; the second names a record the game data lacks.
    bytes.erase(bytes.end() - 4, bytes.end());
    for (uint32_t v : {2u, 1u, creep.id, 2u, 12345u, creep.id})
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    scenario.Reset();
    ASSERT_EQ(ReadScenario(scenario, bytes), 1) << errors.Text();
    ASSERT_EQ(scenario.Triggers().size(), 3u);
    EXPECT_EQ(scenario.SpawnGroups(), (std::vector<std::vector<CGameDataRecord*>>{{&creep}, {&creep}}));
    // lordTime was zeroed before writing but reads back as 60, taken from the timer trigger.
    EXPECT_EQ(scenario.Lords().lordTime, 60.0f);
    EXPECT_EQ(scenario.Lords().lordRecords[0]->name, platform::Utf8ToCp949("로드 뱀파이어"));
    EXPECT_EQ(scenario.Lords().lordRecords[1]->name, platform::Utf8ToCp949("로드 헌터"));
    // Short and oversized sections fail.
    for (size_t cut : {size_t{2}, bytes.size() - 2}) {
        scenario.Reset();
        EXPECT_EQ(ReadScenario(scenario, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut))), 0);
    }
    scenario.Reset();
    EXPECT_EQ(ReadScenario(scenario, {0xFF, 0xFF, 0xFF, 0xFF}), 0);
}

TEST_F(ScenarioFixture, LordScanFillsTheEntries) {
    AddLordRecords();
    AddLordTriggers();
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    const LordBlock& lords = scenario.Lords();
    EXPECT_EQ(lords.lordTime, 60.0f);
    // Index 0 names entry 1, index 1 entry 0.
    EXPECT_EQ(lords.entries[1].triggerHash, NameHash("marker a"));
    EXPECT_EQ(lords.entries[1].markerObjectId, 900);
    EXPECT_EQ(lords.entries[0].markerObjectId, 901);
    EXPECT_EQ(lords.entries[0].lordObjectId, 13);
    EXPECT_EQ(lords.entries[1].lordObjectId, 14);

    // A lord index of 2 is passed over: entry 1 then has no marker, so no lords.
    scenario.Reset();
    // With index 2 in place of 0, entry 1 gets no marker (-1) and lordTime stays 0.
    AddLordTriggers(2);
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    EXPECT_EQ(scenario.Lords().entries[1].markerObjectId, -1);
    EXPECT_EQ(scenario.Lords().lordTime, 0.0f);

    // Missing lord records fail the load.
    scenario.Reset();
    registry.Clear();
    AddLordTriggers();
    EXPECT_EQ(scenario.FindLordRecords(match), 0);
    EXPECT_EQ(errors.GetCode(), 10003u);
}

TEST_F(ScenarioFixture, LordsOffSkipsTheRecordsAndSpawnsNothing) {
    // With lords off the records are not linked and may be missing; the entries are still filled
    // and the phase still advances, but no lord object 13 appears.
    objects.lordsOff = 1;
    AddLordTriggers();  // no lord records in the game data: not needed
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    EXPECT_EQ(scenario.Lords().lordRecords[0], nullptr);
    EXPECT_EQ(scenario.Lords().entries[0].lordObjectId, 13);  // the timer's teams still count
    scenario.SpawnLords(match, 0, 0);
    EXPECT_EQ(scenario.Lords().phase, LordBlock::PHASE_MARCHING);
    EXPECT_EQ(objects.GetObjectById(13), nullptr);
}

TEST_F(ScenarioFixture, SameHashTwiceAffectsOnlyTheFirst) {
    CTrigger& a = AddTrigger("twin");
    CTrigger& b = AddTrigger("twin");
    // Enabling and removal act only on the first trigger with the hash; an unknown hash changes
    // nothing.
    scenario.SetTriggerEnabled(NameHash("twin"), 0);
    EXPECT_EQ(a.enabled, 0u);
    EXPECT_EQ(b.enabled, 1u);
    scenario.RemoveTrigger(NameHash("twin"));
    ASSERT_EQ(scenario.Triggers().size(), 1u);
    EXPECT_EQ(scenario.Triggers().front().get(), &b);
    scenario.RemoveTrigger(NameHash("none"));
    EXPECT_EQ(scenario.Triggers().size(), 1u);
}

TEST_F(ScenarioFixture, UpdateTriggersDropsSpentOnes) {
    CTrigger& t = AddTrigger("once");
    Add(t, std::make_unique<CMapAlertAction>());
    AddTrigger("idle");
    // After one update the trigger with a map alert action is dropped, while the trigger with no
    // elements stays.
    scenario.UpdateTriggers(match, 0.1f);
    ASSERT_EQ(scenario.Triggers().size(), 1u);
    EXPECT_EQ(scenario.Triggers().front()->name, "idle");
}

TEST_F(ScenarioFixture, EndedSpawningTriggersStayFindableForTheirSpawnRecords) {
    CTrigger& spent = AddTrigger("spawn and alert");
    Add(spent, std::make_unique<CTriggerSpawnAction>());
    Add(spent, std::make_unique<CMapAlertAction>());
    Add(AddTrigger("alert only"), std::make_unique<CMapAlertAction>());
    Add(AddTrigger("removed spawn"), std::make_unique<CTriggerSpawnAction>());
    // Spawning triggers leave the list once ended or removed, but FindSpawnTrigger still finds
    // them until Reset. An alert-only trigger is not kept.
    scenario.UpdateTriggers(match, 0.1f);
    scenario.RemoveTrigger(NameHash("removed spawn"));
    EXPECT_TRUE(scenario.Triggers().empty());
    for (const char* name : {"spawn and alert", "removed spawn"}) {
        EXPECT_EQ(scenario.FindTrigger(NameHash(name)), nullptr) << name;
        ASSERT_NE(scenario.FindSpawnTrigger(NameHash(name)), nullptr) << name;
        EXPECT_EQ(scenario.FindSpawnTrigger(NameHash(name))->name, name);
    }
    EXPECT_EQ(scenario.FindSpawnTrigger(NameHash("alert only")), nullptr) << "nothing to spawn: not kept";
    scenario.Reset();
    EXPECT_EQ(scenario.FindSpawnTrigger(NameHash("spawn and alert")), nullptr);
}

TEST_F(ScenarioFixture, LordsAnnounceAtTheirTimeOnlyOnTheHost) {
    AddLordRecords();
    AddLordTriggers();
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    // At 59.9 nothing is sent. At 60 the host sends a trigger control for "marker b", a kind 5
    // event with 901 and -1, a second control and event pair, and a final kind 6 event.
    objects.gameClock = 59.9f;
    scenario.UpdateLords(match, 0.1f);
    EXPECT_TRUE(Take().empty());
    objects.gameClock = 60;
    scenario.UpdateLords(match, 0.1f);
    auto r = Take();
    EXPECT_EQ(Types(r), (std::vector<uint8_t>{CMD_TRIGGER_CONTROL, CMD_GAME_EVENT, CMD_TRIGGER_CONTROL,
                                              CMD_GAME_EVENT, CMD_GAME_EVENT}));
    EXPECT_EQ(r[0].As<TriggerControlView>().triggerHash, NameHash("marker b"));
    EXPECT_EQ(r[1].As<GameEventView>().kind, 5u);
    EXPECT_EQ(r[1].As<GameEventView>().value1, 901);
    EXPECT_EQ(r[1].As<GameEventView>().value2, -1);
    EXPECT_EQ(r[4].As<GameEventView>().kind, 6u);
    EXPECT_EQ(scenario.Lords().phase, LordBlock::PHASE_ANNOUNCED);

    // Back to waiting on a client, nothing is sent but the phase still moves to announced.
    scenario.Lords().phase = LordBlock::PHASE_WAITING;
    Client();
    scenario.UpdateLords(match, 0.1f);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(scenario.Lords().phase, LordBlock::PHASE_ANNOUNCED);
}

TEST_F(ScenarioFixture, TrackSpawnAndTheFallOfALord) {
    AddLordRecords();
    AddLordTriggers();
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    areas.Add("Team1", 0, 0);
    areas.Add("Team2", 1000, 0);
    CTestWorldObject* markerA = AddObject(900, 0, 25);
    markerA->position = {500, 0, 300};
    CTestWorldObject* markerB = AddObject(901, 0, 24);
    markerB->position = {200, 0, 100};
    objects.ownerTeam[24] = 0, objects.ownerTeam[25] = 1;
    // Entry 0 takes owner 24 from marker b (901), and entry 1 takes its spawn x of 500 from marker
    // a (900).
    scenario.TrackLords(match);
    EXPECT_EQ(scenario.Lords().entries[0].owner, 24);
    EXPECT_EQ(scenario.Lords().entries[1].spawnPosition[0], 500.0f);
    scenario.SpawnLords(match, 0, 3);
    CWorldObject* lord0 = objects.GetObjectById(13);
    CWorldObject* lord1 = objects.GetObjectById(14);
    ASSERT_NE(lord0, nullptr);
    ASSERT_NE(lord1, nullptr);
    EXPECT_EQ(lord0->team, 0);
    EXPECT_EQ(lord1->team, 1);
    EXPECT_EQ(lord0->recordName, platform::Utf8ToCp949("로드 뱀파이어"));
    auto r = Take();
    ASSERT_EQ(Types(r), (std::vector<uint8_t>{CMD_UNIT_ORDER, CMD_UNIT_ORDER}));
    EXPECT_EQ(scenario.Lords().phase, LordBlock::PHASE_MARCHING);

    scenario.UpdateLords(match, 0.1f);
    EXPECT_TRUE(Take().empty());
    // One fallen lord gives a single player event and ends the phase.
    lord1->Die();
    scenario.UpdateLords(match, 0.1f);
    r = Take();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, CMD_PLAYER_EVENT);
    EXPECT_EQ(r[0].As<PlayerEventView>().slot, 0u);  // entry 1 fell: slot byte 0
    EXPECT_EQ(scenario.Lords().phase, LordBlock::PHASE_ENDED);

    // A marker that names no object takes the lords away.
    scenario.Lords().lordTime = 60;
    // An id with no object behind it clears lordTime on the next track.
    scenario.Lords().entries[1].markerObjectId = 4321;
    scenario.TrackLords(match);
    EXPECT_EQ(scenario.Lords().lordTime, 0.0f);
}

TEST_F(ScenarioFixture, ResetReleasesTheLordRecords) {
    AddLordRecords();
    AddLordTriggers();
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    CGameDataRecord* record = scenario.Lords().lordRecords[0];
    EXPECT_EQ(record->linked, 1u);
    // Reset unlinks the record, taking linked from 1 to 0, and also clears the triggers and
    // lordTime.
    scenario.Reset();
    EXPECT_EQ(record->linked, 0u);
    EXPECT_TRUE(scenario.Triggers().empty());
    EXPECT_EQ(scenario.Lords().lordTime, 0.0f);
}

namespace {

// Counts live instances. Load marks the resource loaded without reading the file.
class CCountedSound : public CResource {
public:
    CCountedSound() : CResource(RES_SOUND_EFFECT) { ++live; }
    ~CCountedSound() override { --live; }
    int Load(const char*, int) override {
        SetState(1);
        return 1;
    }
    static inline int live = 0;
};

}  // namespace

TEST_F(ScenarioFixture, ResetDropsTheSoundsTheTriggersHold) {
    TempFolder folder;
    folder.Write("SOUND/BELL.WAV", "wave");
    CBound<CResourceManager> resources(folder.path());
    resources.SetFactory(RES_SOUND_EFFECT, [](CUiWindow*) -> CResource* { return new CCountedSound; });
    CTrigger& t = AddTrigger("bells");
    Add(t, std::make_unique<CPlaySoundAction>()).soundName = "BELL.WAV";
    Add(t, std::make_unique<CBoundUnitCondition>()).soundName = "BELL.WAV";
    std::vector<uint8_t> bytes = WriteScenario(scenario);
    scenario.Reset();
    ASSERT_EQ(ReadScenario(scenario, bytes), 1) << errors.Text();
    ASSERT_EQ(scenario.HeldResources().size(), 1u);
    CResource* bell = scenario.HeldResources().front();
    // Both elements share one held sound. GetResource adds a third reference, so after Reset drops
    // the two trigger references exactly 1 is left.
    EXPECT_EQ(bell->RefCount(), 2);  // the play action's and the bound unit's
    resources.GetResource("BELL.WAV", RES_SOUND_EFFECT, nullptr, 1);
    scenario.Reset();
    EXPECT_TRUE(scenario.HeldResources().empty());
    EXPECT_EQ(bell->RefCount(), 1);
    resources.ReleaseResource(bell);
    EXPECT_EQ(CCountedSound::live, 0);
}

namespace {

// A marching unit: only its order matters here.
class CMarcher : public CCombatObject {
public:
    // Built through the factory for kind 0, so SpawnLords creates these. InitFromRecord only
    // places the unit, and the stat and regeneration overrides do nothing.
    CMarcher() { flags |= WO_KIND_UNIT; }
    int InitFromRecord(const platform::Vec3& p, CGameDataRecord*, int32_t, float, float) override {
        position = p;
        return 1;
    }
    void RecalcStats(int32_t) override {}
    float GetAcquireRange() override { return 0; }
    void Regenerate(float) override {}
};

}  // namespace

TEST_F(ScenarioFixture, MarchingLordsTurnTowardEachOtherOnce) {
    objects.SetObjectFactory(
        0, [](void* storage) -> CWorldObject* { return new (storage) CMarcher; }, sizeof(CMarcher));
    AddLordRecords();
    AddLordTriggers();
    ASSERT_EQ(scenario.FindLordRecords(match), 1);
    areas.Add("Team1", 0, 0);
    areas.Add("Team2", 1000, 0);
    scenario.SpawnLords(match, 1, 1);
    auto* lord0 = static_cast<CMarcher*>(objects.GetObjectById(13));
    auto* lord1 = static_cast<CMarcher*>(objects.GetObjectById(14));
    ASSERT_NE(lord0, nullptr);
    ASSERT_NE(lord1, nullptr);
    Take();
    lord1->position = {500, 0, 500};
    lord1->bounds.horizontalRadius = 20;
    lord0->SetOrder(OrderKind::Move, OrderSubKind::AttackMove, {1000, 0, 0}, -1,
                    -1);  // toward the enemy base, far from lord 1
    lord0->position = {505, 0, 490};
    lord0->bounds.horizontalRadius = 30;
    lord1->SetOrder(OrderKind::Move, OrderSubKind::AttackMove, {500, 0, 510}, -1, -1);  // within lord 0's reach
    // No order after 4.0 s, one after a further 1.5 s, and none after another 5.5 s. Lord 1's goal
    // at (500, 510) is about 20.6 from lord 0 at (505, 490), inside lord 0's radius of 30. Lord
    // 0's goal at (1000, 0) is far from lord 1, so only lord 0 is turned, toward x 500.
    scenario.UpdateLords(match, 4.0f);
    EXPECT_TRUE(Take().empty());  // not a check frame yet
    scenario.UpdateLords(match, 1.5f);
    auto r = Take();
    ASSERT_EQ(r.size(), 1u);  // lord 1's goal lies within lord 0's reach: only lord 0 turns
    EXPECT_EQ(r[0].type, CMD_UNIT_ORDER);
    EXPECT_EQ(r[0].As<UnitOrderView>().unitId, 13);
    EXPECT_EQ(r[0].As<UnitOrderView>().point.x, 500.0f);  // toward lord 1
    scenario.UpdateLords(match, 5.5f);
    EXPECT_TRUE(Take().empty());  // once only
}
