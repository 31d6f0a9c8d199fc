// What a death and a hit mean for the match: the killer's bounty, both
// players' statistics and streaks, the kill notice, the first-kill bonus, the
// team score, the revival time, the death itself, the hit points of a hit,
// and the rewards of experience and gold. Every machine runs the same
// records, so every player's statistics stay equal.
#include <algorithm>
#include <cmath>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/CombatObject.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace match_rules {

namespace {

constexpr uint32_t kClassHero = 0x10;
constexpr uint32_t kClassGuard = 0x2;
constexpr uint32_t kClassLord = 0x20000020;
// Flag-word bits of a victim that pays nothing and counts for nobody.
constexpr uint32_t kNoBounty = 1u << 24;
constexpr uint32_t kNoPlayer = 1u << 25;
// A decoration's flag-word bit: it stands in the way of sight.
constexpr uint32_t kBlocksSight = 1u << 27;
constexpr int32_t kFirstKillBonus = 300;
constexpr int32_t kMinimumHeroBounty = 100;
constexpr int32_t kDeathGoldLoss = 100;
constexpr int32_t kDeathLossLevel = 10;

CPlayerSlot* SlotOf(CMatch& match, int32_t slot) {
    return ValidSlot(slot) ? &match.Session().slots[static_cast<size_t>(slot)] : nullptr;
}

int32_t LevelOf(const CWorldObject& o) {
    return o.IsCombatObject() ? static_cast<const CCombatObject&>(o).level : 1;
}

void Earn(CPlayerSlot& slot, int32_t amount) {
    slot.gold += amount;
    slot.goldEarned += amount;
    slot.goldTally += amount;
}

const char* TeamColour(int32_t slot, const CWorldObjectManager& world) {
    return world.ownerTeam[slot] == world.localTeam ? "00ff00" : "ff0000";
}

void AddTeamKillScore(MatchTally& tally, const CWorldObject& victim) {
    if (victim.team != 0 && victim.team != 1) return;
    float points = 0;
    if ((victim.unitFlags & kClassHero) && victim.owner >= 0 && victim.owner < kPlayerSlots)
        points = 50.0f;
    else if ((victim.unitFlags & kClassLord) == kClassLord)
        points = 400.0f;
    else if (victim.unitFlags & kClassGuard)
        points = 200.0f;
    tally.teamScores[static_cast<size_t>(1 - victim.team)] += static_cast<int32_t>(tally.teamScoreFactor * points);
}

void Number(MatchEvents& events, const CWorldObject& object, int kind, float amount) {
    MatchEvent e{MatchEventKind::DamageNumber};
    e.object = object.id;
    e.value = kind;
    e.amount = amount;
    events.push_back(e);
}

void Line(MatchEvents& events, MatchEventKind kind, std::string text, uint32_t argb) {
    MatchEvent e{kind};
    e.text = std::move(text);
    e.argb = argb;
    events.push_back(std::move(e));
}

void Reward(CMatch& match, uint32_t kind, int32_t id, int32_t amount, MatchEvents& events) {
    if (kind == 0) {
        CUnit* unit = UnitOf(match, id);
        if (!unit) return;
        unit->experience += static_cast<float>(amount);
        if (unit->ApplyLevelUps()) {
            MatchEvent level{MatchEventKind::LevelUp};
            level.object = unit->id;
            events.push_back(level);
        }
        if (CPlayerSlot* slot = SlotOf(match, unit->owner); slot && unit->id == unit->owner) {
            slot->level = unit->level;
            slot->experience = static_cast<int32_t>(unit->experience);
        }
        return;
    }
    CPlayerSlot* slot = SlotOf(match, id);
    if (!slot) return;
    slot->gold += amount;
    if (amount > 0) slot->goldEarned += amount;
    slot->goldTally += amount;
    // The prices the local player can pay follow the gold.
    if (id == match.LocalSlot()) events.push_back({MatchEventKind::ShopPageRefresh});
}

}  // namespace

void KillObject(CWorldObject& victim) {
    victim.killSent = 0;
    // A unit or building dies through its death order: the death action,
    // then the corpse or, with a revival time, the wait for revival.
    victim.Die();
}

