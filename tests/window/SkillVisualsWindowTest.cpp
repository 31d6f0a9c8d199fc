// The sample heroes' skills of every kind that shows a visual, and the unit
// effects a potion puts on its drinker, used in the real-window sample match
// with the records the play screen sends: the hero (and the foe a use aims
// at) shows more of the match's effect instances while each runs. They are
// counted on the units, as the fight around them makes and ends instances
// of its own. The hero learns each skill with a skill point on the main panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectResource.h"
#include "engine/effects/EffectManager.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

enum class Use { Skill, Potion };

// Kinds 0 (Call) and 4 (Bolt) are left out: a use of either starts and
// changes nothing that shows. Skill kinds end at 8.
enum class Ends { ByItself, SwitchedOff, Stays };

struct VisualCase {
    const char* hero;
    Use use;
    const char* skill;
    uint32_t kind;  // the skill's kind
    bool onHero;    // shows something on the hero
    bool atFoe;     // cast at the foe, which then shows something of it
    Ends ends;
};

// A hero's rows run in order; its foe comes with its first row cast at one,
// so the rows before it see no fight.
const VisualCase kCases[] = {
    // A passive aura: shows from its learning on, which for the loading
    // screen's hero (every skill at its full level) is the match's start.
    {"Knight", Use::Skill, "Aura", 2, true, false, Ends::Stays},
    {"Knight", Use::Skill, "Swap", 1, true, false, Ends::ByItself},
    // The potion's Drink puts a regeneration (effect kind 5, its start
    // visual) and a haste (kind 1, its end visual) on the drinker.
    {"Knight", Use::Potion, "Drink", 1, true, false, Ends::ByItself},
    // Flashes when learned and when it answers an attack, which its cast
    // record is.
    {"Guardian", Use::Skill, "Mirror", 8, true, false, Ends::Stays},
    // Its aura on the hero, its hit on the foe.
    {"Guardian", Use::Skill, "Burn", 3, true, true, Ends::SwitchedOff},
    // The burst where its shot arrives.
    {"Guardian", Use::Skill, "Boomerang", 5, false, true, Ends::ByItself},
    // The beam from the hero, the mark on the foe.
    {"Guardian", Use::Skill, "Twin", 6, true, true, Ends::ByItself},
    // Last, as it takes the hero home: its departure and arrival.
    {"Guardian", Use::Skill, "Blink", 7, true, false, Ends::ByItself},
};

class SkillVisualsWindow : public SampleMatchWindow, public ::testing::WithParamInterface<const char*> {
protected:
    SkillVisualsWindow() { heroName = GetParam(); }

    // Frames until the condition holds, at most n: a use shows within frames,
    // whatever the machine's speed.
    void Until(const std::function<bool()>& done, int n) {
        for (int i = 0; i < n && !done(); ++i) Frames(1);
    }
    // A creep of the other side beside the hero, sturdy enough to outlast every use.
    CUnit* SpawnFoe(const CUnit& hero) {
        CWorldObjectManager& world = app->Match().World();
        int32_t owner = 0;
        while (owner < 38 && world.ownerTeam[owner] == hero.team) ++owner;
        int32_t id = 4000;
        while (world.GetObjectById(id)) ++id;
        EXPECT_NE(app->Match().Commands().Build(SpawnUnitView{.count = 1,
                                                              .actionIndex = static_cast<uint8_t>(owner),
                                                              .point = hero.position + Vec3(40, 0, 0),
                                                              .lordRecordId = NameHash("Creep"),
                                                              .owner = static_cast<uint32_t>(id)},
                                                1),
                  nullptr);
        RunUntil([&] { return world.GetObjectById(id) != nullptr; }, 60);
        CWorldObject* o = world.GetObjectById(id);
        auto* foe = o && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
        // Held where it stands: an attack on the hero would make its Mirror
        // answer, whose flashes are not the row's.
        if (foe) ++foe->conditions[COND_NO_MOVE];
        return foe;
    }
};

CUnit* UnitById(CWorldObjectManager& world, int32_t id) {
    CWorldObject* o = world.GetObjectById(id);
    return o && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
}

// Whole, rich in mana and unhurried by the last use or the other's blows.
void Refresh(CUnit& unit, float hitPoints) {
    unit.stats.final[STAT_MAX_MANA] = 1000;
    unit.mana = 1000;
    unit.stats.base[STAT_MAX_HP] = hitPoints;
    unit.RecalcStats(STAT_MAX_HP);
    unit.hitPoints = hitPoints;
}

}  // namespace

