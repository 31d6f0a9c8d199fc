// Machines of one match hold the same world at every step: the world's
// checksum, what it reads and how it names a difference, and the scripted
// heroes' match played on several machines through the frame loop-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/NameHash.h"
#include "match/MatchChecksum.h"
#include "platform/CrtRandom.h"
#include "tools/WorldHarness.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/InventoryItem.h"
#include "world/ItemObject.h"
#include "world/ItemData.h"
#include "world/MapAreaSet.h"
#include "world/NamedArea.h"
#include "world/GameDataRegistry.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Two machines with a unit of each player, stepped a little apart.
struct TwoMachines {
    CWorldHarness h{2};
    int32_t a = -1, b = -1;
    TwoMachines() {
        a = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 40);
        b = h.SpawnUnit("Knight", {230, 0, 160}, 1, 1, 400, 40);
        h.GiveSkill(a, "Bolt");
        h.CheckLockstep();
    }
};

TEST(MatchChecksum, ReadsEveryFieldOfTheWorldAndNamesTheOneThatDiffers) {
    struct Case {
        const char* field;
        std::function<void(CUnit&)> change;
    };
    const Case cases[] = {
        {"position.x", [](CUnit& u) { u.position.x += 0.001f; }},
        {"hp", [](CUnit& u) { u.hitPoints -= 1; }},
        {"mana", [](CUnit& u) { u.mana += 1; }},
        {"alive", [](CUnit& u) { u.alive = 0; }},
        {"owner", [](CUnit& u) { u.owner = 5; }},
        {"team", [](CUnit& u) { u.team = 1; }},
        {"order.kind", [](CUnit& u) { u.order.kind = OrderKind::Move; }},
        {"order.target", [](CUnit& u) { u.order.targetId = 7; }},
        {"order.point.z", [](CUnit& u) { u.order.point.z += 1; }},
        {"blockers", [](CUnit& u) { u.blockers.Meet(7); }},
        {"level", [](CUnit& u) { u.level = 2; }},
        {"condition[3]", [](CUnit& u) { u.conditions[COND_NO_ATTACK] = 1; }},
        {"skill[0].cooldown", [](CUnit& u) { u.skills[0]->cooldownElapsed = 1.5f; }},
        {"skill[0].level", [](CUnit& u) { u.skills[0]->level += 1; }},
        {"skill[0].active", [](CUnit& u) { u.skills[0]->active = 1; }},
        {"skill[0].enabled", [](CUnit& u) { u.skills[0]->enabled = 0; }},
        {"experience", [](CUnit& u) { u.experience = 3; }},
        {"skill[0].castTimer", [](CUnit& u) { u.skills[0]->castTimer = 0.5f; }},
        {"cooldownGroups", [](CUnit& u) { u.cooldownGroups.emplace_back(NameHash("Potion"), 1.5f); }},
        {"items",
         [](CUnit& u) {
             u.SetInventoryItem(3, u.Services().World().CreateInventoryItem(
                                       FindGameRecord(CAT_ITEM, NameHash("Sword")), NameHash("Sword"), 0));
         }},
        {"itemsInUse",
         [](CUnit& u) {
             u.AddItemInUse(u.Services().World().CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash("Elixir")),
                                                                       NameHash("Elixir"), 1));
         }},
        {"effects",
         [](CUnit& u) {
             // Only the effect list differs: the stun's own flag is taken back.
             const uint32_t flags = u.stateFlags;
             u.ApplyEffect(static_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash("Stun"))), 1, u.id, 0);
             u.stateFlags = flags;
         }},
    };
    for (const Case& c : cases) {
        TwoMachines m;
        ASSERT_TRUE(m.h.ok()) << m.h.Error();
        m.h.Step(0.05f);
        ASSERT_EQ(m.h.Divergence(), "") << c.field;
        const uint64_t before = m.h.machine(1).checksum.World();
        c.change(*m.h.Unit(1, m.a));
        CMatchChecksum changed;
        changed.Compute(*m.h.machine(1).match);
        EXPECT_NE(changed.World(), before) << c.field;
        const std::string difference =
            CMatchChecksum::Difference(*m.h.machine(0).match, m.h.machine(0).checksum, *m.h.machine(1).match, changed);
        EXPECT_NE(difference.find("object " + std::to_string(m.a) + " (Knight): " + c.field + " "), std::string::npos)
            << c.field << ": " << difference;
    }
}