int UnitKilled(CMatch& match, const UnitKilledView& r, MatchEvents& events) {
    if (CWorldObject* victim = Object(match, r.victimId)) ApplyKill(match, *victim, r.killerId, events);
    return 1;
}

void ApplyKill(CMatch& match, CWorldObject& victim, int32_t killerId, MatchEvents& events) {
    CWorldObjectManager& world = match.World();
    MatchTally& tally = match.Tally();
    const int32_t matchKind = world.matchKind;
    const bool hero = (victim.unitFlags & kClassHero) != 0;

    // Who pays and who is paid. The killer entry outlives its object.
    int32_t victimSlotIndex = -1;
    if (hero && victim.owner >= 0 && victim.owner < kPlayerSlots && !(victim.stateFlags & (kNoBounty | kNoPlayer)))
        victimSlotIndex = victim.owner;
    int32_t killerSlotIndex = -1;
    const bool killerKnown = killerId >= 0 && static_cast<size_t>(killerId) < world.objectNames.size() &&
                             !world.objectNames[static_cast<size_t>(killerId)].empty();
    if (killerKnown) {
        const int32_t owner = world.objectOwners[static_cast<size_t>(killerId)];
        if (owner >= 0 && owner < kPlayerSlots)
            killerSlotIndex = owner;
        else if (owner >= kPlayerSlots && owner < 2 * kPlayerSlots)
            killerSlotIndex = owner - kPlayerSlots;
    }
    CPlayerSlot* victimSlot = SlotOf(match, victimSlotIndex);
    CPlayerSlot* killerSlot = SlotOf(match, killerSlotIndex);
    if (!victimSlot) victimSlotIndex = -1;
    if (!killerSlot) killerSlotIndex = -1;

    // Bounty and statistics.
    int32_t bounty = 0;
    const bool counts = !(victim.stateFlags & kNoBounty) && killerSlot;
    if (counts && world.ownerTeam[killerSlotIndex] != victim.team) {
        if (victimSlot) {
            const int32_t victimLevel = LevelOf(victim);
            const int32_t base = (victimLevel +
                                  2 * (std::max(0, victimLevel - killerSlot->level) +
                                       std::max(0, victimSlot->heroKills - victimSlot->deaths)) +
                                  10) *
                                 10;
            const double scaled = base * (1.0 - 0.1 * killerSlot->streak) * (1.0 + 0.2 * victimSlot->streak);
            bounty = std::max(kMinimumHeroBounty, static_cast<int32_t>(scaled));
        } else if (victim.IsCombatObject()) {
            bounty = static_cast<int32_t>(static_cast<CCombatObject&>(victim).bountyGold);
        }
        if (bounty >= 1) {
            Earn(*killerSlot, bounty);
            if (killerSlotIndex == world.localSlot) {
                Number(events, victim, -1, static_cast<float>(bounty));
                events.push_back({MatchEventKind::ShopPageRefresh});
            }
        }
    }
    if (counts) {
        if (victim.flags & WO_BUILDING) {
            ++killerSlot->buildingKills;
        } else if (victimSlot) {
            ++killerSlot->heroKills;
            ++killerSlot->streak;
        } else {
            ++killerSlot->unitKills;
        }
    }

    // The dead player's own loss.
    if (victimSlot) {
        ++victimSlot->deaths;
        victimSlot->streak = 0;
        if (LevelOf(victim) > kDeathLossLevel) victimSlot->LoseGold(kDeathGoldLoss);
    }

    // The kill notice; names are arguments, never formats.
    if (killerSlot && victimSlot && matchKind != 2) {
        const std::string killerText =
            FormatText("%s(%s)", world.objectNames[static_cast<size_t>(killerId)].c_str(), killerSlot->GetNickname());
        const std::string victimText = FormatText("%s(%s)", victim.name.c_str(), victimSlot->GetNickname());
        const std::string killerColour = FormatText("</C=%s>", TeamColour(killerSlotIndex, world));
        const std::string victimColour = FormatText("</C=%s>", TeamColour(victimSlotIndex, world));
        std::string line = FormatText(GetMessageText(MSG_GAMEPLAY_DIE_HERO), killerColour.c_str(), killerText.c_str(),
                                      victimColour.c_str(), LevelOf(victim), victimText.c_str());
        if (matchKind == 0) line += FormatText(GetMessageText(MSG_GAMEPLAY_COMBO_KILL), bounty, killerSlot->streak);
        Line(events, MatchEventKind::ChatLine, std::move(line), 0);
    }

    // The first hero kill of the match, and the dead player's notice.
    if (matchKind == 0) {
        if (!tally.firstKill && killerSlot && victimSlot) {
            tally.firstKill = true;
            Line(events, MatchEventKind::ChatLine,
                 FormatText(GetMessageText(MSG_GAMEPLAY_FIRST_HERO_KILL), killerSlot->GetNickname(), kFirstKillBonus),
                 0);
            Earn(*killerSlot, kFirstKillBonus);
            events.push_back({MatchEventKind::FirstKill});
        }
        if (victimSlot && victimSlotIndex == world.localSlot && LevelOf(victim) > kDeathLossLevel)
            Line(events, MatchEventKind::EventNotice, GetMessageText(MSG_GAMEPLAY_DIE_DEC_GOLD), 0xFFFFFFFFu);
    }
    events.push_back({MatchEventKind::RankBoardRefresh});

    // Team score and revival time.
    AddTeamKillScore(tally, victim);
    if (!victim.unregistered && victim.IsCombatObject()) {
        auto& combat = static_cast<CCombatObject&>(victim);
        // A player's hero waits by its level; every other object stays dead.
        combat.revivalTime = combat.RespawnTime();
    }

    // A fallen decoration that hid what lay behind it hides it no more.
    if ((victim.flags & WO_DECORATION) && (victim.stateFlags & kBlocksSight))
        match.Map().terrain.ClearSightHeights(&victim);

    // The victim dies everywhere at once.
    KillObject(victim);
    if (victim.owner == world.localSlot) {
        MatchEvent died{MatchEventKind::LocalUnitDied};
        died.object = victim.id;
        events.push_back(died);
    }
}

