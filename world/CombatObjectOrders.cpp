// The order side of a combat object: a player's orders become commands, the
// received order commands set the order on every machine, and each frame the
// handler of the order kind carries it out. Only the machine with authority
// over the unit sends what follows; a unit that has sent a request waits for
// the command that answers it.
#include <algorithm>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/render/ModelResource.h"
#include "world/MatchServices.h"
#include "world/CombatData.h"
#include "world/CombatObject.h"
#include "world/PathFinder.h"
#include "world/ProjectileManager.h"
#include "world/SkillInstance.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/InventoryItem.h"
#include "world/Unit.h"
#include "world/UnitActions.h"
#include "world/UnitEffect.h"
#include "world/UnitVisuals.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

constexpr float kRequestTimeout = 10.0f;
constexpr float kAcquirePeriod = 0.3f;
constexpr float kSkillPointMargin = 5.0f;
// The length of an action of a unit without a model (tests, the headless harness).
constexpr float kDefaultActionLength = 1.0f;

bool IsAttackSwing(OrderSubKind subKind) {
    return subKind == OrderSubKind::Attack || subKind == OrderSubKind::AttackTargetTaken ||
           subKind == OrderSubKind::HoldPosition;
}

// Attack sub-kinds that mean the same order: hold with hold, the taken-target
// attack-moves together, every other one with plain attack and attack-move.
int AttackClass(OrderSubKind subKind) {
    if (subKind == OrderSubKind::HoldPosition) return 0;
    if (subKind == OrderSubKind::AttackMoveTargetTaken || subKind == OrderSubKind::AttackTargetTaken) return 1;
    return 2;
}

// An order a unit asks for itself: every machine checks it against where the
// unit stood and the hit points it had when it asked.
UnitOrderView OwnOrder(const CCombatObject& unit, OrderKind kind, OrderSubKind subKind, const Vec3& point,
                       int32_t targetId, int32_t skillId) {
    return UnitOrderView{.kind = kind,
                         .subKind = SubKindByte(subKind),
                         .extraId = skillId,
                         .unitId = unit.id,
                         .targetId = targetId,
                         .point = point,
                         .position = unit.position,
                         .hitPoints = unit.hitPoints};
}
}  // namespace

bool CCombatObject::CanMove() {
    return conditions[COND_NO_MOVE] <= 0 && conditions[COND_NO_ORDERS] <= 0 && stats.base[STAT_MOVE_SPEED] > 0 &&
           !(flags & WO_BUILDING);
}

CSkillInstance* CCombatObject::FindSkill(int32_t skillId) const {
    if (skillId < 0) return nullptr;
    for (CSkillInstance* s : skills)
        if (s && s->id == skillId) return s;
    CWorldObjectManager& m = Services().World();
    CSkillInstance* s = m.GetSkillInstance(skillId);
    return s && s->owner == this ? s : nullptr;
}

bool CCombatObject::CanTarget(CWorldObject* target, CCombatObject& attacker, uint32_t filter) {
    CWorldObjectManager& m = attacker.Services().World();
    bool ok = target && target->alive && target->colorScale.w > 0;
    if (ok && attacker.team >= 0 && attacker.team < kPlayerSlots && m.sightGrid && m.fogOfWar)
        ok = target->seen[attacker.team] != 0;
    if (ok) {
        if (filter) {
            ok = m.GetTargetFailure(*target, filter, 0, &attacker) < 0;
        } else {
            int32_t code = -1;
            ok = m.GetAttackFailure(*target, 0, 0, &attacker, &code) && code < 0;
        }
    }
    if (ok) ok = !((target->stateFlags & STATE_HIDDEN) && !(target->stateFlags & STATE_MANA_BURN));
    return ok;
}

bool CCombatObject::IsWithinRange(const CWorldObject& target, float range) const {
    if (range == -1.0f) range = attackRange * bounds.scale;
    return DistanceXZ(position, target.position) - target.bounds.radius * target.bounds.scale <= range;
}

void CCombatObject::AddCondition(int32_t index) {
    if (index < 0 || index >= kConditions) return;
    const bool wasStill = conditions[COND_NO_MOVE] > 0 || conditions[COND_NO_ORDERS] > 0;
    ++conditions[index];
    if (index == COND_LOCKED) stateFlags |= STATE_LOCKED;
    CGameCommandManager& c = Services().Commands();
    if ((index == 0 || index == 4) && !wasStill && HasLocalAuthority()) {
        if (order.kind == OrderKind::Move) QueueOrder(OrderKind::Move, order.subKind, order.targetId, order.point, 1);
        c.Build(OwnOrder(*this, OrderKind::Idle, OrderSubKind::HoldPosition, position, -1, -1), 1);
        orderRequested = 1;
    }
}

void CCombatObject::RemoveCondition(int32_t index) {
    if (index < 0 || index >= kConditions) return;
    const bool wasStill = conditions[COND_NO_MOVE] > 0 || conditions[COND_NO_ORDERS] > 0;
    conditions[index] = std::max(conditions[index] - 1, 0);
    if (index == COND_LOCKED && conditions[COND_LOCKED] == 0) stateFlags &= ~STATE_LOCKED;
    // An order given while the unit was held waits among its current
    // orders; when the hold ends an idle unit takes it up, or the player's
    // click would be lost.
    const bool still = conditions[COND_NO_MOVE] > 0 || conditions[COND_NO_ORDERS] > 0;
    if (wasStill && !still && alive && order.kind == OrderKind::Idle && !orderRequested && !currentOrders.Empty() &&
        HasLocalAuthority())
        NextOrder();
}

