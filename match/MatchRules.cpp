// The table of the rules, and the rules of orders, skills, summons and the
// map's triggers: what each record does to the units of the world.
#include "match/MatchRules.h"

#include <algorithm>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "match/Match.h"
#include "world/GameDataRegistry.h"
#include "world/ItemObject.h"
#include "world/MapAreaSet.h"
#include "world/NamedArea.h"
#include "world/MapScenario.h"
#include "world/SkillActions.h"
#include "world/SkillInstance.h"
#include "world/SkillLearning.h"
#include "world/SummonRecords.h"
#include "world/Trigger.h"
#include "world/TriggerRecords.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace match_rules {

namespace {
// A unit this far from where its sender sees it is moved there.
constexpr float kPositionTolerance = 120.0f;
constexpr float kHitPointTolerance = 80.0f;
constexpr int kHitPointMismatches = 3;

// The local player's unit is back: drag selection ends, the HUD shows it, the
// camera goes to it and the wait for revival is over.
void Revived(MatchEvents& events, const CWorldObject& unit, const platform::Vec3& at) {
    MatchEvent revived{MatchEventKind::LocalRevived};
    revived.object = unit.id;
    revived.at = at;
    events.push_back(revived);
}

// Where the sender sees a unit this machine does not simulate.
void SyncUnitPosition(CWorldObject& unit, const platform::Vec3& senderPosition) {
    if (!unit.IsUnit() || unit.HasLocalAuthority()) return;
    const platform::Vec3 d = unit.position - senderPosition;
    if (std::sqrt(d.x * d.x + d.z * d.z) <= kPositionTolerance) return;
    unit.TeleportTo({senderPosition.x, 0.0f, senderPosition.z});
}

// The sender's hit points win after a few orders that disagree by much.
void SyncUnitHitPoints(CWorldObject& unit, float senderHitPoints) {
    if (!unit.alive || unit.HasLocalAuthority() || !unit.IsCombatObject()) return;
    auto& combat = static_cast<CCombatObject&>(unit);
    const float maximum = combat.GetStat(5);
    const bool mismatch = senderHitPoints > 0.0f && std::fabs(senderHitPoints - unit.hitPoints) > kHitPointTolerance &&
                          senderHitPoints < maximum;
    if (!mismatch) {
        combat.hitMismatches = 0;
        return;
    }
    if (++combat.hitMismatches > kHitPointMismatches) {
        unit.hitPoints = std::min(maximum, senderHitPoints + 0.2f * combat.GetStat(7));
        combat.hitMismatches = 0;
    }
}
}  // namespace

CWorldObject* Object(CMatch& match, int32_t id) { return id >= 0 ? match.World().GetObjectById(id) : nullptr; }

CCombatObject* Combat(CMatch& match, int32_t id) {
    CWorldObject* o = Object(match, id);
    return o && o->IsCombatObject() ? static_cast<CCombatObject*>(o) : nullptr;
}

CUnit* UnitOf(CMatch& match, int32_t id) {
    CWorldObject* o = Object(match, id);
    return o && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlots; }

int UnitOrder(CMatch& match, CGameCommand& r, MatchEvents& events) {
    CCombatObject* unit = Combat(match, r.I16(8));
    if (!unit) return 1;
    const uint32_t kind = r.U8(2), subKind = r.U8(3);
    if (unit->alive) {
        const bool moveLike = kind == 1 || kind == 2 || kind == 6 || (kind == 0 && subKind == 8);
        // A unit bound in place by a trigger or a skill stays where it is held.
        if (moveLike && !(unit->stateFlags & 0x80)) SyncUnitPosition(*unit, r.Point(16));
        SyncUnitHitPoints(*unit, r.F32(20));
    }
    if (!unit->SetOrder(static_cast<int32_t>(kind), static_cast<int32_t>(subKind), r.Point(12), r.I16(10), r.I16(6)))
        return 0;
    // A revived unit of the local player: the player looks at its start point.
    if (match.World().gameMode != 3 && unit->order.kind == 5 && unit->owner == match.LocalSlot()) {
        const CNamedArea* start = match.Map().areas.TeamArea(unit->owner);
        Revived(events, *unit, start ? start->centre : unit->position);
    }
    return 1;
}

