/*
 * Gives each skill kind its run-time behaviour on top of CSkillInstance, and RegisterSkillKinds
 * hands the world object manager a placement-new factory and object size for each kind index 0 to
 * 8. A use flows from MayStart and Start into AutoTarget, where it takes effect. Update advances
 * the cooldown and drives each kind's timed phases, while Stop, Activate and Deactivate switch its
 * state and its visuals on the owner or target. Helpers in the anonymous namespace supply range
 * queries around the owner, mana or HP drains and gains, a landing-cell search and sounds heard
 * only where the unit is visible. Changes that other machines must see go out as commands, built
 * only on the machine with local authority over the owner.
 */
#include "world/SkillKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/Random.h"
#include "engine/core/NameHash.h"
#include "engine/effects/EffectManager.h"
#include "engine/sound/SoundEffect.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/MapAreaSet.h"
#include "world/PathFinder.h"
#include "world/ProjectileManager.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/SkillRecordKinds.h"
#include "world/UnitEffect.h"
#include "world/UnitVisuals.h"
#include "world/WorldObjectManager.h"

namespace {

// The world objects within radius of the owner that pass the record's two masks.
std::vector<CWorldObject*> Around(const CSkillInstance& s, float radius) {
    std::vector<CWorldObject*> out;
    CWorldObjectManager& m = s.Services().World();
    // With no owner or no record the vector comes back empty, so callers simply loop over nothing.
    if (s.owner && s.record)
        m.QueryRange(s.owner->position, radius, s.record->excludeMask1, s.record->excludeMask2, s.owner, out);
    return out;
}

// Every loop below uses this WO_COMBAT test before applying effects or draining, so objects
// without the flag are skipped.
bool IsUnitOrBuilding(const CWorldObject& o) { return (o.flags & WO_COMBAT) != 0; }

// Loses amount of mana (hp 0) or takes it as damage of kind 3 from the source.
void Drain(CWorldObject& o, float amount, bool hp, int32_t sourceId, int mayCrit) {
    // Damage passes mayCrit through unchanged; a mana loss ignores sourceId and mayCrit.
    if (hp)
        o.TakeDamage(amount, sourceId, 3, 1, mayCrit);
    else
        o.ConsumeMana(amount);
}

// Gains amount of mana or HP (the negative side of the same operations).
void Gain(CWorldObject& o, float amount, bool hp) {
    // Healing is TakeDamage with a negated amount, the object's own id as source and no crit; a
    // mana gain is a negated ConsumeMana.
    if (hp)
        o.TakeDamage(-amount, o.id, 3, 0, 0);
    else
        o.ConsumeMana(-amount);
}

// A blocked landing cell gives way to the first open one on the line back toward from.
platform::Vec3 OpenCellToward(CWalkGrid& grid, const platform::Vec3& to, const platform::Vec3& from) {
    const PathPoint cell = grid.FromWorld(to);
    platform::Vec3 open = to;
    // The point comes back unchanged when its cell lies outside the grid, is free terrain, or no
    // open cell is found on the line toward from.
    if (grid.Contains(cell.cellX, cell.cellZ) && !grid.IsTerrainFree(cell.cellX, cell.cellZ) &&
        grid.FindCellOnWorldLine(to, from, &open))
        return open;
    return to;
}

// A skill's sound at a point, heard only where its unit can be seen.
void PlayIfVisible(CResource* sound, const CWorldObject& unit, const platform::Vec3& at) {
    // No sound, a resource of another type or an unseen unit each make this return without playing
    // anything.
    if (!sound || sound->Type() != RES_SOUND_EFFECT || !unit.IsVisible()) return;
    const float where[3] = {at.x, at.y, at.z};
    // The static_cast relies on the RES_SOUND_EFFECT check above.
    static_cast<CSoundEffect*>(sound)->PlayAt(where, false);
}

// Builds T in storage the caller provides; that storage must hold the size registered alongside
// the factory, and the caller owns it.
template <class T>
CSkillInstance* Make(void* storage) {
    return new (storage) T;
}

}  // namespace

// Each index gets its class and byte size; the indices are the kind numbers of the sections below,
// so a record of kind 6 builds a CChannelSkill.
void RegisterSkillKinds(CWorldObjectManager& m) {
    m.SetSkillFactory(0, &Make<CBasicSkill>, sizeof(CBasicSkill));
    m.SetSkillFactory(1, &Make<CEffectOtherSelfSkill>, sizeof(CEffectOtherSelfSkill));
    m.SetSkillFactory(2, &Make<CEffectAuraSkill>, sizeof(CEffectAuraSkill));
    m.SetSkillFactory(3, &Make<CDamageAuraSkill>, sizeof(CDamageAuraSkill));
    m.SetSkillFactory(4, &Make<CDirectAttackSkill>, sizeof(CDirectAttackSkill));
    m.SetSkillFactory(5, &Make<CObjectEffectSkill>, sizeof(CObjectEffectSkill));
    m.SetSkillFactory(6, &Make<CChannelSkill>, sizeof(CChannelSkill));
    m.SetSkillFactory(7, &Make<CTeleportSkill>, sizeof(CTeleportSkill));
    m.SetSkillFactory(8, &Make<CReflectionSkill>, sizeof(CReflectionSkill));
}

