/*
 * Registers a factory for each EFFECT kind with the world object manager and builds each kind's
 * behaviour on the CUnitEffect base. The manager constructs an effect in pooled storage; the
 * unit's effect list then calls Begin, Update each frame, the damage and attack hooks, and End.
 * Most kinds read their numbers from the current level's parameter words, either raw or read as
 * floats. Rolls and commands whose outcome every machine must share are made only on the machine
 * with local authority over the target and sent as game commands.
 */
#include "world/UnitEffectKinds.h"

#include <algorithm>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/Random.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "engine/effects/EffectManager.h"
#include "engine/render/ModelResource.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/SummonRecords.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

template <class T>
CUnitEffect* Make(void* storage) {
    // Placement new into the manager's pooled storage; no allocation happens here. The manager
    // supplies storage of the size registered beside this function, sizeof(T).
    return new (storage) T;
}

float P(const CUnitEffect& e, size_t i) {
    const CEffectParam* p = e.LevelParam();
    // Parameter word i of the current level, read as a float. A missing level or index gives 0;
    // for example, P(e, 5) on a level with three words is 0.
    return p && i < p->p.size() ? BitsFloat(p->p[i]) : 0.0f;
}

uint32_t Word(const CUnitEffect& e, size_t i) {
    const CEffectParam* p = e.LevelParam();
    // The same word taken raw, 0 when missing.
    return p && i < p->p.size() ? p->p[i] : 0u;
}

CCombatObject* Combat(CWorldObject* o) {
    // Null for a missing object or one that is not a combat object.
    return o && o->IsCombatObject() ? static_cast<CCombatObject*>(o) : nullptr;
}

void SendFollowerAction(uint32_t action, const CUnitEffect& e, int32_t other) {
    if (e.target && e.record)
        e.Services().Commands().Build(FollowerActionView{.action = action,
                                                         .unitId = e.target->id,
                                                         .value1 = static_cast<uint32_t>(other) & 0xFFFFu,
                                                         .value2 = e.record->id},
                                      1);
}

}  // namespace

void RegisterUnitEffectKinds(CWorldObjectManager& m) {
    // Kinds that share a class share one factory. Kinds 12, 19 and 22, and any above 23, get no
    // factory from this function.
    m.SetEffectFactory(0, &Make<CStatEffect>, sizeof(CStatEffect));
    for (int32_t kind : {1, 2, 4, 6}) m.SetEffectFactory(kind, &Make<CDamageEffect>, sizeof(CDamageEffect));
    m.SetEffectFactory(5, &Make<CRegenerationEffect>, sizeof(CRegenerationEffect));
    m.SetEffectFactory(7, &Make<CLockEffect>, sizeof(CLockEffect));
    m.SetEffectFactory(9, &Make<CConditionEffect>, sizeof(CConditionEffect));
    for (int32_t kind : {13, 23}) m.SetEffectFactory(kind, &Make<COrderFlagEffect>, sizeof(COrderFlagEffect));
    m.SetEffectFactory(20, &Make<CShieldEffect>, sizeof(CShieldEffect));
    for (int32_t kind : {8, 10}) m.SetEffectFactory(kind, &Make<CVeilEffect>, sizeof(CVeilEffect));
    m.SetEffectFactory(14, &Make<CMultiTargetEffect>, sizeof(CMultiTargetEffect));
    m.SetEffectFactory(21, &Make<CDoomEffect>, sizeof(CDoomEffect));
    m.SetEffectFactory(3, &Make<CReflectEffect>, sizeof(CReflectEffect));
    m.SetEffectFactory(16, &Make<CGuardEffect>, sizeof(CGuardEffect));
    m.SetEffectFactory(11, &Make<CTransformEffect>, sizeof(CTransformEffect));
    m.SetEffectFactory(17, &Make<CRecallEffect>, sizeof(CRecallEffect));
    for (int32_t kind : {15, 18})
        m.SetEffectFactory(kind, &Make<CLevelCheckedEffect>, sizeof(CLevelCheckedEffect));
}

// Kind 0 -----------------------------------------------------------------------

