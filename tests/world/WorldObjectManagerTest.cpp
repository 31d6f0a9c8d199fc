/*
 * Tests the world object manager: how it hands out ids, how its update walk handles objects that
 * remove others, its target filters and failure codes, its team tables, formation and spawn
 * points, local authority, sight circles, water checks and range queries. ManagerFixture registers
 * the test object classes on a test match's manager, and Add makes and registers a
 * CTestWorldObject at a place and team. ManagerSightFixture also binds a real sight grid to the
 * manager. It clears the manager in TearDown so that every object takes its circle back while the
 * grid still exists.
 */
#include "world/WorldObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/CrtRandom.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/world/TestWorldObject.h"
#include "world/SightGrid.h"
#include "world/SpatialTree.h"
#include "world/WalkGrid.h"

using platform::Vec3;

namespace {

struct ManagerFixture : ::testing::Test {
    // Without this, the manager has no class to build a CTestWorldObject from.
    void SetUp() override { UseTestObjects(manager); }
    // An id of -1 lets the manager choose one. A registration that fails marks the test failed but
    // still returns the object.
    CTestWorldObject* Add(int32_t id = -1, float x = 50, float z = 50, int32_t team = 0) {
        CTestWorldObject* o = NewTestObject(manager, x, z, team);
        EXPECT_EQ(manager.RegisterObject(o, id, 1, 0), 1);
        return o;
    }
    TestMatch testMatch;
    CWorldObjectManager& manager = testMatch.map.objects;
};

TEST_F(ManagerFixture, IdsStartAt100AndFollowExplicitOnes) {
    CWorldObject* building = manager.CreateObject(1);
    ASSERT_NE(building, nullptr) << "the world's own classes are registered";
    EXPECT_EQ(building->flags & WO_KIND_BUILDING, WO_KIND_BUILDING);
    manager.DestroyObject(building);
    // No class is registered under 4, so the manager builds nothing.
    EXPECT_EQ(manager.CreateObject(4), nullptr);
    CTestWorldObject* a = Add();
    EXPECT_EQ(a->id, 100);
    EXPECT_EQ(manager.GetObjectById(100), a);
    // An explicit id above nextId moves nextId to that id plus one: 250 gives 251.
    CTestWorldObject* b = Add(250);
    EXPECT_EQ(manager.nextId, 251);
    EXPECT_EQ(Add()->id, 251);
    Add(5);
    EXPECT_EQ(manager.nextId, 252) << "a lower explicit id leaves nextId";

    int live = CTestWorldObject::liveCount;
    // Registering an object again under the id it already holds leaves everything as it was.
    EXPECT_EQ(manager.RegisterObject(b, 250, 1, 0), 1) << "again under its own id";
    EXPECT_EQ(CTestWorldObject::liveCount, live) << "nothing happens";
    // A new object takes id 250 from b, and b is destroyed. One object is created and one
    // destroyed, so liveCount does not change.
    CTestWorldObject* c = Add(250);
    EXPECT_EQ(CTestWorldObject::liveCount, live) << "the earlier holder is destroyed";
    EXPECT_EQ(manager.GetObjectById(250), c);
    EXPECT_EQ(manager.Objects().size(), 4u);

    EXPECT_EQ(manager.GetObjectById(-1), nullptr);
    // An id far past the limit is looked up without error and finds nothing.
    EXPECT_EQ(manager.GetObjectById(1 << 20), nullptr);
    CTestWorldObject* far = Add(20000);
    EXPECT_EQ(manager.GetObjectById(20000), far) << "far past the table end, the table grows until it fits";

    // Clear destroys every object and resets the id counter.
    manager.Clear();
    EXPECT_EQ(CTestWorldObject::liveCount, 0);
    EXPECT_TRUE(manager.Objects().empty());
    EXPECT_EQ(manager.GetObjectById(250), nullptr);
    EXPECT_EQ(Add()->id, 100) << "first id again after Clear";
}

TEST_F(ManagerFixture, IdsStayBelowTheLimitReusingFreeOnes) {
    // The last allowed id is kIdLimit - 1, which is 32767.
    CTestWorldObject* last = Add(CWorldObjectManager::kIdLimit - 1);
    EXPECT_EQ(last->id, 32767);
    CTestWorldObject* o = NewTestObject(manager);
    EXPECT_EQ(manager.RegisterObject(o, CWorldObjectManager::kIdLimit, 0, 0), 0) << "16 bits carry no more";
    // When nextId has passed the limit, the manager searches upward from 100 for the first free
    // id.
    EXPECT_EQ(manager.RegisterObject(o, -1, 0, 0), 1);
    EXPECT_EQ(o->id, 100) << "past the limit the first free id from 100 up";
    // This loop fills 101 to 32766. With 100 and 32767 already taken, every automatic id is in
    // use.
    for (int32_t id = 101; id < CWorldObjectManager::kIdLimit - 1; ++id) Add(id);
    CTestWorldObject* extra = NewTestObject(manager);
    EXPECT_EQ(manager.RegisterObject(extra, -1, 0, 0), 0) << "every id taken";
    // The failed registration leaves extra unregistered, so the test destroys it itself.
    manager.DestroyObject(extra);
    // Freeing 4000 leaves it as the only free id, so the next automatic registration must get it.
    manager.UnregisterObject(manager.GetObjectById(4000));
    extra = NewTestObject(manager);
    EXPECT_EQ(manager.RegisterObject(extra, -1, 0, 0), 1);
    EXPECT_EQ(extra->id, 4000);
}

TEST_F(ManagerFixture, UpdateSurvivesObjectsRemovingOthersAndThemselves) {
    CTestWorldObject* a = Add();
    CTestWorldObject* b = Add();
    CTestWorldObject* c = Add();
    CTestWorldObject* d = Add();
    int32_t cId = c->id;
    bool cGoneBeforeD = false;
    // a removes b, the next object in the walk. c asks to be removed by returning 0. d checks that
    // c is already gone when its own turn comes.
    a->script = [&](CTestWorldObject&) {
        manager.UnregisterObject(b);  // the next one in the walk
        return 1;
    };
    c->script = [](CTestWorldObject&) { return 0; };
    d->script = [&](CTestWorldObject&) {
        cGoneBeforeD = manager.GetObjectById(cId) == nullptr;
        return 1;
    };
    manager.Update(0.5f, nullptr);
    EXPECT_TRUE(cGoneBeforeD);
    // Only a and d remain, and liveCount shows that both b and c were destroyed. gameClock
    // advances by the frame time.
    EXPECT_EQ(manager.Objects().size(), 2u);
    EXPECT_EQ(manager.Objects().front(), a);
    EXPECT_EQ(manager.Objects().back(), d);
    EXPECT_EQ(CTestWorldObject::liveCount, 2);
    EXPECT_FLOAT_EQ(manager.gameClock, 0.5f);

    // An object registered during the walk is updated in the same frame.
    CTestWorldObject* born = nullptr;
    a->script = [&](CTestWorldObject&) {
        if (!born) born = Add();
        return 1;
    };
    manager.Update(0.25f, nullptr);
    ASSERT_NE(born, nullptr);
    // born is updated once, in the frame in which it was registered. d is updated in both frames.
    EXPECT_EQ(born->updates, 1);
    EXPECT_EQ(d->updates, 2);
}

TEST_F(ManagerFixture, FailureCodesTakeTheFirstMatch) {
    CTestWorldObject* self = Add(-1, 0, 0, 0);
    CTestWorldObject* ally = Add(-1, 0, 0, 0);
    CTestWorldObject* enemy = Add(-1, 0, 0, 1);
    struct Case {
        CTestWorldObject* object;
        uint32_t flagsB, flagsA, stateFlags, unitFlags;
        float hp, mana;
        int32_t code;
    };
    // Each row sets state flags, unit flags, hit points and mana, then expects the first code that
    // matches, or -1 for none. Rows 4 and 5 differ only in hit points 100 against 99, which turns
    // 27 into -1. With both of the high flag bits set, 29 needs hit points 100 and mana 50.
    const Case cases[] = {
        {self, 0x10000 | 0x20000, 0, 0, 0, 10, 10, 13},
        {enemy, 0x40000, 0, 0, 0, 10, 10, 14},
        {ally, 0x20000 | 0x40000, 0, 0, 0, 10, 10, 15},
        {enemy, 0x10000000, 0, 0, 0, 100, 10, 27},
        {enemy, 0x10000000, 0, 0, 0, 99, 10, -1},
        {enemy, 0x20000000, 0, 0, 0, 10, 50, 28},
        {enemy, 0x30000000, 0, 0, 0, 100, 10, -1},
        {enemy, 0x30000000, 0, 0, 0, 100, 50, 29},
        {enemy, 0x80000 | 0x100000, 0, 0x80000 | 0x100000, 0, 10, 10, 16},
        {enemy, 0x100000 | 0x80000000, 0, 0x100000 | 0x80000000, 0, 10, 10, 17},
        {enemy, 0x80000000, 0, 0x80000000, 0, 10, 10, 22},
        {enemy, 0x2000000, 0, 0, 0, 10, 10, -1},
        {enemy, 0, 0x10 | 0x8000, 0, 0x10 | 0x8000, 10, 10, 0},
        {enemy, 0, 0x20000000 | 0x80000, 0, 0x20000000 | 0x80000, 10, 10, 36},
        {enemy, 0, 0x8000, 0, 0x8000, 10, 10, 35},
        {enemy, 0, 0x8000, 0, 0, 10, 10, -1},
    };
    for (const Case& c : cases) {
        c.object->stateFlags = c.stateFlags;
        c.object->unitFlags = c.unitFlags;
        c.object->hitPoints = c.hp;
        c.object->mana = c.mana;
        EXPECT_EQ(manager.GetTargetFailure(*c.object, c.flagsB, c.flagsA, self), c.code)
            << std::hex << c.flagsB << " " << c.flagsA;
        // The flags are cleared after each row so that no row affects the next. Hit points and
        // mana are set again by every row.
        c.object->stateFlags = c.object->unitFlags = 0;
    }

    int32_t code = 0;
    // Self and ally return 0. For an enemy the call returns 1 and writes a code, which is -1 when
    // nothing blocks it.
    EXPECT_EQ(manager.GetAttackFailure(*self, 0, 0, self, &code), 0);
    EXPECT_EQ(manager.GetAttackFailure(*ally, 0, 0, self, &code), 0);
    enemy->unitFlags = UF_NEVER_ATTACKED;
    EXPECT_EQ(manager.GetAttackFailure(*enemy, 0, 0, self, &code), 0) << "not attackable";
    enemy->unitFlags = UF_ALWAYS_SHOWN | UF_CLASS_DEX;
    EXPECT_EQ(manager.GetAttackFailure(*enemy, 0, 0x4000 | 0x8, self, &code), 1);
    EXPECT_EQ(code, 39);
    enemy->stateFlags = STATE_UNTARGETABLE;
    EXPECT_EQ(manager.GetAttackFailure(*enemy, 0, 0x8, self, &code), 1);
    EXPECT_EQ(code, 37);
    enemy->unitFlags = enemy->stateFlags = 0;
    EXPECT_EQ(manager.GetAttackFailure(*enemy, 0, 0x8, self, &code), 1);
    EXPECT_EQ(code, -1);
}

TEST_F(ManagerFixture, FilterRejectsByFlagsTeamsAndClasses) {
    CTestWorldObject* self = Add(-1, 0, 0, 0);
    CTestWorldObject* ally = Add(-1, 0, 0, 0);
    CTestWorldObject* enemy = Add(-1, 0, 0, 1);
    // With no filter bits, an enemy passes.
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0, self), 1);
    enemy->unitFlags = 0x4;
    EXPECT_EQ(manager.PassesFilter(*enemy, 0x4, 0, self), 0);
    enemy->unitFlags = 0;
    enemy->stateFlags = STATE_UNTARGETABLE;
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0x80000, self), 0);
    enemy->stateFlags = 0;
    // 0x10000 rejects the caller itself. 0x40000 rejects enemies and keeps allies. 0x20000 rejects
    // allies but keeps the caller.
    EXPECT_EQ(manager.PassesFilter(*self, 0, 0x10000, self), 0);
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0x40000, self), 0);
    EXPECT_EQ(manager.PassesFilter(*ally, 0, 0x40000, self), 1);
    EXPECT_EQ(manager.PassesFilter(*ally, 0, 0x20000, self), 0);
    EXPECT_EQ(manager.PassesFilter(*self, 0, 0x20000, self), 1);
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0x40000000, self), 0);
    enemy->stateFlags = STATE_AS_BUILDING;
    // 0x80000000 passes an object whose state is building-like only. Adding the unit-like state as
    // well makes it fail.
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0x80000000, self), 1);
    enemy->stateFlags = STATE_AS_UNIT | STATE_AS_BUILDING;
    EXPECT_EQ(manager.PassesFilter(*enemy, 0, 0x80000000, self), 0);
}

