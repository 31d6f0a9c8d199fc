/*
 * Tests world objects through a fixture that supplies a manager, a test match, unit records and
 * spawned units. The tests cover which machine holds authority over an object, how the world stops
 * when no match is behind it, which teams are friendly, and how hits, heals, mana, kills and
 * revival are applied locally or sent as commands. They also cover how fog sight sets seen,
 * drawing and pick flags, and how random drops and shot splashes are chosen. Each test writes
 * manager fields directly, then reads the object or Sent(), which returns only the commands sent
 * since its previous call.
 */
#include "world/WorldObject.h"

#include <gtest/gtest.h>

#include "tests/world/WorldFixture.h"

namespace {

using WorldObjectTest = WorldFixture;

// Each row is one full setup: the local slot is always 0, every slot is present or gone together,
// and the object is a combat one or a decoration. For example, owner 15 with all slots present
// gives no authority even on the host; mark every slot gone and the host alone gains it.
TEST_F(WorldObjectTest, AuthorityTable) {
    // The three uint32_t fields are written straight into the manager's online, host and
    // authorityWithdrawn flags; present and gone fill every slot's occupied and gone entries.
    struct Row {
        GameMode mode;
        uint32_t online, host, withdrawn;
        int32_t owner;
        bool combat, present, gone;
        bool expected;
        const char* what;
    };
    const Row rows[] = {
        {GameMode::Replay, 0, 1, 0, 0, true, true, false, false, "mode 3 never"},
        {GameMode::Online, 0, 1, 1, 0, true, true, false, false, "authority withdrawn"},
        {GameMode::Online, 0, 0, 0, 5, true, true, false, true, "offline always"},
        {GameMode::SinglePlay, 1, 0, 0, 5, true, true, false, true, "online single play"},
        {GameMode::Online, 1, 1, 0, 5, false, true, false, true, "a decoration: the host"},
        {GameMode::Online, 1, 0, 0, 5, false, true, false, false, "a decoration: not the host"},
        {GameMode::Online, 1, 1, 0, 30, true, true, false, true, "team units: the host"},
        {GameMode::Online, 1, 0, 0, 30, true, true, false, false, "team units: not the host"},
        {GameMode::Online, 1, 0, 0, 12, true, true, false, true, "own uncontrolled units"},
        {GameMode::Observer, 1, 0, 0, 12, true, true, false, false, "own uncontrolled units in mode 4"},
        {GameMode::Online, 1, 1, 0, 15, true, true, false, false, "a present player's units, even on the host"},
        {GameMode::Online, 1, 1, 0, 15, true, true, true, true, "a player who left: the host"},
        {GameMode::Online, 1, 0, 0, 15, true, true, true, false, "a player who left: not the host"},
        {GameMode::Online, 1, 0, 0, 0, true, true, false, true, "own slot"},
        {GameMode::Observer, 1, 0, 0, 0, true, true, false, false, "own slot in mode 4"},
        {GameMode::Online, 1, 1, 0, 3, true, true, false, false, "another player's unit"},
    };
    // A fresh object per row, destroyed at the end, keeps one row's owner or kind from leaking
    // into the next.
    for (const Row& r : rows) {
        manager.gameMode = r.mode;
        manager.online = r.online;
        manager.host = r.host;
        manager.authorityWithdrawn = r.withdrawn;
        // With the local slot fixed at 0, owner 0 is this machine's own slot and any other owner
        // is someone else's.
        manager.localSlot = 0;
        // Filling every slot means the owner's slot, whichever it is, takes the row's present and
        // gone values.
        std::fill(std::begin(manager.slotOccupied), std::end(manager.slotOccupied), r.present);
        std::fill(std::begin(manager.slotGone), std::end(manager.slotGone), r.gone);
        // Kind 0 makes a combat object and kind 2 a decoration, which the rows mark with combat
        // false.
        CWorldObject* o = manager.CreateObject(r.combat ? 0 : 2);
        o->owner = r.owner;
        EXPECT_EQ(o->HasLocalAuthority(), r.expected) << r.what;
        manager.DestroyObject(o);
    }
}

// An object whose world has no match behind it, or that no world made,
// stops at the first service it reaches for and names what reached: it
// neither sends a hit's outcome nowhere, as every other machine would not,
// nor reaches another match's services.
TEST_F(WorldObjectTest, WithNoMatchBehindItTheWorldStopsAndNamesWhatReached) {
    // The threadsafe style re-runs the test binary for each death check, so the child dies in a
    // fresh process rather than a forked copy of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CWorldObject* o = manager.CreateObject(0);
    o->owner = 0;
    o->hitPoints = 50;
    // With its services cleared, the manager has no match, so the first service it reaches for
    // must stop the process.
    manager.SetServices(nullptr);
    // 60 damage against 50 hit points is lethal, so the outcome has to be sent, and sending
    // reaches for the services.
    EXPECT_DEATH(SendHitOutcome(*o, nullptr, 0, 60.0f, true),
                 "the world object manager reached for its match's services with no match behind it");
    // Services are restored first, so the second death can only come from an object that no
    // manager created.
    manager.SetServices(&testMatch.match);
    // Built on the stack rather than by CreateObject, so no world owns it.
    CUnit loose;
    loose.hitPoints = 50;
    EXPECT_DEATH(SendHitOutcome(loose, nullptr, 0, 60.0f, true), "a world object made outside the world reached");
    manager.DestroyObject(o);
}

// By the rows, team 12 is friendly to itself and to team 0 both ways, team 13 only to itself, and
// other teams only to the same number.
TEST_F(WorldObjectTest, FriendlinessOfTheNeutralTeams) {
    CWorldObject* a = manager.CreateObject(0);
    CWorldObject* b = manager.CreateObject(0);
    struct Row {
        int32_t mine, theirs;
        bool friendly;
    } rows[] = {{12, 0, true}, {12, 12, true}, {12, 13, false}, {13, 13, true}, {13, 12, false},
                {13, 0, false}, {0, 12, true},  {0, 13, false},  {0, 0, true},   {0, 1, false}};
    for (const Row& r : rows) {
        a->team = r.mine;
        b->team = r.theirs;
        EXPECT_EQ(a->IsFriendlyTeam(*b), r.friendly) << r.mine << " to " << r.theirs;
    }
    manager.DestroyObject(a);
    manager.DestroyObject(b);
}

// Two units from one record: base stat 5 gives each 500 hit points and base stat 3 is set to 40;
// owners 5 and 7 and teams 0 and 1 make them foes.
struct DamageTest : WorldFixture {
    void SetUp() override {
        CUnitData& r = UnitRecord("Grunt");
        r.baseStats[5] = F(500);
        r.baseStats[3] = F(40);
        target = Spawn(r, 100, 100, 5);
        attacker = Spawn(r, 120, 100, 7);
        target->team = 0;
        attacker->team = 1;
        // Drops the commands sent while spawning, so each test starts from an empty queue.
        Sent();
    }
    CUnit* target = nullptr;
    CUnit* attacker = nullptr;
};

// 470 minus a heal of 50 would be 520, which is held at the maximum of 500; none of these hits
// reaches 100 or kills, so none is sent.
TEST_F(DamageTest, SmallHitsApplyLocallyAndHealsStopAtTheMaximum) {
    target->TakeDamage(0, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 500);
    target->TakeDamage(30, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 470);
    target->TakeDamage(-50, attacker->id, 3, 1, 0);
    EXPECT_EQ(target->hitPoints, 500) << "a heal is capped at maximum HP";
    target->TakeDamage(30, attacker->id, 0, 0, 0);
    EXPECT_EQ(target->hitPoints, 470) << "without apply every machine applies it";
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DamageTest, LethalAndLargeHitsTravelAsCommands) {
    // The 150 is not taken off here: it leaves as one CMD_HP_CHANGE, and the hit points change
    // only when that command comes back.
    target->TakeDamage(150, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 500) << "a hit of 100 or more comes back as its command";
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_HP_CHANGE);
    const HpChangeView hit = sent[0].As<HpChangeView>();
    EXPECT_EQ(hit.kind, 0);
    EXPECT_EQ(hit.textOnly, 0) << "flag 0: lethality travels as CMD_UNIT_KILLED";
    EXPECT_EQ(hit.targetId, target->id);
    EXPECT_EQ(hit.sourceId, attacker->id);
    EXPECT_EQ(hit.amount, 150.0f);