void CCombatObject::AddConditions(uint32_t mask) {
    if (mask & HOLD_SKILLS) AddCondition(COND_NO_SKILLS);
    if ((mask & HOLD_RANGED_ATTACKS) && (unitFlags & UF_RANGED)) AddCondition(COND_NO_ATTACK);
    if ((mask & HOLD_MELEE_ATTACKS) && !(unitFlags & UF_RANGED)) AddCondition(COND_NO_ATTACK);
    if (mask & HOLD_MOVE) AddCondition(COND_NO_MOVE);
}

void CCombatObject::RemoveConditions(uint32_t mask) {
    if (mask & HOLD_SKILLS) RemoveCondition(COND_NO_SKILLS);
    if ((mask & HOLD_RANGED_ATTACKS) && (unitFlags & UF_RANGED)) RemoveCondition(COND_NO_ATTACK);
    if ((mask & HOLD_MELEE_ATTACKS) && !(unitFlags & UF_RANGED)) RemoveCondition(COND_NO_ATTACK);
    if (mask & HOLD_MOVE) {
        // The end of this hold runs the next order whatever the unit does.
        const bool was = conditions[COND_NO_MOVE] > 0;
        conditions[COND_NO_MOVE] = std::max(conditions[COND_NO_MOVE] - 1, 0);
        if (was && conditions[COND_NO_MOVE] == 0 && HasLocalAuthority()) NextOrder();
    }
}

int32_t CCombatObject::QuerySkills(int32_t value) {
    for (CSkillInstance* s : skills) {
        if (!s) continue;
        int32_t answer = s->GetAnswerId(value);
        if (answer != -1) return answer;
    }
    return -1;
}

int CCombatObject::IssueOrder(OrderKind kind, const Vec3& point, int32_t targetId, CSkillInstance* skill,
                              OrderSubKind subKind, int queued, int32_t extra) {
    CWorldObjectManager& m = Services().World();
    CGameCommandManager& c = Services().Commands();
    if (order.kind == OrderKind::Death || !alive) return 0;
    if (owner < kPlayerSlots && owner != m.localSlot) return 0;
    const bool computer = owner >= kPlayerSlots;
    const bool building = (flags & WO_BUILDING) != 0;
    CWorldObject* target = m.GetObjectById(targetId);
    // A hand-over carries the giver's inventory slot where a skill order carries the skill.
    int32_t skillId = kind == OrderKind::Chase && subKind == OrderSubKind::Item ? extra : -1;
    auto wait = [&] {
        if (computer) return 0;
        currentOrders.Add(kind, subKind, point, targetId, skill ? skill->id : skillId, false);
        return 1;
    };
    for (int again = 0; again < 2; ++again) {
        switch (kind) {
            case OrderKind::Idle:
                if (order.kind == OrderKind::Idle && order.subKind == subKind) return 0;
                if (subKind == OrderSubKind::Default) {
                    SendCommand(Services(), UnitStopView{id});
                    orderRequested = 1;
                    return 1;
                }
                break;
            case OrderKind::Chase:
                if (conditions[COND_NO_ORDERS] > 0 || building || !target) return 0;
                if (order.kind == OrderKind::Chase && order.targetId == targetId) return 0;
                if (!CanMove()) return wait();
                if (IsFriendlyTeam(*target)) break;
                if (conditions[COND_NO_ATTACK] > 0) return wait();
                if (!CanTarget(target, *this, 0)) return 0;
                // In reach it is struck at once; farther off the unit walks there
                // and takes on whatever enemy it meets first.
                if (IsWithinRange(*target, -1)) {
                    kind = OrderKind::Attack;
                    if (subKind != OrderSubKind::HoldPosition) subKind = OrderSubKind::Attack;
                } else {
                    kind = OrderKind::Move;
                    subKind = OrderSubKind::AttackMove;
                }
                continue;
            case OrderKind::Attack:
                if (conditions[COND_NO_ATTACK] > 0 || conditions[COND_NO_ORDERS] > 0) return wait();
                if (!target || !CanTarget(target, *this, 0)) return 0;
                if (order.kind == OrderKind::Attack && order.targetId == targetId &&
                    AttackClass(order.subKind) == AttackClass(subKind))
                    return 0;
                break;
            case OrderKind::Move: {
                if (building) return 0;
                if (!CanMove()) return wait();
                const float reach = attackRange * bounds.scale;
                if (order.kind == OrderKind::Idle && DistanceXZ(point, position) <= reach) return 0;
                if (order.kind == OrderKind::Move && DistanceXZ(point, order.point) <= reach) return 0;
                CWorldObject* current = m.GetObjectById(order.targetId);
                if (order.kind == OrderKind::Attack && current && current->alive &&
                    (subKind == OrderSubKind::AttackMove || subKind == OrderSubKind::Patrol) && !queued) {
                    if (order.subKind == OrderSubKind::AttackMoveTargetTaken) order.subKind = OrderSubKind::AttackMove;
                    if (order.subKind == OrderSubKind::AttackTargetTaken || order.subKind == OrderSubKind::HoldPosition)
                        order.subKind = OrderSubKind::Attack;
                    order.targetId = -1;
                    QueueOrder(kind, subKind, -1, point, 0);
                    return 1;
                }
                break;
            }
            case OrderKind::Skill: {
                if (!skill || !skill->IsReady()) return 0;
                skillId = skill->id;
                if (conditions[COND_NO_SKILLS] > 0 || conditions[COND_NO_ORDERS] > 0) return wait();
                if (order.kind == OrderKind::Skill && order.skillId == skillId) {
                    if (target && order.targetId == targetId) return 0;
                    if (!target && DistanceXZ(point, order.point) < kSkillPointMargin) return 0;
                }
                float range = 0;
                if (const CSkillLevelRecord* l = skill->LevelRecord()) range = l->GetLevelValue4();
                if (range <= 0) range = attackRange * bounds.scale;
                if (!target) {
                    const CSkillLevelRecord* l = skill->LevelRecord();
                    const bool charge = skill->record && skill->record->kind != 1 && l && l->GetLevelValue3() > 0;
                    subKind = DistanceXZ(position, point) > range
                                  ? OrderSubKind::Move
                                  : (charge ? OrderSubKind::SkillCast : OrderSubKind::Attack);
                } else {
                    subKind = IsWithinRange(*target, range) ? OrderSubKind::Attack : OrderSubKind::Move;
                }
                break;
            }
            default:
                return 0;
        }
        break;
    }
    if (!queued) currentOrders.Clear();
    currentOrders.Add(kind, subKind, point, targetId, skillId, false);
    // A cast at once on an object in reach names the skill's further targets first.
    if (kind == OrderKind::Skill && subKind == OrderSubKind::Attack && skill && target)
        SendSkillTargets(*skill, *target);
    if (queued)
        c.Build(UnitOrderQueuedView{.kind = kind,
                                    .subKind = SubKindByte(subKind),
                                    .mode = UnitOrderQueuedView::kAppend,
                                    .unitId = id,
                                    .targetId = targetId,
                                    .point = point},
                1);
    else
        c.Build(OwnOrder(*this, kind, subKind, point, targetId, skillId), 1);
    orderRequested = 1;
    requestTimer = 0;
    return 1;
}