TEST_F(ManagerFixture, TeamsColoursFormationAndPlayers) {
    // Slots 0 to 5 are team 0, slot 6 and later belong to team 1, slot 36 is team 12 and slot 37
    // is team 13.
    EXPECT_EQ(manager.ownerTeam[5], 0);
    EXPECT_EQ(manager.ownerTeam[6], 1);
    EXPECT_EQ(manager.ownerTeam[18], 1);
    EXPECT_EQ(manager.ownerTeam[24 + 3], 3);
    EXPECT_EQ(manager.ownerTeam[36], 12);
    EXPECT_EQ(manager.ownerTeam[37], 13);
    EXPECT_EQ(manager.ownerNames[13].shortName, "NPC2");
    EXPECT_EQ(manager.ownerNames[37].longName, "적대적 중립");
    // Slot 7 is on team 1, so localTeam becomes 1. Teams 12 and 13 share one colour.
    manager.SetLocalSlot(7);
    EXPECT_EQ(manager.localTeam, 1);
    EXPECT_EQ(manager.GetTeamColor(1), 0xFF00FF00u);
    EXPECT_EQ(manager.GetTeamColor(0), 0xFFFF0000u);
    EXPECT_EQ(manager.GetTeamColor(12), 0xFF333333u);
    EXPECT_EQ(manager.GetTeamColor(13), 0xFF333333u);

    Vec3 p{100, 0, 100};
    int32_t step = 0;
    // Twelve points around (100,100), 3 units apart: the centre, then three rows of three at z =
    // 103, 100 and 97, then a row at z = 94. step counts up and wraps.
    const float expected[12][2] = {{100, 100}, {97, 103},  {100, 103}, {103, 103}, {103, 100}, {97, 100},
                                   {97, 97},   {100, 97},  {103, 97},  {97, 94},   {100, 94},  {103, 94}};
    for (const auto& e : expected) {
        Vec3 q = p;
        manager.StepFormationPoint(&q, &step, 2.0f);
        EXPECT_FLOAT_EQ(q.x, e[0]);
        EXPECT_FLOAT_EQ(q.z, e[1]);
    }
    EXPECT_EQ(step, 0) << "twelve steps return to step 0";

    // Slots 0, 1, 6, 7 and 8 are taken and slot 8 is gone, which leaves four active players, two
    // of them (slots 6 and 7) on team 1.
    for (int i : {0, 1, 6, 7, 8}) manager.slotOccupied[i] = true;
    manager.slotGone[8] = true;
    EXPECT_EQ(manager.CountActivePlayers(-1), 4);
    EXPECT_EQ(manager.CountActivePlayers(1), 2);
    EXPECT_FLOAT_EQ(manager.GetTeamDamageScale(100, -1), 60.0f);
    EXPECT_FLOAT_EQ(manager.GetTeamDamageScale(100, 12), 100.0f);
    // Observer mode counts no player as active.
    manager.gameMode = GameMode::Observer;
    EXPECT_EQ(manager.CountActivePlayers(-1), 0);
}