// Kind 1 ---------------------------------------------------------------------

void CEffectOtherSelfSkill::Init() {
    // Nothing is prepared below level 1 or without an owner.
    if (level < 1 || !owner) return;
    CastOnTargets();
    // Spawn candidates are sized to the owner's diameter: radius 1.5 at scale 2 gives 6.
    Services().World().BuildSpawnCandidates(2 * owner->bounds.radius * owner->bounds.scale);
    startArmed = 0;
    otherDone = 0;
}

// Decides, at the end of a cast, whether the saved animation rate comes back or the rate resets to
// 1.
bool CEffectOtherSelfSkill::CarriesEffectKind8(const CWorldObject& unit) const {
    for (CUnitEffect* e : unit.effects)
        if (e->record && e->record->kind == 8) return true;
    return false;
}

// A plain function pointer is taken, so the lambdas passed in must not capture; ids no longer
// found, or that are not combat objects, are skipped.
void CEffectOtherSelfSkill::ForListed(void (*each)(CCombatObject&)) {
    CWorldObjectManager& m = Services().World();
    for (int32_t copyId : list) {
        CWorldObject* o = m.GetObjectById(copyId);
        if (o && o->IsCombatObject()) each(static_cast<CCombatObject&>(*o));
    }
}

void CEffectOtherSelfSkill::AutoTarget(int32_t /*a*/, int32_t /*targetId*/, int32_t /*c*/) {
    auto* r = dynamic_cast<CEffectOtherSelfSkillRecord*>(record);
    if (!owner || !r) return;
    point = owner->position;
    // Queued orders are dropped and the owner idles where it stands for the length of the cast.
    owner->currentOrders.Clear();
    owner->SetOrder(OrderKind::Idle, OrderSubKind::Default, owner->position, -1, -1, 1);
    // The NO_MOVE count is raised here and lowered by RemoveCondition when the cast ends at
    // kLastPhase.
    ++owner->conditions[COND_NO_MOVE];
    // On machines without authority the cooldown restarts here.
    if (!owner->HasLocalAuthority()) RestartCooldown();
    owner->stateFlags |= STATE_STEALTH;
    // The rate is saved before it is zeroed, which freezes the attack animation; Update restores
    // it.
    speedFactor = owner->attackAnimationRate;
    owner->attackAnimationRate = 0;
    // Copies get the same freeze; only the machine with authority over a copy requests its idle
    // order.
    ForListed([](CCombatObject& copy) {
        ++copy.conditions[COND_NO_MOVE];
        if (copy.HasLocalAuthority()) copy.RequestOrder(OrderKind::Idle, OrderSubKind::Default, copy.position, -1, -1);
        copy.attackAnimationRate = 0;
    });
    ApplyEffectsToTarget(*owner);
    // startArmed makes the first Update attach the other-effect visual, and casting lets Update
    // run the phases.
    startArmed = 1;
    otherDone = 0;
    castTimer = 0;
    active = 1;
    casting = 1;
    PlayIfVisible(record->shootInfo.sound, *owner, owner->position);
}