    // 60 against 50 kills, so the hit travels as CMD_HP_CHANGE followed by CMD_UNIT_KILLED naming
    // victim and killer, while the unit stays alive here until the kill returns.
    target->hitPoints = 50;
    target->TakeDamage(60, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 50) << "the kill record comes back to every machine, this one too";
    EXPECT_EQ(target->alive, 1);
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Type(), CMD_HP_CHANGE);
    EXPECT_EQ(sent[1].Type(), CMD_UNIT_KILLED);
    EXPECT_EQ(sent[1].As<UnitKilledView>().victimId, target->id);
    EXPECT_EQ(sent[1].As<UnitKilledView>().killerId, attacker->id);
    // The same lethal hit again adds nothing, since a kill for this unit is already on its way.
    target->TakeDamage(60, attacker->id, 0, 1, 0);
    EXPECT_TRUE(Sent().empty()) << "a kill already sent is not sent again";
}

// Online with slot 5 occupied, the target belongs to a present player, so by the authority rules
// this machine has no authority over it.
TEST_F(DamageTest, WithoutAuthorityHitPointsNeverDropBelowOne) {
    manager.online = 1;
    manager.gameMode = GameMode::Online;
    manager.localSlot = 0;
    manager.slotOccupied[5] = true;
    target->hitPoints = 10;
    // 10 minus 20 would be -10; without authority the hit points stop at 1.
    target->TakeDamage(20, attacker->id, 0, 0, 0);
    EXPECT_EQ(target->hitPoints, 1.0f);
    target->hitPoints = 30;
    // 60 against 30 would be lethal, but without authority nothing changes and nothing is sent.
    target->TakeDamage(60, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 30) << "a lethal hit waits for the kill command";
    EXPECT_EQ(target->alive, 1);
    EXPECT_TRUE(Sent().empty()) << "a machine without authority emits nothing";
}

