/*
 * Ties a carried item to its ITEM record and to one pooled use-skill instance, and adds or removes
 * the record's stat bonuses on the unit that holds it. SetRecord replaces the skill instance,
 * EquipOn binds it to a unit and starts it, Unequip stops it, and the destructor returns it to the
 * world manager's pool.
 */
#include "world/InventoryItem.h"

#include "engine/core/NameHash.h"
#include "world/MatchServices.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

CInventoryItem::~CInventoryItem() { ReleaseSkill(); }

void CInventoryItem::ReleaseSkill() {
    if (useSkill) Services().World().FreeSkillInstance(useSkill);
    useSkill = nullptr;
}

// A record that is not an ITEM leaves the item with no record and no skill. The skill is the
// record's linked SKILL, or else the one found by hashing its useSkill name; it has no owner until
// EquipOn binds one.
void CInventoryItem::SetRecord(CGameDataRecord* newRecord) {
    ReleaseSkill();
    record = dynamic_cast<CItemData*>(newRecord);
    if (!record) return;
    CGameDataRecord* skill = record->useSkillRecord;
    if (!skill && !record->useSkill.empty()) skill = FindGameRecord(CAT_SKILL, NameHash(record->useSkill));
    if (!skill) return;
    useSkill = Services().World().CreateSkillInstance(skill);
    if (!useSkill) return;
    useSkill->owner = nullptr;
    useSkill->active = 1;
    useSkill->instanceWord1 = -1;
    useSkill->index = index;
    useSkill->level = 1;
}

bool CInventoryItem::IsPersistent() const { return record && record->StaysInUse(); }

void CInventoryItem::Equip(int32_t newOwnerId, int32_t value) {
    CWorldObjectManager& m = Services().World();
    CWorldObject* o = m.GetObjectById(newOwnerId);
    ownerId = newOwnerId;
    // ownerId takes the new id even when no object has it; only a unit gets the bonuses.
    if (o && o->IsUnit()) EquipOn(static_cast<CUnit*>(o), value);
}

void CInventoryItem::EquipOn(CUnit* unit, int32_t value) {
    CWorldObjectManager& m = Services().World();
    if (!unit || !record) return;
    ownerId = unit->id;
    // The equipped flag keeps a second equip from stacking the bonuses twice.
    if (!equipped) m.ApplyStatBonus(unit, record->statsA, record->statsB, 1);
    equipped = true;
    m_unit = unit;
    if (useSkill) {
        useSkill->owner = unit;
        useSkill->instanceWord2 = static_cast<uint32_t>(value);
        useSkill->Init();
    }
}

void CInventoryItem::Unequip() {
    if (equipped && m_unit && record) Services().World().ApplyStatBonus(m_unit, record->statsA, record->statsB, 0);
    equipped = false;
    m_unit = nullptr;
    // The skill is stopped but kept, so a later equip reuses the same instance.
    if (useSkill) useSkill->Stop();
    ownerId = 0;
}

void CInventoryItem::Update(float dt) {
    if (!useSkill) return;
    useSkill->castTimer += dt;
    useSkill->Update(dt);
}