void CEffectOtherSelfSkill::Update(float elapsed) {
    AdvanceCooldown(elapsed);
    auto* r = dynamic_cast<CEffectOtherSelfSkillRecord*>(record);
    if (!active || !casting || !owner || !r) return;
    castTimer += elapsed;
    // Each phase is entered by the frame whose castTimer first falls in its window: with 0.016 s
    // frames the first frame (0.016 s) attaches the other effect, and a frame that jumps past a
    // window skips it.
    if (castTimer < kSecondPhase) {
        if (startArmed && r->otherEffectResource)
            g_pEffectManager->AttachEffectsToUnit(owner, static_cast<int>(r->otherWord), r->otherEffectResource,
                                                  nullptr, nullptr);
        startArmed = 0;
        return;
    }
    if (castTimer < kLastPhase) {
        // otherDone makes the self effect attach once, on the owner and on every copy still found,
        // at the first frame between 0.3 s and 0.8 s.
        if (!otherDone) {
            otherDone = 1;
            startArmed = 0;
            if (r->selfEffectResource) {
                g_pEffectManager->AttachEffectsToUnit(owner, static_cast<int>(r->kindWord), r->selfEffectResource,
                                                      nullptr, nullptr);
                CWorldObjectManager& m = Services().World();
                for (int32_t copyId : list)
                    if (CWorldObject* o = m.GetObjectById(copyId))
                        g_pEffectManager->AttachEffectsToUnit(o, static_cast<int>(r->kindWord),
                                                              r->selfEffectResource, nullptr, nullptr);
            }
        }
        return;
    }
    owner->RemoveCondition(COND_NO_MOVE);
    // Example: a saved rate of 1.5 comes back only while the owner still carries a kind-8 effect;
    // otherwise the rate is 1.0.
    owner->attackAnimationRate = CarriesEffectKind8(*owner) ? speedFactor : 1.0f;
    owner->stateFlags &= ~STATE_STEALTH;
    // The copies were held and frozen with the owner: they are let go with it.
    ForListed([](CCombatObject& copy) {
        copy.RemoveCondition(COND_NO_MOVE);
        copy.attackAnimationRate = 1.0f;
    });
    // The copies receive the skill's effects only now, after their release; the owner received its
    // own at the cast's start.
    ApplyToListed();
    // The flags are reset here so that the next cast starts armed from its first phase.
    startArmed = 1;
    otherDone = 0;
    castTimer = 0;
    casting = 0;
    Stop();
}

void CEffectOtherSelfSkill::ApplyToListed() {
    CWorldObjectManager& m = Services().World();
    for (int32_t copyId : list)
        if (CWorldObject* o = m.GetObjectById(copyId)) ApplyEffectsToTarget(*o);
}

// Kind 4 ---------------------------------------------------------------------

int CDirectAttackSkill::Start(const platform::Vec3& point, int32_t /*targetId*/) {
    if (!owner) return 1;
    // Chosen so that the sweep starts at the owner (factor 1 at t = 0) and
    // ends on the point (factor 2 at the travel time).
    travel = point - owner->position;
    // The sweep ignores height: only the x and z of the travel vector count.
    travel.y = 0;
    // Example: owner at (0,0,0), point at (10,0,4): travel is (10,0,4) and startPoint (-10,0,-4),
    // so factor 1 gives (0,0,0) and factor 2 gives (10,0,4).
    startPoint = owner->position - travel;
    endFactor = 2.0f;
    travelTimer = 0;
    castTimer = 0;
    // Clearing the list lets this use hit every object again.
    hitList.clear();
    active = 1;
    return 1;
}

int CDirectAttackSkill::SetTarget(const platform::Vec3& point, int32_t targetId, int /*hasTarget*/) {
    auto* r = dynamic_cast<CDirectAttackSkillRecord*>(record);
    // fireArmed is cleared by the first accepted call and set again only by Init and Stop, so a
    // use issues its cast order once.
    if (!r || !owner || r->kindWord[3] == 0 || !fireArmed) return 0;
    fireArmed = 0;
    owner->SetOrder(OrderKind::Skill, OrderSubKind::Attack, point, targetId, id, 1);
    return 1;
}

platform::Vec3 CDirectAttackSkill::CurrentPoint() const {
    const float total = Amount(2);
    // u is the share of the travel time spent, clamped to 1; with no positive travel time the
    // sweep stands at its end. Example: total 0.5 and travelTimer 0.25 give u 0.5 and factor 1.5,
    // halfway from owner to point.
    const float u = total > 0 ? std::min(travelTimer / total, 1.0f) : 1.0f;
    return startPoint + travel * ((1 - u) + u * endFactor);
}

void CDirectAttackSkill::HitAround() {
    CWorldObjectManager& m = Services().World();
    if (!owner || !record) return;
    std::vector<CWorldObject*> found;
    m.QueryRange(CurrentPoint(), Amount(3), record->excludeMask1, record->excludeMask2, owner, found);
    for (CWorldObject* o : found) {
        // hitList holds each object struck during this use, so the sweep hits it only once even
        // though it queries every 0.1 s.
        if (!IsUnitOrBuilding(*o) || std::find(hitList.begin(), hitList.end(), o->id) != hitList.end()) continue;
        ApplyEffectsToTarget(*o);
        hitList.push_back(o->id);
    }
}

void CDirectAttackSkill::Update(float elapsed) {
    AdvanceCooldown(elapsed);
    if (!active || !owner) return;
    castTimer += elapsed;
    travelTimer += elapsed;
    const bool travelled = travelTimer >= Amount(2);
    // Hits run every kHitInterval and once more on the frame the travel time is reached: with
    // amount2 at 0.35 the sweep hits at about 0.1, 0.2 and 0.3 s and again at 0.35 s.
    if (castTimer < kHitInterval && !travelled) return;
    castTimer = 0;
    // A radius of 0 or less skips the sweep; AutoTarget then hits only the target.
    if (Amount(3) > 0) HitAround();
    // Its last hit is on the point it was sent to: one use strikes once along
    // its way, not whatever comes onto that spot until the next use.
    if (travelled) Stop();
}

