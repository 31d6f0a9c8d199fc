/*
 * Tests map triggers: round trips of their records, damaged and unknown-kind records, the order in
 * which a trigger tests conditions and runs actions, the clocks of single conditions, and which
 * actions put command records on the local queue under each authority (offline, client, host,
 * replay). TriggerFixture supplies the match services, the areas and Take(), which drains the
 * queue so each test reads back exactly what the actions emitted. ScriptedCondition and
 * CountingAction let the evaluation test choose condition answers and action results and count
 * what reached them.
 */
#include "world/Trigger.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

#include "platform/CrtRandom.h"
#include "tests/world/TriggerFixture.h"
#include "tools/MapWriter.h"

namespace {

// Returns the trigger's bytes; WriteWith already expects Write to answer 1.
std::vector<uint8_t> Write(CTrigger& trigger) {
    return WriteWith([&](CFileStream& s) { return trigger.Write(s); });
}

// Passes Read's answer through unchanged, so the damage tests can expect 0 from it.
int Read(CTrigger& trigger, std::vector<uint8_t> bytes, IMatchServices& match) {
    return ReadWith(std::move(bytes), [&](CFileStream& s) { return trigger.Read(s, match); });
}

// Every kind with fields that differ from their defaults.
void FillEveryKind(CTrigger& t) {
    t.SetName("every kind");
    // One condition per kind index, in order, so conditions[k] is of kind k; the static_casts
    // below rely on Create(k) giving these classes at these indices.
    for (uint32_t k = 0; k < CTriggerCondition::kKinds; ++k) t.AddCondition(CTriggerCondition::Create(k));
    auto& timer = static_cast<CTimerCondition&>(*t.conditions[0]);
    timer.firstDelay = 1.5f, timer.interval = 2.5f, timer.repeatCount = 3;
    static_cast<CAreaAlertCondition&>(*t.conditions[2]).filter = 7;
    auto& bound = static_cast<CBoundUnitCondition&>(*t.conditions[6]);
    bound.objectId = 44, bound.cooldown = 9, bound.areaHashes = {1, 2, 3};
    // Actions 0 and 6 share CTriggerSpawnAction, and actions 1 and 8 share CAreaMarkerAction; the
    // lordFlag and value set here keep actions 6 and 8 reading back as kinds 6 and 8, which the
    // round-trip test checks index by index.
    for (uint32_t k = 0; k < CTriggerAction::kKinds; ++k) t.AddAction(CTriggerAction::Create(k));
    auto& spawn = static_cast<CTriggerSpawnAction&>(*t.actions[0]);
    // Camp is the area the fixture adds in SetUp.
    spawn.areaHash = NameHash("Camp"), spawn.unitId = 77, spawn.count = 4, spawn.owner = 37;
    spawn.drops = {{11, 50, nullptr, 0}, {12, 25, nullptr, 0}};
    static_cast<CTriggerSpawnAction&>(*t.actions[6]).lordFlag = 1;
    static_cast<CAreaMarkerAction&>(*t.actions[8]).value = 2;
    static_cast<CObjectMarkerAction&>(*t.actions[3]).values[2] = 9;
    static_cast<CTeamRewardAction&>(*t.actions[7]).amount = 300;
    static_cast<CSystemMessageAction&>(*t.actions[9]).text = "hello";
    static_cast<CMapAlertAction&>(*t.actions[10]).x = 12.5f;
    static_cast<CObjectAction&>(*t.actions[14]).value = 6;
    static_cast<CTriggerControlAction&>(*t.actions[16]).targetHash = 0xABCDEF;
}

}  // namespace

