/*
 * Gives a unit its level-driven stats, experience, regeneration, water trail, inventory and saved
 * state. InitFromRecord sets the record and level, then ApplyLevelStats builds base stats from
 * class growth and derived-stat rules. RecalcStats then turns base values plus bonuses into final
 * ones through SetFinal, which also rescales hit points, mana and animation rates. Items sit in a
 * fixed slot array mirrored by the held-slot bitmask and itemCount; FillSlot and EmptySlot keep
 * the three in step, and cooldownGroups remembers a group's cooldown once its last item leaves.
 * Serialize restores the level and its stats before SerializeBody matches saved skills against the
 * unit's own and refills the inventory.
 */
#include "world/Unit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/TextFormat.h"
#include "engine/core/Random.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "platform/CodePage.h"
#include "ui/UiManager.h"
#include "ui/UiWindow.h"
#include "world/MatchServices.h"
#include "world/GameDataRegistry.h"
#include "world/HeroClassRules.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

// Stats derived from the three attributes, besides the attack interval and speed.
constexpr int32_t kDerived[] = {STAT_ATTACK,   STAT_ARMOUR,     STAT_MAX_HP, STAT_MAX_MANA,
                                STAT_HP_REGEN, STAT_MANA_REGEN, STAT_HIT,    STAT_EVASION};
// Indexed by stat, in the stat order; true marks the stats to which ComputeFinal adds the
// attribute-driven difference, so it must agree with kDerived.
constexpr bool kIsDerived[kStatCount] = {false, false, false, true,  true,  true,  true,  true, true,
                                         false, false, true,  true,  false, false, false, false};

// What depends on each attribute.
constexpr int32_t kDependents[3][4] = {{STAT_ATTACK, STAT_ARMOUR, STAT_MAX_HP, STAT_HP_REGEN},
                                       {STAT_ATTACK, STAT_EVASION, STAT_ATTACK_INTERVAL, -1},
                                       {STAT_ATTACK, STAT_MAX_MANA, STAT_MANA_REGEN, STAT_HIT}};

// The movement step a hero gains per level, by class.
float SpeedStep(uint32_t heroClass, int32_t level) {
    // Classes 0 to 2 grow linearly with level, e.g. class 1 at level 5 gains 0.36 * 5 = 1.8. Class
    // 3 gains a flat 0.3 at any level, and any other class gains nothing.
    switch (heroClass) {
        case 0: return 0.3f * static_cast<float>(level);
        case 1: return 0.36f * static_cast<float>(level);
        case 2: return 0.28f * static_cast<float>(level);
        case 3: return 0.3f;
        default: return 0.0f;
    }
}

// The editor keeps the record's own skills and says so.
void ShowSkillMismatch(const std::string& unitName) {
    // The world harness and the other headless tools load units with no UI to tell.
    if (!g_pUiManager.IsBound()) return;
    // The box is shown only when the UI manager's message box implements the host interface;
    // otherwise the mismatch passes silently.
    auto* box = dynamic_cast<IMessageBoxHost*>(g_pUiManager->MessageBox());
    if (!box) return;
    static const std::string format = platform::Utf8ToCp949("스킬 정보가 맞지 않습니다.[유닛명 : %s]\n");
    ShowMessageBox(*box, FormatText(format, unitName).c_str(), 1, 1);
}


}  // namespace

CUnit::CUnit() {
    flags |= WO_KIND_UNIT;
    objectType = 0;
}

// Slots are freed and nulled first, then the items still counting down in itemsInUse; both go back
// to the world through FreeItem, which skips nulls.
CUnit::~CUnit() {
    for (CInventoryItem*& item : m_inventory) {
        FreeItem(item);
        item = nullptr;
    }
    for (CInventoryItem* item : itemsInUse) FreeItem(item);
    itemsInUse.clear();
}

void CUnit::FreeItem(CInventoryItem* item) {
    if (item) Services().World().FreeInventoryItem(item);
}