int HpChange(CMatch& match, const HpChangeView& r, MatchEvents& events) {
    CWorldObject* target = Object(match, r.targetId);
    if (!target) return 1;
    CWorldObject* source = Object(match, r.sourceId);
    const uint32_t kind = r.kind;
    const bool keep = r.textOnly != 0;
    const float amount = r.amount;
    // A peer's or a replay's number that no hit could make changes nothing.
    if (!std::isfinite(amount)) return 1;
    if (target->alive && !keep) {
        float hp = target->hitPoints - amount;
        const float maximum = target->IsCombatObject() ? static_cast<CCombatObject*>(target)->GetStat(STAT_MAX_HP) : hp;
        // A hit never kills: the death comes as its own record.
        if (!(hp >= 1.0f)) hp = 1.0f;
        if (hp > maximum && maximum >= 1.0f) hp = maximum;
        target->hitPoints = hp;
    }
    if ((kind == 0 && source) || kind == 2 || kind == 5) {
        // Each side's effects learn the other unit; the flag tells the one
        // that took the hit from the one that dealt it, so that a reflection
        // strikes back only for a hit its bearer took.
        target->NotifyEffects(amount, source ? source->id : -1, 1);
        if (source && !keep) source->NotifyEffects(amount, target->id, 0);
    }
    if (source && (kind == 1 || kind == 2 || kind == 5 || kind == 7)) Number(events, *source, static_cast<int>(kind), amount);
    return 1;
}

int UnitEffectsReset(CMatch& match, const UnitEffectsResetView& r, MatchEvents& events) {
    CWorldObject* unit = Object(match, r.unitId);
    if (!unit) return 1;
    unit->EndEffects(0);
    Number(events, *unit, 0, 0.0f);
    return 1;
}

int GrantReward(CMatch& match, const GrantRewardView& r, MatchEvents& events) {
    Reward(match, r.kind, r.id, r.amount, events);
    events.push_back({MatchEventKind::RankBoardRefresh});
    return 1;
}

int GrantRewardGroup(CMatch& match, const GrantRewardGroupView& r, MatchEvents& events) {
    const int count = r.count;
    for (int i = 0; i < count; ++i) Reward(match, r.kind, r.ids[static_cast<size_t>(i)], r.amount, events);
    events.push_back({MatchEventKind::RankBoardRefresh});
    return 1;
}

}  // namespace match_rules
