// What lies on the map's ground in a match of two machines: the potion a
// camp creep drops, which a player's unit walks onto and takes into the
// player's storage, and a decoration that hides what lies behind it until it
// falls. Machine 0 (the host) plays a slot of the Light, machine 1 one of
// the Darkness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "net/ClientSession.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/ItemObject.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

constexpr int32_t kLightSlot = 0, kDarkSlot = 6;
constexpr int32_t kCampOwner = 37;

// Machine 1 plays the Darkness's slot from now on.
void SeatDarkness(CWorldHarness& h) {
    CWorldObjectManager& world = h.machine(1).map->objects;
    world.SetLocalSlot(kDarkSlot);
    for (int m = 0; m < 2; ++m) h.machine(m).map->objects.slotOccupied[kDarkSlot] = true;
}

// The creeps the camp's trigger brought (the map's own stand elsewhere).
std::vector<int32_t> LiveCampCreeps(CWorldHarness& h, int machine) {
    std::vector<int32_t> out;
    for (CWorldObject* o : h.machine(machine).map->objects.Objects())
        if (o->IsUnit() && o->alive && o->owner == kCampOwner &&
            o->id >= static_cast<int32_t>(CWorldObjectManager::kSpawnIdBase))
            out.push_back(o->id);
    return out;
}

// The items dropped in the match that still lie on the ground.
std::vector<int32_t> GroundItems(CWorldHarness& h, int machine) {
    std::vector<int32_t> out;
    for (CWorldObject* o : h.machine(machine).map->objects.Objects())
        if (dynamic_cast<CItemObject*>(o) && o->alive && o->id >= CWorldObjectManager::kDropIdBase)
            out.push_back(o->id);
    std::sort(out.begin(), out.end());
    return out;
}

bool OnGround(CWorldHarness& h, int machine, int32_t id) {
    const std::vector<int32_t> items = GroundItems(h, machine);
    return std::find(items.begin(), items.end(), id) != items.end();
}

// The names of the slot's stored items with their counts, on one machine.
std::vector<std::string> Storage(CWorldHarness& h, int machine, int32_t slot) {
    std::vector<std::string> out;
    for (const CInventoryItem* item : h.machine(machine).session->slots[static_cast<size_t>(slot)].items)
        if (item && item->record) out.push_back(item->record->name + " x" + std::to_string(item->charges));
    return out;
}

// The map's scenario runs until the camp's two creeps have come; they fall
// to the killer (the host decides their deaths) and the potions they
// dropped are returned once both machines have them.
std::vector<int32_t> CampPotions(CWorldHarness& h, int32_t killer) {
    h.PlayScenario();
    h.RunUntil(70.0f, 0.5f, [&] { return LiveCampCreeps(h, 0).size() == 2 && LiveCampCreeps(h, 1).size() == 2; });
    const std::vector<int32_t> creeps = LiveCampCreeps(h, 0);
    if (creeps.size() != 2) return {};
    for (int32_t creep : creeps) h.machine(0).commands->Build(UnitKilledView{.victimId = creep, .killerId = killer}, 1);
    h.RunUntil(5.0f, 0.1f, [&] { return GroundItems(h, 0).size() == 2 && GroundItems(h, 1).size() == 2; });
    return GroundItems(h, 1) == GroundItems(h, 0) ? GroundItems(h, 0) : std::vector<int32_t>{};
}

int FullNotices(CWorldHarness& h, int machine) {
    const std::string full = GetMessageText(MSG_ITEM_BUY_FULL_INVENTORY);
    return static_cast<int>(std::count_if(h.machine(machine).scenario.events.begin(),
                                          h.machine(machine).scenario.events.end(), [&](const MatchEvent& e) {
                                              return e.kind == MatchEventKind::EventNotice && e.text == full;
                                          }));
}

}  // namespace

