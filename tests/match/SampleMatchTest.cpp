// The sample game folder's practice match as a player meets it, on the
// client's own match composition: the hero-select heroes of both sides fight
// the camp's creeps and feel their blows, the bases' towers shoot an enemy
// hero until it falls and stands up again at home, and the match goes on
// through its first night before the lords end it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "match/Match.h"
#include "match/MatchItems.h"
#include "match/PlayerIntents.h"
#include "platform/CrtRandom.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleMap.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/MapAreaSet.h"
#include "commands/GameCommandManager.h"
#include "world/NamedArea.h"
#include "world/EffectRecord.h"
#include "world/SkillInstance.h"
#include "world/SkillLearning.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

constexpr float kStep = 0.1f;
// The first player position of each side: the Light's 0-5, the Darkness's 6-11.
constexpr int32_t kFirstPosition[2] = {0, 6};

// One sample folder for every match of the suite.
class SampleMatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder();
        s_made = MakeSampleGameFolder(s_folder->path()) == 1;
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_made) << "the sample folder was not made"; }

    // A match as the loading screen leaves it (the map's creeps, towers and
    // fog as they are) for a player in the given position.
    static std::unique_ptr<CWorldHarness> Match(int32_t position = 0) {
        // The percent rolls as a client started afresh draws them, whatever ran before.
        platform::CrtSrand(1);
        auto h = std::make_unique<CWorldHarness>(1, 0, s_folder->path(), CWorldHarness::World::AsLoaded);
        if (h->ok()) h->machine(0).map->objects.SetLocalSlot(position);
        return h;
    }

    // A match with the record's hero made in its side's first position, as
    // the loading screen makes it: the hero's id, or -1 with a test failure.
    static int32_t WithHero(int side, uint32_t heroRecord, std::unique_ptr<CWorldHarness>& h) {
        const int32_t position = kFirstPosition[side];
        h = Match(position);
        const CGameDataRecord* record = FindGameRecord(CAT_UNIT, heroRecord);
        const int32_t id = h->ok() && record ? h->SpawnHero(record->name, position) : -1;
        if (id < 0) ADD_FAILURE() << "no hero " << heroRecord << ": " << h->Error();
        return id;
    }

    // Each hero a player may pick, of either side, in a match of its own as
    // the loading screen makes it: each(its harness, hero id, side).
    template <class Each>
    static void ForEveryPracticeHero(Each each) {
        for (int side = 0; side < 2; ++side)
            for (uint32_t heroRecord : SampleHeroIds(side)) {
                std::unique_ptr<CWorldHarness> h;
                const int32_t heroId = WithHero(side, heroRecord, h);
                ASSERT_GE(heroId, 0);
                SCOPED_TRACE(h->Unit(0, heroId)->record->name);
                each(h, heroId, side);
            }
    }

    static inline TempFolder* s_folder = nullptr;
    static inline bool s_made = false;
};

// The map's living creep nearest to a point.
CUnit* NearestCreep(CWorldHarness& h, const platform::Vec3& from) {
    CUnit* best = nullptr;
    for (CWorldObject* o : h.machine(0).map->objects.Objects())
        if (o->IsUnit() && o->alive && o->owner == kOwnerHostileNeutral &&
            (!best || DistanceXZ(o->position, from) < DistanceXZ(best->position, from)))
            best = static_cast<CUnit*>(o);
    return best;
}

// The ids of the living creeps at the sample camp, or drawn a little way
// out of it by a fight.
std::set<int32_t> CampCreeps(CWorldHarness& h) {
    std::set<int32_t> ids;
    const CNamedArea* camp = h.machine(0).map->areas.Find(NameHash("CreepCamp"));
    if (!camp) return ids;
    for (CWorldObject* o : h.machine(0).map->objects.Objects())
        if (o->IsUnit() && o->alive && o->owner == kOwnerHostileNeutral &&
            DistanceXZ(o->position, camp->centre) < 80.0f)
            ids.insert(o->id);
    return ids;
}

