/*
 * Carries out summon records. FindSummonEntry picks the recall entry of an EFFECT record for a
 * level, ExpandSummonRequest turns a request into one record per free spot with consecutive new
 * ids, and BuildSummonedUnit spawns, registers and sets up the unit that a record with an id
 * names. RunSummonRecord chooses between the two by the object id: kSummonRequest means expand,
 * any other id means build. Both paths read the same entry, and both require the caster to be a
 * combat object.
 */
#include "world/SummonRecords.h"

#include <algorithm>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "world/MatchServices.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/FreeSpots.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

namespace {

// The kind an EFFECT record must have for FindSummonEntry to read its params.
constexpr uint32_t kRecallEffectKind = 17;
// At most one candidate ring of units per request.
constexpr int32_t kMostUnits = 25;
// The size passed to FindFreeSpots when neither the target nor the unit record gives a positive
// one.
constexpr float kDefaultSize = 5.0f;
// The life time that ends the unit as soon as it stands.
constexpr float kDieAtOnce = -1.0f;

// Null when the id names nothing or names an object that is not a combat object.
CCombatObject* CombatOf(CWorldObjectManager& m, int32_t id) {
    CWorldObject* o = m.GetObjectById(id);
    return o && o->IsCombatObject() ? static_cast<CCombatObject*>(o) : nullptr;
}

// A non-zero p[4] makes the entry copy the target instead of summoning its UNIT.
bool CopiesTarget(const CEffectParamRecall& entry) { return entry.p[4] != 0; }

// The UNIT to summon: linked, or looked up by its name.
CGameDataRecord* RecallUnit(const CEffectParamRecall& entry) {
    // A linked record wins; with no link and an empty name the null link is returned.
    if (entry.recallRecord || entry.recallUnit.empty()) return entry.recallRecord;
    return FindGameRecord(CAT_UNIT, NameHash(entry.recallUnit));
}

}  // namespace

const CEffectParamRecall* FindSummonEntry(uint32_t effectRecordId, uint32_t level) {
    auto* effect = dynamic_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, effectRecordId));
    // The level counts from 1: level 1 reads params[0], and level 0 or a level past the count
    // gives null. The cast also gives null when that param is not a recall entry.
    if (!effect || effect->kind != kRecallEffectKind || level < 1 || level > effect->params.size()) return nullptr;
    return dynamic_cast<const CEffectParamRecall*>(effect->params[level - 1].get());
}

int ExpandSummonRequest(IMatchServices& match, const SummonFields& request) {
    CWorldObjectManager& m = match.World();
    const CEffectParamRecall* entry = FindSummonEntry(request.effectRecordId, request.level);
    if (!entry || !CombatOf(m, request.casterId)) return 0;
    float size = 0;
    if (CopiesTarget(*entry)) {
        CWorldObject* target = m.GetObjectById(request.targetId);
        if (!target) return 0;
        // A copy takes the target's scaled radius: radius 2 at scale 1.5 gives 3.
        size = target->bounds.radius * target->bounds.scale;
    } else if (auto* unit = dynamic_cast<const CUnitData*>(RecallUnit(*entry))) {
        size = static_cast<float>(unit->unitWord5);
    }
    // Written as !(size > 0) so that a NaN size also falls back to the default.
    if (!(size > 0)) size = kDefaultSize;
    // The count p[2] is capped: 40 asks for 25 spots.
    const int32_t wanted = static_cast<int32_t>(std::min<uint32_t>(entry->p[2], kMostUnits));
    const std::vector<platform::Vec3> spots = FindFreeSpots(m, request.point, size, wanted);
    // The ids form one block, and record i gets firstId + i; a negative first id queues no
    // records.
    const int32_t firstId = ReserveObjectIds(m, static_cast<int32_t>(spots.size()));
    if (firstId < 0) return 0;
    // Each record carries a real id, so running it builds the unit instead of expanding again.
    for (size_t i = 0; i < spots.size(); ++i)
        match.Commands().Build(SummonView{.level = static_cast<uint8_t>(request.level),
                                          .casterSlot = static_cast<uint8_t>(request.casterSlot),
                                          .casterId = request.casterId,
                                          .point = spots[i],
                                          .targetId = request.targetId,
                                          .effectRecordId = request.effectRecordId,
                                          .newObjectId = static_cast<uint32_t>(firstId) + static_cast<uint32_t>(i)},
                               1);
    return static_cast<int>(spots.size());
}