void CDirectAttackSkill::AutoTarget(int32_t /*a*/, int32_t targetId, int32_t /*c*/) {
    auto* r = dynamic_cast<CDirectAttackSkillRecord*>(record);
    if (!owner || !r) return;
    // With kindWord[2] set, the owner jumps to the sweep's end at its own height, stepping back
    // along the line to an open cell if that cell is blocked, and leaves stealth.
    if (r->kindWord[2]) {
        platform::Vec3 to = EndPoint();
        to.y = owner->position.y;
        owner->TeleportTo(OpenCellToward(Services().PathFinder().walkGrid(), to, owner->position));
        owner->stateFlags &= ~STATE_STEALTH;
    }
    if (Amount(3) <= 0) {
        CWorldObjectManager& m = Services().World();
        CWorldObject* target = m.GetObjectById(targetId);
        if (target && IsUnitOrBuilding(*target)) ApplyEffectsToTarget(*target);
    }
    // The owner's effects are refreshed with -1 in place of a target id.
    for (CUnitEffect* e : owner->effects) e->Refresh(-1);
    Stop();
}

void CDirectAttackSkill::Stop() {
    active = 0;
    // Re-arming here is what lets SetTarget accept the next use.
    fireArmed = 1;
    travelTimer = 0;
    hitList.clear();
    targets.clear();
}

// Kind 8 ---------------------------------------------------------------------

void CReflectionSkill::Update(float elapsed) {
    // Unlike the other kinds, this one steps its own cooldown, and it does nothing below level 1
    // or without an owner.
    if (!owner || level < 1) return;
    ApplyPendingLevels();
    secondTimer += elapsed;
    // cooldownElapsed stays at kReady once it holds that value; otherwise it grows by elapsed
    // times cooldownRate, so 0.5 s at rate 2 adds 1.
    if (cooldownElapsed != kReady) cooldownElapsed += elapsed * cooldownRate;
}

int32_t CReflectionSkill::GetAnswerId(int32_t attackerId) {
    // -1 means no answer: a dead owner, an attack by the owner itself, a level below 1 or a
    // cooldown still running.
    if (!owner || !owner->alive || attackerId == owner->id || level < 1 || !IsReady()) return -1;
    // The owner's own test: it must be able to cast and to pay.
    const CSkillLevelRecord* l = LevelRecord();
    // Without a level record the mana test is skipped.
    if (owner->conditions[COND_NO_SKILLS] > 0 || (l && owner->mana < l->manaCost)) return -1;
    return id;
}

void CReflectionSkill::AutoTarget(int32_t /*a*/, int32_t attackerId, int32_t /*c*/) {
    auto* r = dynamic_cast<CReflectionSkillRecord*>(record);
    CWorldObjectManager& m = Services().World();
    if (!owner || !r || level < 1) return;
    // The answer's visual goes into visual2, leaving the standing reflection visual in visual.
    ShowOnUnit(*owner, static_cast<int>(r->auraWord), r->auraEffectResource, &visual2);
    RestartCooldown();
    ApplyEffectsToTarget(*owner);
    CWorldObject* attacker = m.GetObjectById(attackerId);
    // The attacker takes the effects too, unless it is missing or is the owner.
    if (attacker && attacker != owner) ApplyEffectsToTarget(*attacker);
    for (CUnitEffect* e : owner->effects) e->Refresh(attackerId);
    // Mana is paid after the effects, at the cost that GetAnswerId checked.
    if (const CSkillLevelRecord* l = LevelRecord()) owner->ConsumeMana(l->manaCost);
    PlayIfVisible(record->shootInfo.sound, *owner, owner->position);
}

void CReflectionSkill::Activate(int /*force*/) {
    auto* r = dynamic_cast<CReflectionSkillRecord*>(record);
    if (owner && r && level >= 1) ShowOnUnit(*owner, static_cast<int>(r->reflectionWord), r->reflectionEffectResource, &visual);
}

void CReflectionSkill::Deactivate() {
    ReleaseUnitVisual(owner, visual);
    // Both visuals go: the standing one and the last answer's.
    ReleaseUnitVisual(owner, visual2);
}

// Kind 2 ---------------------------------------------------------------------