TEST_F(SampleMatch, EveryPracticeHeroKillsACreepInSecondsAndFeelsTheCreepsBlows) {
    // Sent the two ways a player sends a hero at a creep: an attack-move
    // toward it in the fog, or a walk until it shows and a right click on it.
    enum class Sent { AttackMove, RightClick };
    for (Sent sent : {Sent::AttackMove, Sent::RightClick})
        for (int side = 0; side < 2; ++side) {
            // The ids first: the list is made on a registry of its own.
            const std::vector<uint32_t> heroes = SampleHeroIds(side);
            ASSERT_FALSE(heroes.empty()) << "side " << side;
            for (uint32_t heroRecord : heroes) {
                const int32_t position = kFirstPosition[side];
                std::unique_ptr<CWorldHarness> h = Match(position);
                ASSERT_TRUE(h->ok()) << h->Error();
                const CGameDataRecord* record = FindGameRecord(CAT_UNIT, heroRecord);
                ASSERT_NE(record, nullptr);
                SCOPED_TRACE(record->name + (sent == Sent::RightClick ? " right click" : " attack-move"));
                const int32_t heroId = h->SpawnHero(record->name, position);
                ASSERT_GE(heroId, 0) << h->Error();
                CUnit* hero = h->Unit(0, heroId);
                CUnit* creep = NearestCreep(*h, hero->position);
                ASSERT_NE(creep, nullptr);
                const int32_t creepId = creep->id;
                const int32_t goldBefore = h->machine(0).session->slots[static_cast<size_t>(position)].gold;
                if (sent == Sent::AttackMove) {
                    ASSERT_EQ(h->Order(heroId, OrderKind::Move, creep->position, -1, OrderSubKind::AttackMove), 1);
                } else {
                    // A walk to short of it: the click's walk would go nowhere new.
                    const platform::Vec3 toward = creep->position - hero->position;
                    const float shortOf = 1.0f - 40.0f / DistanceXZ(creep->position, hero->position);
                    ASSERT_EQ(
                        h->Order(heroId, OrderKind::Move, hero->position + toward * shortOf, -1, OrderSubKind::Move),
                        1);
                    h->RunUntil(30.0f, kStep, [&] { return creep->seen[hero->team] != 0; });
                    ASSERT_NE(creep->seen[hero->team], 0) << "the creep never showed";
                    ASSERT_EQ(h->Order(heroId, OrderKind::Chase, creep->position, creepId, OrderSubKind::Default), 1);
                }
                auto creepDead = [&] {
                    CWorldObject* c = h->Object(0, creepId);
                    return !c || !c->alive;
                };
                h->RunUntil(30.0f, kStep, creepDead);
                EXPECT_TRUE(creepDead()) << "the creep outlived half a minute of the hero's blows";
                hero = h->Unit(0, heroId);
                ASSERT_NE(hero, nullptr);
                EXPECT_TRUE(hero->alive);
                // The creeps struck back, harder than the hero's hit points grow.
                EXPECT_LT(hero->hitPoints, hero->GetStat(STAT_MAX_HP) - 20.0f)
                    << "the creeps' blows cost the hero nothing";
                // The kill pays the hero's player the creep's bounty.
                EXPECT_GE(h->machine(0).session->slots[static_cast<size_t>(position)].gold - goldBefore, 30);
            }
        }
}

TEST_F(SampleMatch, EveryPracticeHeroOfBothSidesWinsTheCampsFirstFightWithAboutAsMuchLeft) {
    // The camp's first pack as a hero meets it from either base: both
    // creeps fall, and each hero ends the fight with some two fifths to three
    // quarters of its hit points: none falls to it, none walks through it
    // unhurt. (The dice of a fresh client's match; the Moon Howler's fight is
    // the closest, with other dice it may end far lower.)
    ForEveryPracticeHero([&](std::unique_ptr<CWorldHarness>& h, int32_t heroId, int /*side*/) {
        CUnit* hero = h->Unit(0, heroId);
        const CNamedArea* camp = h->machine(0).map->areas.Find(NameHash("CreepCamp"));
        ASSERT_NE(camp, nullptr);
        auto packLeft = [&] {
            int n = 0;
            for (CWorldObject* o : h->machine(0).map->objects.Objects())
                n += o->IsUnit() && o->alive && o->owner == kOwnerHostileNeutral;
            return n;
        };
        ASSERT_EQ(packLeft(), 2);
        ASSERT_EQ(h->Order(heroId, OrderKind::Move, camp->centre, -1, OrderSubKind::AttackMove), 1);
        h->RunUntil(60.0f, kStep, [&] { return !hero->alive || packLeft() == 0; });
        ASSERT_TRUE(hero->alive) << "the hero fell to the camp's first pack";
        EXPECT_EQ(packLeft(), 0) << "the pack outlived a minute of the hero's blows";
        const float left = hero->hitPoints / hero->GetStat(STAT_MAX_HP);
        EXPECT_GE(left, 0.40f) << hero->hitPoints << " of " << hero->GetStat(STAT_MAX_HP);
        EXPECT_LE(left, 0.75f) << hero->hitPoints << " of " << hero->GetStat(STAT_MAX_HP);
    });
}

