/*
 * Carries out the two skill actions that place objects at a point: the recall, which brings
 * objects of a UNIT record, and the move of the caster together with copies of it. RunSkillAction
 * handles each record. A request (index kSkillActionRequest) may first clear the objects of an
 * earlier use. It then reserves new ids on every machine. On the machine with authority over the
 * caster, it also picks free spots and queues one record per spot. Each queued record then spawns
 * or moves one object under its id, and spawned objects join the skill's list, which CastOnTargets
 * later hands on and empties.
 */
#include "world/SkillActions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/GameCommandManager.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/FreeSpots.h"
#include "world/GameDataRegistry.h"
#include "world/Projectile.h"
#include "world/SkillInstance.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

namespace {

using platform::Vec3;

// Record i carries id firstId + i: with firstId 40 and three spots, the records ask for objects
// 40, 41 and 42. A negative firstId or a missing owner queues nothing.
void QueueSpots(CSkillInstance& s, const std::vector<Vec3>& spots, int32_t firstId) {
    if (!s.owner || firstId < 0) return;
    for (size_t i = 0; i < spots.size(); ++i)
        s.Services().Commands().Build(SkillActionView{.index = firstId + static_cast<int32_t>(i),
                                                      .unitId = s.owner->id,
                                                      .casterIndex = s.id,
                                                      .point = spots[i]},
                                      1);
}

// The recalled UNIT: linked, or looked up by its name's key.
CGameDataRecord* RecallRecord(const CSkillLevelRecall& l) {
    return l.recallRecord ? l.recallRecord : FindGameRecord(CAT_UNIT, l.recallKey);
}

// Registers a new combat object of the record under the id, summoned by the owner.
CWorldObject* SpawnWithId(CWorldObjectManager& m, CCombatObject& owner, CGameDataRecord* record, int32_t id,
                          const Vec3& at, int32_t summonKind, int32_t level) {
    // A null record, an id outside 0..kIdLimit-1 or an id already taken yields null instead of a
    // second object under the same id.
    if (!record || id < 0 || id >= CWorldObjectManager::kIdLimit || m.GetObjectById(id)) return nullptr;
    CWorldObject* o = m.SpawnObject(summonKind, &owner, 0, record, at, level, 0, 1.0f);
    if (!o) return nullptr;
    // When registering under the id fails, the spawned object is destroyed, so no object is left
    // without its id.
    if (!m.RegisterObject(o, id, 1, 1)) {
        m.DestroyObject(o);
        return nullptr;
    }
    o->team = owner.team;
    if (o->IsCombatObject()) static_cast<CCombatObject*>(o)->RebuildSkills(-1);
    return o;
}

}  // namespace

void CSkillInstance::CastAtSpot(const Vec3& point, int32_t firstId) {
    CWorldObjectManager& m = Services().World();
    auto* l = dynamic_cast<const CSkillLevelRecall*>(LevelRecord());
    if (!l || !owner) return;
    // The count is the level's amount 1, truncated; below 1 nothing is queued.
    const int32_t n = RecallCount();
    if (n < 1) return;
    // A single object goes to the point itself; only several are spread by FindFreeSpots, sized by
    // the recalled unit's unitWord5 or, when the record is not a CUnitData, by the owner's radius.
    std::vector<Vec3> spots{point};
    if (n > 1) {
        auto* unit = dynamic_cast<const CUnitData*>(RecallRecord(*l));
        const float size = unit ? static_cast<float>(unit->unitWord5) : owner->bounds.radius;
        spots = FindFreeSpots(m, point, size, n);
    }
    QueueSpots(*this, spots, firstId);
}

int32_t CSkillInstance::RecallCount() const {
    auto* l = dynamic_cast<const CSkillLevelRecall*>(LevelRecord());
    // Without a recall level record the count is 0, so a request then reserves a count of 0.
    return l ? static_cast<int32_t>(l->amount[1]) : 0;
}

int CSkillInstance::SpawnRecordObject(int32_t objectId, const Vec3& point) {
    CWorldObjectManager& m = Services().World();
    auto* l = dynamic_cast<const CSkillLevelRecall*>(LevelRecord());
    if (!l || !owner) return 0;
    // Spawned with summon kind 0 at the skill's level; its id joins list, so the next
    // CastOnTargets reaches it.
    CWorldObject* o = SpawnWithId(m, *owner, RecallRecord(*l), objectId, point, 0, level);
    if (!o) return 0;
    list.push_back(o->id);
    return 1;
}