TEST_F(DamageTest, UntargetableTakesNoDamageAndCriticalChanceIsCapped) {
    // An untargetable target keeps its 500 hit points whatever the hit.
    target->stateFlags |= STATE_UNTARGETABLE;
    target->TakeDamage(30, attacker->id, 0, 1, 0);
    EXPECT_EQ(target->hitPoints, 500);
    // 700 pins the cap of 50, 150 a value inside the range, and 100 the point where no chance
    // remains.
    EXPECT_FLOAT_EQ(CriticalChance(700), 50.0f);
    EXPECT_FLOAT_EQ(CriticalChance(150), 5.0f);
    EXPECT_LE(CriticalChance(100), 0.0f);
}

TEST_F(DamageTest, ManaStaysBetweenZeroAndTheMaximum) {
    target->stats.final[STAT_MAX_MANA] = 80;
    target->mana = 50;
    // 50 minus 70 is held at 0; a negative cost of 500 then refills, but only up to the maximum of
    // 80.
    target->ConsumeMana(70);
    EXPECT_EQ(target->mana, 0);
    target->ConsumeMana(-500);
    EXPECT_EQ(target->mana, 80);
}

// Each row's colour is read after two updates totalling 0.25 seconds, when the bar's timer is
// expected back at 0; a maximum of 0 gives red rather than a division.
TEST_F(DamageTest, HealthBarColours) {
    struct Row {
        float hp, maxHp;
        platform::Vec4 colour;
    } rows[] = {{70, 100, {1, 1.4f, 0, 1}}, {75, 100, {0.5f, 1, 0, 1}}, {50, 0, {1, 0, 0, 1}}};
    for (const Row& r : rows) {
        target->stats.final[STAT_MAX_HP] = r.maxHp;
        target->hitPoints = r.hp;
        target->UpdateHealthBar(0.1f);
        target->UpdateHealthBar(0.15f);
        EXPECT_FLOAT_EQ(target->healthBarColor.x, r.colour.x) << r.hp << "/" << r.maxHp;
        EXPECT_FLOAT_EQ(target->healthBarColor.y, r.colour.y) << r.hp << "/" << r.maxHp;
        EXPECT_EQ(target->healthBarTimer, 0);
    }
}

}  // namespace