int CStatEffect::Begin() {
    // Returning 0 makes the manager free the effect.
    if (!target || !target->IsCombatObject()) return 0;
    auto* p = dynamic_cast<const CEffectParamStats*>(LevelParam());
    CWorldObjectManager& m = Services().World();
    if (p && target->IsUnit()) {
        StatBlock flat{}, fraction{};
        fraction.fill(1);
        // Block A is applied against a zero block and block B against a block of ones. The final 1
        // applies them, and End passes 0 with the blocks it reads then. The two cancel only if the
        // level is the same at End as at Begin.
        m.ApplyStatBonus(static_cast<CUnit*>(target), p->statBlockA, flat, 1);
        m.ApplyStatBonus(static_cast<CUnit*>(target), p->statBlockB, fraction, 1);
    }
    return 1;
}

void CStatEffect::End() {
    auto* p = dynamic_cast<const CEffectParamStats*>(LevelParam());
    CWorldObjectManager& m = Services().World();
    // A target that is not a unit got nothing at Begin, so there is nothing to take back.
    if (!p || !target || !target->IsUnit()) return;
    StatBlock flat{}, fraction{};
    fraction.fill(1);
    m.ApplyStatBonus(static_cast<CUnit*>(target), p->statBlockA, flat, 0);
    m.ApplyStatBonus(static_cast<CUnit*>(target), p->statBlockB, fraction, 0);
}

// Kinds 1, 2, 4, 6 --------------------------------------------------------------

void CDamageEffect::OnDealDamage(int outgoing, float* amount, int32_t* type, CWorldObject* other) {
    // Type 1 damage is left as it is.
    if (!amount || !type || *type == 1 || !target || !record) return;
    const uint32_t kind = Kind();
    // Word 3 set makes P1 a multiplier; clear, it is a flat amount.
    const bool fraction = Word(*this, 3) != 0;
    auto* withChildren = dynamic_cast<const CEffectRecordWithChildren*>(record);
    const bool children = withChildren && !withChildren->children.empty();
    const int32_t otherId = other ? other->id : -1;
    if (outgoing) {
        if (kind == 2 || kind == 6) {
            // The attacker's machine alone rolls, so that every machine sees one outcome.
            CWorldObjectManager& m = Services().World();
            // The other object passes when the manager's target check with the filter in word 4
            // returns a negative value.
            const bool passes = other && m.GetTargetFailure(*other, Word(*this, 4), 0, target) < 0;
            if (target->HasLocalAuthority() && passes && RollPercent(Services().Random(), P(*this, 2))) {
                // Take P1 = 0.5 and a hit of 100. With word 3 set, kind 2 gives 150, and kind 6
                // gives 50 and sets type 2 unless the type is 5. With word 3 clear, both kinds add
                // 0.5.
                if (!fraction) {
                    *amount += P(*this, 1);
                } else if (kind == 6) {
                    *amount *= P(*this, 1);
                    if (*type != 5) *type = 2;
                } else {
                    *amount *= 1.0f + P(*this, 1);
                }
                if (kind == 2 && children) SendFollowerAction(0, *this, otherId);
                PlayEndVisual();
            }
        }
        // For each of the four kinds, every outgoing hit on the authoritative machine sends
        // follower action 1, whether or not a roll happened or passed.
        if (target->HasLocalAuthority()) SendFollowerAction(1, *this, 0xFFFF);
        return;
    }
    if (kind != 1) return;
    *amount = fraction ? *amount * (1.0f - P(*this, 1)) : *amount - P(*this, 1);
    // The reduction runs on every machine; only the commands come from the authoritative one.
    if (!target->HasLocalAuthority()) return;
    if (children) SendFollowerAction(0, *this, otherId);
    SendFollowerAction(1, *this, 0xFFFF);
}