uint32_t CEffectAuraSkill::AuraWord() const {
    auto* r = dynamic_cast<const CEffectAuraSkillRecord*>(record);
    // 0 also comes back when the record is not an aura record, which Update treats as not running.
    return r ? r->auraWord : 0;
}

void CEffectAuraSkill::Init() {
    // A passive aura shows its visual at once, forced past the check in Activate.
    if (record && (record->flags & CSkillRecord::kFlagPassive)) Activate(1);
}

void CEffectAuraSkill::Update(float elapsed) {
    AdvanceCooldown(elapsed);
    // castTimer grows even while the owner is dead, so a living owner may pulse on its first frame
    // back.
    castTimer += elapsed;
    if (!owner || !owner->alive || !record) return;
    const bool activeType = (record->flags & CSkillRecord::kFlagActive) != 0;
    const bool passive = (record->flags & CSkillRecord::kFlagPassive) != 0;
    const bool running = activeType && AuraWord() != 0 && active;
    // Example: a running active-type aura pulses every 0.3 s, any other aura every 1.0 s.
    const float period = running ? 0.3f : 1.0f;
    if (castTimer < period) return;
    if (!passive) {
        if (!running) return;
        // A non-passive aura ends once cooldownElapsed reaches the level's amount2, releasing its
        // visual instead of pulsing.
        if (cooldownElapsed >= Amount(2)) {
            active = 0;
            Deactivate();
            return;
        }
    }
    for (CWorldObject* o : Around(*this, Amount(1)))
        if (IsUnitOrBuilding(*o)) ApplyEffectsToTarget(*o);
    // The timer restarts only after a pulse, so frames that do not pulse keep counting toward the
    // next one.
    castTimer = 0;
}

void CEffectAuraSkill::Activate(int force) {
    auto* r = dynamic_cast<CEffectAuraSkillRecord*>(record);
    if (!owner || !r || level < 1) return;
    // Unforced activation is refused when a skill is both active-type and passive.
    if (!force && (r->flags & CSkillRecord::kFlagActive) && (r->flags & CSkillRecord::kFlagPassive)) return;
    ShowOnUnit(*owner, static_cast<int>(r->auraWord), r->auraEffectResource, &visual);
}

void CEffectAuraSkill::Deactivate() { ReleaseUnitVisual(owner, visual); }

void CEffectAuraSkill::Stop() {
    active = 0;
    Deactivate();
    targets.clear();
}

// Kind 3 ---------------------------------------------------------------------

void CDamageAuraSkill::AutoTarget(int32_t value, int32_t b, int32_t /*c*/) {
    if (owner)
        for (CUnitEffect* e : owner->effects) e->Refresh(b);
    // The value is kept in stored, which Stop clears when the level is above 0.
    stored = value;
    if (owner && !owner->HasLocalAuthority()) RestartCooldown();
}

void CDamageAuraSkill::Update(float elapsed) {
    AdvanceCooldown(elapsed);
    // Switched off (by its player, or by its own record when the owner could
    // no longer keep it): it stops, so that the next start shows its glow and
    // plays its sound afresh and its upkeep and ticks count from that start.
    if (!active && started) Stop();
    if (!active || !owner || !record) return;
    castTimer += elapsed;
    runTimer += elapsed;
    if (!started) {
        started = 1;
        Activate(1);
        // An aura that drains nothing is heard once, as it starts.
        if (Amount(2) == 0) PlayIfVisible(record->shootInfo.sound, *owner, owner->position);
    }
    const CSkillLevelRecord* l = LevelRecord();
    const float upkeep = l ? l->manaCost : 0;
    // A dead owner, or one that cannot pay the upkeep, stops draining; the machine with authority
    // sends one cast command with value 0, and orderRequested keeps it from sending another each
    // frame.
    if (!owner->alive || owner->mana < upkeep) {
        CWorldObjectManager& m = Services().World();
        if (owner->HasLocalAuthority() && !owner->orderRequested) {
            Services().Commands().Build(CastSkillView{.casterIndex = static_cast<uint32_t>(id),
                                                      .unitId = owner->id,
                                                      .targetId = -1,
                                                      .point = owner->position,
                                                      .ownerSlot = static_cast<uint32_t>(m.localSlot),
                                                      .value = 0},
                                        1);
            owner->orderRequested = 1;
        }
        return;
    }
    bool paid = false;
    // Upkeep is paid each time runTimer reaches amount3, and a frame that pays pulses at once.
    if (runTimer >= Amount(3)) {
        owner->ConsumeMana(upkeep);
        paid = true;
    }
    // Otherwise a pulse needs a full second. Example: amount3 at 0.5 pays at 0.5 s and pulses with
    // it, then both timers restart.
    if (castTimer < 1.0f && !paid) return;
    auto* r = dynamic_cast<CDamageAuraSkillRecord*>(record);
    const float amount = Amount(2);
    if (r && amount != 0) {
        for (CWorldObject* o : Around(*this, Amount(1))) {
            // Only combat objects of another team are drained.
            if (!IsUnitOrBuilding(*o) || o->team == owner->team) continue;
            const bool hp = r->kindWord1 != 0;
            const float current = hp ? o->hitPoints : o->mana;
            // With kindWord2 set, the amount is a fraction of the current value, so 0.05 of 400 HP
            // drains 20; otherwise it is taken flat.
            Drain(*o, r->kindWord2 ? amount * current : amount, hp, owner->id, 0);
            if (r->hitEffectResource) {
                g_pEffectManager->AttachEffectsToUnit(o, static_cast<int>(r->hitWord), r->hitEffectResource, nullptr,
                                                      nullptr);
                PlayIfVisible(record->shootInfo.sound, *owner, owner->position);
            }
        }
    }
    runTimer = 0;
    castTimer = 0;
}