TEST_F(ManagerFixture, AuthorityFollowsOwnerModeAndHost) {
    CTestWorldObject* o = Add();
    manager.SetLocalSlot(2);
    o->owner = 5;
    // Offline, the local side has authority over every owner.
    EXPECT_TRUE(manager.HasLocalAuthority(*o)) << "offline";
    manager.online = 1;
    EXPECT_FALSE(manager.HasLocalAuthority(*o));
    o->owner = 2;
    EXPECT_TRUE(manager.HasLocalAuthority(*o));
    // Owner 17 is tied to slot 5 here. The host gains authority over it only once that slot is
    // marked gone.
    o->owner = 12 + 5;
    manager.slotOccupied[5] = true;
    manager.host = 1;
    EXPECT_FALSE(manager.HasLocalAuthority(*o)) << "its player is still there";
    manager.slotGone[5] = true;
    EXPECT_TRUE(manager.HasLocalAuthority(*o)) << "the host takes a gone player's units";
    o->owner = 30;
    manager.host = 0;
    EXPECT_FALSE(manager.HasLocalAuthority(*o));
    // Tutorial mode gives authority even without hosting or ownership, while replay mode takes it
    // away.
    manager.gameMode = GameMode::Tutorial;
    EXPECT_TRUE(manager.HasLocalAuthority(*o));
    manager.gameMode = GameMode::Replay;
    EXPECT_FALSE(manager.HasLocalAuthority(*o));
}

