/*
 * Binds a building to its record and keeps its stats and hit points: InitFromRecord runs the
 * combat binding, whose OnLevelChanged fills the base stats, then RecalcStats turns them into
 * finals and the skills are rebuilt with no level cap.
 */
#include "world/Building.h"

#include <algorithm>

#include "world/MatchServices.h"
#include "world/BuildingData.h"
#include "world/WorldObjectManager.h"

CBuildingData* CBuilding::BuildingRecord() const { return dynamic_cast<CBuildingData*>(record); }

bool CBuilding::Fights() const { return record && (record->flags & UF_FIGHTER); }

int CBuilding::InitFromRecord(const platform::Vec3& at, CGameDataRecord* rec, int32_t newLevel, float yaw,
                              float scale) {
    if (!dynamic_cast<CBuildingData*>(rec) || !InitCombat(at, rec, newLevel, yaw, scale)) return 0;
    RecalcStats(STAT_COUNT);
    controlFlags |= CTRL_BUILDING;
    if (!Fights()) controlFlags |= CTRL_HIDDEN;
    stateFlags |= STATE_SUMMONED;
    RebuildSkills(-1);
    return 1;
}

void CBuilding::OnLevelChanged() {
    stats.ClearBonuses();
    CBuildingData* d = BuildingRecord();
    if (!d) return;
    for (int32_t i = 0; i < kStatCount; ++i) {
        const bool attack = i == STAT_ATTACK || i == STAT_ATTACK_INTERVAL || i == STAT_HIT;
        // Non-fighters get 0 attack stats; the rest read the record's words as float bits.
        stats.base[i] = attack && !Fights() ? 0.0f : BitsFloat(d->baseStats[static_cast<size_t>(i)]);
    }
    CWorldObjectManager& m = Services().World();
    if (m.IsNetworkGame() && team == 1) {
        const int32_t n = m.CountActivePlayers(0) + m.CountActivePlayers(1);
        for (int32_t s : {STAT_ARMOUR, STAT_MAX_HP, STAT_HP_REGEN})
            stats.base[s] = m.GetTeamDamageScale(stats.base[s], n);
    }
}

void CBuilding::RecalcStats(int32_t index) {
    if (index == STAT_COUNT) {
        for (int32_t i = 0; i < kStatCount; ++i) RecalcStats(i);
        return;
    }
    // Maximum mana and move speed keep whatever final they hold.
    if (index < 0 || index >= kStatCount || index == STAT_MAX_MANA || index == STAT_MOVE_SPEED) return;
    if ((index == STAT_ATTACK || index == STAT_ATTACK_INTERVAL || index == STAT_HIT) && !Fights()) return;
    const StatArrays& s = stats;
    const float old = s.final[index];
    const float now = s.base[index] * (1.0f + s.fraction[index]) + s.addA[index] + s.addB[index];
    stats.final[index] = now;
    // Hit points keep their share: 50 of 100 become 82.5 of 165; from an old maximum of 0 they
    // become full.
    if (index == STAT_MAX_HP && old != now) hitPoints = KeepRatio(hitPoints, old, now);
}

void CBuilding::Regenerate(float elapsed) {
    regenerationTimer += elapsed;
    // Heals the whole banked time once a quarter second has passed, e.g. 0.3 s at regeneration 4
    // gives 1.2, capped at the maximum.
    if (regenerationTimer < 0.25f) return;
    const float maximum = GetStat(STAT_MAX_HP);
    if (hitPoints < maximum) hitPoints = std::min(hitPoints + regenerationTimer * GetStat(STAT_HP_REGEN), maximum);
    regenerationTimer = 0;
}