void CDamageAuraSkill::Activate(int /*force*/) {
    auto* r = dynamic_cast<CDamageAuraSkillRecord*>(record);
    if (owner && r && level >= 1) ShowOnUnit(*owner, 6, r->auraEffectResource, &visual);
}

void CDamageAuraSkill::Deactivate() { ReleaseUnitVisual(owner, visual); }

void CDamageAuraSkill::Stop() {
    active = 0;
    started = 0;
    if (level > 0) {
        // stored and runTimer reset only for a learned level.
        stored = 0;
        runTimer = 0;
    }
    Deactivate();
    targets.clear();
}

// Kind 5 ---------------------------------------------------------------------

int CObjectEffectSkill::MayStart(const platform::Vec3& /*point*/, int32_t targetId) {
    CWorldObjectManager& m = Services().World();
    CWorldObject* target = m.GetObjectById(targetId);
    // The chance is rolled only here, after the target, record and level record checks; the return
    // value is the filter result.
    if (!target || !record || !LevelRecord() || !RollPercent(Services().Random(), Amount(5))) return 0;
    return m.PassesFilter(*target, record->excludeMask1, 0, owner);
}

int CObjectEffectSkill::Start(const platform::Vec3& point, int32_t targetId) {
    // The chance was drawn where the use was decided.
    CWorldObjectManager& m = Services().World();
    CWorldObject* target = m.GetObjectById(targetId);
    if (!target || !record || !m.PassesFilter(*target, record->excludeMask1, 0, owner)) return 0;
    // The roll is not repeated: Start checks only the target and the filter again.
    return CSkillInstance::Start(point, targetId);
}

void CObjectEffectSkill::AutoTarget(int32_t /*a*/, int32_t targetId, int32_t /*c*/) {
    CWorldObjectManager& m = Services().World();
    CWorldObject* target = m.GetObjectById(targetId);
    if (!owner || !record || !target) return;
    // hits counts the arrivals still due; ShotReached clears active when it falls below 1.
    hits = 1;
    // The shot flies the same on every machine; what it does waits for its
    // arrival (at once for a shot without speed or without a match's shots).
    // The burst at the arrival shows on the target's slot that the shot names.
    const auto slot = static_cast<int32_t>(record->shootInfo.effectWord);
    // A failed Launch means no shot flies, and its arrival runs at once.
    if (!Services().Shots().Launch(owner, &record->shootInfo, target, target->position, id, slot)) ShotReached(targetId);
}