TEST_F(TriggerFixture, EveryKindRoundTripsAndKeepsItsOrder) {
    CTrigger written;
    FillEveryKind(written);
    const std::vector<uint8_t> bytes = Write(written);
    CTrigger read;
    ASSERT_EQ(Read(read, bytes, match), 1) << errors.Text();
    EXPECT_EQ(read.name, "every kind");
    EXPECT_EQ(read.hash, NameHash("every kind"));
    // Nine conditions and seventeen actions: one per kind index, as FillEveryKind made them.
    ASSERT_EQ(read.conditions.size(), 9u);
    ASSERT_EQ(read.actions.size(), 17u);
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(read.conditions[k]->Kind(), k);
    for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(read.actions[k]->Kind(), k);
    EXPECT_EQ(static_cast<CBoundUnitCondition&>(*read.conditions[6]).areaHashes, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(static_cast<CTriggerSpawnAction&>(*read.actions[0]).drops.size(), 2u);
    // Each action read back points at the trigger that read it.
    EXPECT_EQ(read.actions[0]->trigger, &read);
    // Writing the read trigger again must give the very same bytes, so nothing the writer emits is
    // lost on reading.
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(TriggerFixture, SharedClassesWriteTheKindTheirFieldsGive) {
    struct Case {
        uint32_t readKind;
        uint32_t field;  // lordFlag or value
        uint32_t written;
    };
    // Worked cases: a kind-0 spawn with lordFlag 1 writes kind 6, a kind-6 spawn with lordFlag 0
    // writes 0, a kind-1 marker with value 3 writes 8, a kind-8 marker with value 0 writes 1, and
    // value 0xFFFFFFFF writes 1; the written kind follows the field, not the kind asked of Create.
    for (const Case& c : {Case{0, 1, 6}, Case{6, 0, 0}, Case{1, 3, 8}, Case{8, 0, 1}, Case{1, 0xFFFFFFFF, 1}}) {
        CTrigger t;
        t.SetName("t");
        auto action = CTriggerAction::Create(c.readKind);
        // Only the cast that matches the class Create gave succeeds, so each case sets just one
        // field.
        if (auto* spawn = dynamic_cast<CTriggerSpawnAction*>(action.get())) spawn->lordFlag = c.field;
        if (auto* marker = dynamic_cast<CAreaMarkerAction*>(action.get())) marker->value = c.field;
        t.AddAction(std::move(action));
        std::vector<uint8_t> bytes = Write(t);
        // name (4 + 2), condition count, action count, then the action's kind
        EXPECT_EQ(LoadU32(bytes.data() + 14), c.written) << c.readKind;
    }
}

TEST_F(TriggerFixture, DamagedRecordsFailWithoutReadingPastTheirEnd) {
    CTrigger good;
    FillEveryKind(good);
    const std::vector<uint8_t> bytes = Write(good);
    // Every seventh prefix, from no bytes at all up to one short of the whole record, must be
    // refused.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        CTrigger t;
        EXPECT_EQ(Read(t, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)), match), 0)
            << cut;
    }
    // Counts beyond reason fail before anything is allocated.
    CTrigger t;
    // A name length of 2 covering 'x' and its terminating zero, then a condition count of
    // 0xFFFFFFFF.
    std::vector<uint8_t> b = {2, 0, 0, 0, 'x', 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Read(t, b, match), 0);
}

