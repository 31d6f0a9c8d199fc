// An item a unit carries in one of its eight slots: an ITEM record, its
// charges and, when the item has a use skill, that skill's instance. Equipping
// adds the item's stat bonuses to the unit; unequipping takes them away.
#pragma once

#include <cstdint>

class CWorldObjectManager;
class IMatchServices;
class CGameDataRecord;
class CItemData;
class CSkillInstance;
class CUnit;

class CInventoryItem {
public:
    CInventoryItem() = default;
    // The use skill goes back to its pool.
    virtual ~CInventoryItem();
    CInventoryItem(const CInventoryItem&) = delete;
    CInventoryItem& operator=(const CInventoryItem&) = delete;

    // Releases the old use skill and makes the new record's.
    void SetRecord(CGameDataRecord* record);
    // Adds the stat bonuses to the unit and binds the use skill to it.
    virtual void Equip(int32_t ownerId, int32_t value);
    // Equip on a unit in hand (one not registered yet has no id to look up).
    void EquipOn(CUnit* unit, int32_t value);
    // Takes the bonuses away again (once) and stops the use skill.
    virtual void Unequip();
    virtual void Update(float dt);
    // An item in use stays until something ends it.
    bool IsPersistent() const;

    // ---- The synced state, declared as the world object's is (see there).
    // A carried item (null: an empty stash entry) under the names its holder
    // gives it, entry n of the holder's.
    template <class Visitor>
    static void VisitSyncedCarried(const CInventoryItem* item, Visitor& v, const char* recordName,
                                   const char* chargesName, int n) {
        v.Field(recordName, n, item ? item->recordId : 0u);
        v.Field(chargesName, n, item ? item->charges : 0);
    }
    // An item in use, entry n of its unit's.
    template <class Visitor>
    static void VisitSyncedInUse(const CInventoryItem* item, Visitor& v, int n) {
        v.Field("inUse.record", n, item ? item->recordId : 0u);
        v.Field("inUse.timer", n, item ? item->useTimer : 0.0f);
    }
    // The use skill's cool-down, which each machine steps by its own frame
    // times as it does a learned skill's (a template, for the skill's class
    // is not known here).
    template <class Self, class Visitor>
    static void VisitSyncedUse(const Self& item, Visitor& v, int n) {
        v.Field("item.cooldown", n, item.useSkill ? item.useSkill->cooldownElapsed : 0.0f);
    }
    // Not compared: the holder and the equipping follow from where the item
    // is held, the record from its id; the places and the maker are the
    // manager's and the unit's bookkeeping.
    static constexpr const char* kMachineLocal[] = {"ownerId",  "record", "index",  "poolKind",
                                                    "equipped", "m_unit", "manager"};

    int32_t ownerId = 0;
    CItemData* record = nullptr;
    uint32_t recordId = 0;
    int32_t charges = 0;
    CSkillInstance* useSkill = nullptr;
    // Kept by the world object manager and the unit.
    int32_t index = -1;
    int32_t poolKind = -1;
    // The manager that made it, through which it reaches its match's services.
    CWorldObjectManager* manager = nullptr;
    IMatchServices& Services() const;
    bool equipped = false;
    float useTimer = 0;

private:
    void ReleaseSkill();
    CUnit* m_unit = nullptr;
};
