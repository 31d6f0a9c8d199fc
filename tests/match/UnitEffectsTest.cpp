// Unit effects in a match: the visuals each shows while it runs and when it
// ends, the regeneration that damage breaks, the recall that summons, the
// extra blows of a multi-target attack; and the footprints of a walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "tests/match/RelinkRecord.h"
#include "tools/HeadlessGameData.h"
#include "tools/WorldHarness.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

constexpr uint32_t kOnTheUnit = 6;  // the sample model has no bone slots

CEffectRecord& Effect(const char* name) {
    return *static_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash(name)));
}

std::set<CEffectInstance*> Shown(CWorldObject& unit) {
    return {unit.ExtraEffects().begin(), unit.ExtraEffects().end()};
}

// A record of the kind that lasts a second, for the kinds the sample has none of.
CEffectRecord& MakeEffect(uint32_t kind) {
    CEffectRecord& record = g_pGameDataRegistry->AddNamed(CreateEffectRecord(kind), "Kind" + std::to_string(kind));
    auto param = CreateEffectParam(kind);
    param->duration = 1.0f;
    if (kind == 6) param->p[2] = platform::FloatBits(100.0f);  // its chance, which may not be 0
    record.params.push_back(std::move(param));
    return record;
}

TEST(UnitEffects, EachShowsItsStartVisualWhileItRunsAndItsEndVisualWhenItEnds) {
    // The sample's record of the kind where it has one. Left out: kind 3
    // shows only when it strikes back; kinds 15, 17, 21 act on
    // other units or end this one; kinds 12, 19, 22 are not made.
    const struct {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {0, "Might"}, {5, "Regrowth"}, {9, "Stun"},    {11, "Mark"},   {14, "Fury"},  {1, nullptr},
        {2, nullptr}, {4, nullptr},    {6, nullptr},   {7, nullptr},   {8, nullptr},  {10, nullptr},
        {13, nullptr}, {16, nullptr},  {18, nullptr},  {20, nullptr},  {23, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        CEffectRecord& record = c.name ? Effect(c.name) : MakeEffect(c.kind);
        ASSERT_EQ(record.kind, c.kind);
        record.startEffect = "AURA.DRE";  // lasts until it is taken off
        record.startWord = kOnTheUnit;
        record.endEffect = "SPARK.DRE";
        record.effectWord4 = kOnTheUnit;
        Relink(h, record);
        const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        CUnit& unit = *h.Unit(0, id);
        const std::set<CEffectInstance*> before = Shown(unit);
        ASSERT_EQ(unit.ApplyEffect(&record, 1, id, 0), 1);
        std::set<CEffectInstance*> running = Shown(unit);
        ASSERT_EQ(running.size(), before.size() + 1) << "the start visual";
        CEffectInstance* start = *std::find_if(running.begin(), running.end(),
                                               [&](CEffectInstance* e) { return !before.count(e); });
        h.RunUntil(15, 0.05f, [&] { return !unit.HasEffect(record.id); });
        ASSERT_FALSE(unit.HasEffect(record.id));
        const std::set<CEffectInstance*> after = Shown(unit);
        EXPECT_FALSE(after.count(start)) << "the start visual went with the effect";
        EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](CEffectInstance* e) { return !running.count(e); }))
            << "the end visual plays";
    }
}

TEST(UnitEffects, ARegenerationWithItsFlagEndsOnDamage) {
    for (uint32_t breaks : {1u, 0u}) {
        SCOPED_TRACE(breaks);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        CEffectRecord& regrowth = Effect("Regrowth");
        for (auto& p : regrowth.params) p->p[8] = breaks;
        const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        const int32_t foe = h.SpawnUnit("Creep", {400, 0, 400}, 5, 1);
        CUnit& unit = *h.Unit(0, id);
        ASSERT_EQ(unit.ApplyEffect(&regrowth, 1, id, 0), 1);
        h.machine(0).commands->Build(HpChangeView{.targetId = id, .sourceId = foe, .amount = 20.0f}, 1);
        h.Step(0.05f);
        h.Step(0.05f);
        EXPECT_EQ(unit.HasEffect(regrowth.id), breaks == 0);
    }
}