// A later editor's kinds are a kind word alone: the known elements around
// them, and the record after, read as written.
TEST_F(TriggerFixture, UnknownKindsAreSkippedAndTheKnownOnesAroundThemRead) {
    CTrigger written;
    written.SetName("later editor");
    // Kinds 9, 0xFFFFFFFF and 200 are not below kKinds, so they are written as foreign kind words;
    // only kinds 0 and 4 are real conditions.
    for (uint32_t kind : {9u, 0u, 0xFFFFFFFFu, 4u, 200u}) {
        std::unique_ptr<CTriggerCondition> c = kind < CTriggerCondition::kKinds ? CTriggerCondition::Create(kind)
                                                                                : ForeignTriggerCondition(kind);
        // Only the kind-4 condition takes the cast, and its 7.5 is checked after reading.
        if (auto* time = dynamic_cast<CGameTimeCondition*>(c.get())) time->gameTime = 7.5f;
        written.AddCondition(std::move(c));
    }
    // Kinds 17 and 1000 are foreign; 9 and 16 are real actions given values to check later.
    for (uint32_t kind : {17u, 9u, 1000u, 16u}) {
        std::unique_ptr<CTriggerAction> a =
            kind < CTriggerAction::kKinds ? CTriggerAction::Create(kind) : ForeignTriggerAction(kind);
        if (auto* line = dynamic_cast<CSystemMessageAction*>(a.get())) line->text = "hello";
        if (auto* control = dynamic_cast<CTriggerControlAction*>(a.get())) control->targetHash = 0xABCDEF;
        written.AddAction(std::move(a));
    }
    CTrigger after;
    after.SetName("after");
    after.AddCondition(CTriggerCondition::Create(5));
    // A second trigger written straight after the first shows that skipping foreign kinds leaves
    // the stream exactly at the start of the next record.
    const std::vector<uint8_t> bytes =
        WriteWith([&](CFileStream& s) { return written.Write(s) && after.Write(s) ? 1 : 0; });
    // Cleared first, so the code checked below shows that skipping reported no error.
    errors.Set(0, "");
    CTrigger read, readAfter;
    ASSERT_EQ(ReadWith(bytes, [&](CFileStream& s) { return read.Read(s, match) && readAfter.Read(s, match) ? 1 : 0; }),
              1)
        << errors.Text();
    EXPECT_EQ(errors.GetCode(), 0u);
    // Only the known elements remain, in their written order, with the foreign ones dropped from
    // between them.
    ASSERT_EQ(read.conditions.size(), 2u);
    EXPECT_EQ(read.conditions[0]->Kind(), 0u);
    EXPECT_EQ(read.conditions[1]->Time(), 7.5f);
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(static_cast<CSystemMessageAction&>(*read.actions[0]).text, "hello");
    EXPECT_EQ(static_cast<CTriggerControlAction&>(*read.actions[1]).targetHash, 0xABCDEFu);
    EXPECT_EQ(read.actions[1]->trigger, &read);
    EXPECT_EQ(readAfter.name, "after");
    ASSERT_EQ(readAfter.conditions.size(), 1u);
    EXPECT_EQ(readAfter.conditions[0]->Kind(), 5u);
}

namespace {

// A condition whose answers and seen times the test sets.
class ScriptedCondition : public CTriggerElementOf<ScriptedCondition, CTriggerCondition> {
public:
    // Adds up every frame time it is given and counts its tests, so EvaluationRules can see which
    // frames reached each condition.
    uint32_t Test(IMatchServices&, float elapsed) override {
        seen += elapsed;
        ++tests;
        return holds;
    }
    uint32_t Kind() const override { return 5; }
    uint32_t Serialize(CFileStream&, const TriggerRead*) override { return 1; }
    uint32_t holds = 1;
    float seen = 0;
    int tests = 0;
};

class CountingAction : public CTriggerElementOf<CountingAction, CTriggerAction> {
public:
    // Its result is what the trigger reads back; 0 marks the action as spent.
    uint32_t Execute(IMatchServices&) override {
        ++runs;
        return result;
    }
    uint32_t Serialize(CFileStream&, const TriggerRead*) override { return 1; }
    uint32_t Kind() const override { return 3; }
    uint32_t result = 1;
    int runs = 0;
};

}  // namespace