TEST_F(SampleMatch, EveryPracticeHeroLearnsItsFirstSkillWithItsPointAndItsUseCostsManaAndHeals) {
    ForEveryPracticeHero([&](std::unique_ptr<CWorldHarness>& h, int32_t heroId, int /*side*/) {
        CUnit* hero = h->Unit(0, heroId);
        ASSERT_FALSE(hero->skills.empty());
        CSkillInstance* first = hero->skills[0];
        ASSERT_NE(first, nullptr);
        // Nothing learned yet, and a point to learn with.
        EXPECT_EQ(first->level, 0);
        EXPECT_FALSE(first->IsReady());
        ASSERT_GE(hero->levelUps, 1);
        ASSERT_EQ(LearnSkill(*hero, 0), 1);
        ASSERT_EQ(first->level, 1);
        ASSERT_TRUE(first->IsReady());

        // Used as the panel uses it, the hero hurt and its mana full.
        const CSkillLevelRecord* level = first->LevelRecord();
        ASSERT_NE(level, nullptr);
        ASSERT_GT(level->manaCost, 0.0f);
        hero->hitPoints = hero->GetStat(STAT_MAX_HP) / 2;
        const float mana = hero->mana, hitPoints = hero->hitPoints;
        ASSERT_NE(h->machine(0).commands->Build(CastSkillView{.casterIndex = static_cast<uint32_t>(first->id),
                                                              .unitId = heroId,
                                                              .targetId = -1,
                                                              .point = hero->position,
                                                              .ownerSlot = static_cast<uint32_t>(hero->owner),
                                                              .value = 1},
                                                1),
                  nullptr);
        h->RunUntil(0.5f, kStep, [] { return false; });
        EXPECT_FALSE(first->IsReady()) << "the use's cool-down runs";
        // Its mana paid, less the little that grew back since.
        EXPECT_NEAR(hero->mana, mana - level->manaCost, 2.0f);
        h->RunUntil(7.0f, kStep, [] { return false; });
        // Healed well beyond what grows back by itself in that time.
        EXPECT_GT(hero->hitPoints, hitPoints + 100.0f);
    });
}

// The item's place on the hero that holds the record, or -1.
int32_t PlaceOf(const CUnit& hero, uint32_t recordId) {
    for (int32_t place = 0; place < 8; ++place)
        if (const CInventoryItem* item = hero.Item(place); item && item->recordId == recordId) return place;
    return -1;
}

TEST_F(SampleMatch, APotionDrunkAtHomeHealsWhatItsTooltipSaysOverItsTimeAndTakesNoMana) {
    // The potion's own words, as the folder's data gives them: how much, over how long.
    uint32_t potionId = 0;
    std::string words;
    {
        std::unique_ptr<CWorldHarness> reader = Match();
        ASSERT_TRUE(reader->ok()) << reader->Error();
        const auto* potion = static_cast<const CItemData*>(FindGameRecord(CAT_ITEM, NameHash("Potion")));
        ASSERT_NE(potion, nullptr);
        potionId = potion->id;
        words = potion->itemText2;
    }
    int healed = 0, over = 0;
    ASSERT_EQ(std::sscanf(words.c_str(), "Heals %d hit points over %d s", &healed, &over), 2)
        << "the tooltip names no heal: " << words;
    const auto heal = static_cast<float>(healed), seconds = static_cast<float>(over);

    // Two heroes hurt alike at home, one of them drinking: what it gains
    // beyond the other is the potion's.
    struct Run {
        float hpGain = 0, manaGain = 0;
    };
    auto run = [&](bool drinks) {
        Run r;
        std::unique_ptr<CWorldHarness> h;
        const int32_t heroId = WithHero(0, NameHash("Night Blade"), h);
        if (heroId < 0) return r;
        CUnit* hero = h->Unit(0, heroId);
        h->machine(0).session->slots[static_cast<size_t>(kFirstPosition[0])].gold = 100;
        if (drinks) {
            EXPECT_EQ(h->BuyForUnit(heroId, "Potion"), 1);
            h->Step(kStep);
        }
        hero->hitPoints = hero->GetStat(STAT_MAX_HP) / 2;
        hero->mana = hero->GetStat(STAT_MAX_MANA) / 2;
        const float hp = hero->hitPoints, mana = hero->mana;
        if (drinks) {
            const int32_t place = PlaceOf(*hero, potionId);
            EXPECT_GE(place, 0) << "the potion bought is not on the hero";
            EXPECT_EQ(h->UseItem(heroId, place), 1);
        }
        h->RunUntil(seconds + 1.0f, kStep, [] { return false; });
        r.hpGain = hero->hitPoints - hp;
        r.manaGain = hero->mana - mana;
        return r;
    };
    const Run rest = run(false), drink = run(true);
    EXPECT_GE(drink.hpGain - rest.hpGain, heal - 1.0f) << "the potion healed less than its tooltip says";
    EXPECT_LE(drink.hpGain - rest.hpGain, heal * 1.25f) << "the potion healed far more than its tooltip says";
    EXPECT_NEAR(drink.manaGain, rest.manaGain, 1.0f) << "the drink took mana";
}

