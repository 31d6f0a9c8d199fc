/*
 * Holds the combat rules shared by units and buildings: binding a record, dying, and resolving an
 * attack received. ReceiveAttack drives the attack path: hit roll, damage, adjustment by both
 * sides' effects, the outcome command and kill reward, then AnswerAttack, ReactToAttacker and
 * AfterAttack. Outcomes every machine must share go out as commands, and killSent, useSent and
 * orderRequested keep a request from being sent twice while its record is in flight.
 */
#include "world/CombatObject.h"

#include <algorithm>
#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "engine/core/Random.h"
#include "engine/render/ModelResource.h"
#include "world/MatchServices.h"
#include "world/CombatData.h"
#include "world/GameDataRegistry.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/UnitActions.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

}  // namespace

void StatArrays::ClearBonuses() {
    std::fill(std::begin(addA), std::end(addA), 0.0f);
    std::fill(std::begin(addB), std::end(addB), 0.0f);
    std::fill(std::begin(fraction), std::end(fraction), 0.0f);
}

// The leader's count drops only while the id still names the same object and the count is
// positive, so a leader already gone or replaced is left alone.
CCombatObject::~CCombatObject() {
    FreeSkills();
    // The master was held for this follower.
    if (leader && Services().World().GetObjectById(leaderId) == leader && leader->refCount > 0) --leader->refCount;
}

CCombatData* CCombatObject::CombatRecord() const { return dynamic_cast<CCombatData*>(record); }

int CCombatObject::InitCombat(const Vec3& at, CGameDataRecord* rec, int32_t newLevel, float yaw, float scale) {
    auto* data = dynamic_cast<CCombatData*>(rec);
    if (!data) return 0;
    // Levels below 1 become 1, so 0 or -3 binds at level 1.
    level = std::max(newLevel, 1);
    const bool building = rec->category == CAT_BUILDING;
    if (!BindRecord(at, rec, building ? 0.0f : yaw, building ? 1.0f : scale)) return 0;
    // The swing's speed follows from the attack action's length (RecalcStats
    // 9), so it is measured before the stats.
    const ModelAction* attack = GetModel() ? GetModel()->GetAction(kActionAttack) : nullptr;
    attackActionLength = attack ? attack->endTime - attack->startTime : 0.0f;
    OnLevelChanged();
    hitPoints = GetStat(STAT_MAX_HP);
    mana = GetStat(STAT_MAX_MANA);
    attackRange = BitsFloat(data->word[5]);  // the record's attack range (10.0 by default)
    // The record's attack timing: word 1 (1.0 by default) is where in the
    // attack action the swing strikes.
    hitTime = BitsFloat(data->word[1]);
    ComputeBounties(level);
    order = CurrentOrder{};
    orderJustSet = 1;
    orderRequested = 0;
    // An unmarked record is kept out of picks and off the grid, never turns to its target and
    // ignores armour when it strikes.
    if (rec->flags & UF_UNMARKED) {
        flags |= WO_OUT_OF_PICKS | WO_OFF_GRID;
        combatFlags |= COMBAT_NO_TURN | COMBAT_IGNORE_ARMOUR;
    }
    return 1;
}

void CCombatObject::ComputeBounties(int32_t forLevel) {
    CCombatData* data = CombatRecord();
    if (!data) return;
    const uint32_t f = data->flags;
    const float l = static_cast<float>(forLevel);
    // The record's bounty values: word 7 experience, word 8 gold.
    const float experience = static_cast<float>(data->word[7]), gold = static_cast<float>(data->word[8]);
    bountyExperience = experience;
    bountyGold = gold;
    // Non-fighters keep the raw values. A fighting hero at level 3 gets 300 experience and (15 +
    // 50) x 2 = 130 gold; another fighter with experience 10 gets 10 x 5 = 50.
    if (f & UF_FIGHTER) {
        if (f & UF_HERO) {
            bountyExperience = l * 100.0f;
            bountyGold = (l * 5.0f + 50.0f) * 2.0f;
        } else {
            bountyExperience = experience * (l + 2.0f);
            if (f & UF_GOLD_BY_LEVEL) bountyGold = (l + 2.0f) * gold;
        }
    }
}