TEST_F(TriggerFixture, EvaluationRules) {
    CTrigger t;
    auto& first = Add(t, std::make_unique<ScriptedCondition>());
    auto& second = Add(t, std::make_unique<ScriptedCondition>());
    // No actions: never ends.
    EXPECT_EQ(t.Evaluate(match, 0.5f), 1);
    auto& a = Add(t, std::make_unique<CountingAction>());
    auto& b = Add(t, std::make_unique<CountingAction>());
    // Disabled: kept and not tested.
    t.enabled = 0;
    // first.tests stays at the 1 from the evaluation above, so a disabled trigger tests nothing
    // yet is still kept.
    EXPECT_EQ(t.Evaluate(match, 0.5f), 1);
    EXPECT_EQ(first.tests, 1);
    t.enabled = 1;
    // A false condition hides the frame from the ones after it.
    first.holds = 0;
    EXPECT_EQ(t.Evaluate(match, 0.25f), 1);
    // second.seen remains the 0.5 it got from the first evaluation: the 0.25 frame never reached
    // it.
    EXPECT_FLOAT_EQ(second.seen, 0.5f);
    EXPECT_EQ(a.runs, 0);
    first.holds = 1;
    // Both conditions hold, so each action runs once.
    EXPECT_EQ(t.Evaluate(match, 0.25f), 1);
    EXPECT_EQ(a.runs + b.runs, 2);
    // One spent action still lets every action run, then the trigger goes.
    a.result = 0;
    // A answers 0, so the trigger answers 0, yet b still ran for a second time.
    EXPECT_EQ(t.Evaluate(match, 0.25f), 0);
    EXPECT_EQ(b.runs, 2);
}

TEST_F(TriggerFixture, TimerWithRepeatCountTwoFiresTwiceThenRests) {
    CTimerCondition timer;
    timer.firstDelay = 1, timer.interval = 2, timer.repeatCount = 2;
    EXPECT_EQ(timer.Test(match, 1.5f), 0u);  // delay over: the next test fires
    std::vector<uint32_t> fired;
    // With delay 1, interval 2 and repeat count 2, the tests go fire, fire, rest, fire, fire,
    // rest, fire: two fires, then one test of rest, then the cycle repeats.
    for (int i = 0; i < 7; ++i) fired.push_back(timer.Test(match, i == 0 ? 0.0f : 2.5f));
    EXPECT_EQ(fired, (std::vector<uint32_t>{1, 1, 0, 1, 1, 0, 1}));
}

TEST_F(TriggerFixture, IntervalAndGameTimeAndWorldFlags) {
    CIntervalCondition interval;
    interval.interval = 1;
    EXPECT_EQ(interval.Test(match, 0.6f), 0u);
    // The two 0.6 s frames add up to 1.2, past the interval of 1.
    EXPECT_EQ(interval.Test(match, 0.6f), 1u);
    EXPECT_EQ(interval.Test(match, 0.6f), 0u);
    CGameTimeCondition time;
    time.gameTime = 30;
    objects.gameClock = 29.9f;
    // The condition holds only once the world's game clock has reached gameTime: 29.9 is short of
    // 30.
    EXPECT_EQ(time.Test(match, 0), 0u);
    objects.gameClock = 30;
    EXPECT_EQ(time.Test(match, 0), 1u);
    CWorldFlagCondition seven(7), eight(8);
    objects.worldFlagB = 1;
    // Seven's answer is the tens digit and eight's the units: B alone gives 10 (only seven holds);
    // with A also set the result is 1 (only eight holds).
    EXPECT_EQ(seven.Test(match, 0) * 10 + eight.Test(match, 0), 10u);
    objects.worldFlagA = 1;
    EXPECT_EQ(seven.Test(match, 0) * 10 + eight.Test(match, 0), 1u);
}

TEST_F(TriggerFixture, ObjectDeadFollowsItsObject) {
    CObjectDeadCondition dead;
    dead.objectId = 500;
    // An id with no registered object does not count as dead.
    EXPECT_EQ(dead.Test(match, 0), 0u);  // no object
    CTestWorldObject* o = AddObject(500);
    EXPECT_EQ(dead.Test(match, 0), 0u);
    o->Die();
    EXPECT_EQ(dead.Test(match, 0), 1u);
}