TEST_F(SampleMatch, ACampLeftAloneHoldsItsPackAndOneWaveNoMore) {
    // Nobody visits the camp for five minutes: the creeps of its first
    // minute stay, and no wave piles more on them for a hero to meet later.
    std::unique_ptr<CWorldHarness> h;
    ASSERT_GE(WithHero(0, NameHash("Night Blade"), h), 0);
    h->PlayScenario();
    const CNamedArea* camp = h->machine(0).map->areas.Find(NameHash("CreepCamp"));
    ASSERT_NE(camp, nullptr);
    auto atCamp = [&] { return static_cast<int>(CampCreeps(*h).size()); };
    const int placed = atCamp();
    int most = placed;
    h->RunUntil(300.0f, 0.5f, [&] {
        most = std::max(most, atCamp());
        return false;
    });
    EXPECT_EQ(most, placed + 2) << "the camp's wave came " << (most - placed) / 2 << " times";
}

TEST_F(SampleMatch, EverySkillOfTheSampleHeroesTakesTheManaItsTooltipShows) {
    // The tooltip shows the level's cost (none at 0); a use takes what the
    // skill's kind pays, which must be the same. Each hero a player may pick, and the tutorial's, uses each skill
    // once, its mana half full and a foe beside it for the aimed ones.
    struct Hero {
        std::string name;
        int side;
    };
    std::vector<Hero> heroes = {{"Knight", 0}};
    {
        std::unique_ptr<CWorldHarness> reader = Match();
        ASSERT_TRUE(reader->ok()) << reader->Error();
        for (int side = 0; side < 2; ++side)
            for (uint32_t id : SampleHeroIds(side)) heroes.push_back({FindGameRecord(CAT_UNIT, id)->name, side});
    }
    for (const auto& [name, side] : heroes) {
        size_t skills = 0;
        {
            std::unique_ptr<CWorldHarness> probe;
            const int32_t probeId = WithHero(side, NameHash(name), probe);
            ASSERT_GE(probeId, 0);
            skills = probe->Unit(0, probeId)->skills.size();
        }
        for (size_t i = 0; i < skills; ++i) {
            std::unique_ptr<CWorldHarness> h;
            const int32_t heroId = WithHero(side, NameHash(name), h);
            CUnit* hero = h->Unit(0, heroId);
            CSkillInstance* skill = hero->skills[i];
            ASSERT_NE(skill, nullptr);
            SCOPED_TRACE(name + " " + skill->record->name);
            hero->levelUps = 1;
            ASSERT_EQ(h->LearnSkill(heroId, static_cast<int32_t>(i)), 1);
            const CSkillLevelRecord* level = skill->LevelRecord();
            ASSERT_NE(level, nullptr);
            if (skill->record->flags & CSkillRecord::kFlagPassive) {
                EXPECT_EQ(level->manaCost, 0.0f) << "a skill that is never used shows a cost";
                continue;
            }
            // A foe within the hero's reach, strong enough to stand the use.
            const platform::Vec3 beside = hero->position + platform::Vec3(6, 0, 0);
            const int32_t foe = h->SpawnUnit("Creep", beside, kOwnerHostileNeutral, 1 - hero->team, 5000, 1);
            ASSERT_GE(foe, 0);
            // The hero's sight reaches the ground beside it.
            h->Step(kStep);
            hero->mana = hero->GetStat(STAT_MAX_MANA) / 2;
            const float mana = hero->mana;
            const uint32_t aim = skill->record->skillWord2;
            const int used = aim == 0 ? h->UseSkill(heroId, static_cast<int32_t>(i))
                                      : h->Cast(heroId, static_cast<int32_t>(i), beside, aim == 3 ? -1 : foe);
            ASSERT_EQ(used, 1);
            const float maxTime = 3.0f;
            float t = 0;
            h->RunUntil(maxTime, kStep, [&] {
                t += kStep;
                return !skill->IsReady() || skill->active;
            });
            EXPECT_TRUE(!skill->IsReady() || skill->active) << "the use never began";
            const float regrown = hero->GetStat(STAT_MANA_REGEN) * (t + kStep);
            EXPECT_NEAR(mana - hero->mana, level->manaCost, regrown + 1.0f);
        }
    }
}