void CCombatObject::Die() {
    // Every death of a unit or building runs its death order, whoever calls
    // it (a kill record, a trigger, a mission script): the death action, then
    // the corpse, the removal or, for a player's hero, the wait for revival.
    // The order ends the effects too; they go at once, so that nothing they
    // do reaches the body in the frame it falls.
    hitPoints = 0;
    alive = 0;
    RemoveAllEffects();
    // A revival time set before the death is kept; RespawnTime gives 0 for all but a player's
    // hero.
    if (revivalTime <= 0) revivalTime = RespawnTime();
    // Forced so that a cast just begun cannot refuse it, and skipped when already dying so a
    // second call does not restart the death.
    if (order.kind != OrderKind::Death) SetOrder(OrderKind::Death, OrderSubKind::Default, position, -1, -1, 1);
}

float CCombatObject::RespawnTime() const {
    if (!(unitFlags & UF_HERO) || owner < 0 || owner >= kPlayerSlots ||
        (stateFlags & (STATE_AS_UNIT | STATE_AS_BUILDING)))
        return 0;
    const float l = static_cast<float>(level);
    const CWorldObjectManager& m = Services().World();
    // Match kind 0: level x 4 up to 120, so level 10 waits 40 and level 40 waits 120; otherwise
    // level x 2.5 + 10, so level 10 waits 35.
    return m.matchKind == 0 ? std::min(l * 4.0f, 120.0f) : l * 2.5f + 10.0f;
}

bool CCombatObject::RollToHit(CWorldObject& attacker) {
    if (combatFlags & COMBAT_ALWAYS_HIT) return true;
    // For example hit 90 against evasion 20 gives 70 percent, 45 for a DEX attacker against a STR
    // target.
    float chance = attacker.GetStat(STAT_HIT) - GetStat(STAT_EVASION);
    if ((attacker.unitFlags & UF_CLASS_DEX) && (unitFlags & UF_CLASS_STR)) chance -= 25.0f;
    return RollPercent(Services().Random(), chance);
}

float CCombatObject::ClassBonus(CWorldObject& attacker) {
    const uint32_t a = attacker.unitFlags, t = unitFlags;
    const float power = attacker.GetStat(STAT_ATTACK);
    float bonus = 0;
    // The class cycle hunter over mage over werewolf over vampire over hunter adds 0.2 x attack
    // power, 10 for power 50.
    if (((a & UF_HUNTER) && (t & UF_MAGE)) || ((a & UF_MAGE) && (t & UF_WEREWOLF)) ||
        ((a & UF_WEREWOLF) && (t & UF_VAMPIRE)) || ((a & UF_VAMPIRE) && (t & UF_HUNTER)))
        bonus = 0.2f * power;
    // The 15 percent roll is drawn only for a DEX attacker against an INT target, and on success
    // it replaces the cycle bonus (12.5 for power 50) rather than adding to it.
    if ((a & UF_CLASS_DEX) && (t & UF_CLASS_INT) && RollPercent(Services().Random(), 15.0f)) bonus = 0.25f * power;
    return bonus;
}

float CCombatObject::RollDamage(CWorldObject* attacker, int32_t kind) {
    if (!attacker) return 0;
    float armour = GetStat(STAT_ARMOUR);
    auto* ac = attacker->IsCombatObject() ? static_cast<CCombatObject*>(attacker) : nullptr;
    if ((ac && (ac->combatFlags & COMBAT_IGNORE_ARMOUR)) ||
        ((attacker->unitFlags & UF_CLASS_INT) && (unitFlags & UF_CLASS_STR)))
        armour = 0;
    float damage =
        BaseDamage(Services().Random(), attacker->GetStat(STAT_ATTACK), kind == 4 ? splashFactor : 1.0f, armour);
    if (kind != 4 && IsCombatObject()) damage += ClassBonus(*attacker);
    return damage;
}

