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
    const float maximum = combat.GetStat(STAT_MAX_HP);
    const bool mismatch = senderHitPoints > 0.0f && std::fabs(senderHitPoints - unit.hitPoints) > kHitPointTolerance &&
                          senderHitPoints < maximum;
    if (!mismatch) {
        combat.hitMismatches = 0;
        return;
    }
    if (++combat.hitMismatches > kHitPointMismatches) {
        unit.hitPoints = std::min(maximum, senderHitPoints + 0.2f * combat.GetStat(STAT_HP_REGEN));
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

int UnitOrder(CMatch& match, const UnitOrderView& r, MatchEvents& events) {
    CCombatObject* unit = Combat(match, r.unitId);
    if (!unit) return 1;
    const OrderKind kind = r.kind;
    const OrderSubKind subKind = static_cast<OrderSubKind>(r.subKind);
    if (unit->alive) {
        const bool moveLike = kind == OrderKind::Chase || kind == OrderKind::Attack || kind == OrderKind::Skill ||
                              (kind == OrderKind::Idle && subKind == OrderSubKind::HoldPosition);
        // A unit bound in place by a trigger or a skill stays where it is held.
        if (moveLike && !(unit->stateFlags & STATE_STEALTH)) SyncUnitPosition(*unit, r.position);
        SyncUnitHitPoints(*unit, r.hitPoints);
    }
    if (!unit->SetOrder(kind, subKind, r.point, r.targetId, r.extraId)) return 0;
    // A revived unit of the local player: the player looks at its start point.
    if (match.World().gameMode != GameMode::Replay && unit->order.kind == OrderKind::Revive &&
        unit->owner == match.LocalSlot()) {
        const CNamedArea* start = match.Map().areas.TeamArea(unit->owner);
        Revived(events, *unit, start ? start->centre : unit->position);
    }
    return 1;
}

int UnitOrderQueued(CMatch& match, const UnitOrderQueuedView& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.unitId);
    const OrderKind kind = r.kind;
    if (!unit || (!unit->alive && kind != OrderKind::Death && kind != OrderKind::Revive)) return 1;
    const int32_t mode = r.mode;
    if (mode == UnitOrderQueuedView::kReplace) {
        // Mode 0 replaces the present order: queued in front of an idle unit
        // it would never run, and the computer's waves would stand still.
        return unit->SetOrder(kind, static_cast<OrderSubKind>(r.subKind), r.point, r.targetId, -1);
    }
    if (mode == UnitOrderQueuedView::kAppend) {
        if (unit->order.kind == OrderKind::Idle && unit->currentOrders.Empty())
            unit->SetOrder(kind, static_cast<OrderSubKind>(r.subKind), r.point, r.targetId, -1);
        else
            unit->queuedOrders.Add(kind, static_cast<OrderSubKind>(r.subKind), r.point, r.targetId, -1, false);
    }
    return 1;
}

int UnitStop(CMatch& match, const UnitStopView& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.unitId);
    if (!unit) return 1;
    return unit->SetOrder(OrderKind::Idle, OrderSubKind::Default, unit->position, -1, -1);
}

int HeroRevive(CMatch& match, const HeroReviveView& r, MatchEvents& events) {
    CCombatObject* hero = Combat(match, r.unitId);
    if (!hero || hero->alive || hero->order.kind != OrderKind::Death) return 1;
    CWorldObjectManager& world = match.World();
    // Base id below 1: the start point of the hero's own position; else the
    // named base of the scenario. A base the map lacks revives it where it lies.
    const uint32_t baseId = r.baseId;
    const CNamedArea* area = static_cast<int32_t>(baseId) < 1 ? match.Map().areas.TeamArea(hero->owner)
                                                                : match.Map().areas.Find(baseId);
    const platform::Vec3 base = area ? area->centre : hero->position;
    const float radius = hero->bounds.horizontalRadius;
    world.BuildSpawnCandidates(radius);
    platform::Vec3 spot = base;
    if (world.FindFreeSpawnPoint(base, radius, 1, &spot, CWorldObjectManager::SpotOrder::FromPoint))
        hero->TeleportTo(spot);
    hero->SetOrder(OrderKind::Revive, OrderSubKind::Default, hero->position, -1, -1, 1);
    if (hero->owner == match.LocalSlot()) Revived(events, *hero, hero->position);
    return 1;
}

int UnitNextOrder(CMatch& match, const UnitNextOrderView& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.unitId);
    if (unit && !unit->HasLocalAuthority() && !unit->alive && unit->order.kind == OrderKind::Death)
        unit->DropFirstQueuedOrder();
    return 1;
}

int CreateObject(CMatch& match, const CreateObjectView& r, MatchEvents&) {
    PlaceDroppedItem(match.World(), r.value, r.recordId, r.point, r.objectId);
    return 1;
}

int TriggerControl(CMatch& match, const TriggerControlView& r, MatchEvents&) {
    CMapScenario& scenario = match.Map().scenario;
    const uint32_t hash = r.triggerHash;
    switch (r.operation) {
        case TriggerControlView::kRemove:
            scenario.RemoveTrigger(hash);
            break;
        case TriggerControlView::kEnable:
            scenario.SetTriggerEnabled(hash, 1);
            break;
        case TriggerControlView::kDisable:
            scenario.SetTriggerEnabled(hash, 0);
            break;
        default:
            break;
    }
    return 1;
}