TEST_F(TriggerFixture, AreaClearedAsksTheSpawnOwnersOnlyWithAuthority) {
    CTrigger& t = AddTrigger("respawn");
    auto& cleared = Add(t, std::make_unique<CAreaClearedCondition>());
    cleared.owner = &t;
    cleared.firstDelay = 0, cleared.interval = 1;
    auto& spawn = Add(t, std::make_unique<CTriggerSpawnAction>());
    spawn.areaHash = NameHash("Camp"), spawn.owner = 37;
    EXPECT_EQ(cleared.Test(match, 0.1f), 0u);  // started
    Client();
    EXPECT_EQ(cleared.Test(match, 0.1f), 0u);  // interval passed, no authority
    Host();
    // A clock of 5 is well past the interval of 1, so the next test asks the owners.
    cleared.clock = 5;
    EXPECT_EQ(cleared.Test(match, 0.1f), 1u);  // nobody of owner 37 there (no tree: nothing stands anywhere)
}

TEST_F(TriggerFixture, AuthorityDecidesWhatGoesThroughTheManager) {
    CUnitData& unit = AddUnitRecord("creep");
    CTrigger& other = AddTrigger("other");
    (void)other;
    CTrigger& t = AddTrigger("actions");
    auto& spawn = Add(t, std::make_unique<CTriggerSpawnAction>());
    spawn.unit = &unit, spawn.areaHash = NameHash("Camp"), spawn.count = 2;
    for (uint32_t kind : {4u, 15u, 16u}) {
        auto control = std::make_unique<CTriggerControlAction>(kind);
        control->targetHash = NameHash("other");
        t.AddAction(std::move(control));
    }
    Add(t, std::make_unique<CTeamRewardAction>()).amount = 10;
    Add(t, std::make_unique<CSendUnitToAreaAction>()).objectId = 3;
    Add(t, std::make_unique<CPlayerEventAction>()).slot = 4;
    Add(t, std::make_unique<CSystemMessageAction>()).text = "note";
    Add(t, std::make_unique<CMapAlertAction>()).value = 9;
    Add(t, std::make_unique<CMakeTargetableAction>()).objectId = 3;
    AddObject(0, 0);

    Client();
    for (auto& a : t.actions) a->Execute(match);
    // A client emits only the chat, map alert and unit flag records; spawns, trigger control,
    // rewards, sends and player events need authority.
    EXPECT_EQ(Types(Take()), (std::vector<uint8_t>{CMD_CHAT, CMD_MAP_ALERT, CMD_UNIT_FLAGS}));
    EXPECT_EQ(t.enabled, 1u);
    // A replay, offline, decides nothing of the host's: its records come from the recording.
    Offline();
    objects.gameMode = GameMode::Replay;
    for (auto& a : t.actions) a->Execute(match);
    EXPECT_EQ(Types(Take()), (std::vector<uint8_t>{CMD_CHAT, CMD_MAP_ALERT}));
    // The replay consumed no spawn ids: the counter still holds its base.
    EXPECT_EQ(objects.spawnCounter, CWorldObjectManager::kSpawnIdBase);
    objects.gameMode = GameMode::Online;

    Offline();
    for (auto& a : t.actions) a->Execute(match);
    const auto records = Take();
    EXPECT_EQ(Types(records),
              (std::vector<uint8_t>{CMD_SPAWN_UNIT, CMD_TRIGGER_CONTROL, CMD_TRIGGER_CONTROL, CMD_TRIGGER_CONTROL,
                                    CMD_GRANT_REWARD, CMD_UNIT_TO_AREA, CMD_PLAYER_EVENT, CMD_CHAT, CMD_MAP_ALERT}));
    // Control kinds 4, 15 and 16 become remove, enable and disable records, in the order the
    // actions were added.
    EXPECT_EQ(records[1].As<TriggerControlView>().operation, TriggerControlView::kRemove);
    EXPECT_EQ(records[2].As<TriggerControlView>().operation, TriggerControlView::kEnable);
    EXPECT_EQ(records[3].As<TriggerControlView>().operation, TriggerControlView::kDisable);
    EXPECT_EQ(records[1].As<TriggerControlView>().triggerHash, NameHash("other"));
    // Offline, the disable also took effect on the named trigger itself, which ends disabled
    // because disable ran last.
    EXPECT_EQ(scenario.FindTrigger(NameHash("other"))->enabled, 0u);
    EXPECT_EQ(records[5].As<UnitToAreaView>().triggerHash, t.hash);
    EXPECT_EQ(t.enabled, 0u);  // the send-to-area trigger stops itself
    // The system message travels in chat slot 200.
    EXPECT_EQ(records[7].As<ChatView>().slot, 200u);
    // Once-only actions stay quiet on a second run.
    for (auto& a : t.actions) a->Execute(match);
    // Compared with the first run, the player event and one of the three control records are gone.
    EXPECT_EQ(Types(Take()), (std::vector<uint8_t>{CMD_SPAWN_UNIT, CMD_TRIGGER_CONTROL, CMD_TRIGGER_CONTROL,
                                                   CMD_GRANT_REWARD, CMD_UNIT_TO_AREA, CMD_CHAT, CMD_MAP_ALERT}));
}