// No bounds or occupancy check: callers must pass an in-range empty slot, or itemCount and the
// mask stop matching the array.
void CUnit::FillSlot(int32_t slot, CInventoryItem* item) {
    m_inventory[slot] = item;
    m_heldSlots |= 1u << slot;
    ++itemCount;
}

// itemCount is floored at 0, so emptying an already empty slot cannot push it negative. The caller
// gets the previous occupant, which may be null.
CInventoryItem* CUnit::EmptySlot(int32_t slot) {
    CInventoryItem* item = m_inventory[slot];
    m_inventory[slot] = nullptr;
    m_heldSlots &= ~(1u << slot);
    itemCount = std::max(itemCount - 1, 0);
    return item;
}

CUnitData* CUnit::UnitRecord() const { return dynamic_cast<CUnitData*>(record); }

// Fails without touching the unit when rec is not unit data.
int CUnit::InitFromRecord(const Vec3& at, CGameDataRecord* rec, int32_t newLevel, float yaw, float scale) {
    if (!dynamic_cast<CUnitData*>(rec)) return 0;
    record = rec;
    // record is set before the clamp because MaxLevel reads it. A MaxLevel under 1 counts as 1,
    // e.g. newLevel 0 gives 1, and newLevel 50 with word 4 at 30 gives 30.
    level = std::clamp(newLevel, 1, std::max(MaxLevel(), 1));
    if (!InitCombat(at, rec, level, yaw, scale)) return 0;
    // Flying and unmarked units stop blocking the path grid.
    if (rec->flags & (UF_FLYING | UF_UNMARKED)) flags &= ~WO_BLOCKS_GRID;
    CWorldObjectManager& m = Services().World();
    // A match hero is a hero-flagged unit that is not in its unit or building form, outside the
    // tutorial mode.
    matchHero = (unitFlags & UF_HERO) && !(stateFlags & (STATE_AS_UNIT | STATE_AS_BUILDING)) &&
                        !(m.gameMode == GameMode::Tutorial)
                    ? 1
                    : 0;
    // Units that walk on the ground leave footprints and footsteps; the ones
    // held above it (the flag the water depth passes over too) do not. No
    // record flag names the trail of its own.
    trailFlag = (unitFlags & UF_FLYING) ? 0 : 1;
    // Where it is made it has not walked yet.
    lastFootprint = lastFootstep = position;
    // Skills are rebuilt last, once the combat data and level are in place.
    RebuildSkills(-1);
    return 1;
}

// The record's maximum level is its word 4 (30 by default).
int32_t CUnit::MaxLevel() const {
    CUnitData* d = UnitRecord();
    // Capped at 10000; a unit without unit data reports 1.
    return d ? static_cast<int32_t>(std::min<uint32_t>(d->word[4], 10000)) : 1;
}

void CUnit::OnLevelChanged() {
    // Bonuses are cleared before the level stats are rebuilt.
    stats.ClearBonuses();
    ApplyLevelStats();
}