int SpawnUnit(CMatch& match, const SpawnUnitView& r, MatchEvents&) {
    if (const uint32_t hash = r.triggerHash) {
        SpawnTriggerUnits(match, {r.count, r.actionIndex, r.point, hash, r.lordRecordId, r.owner});
        return 1;
    }
    // One unit of a player slot (or the scenario's owners), under its id.
    CWorldObjectManager& world = match.World();
    CGameDataRecord* record = FindGameRecord(CAT_UNIT, r.lordRecordId);
    const uint32_t id = r.owner;
    const int32_t owner = r.actionIndex;
    if (!record || id >= static_cast<uint32_t>(CWorldObjectManager::kIdLimit) || Object(match, static_cast<int32_t>(id)))
        return 1;
    CWorldObject* o = world.CreateObject(0);
    if (!o) return 1;
    o->SetOwner(owner);
    const platform::Vec3 at = r.point;
    if (!o->InitFromRecord(at, record, 1, 0.0f, 1.0f) || !o->IsCombatObject() ||
        !world.RegisterObject(o, static_cast<int32_t>(id), 1, 1)) {
        world.DestroyObject(o);
        return 1;
    }
    auto* unit = static_cast<CCombatObject*>(o);
    unit->team = owner < kOwnerCount ? world.ownerTeam[owner] : 0;
    unit->RebuildSkills(ValidSlot(owner) ? 0 : -1);
    unit->SetOrder(OrderKind::Revive, OrderSubKind::Default, at, -1, -1, 1);
    return 1;
}

int SkillSlotAction(CMatch& match, const SkillSlotActionView& r, MatchEvents&) {
    // The learning player's own machine took the step when the point was spent.
    const int32_t slot = r.slot;
    if (!ValidSlot(slot) || (slot == match.LocalSlot() && !match.Watching())) return 1;
    if (CUnit* unit = UnitOf(match, r.unitId)) LearnSkill(*unit, r.skillIndex);
    return 1;
}

int CastSkill(CMatch& match, const CastSkillView& r, MatchEvents& events) {
    // Every machine runs the use here, the sender's too: acting at once where
    // it was sent would put that machine a frame or more ahead of the others.
    CSkillInstance* caster = match.World().GetSkillInstance(r.casterIndex);
    if (!caster) return 1;
    caster->useSent = 0;
    CWorldObject* unit = Object(match, r.unitId);
    if (!unit) return 1;
    const int32_t target = r.targetId < 0 ? -1 : r.targetId;
    const int32_t value = r.value;
    // The sender decided the use; here the skill only follows it. Its start
    // may refuse off its owner's machine (the authority), which must not keep
    // the use's effects from this world.
    caster->Start(r.point, target);
    caster->AutoTarget(value, target, 0);
    // A use restarts the cool-down, a switch-off ends it.
    if (value)
        caster->RestartCooldown();
    else
        caster->active = 0;
    MatchEvent panel{MatchEventKind::PanelRefresh};
    panel.object = unit->id;
    events.push_back(panel);
    return 1;
}

int UnitFlags(CMatch& match, const UnitFlagsView& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.unitId);
    if (!unit) return 1;
    // The flags changed in play (targetable and the like), never the record's class bits.
    if (r.set)
        unit->stateFlags |= r.mask;
    else
        unit->stateFlags &= ~r.mask;
    return 1;
}

int SkillAction(CMatch& match, const SkillActionView& r, MatchEvents& events) {
    CWorldObjectManager& world = match.World();
    const int32_t index = r.index;
    if (!RunSkillAction(world, index, r.unitId, r.casterIndex, r.point) || index == kSkillActionRequest) return 1;
    const CSkillInstance* caster = world.GetSkillInstance(r.casterIndex);
    if (world.gameMode == GameMode::Replay || !caster || !caster->owner || caster->owner->owner != match.LocalSlot())
        return 1;
    MatchEvent group{MatchEventKind::SummonGroup};
    group.ids.assign(caster->list.begin(), caster->list.end());
    group.value = 1;
    events.push_back(std::move(group));
    return 1;
}

int TargetQuery(CMatch&, const TargetQueryView&, MatchEvents&) {
    // Another player asks the others to look at an attacker; this world keeps
    // no answer to it, so the record changes nothing here.
    return 1;
}

int UseItem(CMatch& match, const UseItemView& r, MatchEvents& events) {
    // The sender's slot (its own use ran when it sent), then the inventory slot.
    const int32_t slot = r.inventorySlot;
    CUnit* unit = UnitOf(match, r.unitId);
    if (slot > 7 || !unit) return 1;
    match.World().ApplyItemUse(r.ownerSlot, unit->id, slot, 0);
    MatchEvent panel{MatchEventKind::PanelRefresh};
    panel.object = unit->id;
    events.push_back(panel);
    return 1;
}