TEST_F(TriggerFixture, SpawnOwnerCodesCounterAndGroupPick) {
    CUnitData& unit = AddUnitRecord("creep");
    CTrigger& t = AddTrigger("spawner");
    Add(t, std::make_unique<CMapAlertAction>());
    auto& spawn = Add(t, std::make_unique<CTriggerSpawnAction>());
    spawn.unit = &unit, spawn.areaHash = NameHash("Camp"), spawn.count = 300;
    // Spawn owners come from the world's spawn counter when no fixed owner is set.
    objects.spawnCounter = 20000;
    spawn.Execute(match);
    spawn.count = 3;
    spawn.Execute(match);
    spawn.fixedOwnerFlag = 1, spawn.owner = 24;
    spawn.Execute(match);
    spawn.owner = 25;
    spawn.Execute(match);
    auto r = Take();
    ASSERT_EQ(r.size(), 4u);
    const SpawnUnitView first = r[0].As<SpawnUnitView>();
    EXPECT_EQ(first.count, 255u);  // the count travels in one byte
    // Index 1, because the map alert holds action index 0.
    EXPECT_EQ(first.actionIndex, 1u);
    EXPECT_EQ(first.point.x, 100.0f);
    EXPECT_EQ(first.point.z, 200.0f);
    EXPECT_EQ(first.triggerHash, t.hash);
    EXPECT_EQ(first.owner, 20000u);
    // 20000 plus the 255 actually sent gives 20255; three more bring the counter to 20258, and the
    // fixed-owner spawns do not move it.
    EXPECT_EQ(r[1].As<SpawnUnitView>().owner, 20255u);
    // With fixedOwnerFlag set, owner codes 24 and 25 are sent as 13 and 14.
    EXPECT_EQ(r[2].As<SpawnUnitView>().owner, 13u);
    EXPECT_EQ(r[3].As<SpawnUnitView>().owner, 14u);
    EXPECT_EQ(objects.spawnCounter, 20258u);
    // The counter wraps before spawned ids would reach 32768.
    spawn.fixedOwnerFlag = 0;
    objects.spawnCounter = 32766;
    // 32766 plus three would pass 32768, so the counter starts over at 20000 for this spawn.
    spawn.Execute(match);
    EXPECT_EQ(Take()[0].As<SpawnUnitView>().owner, 20000u);

    // A group spawn picks one record of its group; an empty group picks none.
    CUnitData& other = AddUnitRecord("other creep");
    scenario.SpawnGroups() = {{}, {&unit, &other}};
    spawn.lordFlag = 1, spawn.lordIndex = 1;
    // The match's random source is seeded so that the group pick is repeatable.
    testMatch.match.Random().Seed(1);
    spawn.Execute(match);
    const uint32_t picked = Take()[0].As<SpawnUnitView>().lordRecordId;
    EXPECT_TRUE(picked == unit.id || picked == other.id);
    spawn.lordIndex = 0;
    spawn.Execute(match);
    // Group 0 is empty, so no record id is sent.
    EXPECT_EQ(Take()[0].As<SpawnUnitView>().lordRecordId, 0u);
}

