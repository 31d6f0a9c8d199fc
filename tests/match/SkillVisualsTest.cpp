// The skill kinds in a match: what they show while they run, the shot that
// carries a kind-5 skill to its target, the reflection answering an attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectManager.h"
#include "match/Match.h"
#include "tests/match/RelinkRecord.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/ProjectileManager.h"
#include "world/SkillInstance.h"
#include "world/SkillKinds.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

template <class Record>
Record& Skill(const char* name) {
    return *static_cast<Record*>(FindGameRecord(CAT_SKILL, NameHash(name)));
}

// A match whose effects show through the harness's effect manager, as the application's.
struct SkillMatch {
    CWorldHarness h;
    int32_t caster = -1, target = -1;

    SkillMatch() {
        caster = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        target = h.SpawnUnit("Creep", {190, 0, 160}, 5, 1, 1000);
    }
    CUnit& Caster() { return *h.Unit(0, caster); }
    CUnit& Target() { return *h.Unit(0, target); }
    CSkillInstance& Give(const char* name) {
        return *h.machine(0).map->objects.GetSkillInstance(h.GiveSkill(caster, name));
    }
};

TEST(SkillVisuals, AurasShowOnTheirOwnerUntilTheyStop) {
    struct Case {
        const char* skill;
        bool startAndStep;  // an aura that runs only once started
        bool stops;         // and goes with Stop (kinds 3 and 8 take only effects that end by themselves)
    } const cases[] = {
        {"Aura", false, true},
        {"Burn", true, false},
        {"Mirror", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        SkillMatch m;
        ASSERT_TRUE(m.h.ok()) << m.h.Error();
        Relink(m.h, *FindGameRecord(CAT_SKILL, NameHash(c.skill)));
        const size_t before = m.Caster().ExtraEffects().size();
        CSkillInstance& skill = m.Give(c.skill);
        if (c.startAndStep) {
            ASSERT_EQ(skill.Start(m.Caster().position, -1), 1);
            m.h.Step(0.05f);
        }
        EXPECT_EQ(m.Caster().ExtraEffects().size(), before + 1) << "the aura shows";
        if (!c.stops) continue;
        skill.Stop();
        EXPECT_EQ(m.Caster().ExtraEffects().size(), before) << "and goes with the aura";
    }
}

// A burning aura is a toggle: switched off by its player, or by itself when
// its owner can no longer pay for it, it stops, so that the next switch-on
// starts it afresh and shows its glow again.
TEST(SkillVisuals, ABurnSwitchedOffGlowsAgainWhenSwitchedOnAgain) {
    for (bool byItsPlayer : {true, false}) {
        SCOPED_TRACE(byItsPlayer ? "switched off by its player" : "out of mana");
        CWorldHarness h;
        ASSERT_TRUE(h.ok()) << h.Error();
        // No one else about: what shows on the caster is the burn's alone.
        h.RemoveMapCombatObjects();
        const int32_t casterId = h.SpawnUnit("Knight", {150, 0, 160}, 0, 0);
        Relink(h, Skill<CDamageAuraSkillRecord>("Burn"));
        CSkillInstance& burn = *h.machine(0).map->objects.GetSkillInstance(h.GiveSkill(casterId, "Burn"));
        CUnit& caster = *h.Unit(0, casterId);
        caster.stats.base[STAT_MAX_MANA] = 1000;
        caster.RecalcStats(STAT_MAX_MANA);
        caster.mana = 1000;
        const auto& skills = caster.skills;
        const auto index = static_cast<int32_t>(std::find(skills.begin(), skills.end(), &burn) - skills.begin());
        ASSERT_LT(static_cast<size_t>(index), skills.size());
        // The glow is a spark that ends by itself (an aura may show no endless effect).
        auto switchOnGlows = [&] {
            const std::set<CEffectInstance*> before(caster.ExtraEffects().begin(), caster.ExtraEffects().end());
            if (!h.UseSkill(casterId, index)) return false;
            bool glows = false;
            h.RunUntil(1, 0.05f, [&] {
                for (CEffectInstance* e : caster.ExtraEffects()) glows |= !before.count(e);
                return glows;
            });
            return glows;
        };
        auto ready = [&] { h.RunUntil(10, 0.05f, [&] { return burn.IsReady(); }); };

        EXPECT_TRUE(switchOnGlows()) << "switched on, it glows";
        ready();
        if (byItsPlayer)
            ASSERT_EQ(h.UseSkill(casterId, index), 1);
        else
            caster.mana = 0;
        h.RunUntil(1, 0.05f, [&] { return burn.active == 0; });
        ASSERT_EQ(burn.active, 0u) << "switched off";
        caster.mana = 1000;
        ready();
        EXPECT_TRUE(switchOnGlows()) << "switched on again, it glows again";
    }
}

TEST(SkillVisuals, ABurnMarksEachFoeItHurts) {
    SkillMatch m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    auto& burn = Skill<CDamageAuraSkillRecord>("Burn");
    Relink(m.h, burn);
    ASSERT_NE(burn.hitEffectResource, nullptr);
    CSkillInstance& skill = m.Give("Burn");
    const float hp = m.Target().hitPoints;
    const size_t before = m.Target().ExtraEffects().size();
    ASSERT_EQ(skill.Start(m.Caster().position, -1), 1);
    size_t most = before;
    // Its first tick comes after a second.
    m.h.RunUntil(3, 0.05f, [&] {
        most = std::max(most, m.Target().ExtraEffects().size());
        return most > before;
    });
    EXPECT_LT(m.Target().hitPoints, hp) << "the foe within reach burns";
    EXPECT_GT(most, before) << "and shows the hit";
}

TEST(SkillVisuals, AChannelDrawsItsBeamAndMarksItsTargetUntilItStops) {
    SkillMatch m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    auto& twin = Skill<CSkillRecord6>("Twin");
    // Its mark lasts until the channel takes it off.
    static_cast<CSkillLevelEffects&>(*twin.levels[0]).effectB = "AURA.DRE";
    Relink(m.h, twin);
    CSkillInstance& channel = m.Give("Twin");
    const size_t targetBefore = m.Target().ExtraEffects().size();
    channel.AutoTarget(1, m.target, 0);
    auto beams = [&] {
        const auto& shown = m.Caster().ExtraEffects();
        return std::count_if(shown.begin(), shown.end(),
                             [](CEffectInstance* e) { return e->GetKind() != CEffectInstance::kPlain; });
    };
    EXPECT_EQ(beams(), 1) << "a beam from the caster";
    EXPECT_EQ(m.Target().ExtraEffects().size(), targetBefore + 1) << "the target's mark";
    channel.Stop();
    EXPECT_EQ(beams(), 0);
    EXPECT_EQ(m.Target().ExtraEffects().size(), targetBefore);
}

TEST(SkillVisuals, AnObjectEffectTakesHoldWhenItsShotArrivesAndTheShotComesBack) {
    SkillMatch m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    auto& boomerang = Skill<CObjectEffectSkillRecord>("Boomerang");
    boomerang.shootInfo.refWord1 = platform::FloatBits(40.0f);  // a flying shot
    boomerang.returnShootInfo.refWord1 = platform::FloatBits(40.0f);
    boomerang.levels[0]->amount[3] = platform::FloatBits(25.0f);  // the drain
    Relink(m.h, boomerang);
    CSkillInstance& skill = m.Give("Boomerang");
    CMatch& match = *m.h.machine(0).match;
    const float hp = m.Target().hitPoints;
    const size_t shown = m.Target().ExtraEffects().size();
    ASSERT_EQ(skill.Start(m.Target().position, m.target), 1);
    skill.AutoTarget(1, m.target, 0);
    ASSERT_EQ(match.Shots().Live().size(), 1u) << "the cast launches the skill's shot";
    EXPECT_FLOAT_EQ(m.Target().hitPoints, hp) << "nothing happens before it arrives";
    EXPECT_EQ(m.Target().ExtraEffects().size(), shown);
    bool returning = false;
    m.h.RunUntil(5, 0.05f, [&] {
        for (const CProjectile* p : match.Shots().Live())
            if (p->shooter == &m.Target() && p->effectSlot == CObjectEffectSkill::kReturnShotSlot) returning = true;
        return returning;
    });
    EXPECT_FLOAT_EQ(m.Target().hitPoints, hp - 25.0f) << "the drain at the arrival";
    EXPECT_GT(m.Target().ExtraEffects().size(), shown) << "the shot bursts on its target";
    EXPECT_TRUE(returning) << "a shot flies back to the caster";
}

TEST(SkillVisuals, AReflectionAnswersAnAttackOnItsOwner) {
    SkillMatch m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    auto& mirror = Skill<CReflectionSkillRecord>("Mirror");
    mirror.levels[0]->manaCost = 0;
    // The Creep, attacked by the Knight, owns the reflection.
    CWorldObjectManager& world = m.h.machine(0).map->objects;
    CSkillInstance& answer = *world.GetSkillInstance(m.h.GiveSkill(m.target, "Mirror"));
    ASSERT_TRUE(answer.IsReady());
    ASSERT_EQ(m.h.Order(m.caster, OrderKind::Attack, m.Target().position, m.target, OrderSubKind::AttackMove), 1);
    m.h.RunUntil(10, 0.05f, [&] { return m.Target().hitPoints < 1000.0f; });
    ASSERT_LT(m.Target().hitPoints, 1000.0f);
    EXPECT_FALSE(answer.IsReady()) << "it answered and cools down";
    EXPECT_GE(m.h.Emitted(0)[CMD_CAST_SKILL], 1) << "the other machines answer with it";
}

// The answer runs when its record comes back, on the attacked unit's machine
// too; hits that land before then find it on its way and send no second one.
TEST(SkillVisuals, HitsBeforeTheAnswerComesBackSendNoSecondAnswer) {
    SkillMatch m;
    ASSERT_TRUE(m.h.ok()) << m.h.Error();
    Skill<CReflectionSkillRecord>("Mirror").levels[0]->manaCost = 0;
    CSkillInstance& answer = *m.h.machine(0).map->objects.GetSkillInstance(m.h.GiveSkill(m.target, "Mirror"));
    for (int hit = 0; hit < 3; ++hit) m.Target().ReceiveAttack(&m.Caster(), 0);
    EXPECT_TRUE(answer.IsReady()) << "not before its record";
    m.h.Step(0.05f);
    EXPECT_EQ(m.h.Emitted(0)[CMD_CAST_SKILL], 1);
    EXPECT_FALSE(answer.IsReady()) << "it answered and cools down";
    m.Target().ReceiveAttack(&m.Caster(), 0);
    m.h.Step(0.05f);
    EXPECT_EQ(m.h.Emitted(0)[CMD_CAST_SKILL], 1) << "no answer while it cools down";
}

}  // namespace