// The checksum walks an object's lists only when one of them holds an
// entry. Creeps (which start with every list empty) with each list filled
// alone, and every object of the map: each digest is the one folded from
// every field the object names, its lists walked.
TEST(MatchChecksum, AnObjectsDigestFoldsEveryFieldItNames) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CWorldObjectManager& world = h.machine(0).map->objects;
    auto item = [&](const char* name) {
        return world.CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash(name)), NameHash(name), 2);
    };
    struct Case {
        const char* lists;
        std::function<void(CUnit&)> fill;
    };
    const Case cases[] = {
        {"none", [](CUnit&) {}},
        {"an effect",
         [](CUnit& u) {
             u.ApplyEffect(static_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash("Stun"))), 1, u.id, 0);
         }},
        {"a skill", [&](CUnit& u) { h.GiveSkill(u.id, "Bolt"); }},
        {"a computer unit's queued order",
         [](CUnit& u) {
             u.owner = 12;
             u.queuedOrders.Add(OrderKind::Move, OrderSubKind::Move, {1, 0, 1}, -1, -1, false);
         }},
        {"a blocker", [](CUnit& u) { u.blockers.Meet(7); }},
        {"items in slots 2 and 5",
         [&](CUnit& u) {
             u.SetInventoryItem(2, item("Potion"));
             u.SetInventoryItem(5, item("Sword"));
         }},
        {"an item in use", [&](CUnit& u) { u.AddItemInUse(item("Elixir")); }},
        {"a cooldown group", [](CUnit& u) { u.cooldownGroups.emplace_back(NameHash("Potion"), 1.5f); }},
    };
    for (const Case& c : cases) {
        CUnit* u = h.Unit(0, h.SpawnUnit("Creep", {150, 0, 160}, 0, 0, 400, 40));
        ASSERT_NE(u, nullptr) << c.lists;
        const uint64_t empty = CMatchChecksum::NamedObjectDigest(*u);
        c.fill(*u);
        // Each fill shows in the fields named.
        if (&c != cases) {
            EXPECT_NE(CMatchChecksum::NamedObjectDigest(*u), empty) << c.lists;
        }
        EXPECT_EQ(CMatchChecksum::ObjectDigest(*u), CMatchChecksum::NamedObjectDigest(*u)) << c.lists;
    }
    for (const CWorldObject* o : world.Objects())
        EXPECT_EQ(CMatchChecksum::ObjectDigest(*o), CMatchChecksum::NamedObjectDigest(*o))
            << o->recordName << " " << o->id;
}

// Beside the objects' own fields, what sits in their lists and on the
// ground is compared by what its class declares: a carried item's use
// cool-down and a ground item's count.
TEST(MatchChecksum, ACarriedItemsCooldownAndAGroundItemsCountAreNamed) {
    constexpr int32_t kGroundId = 9000;
    struct Case {
        const char* named;
        std::function<void(CUnit&, CItemObject&)> change;
    };
    const Case cases[] = {
        {"item[2].cooldown", [](CUnit& u, CItemObject&) { u.Item(2)->useSkill->cooldownElapsed = 0.5f; }},
        {"itemCount", [](CUnit&, CItemObject& ground) { ground.itemCount = 2; }},
    };
    for (const Case& c : cases) {
        TwoMachines m;
        ASSERT_TRUE(m.h.ok()) << m.h.Error();
        for (int i = 0; i < m.h.Machines(); ++i) {
            CWorldObjectManager& world = m.h.machine(i).map->objects;
            m.h.Unit(i, m.a)->SetInventoryItem(
                2, world.CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash("Potion")), NameHash("Potion"), 2));
            ASSERT_NE(PlaceDroppedItem(world, 1, NameHash("Potion"), {200, 0, 200}, kGroundId), nullptr);
        }
        m.h.Step(0.05f);
        ASSERT_EQ(m.h.Divergence(), "") << c.named;
        ASSERT_NE(m.h.Unit(1, m.a)->Item(2)->useSkill, nullptr);
        auto* ground = dynamic_cast<CItemObject*>(m.h.Object(1, kGroundId));
        ASSERT_NE(ground, nullptr);
        c.change(*m.h.Unit(1, m.a), *ground);
        CMatchChecksum changed;
        changed.Compute(*m.h.machine(1).match);
        const std::string d =
            CMatchChecksum::Difference(*m.h.machine(0).match, m.h.machine(0).checksum, *m.h.machine(1).match, changed);
        EXPECT_NE(d.find(std::string("): ") + c.named + " "), std::string::npos) << c.named << ": " << d;
    }
}