TEST_F(TriggerFixture, SharedRewardIsDividedByActivePlayers) {
    AddObject(0, 1);
    AddObject(1, 1);
    AddObject(2, 0);
    CTeamRewardAction reward;
    reward.team = 1, reward.amount = 100, reward.rewardKind = 1, reward.shareFlag = 1;
    Offline();  // not a networked match: a shared reward goes nowhere
    // Offline the reward is not spent (answer 1) and sends nothing.
    EXPECT_EQ(reward.Execute(match), 1u);
    EXPECT_TRUE(Take().empty());
    Host();
    objects.gameMode = GameMode::Online;
    objects.slotOccupied[0] = objects.slotOccupied[1] = objects.slotOccupied[2] = true;
    reward.onceFlag = 1;
    // onceFlag makes this run spend the action: answer 0.
    EXPECT_EQ(reward.Execute(match), 0u);
    auto r = Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].type, CMD_GRANT_REWARD);
    EXPECT_EQ(r[0].As<GrantRewardView>().kind, 1u);
    // 100 divided by the three occupied slots gives 33 by integer division; only the two team-1
    // objects, ids 0 and 1, get a record.
    EXPECT_EQ(r[0].As<GrantRewardView>().amount, 33);
    EXPECT_EQ(r[1].As<GrantRewardView>().id, 1);
}