int UnitOrderQueued(CMatch& match, CGameCommand& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.I16(8));
    const uint32_t kind = r.U8(2);
    if (!unit || (!unit->alive && kind != 4 && kind != 5)) return 1;
    const int32_t mode = r.I16(4);
    if (mode == 0) {
        // Mode 0 replaces the present order: queued in front of an idle unit
        // it would never run, and the computer's waves would stand still.
        return unit->SetOrder(static_cast<int32_t>(kind), r.U8(3), r.Point(12), r.I16(10), -1);
    }
    if (mode == 1) {
        if (unit->order.kind == 0 && unit->currentOrders.Empty())
            unit->SetOrder(static_cast<int32_t>(kind), r.U8(3), r.Point(12), r.I16(10), -1);
        else
            unit->queuedOrders.Add(static_cast<int32_t>(kind), r.U8(3), r.Point(12), r.I16(10), -1, false);
    }
    return 1;
}

int UnitStop(CMatch& match, CGameCommand& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.I16(2));
    if (!unit) return 1;
    return unit->SetOrder(0, 0, unit->position, -1, -1);
}

int HeroRevive(CMatch& match, CGameCommand& r, MatchEvents& events) {
    CCombatObject* hero = Combat(match, r.I16(2));
    if (!hero || hero->alive || hero->order.kind != 4) return 1;
    CWorldObjectManager& world = match.World();
    // Base id below 1: the start point of the hero's own position; else the
    // named base of the scenario. A base the map lacks revives it where it lies.
    const uint32_t baseId = r.U32(4);
    const CNamedArea* area = static_cast<int32_t>(baseId) < 1 ? match.Map().areas.TeamArea(hero->owner)
                                                                : match.Map().areas.Find(baseId);
    const platform::Vec3 base = area ? area->centre : hero->position;
    const float radius = hero->bounds.horizontalRadius;
    world.BuildSpawnCandidates(radius);
    platform::Vec3 spot = base;
    if (world.FindFreeSpawnPoint(base, radius, 1, &spot, CWorldObjectManager::SpotOrder::FromPoint))
        hero->TeleportTo(spot);
    hero->SetOrder(5, 0, hero->position, -1, -1, 1);
    if (hero->owner == match.LocalSlot()) Revived(events, *hero, hero->position);
    return 1;
}

int UnitNextOrder(CMatch& match, CGameCommand& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.I16(2));
    if (unit && !unit->HasLocalAuthority() && !unit->alive && unit->order.kind == 4) unit->DropFirstQueuedOrder();
    return 1;
}

int CreateObject(CMatch&, CGameCommand& r, MatchEvents&) {
    PlaceDroppedItem(r.I16(2), r.U32(4), r.Point(8), r.U32(12));
    return 1;
}

int TriggerControl(CMatch& match, CGameCommand& r, MatchEvents&) {
    CMapScenario& scenario = match.Map().scenario;
    const uint32_t hash = r.U32(4);
    switch (r.I16(2)) {
        case 0:
            scenario.RemoveTrigger(hash);
            break;
        case 1:
            scenario.SetTriggerEnabled(hash, 1);
            break;
        case 2:
            scenario.SetTriggerEnabled(hash, 0);
            break;
        default:
            break;
    }
    return 1;
}

int SpawnUnit(CMatch& match, CGameCommand& r, MatchEvents&) {
    if (const uint32_t hash = r.U32(8)) {
        SpawnTriggerUnits({r.U8(2), r.U8(3), r.Point(4), hash, r.U32(12), r.U32(16)});
        return 1;
    }
    // One unit of a player slot (or the scenario's owners), under its id.
    CWorldObjectManager& world = match.World();
    CGameDataRecord* record = FindGameRecord(CAT_UNIT, r.U32(12));
    const uint32_t id = r.U32(16);
    const int32_t owner = r.U8(3);
    if (!record || id >= static_cast<uint32_t>(CWorldObjectManager::kIdLimit) || Object(match, static_cast<int32_t>(id)))
        return 1;
    CWorldObject* o = world.CreateObject(0);
    if (!o) return 1;
    o->SetOwner(owner);
    const platform::Vec3 at = r.Point(4);
    if (!o->InitFromRecord(at, record, 1, 0.0f, 1.0f) || !o->IsCombatObject() ||
        !world.RegisterObject(o, static_cast<int32_t>(id), 1, 1)) {
        world.DestroyObject(o);
        return 1;
    }
    auto* unit = static_cast<CCombatObject*>(o);
    unit->team = owner < kOwnerCount ? world.ownerTeam[owner] : 0;
    unit->RebuildSkills(ValidSlot(owner) ? 0 : -1);
    unit->SetOrder(5, 0, at, -1, -1, 1);
    return 1;
}