TEST(MatchChecksum, NamesTheStepTheObjectAndTheFieldWhereTwoMachinesPart) {
    TwoMachines m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    for (int i = 0; i < 10; ++i) m.h.Step(0.05f);
    EXPECT_EQ(m.h.Divergence(), "");
    EXPECT_EQ(m.h.machine(0).checksum.World(), m.h.machine(1).checksum.World());
    // Machine 1 alone loses some hit points of the second unit, as a lost record would.
    m.h.Unit(1, m.b)->hitPoints -= 5;
    m.h.Step(0.05f);
    const std::string& d = m.h.Divergence();
    EXPECT_NE(d.find("step 11 "), std::string::npos) << d;
    EXPECT_NE(d.find("machine 0 / machine 1"), std::string::npos) << d;
    EXPECT_NE(d.find("object " + std::to_string(m.b) + " (Knight): hp "), std::string::npos) << d;
    // The first difference is kept.
    m.h.Unit(1, m.a)->mana += 5;
    m.h.Step(0.05f);
    EXPECT_EQ(m.h.Divergence(), d);
}

TEST(MatchChecksum, AnObjectMissingOnOneMachineAndTheMatchFieldsAreNamed) {
    TwoMachines m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    m.h.Step(0.05f);
    // One shot in flight more on machine 1: a match field.
    CMatchChecksum sum0 = m.h.machine(0).checksum;
    m.h.machine(1).map->objects.nextId += 1;
    CMatchChecksum sum1;
    sum1.Compute(*m.h.machine(1).match);
    EXPECT_NE(CMatchChecksum::Difference(*m.h.machine(0).match, sum0, *m.h.machine(1).match, sum1).find("match: nextId"),
              std::string::npos);
    m.h.machine(1).map->objects.nextId -= 1;
    // A unit that only machine 1 has.
    CWorldObjectManager& world = m.h.machine(1).map->objects;
    world.UnregisterObject(m.h.Object(1, m.b));
    sum1.Compute(*m.h.machine(1).match);
    const std::string d = CMatchChecksum::Difference(*m.h.machine(0).match, sum0, *m.h.machine(1).match, sum1);
    EXPECT_NE(d.find("match: objects"), std::string::npos) << d;
}

// A difference is named from the worlds as they stand: one that is gone
// again since its checksum was taken is said to be so, not blamed on a field.
TEST(MatchChecksum, AWorldThatChangedBackSinceItsChecksumIsSaidToBeSo) {
    TwoMachines m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    m.h.Step(0.05f);
    m.h.Unit(1, m.a)->hitPoints -= 1;
    CMatchChecksum changed;
    changed.Compute(*m.h.machine(1).match);
    EXPECT_NE(CMatchChecksum::Difference(*m.h.machine(0).match, m.h.machine(0).checksum, *m.h.machine(1).match, changed)
                  .find(": hp "),
              std::string::npos);
    m.h.Unit(1, m.a)->hitPoints += 1;
    EXPECT_EQ(
        CMatchChecksum::Difference(*m.h.machine(0).match, m.h.machine(0).checksum, *m.h.machine(1).match, changed),
        "the worlds changed after their checksums were computed");
}