void CDamageEffect::OnTakeDamage(float amount, int32_t sourceId, int32_t flag) {
    if (Kind() != 4 || !flag || !target) return;
    CWorldObjectManager& m = Services().World();
    CWorldObject* other = m.GetObjectById(sourceId);
    // Damage from a building never heals.
    if (other && (other->stateFlags & STATE_BUILDING)) return;
    // With word 3 set and P1 = 0.1, a hit of 200 heals 20; clear, it heals P1 flat.
    const float heal = Word(*this, 3) ? amount * P(*this, 1) : P(*this, 1);
    // The heal is passed as negative damage of type 3, as the regeneration ticks do.
    target->TakeDamage(-heal, target->id, 3, 0, 0);
    // Counts how often the heal has fired.
    ++extra;
    PlayEndVisual();
}

// Kind 5 -------------------------------------------------------------------------

int CRegenerationEffect::Begin() {
    auto* p = dynamic_cast<const CEffectParamOverTime*>(LevelParam());
    if (!p || !target) return 0;
    // No interval or no duration: a draught taken at once. Its one tick is
    // given and the effect does not stay; its start visual is only flashed,
    // as nothing would be left to take it off (the record's check allows such
    // a level only a start visual that ends by itself).
    if (p->Interval() <= 0 || p->duration <= 0) {
        FlashStartVisual();
        Tick();
        return 0;
    }
    // A lasting effect also ticks once at Begin. With duration 5, interval 1 and a dt of 1, it
    // ticks at Begin and at elapsed 1 to 4: five ticks. The update that reaches 5 ends it before
    // it can tick.
    Tick();
    return 1;
}

int CRegenerationEffect::Update(float dt) {
    auto* p = dynamic_cast<const CEffectParamOverTime*>(LevelParam());
    if (!p || !target) return 0;
    if (elapsed == kEnded) return 0;
    elapsed += dt;
    // With record flag bit 0 set the duration is ignored, and only kEnded stops the effect.
    if (elapsed >= p->duration && !(record->flags & 1)) return 0;
    tickTimer += dt;
    if (tickTimer >= p->Interval()) {
        // Several intervals in one frame give several ticks, and the reset drops the remainder.
        // With interval 1, a tickTimer of 2.5 gives two ticks and loses the 0.5.
        const int ticks = static_cast<int>(tickTimer / p->Interval());
        tickTimer = 0;
        for (int i = 0; i < ticks; ++i) Tick();
    }
    return 1;
}

void CRegenerationEffect::Tick() {
    const bool toMana = Word(*this, 1) != 0;
    float amount = P(*this, 2);
    // Word 3 scales P2 by the target's stat 6 when the amount goes to mana, or by stat 5
    // otherwise.
    if (Word(*this, 3)) amount *= target->GetStat(toMana ? 6 : 5);
    const float before = toMana ? target->mana : target->hitPoints;
    if (toMana)
        target->ConsumeMana(-amount);
    else
        target->TakeDamage(-amount, sourceId, 3, 0, 0);
    // The change is measured on the pool itself rather than taken from amount, so the share
    // follows what the target actually gained or lost.
    const float change = (toMana ? target->mana : target->hitPoints) - before;
    const float factor = P(*this, 5);
    // No share is passed when P5 is 0 or the change is under one point; a change of 0.8, for
    // example, passes nothing.
    if (factor == 0 || std::fabs(change) < 1.0f) return;
    CWorldObjectManager& m = Services().World();
    // Word 6 sends the share to the object named by sourceId rather than to the target, and word 7
    // sends it to mana rather than hit points. A change of 20 with P5 = 0.5 passes 10.
    CWorldObject* to = Word(*this, 6) ? (m.GetObjectById(sourceId)) : target;
    if (!to) return;
    const float share = change * factor;
    if (Word(*this, 7))
        to->ConsumeMana(-share);
    else
        to->TakeDamage(-share, sourceId, 3, 0, 0);
}

void CRegenerationEffect::OnTakeDamage(float amount, int32_t /*sourceId*/, int32_t /*flag*/) {
    // With word 8 set, any nonzero damage ends the effect at its next update.
    if (amount != 0 && Word(*this, 8)) elapsed = kEnded;
}

// Kind 17 -------------------------------------------------------------------------