// A regeneration with no time to run (no duration, or no interval) is a
// draught taken at once: one tick, and it is gone.
TEST(UnitEffects, ARegenerationWithoutTimeHealsOnceAndIsGone) {
    const struct {
        const char* what;
        float duration, interval;
    } cases[] = {{"no duration", 0.0f, 1.0f}, {"no interval", 6.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        CEffectRecord& regrowth = Effect("Regrowth");
        auto& param = static_cast<CEffectParamOverTime&>(*regrowth.params[0]);
        param.duration = c.duration;
        param.p[4] = platform::FloatBits(c.interval);
        const float heal = platform::BitsFloat(param.p[2]);
        const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        CUnit& unit = *h.Unit(0, id);
        unit.stats.base[STAT_HP_REGEN] = 0;  // only the draught heals
        unit.RecalcStats(STAT_HP_REGEN);
        unit.hitPoints = 100.0f;
        regrowth.startWord = kOnTheUnit;
        const size_t shown = Shown(unit).size();
        unit.ApplyEffect(&regrowth, 1, id, 0);
        EXPECT_FLOAT_EQ(unit.hitPoints, 100.0f + heal) << "one tick at once";
        EXPECT_EQ(Shown(unit).size(), shown + 1) << "with its start visual, which ends by itself";
        EXPECT_FALSE(unit.HasEffect(regrowth.id)) << "and no effect stays";
        for (int i = 0; i < 40; ++i) h.Step(0.05f);
        EXPECT_LE(unit.hitPoints, 100.0f + heal + 1.0f) << "nothing more after";
    }
}

TEST(UnitEffects, AReflectionStrikesBackTheAttackerOfItsBearerAndNoOneElse) {
    // The bearer is struck, then strikes: only the hit it took comes back, on
    // the unit that dealt it.
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CEffectRecord& reflect = MakeEffect(3);
    reflect.params[0]->duration = 30.0f;
    reflect.params[0]->p[1] = platform::FloatBits(100.0f);  // always
    reflect.params[0]->p[2] = platform::FloatBits(0.5f);    // half of the hit
    Relink(h, reflect);
    const int32_t bearer = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    const int32_t foe = h.SpawnUnit("Creep", {400, 0, 400}, 5, 1);
    CUnit& unit = *h.Unit(0, bearer);
    CUnit& attacker = *h.Unit(0, foe);
    ASSERT_EQ(unit.ApplyEffect(&reflect, 1, bearer, 0), 1);
    std::vector<std::pair<int32_t, float>> before;
    for (CWorldObject* o : h.machine(0).map->objects.Objects()) before.emplace_back(o->id, o->hitPoints);
    const float foeHp = attacker.hitPoints;
    h.machine(0).commands->Build(HpChangeView{.targetId = bearer, .sourceId = foe, .amount = 20.0f}, 1);
    for (int i = 0; i < 3; ++i) h.Step(0.05f);
    EXPECT_NEAR(attacker.hitPoints, foeHp - 10.0f, 1.0f) << "half of the hit back on the attacker";
    for (const auto& [id, hp] : before) {
        CWorldObject* o = h.machine(0).map->objects.GetObjectById(id);
        if (o && id != bearer && id != foe) {
            EXPECT_GE(o->hitPoints, hp - 1.0f) << "object " << id;
        }
    }
    const float struckHp = attacker.hitPoints;
    h.machine(0).commands->Build(HpChangeView{.targetId = foe, .sourceId = bearer, .amount = 20.0f}, 1);
    for (int i = 0; i < 3; ++i) h.Step(0.05f);
    EXPECT_NEAR(attacker.hitPoints, struckHp - 20.0f, 1.0f) << "the bearer's own hit is not thrown back at its victim";
}

TEST(UnitEffects, ATransformationWearsItsUnitsModelAndGivesTheOwnBack) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CEffectRecord& mark = Effect("Mark");
    auto& param = static_cast<CEffectParamNamed&>(*mark.params[0]);
    ASSERT_EQ(param.targetName, "Creep");
    Relink(h, mark);
    ASSERT_NE(param.target, nullptr) << "the level names a UNIT";
    param.p[1] = platform::FloatBits(2.0f);
    const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    CUnit& unit = *h.Unit(0, id);
    CModelResource* own = unit.GetModel();
    const float scale = unit.bounds.scale;
    ASSERT_EQ(unit.ApplyEffect(&mark, 1, id, 0), 1);
    EXPECT_EQ(unit.GetModel(), static_cast<CModelResource*>(param.target->modelResource));
    EXPECT_FLOAT_EQ(unit.bounds.scale, 2.0f) << "no transformation action: at once";
    h.RunUntil(10, 0.05f, [&] { return !unit.HasEffect(mark.id); });
    EXPECT_EQ(unit.GetModel(), own);
    EXPECT_FLOAT_EQ(unit.bounds.scale, scale);
    EXPECT_EQ(unit.transformations, 0);
}