TEST(MatchChecksum, TheGeneratorStateIsEachMachinesOwnAndKeptBesideTheWorld) {
    TwoMachines m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    m.h.Step(0.05f);
    const uint32_t before = m.h.machine(1).checksum.Random();
    EXPECT_NE(m.h.machine(0).checksum.Random(), before) << "each machine seeds its own generator";
    // A draw on machine 1 moves its state alone, and changes no world.
    m.h.machine(1).match->Random().Next();
    const uint32_t zero = m.h.machine(0).match->Random().State();
    m.h.Step(0.05f);
    EXPECT_EQ(m.h.Divergence(), "");
    EXPECT_NE(m.h.machine(1).checksum.Random(), before);
    EXPECT_EQ(m.h.machine(0).checksum.Random(), zero) << "the units drew nothing on machine 0";
}

// A player's item use reaches the other machines as CMD_USE_ITEM, which
// names the user's slot and the item's place: every machine uses the item
// of that place, whatever the slot's number.
TEST(Lockstep, AnItemUseSpendsTheSameItemOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hero = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 40);
    ASSERT_GE(hero, 0);
    h.CheckLockstep();
    for (int m = 0; m < 2; ++m) h.machine(m).session->slots[0].gold = 5000;
    // The sword at place 0 (the user's slot number), the elixir used at place 1.
    for (const char* item : {"Sword", "Elixir"}) {
        ASSERT_EQ(h.BuyForUnit(hero, item), 1) << item;
        h.Step(0.05f);
    }
    ASSERT_NE(h.Unit(1, hero)->Item(1), nullptr);
    ASSERT_EQ(h.Unit(1, hero)->Item(1)->recordId, NameHash("Elixir"));
    ASSERT_EQ(h.UseItem(hero, 1), 1);
    h.Step(0.05f);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(h.Unit(m, hero)->Item(1)->charges, 4) << "machine " << m;
    EXPECT_EQ(h.machine(1).dispatched[CMD_USE_ITEM], 1);
    EXPECT_EQ(h.Divergence(), "");
}

// A lethal hit is decided on the victim's machine and applied by the kill
// record on every machine, that one too: the victim lives on each until the
// same step, a chaser does not stop a step early on one machine, and hits
// that land while the record is on its way send no second kill.
TEST(Lockstep, ALethalHitKillsTheVictimAtTheSameStepOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t hunter = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0, 400, 60);
    const int32_t chaser = h.SpawnUnit("Knight", {120, 0, 160}, 0, 0, 400, 1);
    const int32_t victim = h.SpawnUnit("Knight", {175, 0, 160}, 1, 1, 150, 0, 40, 1);
    h.CheckLockstep();
    ASSERT_EQ(h.Order(hunter, OrderKind::Attack, {175, 0, 160}, victim, OrderSubKind::Attack), 1);
    ASSERT_EQ(h.Order(chaser, OrderKind::Attack, {175, 0, 160}, victim, OrderSubKind::AttackMove), 1);
    h.RunUntil(30, 0.05f, [&] {
        EXPECT_EQ(h.Unit(0, victim)->alive, h.Unit(1, victim)->alive) << "step " << h.machine(0).clock;
        return !h.Unit(0, victim)->alive || !h.Divergence().empty();
    });
    h.Step(0.05f);
    EXPECT_EQ(h.Divergence(), "");
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(h.Unit(m, victim)->alive, 0) << "machine " << m;
        EXPECT_EQ(h.machine(m).dispatched[CMD_UNIT_KILLED], 1) << "machine " << m;
    }
}

// A caster out of reach walks to its target on every machine, not only on
// the one that sends its cast.
TEST(Lockstep, ACasterWalksIntoReachOnEveryMachine) {
    TwoMachines m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    const float start = m.h.Unit(0, m.a)->position.x;
    ASSERT_EQ(m.h.Cast(m.a, 0, m.h.Unit(0, m.b)->position, m.b), 1);
    for (int i = 0; i < 20; ++i) m.h.Step(0.05f);
    EXPECT_EQ(m.h.Divergence(), "");
    EXPECT_GT(m.h.Unit(1, m.a)->position.x, start + 5) << "the caster walked on the other machine";
}

