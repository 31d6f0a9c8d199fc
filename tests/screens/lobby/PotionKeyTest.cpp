// A potion drunk with its key in a single-play match on the sample map, from
// a Light and from a Darkness slot, the last of its kind (the item goes) and
// one of a stack (the item stays carried): its effects reach the drinker
// where it stands, and the hero obeys the moves and the stop that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/NameHash.h"
#include "screens/game/PlayScreen.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tools/SampleMap.h"
#include "world/InventoryItem.h"
#include "world/EffectRecord.h"
#include "world/UnitEffect.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

struct PotionCase {
    int slot;
    const char* hero;
    const char* item;
    int32_t charges;
};

class PotionKey : public MatchOnSpace<LobbyFixture>, public ::testing::WithParamInterface<PotionCase> {
protected:
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CWorldObjectManager& world = app->Match().World();
        world.online = 0;
        world.gameMode = GameMode::SinglePlay;
        world.SetLocalSlot(GetParam().slot);
        Session().mapFile = kSampleMap;
        Session().nickname = "Player";
        Session().slots[static_cast<size_t>(GetParam().slot)].heroId = NameHash(GetParam().hero);
        return new CLoadingScreen(host, app->Match());
    }
    static bool Carries(const CWorldObject& unit, const char* effect) {
        return std::any_of(unit.effects.begin(), unit.effects.end(),
                           [&](const CUnitEffect* e) { return e->record && e->record->name == effect; });
    }
    static float Flat(const platform::Vec3& a, const platform::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_P(PotionKey, TheDrinkerStaysAndObeysTheNextMoveAndStop) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    CWorldObjectManager& world = app->Match().World();
    CWorldObject* o = world.GetObjectById(GetParam().slot);
    ASSERT_TRUE(o && o->IsUnit()) << "the player in slot " << GetParam().slot << " has no hero";
    auto* hero = static_cast<CUnit*>(o);
    const int32_t heroId = hero->id;

    // The potion in the first item slot, with its charges as the shop stacks them.
    CGameDataRecord* record = FindGameRecord(CAT_ITEM, NameHash(GetParam().item));
    ASSERT_NE(record, nullptr);
    CInventoryItem* potion = world.CreateInventoryItem(record, record->id, GetParam().charges);
    ASSERT_TRUE(potion && potion->useSkill);
    hero->SetInventoryItem(0, potion);
    play->Input().RefreshHud();
    Frames(2);
    const platform::Vec3 before = hero->position;

    Tap(platform::DIK_1);
    ASSERT_TRUE(RunUntil([&] { return Carries(*hero, "Regrowth"); }, 300)) << "the potion does nothing";
    if (GetParam().charges > 1) {
        ASSERT_EQ(hero->Item(0), potion);
        EXPECT_EQ(potion->charges, GetParam().charges - 1) << "one potion is drunk";
    } else {
        EXPECT_EQ(hero->Item(0), nullptr) << "the last potion is drunk";
    }

    // A right click's move while the drink holds the hero: it walks once the
    // drink lets go, toward the clicked point from the spot it drank on.
    const platform::Vec3 goal = before + platform::Vec3(before.x < 300 ? 60.0f : -60.0f, 0, 0);
    ASSERT_EQ(play->Input().OrderUnit(*hero, OrderKind::Move, OrderSubKind::Move, goal, -1, 0), 1);
    EXPECT_TRUE(RunUntil([&] { return Flat(hero->position, before) > 20.0f; }, 600))
        << "the hero stays deaf at " << hero->position.x << " " << hero->position.z << " (order "
        << static_cast<int>(hero->order.kind) << ", held " << hero->conditions[COND_NO_MOVE] << ")";
    ASSERT_EQ(world.GetObjectById(heroId), hero);
    EXPECT_LT(Flat(hero->position, goal), Flat(before, goal))
        << "from " << before.x << " " << before.z << " it went to " << hero->position.x << " " << hero->position.z;

    // The next move, after the drink, and the stop after it.
    const platform::Vec3 back = before;
    const platform::Vec3 from = hero->position;
    ASSERT_EQ(play->Input().OrderUnit(*hero, OrderKind::Move, OrderSubKind::Move, back, -1, 0), 1);
    EXPECT_TRUE(RunUntil([&] { return Flat(hero->position, back) < Flat(from, back) - 10.0f; }, 600))
        << "the next move is not obeyed (order " << static_cast<int>(hero->order.kind) << ", held "
        << hero->conditions[COND_NO_MOVE] << ")";
    play->Selection().selected = {heroId};
    play->Input().OrderSelectedStop();
    ASSERT_TRUE(RunUntil([&] { return hero->order.kind == OrderKind::Idle; }, 300)) << "the stop is not obeyed";
    const platform::Vec3 stopped = hero->position;
    Frames(30);
    EXPECT_LT(Flat(hero->position, stopped), 1.0f) << "the hero walks on after the stop";
}

INSTANTIATE_TEST_SUITE_P(BothSides, PotionKey,
                         ::testing::Values(PotionCase{0, "Knight", "Potion", 1},
                                           PotionCase{6, "Dawn Hunter", "Potion", 1},
                                           PotionCase{0, "Knight", "Elixir", 2},
                                           PotionCase{6, "Dawn Hunter", "Elixir", 2}),
                         [](const ::testing::TestParamInfo<PotionCase>& info) {
                             return std::string(info.param.item) + "Slot" + std::to_string(info.param.slot);
                         });

}  // namespace