int FollowerAction(CMatch& match, const FollowerActionView& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.unitId);
    if (!unit) return 1;
    if (r.action == 0)
        unit->RefreshEffect(r.value2);
    else if (r.action == 1)
        unit->EndEffects(0);
    return 1;
}

int RunTrigger(CMatch& match, const RunTriggerView& r, MatchEvents&) {
    if (CTrigger* trigger = match.Map().scenario.FindTrigger(r.triggerHash))
        trigger->NotifyConditions(match, r.value2, r.value1);
    return 1;
}

int RestoreUnit(CMatch& match, const RestoreUnitView& r, MatchEvents&) {
    RestoreTriggerUnit(match, r.unitId);
    return 1;
}

int UnitTargetList(CMatch& match, const UnitTargetListView& r, MatchEvents&) {
    CCombatObject* unit = Combat(match, r.unitId);
    if (!unit) return 1;
    const int count = r.count;
    unit->targetList.clear();
    for (int i = 0; i < count; ++i) unit->targetList.push_back(r.ids[static_cast<size_t>(i)]);
    unit->targetListValue = r.value;
    return 1;
}

int UnitToArea(CMatch& match, const UnitToAreaView& r, MatchEvents&) {
    CWorldObject* unit = Object(match, r.unitId);
    const uint32_t hash = r.triggerHash;
    CMapScenario& scenario = match.Map().scenario;
    CTrigger* trigger = scenario.FindTrigger(hash);
    if (!trigger || !unit || !unit->IsUnit()) return 1;
    SendUnitToTriggerAreas(*unit, *trigger);
    scenario.RemoveTrigger(hash);
    return 1;
}

int Summon(CMatch& match, const SummonView& r, MatchEvents& events) {
    CCombatObject* unit = RunSummonRecord(match, r);
    if (!unit) return 1;
    MatchEvent summoned{MatchEventKind::UnitSummoned};
    summoned.object = unit->id;
    events.push_back(std::move(summoned));
    if (match.Watching()) return 1;
    const CWorldObject* caster = Object(match, r.casterId);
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

namespace {

template <class>
struct RuleOf;
template <class V>
struct RuleOf<int (*)(CMatch&, const V&, MatchEvents&)> {
    using View = V;
};

// A rule of a view as the table's entry: the record is read through the view
// first, and a record the view refuses changes nothing.
template <auto Rule>
constexpr MatchRule Through() {
    return [](CMatch& match, CGameCommand& record, MatchEvents& events) {
        typename RuleOf<decltype(Rule)>::View view;
        return ReadRecord(record, view) ? Rule(match, view, events) : 1;
    };
}

// The view each rule takes, in the table's order: the nth rule must take the
// view of record type n.
template <auto... Rules>
constexpr bool RulesInTypeOrder() {
    size_t at = 0;
    return ((RuleOf<decltype(Rules)>::View::kType == at++) && ...);
}
static_assert(
    RulesInTypeOrder<UnitOrder, UnitOrderQueued, UnitStop, HeroRevive, UnitNextOrder, UnitKilled, HpChange,
                     CreateObject, TriggerControl, SpawnUnit, GrantReward, GrantRewardGroup, SkillSlotAction, BuyItem,
                     UiCue, Chat, MoveItemRecord, CastSkill, MapAlert, UnitFlags, GameEvent, PlayerEvent, SkillAction,
                     TargetQuery, ItemSlotActionRecord, UseItem, FollowerAction, RunTrigger, RestoreUnit,
                     UnitTargetList, PlayerSlotState, UnitEffectsReset, Summon, UnitToArea>(),
    "each rule at the index of its record type");

}  // namespace

// Indexed by the record type: the table's size is the record table's, and
// every entry names its rule.
const std::array<MatchRule, kGameCommandTypes> kMatchRules = {{
    Through<UnitOrder>(),
    Through<UnitOrderQueued>(),
    Through<UnitStop>(),
    Through<HeroRevive>(),
    Through<UnitNextOrder>(),
    Through<UnitKilled>(),
    Through<HpChange>(),
    Through<CreateObject>(),
    Through<TriggerControl>(),
    Through<SpawnUnit>(),
    Through<GrantReward>(),
    Through<GrantRewardGroup>(),
    Through<SkillSlotAction>(),
    Through<BuyItem>(),
    Through<UiCue>(),
    Through<Chat>(),
    Through<MoveItemRecord>(),
    Through<CastSkill>(),
    Through<MapAlert>(),
    Through<UnitFlags>(),
    Through<GameEvent>(),
    Through<PlayerEvent>(),
    Through<SkillAction>(),
    Through<TargetQuery>(),
    Through<ItemSlotActionRecord>(),
    Through<UseItem>(),
    Through<FollowerAction>(),
    Through<RunTrigger>(),
    Through<RestoreUnit>(),
    Through<UnitTargetList>(),
    Through<PlayerSlotState>(),
    Through<UnitEffectsReset>(),
    Through<Summon>(),
    Through<UnitToArea>(),
}};
static_assert(kMatchRules.size() == kGameCommandTable.size(), "one rule per record type");
static_assert(CMD_UNIT_TO_AREA + 1 == kGameCommandTypes, "the table ends with the last record type");