// A burn's small hits are applied by every machine on its own, so every
// machine must weigh them alike: the victim's shield and the team damage
// scaling count on each, not only on the machine that rules the victim.
// Victims of both sides (machine 0 rules the Light's, machine 1 the
// Darkness's); a burner of the other side.
TEST(Lockstep, EveryMachineWeighsAHitThroughShieldsAndTeamScalingAlike) {
    struct Case {
        int32_t victimSide;  // the victim's slot and team; the burner has the other
        bool shield;
        bool scaling;
    };
    std::vector<Case> cases;
    for (int32_t side : {0, 1})
        for (bool shield : {false, true})
            for (bool scaling : {false, true}) cases.push_back({side, shield, scaling});
    float plainLoss[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE("victim side " + std::to_string(c.victimSide) + (c.shield ? ", shield" : "") +
                     (c.scaling ? ", team scaling" : ""));
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        const int32_t burnerSide = 1 - c.victimSide;
        const int32_t victim = h.SpawnUnit("Knight", {150, 0, 160}, c.victimSide, c.victimSide, 1000, 0);
        const int32_t burner = h.SpawnUnit("Guardian", {190, 0, 160}, burnerSide, burnerSide, 1000, 0);
        const int32_t burn = h.GiveSkill(burner, "Burn");
        ASSERT_GE(burn, 0);
        auto* shield = static_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash("Shield")));
        ASSERT_NE(shield, nullptr);
        for (int m = 0; m < 2; ++m) {
            h.machine(m).map->objects.damageScaling = c.scaling ? 1 : 0;
            if (c.shield) {
                ASSERT_EQ(h.Unit(m, victim)->ApplyEffect(shield, 1, victim, 0), 1);
            }
            // Neither unit walks or strikes: only the burn hurts.
            for (int32_t id : {victim, burner}) h.Unit(m, id)->attackRange = 0;
            CUnit& v = *h.Unit(m, victim);
            v.stats.base[STAT_HP_REGEN] = 0;  // no regeneration to blur the loss
            v.RecalcStats(STAT_HP_REGEN);
            CUnit& u = *h.Unit(m, burner);
            u.stats.base[STAT_MAX_MANA] = 1000;  // mana enough to burn throughout
            u.RecalcStats(STAT_MAX_MANA);
            u.mana = 1000;
        }
        h.CheckLockstep();
        const auto& skills = h.Unit(0, burner)->skills;
        const auto place = std::find_if(skills.begin(), skills.end(), [&](auto* s) { return s && s->id == burn; });
        ASSERT_NE(place, skills.end());
        ASSERT_EQ(h.UseSkill(burner, static_cast<int32_t>(place - skills.begin())), 1);
        for (int i = 0; i < 70; ++i) h.Step(0.05f);
        EXPECT_EQ(h.Divergence(), "");
        const float loss0 = 1000 - h.Unit(0, victim)->hitPoints;
        const float loss1 = 1000 - h.Unit(1, victim)->hitPoints;
        EXPECT_EQ(loss0, loss1) << "machine 0 / machine 1";
        ASSERT_GT(loss0, 0) << "the burn hurt";
        if (!c.shield && !c.scaling) {
            plainLoss[c.victimSide] = loss0;
            continue;
        }
        // The shield takes half; the scaling weighs the Darkness's hits by
        // the two players present (0.5), and the Light's not at all.
        const float expected = plainLoss[c.victimSide] * (c.shield ? 0.5f : 1.0f) *
                               (c.scaling && burnerSide == 1 ? 0.5f : 1.0f);
        EXPECT_NEAR(loss0, expected, 1e-3f);
    }
}

std::string Kinds(const std::set<uint32_t>& kinds) {
    std::string out;
    for (uint32_t k : kinds) out += std::to_string(k) + " ";
    return out;
}