int CRecallEffect::Begin() {
    if (level < 0 || !target || !record) return 0;
    CWorldObjectManager& m = Services().World();
    // Only the authoritative machine sends the summon request. The effect still begins on the
    // others.
    if (target->HasLocalAuthority())
        Services().Commands().Build(SummonView{.level = static_cast<uint8_t>(level),
                                               .casterSlot = static_cast<uint8_t>(m.localSlot),
                                               .casterId = sourceId,
                                               .point = target->position,
                                               .targetId = target->id,
                                               .effectRecordId = record->id,
                                               .newObjectId = kSummonRequest},
                                    1);
    return 1;
}

// Kinds 7, 9, 13, 23, 20 ---------------------------------------------------------------

int CLockEffect::Begin() {
    CCombatObject* c = Combat(target);
    // Begin refuses targets that are not combat objects, so End's check only guards a missing
    // target.
    if (!c) return 0;
    c->AddCondition(COND_LOCKED);
    return 1;
}

void CLockEffect::End() {
    if (CCombatObject* c = Combat(target)) c->RemoveCondition(COND_LOCKED);
}

int CConditionEffect::Begin() {
    CCombatObject* c = Combat(target);
    if (!c) return 0;
    // Word 1 is read again at End, so the same conditions are removed only if the level is
    // unchanged.
    c->AddConditions(Word(*this, 1));
    return 1;
}

void CConditionEffect::End() {
    if (CCombatObject* c = Combat(target)) c->RemoveConditions(Word(*this, 1));
}

// Only kinds 13 and 23 are registered for this class, so every other value means kind 23.
uint32_t COrderFlagEffect::Flag() const { return Kind() == 13 ? CTRL_HELD : CTRL_ORDERS_LOCKED; }

int COrderFlagEffect::Begin() {
    if (level < 0 || !target) return 0;
    // Kind 13 needs a combat object; kind 23 needs a living target.
    if (Kind() == 13 && !target->IsCombatObject()) return 0;
    if (Kind() == 23 && !target->alive) return 0;
    target->controlFlags |= Flag();
    return 1;
}

void COrderFlagEffect::End() {
    if (target) target->controlFlags &= ~Flag();
}

void CShieldEffect::ModifyIncomingDamage(float* amount) {
    // With P1 = 0.3 a hit of 100 becomes 70. A P1 above 1 gives 0 instead of a negative value.
    if (amount) *amount = std::max(*amount * (1.0f - P(*this, 1)), 0.0f);
}

// Kinds 8 and 10 -------------------------------------------------------------------

int CVeilEffect::Begin() {
    if (!target || !target->IsCombatObject()) return 0;
    if (Kind() == 10) {
        target->stateFlags |= STATE_MANA_BURN;
    } else {
        target->stateFlags |= STATE_HIDDEN;
        target->controlFlags |= CTRL_HIDDEN;
        target->SetAlpha(kHiddenAlpha);
    }
    return 1;
}

int CVeilEffect::Update(float dt) {
    if (Kind() == 10 && target && elapsed != kEnded) {
        const float burn = P(*this, 1);
        if (burn > 0) {
            target->ConsumeMana(burn * dt);
            // Once mana falls below one second's burn, elapsed jumps to the duration, and the base
            // update ends the effect if that duration is positive. A burn of 5 with 4 mana left
            // ends it.
            if (target->mana < burn) elapsed = std::max(elapsed, Duration());
        }
    }
    return CUnitEffect::Update(dt);
}

void CVeilEffect::End() {
    if (!target) return;
    if (Kind() == 10) {
        target->stateFlags &= ~STATE_MANA_BURN;
        return;
    }
    target->stateFlags &= ~STATE_HIDDEN;
    target->controlFlags &= ~CTRL_HIDDEN;
    target->SetAlpha(1.0f);
}

void CVeilEffect::OnDealDamage(int outgoing, float* amount, int32_t* type, CWorldObject* other) {
    // Only kind 8 acts, on its bearer's outgoing type 5 hits against objects that are not
    // buildings.
    if (Kind() != 8 || !outgoing || !amount || !type || *type != 5 || !other || !target) return;
    if (other->flags & WO_BUILDING) return;
    const float bonus = P(*this, 4);
    // A positive P4 adds to the hit; otherwise the hit's type becomes 0.
    if (bonus > 0)
        *amount += bonus;
    else
        *type = 0;
    if (Word(*this, 3) && target->HasLocalAuthority())
        Services().Commands().Build(GameEventView{.kind = 2, .value1 = target->id, .value2 = -1}, 1);
}