void CCombatObject::QueueOrder(OrderKind kind, OrderSubKind subKind, int32_t targetId, const Vec3& point,
                               int immediate) {
    if (owner >= kPlayerSlots) {
        Services().Commands().Build(
            UnitOrderQueuedView{.kind = kind,
                                .subKind = SubKindByte(subKind),
                                .mode = immediate ? UnitOrderQueuedView::kReplace : UnitOrderQueuedView::kAppend,
                                .unitId = id,
                                .targetId = targetId,
                                .point = point},
            1);
        return;
    }
    (immediate ? currentOrders : queuedOrders).Add(kind, subKind, point, targetId, -1, false);
}

int CCombatObject::SetOrder(OrderKind kind, OrderSubKind subKind, const Vec3& point, int32_t targetId, int32_t skillId,
                            int force) {
    orderRequested = 0;
    requestTimer = 0;
    arrived = 0;
    CSkillInstance* current = order.kind == OrderKind::Skill ? FindSkill(order.skillId) : nullptr;
    if (!alive && kind != OrderKind::Death && kind != OrderKind::Revive) return 1;
    if (order.kind == OrderKind::Skill && order.subKind == OrderSubKind::Attack && orderJustSet && !force) return 0;
    if (current && current->IsCasting()) current->Cancel();
    if (kind == OrderKind::Attack || kind == OrderKind::Move || kind == OrderKind::Skill) stateFlags &= ~STATE_STEALTH;
    // Only a swing that plays carries its rest over: the idle pose between swings has none.
    if (order.kind == OrderKind::Attack && IsAttackSwing(order.subKind) && order.targetId >= 0 &&
        playedAction == kActionAttack) {
        // An animation speed of 0 (an effect that freezes the unit) carries nothing over.
        const float rate = attackAnimationRate;
        float left = rate > 0 ? (actionLength - actionClock) / rate : 0.0f;
        if (kind == OrderKind::Chase) left *= 0.7f;
        swingLeft = std::max(left, 0.0f);
    }
    if (revivalFlag) {
        EndRevive();
        revivalFlag = 0;
    }
    if (owner >= kPlayerSlots && !leader && !returning && order.kind == OrderKind::Idle &&
        order.subKind == OrderSubKind::Default && kind == OrderKind::Attack &&
        (subKind == OrderSubKind::AttackMove || subKind == OrderSubKind::Attack)) {
        homePoint = position;
        homeFlag = 1;
        // How far a chase may draw it from there: as far as it keeps after a fleeing target.
        leashDistance = 2.0f * GetAcquireRange();
    }
    // Home again (or stopped on the way): the next fight may set a new home.
    if (kind == OrderKind::Idle) returning = 0;
    order.subKind = subKind;
    order.kind = kind;
    order.targetId = targetId;
    order.point = point;
    orderJustSet = 1;
    swingTimer = std::min(swingTimer, 0.0f);
    // Every machine sets the order in the same frame: from here their looks
    // for enemies keep one rhythm, whatever the idle time counted before.
    acquireTimer = 0;
    pathTimer = 0;
    idleTimer = 0;
    animationFactor = 1.0f;
    ForgetWalk();
    hitDealt = 0;
    CSkillInstance* skill = kind == OrderKind::Skill ? FindSkill(skillId) : nullptr;
    order.skillId = skill || (kind == OrderKind::Chase && subKind == OrderSubKind::Item) ? skillId : -1;
    if (skill) {
        skill->SetTarget(point, targetId, targetId >= 0);
        return 1;
    }
    return 1;
}