// The manager's circles on a real sight grid of 32 x 32 cells.
struct ManagerSightFixture : ManagerFixture {
    void SetUp() override {
        ManagerFixture::SetUp();
        // Sizes the grid in SetUp with ASSERT, so a failed setup stops the test before any circle
        // is stamped.
        ASSERT_EQ(grid.Setup(16, 16, 20.0f, 8, 0, 0), 1);
        manager.sightGrid = &grid;
    }
    // The objects take their circles out of the grid before it goes.
    void TearDown() override { manager.Clear(); }
    int32_t Cell(float x, float z) const { return grid.GetCell(Vec3(x, 0, z), 0); }
    CSightGrid grid;
};

TEST_F(ManagerSightFixture, GradesSetTheMoveThresholdAndTheGridFlag) {
    struct Case {
        int32_t grade;
        float threshold;
        uint32_t flag;
    };
    // Grades 1 and 7 both give a threshold of 20, grade 2 gives 10, and grade 0 gives 30 with the
    // grid flag off.
    for (const Case& c : {Case{1, 20, 1}, Case{7, 20, 1}, Case{0, 30, 0}, Case{2, 10, 1}}) {
        manager.SetSightGrade(c.grade);
        EXPECT_FLOAT_EQ(manager.sightMoveThreshold, c.threshold);
        EXPECT_EQ(manager.sightGradeFlag, c.flag);
    }
    manager.SetSightGrade(1);
    CTestWorldObject* o = Add(-1, 100, 100, 0);
    manager.StampSight(*o, 30);
    EXPECT_GE(Cell(100, 100), 1);
    o->position = {119, 0, 100};
    // A move of 19 units is within the threshold of 20, so the circle stays at x = 100. A move to
    // 121 is more than 20 units, so the circle moves.
    manager.UpdateSight(*o, 30, 0.1f);
    EXPECT_FLOAT_EQ(o->sightPosition.x, 100) << "20 units or less: the circle stays";
    o->position = {121, 0, 100};
    manager.UpdateSight(*o, 30, 0.1f);
    EXPECT_FLOAT_EQ(o->sightPosition.x, 121);
    EXPECT_GE(Cell(145, 100), 1);
    EXPECT_EQ(Cell(75, 100), 0) << "the old circle taken back";
}