TEST(UnitEffects, ARecallSummonsItsUnitsOnEveryMachine) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    const int32_t caster = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    CEffectRecord& summon = Effect("Summon");
    const size_t objects = h.machine(0).map->objects.Objects().size();
    // The effect lands on every machine; machine 0 rules its slot's unit and asks.
    for (int m = 0; m < 2; ++m) {
        ASSERT_EQ(h.Unit(m, caster)->ApplyEffect(&summon, 1, caster, 0), 1);
    }
    for (int i = 0; i < 4; ++i) h.Step(0.05f);
    EXPECT_GE(h.Emitted(0)[CMD_SUMMON], 1) << "the request and the host's spot";
    for (int m = 0; m < 2; ++m)
        EXPECT_EQ(h.machine(m).map->objects.Objects().size(), objects + 1) << "machine " << m;
}

TEST(UnitEffects, ACopySummonedFromAUnitShowsWhatItShows) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CEffectRecord& might = Effect("Might");
    might.startEffect = "AURA.DRE";
    might.startWord = kOnTheUnit;
    Relink(h, might);
    CEffectRecord& summon = Effect("Summon");
    for (auto& p : summon.params) p->p[4] = 1;  // a copy of the target
    const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    CUnit& original = *h.Unit(0, id);
    ASSERT_EQ(original.ApplyEffect(&might, 1, id, 0), 1);
    const int32_t next = h.machine(0).map->objects.nextId;
    ASSERT_EQ(original.ApplyEffect(&summon, 1, id, 0), 1);
    for (int i = 0; i < 3; ++i) h.Step(0.05f);
    CUnit* copy = h.Unit(0, next);
    ASSERT_NE(copy, nullptr) << "the copy stands";
    auto shows = [](CUnit& u, CEffectResource* resource) {
        return std::any_of(u.ExtraEffects().begin(), u.ExtraEffects().end(),
                           [&](CEffectInstance* e) { return e->GetResource() == resource; });
    };
    auto* aura = static_cast<CEffectResource*>(might.startEffectResource);
    ASSERT_TRUE(shows(original, aura));
    EXPECT_TRUE(shows(*copy, aura)) << "it wears the original's visual";
}

TEST(UnitEffects, OrderRecordsComeFromTheWorldsPool) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CWorldObjectManager& world = h.machine(0).map->objects;
    const int32_t id = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
    CUnit& unit = *h.Unit(0, id);
    const int32_t live = world.LiveOrderRecords();
    unit.queuedOrders.Add(OrderKind::Move, OrderSubKind::Move, {200, 0, 200}, -1, -1, false);
    unit.queuedOrders.Add(OrderKind::Move, OrderSubKind::Move, {250, 0, 200}, -1, -1, false);
    EXPECT_EQ(world.LiveOrderRecords(), live + 2);
    unit.queuedOrders.Clear();
    EXPECT_EQ(world.LiveOrderRecords(), live) << "back to the pool they came from";
}