void CCombatObject::NextOrder() {
    bool accepted = false;
    const int32_t savedRequest = orderRequested;
    while (!currentOrders.Empty() && !accepted) {
        COrderRecord* r = currentOrders.Front();
        orderRequested = 0;
        CSkillInstance* skill = r->kind == OrderKind::Skill ? FindSkill(r->extra) : nullptr;
        // The accepted order lists itself again, so the entry that led to it goes.
        COrderRecord* taken = currentOrders.PopFront();
        accepted = IssueOrder(taken->kind, taken->point, taken->targetId, skill, taken->subKind, 0, taken->extra) != 0;
        COrderRecord::Release(taken);
    }
    while (!accepted && !queuedOrders.Empty()) {
        COrderRecord* r = queuedOrders.PopFront();
        orderRequested = 0;
        CSkillInstance* skill = r->kind == OrderKind::Skill ? FindSkill(r->extra) : nullptr;
        accepted = IssueOrder(r->kind, r->point, r->targetId, skill, r->subKind) != 0;
        if (owner >= kPlayerSlots) SendCommand(Services(), UnitNextOrderView{id});
        COrderRecord::Release(r);
    }
    if (accepted) return;
    orderRequested = savedRequest;
    SendCommand(Services(), UnitStopView{id});
    orderRequested = 1;
}

bool CCombatObject::StepToward(const Vec3& point, float elapsed, float speed, float turnTime, int turnOnly) {
    Vec3 dir{point.x - position.x, 0, point.z - position.z};
    const float dist = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    // A unit on its point has nowhere to turn: it has arrived.
    if (dist <= 0) return true;
    dir.x /= dist;
    dir.z /= dist;
    const float d = 1.0f - (dir.x * facing.x + dir.z * facing.z);
    if (d > 0.001f) {
        float f = 1.0f;
        const float span = d * turnTime * 0.5f;
        if (span > elapsed) f = elapsed / span;
        const float cross = facing.z * dir.x - facing.x * dir.z;
        TurnBy((cross >= 0 ? 1.0f : -1.0f) * d * 1.5707964f * f);
        if (turnOnly) return false;
    } else if (turnOnly) {
        return true;
    }
    if (speed <= 0) return false;
    bool reached = elapsed * speed >= dist;
    if (reached) {
        position.x = point.x;
        position.z = point.z;
    } else {
        position.x += dir.x * elapsed * speed;
        position.z += dir.z * elapsed * speed;
    }
    flags |= WO_MOVED;
    movedFlag = 1;
    return reached;
}

void CCombatObject::RequestOrder(OrderKind kind, OrderSubKind subKind, const Vec3& point, int32_t targetId,
                                 int32_t skillId) {
    CGameCommandManager& c = Services().Commands();
    if (orderRequested) return;
    c.Build(OwnOrder(*this, kind, subKind, point, targetId, skillId), 1);
    orderRequested = 1;
    requestTimer = 0;
}

void CCombatObject::PlayOrderAction(int32_t index, int hold, float rate, float lengthWithout) {
    const ModelAction* action = nullptr;
    if (CModelResource* model = GetModel()) {
        action = model->GetAction(index);
        SetAction(action, 1, hold);
    }
    speed = rate;
    playedAction = index;
    actionClock = 0;
    actionLength = action && action->endTime > action->startTime ? action->endTime - action->startTime : lengthWithout;
}

void CCombatObject::PlayWalk() {
    if (playedAction != kActionWalk) PlayOrderAction(kActionWalk, 0, walkAnimationRate, kDefaultActionLength);
    // A slow or a haste changes the stride with the speed.
    speed = walkAnimationRate;
}

void CCombatObject::ArriveAt(CWorldObject& target) {
    CGameCommandManager& c = Services().Commands();
    // An object bound to a trigger tells it who came.
    if (target.boundTrigger)
        c.Build(RunTriggerView{.value1 = static_cast<uint32_t>(id), .triggerHash = target.boundTrigger}, 1);
    if (target.flags & WO_ITEM) c.Build(GameEventView{.kind = 4, .value1 = target.id, .value2 = owner}, 1);
    if (order.kind == OrderKind::Chase && order.subKind == OrderSubKind::Item) HandOverItem(target);
}

void CCombatObject::HandOverItem(CWorldObject& receiver) {
    CGameCommandManager& c = Services().Commands();
    if (!IsUnit() || !receiver.IsUnit() || &receiver == this) return;
    auto& giver = static_cast<CUnit&>(*this);
    auto& taker = static_cast<CUnit&>(receiver);
    const int32_t slot = order.skillId;
    CInventoryItem* item = giver.Item(slot);
    if (!item) return;
    int32_t place = -1;
    if (const int32_t code = taker.CanAcquireItem(*item, -1, &place); code != -1) {
        // Only the giver's player reads why.
        c.Build(ChatView{.slot = kChatFromSystem, .allFlag = 1, .text = GetMessageText(code)}, 0);
        return;
    }
    // The giver's machine moves it now, as a player's own item move; the
    // others when the record comes.
    giver.RemoveInventoryItem(slot);
    taker.SetInventoryItem(place, item);
    c.Build(MoveItemView{.slot = static_cast<uint8_t>(owner),
                         .sourceId = id,
                         .destinationId = receiver.id,
                         .sourcePlace = static_cast<uint8_t>(slot),
                         .destinationPlace = static_cast<uint8_t>(place)},
            1);
}

void CCombatObject::UseUpOwningItem(const CSkillInstance& skill) {
    CWorldObjectManager& m = Services().World();
    if (!IsUnit()) return;
    auto& unit = static_cast<CUnit&>(*this);
    for (int32_t slot = 0; slot < CUnit::kInventorySlots; ++slot) {
        CInventoryItem* item = unit.Item(slot);
        if (item && item->useSkill == &skill) {
            // Sent as this machine's use: it skips the record when it comes back.
            m.ApplyItemUse(m.localSlot, id, slot, 1);
            return;
        }
    }
}

