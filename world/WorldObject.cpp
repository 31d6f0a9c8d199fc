/*
 * Damage, healing, mana, visibility, random drops and the effect list of a world object, with the
 * shared damage helpers. Hits are weighed the same way on every machine. The machine with
 * authority decides critical and lethal outcomes and sends them as HP-change and kill commands
 * through SendHitOutcome, and the object dies only when those commands come back. Update runs
 * UpdateVisibility every step and handles a death exactly once, through deadFlag, which Die sets.
 * Effects live in a list. Ending an effect only marks it with kEnded, and UpdateEffects is what
 * ends it, removes it and returns it to the manager's pool.
 */
#include "world/WorldObject.h"

#include <algorithm>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/Random.h"
#include "engine/render/ModelResource.h"
#include "engine/sound/SoundEffect.h"
#include "platform/CrtRandom.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/GameDataRegistry.h"
#include "world/SightGrid.h"
#include "world/SpatialTree.h"
#include "world/UnitActions.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

// Scene flags the visibility step sets while an object is out of the local
// view. WO_OUT_OF_PICKS keeps an unseen object out of the cursor's picks; some
// objects carry it for good (passable decorations, units of UF_UNMARKED).
constexpr uint32_t kOutOfSight = 0x40000040u;
// The random part of every damage roll: r in [0, 1].
float DamageRoll(platform::CCrtRandom& random, float power) {
    // r is one draw scaled into [0, 1]; each call advances the match generator once.
    float r = static_cast<float>(random.Next()) / static_cast<float>(platform::kCrtRandMax);
    // The result runs from 8 to 12 percent of power. For power 100 it is 8 + r × 4, anywhere from
    // 8 to 12.
    return power * 0.08f + r * (power * 0.12f - power * 0.08f);
}

}  // namespace

// For stat 300 this gives 20 percent, and for stat 700 the 60 is capped to 50. The result is not
// clamped from below.
float CriticalChance(float attackerStat2) { return std::min((attackerStat2 - 100.0f) * 0.1f, 50.0f); }

// The armour clamp applies only to the fixed part, so the random part is always added. For power
// 100, factor 0.3 and armour 50, the fixed part is 0 and the result is 8 to 12.
float BaseDamage(platform::CCrtRandom& random, float power, float factor, float armour) {
    return std::max(0.0f, power * factor - armour) + DamageRoll(random, power);
}

void SendHitOutcome(CWorldObject& target, CWorldObject* attacker, int32_t kind, float amount, bool lethal) {
    // -1 stands for a hit with no known attacker, in both records.
    int32_t attackerId = attacker ? attacker->id : -1;
    // The HP change is always sent. The kill record follows it only for a lethal hit.
    target.Services().Commands().Build(
        HpChangeView{
            .kind = static_cast<uint8_t>(kind), .targetId = target.id, .sourceId = attackerId, .amount = amount},
        1);
    if (lethal) target.Services().Commands().Build(UnitKilledView{.victimId = target.id, .killerId = attackerId}, 1);
}

// Nothing is shown on an object that is going.
CWorldObject::~CWorldObject() { EndAllEffects(false); }

bool CWorldObject::HasLocalAuthority() const { return Services().World().HasLocalAuthority(*this); }

void CWorldObject::SetOwner(int32_t newOwner) {
    owner = newOwner;
    // An owner outside 0–37 is stored as it is, and the team stays unchanged.
    if (newOwner >= 0 && newOwner < kOwnerCount) team = Services().World().ownerTeam[newOwner];
}

int CWorldObject::Update(float dt) {
    // Visibility runs before the death step, so a body that is not seen is dimmed even on the
    // frame it stops.
    UpdateVisibility();
    if (finished) {
        // deadFlag is cleared here, so freezing and the drop roll happen once per death. An item
        // never rolls.
        if (deadFlag) {
            flags |= SO_FROZEN;
            deadFlag = 0;
            if (!(flags & WO_ITEM)) RollRandomEvent();
        } else if (alive) {
            // A body that fell by its death order stays down until the order moves on.
            SetAction(nullptr, 1, 0);
        }
    }
    // The base update's return value is passed on unchanged; 0 asks the manager to destroy the
    // object.
    return CGameObject::Update(dt);
}