void CSkillInstance::MoveCasterToSpot(const Vec3& point, int32_t firstId) {
    CWorldObjectManager& m = Services().World();
    if (!owner) return;
    // The owner's spot first, then one for each copy.
    const float size = owner->bounds.radius * owner->bounds.scale;
    // The owner leaves its grid cells for the search, so its own body does not stand in the way,
    // and takes them back right after; the search asks for CopyCount + 1 spots of its scaled
    // radius.
    owner->VacateGrid(1);
    std::vector<Vec3> spots = FindFreeSpots(m, point, size, CopyCount() + 1);
    owner->OccupyGrid(1);
    // No spot at all queues nothing, neither for the owner nor for the copies.
    if (spots.empty()) return;
    // The first spot goes to the owner under its own id, which SummonUnit turns into a teleport;
    // the rest go to the copies from firstId on.
    Services().Commands().Build(
        SkillActionView{.index = owner->id, .unitId = owner->id, .casterIndex = id, .point = spots[0]}, 1);
    spots.erase(spots.begin());
    QueueSpots(*this, spots, firstId);
}

// Negative amounts count as no copies.
int32_t CSkillInstance::CopyCount() const { return std::max(static_cast<int32_t>(Amount(1)), 0); }

int CSkillInstance::SummonUnit(int32_t objectId, const Vec3& point) {
    CWorldObjectManager& m = Services().World();
    if (!owner) return 0;
    // The owner's own id moves it: the point's height (0 from RunSkillAction) is replaced by the
    // owner's, so only x and z change.
    if (objectId == owner->id) {
        Vec3 to = point;
        to.y = owner->position.y;
        owner->TeleportTo(to);
        return 1;
    }
    // Any other id spawns a copy of the owner's record with summon kind 6 at the owner's level.
    CWorldObject* o = SpawnWithId(m, *owner, owner->record, objectId, point, 6, owner->level);
    if (!o) return 0;
    list.push_back(o->id);
    return 1;
}

void CSkillInstance::SteerProjectile(CProjectile& shot) {
    CWorldObjectManager& m = Services().World();
    CWorldObject* target = m.GetObjectById(shot.targetId);
    // When no object has the target id, the shot heads for its stored point.
    const Vec3 to = target ? target->position : shot.targetPoint;
    const Vec3 d = to - shot.position;
    // A zero offset keeps the shot's heading, since it cannot be normalized.
    if (d.x != 0 || d.y != 0 || d.z != 0) shot.TurnTo(platform::Vec3Normalize(d));
    // Only the machine with authority over the owner asks for the idle order.
    if (owner && owner->HasLocalAuthority())
        owner->RequestOrder(OrderKind::Idle, OrderSubKind::Default, owner->position, -1, -1);
}

int RunSkillAction(CWorldObjectManager& objects, int32_t index, int32_t unitId, int32_t casterIndex,
                   const platform::Vec3& at) {
    CSkillInstance* s = objects.GetSkillInstance(casterIndex);
    // A missing unit, skill, skill record or owner ends with 0 before anything changes.
    if (!objects.GetObjectById(unitId) || !s || !s->record || !s->owner) return 0;
    // The height is dropped here; each step sets its own.
    const platform::Vec3 point{at.x, 0, at.z};
    // Spots are chosen once, by the machine in charge of the caster (none
    // while a replay plays); the records it queues carry them to all. The
    // ids are taken on every machine at the request, so that every world
    // counts the same ids at every step.
    const bool host = s->owner->HasLocalAuthority();
    // Record kind 0 takes the recall path; every other kind moves the caster and brings copies.
    if (s->record->kind == 0) {
        if (index != kSkillActionRequest) return s->SpawnRecordObject(index, point);
        // The record's ending flag: the objects of an earlier use go first.
        if (s->record->skillWord2) s->CastOnTargets();
        const int32_t firstId = ReserveObjectIds(objects, s->RecallCount());
        if (host) s->CastAtSpot(point, firstId);
        return 1;
    }
    if (index != kSkillActionRequest) return s->SummonUnit(index, point);
    // Unlike the recall, the objects of an earlier use always go first here, flag or not.
    s->CastOnTargets();
    const int32_t firstId = ReserveObjectIds(objects, s->CopyCount());
    if (host) s->MoveCasterToSpot(point, firstId);
    return 1;
}