int SkillSlotAction(CMatch& match, CGameCommand& r, MatchEvents&) {
    // The learning player's own machine took the step when the point was spent.
    const int32_t slot = r.U8(2);
    if (!ValidSlot(slot) || (slot == match.LocalSlot() && !match.Watching())) return 1;
    if (CUnit* unit = UnitOf(match, r.I16(4))) LearnSkill(*unit, r.I16(6));
    return 1;
}

int CastSkill(CMatch& match, CGameCommand& r, MatchEvents&) {
    if (!match.Watching() && r.U16(12) == static_cast<uint32_t>(match.LocalSlot())) return 1;
    CSkillInstance* caster = match.World().GetSkillInstance(r.U16(2));
    if (!caster || !Object(match, r.I16(4))) return 1;
    const int32_t target = r.I16(6) < 0 ? -1 : r.I16(6);
    const int32_t value = r.I16(14);
    // The sender decided the use; here the skill only follows it. Its start
    // may refuse off its owner's machine (a roll, the authority), which must
    // not keep the use's effects from this world.
    caster->Start(r.Point(8), target);
    caster->AutoTarget(value, target, 0);
    // As the sender left it: a use restarts the cool-down, a switch-off ends it.
    if (value)
        caster->RestartCooldown();
    else
        caster->active = 0;
    return 1;
}

int UnitFlags(CMatch& match, CGameCommand& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.I16(4));
    if (!unit) return 1;
    // The flags changed in play (targetable and the like), never the record's class bits.
    if (r.I16(6))
        unit->stateFlags |= r.U32(8);
    else
        unit->stateFlags &= ~r.U32(8);
    return 1;
}

int SkillAction(CMatch& match, CGameCommand& r, MatchEvents& events) {
    CWorldObjectManager& world = match.World();
    const int32_t index = r.I16(2);
    if (!RunSkillAction(world, index, r.I16(4), r.I16(6), r.Point(8)) || index == kSkillActionRequest) return 1;
    const CSkillInstance* caster = world.GetSkillInstance(r.I16(6));
    if (world.gameMode == 3 || !caster || !caster->owner || caster->owner->owner != match.LocalSlot()) return 1;
    MatchEvent group{MatchEventKind::SummonGroup};
    group.ids.assign(caster->list.begin(), caster->list.end());
    group.value = 1;
    events.push_back(std::move(group));
    return 1;
}

int TargetQuery(CMatch&, CGameCommand&, MatchEvents&) {
    // Another player asks the others to look at an attacker; this world keeps
    // no answer to it, so the record changes nothing here.
    return 1;
}

int UseItem(CMatch& match, CGameCommand& r, MatchEvents& events) {
    // The sender's slot (its own use ran when it sent), then the inventory slot.
    const int32_t slot = r.U8(7);
    CUnit* unit = UnitOf(match, r.I16(4));
    if (slot > 7 || !unit) return 1;
    match.World().ApplyItemUse(r.U8(6), unit->id, slot, 0);
    MatchEvent panel{MatchEventKind::PanelRefresh};
    panel.object = unit->id;
    events.push_back(panel);
    return 1;
}

int FollowerAction(CMatch& match, CGameCommand& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.I16(4));
    if (!unit) return 1;
    if (r.U16(2) == 0)
        unit->RefreshEffect(r.U32(8));
    else if (r.U16(2) == 1)
        unit->EndEffects(0);
    return 1;
}

int RunTrigger(CMatch& match, CGameCommand& r, MatchEvents&) {
    if (CTrigger* trigger = match.Map().scenario.FindTrigger(r.U32(4))) trigger->NotifyConditions(r.U32(8), r.U16(2));
    return 1;
}

int RestoreUnit(CMatch&, CGameCommand& r, MatchEvents&) {
    RestoreTriggerUnit(r.I16(2));
    return 1;
}