void CWorldObject::UpdateVisibility() {
    CWorldObjectManager& m = Services().World();
    CSightGrid* grid = m.sightGrid;
    int32_t viewer = m.sightLayer;
    // The step takes back only the pick bit it set itself: an object that
    // carries it for good keeps it when seen.
    auto inSight = [this] {
        flags &= ~kOutOfSight;
        if (m_unseenOutOfPicks) flags &= ~WO_OUT_OF_PICKS;
        m_unseenOutOfPicks = false;
    };
    // Without fog of war or a sight grid, the object is fully shown and marked seen for the local
    // viewer. The viewer is marked only when its layer index is in range.
    if (!m.fogOfWar || !grid) {
        inSight();
        if (viewer >= 0 && viewer < kPlayerSlots) seen[viewer] = 1;
        SetColorScale(1, 1, 1);
        return;
    }
    // The pick bit is remembered as set by this step only if it was clear beforehand. A bit the
    // object carries for good is therefore never taken back by inSight.
    if (!(flags & WO_OUT_OF_PICKS)) m_unseenOutOfPicks = true;
    // The object is first assumed unseen; the answer below decides whether to take the bits back.
    flags |= kOutOfSight | WO_OUT_OF_PICKS;
    const bool everyLayerDraws = m.gameMode == GameMode::Replay || m.gameMode == GameMode::Observer;
    // A flyer that does not shoot gets only the viewer's layer updated. Its other layers keep
    // whatever seen value they had.
    const bool hiddenFlyer = (unitFlags & UF_FLYING) && !(unitFlags & UF_RANGED);
    // Every layer is asked of the same square: one pass over it answers them all.
    const CSightGrid::SquareSight sight = grid->SeenAround(position, bounds.radius * bounds.scale);
    uint32_t drawnLayers = 0;
    for (int32_t layer = 0; layer < kPlayerSlots; ++layer) {
        // Inactive layers are skipped, so their seen entries are not refreshed.
        if (!grid->IsLayerActive(layer) || (hiddenFlyer && layer != viewer)) continue;
        seen[layer] = (sight.lit >> layer) & 1u;
        // Replay and observer modes draw from every active layer; otherwise only the viewer's
        // layer is drawn.
        if (layer == viewer || everyLayerDraws) drawnLayers |= 1u << layer;
    }
    // An answer of 1 means seen and shows the object at full colour, a negative answer draws it
    // black, and any other answer dims it to 0.2.
    const int32_t drawnAnswer = sight.Answer(drawnLayers);
    const bool drawnSeen = drawnAnswer == 1;
    if (drawnSeen) {
        inSight();
        SetColorScale(1, 1, 1);
    } else if (drawnAnswer < 0) {
        SetColorScale(0, 0, 0);
    } else {
        SetColorScale(0.2f, 0.2f, 0.2f);
        // An always-shown object stays drawn, dimmed, while unseen.
        if (unitFlags & UF_ALWAYS_SHOWN) flags &= ~SO_HIDDEN;
    }
}

void CWorldObject::UpdateHealthBar(float dt) {
    healthBarTimer += dt;
    // The test is written negated so that the bar updates only once more than 0.2 s have built up.
    // The timer then restarts at 0 and drops the excess.
    if (!(healthBarTimer > 0.2f)) return;
    float maximum = GetStat(STAT_MAX_HP);
    // A maximum of 0 or below counts as empty, so the bar shows red.
    float r = maximum > 0 ? hitPoints / maximum : 0.0f;
    // Red stays at 1 while green climbs up to ratio 0.7; above that green stays at 1 and red
    // falls. At ratio 0.5 the colour is (1, 1, 0), and at 0.9 it is (0.2, 1, 0).
    healthBarColor = r <= 0.7f ? platform::Vec4(1, 2 * r, 0, 1) : platform::Vec4(2 * (1 - r), 1, 0, 1);
    healthBarTimer = 0;
}

void CWorldObject::AddRandomEvent(int32_t a, int32_t b, int32_t c) { randomEvents.push_back({{a, b, c}}); }