// The scripted heroes' match on three machines: the heroes of the two
// players the sample map has start areas for, and a third player without a
// hero; the checksums compared after every step of five game minutes. The
// heroes walk, buy, use, hand over, throw away and sell items, and their
// passive aura blesses them, without fights or casts (below: with fights,
// and with casts).
TEST(Lockstep, ThreeMachinesHoldTheSameWorldThroughAFiveMinuteHeroMatch) {
    CWorldHarness h(3, 0, "", CWorldHarness::World::AsLoaded);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    const CWorldHarness::HeroMatchLog log = h.PlayHeroMatch(300, false, 0);
    ASSERT_EQ(log.heroes.size(), 2u);
    EXPECT_EQ(h.Divergence(), "");
    EXPECT_GE(h.machine(0).map->objects.gameClock, 299.9f) << "five minutes of match";
    EXPECT_EQ(log.bought, 4);
    EXPECT_EQ(log.used, 2);
    EXPECT_EQ(log.handedOver, 2);
    EXPECT_EQ(log.dropped, 1);
    EXPECT_EQ(log.sold, 1);
    EXPECT_EQ(log.effectKinds.count(2), 1u) << "the passive aura's blessing: " << Kinds(log.effectKinds);
    for (int m = 0; m < 3; ++m) EXPECT_GT(h.machine(m).dispatched[CMD_MOVE_ITEM], 0) << "machine " << m;
}

// The heroes fight the map's creeps, lords and towers: lethal hits, chasers
// whose target dies, the host's spawns, buildings that fall, and heroes that
// fall to a lord, wait out their revival time and stand up again at their
// start area, on every machine at the same step.
TEST(Lockstep, HeroesWhoFightTheMapsUnitsStayInLockstep) {
    CWorldHarness h(3, 0, "", CWorldHarness::World::AsLoaded);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    const CWorldHarness::HeroMatchLog log = h.PlayHeroMatch(300, true, 0);
    EXPECT_EQ(h.Divergence(), "");
    EXPECT_GT(log.buildingsFallen, 0);
    EXPECT_GT(log.heroDeaths, 0);
    EXPECT_GT(log.heroRevivals, 0);
    for (int m = 0; m < 3; ++m) {
        EXPECT_GT(h.machine(m).dispatched[CMD_UNIT_KILLED], 0) << "machine " << m;
        EXPECT_GT(h.machine(m).dispatched[CMD_HERO_REVIVE], 0) << "machine " << m;
    }
    EXPECT_GT(h.machine(1).dispatched[CMD_SPAWN_UNIT], 0) << "the host's creeps on the others' machines";
    for (const platform::Vec3& spot : log.revivalSpots) {
        float nearest = 1e9f;
        for (int position = 0; position < 2; ++position)
            if (const CNamedArea* start = h.machine(0).map->areas.TeamArea(position))
                nearest = std::min(nearest, DistanceXZ(spot, start->centre));
        EXPECT_LT(nearest, 20.0f) << "revived at " << spot.x << ", " << spot.z;
    }
}

// A cast of each skill kind, alone in its match: its cool-down, the ids it
// takes, the shots it launches and its effects come on every machine at the
// cast record, the caster's own machine included.
TEST(Lockstep, EverySkillKindCastStaysInLockstep) {
    for (uint32_t kind = 0; kind < 9; ++kind) {
        CWorldHarness h(3, 0, "", CWorldHarness::World::AsLoaded);
        ASSERT_TRUE(h.ok()) << h.Error();
        h.CheckLockstep();
        const CWorldHarness::HeroMatchLog log = h.PlayHeroMatch(300, false, 1u << kind);
        EXPECT_EQ(log.skillKinds.count(kind), 1u) << "kind " << kind << " used: " << Kinds(log.skillKinds);
        EXPECT_EQ(h.Divergence(), "") << "kind " << kind;
    }
}

// Every skill kind cast in the fights with the map's units: the creeps the
// triggers bring and the heroes who come back stand on the same free spots
// on every machine, whatever each machine's generator holds.
TEST(Lockstep, HeroesWhoFightAndCastEverySkillKindStayInLockstep) {
    CWorldHarness h(3, 0, "", CWorldHarness::World::AsLoaded);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.CheckLockstep();
    const CWorldHarness::HeroMatchLog log = h.PlayHeroMatch(300, true);
    for (uint32_t kind = 0; kind < 9; ++kind) EXPECT_EQ(log.skillKinds.count(kind), 1u) << "kind " << kind;
    EXPECT_GT(h.machine(1).dispatched[CMD_SPAWN_UNIT], 0);
    EXPECT_EQ(h.Divergence(), "");
}

}  // namespace