void CUnit::ApplyLevelStats() {
    CUnitData* d = UnitRecord();
    if (!d) return;
    // The class is kept in m_heroClass because ComputeFinal needs it for the derived stats on
    // every later recalculation.
    const uint32_t cls = m_heroClass = d->unitClass;
    m_walkRate = BitsFloat(d->unitWord2);
    m_walkReference = BitsFloat(d->unitWord3);
    // A level below 1 counts as 1 for growth.
    const uint32_t l = static_cast<uint32_t>(std::max(level, 1));
    float rec[kStatCount];
    for (int32_t i = 0; i < kStatCount; ++i) rec[i] = BitsFloat(d->baseStats[static_cast<size_t>(i)]);
    float* base = stats.base;
    // Attributes must be set before the derived stats, which add the record's own value to what
    // the class rule makes from the fresh attributes.
    for (uint32_t a = STAT_STRENGTH; a <= STAT_INTELLIGENCE; ++a) base[a] = GrowthFactor(cls, a, l) * rec[a];
    for (int32_t s : kDerived)
        base[s] = DerivedStat(cls, static_cast<uint32_t>(s), base[STAT_STRENGTH], base[STAT_DEXTERITY],
                              base[STAT_INTELLIGENCE]) +
                  rec[s];
    // Class 3 attacks 2.5 slower, and the base interval never drops under 0.3.
    base[STAT_ATTACK_INTERVAL] = std::max(rec[STAT_ATTACK_INTERVAL] + (cls == 3 ? 2.5f : 0.0f), 0.3f);
    // Only hero records gain the per-level move step.
    base[STAT_MOVE_SPEED] = rec[STAT_MOVE_SPEED] + ((d->flags & UF_HERO) ? SpeedStep(cls, level) : 0.0f);
    // Stats from the combination bonus onward copy the record unchanged.
    for (int32_t s = STAT_COMBINATION_BONUS; s < kStatCount; ++s) base[s] = rec[s];
    CWorldObjectManager& m = Services().World();
    // With damage scaling mode 1, team 1's armour, max HP and HP regeneration are scaled by the
    // number of active players.
    if (m.damageScaling == 1 && team == 1) {
        int32_t n = m.CountActivePlayers(-1);
        for (int32_t s : {STAT_ARMOUR, STAT_MAX_HP, STAT_HP_REGEN}) base[s] = m.GetTeamDamageScale(base[s], n);
    }
    RecalcStats(STAT_COUNT);
    // The old threshold becomes the previous one, so after a level-up previousExperience is the
    // threshold just passed.
    previousExperience = nextExperience;
    nextExperience = static_cast<float>(GetExperienceForLevel(level));
    ComputeBounties(level);
}