void CWorldObject::RollRandomEvent() {
    CWorldObjectManager& m = Services().World();
    if (randomEvents.empty()) return;
    // In an online match only the host rolls; the drop reaches every machine as a create command.
    if (m.online && !m.host) return;
    if (!HasLocalAuthority() || !RollPercent(Services().Random(), static_cast<float>(eventChance))) return;
    // The drop id counter wraps within kDropIdBase to kSpawnIdBase − 1. A value out of range
    // restarts it, so the next id is kDropIdBase.
    if (m.eventCounter < CWorldObjectManager::kDropIdBase ||
        m.eventCounter >= static_cast<int32_t>(CWorldObjectManager::kSpawnIdBase) - 1)
        m.eventCounter = CWorldObjectManager::kDropIdBase - 1;
    ++m.eventCounter;
    // A second draw, after the percent roll, picks the entry: Next() modulo the number of entries.
    const RandomEvent& e = randomEvents[static_cast<size_t>(Services().Random().Next()) % randomEvents.size()];
    Services().Commands().Build(CreateObjectView{.value = e.values[0],
                                                 .recordId = static_cast<uint32_t>(e.values[1]),
                                                 .point = position,
                                                 .objectId = static_cast<uint32_t>(m.eventCounter)},
                                1);
}

void CWorldObject::TeleportTo(const Vec3& p) {
    // The footprint is cleared at the old place before the move and stamped at the new one. In the
    // other order the old cells would stay marked.
    VacateGrid(1);
    position = p;
    flags |= WO_MOVED;
    RebuildTransform();
    // The spatial tree is updated only for an object already placed in it.
    if (treeLeaves[0] >= 0) Services().Tree().Move(this);
    OccupyGrid(1);
}

void CWorldObject::PlayHitSound(const CWorldObject& attacker) {
    if (!attacker.record || !record) return;
    // The sound is looked up by the attacker's row and the target's column, before any visibility
    // check.
    CResource* sound = g_pGameDataRegistry->PreloadTable().HitSound(attacker.record->hitRow, record->hitColumn);
    auto* effect = dynamic_cast<CSoundEffect*>(sound);
    if (!effect || (flags & SO_HIDDEN) || !IsVisible()) return;
    float rgba[4];
    GetColor(rgba);
    // A fully transparent object makes no sound, even when it counts as visible.
    if (!(rgba[3] > 0)) return;
    const float at[3] = {position.x, position.y, position.z};
    effect->PlayAt(at, false);
}

void CWorldObject::TakeDamage(float amount, int32_t attackerId, int32_t kind, int apply, int mayCrit) {
    // A negative amount heals. A zero amount, a non-combat object or a dead object changes
    // nothing.
    if (amount == 0 || !IsCombatObject() || !alive) return;
    CWorldObjectManager& m = Services().World();
    const bool authority = HasLocalAuthority();
    CWorldObject* attacker = m.GetObjectById(attackerId);
    const bool combatAttacker = attacker && attacker->IsCombatObject();
    // Small hits are applied by every machine on its own, so every machine
    // weighs them alike: the bearer's shields and the team scaling read only
    // synced state. The reaction and the critical roll stay with the machine
    // that rules the object: their outcome travels as records.
    if (combatAttacker) {
        // Only damage passes through the bearer's effects; healing skips them.
        if (amount > 0)
            for (CUnitEffect* e : effects) e->ModifyIncomingDamage(&amount);
        if (m.damageScaling == 1 && attacker->team == 1 && kind == 3) amount = m.GetTeamDamageScale(amount, -1);
    }
    if (combatAttacker && authority) {
        if (owner == kOwnerHostileNeutral) ReactToAttacker(attacker);
        // A positive hit on an untargetable object cannot crit; healing it can. A crit turns the
        // kind into 7 and raises the amount by half.
        if (mayCrit && (!IsUntargetable() || amount < 0) &&
            RollPercent(Services().Random(), CriticalChance(attacker->GetStat(STAT_INTELLIGENCE)))) {
            kind = 7;
            amount *= 1.5f;
        }
    }
    // An untargetable object ignores damage here, after the crit roll, but still takes healing.
    if (amount > 0 && IsUntargetable()) return;
    if (apply) {
        const bool lethal = hitPoints - amount < 1.0f;
        // Critical-capable, lethal and large hits (100 or more either way, heals included) are not
        // applied locally. The authority machine sends them, and other machines return and wait
        // for the commands.
        if (mayCrit || lethal || std::fabs(amount) >= 100.0f) {
            // The outcome comes back to every machine as commands, the
            // death too: a kill already sent is not sent again.
            if (!authority || killSent) return;
            if (lethal) killSent = 1;
            SendHitOutcome(*this, attacker, kind, amount, lethal);
            // The reward is granted only on the machine that sent the kill.
            if (lethal) GrantKillReward(attackerId);
            return;
        }
    }
    // A local hit never takes HP below 1, or below the current HP if that is already under 1: HP
    // 50 hit for 60 ends at 1. A heal is capped at the maximum HP, or at the current HP if that is
    // higher: HP 90 with maximum 100 healed by 30 ends at 100.
    if (amount > 0)
        hitPoints = std::max(hitPoints - amount, std::min(hitPoints, 1.0f));
    else
        hitPoints = std::min(hitPoints - amount, std::max(hitPoints, GetStat(STAT_MAX_HP)));
}

