// An item lying on the ground, to be picked up.
#pragma once

#include "world/WorldObject.h"

class CItemObject : public CWorldObject {
public:
    static constexpr int32_t kGroundAction = 15;

    CItemObject() {
        flags |= WO_KIND_ITEM;
        objectType = 3;
    }

    int InitFromRecord(const platform::Vec3& position, CGameDataRecord* record, int32_t level, float yaw,
                       float scale) override;
    float GetStat(int32_t index) override { return index == 5 ? 1.0f : 0.0f; }

    // ---- The synced state, declared as the world object's is (see there):
    // the count, which the record that places the item sets on every machine.
    template <class Visitor>
    static void VisitSynced(const CItemObject& o, Visitor& v) {
        v.Field("itemCount", o.itemCount);
    }
    static constexpr const char* kOwnerLocal[] = {"claimed"};

    int32_t itemCount = 1;
    // Only on the machine that decides pickups: a unit has taken it and the
    // record that hands it over is on its way, so no second unit takes it.
    bool claimed = false;
};

// An item a dying unit drops: the ITEM record's object with the count, at the
// point, registered under the id the record carries. Null when the record or
// the id is not usable.
CItemObject* PlaceDroppedItem(CWorldObjectManager& om, int32_t count, uint32_t recordId, const platform::Vec3& point, uint32_t id);