void CCombatObject::ReceiveAttack(CWorldObject* attacker, int32_t kind) {
    if (!attacker) return;
    // The hit sound plays on every machine; only the one with authority, for a living victim whose
    // kill has not been sent, resolves the hit.
    PlayHitSound(*attacker);
    if (!HasLocalAuthority() || !alive || killSent) return;
    auto* ac = attacker->IsCombatObject() ? static_cast<CCombatObject*>(attacker) : nullptr;
    const bool noDamage = (ac && (ac->combatFlags & COMBAT_NO_DAMAGE)) || IsUntargetable();
    if (!noDamage) {
        // Only kind 0 rolls to hit; other kinds always land. A miss sends the effects reset view
        // with the attacker's id.
        if (kind == 0 && !RollToHit(*attacker)) {
            SendCommand(Services(), UnitEffectsResetView{attacker->id});
        } else {
            float damage = RollDamage(attacker, kind);
            // The attacker's effects see the damage first (1) and the victim's second (0); each
            // may change the damage and kind through the pointers.
            for (CUnitEffect* e : attacker->effects) e->OnDealDamage(1, &damage, &kind, this);
            for (CUnitEffect* e : effects) e->OnDealDamage(0, &damage, &kind, attacker);
            // The victim dies when the kill record comes back, on every
            // machine alike: dead here at once, it would let a chaser stop
            // a step before the chasers on the other machines.
            const bool lethal = damage > 0 && hitPoints - damage < 1.0f;
            // For example 10 hit points against 9.5 damage would leave 0.5, under 1, so the hit is
            // lethal and killSent keeps later hits from resolving.
            if (lethal) killSent = 1;
            SendHitOutcome(*this, attacker, kind, damage, lethal);
            if (lethal) GrantKillReward(attacker->id);
        }
    }
    AnswerAttack(*attacker);
    ReactToAttacker(attacker);
    AfterAttack(*attacker);
}

void CCombatObject::AnswerAttack(CWorldObject& attacker) {
    // A negative answer means no skill answers; only the first instance with that id whose cast is
    // not already sent is tried, and useSent stays 0 when no command could be built.
    const int32_t answer = QuerySkills(attacker.id);
    if (answer < 0) return;
    for (CSkillInstance* s : skills) {
        if (!s || s->id != answer || s->useSent) continue;
        // Every machine answers when the cast comes back, this one too; hits
        // that land meanwhile find the answer on its way.
        if (Services().Commands().Build(CastSkillView{.casterIndex = static_cast<uint32_t>(answer),
                                                      .unitId = id,
                                                      .targetId = attacker.id,
                                                      .point = attacker.position,
                                                      .ownerSlot = static_cast<uint32_t>(Services().World().localSlot),
                                                      .value = 0},
                                        1))
            s->useSent = 1;
        return;
    }
}

void CCombatObject::AfterAttack(CWorldObject& attacker) {
    CWorldObjectManager& m = Services().World();
    CGameCommandManager& c = Services().Commands();
    // The target query goes out only when this machine lacks authority over the attacker and
    // queryTimer has reached 0.5, which it resets.
    if (queryTimer >= 0.5f && !m.HasLocalAuthority(attacker)) {
        c.Build(TargetQueryView{.slot = static_cast<uint8_t>(m.localSlot), .objectId1 = id, .objectId2 = attacker.id},
                1);
        queryTimer = 0;
    }
    const bool local = owner == m.localSlot || ((flags & WO_BUILDING) && team == m.localTeam);
    // The alert, event kind 8, is for the local player's objects and its team's buildings, and
    // none is raised again while alertTimer, set to 30, stays positive.
    if (local && alertTimer <= 0) {
        alertTimer = 30.0f;
        c.Build(GameEventView{.kind = 8, .value1 = id, .value2 = -1}, 0);
    }
}

