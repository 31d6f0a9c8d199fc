/*
 * Checks the projectile manager of a test match: how a shot launched from a unit flies, steers,
 * hits or gives up, what it sends, and how it holds references to its shooter. The fixture spawns
 * two archers 100 apart on opposing teams and drains the sent commands. Shot packs a speed and an
 * angle into the two reference words of the VisualRef passed to Launch. Tests update the manager
 * in 0.05 s frames, count hits by the commands HasHit looks for, and use Fly to run until no shot
 * is live.
 */
#include "world/ProjectileManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "world/SightGrid.h"
#include "world/SkillInstance.h"
#include "engine/effects/EffectManager.h"
#include "world/VisualRef.h"
#include "world/WorldObjectLookup.h"
#include "tests/world/WorldFixture.h"

namespace {

struct ProjectileTest : WorldFixture {
    void SetUp() override {
        CUnitData& r = UnitRecord("Archer");
        r.baseStats[5] = F(1000);
        record = &r;
        shooter = Spawn(r, 100, 100, 0);
        target = Spawn(r, 200, 100, 5);
        shooter->team = 0;
        target->team = 1;
        shooter->attackRange = 40;  // gives up past 100 (and past 150)
        Sent();
    }
    VisualRef Shot(float speed, float angle = 0) {
        VisualRef info;
        info.refWord1 = F(speed);
        info.refWord2 = F(angle);
        return info;
    }
    // Whether the records include a hit on the target (damage or a miss).
    static bool HasHit(const std::vector<SentCommand>& sent) {
        return std::any_of(sent.begin(), sent.end(), [](const SentCommand& c) {
            return c.Type() == CMD_HP_CHANGE || c.Type() == CMD_UNIT_EFFECTS_RESET;
        });
    }
    // Updates until the shot has gone (at most frames updates); the frames it took.
    int Fly(int frames, float dt = 0.05f) {
        // Counts frames so a test can tell when the shot left the live list: Fly(5) == 1 means the
        // first update removed it.
        int n = 0;
        while (!projectiles.Live().empty() && n < frames) {
            projectiles.Update(dt);
            ++n;
        }
        return n;
    }

    // A reference into the match's own manager, so shots launched here fly in the fixture's world.
    CProjectileManager& projectiles = testMatch.match.Shots();
    CUnitData* record = nullptr;
    CUnit* shooter = nullptr;
    CUnit* target = nullptr;
};

}  // namespace

// SteeringGain with total 10: 0.01 until 4 s, 1.0 exactly at 4, 0.05 from just after 4 until 10,
// and 1.0 from 10 on; EXPECT_EQ demands exact values.
TEST(Projectile, SteeringGainGrowsOverTheFlight) {
    const struct {
        float t, gain;
    } cases[] = {{0, 0.01f}, {3.9f, 0.01f}, {4.0f, 1.0f}, {4.1f, 0.05f}, {9.9f, 0.05f}, {10, 1.0f}, {12, 1.0f}};
    for (const auto& c : cases) EXPECT_EQ(CProjectile::SteeringGain(c.t, 10), c.gain) << c.t;
}

TEST_F(ProjectileTest, SpeedZeroHitsInTheLaunchFrame) {
    VisualRef info = Shot(0);
    const uint32_t refs = shooter->refCount;
    // Speed 0 finishes the shot inside Launch: it comes back finished with its hit already sent,
    // and holds one reference to its shooter until the next update removes it.
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Finished());
    EXPECT_EQ(shooter->refCount, refs + 1);
    EXPECT_TRUE(HasHit(Sent()));
    EXPECT_EQ(Fly(5), 1);
    EXPECT_EQ(shooter->refCount, refs);
}

TEST_F(ProjectileTest, AFlyingShotHomesOnItsTargetAndHitsOnce) {
    VisualRef info = Shot(50);
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    // 100 between the archers at speed 50 gives a 2 s flight estimate; the give-up distance is
    // 100.
    EXPECT_FLOAT_EQ(p->flightEstimate, 2.0f);
    EXPECT_FLOAT_EQ(p->giveUpDistance, 100.0f);
    target->position.z += 10;  // it steps aside; the shot follows
    target->bounds.center.z += 10;
    int hits = 0;
    // Counting per frame shows the hit is sent in exactly one frame, not again while the shot
    // winds down.
    for (int i = 0; i < 80 && !projectiles.Live().empty(); ++i) {
        projectiles.Update(0.05f);
        hits += HasHit(Sent()) ? 1 : 0;
    }
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(projectiles.Live().empty());
}

TEST_F(ProjectileTest, NoWayAcrossTheGroundHitsAtOnce) {
    VisualRef info = Shot(50);
    // Target and shooter on one point leave no distance to fly, so Launch finishes the shot with
    // its hit.
    target->position = shooter->position;
    target->bounds.center = shooter->position;
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    EXPECT_TRUE(p->Finished());
    EXPECT_TRUE(HasHit(Sent()));
}

TEST_F(ProjectileTest, ATargetThatRunsFarAwayIsGivenUp) {
    VisualRef info = Shot(10);
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    projectiles.Update(0.05f);
    // At x = 900 the target is far past the give-up distance of 100, so the next frame ends the
    // shot and no hit is ever sent.
    target->position.x = 900;
    target->bounds.center.x = 900;
    projectiles.Update(0.05f);
    EXPECT_TRUE(p->Finished());
    Fly(10);
    EXPECT_FALSE(HasHit(Sent()));
}