TEST_P(SkillVisualsWindow, EachSkillShowsItsVisualsWhileItRuns) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CUnit* hero = PlaceHero(Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->alive) << "the loading screen's hero stands";
    play->Camera()->SetLookAt(hero->position + Vec3(0, 260, -220), hero->position, 0.785398f);
    play->Selection().selected = {hero->id};
    play->Input().RefreshHud();
    Frames(3);
    const int32_t heroId = hero->id;
    int32_t foeId = -1;

    for (const VisualCase& c : kCases) {
        if (std::string(c.hero) != heroName) continue;
        SCOPED_TRACE(c.skill);
        // Looked up again each time: the world may have moved them.
        hero = UnitById(app->Match().World(), heroId);
        ASSERT_TRUE(hero && hero->alive) << "the hero stands";
        Refresh(*hero, 2000);
        if (c.atFoe && foeId < 0) {
            CUnit* spawned = SpawnFoe(*hero);
            ASSERT_NE(spawned, nullptr) << ErrorReport().Text();
            ASSERT_NE(spawned->team, hero->team);
            foeId = spawned->id;
        }
        CUnit* foe = UnitById(app->Match().World(), foeId);
        if (foe) {
            ASSERT_TRUE(foe->alive) << "the foe stands";
            Refresh(*foe, 5000);
            foe->TeleportTo(hero->position + Vec3(40, 0, 0));
        }
        // Counted from a quiet hero: what it shows for ever and nothing more.
        Until([&] {
            CUnit* h = UnitById(app->Match().World(), heroId);
            return !h || std::all_of(h->ExtraEffects().begin(), h->ExtraEffects().end(), [](CEffectInstance* e) {
                return e->GetResource() && e->GetResource()->InfiniteEmission();
            });
        }, 300);
        hero = UnitById(app->Match().World(), heroId);
        ASSERT_NE(hero, nullptr);
        const size_t heroShown = hero->ExtraEffects().size();
        const size_t foeShown = foe ? foe->ExtraEffects().size() : 0;
        CSkillInstance* skill = nullptr;
        if (c.use == Use::Potion) {
            CInventoryItem* potion = app->Match().World().CreateInventoryItem(
                FindGameRecord(CAT_ITEM, NameHash("Potion")), 0, 1);
            ASSERT_NE(potion, nullptr);
            ASSERT_NE(potion->useSkill, nullptr);
            skill = potion->useSkill;
            hero->SetInventoryItem(0, potion);
            play->Input().RefreshHud();
            Frames(1);
            ASSERT_EQ(play->Hud().MainPanel()->UseSlot(0, 1), 1) << "the potion is drunk";
        } else {
            int index = -1;
            for (size_t i = 0; i < hero->skills.size(); ++i)
                if (hero->skills[i] && hero->skills[i]->record && hero->skills[i]->record->name == c.skill)
                    index = static_cast<int>(i);
            ASSERT_GE(index, 0);
            skill = hero->skills[static_cast<size_t>(index)];
            // Learned with a point on the panel: a skill that shows from then on shows now.
            hero->levelUps = 1;
            play->Input().RefreshHud();
            Frames(1);
            play->Hud().MainPanel()->SpendSkillPoint(index);
            Frames(2);
            ASSERT_GE(skill->level, 1);
            ASSERT_NE(app->Match().Commands().Build(
                          CastSkillView{.casterIndex = static_cast<uint32_t>(skill->id),
                                        .unitId = hero->id,
                                        .targetId = c.atFoe ? foeId : -1,
                                        .point = c.atFoe ? foe->position : hero->position,
                                        .ownerSlot = static_cast<uint32_t>(app->Match().World().localSlot),
                                        .value = 1},
                          1),
                      nullptr);
        }
        ASSERT_EQ(skill->record->kind, c.kind);
        size_t heroMost = heroShown, foeMost = foeShown;
        // A kept aura's instance counts while the hero shows it.
        CResource* kept = nullptr;
        if (auto* aura = dynamic_cast<CEffectAuraSkillRecord*>(skill->record)) kept = aura->auraEffectResource;
        auto look = [&] {
            if (CUnit* h = UnitById(app->Match().World(), heroId)) {
                heroMost = std::max(heroMost, h->ExtraEffects().size());
                if (kept && std::any_of(h->ExtraEffects().begin(), h->ExtraEffects().end(),
                                        [&](CEffectInstance* e) { return static_cast<CResource*>(e->GetResource()) == kept; }))
                    heroMost = std::max(heroMost, heroShown + 1);
            }
            if (CUnit* f = UnitById(app->Match().World(), foeId)) foeMost = std::max(foeMost, f->ExtraEffects().size());
            return (!c.onHero || heroMost > heroShown) && (!c.atFoe || foeMost > foeShown);
        };
        Until(look, 180);
        if (c.onHero) {
            EXPECT_GT(heroMost, heroShown) << "kind " << c.kind << " shows nothing";
        }
        if (c.atFoe) {
            EXPECT_GT(foeMost, foeShown) << "kind " << c.kind << " shows nothing on its target";
        }
        if (c.ends == Ends::Stays) continue;
        if (c.ends == Ends::SwitchedOff)
            app->Match().Commands().Build(
                CastSkillView{.casterIndex = static_cast<uint32_t>(skill->id),
                              .unitId = heroId,
                              .targetId = -1,
                              .ownerSlot = static_cast<uint32_t>(app->Match().World().localSlot),
                              .value = 0},
                1);
        // The next use starts from a quiet hero. A drunk potion's skill goes
        // with the potion, which may end first.
        Until([&] {
            CUnit* h = UnitById(app->Match().World(), heroId);
            if (c.use == Use::Potion)
                return !h || std::none_of(h->itemsInUse.begin(), h->itemsInUse.end(),
                                          [&](CInventoryItem* i) { return i->useSkill == skill && skill->active; });
            return !skill->active;
        }, 300);
        Frames(10);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleHeroes, SkillVisualsWindow, ::testing::Values("Knight", "Guardian"));