TEST_F(ManagerSightFixture, RadiusMovesInWholeStepsAndStampsGoAgain) {
    CTestWorldObject* o = Add(-1, 160, 160, 0);
    // Each call moves the radius toward the target by trunc(time × 100), but always at least 1 and
    // never past the target. So 0.055 gives 5, 0.001 gives 1 more, and 1.0 gives the remaining 34.
    manager.UpdateSight(*o, 40, 0.055f);
    EXPECT_FLOAT_EQ(o->sightRadius, 5) << "trunc(0.055 x 100)";
    manager.UpdateSight(*o, 40, 0.001f);
    EXPECT_FLOAT_EQ(o->sightRadius, 6) << "at least 1";
    manager.UpdateSight(*o, 40, 1.0f);
    EXPECT_FLOAT_EQ(o->sightRadius, 40) << "at most the rest";
    EXPECT_EQ(o->sightMoving, 0);
    // Shrinking follows the same rule: 0.1 takes 10 off, from 40 to 30.
    manager.UpdateSight(*o, 25, 0.1f);
    EXPECT_FLOAT_EQ(o->sightRadius, 30);
    EXPECT_GE(Cell(160 + 28, 160), 1);
    manager.UpdateSight(*o, 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(o->sightRadius, 0);
    EXPECT_EQ(Cell(160, 160), 0) << "below 1 removes the circle";

    CTestWorldObject* neutral = Add(-1, 60, 60, 12);
    manager.StampSight(*neutral, 30);
    // For an object of team 12, stamping sight leaves that cell at -1.
    EXPECT_EQ(Cell(60, 60), -1) << "team 12 keeps no circle";

    // StampOnce puts down a circle that RemoveStamp takes back. Given team 12, it stamps nothing.
    manager.StampOnce(*o, 0, 20);
    EXPECT_GE(Cell(160, 160), 1);
    manager.RemoveStamp(*o);
    EXPECT_EQ(Cell(160, 160), 0);
    manager.StampOnce(*o, 12, 20);
    EXPECT_EQ(Cell(160, 160), 0);

    manager.StampSight(*o, 30);
    manager.UnregisterObject(o);
    EXPECT_EQ(Cell(160, 160), 0) << "an object leaving takes its circle";
}

TEST_F(ManagerFixture, SpawnCandidatesAndFreeSpots) {
    manager.BuildSpawnCandidates(2.0f);
    // Offsets 6 units apart: the centre, ring 1 of eight points, then ring 2 of sixteen points in
    // row order.
    const float expected[25][2] = {{0, 0},   {6, 0},    {0, 6},    {-6, 0},  {0, -6},  {6, -6},  {6, 6},
                                   {-6, 6},  {-6, -6},  {-12, 12}, {-6, 12}, {0, 12},  {6, 12},  {12, 12},
                                   {-12, 6}, {12, 6},   {-12, 0},  {12, 0},  {-12, -6}, {12, -6}, {-12, -12},
                                   {-6, -12}, {0, -12}, {6, -12},  {12, -12}};
    for (int i = 0; i < 25; ++i) {
        EXPECT_FLOAT_EQ(manager.SpawnCandidates()[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(manager.SpawnCandidates()[i].z, expected[i][1]) << i;
    }

    Vec3 out[30];
    EXPECT_FALSE(manager.IsAreaFree({50, 0, 50}, 4)) << "no grid";
    // With no walk grid nothing is free. The call returns 0 and fills out with the position
    // itself.
    EXPECT_EQ(manager.FindFreeSpawnPoint({50, 0, 50}, 4, 2, out), 0);
    EXPECT_FLOAT_EQ(out[1].x, 50) << "the rest are the position itself";

    CWalkGrid& grid = testMatch.WalkGrid();
    // A 40 × 40 grid of 5-unit cells covers 0 to 200 on each axis, so areas at x = 1 or x = 199
    // with radius 4 go past its edge.
    ASSERT_EQ(grid.Setup(40, 40, 5.0f), 1);
    EXPECT_TRUE(manager.IsAreaFree({100, 0, 100}, 8));
    EXPECT_TRUE(manager.IsAreaFree({2.5f, 0, 2.5f}, 4)) << "the first cell";
    EXPECT_FALSE(manager.IsAreaFree({1, 0, 1}, 4)) << "reaches past the edge";
    EXPECT_FALSE(manager.IsAreaFree({199, 0, 100}, 4));
    grid.Cell(20, 20) = CELL_WAYPOINT;
    EXPECT_TRUE(manager.IsAreaFree({100, 0, 100}, 2)) << "a free graph node";
    grid.Cell(20, 20) = CELL_WAYPOINT | CELL_OCCUPIED;
    EXPECT_FALSE(manager.IsAreaFree({100, 0, 100}, 2)) << "an occupied graph node";

    // The centre and ring 1 come in table order, ring 2 shuffled by the seed.
    grid.Cell(20, 20) = 0;
    testMatch.match.Random().Seed(7);
    // Seeding the match generator makes the ring 2 shuffle repeat, which the second call with the
    // same seed checks.
    ASSERT_EQ(manager.FindFreeSpawnPoint({100, 0, 100}, 2, 25, out), 25);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(out[i].x, 100 + expected[i][0]);
    std::set<std::pair<float, float>> ring2, ring2Again;
    for (int i = 9; i < 25; ++i) ring2.insert({out[i].x - 100, out[i].z - 100});
    EXPECT_EQ(ring2.size(), 16u);
    Vec3 again[25];
    testMatch.match.Random().Seed(7);
    manager.FindFreeSpawnPoint({100, 0, 100}, 2, 25, again);
    for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(again[i].x, out[i].x) << "same seed, same spots";
    // The centre blocked: the next ones move up.
    grid.Cell(20, 20) = CELL_BLOCKED;
    ASSERT_EQ(manager.FindFreeSpawnPoint({100, 0, 100}, 2, 1, out), 1);
    // With the centre cell blocked, the first ring-1 offset (6,0) comes first.
    EXPECT_FLOAT_EQ(out[0].x, 106);
    // Everything around blocked but the third ring.
    for (int32_t z = 14; z <= 26; ++z)
        for (int32_t x = 14; x <= 26; ++x) grid.Cell(x, z) = CELL_BLOCKED;
    ASSERT_EQ(manager.FindFreeSpawnPoint({100, 0, 100}, 10, 2, out), 2);
    EXPECT_FLOAT_EQ(out[0].x, 100 - 45);
    EXPECT_FLOAT_EQ(out[0].z, 100 + 45);
    EXPECT_FLOAT_EQ(out[1].x, 100 - 45) << "corner points come up twice";
}

struct FakeGround : IWorldGround {
    // Water for x below 100 at height 5. Ground is at 2 where z is below 100 and at 8 elsewhere.
    bool IsWaterAt(const Vec3& p) override { return p.x < 100; }
    float GetWaterHeight(const Vec3&) override { return 5; }
    float GetHeightAt(const Vec3& p) override { return p.z < 100 ? 2.0f : 8.0f; }
};

TEST_F(ManagerFixture, WaterDepthForWalkingObjects) {
    CTestWorldObject* wet = Add(-1, 50, 50);
    CTestWorldObject* high = Add(-1, 50, 150);
    CTestWorldObject* flying = Add(-1, 50, 50);
    CTestWorldObject* dry = Add(-1, 150, 50);
    for (CTestWorldObject* o : {wet, high, flying, dry}) o->unitFlags = UF_FIGHTER;
    flying->unitFlags |= UF_FLYING;
    dry->inWater = 1;
    FakeGround ground;
    manager.Update(0.1f, &ground);
    // wet stands at (50,50), where water at 5 over ground at 2 gives a depth of 3. high is on
    // ground at 8, above the water. flying is skipped. dry has no water under it, so its set
    // inWater flag is cleared.
    EXPECT_EQ(wet->inWater, 1);
    EXPECT_EQ(wet->enteredWater, 1);
    EXPECT_FLOAT_EQ(wet->waterDepth, 3);
    EXPECT_EQ(high->inWater, 0);
    EXPECT_EQ(flying->inWater, 0);
    EXPECT_EQ(dry->inWater, 0);
    wet->enteredWater = 0;
    manager.effectMode = 2;
    wet->position.x = 150;
    manager.Update(0.1f, &ground);
    // wet has moved out of the water, but with effect mode 2 the water check is skipped, so
    // inWater keeps its earlier value.
    EXPECT_EQ(wet->inWater, 1) << "effect mode 2 skips the water";
}

TEST_F(ManagerFixture, RangeQueriesGoThroughTheTreeIntoTheCallersList) {
    CSpatialTree& tree = testMatch.map.tree;
    ASSERT_EQ(tree.Build(3, 400, 400, -100, 160), 1);
    CTestWorldObject* self = Add(-1, 100, 100, 0);
    CTestWorldObject* ally = Add(-1, 110, 100, 0);
    CTestWorldObject* enemy = Add(-1, 90, 100, 1);
    Add(-1, 300, 300, 1);
    std::vector<CWorldObject*> out{self};
    // The list is replaced rather than appended to, which drops the self entry. The filter rejects
    // the caller and the enemy, and the object at (300,300) is out of range, so only the ally is
    // left.
    manager.QueryRange({100, 0, 100}, 30, 0, 0x10000 | 0x40000, self, out);
    EXPECT_EQ(out, std::vector<CWorldObject*>{ally});
    std::vector<CWorldObject*> outer;
    manager.QueryRange({100, 0, 100}, 30, 0, 0x20000 | 0x10000, self, outer);
    for (CWorldObject* o : outer) {
        // A query inside a walk of an earlier result keeps that result.
        manager.QueryRange({100, 0, 100}, 30, 0, 0, nullptr, out);
        EXPECT_EQ(o, enemy);
    }
    // The query with no filter and no caller finds self, ally and enemy. The far object is out of
    // range.
    EXPECT_EQ(out.size(), 3u);
    manager.UnregisterObject(enemy);
    manager.QueryRange({100, 0, 100}, 30, 0, 0, nullptr, out);
    // After the enemy is unregistered, the tree no longer returns it.
    EXPECT_EQ(out.size(), 2u);
}

}  // namespace
