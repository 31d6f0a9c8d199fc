// The heroes of the player positions, on the sample map loaded headless.
#include "world/PlayerHeroes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/render/ModelResource.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/NamedArea.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Two heroes of one record: position 1 with no bonus and position 0 with bonus 10; each becomes
// the object whose id equals its position, owned by that position, on its team, under the given
// short name.
TEST(PlayerHeroes, AHeroStandsAtItsStartAreaUnderItsPositionWithItsBonus) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CZEMMap& map = *h.machine(0).map;
    CWorldObjectManager& world = map.objects;
    CGameDataRecord* record = FindGameRecord(CAT_UNIT, NameHash("Night Blade"));
    ASSERT_NE(record, nullptr);

    CUnit* plain = nullptr;
    ASSERT_EQ(CreatePlayerHero(map, {record, 1, 0, "Plain"}, &plain), 1) << h.Error();
    CUnit* bonus = nullptr;
    ASSERT_EQ(CreatePlayerHero(map, {record, 0, 10, "Bonus"}, &bonus), 1) << h.Error();
    ASSERT_TRUE(plain && bonus);
    // Every reader of a position's hero finds it under the position.
    EXPECT_EQ(world.GetObjectById(0), bonus);
    EXPECT_EQ(world.GetObjectById(1), plain);
    EXPECT_EQ(bonus->owner, 0);
    EXPECT_EQ(bonus->team, world.ownerTeam[0]);
    EXPECT_EQ(world.ownerNames[0].shortName, "Bonus");
    // Position 0's hero stands on the centre of the map's team area 0.
    const platform::Vec3 start = map.areas.TeamArea(0)->centre;
    EXPECT_FLOAT_EQ(bonus->position.x, start.x);
    EXPECT_FLOAT_EQ(bonus->position.z, start.z);
    float plainSum = 0, bonusSum = 0;
    for (int a = 0; a < 3; ++a) {
        plainSum += plain->stats.base[a];
        bonusSum += bonus->stats.base[a];
        const float base = plain->stats.base[a];
        // The bonus adds trunc(bonus × 0.02 × base) to each of the first three base stats: with
        // base 23 and bonus 10 that is 23 + trunc(4.6) = 27.
        EXPECT_FLOAT_EQ(bonus->stats.base[a], base + std::trunc(10 * 0.02f * base)) << "attribute " << a;
    }
    EXPECT_GT(bonusSum, plainSum) << "the record's attributes are large enough to show the bonus";

    // A position whose start area the map lacks plays without its hero.
    map.areas.Clear();
    const size_t objects = world.Objects().size();
    CUnit* none = plain;
    EXPECT_EQ(CreatePlayerHero(map, {record, 5, 0, "None"}, &none), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(world.Objects().size(), objects);
}

// Nothing else links a hero's record before the match: the hero links it, or
// it would have no model to draw, and bounds no click could hit.
TEST(PlayerHeroes, AHeroTakesTheModelOfItsRecordAndFailsWithoutIt) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    CZEMMap& map = *h.machine(0).map;
    CWorldObjectManager& world = map.objects;
    CGameDataRecord* record = FindGameRecord(CAT_UNIT, NameHash("Knight"));
    ASSERT_NE(record, nullptr);
    // Releasing first means the model checked below can only come from CreatePlayerHero linking
    // the record.
    record->ReleaseResources();

    CUnit* hero = nullptr;
    ASSERT_EQ(CreatePlayerHero(map, {record, 0, 0, "Knight"}, &hero), 1) << h.Error();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(record->modelResource, nullptr);
    EXPECT_EQ(hero->GetModel(), record->modelResource);
    // The hero's bounds height is the loaded model's bounds maximum.
    EXPECT_EQ(hero->bounds.boxMax.y, static_cast<CModelResource*>(record->modelResource)->BoundsMax().y);

    // A record whose model cannot load makes no hero.
    record->ReleaseResources();
    // A model name that does not load makes the call return 0, null the hero, add no object and
    // name the record in the error report.
    record->model = "NO_SUCH_MODEL.DSM";
    const size_t objects = world.Objects().size();
    CUnit* none = hero;
    EXPECT_EQ(CreatePlayerHero(map, {record, 1, 0, "Knight"}, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(world.Objects().size(), objects);
    EXPECT_NE(ErrorReport().Text().find("Knight"), std::string::npos) << ErrorReport().Text();
}

TEST(PlayerHeroes, HeroesOnOneSpotMoveApartAtTheStart) {
    CWorldHarness h;
    ASSERT_TRUE(h.ok()) << h.Error();
    ASSERT_EQ(h.SpawnHero("Knight", 0), 0) << h.Error();
    ASSERT_EQ(h.SpawnHero("Knight", 1), 1) << h.Error();
    CUnit* first = h.Unit(0, 0);
    CUnit* second = h.Unit(0, 1);
    // Both heroes stand on one spot before SpreadHeroes; afterwards they must be further apart
    // than the first's scaled radius.
    second->TeleportTo(first->position);
    h.SpreadHeroes();
    EXPECT_GT(std::hypot(first->position.x - second->position.x, first->position.z - second->position.z),
              first->bounds.radius * first->bounds.scale);
}

}  // namespace
