/*
 * Holds the behaviour every skill kind shares: finding the level record, running the cooldown
 * clock, taking in learned levels, and giving and ending the skill's effects. The level record is
 * the record's entry level - 1, so level 0 has none, and readiness, starts and amounts fail or
 * read 0 without it. targets keeps the EFFECT record ids the skill gave, which EndGivenEffects
 * matches later. list keeps object ids, which CastOnTargets hands on and empties.
 */
#include "world/SkillInstance.h"

#include <algorithm>

#include "commands/GameCommandManager.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/UnitEffect.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

int32_t CSkillInstance::LevelCount() const { return record ? static_cast<int32_t>(record->LevelCount()) : 0; }

const CSkillLevelRecord* CSkillInstance::LevelRecord() const {
    if (!record || level < 1) return nullptr;
    return record->Level(static_cast<size_t>(level - 1));
}

float CSkillInstance::Cooldown() const {
    const CSkillLevelRecord* l = LevelRecord();
    return l ? l->cooldown : 0.0f;
}

bool CSkillInstance::IsReady() const {
    if (!enabled || !LevelRecord()) return false;
    float cooldown = Cooldown();
    // A cooldown of 0 makes the skill ready at once, whatever the time since use.
    return cooldown == 0 || cooldownElapsed >= cooldown;
}

int CSkillInstance::MayStart(const platform::Vec3& /*point*/, int32_t /*targetId*/) {
    return LevelRecord() != nullptr;
}

int CSkillInstance::Start(const platform::Vec3& /*point*/, int32_t /*targetId*/) {
    if (!LevelRecord()) return 0;
    RestartCooldown();
    return 1;
}

void CSkillInstance::ApplyPendingLevels() {
    if (pendingLevels <= 0 || level <= 0) return;
    float cooldown = Cooldown();
    // Waits out the cooldown. Example: level 2, 3 pending, 4 levels gives level 4; a record with
    // no levels keeps the level but still drops the pending ones. Init then runs and the skill
    // comes out ready.
    if (cooldown != 0 && cooldownElapsed < cooldown) return;
    int32_t cap = LevelCount();
    if (cap > 0) level = std::min(level + pendingLevels, cap);
    pendingLevels = 0;
    Init();
    cooldownElapsed = kReady;
}

float CSkillInstance::Amount(size_t i) const {
    const CSkillLevelRecord* l = LevelRecord();
    return l ? l->Amount(i) : 0.0f;
}

void CSkillInstance::SetCooldownState(int restore, float value, float rate) {
    if (restore) {
        cooldownElapsed = value;
        cooldownRate = rate;
        return;
    }
    // With a cooldown of 10, value 0 runs the full 10 seconds; value 4 gives rate 10/6, so the
    // time since use reaches 10 after 6 seconds; 10 or more makes it ready. A cooldown of 0 never
    // divides: any positive value makes it ready.
    const float left = value;
    const float divisor = LevelRecord() ? Cooldown() : 1.0f;
    cooldownRate = 1.0f;
    if (left <= 0) {
        cooldownElapsed = 0;
    } else if (left >= divisor) {
        // Nothing of the cooldown remains to run at a finite rate: it is over.
        cooldownElapsed = kReady;
    } else {
        cooldownElapsed = 0;
        cooldownRate = divisor / (divisor - left);
    }
}

void CSkillInstance::ApplyEffectsToTarget(CWorldObject& target) {
    if (!record || !owner) return;
    for (const RecordName& e : record->effects) {
        auto* effect = dynamic_cast<CEffectRecord*>(e.record);
        if (!effect) continue;
        // Only an effect the target took adds its record id, and each id goes in once, however
        // many targets take it.
        if (target.ApplyEffect(effect, level, owner->id, 1) &&
            std::find(targets.begin(), targets.end(), static_cast<int32_t>(effect->id)) == targets.end())
            targets.push_back(static_cast<int32_t>(effect->id));
    }
}

void CSkillInstance::EndGivenEffects(CWorldObject& unit) {
    // Marks effects ended instead of removing them, and only those this owner gave whose record id
    // targets holds.
    for (CUnitEffect* e : unit.effects)
        if (e->record && owner && e->sourceId == owner->id &&
            std::find(targets.begin(), targets.end(), static_cast<int32_t>(e->record->id)) != targets.end())
            e->elapsed = CUnitEffect::kEnded;
}

void CSkillInstance::CastOnTargets() {
    CWorldObjectManager& m = Services().World();
    for (int32_t id : list) {
        CWorldObject* o = m.GetObjectById(id);
        // Only the machine with authority over an object sends its event, so each object gets one;
        // every machine empties the list, so the lists stay equal.
        if (o && o->HasLocalAuthority())
            Services().Commands().Build(GameEventView{.kind = 5, .value1 = id, .value2 = -1}, 1);
    }
    list.clear();
}

int CSkillInstance::StartSkillAction(const platform::Vec3& point) {
    if (!owner || !LevelRecord()) return 0;
    // The owner pays on every machine; the machine in charge of it alone
    // asks for the action, which then runs everywhere.
    owner->ConsumeMana(LevelRecord()->manaCost);
    list.clear();
    if (owner->HasLocalAuthority())
        Services().Commands().Build(
            SkillActionView{.index = -1, .unitId = owner->id, .casterIndex = id, .point = point}, 1);
    // The cooldown restarts on every machine.
    cooldownElapsed = 0;
    cooldownRate = 1.0f;
    // A kind 0 record with skillWord1 set leaves active as it was; any other record marks the
    // skill active.
    if (!record || record->kind != 0 || record->skillWord1 == 0) active = 1;
    return 1;
}

