// The selection set on units of the sample map.
#include "screens/game/SelectionSet.h"

#include <gtest/gtest.h>

#include "net/PlayerSlot.h"
#include "tools/WorldHarness.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Fourteen own creeps stand 8 apart on team 0, with one enemy at x 200 on team 1. The own unit at
// index 1 is marked as a hero.
class SelectionSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.ok()) << harness.Error();
        for (int i = 0; i < 14; ++i) own.push_back(harness.SpawnUnit("Creep", {40.0f + 8 * i, 0, 80}, 0, 0));
        enemy = harness.SpawnUnit("Creep", {200, 0, 80}, 1, 1);
        // The first own unit is a hero: it leads a mixed pick.
        harness.Object(0, own[1])->unitFlags |= UF_HERO;
    }
    CWorldHarness harness;
    std::vector<int32_t> own;
    int32_t enemy = -1;
    // Declared after harness, so the map's object manager exists when the set is built from it.
    CSelectionSet set{&harness.machine(0).map->objects};
};

TEST_F(SelectionSetTest, CommitFollowsThePickRules) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;
        std::vector<int32_t> candidates;
        bool additive;
        GameMode gameMode;
        std::vector<int32_t> selected;
        int32_t focus;
    };
    // Twelve units fill the selection. In the case below, a thirteenth unit added to them is left
    // out.
    const std::vector<int32_t> twelve(own.begin(), own.begin() + 12);
    const Case cases[] = {
        {"a click on an enemy empties the selection", {own[0]}, {enemy}, false, GameMode::SinglePlay, {}, enemy},
        {"two own units: both, the hero leads",
         {},
         {own[0], own[1]},
         false,
         GameMode::SinglePlay,
         {own[1], own[0]},
         own[1]},
        {"a thirteenth unit is not added", twelve, {own[13]}, true, GameMode::SinglePlay, twelve, -1},
        {"a replay drag selects the lead only",
         {},
         {own[0], own[1], own[2]},
         false,
         GameMode::Replay,
         {own[1]},
         own[1]},
        {"an additive click on a selected unit keeps it",
         {own[0], own[2]},
         {own[2]},
         true,
         GameMode::SinglePlay,
         {own[0], own[2]},
         -1},
    };
    // Each case sets the game mode on the object manager and also passes it to Commit. The focus
    // is reset each time, so an expected -1 means Commit chose no focus.
    for (const Case& c : cases) {
        harness.machine(0).map->objects.gameMode = c.gameMode;
        set.selected = c.before;
        set.candidates = c.candidates;
        set.focus = -1;
        EXPECT_EQ(set.Commit(c.additive, c.gameMode), 1) << c.what;
        EXPECT_EQ(set.selected, c.selected) << c.what;
        EXPECT_EQ(set.focus, c.focus) << c.what;
        EXPECT_TRUE(set.candidates.empty()) << c.what;
    }
    // Every earlier Commit emptied the candidates, so there is nothing to commit and it returns 0.
    EXPECT_EQ(set.Commit(false, GameMode::SinglePlay), 0) << "no candidates";
}

TEST_F(SelectionSetTest, RemovedObjectsLeaveBothLists) {
    set.selected = {own[0], own[1]};
    set.candidates = {own[1]};
    set.focus = own[1];
    // The removed id leaves both lists, and the focus, which pointed at it, goes back to -1.
    set.RemoveObject(own[1]);
    EXPECT_EQ(set.selected, std::vector<int32_t>{own[0]});
    EXPECT_TRUE(set.candidates.empty());
    EXPECT_EQ(set.focus, -1);
}

}  // namespace