void CVeilEffect::Refresh(int32_t /*value*/) {
    // With word 3 set, a kind 8 effect refreshed this way ends at its next update.
    if (Kind() == 8 && Word(*this, 3)) elapsed = std::max(elapsed, Duration());
}

// Kind 14 --------------------------------------------------------------------------

void CMultiTargetEffect::OnAttackTargets(int32_t victimId) {
    CWorldObjectManager& m = Services().World();
    CCombatObject* unit = Combat(target);
    CWorldObject* victim = m.GetObjectById(victimId);
    // Only the authoritative machine picks targets; the list travels as a command.
    if (!unit || !victim || !unit->HasLocalAuthority()) return;
    std::vector<CWorldObject*> around;
    // The search is centred on the victim, with a radius of the unit's attack range times its
    // scale.
    const float reach = unit->attackRange * unit->bounds.scale;
    m.QueryRange(victim->position, reach, 0, 0, unit, around);
    std::vector<int32_t> ids;
    for (CWorldObject* o : around) {
        // The cap is the smaller of kMaxTargets and word 2, and word 2 counts as at least 1. A
        // word 2 of 0 still takes one target.
        if (ids.size() >= std::min<size_t>(kMaxTargets, static_cast<size_t>(std::max(Word(*this, 2), 1u))))
            break;
        // Skips the unit itself and any dead, non-combat or friendly object.
        if (o == unit || !o->alive || !o->IsCombatObject() || unit->IsFriendlyTeam(*o)) continue;
        if (!CCombatObject::CanTarget(o, *unit, 0)) continue;
        ids.push_back(o->id);
    }
    UnitTargetListView list;
    // The count is clamped again to the list's capacity, so copy_n never writes past ids.
    list.count = static_cast<uint8_t>(std::min<size_t>(ids.size(), kTargetListIds));
    // Word 1 travels with the list and decides in OnAttackHit whether it strikes.
    list.value = static_cast<uint8_t>(Word(*this, 1));
    std::copy_n(ids.begin(), list.count, list.ids.begin());
    list.unitId = unit->id;
    SendCommand(Services(), list);
}

void CMultiTargetEffect::OnAttackHit(int32_t victimId, int32_t /*b*/) {
    // The value travelled with the list, so every machine strikes alike.
    if (CCombatObject* unit = Combat(target); unit && unit->targetListValue == 1) unit->StrikeTargetList(victimId);
}

// Kind 21 --------------------------------------------------------------------------

int CDoomEffect::Update(float dt) {
    const int running = CUnitEffect::Update(dt);
    // The event is sent only if the target is still alive when the effect stops. A stop through
    // kEnded sends it too.
    if (!running && target && target->alive && target->HasLocalAuthority())
        Services().Commands().Build(GameEventView{.kind = 5, .value1 = target->id, .value2 = -1}, 1);
    return running;
}

// Kind 3 -----------------------------------------------------------------------

void CReflectEffect::OnTakeDamage(float amount, int32_t sourceId, int32_t took) {
    auto* param = dynamic_cast<const CEffectParamReflect*>(LevelParam());
    CWorldObjectManager& m = Services().World();
    CWorldObject* source = m.GetObjectById(sourceId);
    // A hit its bearer dealt is not one to throw back at its victim.
    if (!took || !param || !target || amount <= 0 || !source || source == target || !target->HasLocalAuthority())
        return;
    if (!RollPercent(Services().Random(), param->ReflectChance())) return;
    // With P2 = 0.25, a hit of 80 throws back 20; a P2 of 0 or less throws back the full 80.
    const float share = P(*this, 2);
    Services().Commands().Build(
        HpChangeView{
            .kind = 3, .targetId = sourceId, .sourceId = target->id, .amount = share > 0 ? amount * share : amount},
        1);
    FlashStartVisual();
}