void CWorldObject::ConsumeMana(float amount) {
    if (amount == 0 || !IsCombatObject() || !alive) return;
    // Mana is clamped to 0 up to the maximum, with a negative maximum read as 0. Mana 20 spending
    // 30 gives 0, and a negative amount restores mana.
    mana = std::min(std::max(mana - amount, 0.0f), std::max(GetStat(STAT_MAX_MANA), 0.0f));
}

float CWorldObject::RollDamage(CWorldObject* attacker, int32_t kind) {
    if (!attacker) return 0;
    // Kind 4 scales the attack by splashFactor, and armour is not subtracted here. With attack 100
    // it gives 38 to 42 with the default 0.3, and 108 to 112 for any other kind.
    return BaseDamage(Services().Random(), attacker->GetStat(STAT_ATTACK), kind == 4 ? splashFactor : 1.0f, 0.0f);
}

void CWorldObject::ReceiveAttack(CWorldObject* attacker, int32_t kind) {
    if (!attacker) return;
    // The sound plays on every machine, before the authority check.
    PlayHitSound(*attacker);
    if (!HasLocalAuthority() || !alive || killSent) return;
    if (attacker->IsCombatObject() && (static_cast<CCombatObject*>(attacker)->combatFlags & COMBAT_NO_DAMAGE)) return;
    if (IsUntargetable()) return;
    // This path bypasses TakeDamage, so the bearer's effects, team scaling and crits do not apply
    // to it.
    float damage = RollDamage(attacker, kind);
    const bool lethal = hitPoints - damage < 1.0f;
    // The object dies when the kill record comes back, on every machine alike.
    if (lethal) killSent = 1;
    SendHitOutcome(*this, attacker, kind, damage, lethal);
}

void CWorldObject::Die() {
    hitPoints = 0;
    // The death action is set to play once, and the Update that follows handles deadFlag.
    if (CModelResource* m = GetModel()) SetAction(m->GetAction(kActionDeath), 1, 1);
    deadFlag = 1;
    alive = 0;
}

int CWorldObject::Serialize(CFileStream& s, int /*flag*/) {
    uint32_t count = static_cast<uint32_t>(randomEvents.size());
    s.Serialize(count);
    if (s.mode() == CFileStream::MODE_READ) {
        // Each entry is three 32-bit values, 12 bytes, so a count that would need more bytes than
        // remain is refused before anything is allocated.
        if (s.Failed() || count > s.Remaining() / 12) {
            ErrorReport().SetError(ERR_DATA, "Wrong event list - %s", name);
            return 0;
        }
        // Reading replaces the list with zeroed entries, which the loop below then fills.
        randomEvents.assign(count, RandomEvent{});
    }
    for (RandomEvent& e : randomEvents)
        for (int32_t& v : e.values) s.Serialize(v);
    s.Serialize(eventChance);
    // The return value reports any stream failure, including one during the event loop or the
    // chance.
    return s.Failed() ? 0 : 1;
}

int CWorldObject::BindRecord(const Vec3& at, CGameDataRecord* rec, float yaw, float scale) {
    if (!rec) return 0;
    record = rec;
    recordKey = rec->id;
    recordName = rec->name;
    unitFlags = rec->flags;
    stateFlags = rec->value2;
    // A resource that is not a model is passed on as null. A model gains a reference before Init
    // receives it.
    auto* model = dynamic_cast<CModelResource*>(rec->modelResource);
    if (model) model->AddRef();
    Init(0, at, nullptr, model, 0, yaw, scale);
    name = rec->name;
    return 1;
}

// The qualified call reads only this class's part, even when Serialize is overridden.
int CWorldObject::SerializeBody(CFileStream& s, int flag) { return CWorldObject::Serialize(s, flag); }

