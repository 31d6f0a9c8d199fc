// Staging for the match tests: a record whose names a test changed loads its
// resources again, as the loading screen links a player's records.
#pragma once

#include <gtest/gtest.h>

#include "tools/WorldHarness.h"
#include "world/GameDataRecord.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

inline void Relink(CWorldHarness& h, CGameDataRecord& record) {
    CWorldObjectManager& world = h.machine(0).map->objects;
    // Staged names take effect only in a fresh link.
    record.ReleaseResources();
    world.AddPlayerRecord(0, &record);
    ASSERT_EQ(world.LinkPlayerRecords(), 1) << record.name << ": " << h.Error();
}