CCombatObject* BuildSummonedUnit(IMatchServices& match, const SummonFields& record) {
    CWorldObjectManager& m = match.World();
    const CEffectParamRecall* entry = FindSummonEntry(record.effectRecordId, record.level);
    CCombatObject* caster = CombatOf(m, record.casterId);
    // Ids at or past the limit, and ids already in use, are refused, so a record run twice builds
    // at most one unit.
    if (!caster || !entry || record.objectId >= static_cast<uint32_t>(CWorldObjectManager::kIdLimit) ||
        m.GetObjectById(static_cast<int32_t>(record.objectId)))
        return nullptr;
    CWorldObject* copied = CopiesTarget(*entry) ? m.GetObjectById(record.targetId) : nullptr;
    CUnit* target = copied && copied->IsUnit() ? static_cast<CUnit*>(copied) : nullptr;
    CGameDataRecord* unitRecord = target ? target->record : RecallUnit(*entry);
    // A copy keeps the target's level; otherwise p[3] is used, capped at 10000.
    const int32_t level = target ? target->level : static_cast<int32_t>(std::min<uint32_t>(entry->p[3], 10000));
    if (!unitRecord) return nullptr;
    const platform::Vec3 at{record.point.x, 0, record.point.z};
    // The unit stands on the ground plane (y 0) at the record's point.
    CWorldObject* o = m.SpawnObject(static_cast<int32_t>(entry->p[1]), caster, 0, unitRecord, at, level, 0, 1.0f);
    // A spawned object that is not a combat object is destroyed rather than returned.
    if (o && !o->IsCombatObject()) {
        m.DestroyObject(o);
        return nullptr;
    }
    auto* unit = static_cast<CCombatObject*>(o);
    if (!unit || !m.RegisterObject(unit, static_cast<int32_t>(record.objectId), 1, 1)) {
        if (unit) m.DestroyObject(unit);
        return nullptr;
    }
    unit->team = caster->team;
    unit->SetOrder(OrderKind::Revive, OrderSubKind::Default, at, -1, -1, 1);
    if (target && unit->IsUnit()) {
        // The copy takes the target's strength but stays the caster's summons.
        const int32_t owner = unit->owner;
        static_cast<CUnit*>(unit)->CloneFrom(*target, BitsFloat(entry->p[5]), static_cast<int>(entry->p[6]));
        unit->SetOwner(owner);
        unit->team = caster->team;
        if (unit->team == m.localTeam || m.gameMode == GameMode::Replay || m.gameMode == GameMode::Observer)
            unit->SetColorScale(0, 0, 1);
    } else {
        unit->RebuildSkills(static_cast<int32_t>(record.level));
    }
    // A duration of -1 kills the unit at once, and a positive one sets both life fields; 0 or any
    // other negative leaves them untouched.
    if (entry->duration == kDieAtOnce)
        unit->Die();
    else if (entry->duration > 0)
        unit->lifetime = unit->lifetimeTotal = entry->duration;
    return unit;
}

CCombatObject* RunSummonRecord(IMatchServices& match, const SummonView& r) {
    CWorldObjectManager& m = match.World();
    // Fields go in the order of SummonFields, with newObjectId becoming objectId.
    const SummonFields fields{r.level, r.casterSlot, r.casterId, r.point, r.targetId, r.effectRecordId, r.newObjectId};
    if (fields.objectId != kSummonRequest) return BuildSummonedUnit(match, fields);
    // A request never returns a unit; the count of queued records is dropped.
    if (m.gameMode != GameMode::Replay && (!m.online || m.host)) ExpandSummonRequest(match, fields);
    return nullptr;
}