TEST_F(SampleMatch, AQuakeCastBesideTwoCreepsStrikesThoseInItsRadiusAndNotOneBeyond) {
    // The Night Blade casts its Quake at the ground between two creeps; a
    // third stands well outside the quake's radius on the far side.
    std::unique_ptr<CWorldHarness> h;
    const int32_t heroId = WithHero(0, NameHash("Night Blade"), h);
    ASSERT_GE(heroId, 0);
    CUnit* hero = h->Unit(0, heroId);
    int32_t quake = -1;
    for (size_t i = 0; i < hero->skills.size(); ++i)
        if (hero->skills[i] && hero->skills[i]->record->name == "Quake") quake = static_cast<int32_t>(i);
    ASSERT_GE(quake, 0) << "the Night Blade carries no Quake";
    hero->levelUps = 1;
    ASSERT_EQ(h->LearnSkill(heroId, quake), 1);
    CSkillInstance* skill = hero->skills[static_cast<size_t>(quake)];
    const CSkillLevelRecord* level = skill->LevelRecord();
    ASSERT_NE(level, nullptr);
    const float radius = level->Amount(3);
    ASSERT_GT(radius, 0.0f);
    // What the quake leaves on a unit it strikes: the state its effect sets.
    ASSERT_FALSE(skill->record->effects.empty());
    const auto* effect = dynamic_cast<const CEffectRecord*>(skill->record->effects[0].record);
    ASSERT_NE(effect, nullptr);
    auto struck = [&](int32_t id) {
        CWorldObject* o = h->Object(0, id);
        if (!o) return false;
        for (const CUnitEffect* e : o->effects)
            if (e->record == effect) return true;
        return false;
    };

    const platform::Vec3 point = hero->position + platform::Vec3(8, 0, 0);
    // Strong and harmless: they stand the quake and do not move the hero.
    const int32_t near1 = h->SpawnUnit("Creep", point + platform::Vec3(0, 0, radius * 0.5f), kOwnerHostileNeutral,
                                       1 - hero->team, 5000, 0);
    const int32_t near2 = h->SpawnUnit("Creep", point + platform::Vec3(radius * 0.4f, 0, -radius * 0.4f),
                                       kOwnerHostileNeutral, 1 - hero->team, 5000, 0);
    const int32_t far = h->SpawnUnit("Creep", point + platform::Vec3(radius * 2.5f, 0, 0), kOwnerHostileNeutral,
                                     1 - hero->team, 5000, 0);
    ASSERT_GE(near1, 0);
    ASSERT_GE(near2, 0);
    ASSERT_GE(far, 0);
    h->Step(kStep);
    ASSERT_EQ(h->Cast(heroId, quake, point, -1), 1);
    bool farStruck = false, selfStruck = false;
    h->RunUntil(level->Amount(2) + 3.0f, kStep, [&] {
        farStruck = farStruck || struck(far);
        selfStruck = selfStruck || struck(heroId);
        return struck(near1) && struck(near2);
    });
    EXPECT_TRUE(struck(near1)) << "a creep in the quake's radius was not struck";
    EXPECT_TRUE(struck(near2)) << "a creep in the quake's radius was not struck";
    EXPECT_FALSE(farStruck || struck(far)) << "a creep beyond the quake's radius was struck";
    EXPECT_FALSE(selfStruck) << "the quake struck its own caster";
    // Struck, a creep stands stunned, and the hero's player can still see it
    // and strike it.
    for (int32_t id : {near1, near2}) {
        CUnit* creep = h->Unit(0, id);
        ASSERT_NE(creep, nullptr);
        EXPECT_GT(creep->conditions[COND_NO_MOVE], 0) << "the stunned creep may walk";
        EXPECT_GT(creep->conditions[COND_NO_ATTACK], 0) << "the stunned creep may strike";
        EXPECT_TRUE(CCombatObject::CanTarget(creep, *hero, 0)) << "the stunned creep is out of the hero's reach";
    }
    // The quake is over once its sweep has come to its point: a creep that
    // walks onto the spot later is not struck by it.
    h->RunUntil(level->Amount(2) + 1.0f, kStep, [] { return false; });
    const int32_t later = h->SpawnUnit("Creep", point, kOwnerHostileNeutral, 1 - hero->team, 5000, 0);
    ASSERT_GE(later, 0);
    h->RunUntil(2.0f, kStep, [&] { return struck(later); });
    EXPECT_FALSE(struck(later)) << "the quake still strikes on its spot long after the cast";
}