void CReflectEffect::End() {}

// Kind 16 ----------------------------------------------------------------------

int CGuardEffect::Begin() {
    CCombatObject* c = Combat(target);
    if (!c) return 0;
    // Each guard raises the untargetable count by one directly, and End takes it back through
    // RemoveCondition.
    ++c->conditions[COND_UNTARGETABLE];
    return 1;
}

void CGuardEffect::End() {
    if (CCombatObject* c = Combat(target)) c->RemoveCondition(COND_UNTARGETABLE);
}

// Kind 11 ----------------------------------------------------------------------

CTransformEffect* CTransformEffect::Other() const {
    if (!target) return nullptr;
    // Another kind 11 effect on the same target, if there is one.
    for (CUnitEffect* e : target->effects)
        if (e != this && e->Kind() == 11) return static_cast<CTransformEffect*>(e);
    return nullptr;
}

void CTransformEffect::Drop(CModelResource*& model) {
    if (model) g_pResourceManager->ReleaseResource(model);
    // Nulling the pointer makes the destructor's second Drop do nothing after End.
    model = nullptr;
}

CTransformEffect::~CTransformEffect() {
    Drop(savedModel);
    Drop(boundModel);
}

int CTransformEffect::Begin() {
    if (!target || !target->alive) return 0;
    CTransformEffect* other = Other();
    // Under an earlier transformation, that effect's saved model and scale are taken over, so the
    // original look is kept. Each effect holds its own reference through AddRef.
    savedModel = other ? other->savedModel : target->GetModel();
    savedScale = other ? other->savedScale : target->bounds.scale;
    if (savedModel) savedModel->AddRef();
    // The counter drops once, in EndTransition.
    ++target->transformations;
    auto* param = dynamic_cast<const CEffectParamNamed*>(LevelParam());
    CGameDataRecord* unit = param ? param->target : nullptr;
    CResource* model = unit ? unit->modelResource : nullptr;
    // Only a model resource is bound; otherwise the target keeps its current model.
    if (model && model->Type() == RES_MODEL) {
        boundModel = static_cast<CModelResource*>(model);
        boundModel->AddRef();
        target->SetModel(boundModel);
    }
    // A P1 of 0 or less keeps the saved scale.
    targetScale = P(*this, 1) > 0 ? P(*this, 1) : savedScale;
    const ModelAction* action =
        boundModel ? boundModel->FindAction(NameHash(kTransformAction), nullptr) : nullptr;
    // The transform action's length paces the change. Going from scale 1 to 2 over 0.5 seconds
    // gives a rate of 2 per second.
    transitionLeft = action ? action->endTime - action->startTime : 0;
    if (transitionLeft > 0) {
        rate = (targetScale - target->bounds.scale) / transitionLeft;
    } else {
        // Without that action, the scale jumps at once and the counter drops right away.
        EndTransition();
    }
    return 1;
}

int CTransformEffect::Update(float dt) {
    if (target && transitionLeft > 0) {
        transitionLeft -= dt;
        float scale = target->bounds.scale + rate * dt;
        // Never past the level's scale.
        if ((rate > 0 && scale > targetScale) || (rate < 0 && scale < targetScale)) scale = targetScale;
        target->bounds.scale = scale;
        if (transitionLeft <= 0) EndTransition();
    }
    return CUnitEffect::Update(dt);
}

void CTransformEffect::EndTransition() {
    transitionLeft = 0;
    if (!target) return;
    target->bounds.scale = targetScale;
    // The guard keeps the counter from going below zero.
    if (target->transformations > 0) --target->transformations;
}

void CTransformEffect::End() {
    // Ending during the transition still finishes it, so the counter drops.
    if (target && transitionLeft > 0) EndTransition();
    // The saved look comes back only when no other transformation remains; otherwise that one
    // keeps the target changed.
    if (target && !Other()) {
        target->SetModel(savedModel);
        target->bounds.scale = savedScale;
    }
    Drop(boundModel);
    Drop(savedModel);
}