namespace {

// A 64 x 64 grid of 20-unit cells, with layer 0 taken as the local viewer's layer.
struct VisibilityTest : WorldFixture {
    void SetUp() override {
        // Setup returns 1 on success; the other tests rely on it, so it is asserted.
        ASSERT_EQ(grid.Setup(64, 64, 20.0f, 8, 0, 0), 1);
        grid.OpenLayer(1, 0);
        manager.sightGrid = &grid;
        manager.sightLayer = 0;
        record = &UnitRecord("Scout");
    }
    CSightGrid grid;
    CUnitData* record = nullptr;
};

TEST_F(VisibilityTest, SeenFlagsAndDrawingFollowTheLocalLayer) {
    CUnit* near = Spawn(*record, 110, 100, 5);
    CUnit* far = Spawn(*record, 900, 900, 5);
    SightSource eye;
    // The layer-0 eye at 100, 100 with radius 60 covers the near unit, 10 away, and not the far
    // one; the layer-1 source covers only the far one.
    grid.AddSight(&eye, {100, 0, 100}, 60, 0, CSightGrid::MODE_DISC);
    SightSource other;
    grid.AddSight(&other, {900, 0, 900}, 60, 1, CSightGrid::MODE_DISC);
    near->UpdateVisibility();
    far->UpdateVisibility();
    EXPECT_EQ(near->seen[0], 1);
    EXPECT_EQ(near->seen[1], 0);
    EXPECT_EQ(near->flags & 0x40000040u, 0u);
    EXPECT_EQ(near->colorScale.x, 1.0f);
    EXPECT_EQ(far->seen[0], 0);
    EXPECT_EQ(far->seen[1], 1) << "another team's layer sees it";
    EXPECT_EQ(far->colorScale.x, 0.0f) << "never seen by the local viewer";
    EXPECT_TRUE(far->flags & SO_HIDDEN);

    // Once the eye is gone, the near unit has been seen before, so it is drawn at 0.2 instead of
    // being hidden.
    grid.RemoveSight(&eye, {100, 0, 100}, 60, 0, CSightGrid::MODE_DISC);
    near->UpdateVisibility();
    EXPECT_EQ(near->seen[0], 0);
    EXPECT_FLOAT_EQ(near->colorScale.x, 0.2f) << "explored, not seen";
    near->unitFlags |= UF_ALWAYS_SHOWN;
    near->UpdateVisibility();
    EXPECT_FALSE(near->flags & SO_HIDDEN) << "unit flag bit 3 keeps it shown";

    // An observer draws what any layer sees, so the far unit, seen only by layer 1, comes back to
    // full colour.
    manager.gameMode = GameMode::Observer;
    far->UpdateVisibility();
    EXPECT_EQ(far->colorScale.x, 1.0f) << "an observer draws what any layer sees";
    // With the fog off, the near unit draws at full colour and carries neither masked bit even
    // though nothing sees it.
    manager.fogOfWar = 0;
    manager.gameMode = GameMode::Online;
    near->UpdateVisibility();
    EXPECT_EQ(near->colorScale.x, 1.0f);
    EXPECT_EQ(near->flags & 0x40000040u, 0u);
    // Removed with the same arguments it was added with, so the grid ends with no sight.
    grid.RemoveSight(&other, {900, 0, 900}, 60, 1, CSightGrid::MODE_DISC);
}

// Scene flag 0x100 keeps an object out of the cursor's picks: the fog sets it
// while the local viewer does not see the object and takes it back when it
// does, but never from an object that carries it for good.
TEST_F(VisibilityTest, OnlyASeenObjectCanBePickedUnderTheFog) {
    // The scene flag the fog uses to keep an object out of the cursor's picks.
    constexpr uint32_t kOutOfPicks = 0x100;
    CUnit* plain = Spawn(*record, 110, 100, 5);
    CUnit* passable = Spawn(*record, 120, 100, 5);
    // This unit carries the flag from the start, so the fog must never take it away.
    passable->flags |= kOutOfPicks;
    SightSource eye;
    // Adds or removes the layer-0 eye over both units; every removal must match an addition.
    const auto see = [&](bool on) {
        if (on)
            grid.AddSight(&eye, {100, 0, 100}, 60, 0, CSightGrid::MODE_DISC);
        else
            grid.RemoveSight(&eye, {100, 0, 100}, 60, 0, CSightGrid::MODE_DISC);
    };
    struct Step {
        bool seen;
        uint32_t fog;
        bool plainOut;
        const char* what;
    };
    const Step steps[] = {
        {false, 1, true, "never seen"},
        {true, 1, false, "seen"},
        {true, 1, false, "still seen, a frame later"},
        {false, 1, true, "out of sight again"},
        {false, 0, false, "the fog lifted"},
        {false, 1, true, "the fog back"},
        {true, 1, false, "seen again"},
    };
    // Tracks whether the eye is in the grid, so a step only toggles it when the wanted state
    // differs and adds and removals stay paired.
    bool seeing = false;
    for (const Step& s : steps) {
        if (s.seen != seeing) see(seeing = s.seen);
        manager.fogOfWar = s.fog;
        plain->UpdateVisibility();
        passable->UpdateVisibility();
        EXPECT_EQ((plain->flags & kOutOfPicks) != 0, s.plainOut) << s.what;
        EXPECT_TRUE(passable->flags & kOutOfPicks) << s.what;
    }
    // The last step leaves the eye in place, so this removal balances that addition.
    see(false);
}

TEST_F(VisibilityTest, DeathEndsInRemovalAndRevivalBringsTheUnitBack) {
    // After revival, base stat 5 sets the 200 hit points and base stat 6 the 40 mana that the
    // checks expect.
    record->baseStats[5] = F(200);
    record->baseStats[6] = F(40);
    CUnit* u = Spawn(*record, 100, 100, 2);
    u->Die();
    EXPECT_EQ(u->alive, 0);
    EXPECT_EQ(u->order.kind, OrderKind::Death) << "a unit falls through its death order";
    // Mana set to 3 before reviving shows that the revival refills it to 40.
    u->mana = 3;
    u->stateFlags |= STATE_WAITING_REVIVAL;
    u->Revive();
    EXPECT_EQ(u->alive, 1);
    EXPECT_EQ(u->hitPoints, 200);
    EXPECT_EQ(u->mana, 40);
    EXPECT_EQ(u->stateFlags & STATE_WAITING_REVIVAL, 0u);
    EXPECT_EQ(u->conditions[COND_UNTARGETABLE], 1);
    EXPECT_TRUE(u->IsUntargetable()) << "while the revival lasts";
    // A no-move condition set during revival is expected to be cleared by EndRevive, together with
    // the untargetable one, for this owner-2 unit.
    u->conditions[COND_NO_MOVE] = 3;
    u->EndRevive();
    EXPECT_EQ(u->conditions[COND_UNTARGETABLE], 0);
    EXPECT_EQ(u->conditions[COND_NO_MOVE], 0) << "a player's unit starts clean";
    EXPECT_FALSE(u->IsUntargetable());

    CUnit* v = Spawn(*record, 200, 100, 2);
    v->Die();
    int left = 1;
    // Up to 100 steps of 0.1 seconds, about ten seconds, until Update returns 0 to say the unit is
    // to be removed.
    for (int i = 0; i < 100 && left; ++i) left = v->Update(0.1f);
    EXPECT_EQ(left, 0) << "the death action has ended: removed";
    EXPECT_TRUE(v->flags & SO_FROZEN);
}

TEST_F(VisibilityTest, RandomEventsRollWithAuthority) {
    // The drop must appear at the unit's own x and z, here 321 and 654.
    CUnit* u = Spawn(*record, 321, 654, 2);
    // Event value 3 and record 777 come back unchanged in the CMD_CREATE_OBJECT; a chance of 100
    // makes the roll certain.
    u->AddRandomEvent(3, 777, 0);
    u->eventChance = 100;
    u->RollRandomEvent();
    std::vector<SentCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_CREATE_OBJECT);
    const CreateObjectView drop = sent[0].As<CreateObjectView>();
    EXPECT_EQ(drop.value, 3);
    EXPECT_EQ(drop.recordId, 777u);
    EXPECT_EQ(drop.point.x, 321);
    EXPECT_EQ(drop.point.z, 654);
    EXPECT_EQ(drop.objectId, static_cast<uint32_t>(CWorldObjectManager::kDropIdBase))
        << "the dropped item's id, clear of the heroes' and the placed objects'";
    // With the counter one below the spawn id base, the next id would fall into the spawn range,
    // so the id wraps back to the drop base.
    manager.eventCounter = static_cast<int32_t>(CWorldObjectManager::kSpawnIdBase) - 1;
    u->RollRandomEvent();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].As<CreateObjectView>().objectId, static_cast<uint32_t>(CWorldObjectManager::kDropIdBase))
        << "wraps before the spawn ids";
    // A chance of 0 rolls nothing; the queue is checked once below for this roll and the online
    // one.
    u->eventChance = 0;
    u->RollRandomEvent();
    // Online with the counter reset, this machine is expected not to roll even at a chance of 100.
    manager.online = 1;
    manager.eventCounter = 0;
    u->eventChance = 100;
    u->RollRandomEvent();
    EXPECT_TRUE(Sent().empty()) << "no chance, and online only the host rolls";
}