void CCombatObject::SendSkillTargets(const CSkillInstance& skill, CWorldObject& first) {
    CWorldObjectManager& m = Services().World();
    const CSkillLevelRecord* l = skill.LevelRecord();
    if (!l || !skill.record || skill.record->kind != 5) return;
    // The level's count of targets, at most what one record carries.
    const int32_t wanted = std::min(static_cast<int32_t>(l->amount[6]), kMaxSkillTargets);
    if (wanted <= 1) return;
    std::vector<CWorldObject*> near;
    m.QueryRange(first.position, GetAcquireRange(), skill.record->excludeMask1, skill.record->excludeMask2, this, near);
    std::vector<int32_t> ids{first.id};
    for (CWorldObject* o : near) {
        if (static_cast<int32_t>(ids.size()) >= wanted) break;
        if (o == this || o == &first || !(o->flags & WO_WORLD_OBJECT)) continue;
        if (std::find(ids.begin(), ids.end(), o->id) == ids.end()) ids.push_back(o->id);
    }
    Services().Commands().Build(UnitTargetListView{.unitId = id}.WithIds(ids), 1);
}

void CCombatObject::DieLocally() {
    hitPoints = 0;
    alive = 0;
    killRewardFlag = 1;
    Services().Commands().Build(GameEventView{.kind = 5, .value1 = id, .value2 = -1}, 0);
}

CWorldObject* CCombatObject::FindNearestEnemy(float range) {
    // One walk of the tree: of the enemies this unit may strike, the
    // nearest, the first in the walk's order among equally near ones, so
    // that every machine picks the same. An idle army asks this several
    // times a second for every unit, with hundreds of units in reach.
    SpatialFilter filter;
    filter.self = this;
    filter.x = position.x;
    filter.z = position.z;
    filter.radius = range;
    // The tree's own team test passes over most friends before the keep test
    // is asked; that test still applies the whole rule (the neutrals').
    filter.teamTest = 1;
    filter.sameTeam = team == kTeamFriendlyNeutral ? 1 : 0;
    filter.team = team == kTeamFriendlyNeutral ? kTeamHostileNeutral : team;
    filter.keep = [](CWorldObject& o, void* self) {
        auto& attacker = *static_cast<CCombatObject*>(self);
        return o.IsCombatObject() && !attacker.IsFriendlyTeam(o) && CanTarget(&o, attacker, 0);
    };
    filter.keepContext = this;
    return Services().Tree().QueryNearest(filter, position);
}

void CCombatObject::RunOrder(float elapsed) {
    CWorldObjectManager& m = Services().World();
    const bool authority = HasLocalAuthority();
    const bool started = orderJustSet != 0;
    orderJustSet = 0;
    actionClock += elapsed * speed;
    CWorldObject* target = m.GetObjectById(order.targetId);
    switch (order.kind) {
        case OrderKind::Idle: {
            if (started) PlayOrderAction(kActionIdle, 0, 1.0f, kDefaultActionLength);
            if (!authority || orderRequested) return;
            if (owner >= kPlayerSlots && homeFlag && DistanceXZ(position, homePoint) >= 5.0f) {
                idleTimer += elapsed;
                if (idleTimer >= 3.0f) {
                    idleTimer = 0;
                    RequestOrder(OrderKind::Move, OrderSubKind::Move, homePoint, -1, -1);
                }
                return;
            }
            CWorldObject* lead = leader && m.GetObjectById(leaderId) == leader ? leader : nullptr;
            if (lead && DistanceXZ(position, lead->position) > 13.0f * lead->bounds.radius * lead->bounds.scale) {
                RequestOrder(OrderKind::Chase, OrderSubKind::Default, lead->position, leaderId, -1);
                return;
            }
            acquireTimer += elapsed;
            if (acquireTimer < kAcquirePeriod || conditions[COND_NO_ATTACK] > 0 || conditions[COND_NO_ORDERS] > 0)
                return;
            acquireTimer = 0;
            CWorldObject* enemy = FindNearestEnemy(GetAcquireRange());
            if (!enemy) return;
            const bool hold = order.subKind == OrderSubKind::HoldPosition;
            if (IsWithinRange(*enemy, -1))
                RequestOrder(OrderKind::Attack, hold ? OrderSubKind::HoldPosition : OrderSubKind::Attack,
                             enemy->position, enemy->id, -1);
            else if (!hold && CanMove())
                RequestOrder(OrderKind::Attack, OrderSubKind::AttackMove, enemy->position, enemy->id, -1);
            // Holding or rooted: such an enemy is left alone, no request.
            return;
        }
        case OrderKind::Chase: {
            if (!target || !target->alive) {
                if (authority && !orderRequested) NextOrder();
                return;
            }
            if (conditions[COND_NO_MOVE] > 0 || conditions[COND_NO_ORDERS] > 0 || WalkSpeed() <= 0) return;
            float reach = bounds.radius * bounds.scale + target->bounds.radius * target->bounds.scale;
            // A follower walks up to its leader's side, not into it.
            if (leader && target == leader) reach = std::max(reach, 7.0f * target->bounds.radius * target->bounds.scale);
            if (DistanceXZ(position, target->position) <= reach) {
                if (!authority || orderRequested) return;
                ArriveAt(*target);
                NextOrder();
                return;
            }
            if (!IsFriendlyTeam(*target) && IsWithinRange(*target, -1)) {
                if (authority) RequestOrder(OrderKind::Attack, OrderSubKind::Attack, target->position, target->id, -1);
                return;
            }
            // The path ends at the cell beside an object that stands on the
            // grid; the last stretch to it is straight.
            if (WalkTo(target->position, elapsed, 0.5f, true)) WalkStep(target->position, elapsed, 0.5f);
            return;
        }
        case OrderKind::Attack:
            RunAttack(target, elapsed, authority, started);
            return;
        case OrderKind::Move: {
            if (started) patrolFrom = position;
            // Every machine looks, so that every machine stops walking at the same frame.
            if (order.subKind == OrderSubKind::AttackMove || order.subKind == OrderSubKind::Patrol) {
                acquireTimer += elapsed;
                if (acquireTimer >= kAcquirePeriod) {
                    acquireTimer = 0;
                    if (CWorldObject* enemy = FindNearestEnemy(GetAcquireRange())) {
                        if (authority)
                            RequestOrder(OrderKind::Attack,
                                         IsWithinRange(*enemy, -1) ? OrderSubKind::Attack : OrderSubKind::AttackMove,
                                         enemy->position, enemy->id, -1);
                        return;
                    }
                }
            }
            if (!CanMove()) return;
            if (!WalkTo(order.point, elapsed, 0.5f, false) || arrived) return;
            arrived = 1;
            if (order.subKind == OrderSubKind::Patrol)
                QueueOrder(OrderKind::Move, OrderSubKind::Patrol, -1, patrolFrom, 0);
            if (authority && !orderRequested) NextOrder();
            return;
        }
        case OrderKind::Death:
            RunDeath(elapsed, authority, started);
            return;
        case OrderKind::Revive:
            if (started) {
                PlayOrderAction(kActionRevive, 1, 1.0f, kDefaultActionLength);
                Revive();
                revivalFlag = 1;
            }
            if (actionClock < actionLength || !revivalFlag) return;
            EndRevive();
            revivalFlag = 0;
            if (authority && !orderRequested) {
                SendCommand(Services(), UnitStopView{id});
                orderRequested = 1;
            }
            return;
        case OrderKind::Skill:
            RunSkill(target, elapsed, authority, started);
            return;
        default:
            return;
    }
}