void CObjectEffectSkill::ShotReached(int32_t targetId) {
    CWorldObjectManager& m = Services().World();
    auto* r = dynamic_cast<CObjectEffectSkillRecord*>(record);
    if (!owner || !r) return;
    const bool authority = owner->HasLocalAuthority();
    // Machines without authority restart the cooldown on arrival.
    if (!authority) RestartCooldown();
    for (CUnitEffect* e : owner->effects) e->Refresh(owner->id);
    CWorldObject* target = m.GetObjectById(targetId);
    // A missing or dead target skips all effects, but hits still counts down below.
    if (target && target->alive) {
        if (!r->returnShootInfo.modelName.empty())
            Services().Shots().Launch(target, &r->returnShootInfo, owner, owner->position, -1, kReturnShotSlot);
        ApplyEffectsToTarget(*target);
        if (r->kindWord[3] == 2) {
            // Each takes the other's ratio of current to maximum.
            const bool hp = r->kindWord[1] != 0;
            const int32_t stat = hp ? 5 : 6;
            auto ratio = [&](CWorldObject& o) {
                const float max = o.GetStat(stat);
                return max > 0 ? (hp ? o.hitPoints : o.mana) / max : 0.0f;
            };
            // Both ratios are taken before either value is set. Example: owner at 300 of 600 (0.5)
            // and target at 200 of 800 (0.25): the owner drops to 150 and the target rises to 400.
            // A maximum of 0 or less counts as ratio 0.
            const float mine = ratio(*owner), theirs = ratio(*target);
            auto set = [&](CWorldObject& o, float f) { (hp ? o.hitPoints : o.mana) = f * o.GetStat(stat); };
            set(*owner, theirs);
            set(*target, mine);
        } else if (target != owner && Amount(3) != 0) {
            const float a3 = Amount(3);
            const bool gainHp = r->kindWord[2] != 0;
            // The gain is capped by what the target has: amount3 of 50 against 30 mana, with
            // amount4 at 0.5, gives the owner 15, while the target is still drained by 50.
            const float amount = std::min(a3, gainHp ? target->hitPoints : target->mana);
            Gain(*owner, amount * Amount(4), gainHp);
            Drain(*target, a3, r->kindWord[1] != 0, owner->id, (record->flags & 0x80) != 0);
        }
        // Only the machine with authority makes an enemy combat target react to the owner.
        if (target->team != owner->team && authority && IsUnitOrBuilding(*target)) target->ReactToAttacker(owner);
    }
    if (--hits < 1) active = 0;
}

// Kind 6 ---------------------------------------------------------------------

void CChannelSkill::AutoTarget(int32_t /*a*/, int32_t targetId, int32_t /*c*/) {
    // Deactivate runs while channelTarget still names the previous target, so that target's visual
    // is released before the new id replaces it.
    Deactivate();
    channelTarget = targetId;
    if (level < 1 || !owner || !record) return;
    auto* l = dynamic_cast<const CSkillLevelEffects*>(LevelRecord());
    CWorldObjectManager& m = Services().World();
    CWorldObject* target = m.GetObjectById(targetId);
    if (l && l->effectAResource) {
        l->effectAResource->AddRef();
        CLinkEffect* beam = g_pEffectManager->CreateLinkEffect(Services().Lookup(), owner->id, targetId,
                                                               l->effectAResource, owner->kind);
        // The owner updates and draws the beam with its other effects.
        if (beam) owner->ExtraEffects().push_back(beam);
        // visual holds the beam, or null when none was created, for Deactivate to release.
        visual = beam;
    }
    if (l && target) ShowOnUnit(*target, static_cast<int>(l->levelWord4), l->effectBResource, &visual2);
    PlayIfVisible(record->shootInfo.sound, *owner, owner->position);
    active = 1;
    castTimer = 0;
    tickTimer = 0;
    drainTimer = 0;
}

void CChannelSkill::Update(float elapsed) {
    AdvanceCooldown(elapsed);
    if (!active) return;
    CWorldObjectManager& m = Services().World();
    // The target is looked up by id on every update; a missing or dead one breaks the channel at
    // once.
    CWorldObject* target = m.GetObjectById(channelTarget);
    auto* r = dynamic_cast<CSkillRecord6*>(record);
    if (!owner || !r) return;
    castTimer += elapsed;
    tickTimer += elapsed;
    drainTimer += elapsed;
    bool broken = !target || !target->alive;
    // Drains and the break test run at most every 0.1 s.
    if (!broken && tickTimer > 0.1f) {
        tickTimer = 0;
        // Each drain period (amount5) ends the effects given to both ends. Then, if amount3 is
        // positive, it drains amount4 from the target and gives the owner amount3, or amount3
        // times amount4 when kindWord2 is set.
        if (drainTimer > Amount(5)) {
            EndGivenEffects(*owner);
            EndGivenEffects(*target);
            if (Amount(3) > 0) {
                Drain(*target, Amount(4), r->kindWord1 != 0, owner->id, 0);
                Gain(*owner, r->kindWord2 ? Amount(3) * Amount(4) : Amount(3), r->kindWord1 != 0);
            }
            drainTimer = 0;
        }
        // The gap runs from the owner to the target's edge: a distance of 8 with radius 1 at scale
        // 1.5 gives 6.5, which breaks the channel when amount1 is 6.5 or less.
        const float gap = DistanceXZ(owner->position, target->position) - target->bounds.radius * target->bounds.scale;
        // Besides the gap, the channel breaks when the target fails the filter, the owner cannot
        // move, cast or take orders, or the channel has run past amount2.
        broken = gap >= Amount(1) || !m.PassesFilter(*target, record->excludeMask1, 0, owner) ||
                 owner->conditions[COND_NO_MOVE] > 0 || owner->conditions[COND_NO_SKILLS] > 0 ||
                 owner->conditions[COND_NO_ORDERS] > 0 || castTimer > Amount(2) || !target->alive;
    }
    if (!broken) return;
    Stop();
    // After stopping, the machine with authority sends one unit stop command; orderRequested keeps
    // it from repeating.
    if (owner->HasLocalAuthority() && !owner->orderRequested) {
        SendCommand(Services(), UnitStopView{owner->id});
        owner->orderRequested = 1;
    }
}