// A plain shot strikes its target; with an area range in the shooter's
// record also the foes around where it lands, once each, by the splash
// attack, and never its own side.
TEST_F(VisibilityTest, AShotStrikesItsTargetAndWhatItsRecordsRangeReaches) {
    // The shooter's record carries the splash range as float bits in word 2; the target stands at
    // 500, 500, a foe 20 away, another 60 away, and an ally 15 away.
    CUnitData& shooterRecord = UnitRecord("Thrower");
    CUnit* shooter = Spawn(shooterRecord, 100, 100, 2);
    CUnit* target = Spawn(*record, 500, 500, 7);
    CUnit* near = Spawn(*record, 520, 500, 7);
    CUnit* far = Spawn(*record, 560, 500, 7);
    CUnit* own = Spawn(*record, 500, 515, 3);
    shooter->team = own->team = 0;
    target->team = near->team = far->team = 1;
    const struct {
        float range;
        std::vector<CWorldObject*> splashed;
    } cases[] = {{0, {}}, {30, {near}}, {80, {near, far}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        shooterRecord.word[2] = FloatBits(c.range);
        std::vector<CWorldObject*> struck;
        // The list receives only the splashed foes around the impact point, not the target itself.
        manager.CollectShotTargets(target->position, *target, *shooter, struck);
        // Sorted by id, so the comparison does not depend on the order in which the search found
        // them.
        std::sort(struck.begin(), struck.end(), [](CWorldObject* a, CWorldObject* b) { return a->id < b->id; });
        EXPECT_EQ(struck, c.splashed);
        size_t hits = 0;
        // Each strike sends either a CMD_HP_CHANGE or a CMD_UNIT_EFFECTS_RESET, and Sent() returns
        // only this case's commands.
        for (const SentCommand& sent : Sent()) hits += sent.Type() == CMD_HP_CHANGE || sent.Type() == CMD_UNIT_EFFECTS_RESET;
        EXPECT_EQ(hits, 1 + c.splashed.size()) << "the target and each splashed foe, once";
    }
}

}  // namespace