void CCombatObject::RunAttack(CWorldObject* target, float elapsed, bool authority, bool started) {
    CWorldObjectManager& m = Services().World();
    const OrderSubKind sub = order.subKind;
    // The order's target changes only at the record that ends the attack, so
    // that every machine drops it at the same step.
    auto dropTarget = [&] {
        if (!orderRequested) NextOrder();
    };
    if (sub == OrderSubKind::AttackMove || sub == OrderSubKind::AttackMoveTargetTaken) {
        // Every machine counts the leash, so that each knows the unit is on its way home.
        if (owner >= kPlayerSlots && homeFlag && leashDistance > 0 && !returning &&
            DistanceXZ(position, homePoint) > leashDistance) {
            idleTimer += elapsed;
            if (idleTimer >= 0.5f) {
                idleTimer = 0;
                returning = 1;
                if (authority) RequestOrder(OrderKind::Move, OrderSubKind::Move, homePoint, -1, -1);
                return;
            }
        }
        // The tests run on every machine; only what is sent needs authority.
        if (!target || conditions[COND_NO_ATTACK] > 0 || !CanTarget(target, *this, 0) ||
            (sub == OrderSubKind::AttackMove && DistanceXZ(position, target->position) > 2.0f * GetAcquireRange())) {
            if (authority) dropTarget();
            return;
        }
        if (IsWithinRange(*target, -1)) {
            if (authority)
                RequestOrder(
                    OrderKind::Attack,
                    sub == OrderSubKind::AttackMoveTargetTaken ? OrderSubKind::AttackTargetTaken : OrderSubKind::Attack,
                    target->position, target->id, -1);
            return;
        }
        if (CanMove()) WalkTo(target->position, elapsed, 0.5f, true);
        return;
    }
    if (!IsAttackSwing(sub)) return;
    if (started) {
        // No swing yet: nothing to strike with until the first one starts.
        actionLength = 0;
        actionClock = 0;
        hitDealt = 1;
    }
    if (target && !(combatFlags & COMBAT_NO_TURN)) StepToward(target->position, elapsed, 0, 0.3f, 1);
    // The swing follows the attack rate as it changes: a freeze (rate 0)
    // holds it, and letting go resumes it.
    if (playedAction == kActionAttack) speed = attackAnimationRate;
    if (!hitDealt) {
        // A hit time past the action's end strikes at its end: every swing strikes once.
        const float hitAt = std::min(hitTime > 0 ? hitTime : actionLength * 0.5f, actionLength);
        if (actionClock * animationFactor >= hitAt) {
            hitDealt = 1;
            if (target && target->alive) DealAttackHit(*target);
        }
    }
    if (actionClock < actionLength) return;
    if (swingTimer > 0) {
        if (playedAction != kActionIdle) PlayOrderAction(kActionIdle, 0, 1.0f, kDefaultActionLength);
        return;
    }
    if (!target || conditions[COND_NO_ATTACK] > 0 || !CanTarget(target, *this, 0)) {
        if (authority) dropTarget();
        return;
    }
    if (!IsWithinRange(*target, -1)) {
        if (authority)
            RequestOrder(
                OrderKind::Attack,
                sub == OrderSubKind::AttackTargetTaken ? OrderSubKind::AttackMoveTargetTaken : OrderSubKind::AttackMove,
                target->position, target->id, -1);
        return;
    }
    // A multi-target attack names its further victims before the swing.
    if (authority)
        for (CUnitEffect* e : effects) e->OnAttackTargets(target->id);
    const float interval = GetStat(STAT_ATTACK_INTERVAL) > 0 ? GetStat(STAT_ATTACK_INTERVAL) : 1.0f;
    swingTimer = interval;
    // The attack rate fits the action into the attack interval.
    PlayOrderAction(kActionAttack, 1, attackAnimationRate, kUnmeasuredAttackLength);
    hitDealt = 0;
    (void)m;
}