TEST_F(TriggerFixture, BoundUnitNotifications) {
    CTrigger& t = AddTrigger("bound");
    CTestWorldObject* guard = AddObject(600, 2, 37);
    CTestWorldObject* hero = AddObject(3, 0, 3);
    areas.Add("Home", 10, 20);
    auto& bound = Add(t, std::make_unique<CBoundUnitCondition>());
    bound.objectId = 600, bound.cooldown = 5, bound.areaHashes = {NameHash("Home")};
    bound.triggerHash = t.hash;
    (void)guard;
    // The condition never holds under Evaluate, so the trigger is simply kept.
    EXPECT_EQ(t.Evaluate(match, 1.0f), 1);  // never holds
    // Kind 0: a run-trigger record, value 1 once the cooldown has passed, else 2.
    bound.Notify(match, 0, 3);
    bound.Notify(match, 0, 3);
    auto r = Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].type, CMD_RUN_TRIGGER);
    EXPECT_EQ(r[0].As<RunTriggerView>().value1, 3u);
    EXPECT_EQ(r[0].As<RunTriggerView>().triggerHash, t.hash);
    EXPECT_EQ(r[0].As<RunTriggerView>().value2, 1u);
    // Within the cooldown of 5 the second notification carries 2 instead of 1.
    EXPECT_EQ(r[1].As<RunTriggerView>().value2, 2u);
    Client();
    bound.Notify(match, 0, 3);
    // A client sends no run-trigger record.
    EXPECT_TRUE(Take().empty());
    // Kind 1: the unit is marked; with authority it is restored at one of the areas.
    bound.Notify(match, 1, 3);
    EXPECT_TRUE(Take().empty());
    // On a client the unit is only marked stealthed; no restore record is sent.
    EXPECT_EQ(hero->stateFlags & STATE_STEALTH, STATE_STEALTH);
    Offline();
    bound.Notify(match, 1, 3);
    r = Take();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type, CMD_RESTORE_UNIT);
    // The restore point is the centre of Home, the one area the condition lists.
    EXPECT_EQ(r[0].As<RestoreUnitView>().point.x, 10.0f);
    // Kind 2 counts a restore down, never below 0, then acts as kind 1.
    hero->restoreCounter = 1;
    bound.Notify(match, 2, 3);
    bound.Notify(match, 2, 3);
    // The counter stops at 0 rather than going negative, and each call still sends a restore.
    EXPECT_EQ(hero->restoreCounter, 0);
    EXPECT_EQ(Take().size(), 2u);
    // Kind 7 is none of 0, 1 or 2: nothing is sent.
    bound.Notify(match, 7, 3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerFixture, LinkAndReferenceErrors) {
    AddObject(700);
    CTrigger& t = AddTrigger("links");
    Add(t, std::make_unique<CObjectDeadCondition>()).objectId = 701;
    EXPECT_EQ(t.CheckReferences(match), 0);
    // Code 10003, and the text is built from the "no object %d" entry that SetUp put into the
    // message table.
    EXPECT_EQ(errors.GetCode(), 10003u);
    EXPECT_EQ(errors.Text(), "no object 701");
    static_cast<CObjectDeadCondition&>(*t.conditions[0]).objectId = 700;
    EXPECT_EQ(t.CheckReferences(match), 1);

    struct Case {
        std::function<std::unique_ptr<CTriggerAction>()> make;
        std::string text;
    };
    // Each case holds one action alone, and its expected text comes from the "no data %s" entry.
    const Case cases[] = {
        {[] {
             auto m = std::make_unique<CAreaMarkerAction>();
             m->areaHash = 1;
             return m;
         },
         "no data Area"},
        {[] {
             auto c = std::make_unique<CTriggerControlAction>(15);
             c->targetHash = 2;
             return c;
         },
         "no data Trigger"},
        {[] {
             auto s = std::make_unique<CTriggerSpawnAction>();
             s->unitId = 1234;
             return s;
         },
         "no data 1234"},
        {[this] {
             auto s = std::make_unique<CTriggerSpawnAction>();
             s->unit = &AddUnitRecord("u");
             s->areaHash = NameHash("Camp");
             // A default drop fills in no item, so its reference check fails.
             s->drops.push_back({});
             return s;
         },
         platform::Utf8ToCp949("no data 드롭 아이템")},
        {[this] {
             auto s = std::make_unique<CTriggerSpawnAction>();
             s->unit = &AddUnitRecord("u");
             s->areaHash = 5;
             return s;
         },
         platform::Utf8ToCp949("no data 지역정보")},
    };
    for (const Case& c : cases) {
        CTrigger one;
        one.AddAction(c.make());
        EXPECT_EQ(one.CheckReferences(match), 0);
        EXPECT_EQ(errors.Text(), c.text);
    }
    // A group spawn must name an existing, non-empty group.
    CTrigger group;
    group.SetName("group spawn");
    Add(group, std::make_unique<CTriggerSpawnAction>()).lordFlag = 1;
    // The error code set here is still there after the failure, so this check changes only the
    // text.
    errors.Set(77, "");
    EXPECT_EQ(group.AreActionsReady(match), 0);
    EXPECT_EQ(errors.Text(), "error create monster Index<-Trigger Name : group spawn");
    EXPECT_EQ(errors.GetCode(), 77u);
    // Group 0 now holds one record, so the lordIndex 0 spawn is ready.
    scenario.SpawnGroups() = {{&AddUnitRecord("u2")}};
    EXPECT_EQ(group.AreActionsReady(match), 1);
}

TEST_F(TriggerFixture, AreaAlertQueuesLocallyEveryHalfSecond) {
    Host();
    objects.gameMode = GameMode::Online;
    CAreaAlertCondition written;
    written.areaHash = NameHash("Camp");
    // Written with no TriggerRead, then read with an owner trigger and the match, as a trigger
    // read would pass them.
    const auto bytes = WriteWith([&](CFileStream& s) { return written.Serialize(s, nullptr); });
    CAreaAlertCondition alert;
    CTrigger owner;
    const TriggerRead read{owner, match};
    ASSERT_EQ(ReadWith(bytes, [&](CFileStream& s) { return alert.Serialize(s, &read); }), 1);
    // Sized for every player slot in a networked match.
    EXPECT_EQ(areas.areas[NameHash("Camp")].heroIds, std::vector<int32_t>(12, -1));
    EXPECT_EQ(alert.Test(match, 0.3f), 1u);
    EXPECT_EQ(alert.Test(match, 0.3f), 1u);
    // Both 0.3 s tests hold, and afterwards the condition's clock reads 0.
    EXPECT_EQ(alert.clock, 0.0f);
}