int CWorldObject::LoadFromMap(CFileStream& s, int flag) {
    const bool reading = s.mode() == CFileStream::MODE_READ;
    // Only writing emits the kind flags and type, because on reading the map consumes them to
    // choose the class.
    if (!reading) {
        uint32_t kindFlags = WO_WORLD_OBJECT;
        s.Serialize(kindFlags);
        s.Serialize(objectType);
    }
    // The locals start from the current state, so one sequence of Serialize calls writes them out
    // or reads them in.
    uint32_t category = static_cast<uint32_t>(objectType);
    int32_t objectId = id, ownerIndex = owner;
    Vec3 p = position;
    float yaw = GetFacingAngle(), scale = bounds.scale;
    uint32_t untargetable = (stateFlags & STATE_UNTARGETABLE) ? 1 : 0;
    uint32_t walkFlag = (flags & WO_KEEPS_HEIGHT) ? 1 : 0;
    s.Serialize(category);
    s.Serialize(recordKey);
    s.Serialize(recordName);
    s.Serialize(objectId);
    s.Serialize(ownerIndex);
    for (float* v : {&p.x, &p.y, &p.z, &yaw, &scale}) s.Serialize(*v);
    s.Serialize(animationValue);
    s.Serialize(untargetable);
    s.Serialize(walkFlag);
    // Writing ends here with the random events and skips the level and everything after.
    if (!reading) return Serialize(s, flag) && !s.Failed() ? 1 : 0;

    int32_t level = 1;
    // Only units store a level; any other category gets level 1.
    if (category == CAT_UNIT) s.Serialize(level);
    if (s.Failed()) return 0;
    CGameDataRecord* found = FindGameRecord(category, recordKey);
    if (!found) return FailCheck(ERR_RESOURCE_LINK, recordName);
    if (!found->Link()) {
        ErrorReport().Chain("%s", recordName);
        return 0;
    }
    objectType = static_cast<int32_t>(category);
    // The owner, and with it the team, is set before InitFromRecord.
    SetOwner(ownerIndex);
    if (!InitFromRecord(p, found, level, yaw, scale)) return 0;
    SetAction(nullptr, 1, 0);
    if (!SerializeBody(s, flag) || !LinkResources(flag)) return 0;
    // The stored bits are put back after InitFromRecord and the body, which bind the record's own
    // flag words (BindRecord copies stateFlags from it).
    if (untargetable) stateFlags |= STATE_UNTARGETABLE;
    if (walkFlag) flags |= WO_KEEPS_HEIGHT;
    // With flag 0, decorations that do not block and unmarked units drop out of the walk grid.
    if (!flag && (unitFlags & (UF_NO_GRID | UF_UNMARKED))) flags &= ~WO_BLOCKS_GRID;
    // The object is registered under the id stored in the map.
    return Services().World().RegisterObject(this, objectId, 1, 1);
}

// The effect list.

int CWorldObject::ApplyEffect(CEffectRecord* effectRecord, int32_t level, int32_t sourceId, int checkPrerequisites) {
    if (!effectRecord) return 0;
    // A dead object accepts only effects of kind 17.
    if (!alive && effectRecord->kind != 17) return 0;
    if (checkPrerequisites && !effectRecord->values.empty()) {
        // The record's presence flag (effectWord5) and all flag (effectWord6) over its value list.
        const bool wantPresent = effectRecord->effectWord5 != 0, needAll = effectRecord->effectWord6 != 0;
        size_t met = 0;
        for (uint32_t required : effectRecord->values)
            if (HasEffect(required) == wantPresent) ++met;
        // wantPresent counts the listed records that are present, or absent when false. needAll
        // then asks for every one, and otherwise for at least one. For example, the values {A, B}
        // with present and not-all pass if A or B is active.
        if (needAll ? met != effectRecord->values.size() : met == 0) return 0;
    }
    for (CUnitEffect* e : effects) {
        if (!e->record || e->record->kind != effectRecord->kind) continue;
        // A no-stacking flag on either the new record or an existing effect of the same kind
        // blocks the new effect.
        if ((e->record->flags | effectRecord->flags) & kEffectNoStacking) return 0;
        // The same refreshable record at an equal or lower level restarts its timer instead of
        // stacking. An existing effect at a higher level, or a record that is not refreshable,
        // lets a second copy be created.
        if (e->record == effectRecord && (effectRecord->flags & kEffectRefreshable) && e->level <= level) {
            if (effectRecord->kind == 11) {
                e->elapsed = CUnitEffect::kEnded;
                break;  // a new transformation follows
            }
            e->elapsed = 0;
            e->level = std::min(std::max(e->level, level), static_cast<int32_t>(effectRecord->params.size()));
            // A refresh returns 0, the same as a refusal.
            return 0;
        }
    }
    CUnitEffect* effect = Services().World().CreateUnitEffect(effectRecord);
    if (!effect) return 0;
    // The level is capped at the number of parameter rows, so level 5 with 3 rows becomes 3. A
    // level below 1, or a record with no rows, frees the effect.
    effect->level = std::min(level, static_cast<int32_t>(effectRecord->params.size()));
    effect->target = this;
    effect->sourceId = sourceId;
    if (effect->level < 1 || !effect->Begin()) {
        Services().World().FreeUnitEffect(effect);
        return 0;
    }
    // A reflection flashes its visual when it strikes back, not while it waits.
    if (effect->Kind() != kReflectionEffectKind) effect->ShowStartVisual();
    effects.push_back(effect);
    return 1;
}

