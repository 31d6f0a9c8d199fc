// What each command record does to the world: one rule per record type, run
// on every machine in the same order. A rule checks every field it uses
// (ids, slots, indexes, counts) before use, so a damaged or hostile record is
// dropped without effect; it returns 0 only when its unit cannot take the
// order yet and the record must wait.
#pragma once

#include <array>

#include "commands/CommandRecords.h"
#include "commands/PlayerSlots.h"
#include "commands/RecordViews.h"
#include "match/MatchEvent.h"

class CMatch;
class CCombatObject;
class CUnit;
class CWorldObject;

using MatchRule = int (*)(CMatch& match, CGameCommand& record, MatchEvents& events);

extern const std::array<MatchRule, kGameCommandTypes> kMatchRules;

// Whether a record of the type still runs once the match is over.
bool RunsAfterGameOver(uint8_t type);

// The rules of each family (MatchRules.cpp, KillRules.cpp, PlayerRules.cpp,
// ItemRules.cpp), each given its record through the record's view; the table
// reads the view, and a record its view refuses changes nothing.
namespace match_rules {
int UnitOrder(CMatch&, const UnitOrderView&, MatchEvents&);
int UnitOrderQueued(CMatch&, const UnitOrderQueuedView&, MatchEvents&);
int UnitStop(CMatch&, const UnitStopView&, MatchEvents&);
int HeroRevive(CMatch&, const HeroReviveView&, MatchEvents&);
int UnitNextOrder(CMatch&, const UnitNextOrderView&, MatchEvents&);
int UnitKilled(CMatch&, const UnitKilledView&, MatchEvents&);
int HpChange(CMatch&, const HpChangeView&, MatchEvents&);
int CreateObject(CMatch&, const CreateObjectView&, MatchEvents&);
int TriggerControl(CMatch&, const TriggerControlView&, MatchEvents&);
int SpawnUnit(CMatch&, const SpawnUnitView&, MatchEvents&);
int GrantReward(CMatch&, const GrantRewardView&, MatchEvents&);
int GrantRewardGroup(CMatch&, const GrantRewardGroupView&, MatchEvents&);
int SkillSlotAction(CMatch&, const SkillSlotActionView&, MatchEvents&);
int BuyItem(CMatch&, const BuyItemView&, MatchEvents&);
int UiCue(CMatch&, const UiCueView&, MatchEvents&);
int Chat(CMatch&, const ChatView&, MatchEvents&);
int MoveItemRecord(CMatch&, const MoveItemView&, MatchEvents&);
int CastSkill(CMatch&, const CastSkillView&, MatchEvents&);
int MapAlert(CMatch&, const MapAlertView&, MatchEvents&);
int UnitFlags(CMatch&, const UnitFlagsView&, MatchEvents&);
int GameEvent(CMatch&, const GameEventView&, MatchEvents&);
int PlayerEvent(CMatch&, const PlayerEventView&, MatchEvents&);
int SkillAction(CMatch&, const SkillActionView&, MatchEvents&);
int TargetQuery(CMatch&, const TargetQueryView&, MatchEvents&);
int ItemSlotActionRecord(CMatch&, const ItemSlotActionView&, MatchEvents&);
int UseItem(CMatch&, const UseItemView&, MatchEvents&);
int FollowerAction(CMatch&, const FollowerActionView&, MatchEvents&);
int RunTrigger(CMatch&, const RunTriggerView&, MatchEvents&);
int RestoreUnit(CMatch&, const RestoreUnitView&, MatchEvents&);
int UnitTargetList(CMatch&, const UnitTargetListView&, MatchEvents&);
int PlayerSlotState(CMatch&, const PlayerSlotStateView&, MatchEvents&);
int UnitEffectsReset(CMatch&, const UnitEffectsResetView&, MatchEvents&);
int Summon(CMatch&, const SummonView&, MatchEvents&);
int UnitToArea(CMatch&, const UnitToAreaView&, MatchEvents&);

// Shared by the families.
CWorldObject* Object(CMatch& match, int32_t id);
CCombatObject* Combat(CMatch& match, int32_t id);
CUnit* UnitOf(CMatch& match, int32_t id);
// The players' slots, 0 to 11; owners from 12 on are the computer's.
bool ValidSlot(int32_t slot);
// Destinations of a purchase (the kind of a purchase record).
constexpr uint32_t kBuyCombination = 1, kBuyToStorage = 2, kBuyFromField = 3, kBuyForUnit = 4;
// The bookkeeping of a death (bounty, statistics, notice, first kill, team
// score, revival time), then the victim dies: a combat object enters its
// death order, anything else ends. killerId -1: no killer.
void ApplyKill(CMatch& match, CWorldObject& victim, int32_t killerId, MatchEvents& events);
// The death on every machine at once: HP 0, the death order for a unit or
// building (dying, then corpse or the wait for revival), else the object's end.
void KillObject(CWorldObject& victim);
}  // namespace match_rules