void CCombatObject::GrantKillReward(int32_t killerId) {
    CWorldObjectManager& m = Services().World();
    CWorldObject* killer = m.GetObjectById(killerId);
    // No reward for a killer of the same team, an object in its unit state, or a bounty not above
    // 0.
    if (!killer || killer->team == team || (stateFlags & STATE_AS_UNIT) || !(bountyExperience > 0)) return;
    std::vector<int32_t> ids;
    // Without damage scaling the reward goes to the killer team's living units within 180 of the
    // victim; with it, to every living, registered hero of an occupied, present player slot, on
    // either team.
    if (m.damageScaling == 0) {
        std::vector<CWorldObject*> near;
        m.QueryRange(position, kRewardRadius, 0, 0, nullptr, near);
        for (CWorldObject* o : near)
            if (o != this && o->IsUnit() && o->alive && o->team == killer->team) ids.push_back(o->id);
    } else {
        for (CWorldObject* o : m.Objects()) {
            bool present =
                o->owner >= 0 && o->owner < kPlayerSlots && m.slotOccupied[o->owner] && !m.slotGone[o->owner];
            if (present && o->IsUnit() && (o->unitFlags & UF_HERO) && o->alive && !o->unregistered)
                ids.push_back(o->id);
        }
    }
    // A crowd of more than one record's seven ids is rewarded record by record.
    Services().Commands().EmitRewardCommands(ids, 0, static_cast<int32_t>(bountyExperience), 1);
    // The experience passed on is cut to a whole number, 62.9 giving 62.
    killRewardFlag = 1;
    orderRequested = 1;
}

void CCombatObject::ReactToAttacker(CWorldObject* attacker) {
    CWorldObjectManager& m = Services().World();
    CGameCommandManager& c = Services().Commands();
    // Nothing is sent while a request is in flight, when the attacker is already the target, or
    // when dead.
    if (!attacker || orderRequested || order.targetId == attacker->id || !alive) return;
    // A caster finishes its skill; an attacker it may not strike (unseen,
    // hidden, untargetable) is not answered.
    if (order.kind == OrderKind::Skill || conditions[COND_NO_ATTACK] > 0 || conditions[COND_NO_ORDERS] > 0) return;
    if (!CanTarget(attacker, *this, 0)) return;
    const bool building = (flags & WO_BUILDING) != 0;
    const float reach = attackRange + bounds.radius * bounds.scale + attacker->bounds.radius * attacker->bounds.scale;
    // For example range 100, own radius 10 at scale 1.5 and the attacker's 8 at scale 1 give a
    // reach of 123.
    const bool inRange = DistanceXZ(position, attacker->position) <= reach;
    const bool canMove = !building && conditions[COND_NO_MOVE] == 0 && GetStat(STAT_MOVE_SPEED) > 0;
    // Queues the present order, in replace mode, to run again after the answer.
    auto resumeLater = [&] {
        c.Build(UnitOrderQueuedView{.kind = order.kind,
                                    .subKind = SubKindByte(order.subKind),
                                    .mode = UnitOrderQueuedView::kReplace,
                                    .unitId = id,
                                    .targetId = order.targetId,
                                    .point = order.point},
                1);
    };
    switch (order.kind) {
        case OrderKind::Idle:
            // A holding, building or immobile object answers only attackers in reach; a mobile
            // idle one without a leader first queues an attack-move back to where it stands.
            if (order.subKind == OrderSubKind::HoldPosition || building || !canMove) {
                if (!inRange) return;
                resumeLater();
            } else if (!leader) {
                c.Build(UnitOrderQueuedView{.kind = OrderKind::Move,
                                            .subKind = SubKindByte(OrderSubKind::AttackMove),
                                            .mode = UnitOrderQueuedView::kReplace,
                                            .unitId = id,
                                            .targetId = -1,
                                            .point = position},
                        1);
            }
            break;
        case OrderKind::Attack: {
            if (order.subKind == OrderSubKind::AttackMoveTargetTaken ||
                order.subKind == OrderSubKind::AttackTargetTaken || order.subKind == OrderSubKind::HoldPosition)
                return;
            CWorldObject* current = m.GetObjectById(order.targetId);
            if (!current || !current->record || !attacker->record) break;
            constexpr uint32_t kSwitcher = UF_SWITCHES_TARGET | UF_NO_TURN_TO_CAST;
            // The target changes only for an attacker whose record's value2 is at least the
            // current target's, that fights or carries both switch flags, and that is nearer than
            // the current target, which must lie beyond margin plus radius: ranged margin 80 and
            // radius 20 give 100.
            const bool hero = (attacker->unitFlags & UF_FIGHTER) || (attacker->unitFlags & kSwitcher) == kSwitcher;
            const float margin = (unitFlags & UF_RANGED) ? 80.0f : 30.0f;
            const float toCurrent = DistanceXZ(position, current->position);
            const bool switchTarget = attacker->record->value2 >= current->record->value2 && hero &&
                                      toCurrent > margin + current->bounds.radius * current->bounds.scale &&
                                      toCurrent > DistanceXZ(position, attacker->position);
            if (!switchTarget) return;
            break;
        }
        case OrderKind::Move:
            // A plain move or an item move is not interrupted; other moves are queued to resume.
            if (order.subKind == OrderSubKind::Move || order.subKind == OrderSubKind::Item) return;
            resumeLater();
            break;
        default:
            break;
    }
    // A building never chases; in reach the answer is Attack, otherwise AttackMove.
    if (building && !inRange) return;
    const OrderSubKind sub = inRange ? OrderSubKind::Attack : OrderSubKind::AttackMove;
    c.Build(UnitOrderView{.kind = OrderKind::Attack,
                          .subKind = SubKindByte(sub),
                          .extraId = -1,
                          .unitId = id,
                          .targetId = attacker->id,
                          .point = attacker->position,
                          .position = position,
                          .hitPoints = hitPoints},
            1);
    // Later attacks send no further order until this is cleared.
    orderRequested = 1;
}