int32_t CUnit::GetExperienceForLevel(int32_t level32) const {
    // Far past any level a record allows; keeps the arithmetic in range.
    const int64_t l = std::clamp<int64_t>(level32, -1000000, 1000000);
    // t is the triangular number (l+1)(l+2)/2. Heroes need 100t - 100, e.g. level 1 gives t 3 and
    // 200, and level 2 gives t 6 and 500. Steep units need ten times that, and others need
    // 100(l+1). The result is clamped into int32.
    const int64_t t = (static_cast<int64_t>(l) + 2) * (static_cast<int64_t>(l) + 1) / 2;
    int64_t v;
    if (unitFlags & UF_HERO)
        v = 100 * t - 100;
    else if (unitFlags & (UF_STEEP_EXPERIENCE | UF_STEEP_EXPERIENCE_2))
        v = 1000 * t - 1000;
    else
        v = 100 * (static_cast<int64_t>(l) + 1);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool CUnit::ApplyLevelUps() {
    bool changed = false;
    // One call can raise several levels when enough experience arrived; each step rebuilds the
    // stats and nextExperience.
    while (experience >= nextExperience && level < MaxLevel()) {
        ++level;
        ++levelUps;
        ApplyLevelStats();
        changed = true;
    }
    // At the cap the surplus is dropped, so experience never exceeds the last threshold.
    if (level >= MaxLevel() && experience > nextExperience) experience = nextExperience;
    return changed;
}

float CUnit::ComputeFinal(int32_t i) const {
    const StatArrays& s = stats;
    // A plain stat is base scaled by the fraction bonus, plus the two flat bonuses.
    float plain = s.base[i] * (1.0f + s.fraction[i]) + s.addA[i] + s.addB[i];
    if (i == STAT_ATTACK_INTERVAL) {
        // Speed is the fraction bonus plus 0.005 per point of final dexterity (none for
        // steep-experience units), capped at 5. The factor (s² - 11s + 36) * 0.05 falls from 1.8
        // at speed 0 to 0.3 at speed 5. For example, base 2.0 at speed 1 gives 1.3 * 2.0 = 2.6,
        // before addA is subtracted and the result floored at 0.3.
        float speed = s.fraction[STAT_ATTACK_INTERVAL] +
                      ((unitFlags & UF_STEEP_EXPERIENCE) ? 0.0f : 0.005f * s.final[STAT_DEXTERITY]);
        speed = std::min(speed, 5.0f);
        return std::max((speed * speed - 11.0f * speed + 36.0f) * 0.05f * s.base[STAT_ATTACK_INTERVAL] -
                            s.addA[STAT_ATTACK_INTERVAL],
                        0.3f);
    }
    if (!kIsDerived[i]) return plain;
    // The attribute bonuses reach the derived stat without the fraction bonus.
    const uint32_t stat = static_cast<uint32_t>(i);
    // For example, if bonuses raise strength by 10, the derived stat gains exactly what the class
    // rule gives for those 10 points.
    return plain +
           DerivedStat(m_heroClass, stat, s.final[STAT_STRENGTH], s.final[STAT_DEXTERITY], s.final[STAT_INTELLIGENCE]) -
           DerivedStat(m_heroClass, stat, s.base[STAT_STRENGTH], s.base[STAT_DEXTERITY], s.base[STAT_INTELLIGENCE]);
}

void CUnit::SetFinal(int32_t i) {
    const bool vital = i == STAT_MAX_HP || i == STAT_MAX_MANA;
    // Max HP and mana stay frozen while the unit is in its unit form.
    if (vital && (stateFlags & STATE_AS_UNIT)) return;
    const float old = stats.final[i], now = ComputeFinal(i);
    stats.final[i] = now;
    // Current HP and mana keep their ratio to a changed maximum through KeepRatio.
    if (i == STAT_MAX_HP && old != now) hitPoints = KeepRatio(hitPoints, old, now);
    if (i == STAT_MAX_MANA && old != now) mana = KeepRatio(mana, old, now);
    if (i == STAT_ATTACK_INTERVAL) {
        // Attack animation speed is the attack length over the interval, using a fixed length when
        // none was measured; e.g. a length of 1.0 and an interval of 2.0 plays at 0.5.
        const float length = attackActionLength > 0 ? attackActionLength : kUnmeasuredAttackLength;
        attackAnimationRate = 1.0f / now * length;
    }
    // Walk animation follows the actual speed relative to the record's reference speed; it is 0
    // when no reference is set.
    if (i == STAT_MOVE_SPEED)
        walkAnimationRate = m_walkReference > 0 ? m_walkRate / m_walkReference * GetMoveSpeed() : 0.0f;
}

void CUnit::RecalcStats(int32_t index) {
    // STAT_COUNT recomputes everything in index order. A single attribute also refreshes the stats
    // that read it, as kDependents lists them. Other stats refresh alone, and out-of-range indices
    // are ignored.
    if (index == STAT_COUNT) {
        for (int32_t i = 0; i < kStatCount; ++i) SetFinal(i);
        return;
    }
    if (index < 0 || index >= kStatCount) return;
    SetFinal(index);
    if (index <= STAT_INTELLIGENCE)
        for (int32_t dep : kDependents[index])
            if (dep >= 0) SetFinal(dep);
}

float CUnit::GetMoveSpeed() const {
    float v = stats.final[STAT_MOVE_SPEED];
    // Capped at kMaxSpeed. A negative speed becomes 1, while exactly 0 stays 0.
    if (v > kMaxSpeed) return kMaxSpeed;
    return v < 0 ? 1.0f : v;
}

// Stat 16, the last of the record's three sight-like ranges (50.0 by default).
float CUnit::GetAcquireRange() { return stats.final[STAT_ACQUIRE_RANGE]; }

void CUnit::Regenerate(float elapsed) {
    regenerationTimer += elapsed;
    // Regeneration is applied in chunks of a quarter second or more, using the whole accumulated
    // time, e.g. 0.3 s at regen 10 adds 3 HP. Values only rise up to the maximum, and a value
    // already above it is left as it is.
    if (regenerationTimer < 0.25f) return;
    const float maxHp = GetStat(STAT_MAX_HP), maxMana = GetStat(STAT_MAX_MANA);
    if (hitPoints < maxHp) hitPoints = std::min(hitPoints + regenerationTimer * GetStat(STAT_HP_REGEN), maxHp);
    if (mana < maxMana) mana = std::min(mana + regenerationTimer * GetStat(STAT_MANA_REGEN), maxMana);
    regenerationTimer = 0;
}

void CUnit::Revive() {
    // Only a dead unit gets full HP and mana, ready skill cooldowns and its grid cell back. Every
    // call, dead or not, adds one untargetable count for EndRevive to remove and puts the unit
    // back on the grid.
    if (!alive) {
        hitPoints = GetStat(STAT_MAX_HP);
        mana = GetStat(STAT_MAX_MANA);
        stateFlags &= ~STATE_WAITING_REVIVAL;
        alive = 1;
        deadFlag = 0;
        for (CSkillInstance* s : skills)
            if (s) {
                s->Stop();
                s->cooldownElapsed = CSkillInstance::kReady;
                s->cooldownRate = 1.0f;
            }
        if (!(record && (record->flags & (UF_FLYING | UF_UNMARKED))) && !(flags & WO_BLOCKS_GRID)) {
            flags |= WO_BLOCKS_GRID;
            OccupyGrid(1);
        }
    }
    ++conditions[COND_UNTARGETABLE];
    flags &= ~WO_OFF_GRID;
}

void CUnit::EndRevive() {
    // The count is floored at 0. For owners in a player slot, every positive condition is also
    // cleared, not only the revive's own.
    conditions[COND_UNTARGETABLE] = std::max(conditions[COND_UNTARGETABLE] - 1, 0);
    if (owner >= 0 && owner < kPlayerSlots)
        for (int32_t& c : conditions)
            if (c > 0) c = 0;
}

int CUnit::IsLocalPlayerUnit() {
    CWorldObjectManager& m = Services().World();
    // Replay and observer views treat every unit as the local player's.
    if (m.gameMode == GameMode::Replay || m.gameMode == GameMode::Observer) return 1;
    return owner == m.localSlot && alive ? 1 : 0;
}

void CUnit::SetHeight(float y) {
    CUnitData* d = UnitRecord();
    // Flying units hover their record's height offset above the given height.
    if ((unitFlags & UF_FLYING) && d) y += BitsFloat(d->unitWord6);
    position.y = y;
}

void CUnit::UpdateTrail(float /*elapsed*/) {
    // The world's footmark and footstep are the water's (a splash and its
    // sound): a walk on dry ground leaves neither, and the step into the
    // water leaves one at once.
    if (!trailFlag || !inWater) return;
    // A step into the water forces both a footprint and a footstep on this update, whatever the
    // distance.
    if (enteredWater) forceTrail = 1;
    enteredWater = 0;
    CWorldObjectManager& m = Services().World();
    // A footprint every 10 units of horizontal travel.
    if ((DistanceXZ(position, lastFootprint) > 10.0f || forceTrail) && m.footprintEffect) {
        // The footprint holds a reference of its own; the effect manager keeps it until it ends.
        m.footprintEffect->AddRef();
        if (!g_pEffectManager->CreateEffect(m.footprintEffect, position, &m))
            g_pResourceManager->ReleaseResource(m.footprintEffect);
        lastFootprint = position;
    }
    if (DistanceXZ(position, lastFootstep) > footstepDistance || forceTrail) {
        if (m.footstepSound && IsVisible()) {
            const float at[3] = {position.x, position.y, position.z};
            m.footstepSound->PlayAt(at, false);
        }
        lastFootstep = position;
        // The next footstep comes after a fresh random distance drawn between 10 and 40.
        footstepDistance = static_cast<float>(RandomRange(Services().Random(), 10, 40));
    }
    forceTrail = 0;
}

// Inventory.

uint32_t CUnit::CooldownGroup(const CInventoryItem& item) {
    // Items share a cooldown group when their record names a cooldown item; otherwise each record
    // id is its own group.
    if (item.record && item.record->cooldownItem) return item.record->cooldownItem;
    return item.recordId;
}

int32_t CUnit::CanAcquireItem(const CInventoryItem& item, int32_t wanted, int32_t* slot) const {
    // Returns -1, with the first free slot in *slot, when the item fits. Otherwise the checks run
    // in this order: 206 for a non-hero or a hero in unit or building form, 205 with no record,
    // 203 below the required level, 204 when the same record or group is carried, 217 when the
    // item's use skill is the current order's, 215 or 209 for a wanted slot in the wrong section,
    // and 205 when the section is full.
    if (!(unitFlags & UF_HERO) || (stateFlags & (STATE_AS_UNIT | STATE_AS_BUILDING))) return 206;
    if (!item.record) return 205;
    if (static_cast<int64_t>(level) < static_cast<int64_t>(item.record->RequiredLevel())) return 203;
    const uint32_t group = CooldownGroup(item);
    for (CInventoryItem* carried : m_inventory)
        if (carried && (carried->recordId == item.recordId || CooldownGroup(*carried) == group)) return 204;
    if (item.useSkill && order.skillId >= 0 && item.useSkill->id == order.skillId) return 217;
    const bool special = item.record->TakesSpecialSlot();
    if (wanted >= 0) {
        if (special && wanted < kNormalSlots) return 215;
        if (!special && wanted >= kNormalSlots) return 209;
    }
    // Special items take the slots from kNormalSlots to the end, others those below it; a wanted
    // slot only picks the section, not the slot returned.
    const int32_t first = special ? kNormalSlots : 0, last = special ? kInventorySlots : kNormalSlots;
    for (int32_t s = first; s < last; ++s)
        if (!m_inventory[s]) {
            if (slot) *slot = s;
            return -1;
        }
    return 205;
}

void CUnit::SetInventoryItem(int32_t slot, CInventoryItem* item) {
    // Out-of-range slots, null items and occupied slots are refused silently.
    if (slot < 0 || slot >= kInventorySlots || !item || m_inventory[slot]) return;
    CSkillInstance* use = item->useSkill;
    if (use) {
        const uint32_t group = CooldownGroup(*item);
        // A carried item of the same group lends its live cooldown, and the last match wins.
        // Otherwise the group's remembered time resumes, or FLT_MAX when the group was never seen,
        // which UpdateItems never advances.
        const CSkillInstance* partner = nullptr;
        for (CInventoryItem* carried : m_inventory)
            if (carried && carried->useSkill && (carried->recordId == item->recordId || CooldownGroup(*carried) == group))
                partner = carried->useSkill;
        if (partner) {
            use->cooldownElapsed = partner->cooldownElapsed;
            use->cooldownRate = partner->cooldownRate;
        } else {
            auto kept = std::find_if(cooldownGroups.begin(), cooldownGroups.end(),
                                     [&](const auto& g) { return g.first == group; });
            use->cooldownElapsed = kept != cooldownGroups.end() ? kept->second : FLT_MAX;
        }
    }
    FillSlot(slot, item);
    // The item is equipped only after the slot holds it.
    item->EquipOn(this, 0);
}

void CUnit::RemoveInventoryItem(int32_t slot) {
    if (!Item(slot)) return;
    CInventoryItem* item = EmptySlot(slot);
    item->Unequip();
    // When no other carried item shares the group, the group's cooldown is remembered (FLT_MAX for
    // an item without a use skill), so the group's next item resumes it.
    const uint32_t group = CooldownGroup(*item);
    for (CInventoryItem* carried : m_inventory)
        if (carried && CooldownGroup(*carried) == group) return;
    const float time = item->useSkill ? item->useSkill->cooldownElapsed : FLT_MAX;
    auto kept = std::find_if(cooldownGroups.begin(), cooldownGroups.end(), [&](const auto& g) { return g.first == group; });
    if (kept != cooldownGroups.end())
        kept->second = time;
    else
        cooldownGroups.emplace_back(group, time);
}

void CUnit::AddItemInUse(CInventoryItem* item) {
    if (!item) return;
    // The timer restarts, so a non-persistent item lasts 5 seconds from this call.
    item->useTimer = 0;
    itemsInUse.push_back(item);
}

int CUnit::UpdateItems(float elapsed) {
    for (auto it = itemsInUse.begin(); it != itemsInUse.end();) {
        CInventoryItem* item = *it;
        item->Update(elapsed);
        item->useTimer += elapsed;
        // Non-persistent items are unequipped and freed 5 seconds after use; erase returns the
        // next valid iterator.
        if (!item->IsPersistent() && item->useTimer >= 5.0f) {
            item->Unequip();
            FreeItem(item);
            it = itemsInUse.erase(it);
        } else {
            ++it;
        }
    }
    // Remembered cooldowns keep running while their items are away; FLT_MAX entries stay as they
    // are. The result is 1 while any item is still in use.
    for (auto& group : cooldownGroups)
        if (group.second != FLT_MAX) group.second += elapsed;
    return itemsInUse.empty() ? 0 : 1;
}

void CUnit::NotifyItems(float elapsed) {
    for (CInventoryItem* item : m_inventory)
        if (item) item->Update(elapsed);
}

void CUnit::CloneFrom(const CUnit& source, float factor, int keep) {
    SetOwner(source.owner);
    team = source.team;
    unitFlags = source.unitFlags | UF_CLONE;
    for (int32_t i = 0; i < kStatCount; ++i) stats.base[i] = source.stats.base[i];
    // The three attributes scale by factor, e.g. 0.5 halves strength. Max HP, mana and move speed
    // take the source's final values as base, the rest copies its base, and the clone's own
    // bonuses then apply in RecalcStats.
    for (int32_t i = 0; i < 3; ++i) stats.base[i] = source.stats.base[i] * factor;
    stats.base[STAT_MAX_HP] = source.stats.final[STAT_MAX_HP];
    stats.base[STAT_MAX_MANA] = source.stats.final[STAT_MAX_MANA];
    stats.base[STAT_MOVE_SPEED] = source.stats.final[STAT_MOVE_SPEED];
    RecalcStats(STAT_COUNT);
    // HP and mana are copied after the recalculation, so the ratio rescale in SetFinal cannot
    // alter them.
    hitPoints = source.hitPoints;
    mana = source.mana;
    if (!keep) stateFlags |= STATE_CLONE;
    CloneVisuals(source);
}

void CUnit::CloneVisuals(const CUnit& source) {
    for (const CEffectInstance* shown : const_cast<CUnit&>(source).ExtraEffects()) {
        CEffectResource* resource = shown->GetResource();
        // Only plain effects with a resource are copied, and each copy takes a reference before it
        // is created.
        if (shown->Kind() != CEffectInstance::kPlain || !resource) continue;
        resource->AddRef();
        if (CEffectInstance* copy = g_pEffectManager->CreateEffect(platform::Vec3(), resource, nullptr, shown->boneIndex,
                                                                   shown->offset, kind, shown->hasOffset ? 1 : 0))
            ExtraEffects().push_back(copy);
    }
}

// Saved state.

int CUnit::Serialize(CFileStream& s, int flag) {
    s.Serialize(level);
    if (s.Failed()) return 0;
    // The level is clamped and the stats rebuilt for it before the body is read.
    if (s.mode() == CFileStream::MODE_READ) {
        level = std::clamp(level, 1, std::max(MaxLevel(), 1));
        ApplyLevelStats();
    }
    return SerializeBody(s, flag);
}

int CUnit::SerializeBody(CFileStream& s, int flag) {
    const bool reading = s.mode() == CFileStream::MODE_READ;
    uint32_t count = static_cast<uint32_t>(skills.size());
    s.Serialize(count);
    if (s.Failed()) return 0;
    bool mismatchShown = false;
    // A count mismatch fails outright unless flag is set. With flag it still fails when the
    // entries cannot fit in the remaining bytes at 8 bytes each, e.g. 100 entries need 800 bytes.
    if (reading && count != skills.size()) {
        // The entries are read all the same so that an editor keeps the stream in step.
        if (!flag || count > s.Remaining() / 8) {
            ErrorReport().SetError(ERR_DATA, "Wrong Skill info!!! - unit : %s", name);
            return 0;
        }
        ShowSkillMismatch(name);
        mismatchShown = true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Entries past the unit's own skills are read into zeros and, when reading, count as
        // mismatches.
        CSkillInstance* skill = i < skills.size() ? skills[i] : nullptr;
        uint32_t recordId = skill && skill->record ? skill->record->id : 0;
        int32_t skillLevel = skill ? skill->level : 0;
        s.Serialize(recordId);
        s.Serialize(skillLevel);
        if (s.Failed()) return 0;
        if (!reading) continue;
        // Each saved skill must carry the record id of the unit's skill at the same index.
        if (!skill || !skill->record || skill->record->id != recordId) {
            if (flag) {
                // The editor keeps the record's own skill.
                if (!mismatchShown) ShowSkillMismatch(name);
                mismatchShown = true;
                continue;
            }
            ErrorReport().SetError(ERR_DATA, "Wrong Skill info!!! (index : %d)\n<- %s", i + 1, name);
            return 0;
        }
        // A saved level is clamped to the skill's level range.
        skill->level = std::clamp(skillLevel, 0, skill->LevelCount());
    }
    // The base object's state sits between the skills and the items in the stream.
    if (!CWorldObject::Serialize(s, flag)) return 0;

    uint32_t items = 0;
    for (CInventoryItem* item : m_inventory)
        if (item) ++items;
    s.Serialize(items);
    // Only occupied slots are written, so slot positions are not kept; reading fills the first
    // free slots in order.
    if (reading && (s.Failed() || items > s.Remaining() / 8)) {
        ErrorReport().SetError(ERR_DATA, "Wrong item list - %s", name);
        return 0;
    }
    if (!reading) {
        for (CInventoryItem* item : m_inventory) {
            if (!item) continue;
            s.Serialize(item->recordId);
            s.Serialize(item->charges);
        }
        return s.Failed() ? 0 : 1;
    }
    for (uint32_t i = 0; i < items; ++i) {
        uint32_t recordId = 0;
        int32_t charges = 0;
        s.Serialize(recordId);
        s.Serialize(charges);
        if (s.Failed()) return 0;
        // Past eight carried items the rest is read and dropped.
        int32_t slot = -1;
        for (int32_t k = 0; k < kInventorySlots && slot < 0; ++k)
            if (!m_inventory[k]) slot = k;
        if (slot < 0) continue;
        // An item whose creation returns null is skipped.
        CInventoryItem* item = Services().World().CreateInventoryItem(FindGameRecord(CAT_ITEM, recordId), recordId, charges);
        if (!item) continue;
        FillSlot(slot, item);
    }
    return 1;
}

int CUnit::LinkResources(int /*flag*/) {
    // Each unequipped item is taken out and dropped when it has no record; otherwise it goes back
    // through SetInventoryItem so cooldown sharing and equipping run. A failing record link frees
    // the item and stops the pass with the unit's name chained to the error, leaving later slots
    // untouched.
    for (int32_t slot = 0; slot < kInventorySlots; ++slot) {
        CInventoryItem* item = m_inventory[slot];
        if (!item || item->equipped) continue;
        EmptySlot(slot);
        if (!item->record) {
            FreeItem(item);
            continue;
        }
        if (!item->record->Link()) {
            FreeItem(item);
            ErrorReport().Chain("%s", name);
            return 0;
        }
        SetInventoryItem(slot, item);
    }
    return 1;
}