bool CWorldObject::HasEffect(uint32_t recordId) const {
    // Effects marked kEnded stay in the list until UpdateEffects removes them, so they are
    // excluded here.
    return std::any_of(effects.begin(), effects.end(),
                       [&](const CUnitEffect* e) { return e->record && e->record->id == recordId && e->elapsed != CUnitEffect::kEnded; });
}

bool CWorldObject::CarriesEffectKind(uint32_t kind) const {
    return std::any_of(effects.begin(), effects.end(), [&](const CUnitEffect* e) {
        return e->record && e->record->kind == kind && e->elapsed != CUnitEffect::kEnded;
    });
}

void CWorldObject::EndEffectsFrom(int32_t sourceId) {
    for (CUnitEffect* e : effects)
        if (e->sourceId == sourceId && !e->KindFlag()) e->elapsed = CUnitEffect::kEnded;
}

void CWorldObject::RemoveAllEffects() { EndAllEffects(true); }

void CWorldObject::EndAllEffects(bool visuals) {
    std::list<CUnitEffect*> ending;
    // The list is emptied before any callback runs, so an effect that looks at the list during End
    // sees it empty.
    ending.swap(effects);
    for (CUnitEffect* e : ending) {
        e->Notify();
        e->End();
        e->FinishVisuals(visuals);
        // Without a manager the pools, and the effect's storage, are gone already.
        Services().World().FreeUnitEffect(e);
    }
}

void CWorldObject::PassToEffects(int32_t value) {
    for (CUnitEffect* e : effects) e->OnAttackHit(value, 0);
}

void CWorldObject::PingEffects(int32_t value) {
    for (CUnitEffect* e : effects) e->Refresh(value);
}

void CWorldObject::EndKind9Effects() {
    for (CUnitEffect* e : effects) {
        if (!e->record || e->record->kind != 9) continue;
        uint32_t f = e->record->flags;
        // An effect is ended unless it has both 0x1 and 0x10, or it lacks 0x2 and has 0x4 or 0x8.
        // For example, flags 0x4 keep the effect and flags 0x6 end it.
        bool allowed = (!(f & 0x1) || !(f & 0x10)) && ((f & 0x2) || !(f & 0xC));
        if (allowed) e->elapsed = CUnitEffect::kEnded;
    }
}

void CWorldObject::UpdateEffects(float elapsed) {
    for (auto it = effects.begin(); it != effects.end();) {
        CUnitEffect* e = *it;
        if (e->Update(elapsed)) {
            ++it;
            continue;
        }
        e->End();
        e->FinishVisuals(true);
        // The entry is erased before it goes back to the pool, so the list never holds a freed
        // effect.
        it = effects.erase(it);
        Services().World().FreeUnitEffect(e);
    }
}

void CWorldObject::EndEffects(uint32_t recordId) {
    for (CUnitEffect* e : effects)
        if (!recordId || (e->record && e->record->id == recordId)) e->OnOwnerEvent();
}

void CWorldObject::NotifyEffects(float amount, int32_t otherId, int32_t took) {
    for (CUnitEffect* e : effects) e->OnTakeDamage(amount, otherId, took);
}

void CWorldObject::ResetEffects() {
    for (CUnitEffect* e : effects) e->Reset();
}

void CWorldObject::RefreshEffect(uint32_t recordId) {
    for (CUnitEffect* e : effects) {
        if (!e->record || e->record->id != recordId) continue;
        // Only the first match is reapplied, at its own level and source, with no prerequisite
        // check. A refreshable record restarts its timer; any other record adds a second copy
        // unless stacking is blocked.
        ApplyEffect(e->record, e->level, e->sourceId, 0);
        return;
    }
}