TEST_F(SampleMatch, EveryPracticeHeroOfTheThirdLevelWithAPotionClearsTheFullCamp) {
    // The camp as a player meets it after its wave came: the placed pack and
    // the wave. A hero grown to the third level goes at it with a potion
    // bought at home and drinks it when its hit points run low; it uses its
    // first skill, the heal, as the panel does when hurt.
    ForEveryPracticeHero([&](std::unique_ptr<CWorldHarness>& h, int32_t heroId, int side) {
        CUnit* hero = h->Unit(0, heroId);
        while (hero->level < 3) {
            hero->experience = hero->nextExperience;
            ASSERT_TRUE(hero->ApplyLevelUps());
        }
        hero->hitPoints = hero->GetStat(STAT_MAX_HP);
        hero->mana = hero->GetStat(STAT_MAX_MANA);
        ASSERT_EQ(h->LearnSkill(heroId, 0), 1);
        h->machine(0).session->slots[static_cast<size_t>(kFirstPosition[side])].gold = 100;
        ASSERT_EQ(h->BuyForUnit(heroId, "Potion"), 1);
        h->PlayScenario();
        const CNamedArea* camp = h->machine(0).map->areas.Find(NameHash("CreepCamp"));
        ASSERT_NE(camp, nullptr);
        // The creeps a fight at the camp meets, by id: the camp's own and
        // the ones that come to it.
        std::set<int32_t> met;
        auto atCamp = [&] {
            const std::set<int32_t> now = CampCreeps(*h);
            met.insert(now.begin(), now.end());
            return static_cast<int>(now.size());
        };
        const int pack = atCamp();
        h->RunUntil(120.0f, kStep, [&] { return atCamp() > pack; });
        const int full = atCamp();
        ASSERT_GT(full, pack) << "the camp's wave never came";
        ASSERT_EQ(h->Order(heroId, OrderKind::Move, camp->centre, -1, OrderSubKind::AttackMove), 1);
        const CGameDataRecord* potion = FindGameRecord(CAT_ITEM, NameHash("Potion"));
        ASSERT_NE(potion, nullptr);
        met.clear();
        h->RunUntil(120.0f, kStep, [&] {
            const float left = hero->hitPoints / hero->GetStat(STAT_MAX_HP);
            const int32_t place = PlaceOf(*hero, potion->id);
            if (left < 0.4f && place >= 0) {
                EXPECT_EQ(h->UseItem(heroId, place), 1);
            }
            const CSkillInstance* heal = hero->skills[0];
            if (left < 0.6f && heal->IsReady() && hero->mana >= heal->LevelRecord()->manaCost) h->UseSkill(heroId, 0);
            // Back into the camp after the drink or the heal, as a new
            // player sends it.
            if (hero->alive && hero->order.kind == OrderKind::Idle && atCamp() > 0)
                h->Order(heroId, OrderKind::Move, camp->centre, -1, OrderSubKind::AttackMove);
            return !hero->alive || atCamp() == 0;
        });
        EXPECT_TRUE(hero->alive) << "the hero fell to the camp with " << atCamp() << " of " << full << " left";
        EXPECT_EQ(atCamp(), 0) << "the camp outlived two minutes of the hero's blows";
        // Creeps drawn a little way out by the fight leave their camp
        // no emptier: it is refilled once cleared, not while it fights.
        EXPECT_EQ(met.size(), static_cast<size_t>(full)) << "the camp refilled in the middle of its fight";
    });
}

