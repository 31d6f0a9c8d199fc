// The item records' fuzz targets: a networked game seen from slot 0 on a test
// match, every player's storage holding items in a few places, and the check
// that whatever records ran left every storage sound.
#pragma once

#include <array>
#include <cstddef>
#include <set>

#include "tests/fixtures/TestMatch.h"
#include "world/InventoryItem.h"
#include "world/WorldObjectManager.h"

namespace fuzz {

// Starts the game's command session and puts an item in every step-th place
// of each player's storage.
inline void StartItemSession(TestMatch& test, int step) {
    CWorldObjectManager& world = test.map.objects;
    world.gameMode = GameMode::SinglePlay;
    world.localSlot = 0;
    std::array<int32_t, kPlayerSlots> teams{};
    test.commands.BeginSession(0, &world.gameClock, 0, 0, teams);
    for (CPlayerSlot& slot : test.session.slots)
        for (int p = 0; p < CPlayerSlot::kItems; p += step) {
            CInventoryItem* item = world.CreateInventoryItem(nullptr, 0, 1);
            if (!item) continue;
            slot.items[static_cast<size_t>(p)] = item;
            ++slot.itemCount;
        }
}

// No item in two places and each storage's count matching the items it holds;
// the storages are emptied after the look.
inline bool StoragesSoundThenEmptied(CClientSession& session) {
    bool sound = true;
    std::set<const CInventoryItem*> seen;
    for (const CPlayerSlot& slot : session.slots) {
        uint32_t count = 0;
        for (const CInventoryItem* item : slot.items) {
            if (!item) continue;
            ++count;
            if (!seen.insert(item).second) sound = false;
        }
        if (count != slot.itemCount) sound = false;
    }
    for (CPlayerSlot& slot : session.slots) slot.ReleaseItems();
    return sound;
}

}  // namespace fuzz