void CCombatObject::DealAttackHit(CWorldObject& target) {
    if (!(unitFlags & UF_RANGED)) {
        // A blow shows where it lands what a shot of the same record shows on
        // impact: the block's effect, on the slot the block names.
        if (const CCombatData* data = CombatRecord())
            ShowOnUnit(target, static_cast<int>(data->shootInfo.effectWord), data->shootInfo.effect, nullptr);
        target.ReceiveAttack(this, MeleeHitKind());
        // A multi-target attack passes the hit on to the objects it named.
        PassToEffects(target.id);
        return;
    }
    std::vector<CWorldObject*> aims;
    CWorldObjectManager& m = Services().World();
    for (int32_t id : targetList)
        if (CWorldObject* o = m.GetObjectById(id); o && o->alive) aims.push_back(o);
    if (aims.empty()) aims.push_back(&target);
    CCombatData* data = CombatRecord();
    for (CWorldObject* aim : aims) {
        // Every ranged hit travels as a shot of the match's manager and lands when it arrives.
        if (data && Services().Shots().Launch(this, &data->shootInfo, aim, aim->position, -1, 0)) PassToEffects(aim->id);
    }
    targetList.clear();
}

void CCombatObject::StrikeTargetList(int32_t victimId) {
    if (unitFlags & UF_RANGED) return;
    std::vector<int32_t> ids;
    ids.swap(targetList);
    CWorldObjectManager& m = Services().World();
    for (int32_t id : ids) {
        if (id == victimId) continue;
        if (CWorldObject* o = m.GetObjectById(id); o && o->alive) o->ReceiveAttack(this, MeleeHitKind());
    }
}

void CCombatObject::RunDeath(float elapsed, bool authority, bool started) {
    CWorldObjectManager& m = Services().World();
    (void)elapsed;
    switch (order.subKind) {
        case OrderSubKind::Default:
            if (started) {
                RollRandomEvent();
                // Its footprint goes with it: nothing searches around a body.
                VacateGrid(1);
                flags = (flags & ~WO_BLOCKS_GRID) | 0x8;
                currentOrders.Clear();
                queuedOrders.Clear();
                RemoveAllEffects();
                for (CSkillInstance* s : skills)
                    if (s) s->Stop();
                if (leader && m.GetObjectById(leaderId) == leader && leader->refCount > 0) --leader->refCount;
                leader = nullptr;
                leaderId = -1;
                PlayOrderAction(kActionDeath, 1, 1.0f, kDefaultActionLength);
                if (flags & WO_BUILDING)
                    Services().Commands().Build(
                        UiCueView{.kind = 1, .point = position, .strength = 0.8f, .range = 200.0f, .time = 1.0f}, 0);
            }
            if (actionClock < actionLength) return;
            // The circle stayed at the death spot while the body fell.
            if (owner >= 0 && owner < kPlayerSlots) m.RemoveSight(*this);
            if (revivalTime > 0) {
                order.subKind = OrderSubKind::WaitingForRevival;
                orderJustSet = 1;
                return;
            }
            stateFlags |= STATE_DEATH_DONE;
            if ((unitFlags & UF_LEAVES_CORPSE) && !(stateFlags & STATE_AS_UNIT)) {
                order.subKind = OrderSubKind::Corpse;
                orderJustSet = 1;
            } else {
                flags |= WO_REMOVED;
            }
            return;
        case OrderSubKind::Corpse:
            if (started) PlayOrderAction(kActionCorpse, 1, 1.0f, kDefaultActionLength);
            if (actionClock >= actionLength) flags |= WO_REMOVED;
            return;
        case OrderSubKind::WaitingForRevival:
            if (started) {
                // The body stays down while it waits, as a dead hero's portrait shows it.
                PlayOrderAction(kActionCorpse, 1, 1.0f, kDefaultActionLength);
                stateFlags |= STATE_WAITING_REVIVAL;
                waitingRevival = 1;
            }
            if (!waitingRevival) return;
            revivalTime -= elapsed;
            if (revivalTime > 0) return;
            waitingRevival = 0;
            if (authority) {
                Services().Commands().Build(HeroReviveView{.unitId = id, .baseId = 0}, 1);
                orderRequested = 1;
            }
            return;
        default:
            return;
    }
}

