// The sample heroes' skills of every kind that shows a visual, cast in the
// real-window sample match with the record the play screen sends: the
// match's effect manager holds more instances while the skill runs. The hero
// learns each skill with a skill point on the main panel.
#include <gtest/gtest.h>

#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/effects/EffectManager.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

enum class Aim { None, Ground };

struct SkillCase {
    const char* hero;
    const char* skill;
    uint32_t kind;
    Aim aim;
};

const SkillCase kCases[] = {
    {"Knight", "Aura", 2, Aim::None},
    {"Knight", "Swap", 1, Aim::None},
};

class SkillVisualsWindow : public SampleMatchWindow, public ::testing::WithParamInterface<const char*> {
protected:
    SkillVisualsWindow() { heroName = GetParam(); }
};

void OnTheUnit(CSkillRecord& record) {
    constexpr uint32_t kUnitSlot = 6;
    if (auto* r = dynamic_cast<CEffectOtherSelfSkillRecord*>(&record)) r->otherWord = r->kindWord = kUnitSlot;
    if (auto* r = dynamic_cast<CEffectAuraSkillRecord*>(&record)) r->auraWord = kUnitSlot;
    if (auto* r = dynamic_cast<CTeleportSkillRecord*>(&record)) r->departWord = r->arriveWord = kUnitSlot;
    if (auto* r = dynamic_cast<CReflectionSkillRecord*>(&record)) r->reflectionWord = kUnitSlot;
}

uint32_t Live() { return g_pEffectManager ? g_pEffectManager->LiveCount() : 0; }

}  // namespace

TEST_P(SkillVisualsWindow, EachSkillShowsItsVisualsWhileItRuns) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    ASSERT_NE(g_pEffectManager, nullptr);
    CUnit* hero = PlaceHero(Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    play->Camera()->SetLookAt(hero->position + Vec3(0, 260, -220), hero->position, 0.785398f);
    play->Selection().selected = {hero->id};
    play->RefreshHud();
    Frames(3);

    const int32_t heroId = hero->id;
    for (const SkillCase& c : kCases) {
        if (std::string(c.hero) != heroName) continue;
        SCOPED_TRACE(c.skill);
        CWorldObject* o = g_pWorldObjectManager->GetObjectById(heroId);
        ASSERT_TRUE(o && o->IsUnit());
        hero = static_cast<CUnit*>(o);
        int index = -1;
        for (size_t i = 0; i < hero->skills.size(); ++i)
            if (hero->skills[i] && hero->skills[i]->record && hero->skills[i]->record->name == c.skill)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        CSkillInstance& skill = *hero->skills[static_cast<size_t>(index)];
        ASSERT_EQ(skill.record->kind, c.kind);
        // The hero stays whole and rich in mana whatever the enemy and the last skill did.
        hero->stats.final[6] = 1000;
        hero->mana = 1000;
        hero->hitPoints = hero->GetStat(5);
        // The sample model has no attachment bones: every visual goes on the
        // unit itself (slot 6). The sample's Aura is neither passive nor
        // switched: here it runs as a passive one.
        OnTheUnit(*skill.record);
        if (c.kind == 2) skill.record->flags |= CSkillRecord::kFlagPassive;
        const uint32_t before = Live();

        // Learned with a point on the panel: a skill that shows from then on shows now.
        hero->levelUps = 1;
        play->RefreshHud();
        Frames(1);
        play->MainPanel()->SpendSkillPoint(index);
        Frames(2);
        ASSERT_GE(skill.level, 1);
        {
            const Vec3 point = hero->position + Vec3(40, 0, 0);
            ASSERT_NE(g_pGameCommandManager->BuildCastSkill(static_cast<uint32_t>(skill.id), hero->id, -1,
                                                            c.aim == Aim::None ? hero->position : point,
                                                            static_cast<uint32_t>(g_pWorldObjectManager->localSlot),
                                                            1, 1),
                      nullptr);
        }
        uint32_t most = before;
        RunUntil([&] {
            most = std::max(most, Live());
            return most > before;
        }, 180);
        EXPECT_GT(most, before) << "kind " << c.kind << " shows nothing";
        // The next skill starts from a quiet hero.
        RunUntil([&] { return !skill.active; }, 300);
        Frames(10);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleHeroes, SkillVisualsWindow, ::testing::Values("Knight"));