TEST_F(SampleMatch, AtNightACampCreepStaysACreepThatAHeroNearItSeesAimsAtAndKills) {
    // A hero goes to the camp in the first night: the creep it meets keeps
    // its own record and figure, shows to the hero's player, takes the
    // Lance (an aim at an enemy object, with the target filter's class
    // bits) and falls to the hero's blows. The hero of the first side, whose
    // layer of sight the harness's map draws.
    std::unique_ptr<CWorldHarness> h;
    const int32_t heroId = WithHero(0, NameHash("Night Blade"), h);
    ASSERT_GE(heroId, 0);
    CWorldObjectManager& world = h->machine(0).map->objects;
    h->RunUntil(2.0f * CMatchDayNight::kPeriod, 0.5f, [&] { return world.day == 0; });
    ASSERT_EQ(world.day, 0u) << "no night came";
    CUnit* hero = h->Unit(0, heroId);
    ASSERT_GE(h->GiveSkill(heroId, "Lance"), 0);
    const auto lance = static_cast<int32_t>(hero->skills.size() - 1);
    ASSERT_EQ(hero->skills.back()->record->name, "Lance");
    CUnit* creep = NearestCreep(*h, hero->position);
    ASSERT_NE(creep, nullptr);
    const int32_t creepId = creep->id;
    const CGameDataRecord* record = creep->record;
    CModelResource* model = creep->GetModel();
    const platform::Vec3 toward = creep->position - hero->position;
    const float shortOf = 1.0f - 40.0f / DistanceXZ(creep->position, hero->position);
    ASSERT_EQ(h->Order(heroId, OrderKind::Move, hero->position + toward * shortOf, -1, OrderSubKind::Move), 1);
    h->RunUntil(60.0f, kStep, [&] {
        creep = h->Unit(0, creepId);
        // Near, where the hero's night sight reaches it.
        return !creep || (DistanceXZ(creep->position, hero->position) < 80.0f && creep->seen[hero->team] != 0);
    });
    ASSERT_NE(creep, nullptr) << "the creep fell before the hero saw it";
    ASSERT_EQ(world.day, 0u) << "the walk outlasted the night";
    ASSERT_NE(creep->seen[hero->team], 0) << "the hero's side never saw the creep";
    EXPECT_FALSE(creep->flags & SO_HIDDEN) << "the creep is not drawn for the hero's player";
    EXPECT_EQ(creep->record, record) << "the creep became something else";
    EXPECT_EQ(creep->GetModel(), model) << "the creep took another figure";
    // The aim's own filter, as the play screen asks it: no refusal.
    const CSkillRecord* aim = hero->skills[static_cast<size_t>(lance)]->record;
    EXPECT_EQ(world.GetTargetFailure(*creep, aim->excludeMask2, aim->excludeMask1, hero), -1);
    ASSERT_EQ(h->Cast(heroId, lance, creep->position, creepId), 1) << "the Lance was refused on a night creep";
    h->RunUntil(3.0f, kStep, [&] { return !hero->skills[static_cast<size_t>(lance)]->IsReady(); });
    EXPECT_FALSE(hero->skills[static_cast<size_t>(lance)]->IsReady()) << "the Lance never struck";
    auto dead = [&] {
        CWorldObject* c = h->Object(0, creepId);
        return !c || !c->alive;
    };
    if (!dead()) {
        ASSERT_EQ(h->Order(heroId, OrderKind::Chase, creep->position, creepId, OrderSubKind::Default), 1);
    }
    h->RunUntil(30.0f, kStep, dead);
    EXPECT_TRUE(dead()) << "the creep outlived half a minute of the hero's blows";
}

TEST_F(SampleMatch, EveryItemOfTheShopCostsItsPrice) {
    std::unique_ptr<CWorldHarness> h;
    const int32_t heroId = WithHero(0, NameHash("Night Blade"), h);
    ASSERT_GE(heroId, 0);
    const auto& groups = h->machine(0).map->itemGroups;
    ASSERT_FALSE(groups.empty());
    std::set<CGameDataRecord*> items;
    for (const auto& group : groups)
        for (const auto& list : group) items.insert(list.begin(), list.end());
    items.erase(nullptr);
    ASSERT_FALSE(items.empty());
    CPlayerSlot& player = h->machine(0).session->slots[static_cast<size_t>(kFirstPosition[0])];
    for (CGameDataRecord* record : items) {
        SCOPED_TRACE(record->name);
        auto& item = static_cast<CItemData&>(*record);
        const int32_t price = ItemPrice(item);
        EXPECT_GT(price, 0) << "the shop gives it away";
        // Bought into the storage with the gold for it and a little more, as
        // the shop buys: the price is what goes.
        player.gold = price + 5;
        const uint32_t stored = player.itemCount;
        ASSERT_EQ(OrderPurchase(*h->machine(0).match, kFirstPosition[0], item, false, nullptr), 0);
        h->Step(kStep);
        EXPECT_EQ(player.gold, 5);
        EXPECT_EQ(player.itemCount, stored + 1u) << "paid, not given";
        // And without the gold for it, nothing is bought.
        player.gold = price - 1;
        EXPECT_EQ(OrderPurchase(*h->machine(0).match, kFirstPosition[0], item, false, nullptr), MSG_ITEM_BUY_NOT_MONEY);
    }
}

