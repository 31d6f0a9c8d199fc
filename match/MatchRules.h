// What each command record does to the world: one rule per record type, run
// on every machine in the same order. A rule checks every field it uses
// (ids, slots, indexes, counts) before use, so a damaged or hostile record is
// dropped without effect; it returns 0 only when its unit cannot take the
// order yet and the record must wait.
#pragma once

#include <array>

#include "commands/CommandRecords.h"
#include "match/MatchEvent.h"

class CMatch;
class CCombatObject;
class CUnit;
class CWorldObject;

using MatchRule = int (*)(CMatch& match, CGameCommand& record, MatchEvents& events);

extern const std::array<MatchRule, kGameCommandTypes> kMatchRules;

// Whether a record of the type still runs once the match is over.
bool RunsAfterGameOver(uint8_t type);

// The rules of each family (MatchRules.cpp, KillRules.cpp, PlayerRules.cpp, ItemRules.cpp).
namespace match_rules {
int UnitOrder(CMatch&, CGameCommand&, MatchEvents&);
int UnitOrderQueued(CMatch&, CGameCommand&, MatchEvents&);
int UnitStop(CMatch&, CGameCommand&, MatchEvents&);
int HeroRevive(CMatch&, CGameCommand&, MatchEvents&);
int UnitNextOrder(CMatch&, CGameCommand&, MatchEvents&);
int UnitKilled(CMatch&, CGameCommand&, MatchEvents&);
int HpChange(CMatch&, CGameCommand&, MatchEvents&);
int CreateObject(CMatch&, CGameCommand&, MatchEvents&);
int TriggerControl(CMatch&, CGameCommand&, MatchEvents&);
int SpawnUnit(CMatch&, CGameCommand&, MatchEvents&);
int GrantReward(CMatch&, CGameCommand&, MatchEvents&);
int GrantRewardGroup(CMatch&, CGameCommand&, MatchEvents&);
int SkillSlotAction(CMatch&, CGameCommand&, MatchEvents&);
int BuyItem(CMatch&, CGameCommand&, MatchEvents&);
int UiCue(CMatch&, CGameCommand&, MatchEvents&);
int Chat(CMatch&, CGameCommand&, MatchEvents&);
int MoveItemRecord(CMatch&, CGameCommand&, MatchEvents&);
int CastSkill(CMatch&, CGameCommand&, MatchEvents&);
int MapAlert(CMatch&, CGameCommand&, MatchEvents&);
int UnitFlags(CMatch&, CGameCommand&, MatchEvents&);
int GameEvent(CMatch&, CGameCommand&, MatchEvents&);
int PlayerEvent(CMatch&, CGameCommand&, MatchEvents&);
int SkillAction(CMatch&, CGameCommand&, MatchEvents&);
int TargetQuery(CMatch&, CGameCommand&, MatchEvents&);
int ItemSlotActionRecord(CMatch&, CGameCommand&, MatchEvents&);
int UseItem(CMatch&, CGameCommand&, MatchEvents&);
int FollowerAction(CMatch&, CGameCommand&, MatchEvents&);
int RunTrigger(CMatch&, CGameCommand&, MatchEvents&);
int RestoreUnit(CMatch&, CGameCommand&, MatchEvents&);
int UnitTargetList(CMatch&, CGameCommand&, MatchEvents&);
int PlayerSlotState(CMatch&, CGameCommand&, MatchEvents&);
int UnitEffectsReset(CMatch&, CGameCommand&, MatchEvents&);
int Summon(CMatch&, CGameCommand&, MatchEvents&);
int UnitToArea(CMatch&, CGameCommand&, MatchEvents&);

// Shared by the families.
CWorldObject* Object(CMatch& match, int32_t id);
CCombatObject* Combat(CMatch& match, int32_t id);
CUnit* UnitOf(CMatch& match, int32_t id);
// The players' slots, 0 to 11; owners from 12 on are the computer's.
constexpr int32_t kPlayerSlots = 12;
bool ValidSlot(int32_t slot);
// The bookkeeping of a death (bounty, statistics, notice, first kill, team
// score, revival time), then the victim dies: a combat object enters its
// death order, anything else ends. killerId -1: no killer.
void ApplyKill(CMatch& match, CWorldObject& victim, int32_t killerId, MatchEvents& events);
// The death on every machine at once: HP 0, the death order for a unit or
// building (dying, then corpse or the wait for revival), else the object's end.
void KillObject(CWorldObject& victim);
}  // namespace match_rules