TEST_F(ProjectileTest, AStealthedTargetIsNoLongerFollowed) {
    VisualRef info = Shot(50);
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    projectiles.Update(0.05f);
    // Once stealthed the target is no longer followed: targetId becomes -1 and the shot keeps x =
    // 200, where it last aimed.
    target->stateFlags |= STATE_STEALTH;
    projectiles.Update(0.05f);
    EXPECT_EQ(p->targetId, -1);
    EXPECT_FLOAT_EQ(p->targetPoint.x, 200.0f);
    target->position.z += 50;  // slips away while hidden
    target->bounds.center.z += 50;
    Fly(80);
    EXPECT_FALSE(HasHit(Sent())) << "the shot lands where the target stood";
}

TEST_F(ProjectileTest, AChainFliesOnToLiveTargetsAndEndsAtADeadOne) {
    CUnit* second = Spawn(*record, 200, 150, 5);
    CUnit* dead = Spawn(*record, 250, 150, 5);
    dead->alive = 0;
    Sent();
    VisualRef info = Shot(60);
    CProjectile* p = projectiles.Launch(shooter, &info, target, target->position, -1, 0);
    // Two hits are expected in all, and whenever a still-live shot reports finished its chain list
    // must already be empty.
    p->chainTargets = {dead->id, second->id};
    int hits = 0;
    for (int i = 0; i < 200 && !projectiles.Live().empty(); ++i) {
        projectiles.Update(0.05f);
        hits += HasHit(Sent()) ? 1 : 0;
        if (!projectiles.Live().empty() && p->Finished()) {
            EXPECT_TRUE(p->chainTargets.empty());
        }
    }
    EXPECT_EQ(hits, 2);  // the first target, then the second; the dead one ends it
}

// A skill's shot tells no hit of its own: a shooting skill's sweep strikes
// without one, and the object-effect skill applies its arrival itself.
TEST_F(ProjectileTest, ASkillsShotSendsNoCastOfItsOwn) {
    // A kind-4 skill instance owned by the shooter, launched with its id on the shooter's own
    // machine in an online match.
    CSkillRecord& skill = SkillRecord("Bolt", {1.0f}, 4);
    CSkillInstance* caster = manager.CreateSkillInstance(&skill);
    ASSERT_NE(caster, nullptr);
    caster->owner = shooter;
    manager.online = 1;
    manager.gameMode = GameMode::Online;
    manager.SetLocalSlot(0);  // the shooter's own machine
    VisualRef info = Shot(0);
    // A speed-0 shot of this skill sends only the shooter's next order and raises orderRequested,
    // with no hit command.
    projectiles.Launch(shooter, &info, target, target->position, caster->id, 2);
    std::vector<SentCommand> sent = Sent();
    // The shooting kind's instant shot hands the shooter its next order.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), CMD_UNIT_ORDER);
    EXPECT_TRUE(shooter->orderRequested);
    Fly(5);

    // An object-effect shot flies alike on every machine, and each applies its
    // arrival itself: nothing is sent for the shot.
    shooter->orderRequested = 0;
    CSkillInstance* drain = manager.CreateSkillInstance(&SkillRecord("Drain", {1.0f}, 5));
    ASSERT_NE(drain, nullptr);
    drain->owner = shooter;
    projectiles.Launch(shooter, &info, target, target->position, drain->id, 2);
    sent = Sent();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const SentCommand& c) { return c.Type() == CMD_CAST_SKILL; }));
    EXPECT_FALSE(shooter->orderRequested);
    Fly(5);
    // Turns online off again and frees both instances created above.
    manager.online = 0;
    manager.FreeSkillInstance(drain);
    manager.FreeSkillInstance(caster);
}

TEST_F(ProjectileTest, HiddenUnderTheFogOfWar) {
    CSightGrid grid;
    ASSERT_EQ(grid.Setup(16, 16, 20.0f, 8, 0, 2), 1);
    SightSource eye;
    // One sight disc at (100, 100) with 40 as its size; with fog on, a shot leaving the seen cells
    // gets SO_HIDDEN.
    grid.AddSight(&eye, {100, 0, 100}, 40, 2, CSightGrid::MODE_DISC);
    manager.sightGrid = &grid;
    manager.fogOfWar = 1;
    VisualRef info = Shot(20);
    // A shot with no target flying toward (240, 100) at speed 20 starts inside the sight.
    CProjectile* p = projectiles.Launch(shooter, &info, nullptr, {240, 0, 100}, -1, 0);
    projectiles.Update(0.05f);
    EXPECT_EQ(p->flags & SO_HIDDEN, 0u) << "still in sight";
    for (int i = 0; i < 200 && !(p->flags & SO_HIDDEN) && !p->Finished(); ++i) projectiles.Update(0.05f);
    EXPECT_NE(p->flags & SO_HIDDEN, 0u);
    // It is hidden only once past x = 140, 40 beyond the disc's centre.
    EXPECT_GT(p->position.x, 140.0f);
    projectiles.Clear();
    manager.sightGrid = nullptr;
}

TEST_F(ProjectileTest, ClearAndPoolGrowth) {
    VisualRef info = Shot(1);
    const uint32_t refs = shooter->refCount;
    // 150 live shots each hold a reference to the shooter; Clear empties the list and releases
    // every one.
    for (int i = 0; i < 150; ++i) projectiles.Launch(shooter, &info, nullptr, {100, 0, 900}, -1, 0);
    EXPECT_EQ(projectiles.Live().size(), 150u);
    EXPECT_EQ(shooter->refCount, refs + 150);
    projectiles.Clear();
    EXPECT_TRUE(projectiles.Live().empty());
    EXPECT_EQ(shooter->refCount, refs);
    // Even with the pool destroyed, Launch still returns a shot.
    projectiles.DestroyPool();
    EXPECT_NE(projectiles.Launch(shooter, &info, nullptr, {100, 0, 900}, -1, 0), nullptr);
}