TEST_F(SampleMatch, AnEnemyTowerShootsAHeroThatComesNearUntilItFallsAndItStandsUpAtHome) {
    // A hero of each side walks up to a tower of the other: the Darkness's
    // tower beside its base, the Light's lord's altar beside the Light's. It
    // strikes the tower while it stands, but falls first.
    const struct {
        const char* hero;
        int side;
        platform::Vec3 beside;
    } cases[] = {
        {"Night Blade", 0, {235, 0, 235}},
        {"Dawn Hunter", 1, {105, 0, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hero);
        const int32_t position = kFirstPosition[c.side];
        std::unique_ptr<CWorldHarness> h = Match(position);
        ASSERT_TRUE(h->ok()) << h->Error();
        const int32_t heroId = h->SpawnHero(c.hero, position);
        ASSERT_GE(heroId, 0) << h->Error();
        // The camp's creeps, on the way, are gone: only the towers shoot.
        for (CUnit* creep = NearestCreep(*h, c.beside); creep; creep = NearestCreep(*h, c.beside)) creep->Die();
        ASSERT_EQ(h->Order(heroId, OrderKind::Move, c.beside, -1, OrderSubKind::Move), 1);
        CUnit* hero = h->Unit(0, heroId);
        h->RunUntil(30.0f, kStep, [&] { return DistanceXZ(hero->position, c.beside) < 5.0f; });
        ASSERT_LT(DistanceXZ(hero->position, c.beside), 5.0f) << "the hero did not get there";
        const float maxHp = hero->GetStat(STAT_MAX_HP);
        // The enemy building the hero stands beside, which it strikes back at.
        CWorldObject* tower = nullptr;
        for (CWorldObject* o : h->machine(0).map->objects.Objects())
            if ((o->flags & WO_BUILDING) && o->alive && o->team != hero->team &&
                (!tower || DistanceXZ(o->position, c.beside) < DistanceXZ(tower->position, c.beside)))
                tower = o;
        ASSERT_NE(tower, nullptr);
        const float towerHp = tower->hitPoints;

        h->RunUntil(5.0f, kStep, [&] { return hero->hitPoints < maxHp - 10.0f; });
        EXPECT_LT(hero->hitPoints, maxHp - 10.0f) << "no shot hurt the hero within 5 s";
        h->RunUntil(120.0f, kStep, [&] { return !hero->alive; });
        ASSERT_FALSE(hero->alive) << "the tower never brought the hero down";
        // The hero's blows told on it while the hero stood.
        EXPECT_LT(tower->hitPoints, towerHp - 100.0f) << "the hero's blows left the tower whole";
        h->RunUntil(30.0f, kStep, [&] { return hero->alive != 0; });
        ASSERT_TRUE(hero->alive) << "the hero did not come back";
        EXPECT_FLOAT_EQ(hero->hitPoints, hero->GetStat(STAT_MAX_HP));
        const CNamedArea* home = h->machine(0).map->areas.TeamArea(position);
        ASSERT_NE(home, nullptr);
        EXPECT_LT(DistanceXZ(hero->position, home->centre), 20.0f) << "revived away from its base";
    }
}

TEST_F(SampleMatch, APracticeMatchGoesOnThroughItsFirstNightAndTheLordsEndIt) {
    std::unique_ptr<CWorldHarness> h = Match();
    ASSERT_TRUE(h->ok()) << h->Error();
    ASSERT_GE(h->SpawnHero("Night Blade", kFirstPosition[0]), 0) << h->Error();
    ASSERT_GE(h->SpawnHero("Dawn Hunter", kFirstPosition[1]), 0) << h->Error();
    h->PlayScenario();
    CMatch& match = *h->machine(0).match;
    // Whichever half of the day the match starts in, two halves hold a whole night.
    const float firstNightOver = 2.0f * CMatchDayNight::kPeriod;
    h->RunUntil(firstNightOver, kStep, [&] { return match.GameOver() != 0; });
    EXPECT_EQ(match.GameOver(), 0) << "the match ended at " << h->machine(0).clock << " s";
    EXPECT_GE(h->machine(0).map->objects.gameClock, firstNightOver - kStep);
    // The lords come, meet, and the fall of one ends the match.
    h->RunUntil(360.0f, kStep, [&] { return match.GameOver() != 0; });
    EXPECT_NE(match.GameOver(), 0) << "the lords never ended the match";
}

}  // namespace