void CChannelSkill::Stop() {
    CWorldObjectManager& m = Services().World();
    if (owner) EndGivenEffects(*owner);
    if (CWorldObject* t = m.GetObjectById(channelTarget)) EndGivenEffects(*t);
    Deactivate();
    active = 0;
    castTimer = 0;
    tickTimer = 0;
    drainTimer = kReady;
    targets.clear();
}

void CChannelSkill::Deactivate() {
    CWorldObjectManager& m = Services().World();
    ReleaseUnitVisual(owner, visual);
    // The target's visual is released on whatever channelTarget names now.
    ReleaseUnitVisual(m.GetObjectById(channelTarget), visual2);
}

// Kind 7 ---------------------------------------------------------------------

int CTeleportSkill::MayStart(const platform::Vec3& point, int32_t targetId) {
    // A running cast is always accepted; otherwise the base checks decide.
    return owner && dynamic_cast<CTeleportSkillRecord*>(record) &&
           (active || CSkillInstance::MayStart(point, targetId));
}

int CTeleportSkill::Start(const platform::Vec3& point, int32_t targetId) {
    auto* r = dynamic_cast<CTeleportSkillRecord*>(record);
    if (!owner || !r) return 0;
    // A second Start during a cast keeps the first destination.
    if (active) return 1;
    // destination is set before the base Start, so it changes even when that Start fails.
    destination = point;
    if (!CSkillInstance::Start(point, targetId)) return 0;
    // The departure shows on the caster until it lands.
    ShowOnUnit(*owner, static_cast<int>(r->departWord), r->departEffectResource, &visual);
    PlayIfVisible(r->departSoundResource, *owner, owner->position);
    return 1;
}

bool CTeleportSkill::FindDestination(const CTeleportSkillRecord& r, platform::Vec3* out) const {
    const float reach = Amount(3);
    // With no area name and a positive reach, the owner lands toward the chosen point. Example:
    // owner at (0,0,0), point at (30,0,40), reach 10: away is 50, so the point scales to (6,0,8)
    // before the open-cell search.
    if (r.teleportText.empty() && reach > 0) {
        platform::Vec3 to = destination;
        const float away = DistanceXZ(owner->position, to);
        if (away > reach) to = owner->position + (to - owner->position) * (reach / away);
        *out = OpenCellToward(Services().PathFinder().walkGrid(), to, owner->position);
        return true;
    }
    char base[16];
    // Without a name, the area is the team's base: team 0 looks for "Base1".
    std::snprintf(base, sizeof base, "Base%d", owner->team + 1);
    const std::string& name = r.teleportText.empty() ? std::string(base) : r.teleportText;
    CNamedArea* area = Services().Areas().Find(NameHash(name));
    CWorldObjectManager& m = Services().World();
    // An unknown area name means no landing, and AutoTarget sends nothing.
    if (!area) return false;
    const float radius = owner->bounds.radius * owner->bounds.scale;
    // Candidates are built for the owner's radius before the free point near the area's centre is
    // picked.
    m.BuildSpawnCandidates(radius);
    m.FindFreeSpawnPoint(area->centre, radius, 1, out);
    return true;
}

void CTeleportSkill::AutoTarget(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    auto* r = dynamic_cast<CTeleportSkillRecord*>(record);
    if (!owner || !r) return;
    // The arrival visual shows on the owner on every machine, even when no destination is found.
    if (r->arriveEffectResource)
        g_pEffectManager->AttachEffectsToUnit(owner, static_cast<int>(r->arriveWord), r->arriveEffectResource, nullptr,
                                              nullptr);
    platform::Vec3 to;
    if (FindDestination(*r, &to)) {
        // Only this machine searched (and drew) for the spot: every machine
        // moves the owner when the record comes back.
        if (owner->HasLocalAuthority())
            Services().Commands().Build(
                SkillActionView{.index = owner->id, .unitId = owner->id, .casterIndex = id, .point = to}, 1);
        // Every machine plays the arrival sound at the landing spot if the owner is visible.
        PlayIfVisible(r->arriveSoundResource, *owner, to);
    }
    // The cast ends: stealth clears, the departure visual goes and the skill stops.
    owner->stateFlags &= ~STATE_STEALTH;
    Deactivate();
    Stop();
}

void CTeleportSkill::Deactivate() { ReleaseUnitVisual(owner, visual); }