void CCombatObject::RunSkill(CWorldObject* target, float elapsed, bool authority, bool started) {
    CSkillInstance* skill = FindSkill(order.skillId);
    if ((order.targetId >= 0 && (!target || !target->alive)) || !skill) {
        if (authority && !orderRequested) NextOrder();
        return;
    }
    const Vec3 aim = target ? target->position : order.point;
    const CSkillLevelRecord* l = skill->LevelRecord();
    float range = l ? l->GetLevelValue4() : 0;
    if (range <= 0) range = attackRange * bounds.scale;
    const float chargeTime = l ? l->GetLevelValue3() : 0;
    switch (order.subKind) {
        case OrderSubKind::Move: {
            // Every machine walks the caster; only what is sent needs authority.
            // A target the skill may no longer be aimed at (one gone into
            // stealth, say) is given up on the way, not struck on arrival.
            const bool refused = target && skill->record &&
                                 !Services().World().PassesFilter(*target, skill->record->excludeMask1,
                                                                  skill->record->excludeMask2, this);
            if (conditions[COND_NO_SKILLS] > 0 || !skill->IsReady() || refused) {
                if (authority && !orderRequested) NextOrder();
                return;
            }
            const bool inRange = target ? IsWithinRange(*target, range) : DistanceXZ(position, aim) <= range;
            if (inRange) {
                if (!authority) return;
                const OrderSubKind sub = !target && chargeTime > 0 && skill->record && skill->record->kind != 1
                                             ? OrderSubKind::SkillCast
                                             : OrderSubKind::Attack;
                if (target && !orderRequested) SendSkillTargets(*skill, *target);
                RequestOrder(OrderKind::Skill, sub, order.point, order.targetId, skill->id);
                return;
            }
            if (CanMove()) WalkTo(aim, elapsed, 0.5f, target != nullptr);
            return;
        }
        case OrderSubKind::Attack:
            if (started) {
                if (!(unitFlags & UF_NO_TURN_TO_CAST)) StepToward(aim, 1.0f, 0, 0, 1);
                PlayOrderAction(kActionCast, 1, 1.0f, kDefaultActionLength);
                if (authority) UseUpOwningItem(*skill);
                skill->UpdateSecond(0);
                // The machine in charge decides the use (a chance is drawn
                // there alone); the use itself happens when its record comes
                // back, on every machine alike, this one too, which finds the
                // skill by its instance id. The cool-down runs from here on
                // every machine: each began the cast at the same record.
                if (authority && skill->MayStart(order.point, order.targetId))
                    Services().Commands().Build(
                        CastSkillView{.casterIndex = static_cast<uint32_t>(skill->id),
                                      .unitId = id,
                                      .targetId = order.targetId,
                                      .point = order.point,
                                      .ownerSlot = static_cast<uint32_t>(Services().World().localSlot),
                                      .value = 1},
                        1);
                skill->RestartCooldown();
            }
            if (skill->IsCasting() || actionClock < actionLength) return;
            if (authority && !orderRequested) NextOrder();
            return;
        case OrderSubKind::SkillCast:
            if (started) {
                animationFactor = 1.0f;
                chargeTimer = 0;
                PlayOrderAction(kActionCharge, 0, 1.0f, kDefaultActionLength);
            }
            StepToward(order.point, elapsed, WalkSpeed(), 0.3f, 0);
            chargeTimer += elapsed;
            if (authority && chargeTimer >= chargeTime)
                RequestOrder(OrderKind::Skill, OrderSubKind::Attack, order.point, order.targetId, skill->id);
            return;
        default:
            return;
    }
}

void CCombatObject::UpdateSightAndReveal(float elapsed) {
    CWorldObjectManager& m = Services().World();
    const float sight = GetStat(m.day ? STAT_SIGHT_DAY : STAT_SIGHT_NIGHT);
    if (!(sight > 0)) return;
    if (flags & SO_POSITION_CHANGED) Services().Terrain().PlaceOnGround(this);
    const bool dying = order.kind == OrderKind::Death &&
                       (order.subKind == OrderSubKind::Default || order.subKind == OrderSubKind::WaitingForRevival);
    if (!dying) m.UpdateSight(*this, sight, elapsed);
    if (m.gameMode == GameMode::Replay || m.gameMode == GameMode::Observer) return;
    // An attacker shows itself to those it strikes: a disc of its own size in
    // their team's sight, so they can see and answer it.
    const bool attacking = order.kind == OrderKind::Attack &&
                           (order.subKind == OrderSubKind::Attack || order.subKind == OrderSubKind::AttackTargetTaken ||
                            order.subKind == OrderSubKind::HoldPosition);
    CWorldObject* target = attacking ? m.GetObjectById(order.targetId) : nullptr;
    const int32_t struck = target && target->team != team && target->team >= 0 && target->team < kPlayerSlots
                               ? target->team
                               : -1;
    if (struck >= 0 && !(unitFlags & UF_UNMARKED)) {
        if (!(flags & WO_REVEALED) || revealTeam != struck || movedFlag)
            m.StampOnce(*this, struck, std::max(bounds.radius * bounds.scale, 10.0f));
        flags |= WO_REVEALED;
        revealTeam = struck;
        revealTimer = 0;
        return;
    }
    if (!(flags & WO_REVEALED)) return;
    revealTimer += elapsed;
    if (alive && !movedFlag && revealTimer < 3.0f) return;
    flags &= ~WO_REVEALED;
    revealTeam = -1;
    m.RemoveStamp(*this);
}

int CCombatObject::Update(float dt) {
    CWorldObjectManager& m = Services().World();
    if (flags & WO_REMOVED) return CWorldObject::Update(dt);
    if (orderRequested && HasLocalAuthority() && dt > 0) {
        requestTimer += dt;
        if (requestTimer >= kRequestTimeout) {
            orderRequested = 0;
            requestTimer = 0;
        }
    }
    if (alive) {
        swingTimer -= dt;
        UpdateEffects(dt);
        Regenerate(dt);
        if (alertTimer > 0) alertTimer -= dt;
        queryTimer += dt;
        if ((combatFlags & COMBAT_DIES_WITH_LEADER) && leader &&
            (m.GetObjectById(leaderId) != leader || !leader->alive))
            DieLocally();
    }
    NotifyItems(dt);
    UpdateItems(dt);
    for (CSkillInstance* s : skills)
        if (s) s->Update(dt);
    movedFlag = 0;
    RunOrder(dt);
    if (flags & WO_REMOVED) return 0;
    UpdateSightAndReveal(dt);
    if (alive && lifetime != kUnlimitedLife) {
        lifetime -= dt;
        if (lifetime <= 0) {
            lifetime = kUnlimitedLife;
            DieLocally();
        }
    }
    if (alive) UpdateHealthBar(dt);
    UpdateTrail(dt);
    return CWorldObject::Update(dt);
}