void CCombatObject::FreeSkills() {
    for (CSkillInstance* s : skills)
        if (s) Services().World().FreeSkillInstance(s);
    skills.clear();
}

void CCombatObject::RebuildSkills(int32_t maxLevel) {
    FreeSkills();
    CCombatData* data = CombatRecord();
    if (!data) return;
    // Each record skill gives one entry, null when the skill cannot be found or made, so entry i
    // stays the record's skill i.
    for (size_t i = 0; i < data->skills.size(); ++i) {
        CGameDataRecord* r = data->skills[i].record;
        // A linked record is used first; otherwise the name is looked up by hash in the skill
        // category.
        if (!r) r = FindGameRecord(CAT_SKILL, NameHash(data->skills[i].name));
        CSkillInstance* s = r ? Services().World().CreateSkillInstance(r) : nullptr;
        if (s) {
            s->level = s->LevelCount();
            // For example a skill of 5 levels with maxLevel 2 starts at level 2.
            if (maxLevel >= 0) s->level = std::min(s->level, maxLevel);
            s->index = static_cast<int32_t>(i);
            s->owner = this;
            // The tutorial opens its hero's town portal when its mission says so.
            if (i == kTownPortalSkill && Services().World().gameMode == GameMode::Tutorial && owner >= 0 &&
                owner < kPlayerSlots && (unitFlags & UF_HERO))
                s->enabled = 0;
            if (r->flags & CSkillRecord::kFlagPassive) s->Init();
        }
        skills.push_back(s);
    }
}

void CCombatObject::NotifySkills(int32_t value) {
    for (CSkillInstance* s : skills)
        if (s) s->Notify(value);
}

void CCombatObject::RestartSkill(int32_t index) {
    // Out-of-range or empty slots are ignored; a skill with no level and no pending level keeps
    // its cool-down.
    if (index < 0 || static_cast<size_t>(index) >= skills.size() || !skills[static_cast<size_t>(index)]) return;
    CSkillInstance* s = skills[static_cast<size_t>(index)];
    if (s->level > 0 || s->pendingLevels > 0) s->RestartCooldown();
}