// The camp's creeps come with the map's scenario and fall to the player's
// hero; each leaves its potion. The hero sent onto one takes it: on both
// machines it leaves the ground and lies in the player's storage. With
// twelve items stored the next potion stays where it lies, and only the
// player who sent the hero is told why.
TEST(GroundObjects, AUnitSentOntoADroppedPotionTakesItIntoThePlayersStorageOnBothMachines) {
    const struct {
        int32_t slot, team;
        int machine;
    } sides[] = {{kLightSlot, 0, 0}, {kDarkSlot, 1, 1}};
    for (const auto& side : sides) {
        SCOPED_TRACE(testing::Message() << "slot " << side.slot);
        CWorldHarness h(2);
        ASSERT_TRUE(h.ok()) << h.Error();
        SeatDarkness(h);
        h.CheckLockstep();
        const int32_t hero = h.SpawnUnit("Knight", {150, 0, 60}, side.slot, side.team, 5000, 0);
        ASSERT_GE(hero, 0);
        const std::vector<int32_t> potions = CampPotions(h, hero);
        ASSERT_EQ(potions.size(), 2u) << "each of the camp's two creeps dropped its potion";

        const int32_t first = potions[0];
        ASSERT_EQ(h.Order(hero, OrderKind::Chase, h.Object(0, first)->position, first, OrderSubKind::Default), 1)
            << "the hero is sent onto the potion";
        h.RunUntil(30.0f, 0.1f, [&] { return !Storage(h, 0, side.slot).empty() && !Storage(h, 1, side.slot).empty(); });
        h.Step(0.1f);
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(Storage(h, m, side.slot), std::vector<std::string>{"Potion x1"}) << "machine " << m;
            EXPECT_FALSE(OnGround(h, m, first)) << "machine " << m << ": taken off the ground";
            EXPECT_TRUE(OnGround(h, m, potions[1])) << "machine " << m;
        }
        EXPECT_EQ(h.Divergence(), "");

        // Twelve stored: the second potion stays on the ground.
        auto* sword = FindGameRecord(CAT_ITEM, NameHash("Sword"));
        ASSERT_NE(sword, nullptr);
        for (int m = 0; m < 2; ++m) {
            CPlayerSlot& player = h.machine(m).session->slots[static_cast<size_t>(side.slot)];
            while (player.FirstFreeItemSlot() >= 0) player.AddItem(h.machine(m).match->World(), sword, sword->id, 1);
        }
        const std::vector<std::string> full = Storage(h, 0, side.slot);
        ASSERT_EQ(full.size(), 12u);
        const int events = h.machine(0).dispatched[CMD_GAME_EVENT];
        const int bought = h.machine(0).dispatched[CMD_BUY_ITEM];
        ASSERT_EQ(h.Order(hero, OrderKind::Chase, h.Object(0, potions[1])->position, potions[1], OrderSubKind::Default),
                  1);
        h.RunUntil(30.0f, 0.1f, [&] {
            return h.machine(0).dispatched[CMD_GAME_EVENT] > events && h.machine(1).dispatched[CMD_GAME_EVENT] > events;
        });
        ASSERT_GT(h.machine(0).dispatched[CMD_GAME_EVENT], events) << "the hero reached the potion";
        for (int i = 0; i < 5; ++i) h.Step(0.1f);
        for (int m = 0; m < 2; ++m) {
            EXPECT_TRUE(OnGround(h, m, potions[1])) << "machine " << m;
            EXPECT_EQ(Storage(h, m, side.slot), full) << "machine " << m;
            EXPECT_EQ(h.machine(m).dispatched[CMD_BUY_ITEM], bought) << "machine " << m;
            EXPECT_EQ(FullNotices(h, m), m == side.machine ? 1 : 0) << "machine " << m;
        }
        EXPECT_EQ(h.Divergence(), "");
    }
}