// A melee attacker under a multi-target effect names units around its victim
// before the swing and strikes them with the victim, on every machine, from
// either side of the match; with the value 0 the list strikes nothing.
TEST(UnitEffects, AMultiTargetMeleeBlowStrikesTheUnitsItNamedBesideItsVictim) {
    const struct {
        int32_t owner, team, foeOwner, foeTeam;
        uint32_t value;
        bool extraHits;
    } cases[] = {{0, 0, 6, 1, 1, true}, {6, 1, 0, 0, 1, true}, {0, 0, 6, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << ", value " << c.value);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        CEffectRecord& fury = Effect("Fury");
        ASSERT_EQ(fury.kind, 14u);
        for (auto& p : fury.params) {
            p->duration = 60.0f;
            p->p[1] = c.value;
            p->p[2] = 3;  // the victim and the two beside it
        }
        // A hit is decided on the machine of the victim's player: machine 0
        // plays the attacker's slot, machine 1 the foes'.
        h.machine(0).map->objects.SetLocalSlot(c.owner);
        h.machine(1).map->objects.SetLocalSlot(c.foeOwner);
        const int32_t knight = h.SpawnUnit("Knight", {150, 0, 160}, c.owner, c.team, 400, 60);
        // The foes stand still and strike back with nothing.
        const int32_t victim = h.SpawnUnit("Creep", {168, 0, 160}, c.foeOwner, c.foeTeam, 400, 0, 0);
        const int32_t beside[] = {h.SpawnUnit("Creep", {172, 0, 168}, c.foeOwner, c.foeTeam, 400, 0, 0),
                                  h.SpawnUnit("Creep", {172, 0, 152}, c.foeOwner, c.foeTeam, 400, 0, 0)};
        ASSERT_FALSE(h.Unit(0, knight)->unitFlags & UF_RANGED) << "a melee attacker";
        for (int m = 0; m < 2; ++m) {
            ASSERT_EQ(h.Unit(m, knight)->ApplyEffect(&fury, 1, knight, 0), 1);
        }
        ASSERT_EQ(h.Order(knight, OrderKind::Attack, h.Unit(0, victim)->position, victim, OrderSubKind::Attack), 1);
        h.RunUntil(10, 0.05f, [&] { return h.Unit(0, victim)->hitPoints < 340 && h.Unit(1, victim)->hitPoints < 340; });
        h.Step(0.05f);
        EXPECT_EQ(h.Divergence(), "");
        for (int m = 0; m < 2; ++m) {
            ASSERT_LT(h.Unit(m, victim)->hitPoints, 340.0f) << "machine " << m << ": the victim was struck";
            for (int32_t id : beside)
                EXPECT_EQ(h.Unit(m, id)->hitPoints < 400.0f, c.extraHits) << "machine " << m << ", unit " << id;
        }
    }
}

// A unit that wades through the map's water leaves footmarks along its way,
// about one every ten units, which stand where they were left until they have
// faded. From either side of the match. (The map's own units walk elsewhere:
// only the walker's way is looked at.)
TEST(UnitEffects, AWalkingUnitLeavesFootprintsThatFadeWhereTheyWereLeft) {
    const struct {
        int32_t owner, team;
    } sides[] = {{0, 0}, {6, 1}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.owner);
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        CEffectManager& effects = h.Folder().world.effects;  // the application's, outliving the match
        const platform::Vec3 start{105, 0, 50}, goal{155, 0, 50};  // through the sample pond
        auto onTheWay = [&](const CEffectInstance* e) {
            return std::fabs(e->position.z - start.z) < 8 && e->position.x > start.x - 8 && e->position.x < goal.x + 8;
        };
        auto onTheWayNow = [&] {
            std::set<CEffectInstance*> out;
            for (CEffectInstance* e : effects.StandingEffects())
                if (onTheWay(e)) out.insert(e);
            return out;
        };
        // The player of the walker's side gives the order.
        h.machine(0).map->objects.SetLocalSlot(side.owner);
        const int32_t walker = h.SpawnUnit("Knight", start, side.owner, side.team, 400, 20);
        ASSERT_EQ(h.Order(walker, OrderKind::Move, goal, -1, OrderSubKind::Move), 1);
        size_t made = 0;
        std::set<CEffectInstance*> standing;
        CUnit& unit = *h.Unit(0, walker);
        auto away = [&](const platform::Vec3& p) { return std::hypot(unit.position.x - p.x, unit.position.z - p.z); };
        h.RunUntil(10, 0.05f, [&] {
            const std::set<CEffectInstance*> now = onTheWayNow();
            for (CEffectInstance* e : now) {
                made += standing.count(e) ? 0 : 1;
                EXPECT_LE(e->position.x, unit.position.x + 1.0f) << "behind the walker";
            }
            standing = now;
            return away(goal) < 2;
        });
        ASSERT_LT(away(goal), 2.0f) << "the walk arrived";
        EXPECT_GE(made, 4u) << "a 50-unit wade leaves a footmark every ten units";
        h.RunUntil(30, 0.05f, [&] { return onTheWayNow().empty(); });
        EXPECT_TRUE(onTheWayNow().empty()) << "every footprint faded";
    }
}

}  // namespace