int UnitTargetList(CMatch& match, CGameCommand& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.I16(16));
    if (!unit) return 1;
    const int count = std::min<int>(r.U8(2), kTargetListIds);
    unit->targetList.clear();
    for (int i = 0; i < count; ++i) unit->targetList.push_back(r.I16(4 + 2 * static_cast<size_t>(i)));
    unit->targetListValue = r.U8(3);
    return 1;
}

int UnitToArea(CMatch& match, CGameCommand& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.I16(2));
    const uint32_t hash = r.U32(4);
    CMapScenario& scenario = match.Map().scenario;
    CTrigger* trigger = scenario.FindTrigger(hash);
    if (!trigger || !unit || !unit->IsUnit()) return 1;
    SendUnitToTriggerAreas(*unit, *trigger);
    scenario.RemoveTrigger(hash);
    return 1;
}

int Summon(CMatch& match, CGameCommand& r, MatchEvents& events) {
    CCombatObject* unit = RunSummonRecord(r);
    if (!unit) return 1;
    MatchEvent summoned{MatchEventKind::UnitSummoned};
    summoned.object = unit->id;
    events.push_back(std::move(summoned));
    if (match.Watching()) return 1;
    const CWorldObject* caster = Object(match, r.I16(4));
    if (caster && caster->owner == match.LocalSlot()) {
        MatchEvent group{MatchEventKind::SummonGroup};
        group.ids.push_back(unit->id);
        events.push_back(std::move(group));
    }
    return 1;
}

}  // namespace match_rules

bool RunsAfterGameOver(uint8_t type) {
    return type == CMD_UNIT_KILLED || type == CMD_TRIGGER_CONTROL || type == CMD_UI_CUE || type == CMD_CHAT ||
           type == CMD_PLAYER_EVENT || type == CMD_PLAYER_SLOT_STATE;
}

using namespace match_rules;

// Indexed by the record type: the table's size is the record table's, and
// every entry names its rule.
const std::array<MatchRule, kGameCommandTypes> kMatchRules = {{
    UnitOrder,             // CMD_UNIT_ORDER
    UnitOrderQueued,       // CMD_UNIT_ORDER_QUEUED
    UnitStop,              // CMD_UNIT_STOP
    HeroRevive,            // CMD_HERO_REVIVE
    UnitNextOrder,         // CMD_UNIT_NEXT_ORDER
    UnitKilled,            // CMD_UNIT_KILLED
    HpChange,              // CMD_HP_CHANGE
    CreateObject,          // CMD_CREATE_OBJECT
    TriggerControl,        // CMD_TRIGGER_CONTROL
    SpawnUnit,             // CMD_SPAWN_UNIT
    GrantReward,           // CMD_GRANT_REWARD
    GrantRewardGroup,      // CMD_GRANT_REWARD_GROUP
    SkillSlotAction,       // CMD_SKILL_SLOT_ACTION
    BuyItem,               // CMD_BUY_ITEM
    UiCue,                 // CMD_UI_CUE
    Chat,                  // CMD_CHAT
    MoveItemRecord,        // CMD_MOVE_ITEM
    CastSkill,             // CMD_CAST_SKILL
    MapAlert,              // CMD_MAP_ALERT
    UnitFlags,             // CMD_UNIT_FLAGS
    GameEvent,             // CMD_GAME_EVENT
    PlayerEvent,           // CMD_PLAYER_EVENT
    SkillAction,           // CMD_SKILL_ACTION
    TargetQuery,           // CMD_TARGET_QUERY
    ItemSlotActionRecord,  // CMD_ITEM_SLOT_ACTION
    UseItem,               // CMD_USE_ITEM
    FollowerAction,        // CMD_FOLLOWER_ACTION
    RunTrigger,            // CMD_RUN_TRIGGER
    RestoreUnit,           // CMD_RESTORE_UNIT
    UnitTargetList,        // CMD_UNIT_TARGET_LIST
    PlayerSlotState,       // CMD_PLAYER_SLOT_STATE
    UnitEffectsReset,      // CMD_UNIT_EFFECTS_RESET
    Summon,                // CMD_SUMMON
    UnitToArea,            // CMD_UNIT_TO_AREA
}};
static_assert(kMatchRules.size() == kGameCommandTable.size(), "one rule per record type");
static_assert(CMD_UNIT_TO_AREA + 1 == kGameCommandTypes, "the table ends with the last record type");