// Two players' units reach the same potion in the same turn: each one's
// machine tells of it, and the host reads both tellings in one turn. It
// gives the potion to the first whose record it runs, and both machines
// agree on who holds it.
TEST(GroundObjects, OfTwoUnitsReachingOnePotionInOneTurnOnlyOneTakesIt) {
    CWorldHarness h(2);
    ASSERT_TRUE(h.ok()) << h.Error();
    SeatDarkness(h);
    h.CheckLockstep();
    const int32_t hero = h.SpawnUnit("Knight", {150, 0, 60}, kLightSlot, 0, 5000, 0);
    ASSERT_GE(hero, 0);
    const std::vector<int32_t> potions = CampPotions(h, hero);
    ASSERT_EQ(potions.size(), 2u);
    const int32_t potion = potions[0];
    // What each machine's arriving unit sends.
    h.machine(0).commands->Build(GameEventView{.kind = 4, .value1 = potion, .value2 = kLightSlot}, 1);
    h.machine(1).commands->Build(GameEventView{.kind = 4, .value1 = potion, .value2 = kDarkSlot}, 1);
    h.RunUntil(2.0f, 0.1f, [&] { return !OnGround(h, 0, potion) && !OnGround(h, 1, potion); });
    for (int i = 0; i < 5; ++i) h.Step(0.1f);
    for (int m = 0; m < 2; ++m) {
        EXPECT_FALSE(OnGround(h, m, potion)) << "machine " << m;
        EXPECT_EQ(Storage(h, m, kLightSlot), std::vector<std::string>{"Potion x1"}) << "machine " << m;
        EXPECT_TRUE(Storage(h, m, kDarkSlot).empty()) << "machine " << m;
    }
    EXPECT_EQ(h.Divergence(), "");
}

namespace {

// The sight grid's quarters where something stands in the way of sight, on one machine.
std::vector<size_t> SightMarks(CWorldHarness& h, int machine) {
    const std::vector<float>& quarters = h.machine(machine).map->terrain.SightQuarters();
    std::vector<size_t> out;
    for (size_t i = 0; i < quarters.size(); ++i)
        if (quarters[i] > 0) out.push_back(i);
    return out;
}

}  // namespace

// The sample map's trees, made to stand in the way of sight, give the sight
// grid their heights where they stand. One that falls, felled by either
// side, takes its heights away on both machines; the trees still standing
// keep theirs.
TEST(GroundObjects, AFallenDecorationThatBlockedSightNoLongerBlocksIt) {
    CWorldHarness data;
    ASSERT_TRUE(data.ok()) << data.Error();
    CGameDataRecord* treeRecord = FindGameRecord(CAT_DECORATION, NameHash("Tree"));
    ASSERT_NE(treeRecord, nullptr);
    treeRecord->value2 |= 1u << 27;

    const struct {
        int32_t slot, team;
        int machine;
    } sides[] = {{kLightSlot, 0, 0}, {kDarkSlot, 1, 1}};
    for (const auto& side : sides) {
        SCOPED_TRACE(testing::Message() << "felled by slot " << side.slot);
        CWorldHarness h(CWorldHarness::SharingData{data}, 2);
        ASSERT_TRUE(h.ok()) << h.Error();
        SeatDarkness(h);
        h.CheckLockstep();
        const int32_t woodcutter = h.SpawnUnit("Knight", {100, 0, 200}, side.slot, side.team);
        ASSERT_GE(woodcutter, 0);
        std::vector<int32_t> trees;
        for (CWorldObject* o : h.machine(0).map->objects.Objects())
            if ((o->flags & WO_DECORATION) && o->recordName == "Tree") trees.push_back(o->id);
        ASSERT_GE(trees.size(), 2u);
        const std::vector<size_t> standing = SightMarks(h, 0);
        ASSERT_FALSE(standing.empty()) << "the trees mark the grid";
        ASSERT_EQ(SightMarks(h, 1), standing);

        h.machine(side.machine).commands->Build(UnitKilledView{.victimId = trees[0], .killerId = woodcutter}, 1);
        auto fallen = [&](int m) {
            const CWorldObject* tree = h.Object(m, trees[0]);
            return !tree || !tree->alive;
        };
        h.RunUntil(2.0f, 0.1f, [&] { return fallen(0) && fallen(1); });
        for (int m = 0; m < 2; ++m) {
            ASSERT_TRUE(fallen(m)) << "machine " << m << ": the tree fell";
            const std::vector<size_t> after = SightMarks(h, m);
            EXPECT_LT(after.size(), standing.size()) << "machine " << m << ": the fallen tree's mark is gone";
            EXPECT_FALSE(after.empty()) << "machine " << m << ": the others still stand";
            EXPECT_TRUE(std::includes(standing.begin(), standing.end(), after.begin(), after.end())) << "machine " << m;
        }
        EXPECT_EQ(h.Divergence(), "");
    }
    treeRecord->value2 &= ~(1u << 27);
}
