// The world object that fights: units and buildings. It keeps the stat block
// (17 stats in five arrays), the skill instances of its record, the order
// state, the condition counters, the attack target and timing, and the
// combat rules of an attack received: hit roll, damage with armour and the
// class bonus, the commands of the outcome, the kill reward and the answer
// to the attacker.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/GameCommandManager.h"
#include "world/GameDataRecord.h"
#include "world/MatchServices.h"
#include "world/OrderRecord.h"
#include "world/PathFinder.h"
#include "world/WalkBlockers.h"
#include "world/WorldObject.h"

class CCombatData;
class CGameCommand;
class CSkillInstance;

constexpr int32_t kStatCount = STAT_COUNT;
// A record's stat words are read in the order of the stat indexes.
static_assert(std::tuple_size_v<StatBlock> == kStatCount);

// The condition counters: each is positive while what it stands for lasts.
enum Condition : int32_t {
    COND_NO_MOVE = 0,
    COND_NO_SKILLS = 1,     // skill orders wait
    COND_NO_ATTACK = 3,     // attack and chase orders wait
    COND_NO_ORDERS = 4,     // chase orders are refused, the others wait
    COND_UNTARGETABLE = 5,  // raised by a revival
    COND_LOCKED = 6,        // holds STATE_LOCKED
};

// Bits of the mask AddConditions and RemoveConditions take.
enum ConditionMask : uint32_t {
    HOLD_SKILLS = 1u << 0,          // COND_NO_SKILLS
    HOLD_MOVE = 1u << 1,            // COND_NO_MOVE
    HOLD_RANGED_ATTACKS = 1u << 2,  // COND_NO_ATTACK on a UF_RANGED unit
    HOLD_MELEE_ATTACKS = 1u << 3,   // COND_NO_ATTACK on any other
};

// Bits of the combat flags.
enum CombatFlag : uint32_t {
    COMBAT_ALWAYS_HIT = 1u << 14,  // attacks on it always hit
    COMBAT_NO_TURN = 1u << 16,     // does not turn to its target
    COMBAT_NO_DAMAGE = 1u << 17,   // its attacks deal no damage
    COMBAT_IGNORE_ARMOUR = 1u << 18,
    COMBAT_DIES_WITH_LEADER = 1u << 20,
    COMBAT_FOLLOWS_LEADER = 1u << 21,
};

// A record a unit sends through its view (the types without a builder among
// them): packed online, queued offline. Null when no record could be had.
template <class V>
CGameCommand* SendCommand(IMatchServices& services, const V& view) {
    return services.Commands().Build(view, 1);
}

// base, flat bonus A, flat bonus B (items and effects), fraction bonus, final.
struct StatArrays {
    float base[kStatCount] = {};
    float addA[kStatCount] = {};
    float addB[kStatCount] = {};
    float fraction[kStatCount] = {};
    float final[kStatCount] = {};
    // The bonus arrays back to 0.
    void ClearBonuses();
};

// The order the object carries out now.
struct CurrentOrder {
    OrderKind kind = OrderKind::Idle;
    OrderSubKind subKind = OrderSubKind::Default;
    platform::Vec3 point;
    int32_t targetId = -1;
    int32_t skillId = -1;
};

class CCombatObject : public CWorldObject {
public:
    static constexpr float kUnlimitedLife = -5000.0f;
    static constexpr int32_t kConditions = 7;
    // The attack reward is shared by the killer's side within this distance.
    static constexpr float kRewardRadius = 180.0f;
    // The ids one target list record carries.
    static constexpr int32_t kMaxSkillTargets = 6;

    CCombatObject() = default;
    // Skill instances go back to their pools.
    ~CCombatObject() override;

    float GetStat(int32_t index) override {
        return index >= 0 && index < kStatCount ? stats.final[index] : 0.0f;
    }
    bool IsUntargetable() override {
        return (stateFlags & (STATE_UNTARGETABLE | STATE_STEALTH)) != 0 || conditions[COND_UNTARGETABLE] > 0;
    }
    float RollDamage(CWorldObject* attacker, int32_t kind) override;
    void ReceiveAttack(CWorldObject* attacker, int32_t kind) override;
    void GrantKillReward(int32_t killerId) override;
    void ReactToAttacker(CWorldObject* attacker) override;
    void Die() override;
    // How long a player's hero that dies now waits to revive; 0 for every
    // other object, which stays dead.
    float RespawnTime() const;
    // A hero's fifth skill is its town portal.
    static constexpr size_t kTownPortalSkill = 4;

    virtual int UpdateItems(float /*elapsed*/) { return 0; }
    // The carried items' use skills run with the unit: their cool-down
    // clocks and the casts they began (a hold on their owner ends with them).
    virtual void NotifyItems(float /*elapsed*/) {}
    virtual void RecalcStats(int32_t index) = 0;
    virtual float GetAcquireRange() = 0;
    virtual void Regenerate(float elapsed) = 0;
    virtual void Revive() {}
    virtual void EndRevive() {}
    virtual void OnLevelChanged() {}
    virtual void UpdateTrail(float /*elapsed*/) {}
    // Sets the order every machine runs (the dispatcher's CMD_UNIT_ORDER, a
    // spawn's revive). 0 when the unit cannot take it now: a cast that has
    // just begun is only replaced with force.
    virtual int SetOrder(OrderKind kind, OrderSubKind subKind, const platform::Vec3& point, int32_t targetId,
                         int32_t skillId, int force = 0);
    // A player's order: checked here, then sent as CMD_UNIT_ORDER (queued:
    // CMD_UNIT_ORDER_QUEUED). 0 when refused; nothing is sent then.
    // A hand-over (a chase of sub-kind Item) names the giver's inventory slot in extra.
    int IssueOrder(OrderKind kind, const platform::Vec3& point, int32_t targetId, CSkillInstance* skill,
                   OrderSubKind subKind, int queued = 0, int32_t extra = -1);
    void QueueOrder(OrderKind kind, OrderSubKind subKind, int32_t targetId, const platform::Vec3& point, int immediate);
    // Ends the present order: the first waiting order that is accepted, else a stop.
    void NextOrder();
    // CMD_UNIT_NEXT_ORDER: every machine drops the first queued order.
    void DropFirstQueuedOrder() { queuedOrders.DropFront(); }
    static bool CanTarget(CWorldObject* target, CCombatObject& attacker, uint32_t filter);
    // XZ distance less the target's radius within range (-1: the attack range x scale).
    bool IsWithinRange(const CWorldObject& target, float range) const;
    bool CanMove();
    void AddCondition(int32_t index);
    void RemoveCondition(int32_t index);
    void AddConditions(uint32_t mask);
    void RemoveConditions(uint32_t mask);
    // One step on the XZ plane toward a point; true once the unit stands on it
    // (turn-only: once it faces it).
    bool StepToward(const platform::Vec3& point, float elapsed, float speed, float turnTime, int turnOnly);
    int32_t QuerySkills(int32_t value) override;
    CSkillInstance* FindSkill(int32_t skillId) const;
    // The per-frame behaviour, then the world object's own update.
    int Update(float dt) override;

    // The combat part of InitFromRecord: record, flags, place, stats, bounties, no order.
    int InitCombat(const platform::Vec3& position, CGameDataRecord* record, int32_t level, float yaw, float scale);
    CCombatData* CombatRecord() const;
    // Whether the hit of an attack of kind 0 lands (one percent roll unless it always hits).
    bool RollToHit(CWorldObject& attacker);
    // 0.2 or 0.25 x the attacker's attack power for its class against this one's (kinds other than 4).
    float ClassBonus(CWorldObject& attacker);
    // A new maximum keeps the ratio of the current value (the new maximum when the old one was 0).
    static float KeepRatio(float value, float oldMaximum, float newMaximum) {
        return oldMaximum != 0 ? newMaximum / oldMaximum * value : newMaximum;
    }
    // Runs the attack alert and the target query after an attack received.
    void AfterAttack(CWorldObject& attacker);
    // A skill that answers attacks on this object (a reflection) answers this one.
    void AnswerAttack(CWorldObject& attacker);
    // Bounties for the level from the record's values.
    void ComputeBounties(int32_t level);
    // The skill instances of the record, each at its record's level count
    // (capped by maxLevel, -1 no cap).
    void RebuildSkills(int32_t maxLevel);
    void FreeSkills();
    void NotifySkills(int32_t value);
    void RestartSkill(int32_t index);

    // ---- The synced state, declared as the world object's is (see there).
    // A player's queued orders never leave the owner's machine; a computer
    // unit's come to every machine as records, and are compared.
    template <class Visitor>
    static void VisitSynced(const CCombatObject& o, Visitor& v) {
        v.Pair("order.kind", o.order.kind, "order.subKind", o.order.subKind);
        v.Pair("order.point.x", o.order.point.x, "order.point.y", o.order.point.y);
        v.Pair("order.point.z", o.order.point.z, "order.target", o.order.targetId);
        v.Pair("order.skill", -1, o.order.skillId, "condition", 0, o.conditions[COND_NO_MOVE]);
        static_assert(kConditions % 2 == 1);
        for (int i = 1; i + 1 < kConditions; i += 2)
            v.Pair("condition", i, o.conditions[i], "condition", i + 1, o.conditions[i + 1]);
        v.Pair("revivalTime", o.revivalTime, "waitingRevival", o.waitingRevival);
        v.Pair("level", o.level, "skills", v.Length(o.skills));
        v.Pair("order.queued", o.owner >= kPlayerSlots ? v.Length(o.queuedOrders) : 0u, "blockers",
               v.Length(o.blockers));
    }
    template <class Self, class Visitor>
    static void VisitSyncedEntries(const Self& o, Visitor& v) {
        for (size_t i = 0; i < o.skills.size(); ++i) {
            const auto* k = o.skills[i];
            const int n = static_cast<int>(i);
            if (!k) {
                v.Field("skill.id", n, int32_t{-1});
                continue;
            }
            k->VisitSynced(*k, v, n);
        }
        int n = 0;
        for (int32_t b : o.blockers.Ids()) v.Field("blocker", n++, b);
    }
    // What the owner's machine keeps for its player and its own requests in
    // flight: other machines hold other values by design (a player's waiting
    // orders never leave the owner's machine; a request is set where it was
    // sent until its record comes back).
    static constexpr const char* kOwnerLocal[] = {"currentOrders", "orderRequested", "requestTimer"};
    // Not compared (see the world object's).
    static constexpr const char* kMachineLocal[] = {
        // Bound from the data record with the level, or at a summons.
        "stats", "bountyExperience", "bountyGold", "hitTime", "attackRange", "attackActionLength",
        "attackAnimationRate", "walkAnimationRate", "animationFactor", "lifetime", "lifetimeTotal", "leader",
        "leaderId", "summonFlags", "combatFlags", "killRewardFlag",
        // The walk and the swing, stepped by this machine's frame times (the
        // places and hits they lead to are compared).
        "homePoint", "homeFlag", "returning", "leashDistance", "arrived", "pathTimer", "pathIndex", "path", "pathGoal",
        "aroundId", "aroundWalked", "patrolFrom", "movedFlag", "playedAction", "actionClock", "actionLength",
        "hitDealt", "chargeTimer", "swingTimer", "swingLeft", "targetList", "targetListValue", "hitMismatches",
        // The timers and marks of the object's own update.
        "orderJustSet", "revivalFlag", "idleTimer", "acquireTimer", "alertTimer", "queryTimer", "revealTeam",
        "revealTimer"};

    // The synced fields come first, beside the world object's (see there).
    CurrentOrder order;
    int32_t conditions[kConditions] = {};  // by Condition
    float revivalTime = 0;
    uint32_t waitingRevival = 0;
    int32_t level = 1;
    std::vector<CSkillInstance*> skills;
    // The units standing in the present walk's way.
    CWalkBlockers blockers;

    // Orders to run after the present one (synced for a computer unit only).
    COrderList queuedOrders;
    // Owner-local: orders waiting until what blocks them ends, and the order
    // asked of every machine until its record comes back.
    COrderList currentOrders;
    uint32_t orderRequested = 0;
    float requestTimer = 0;

    uint32_t orderJustSet = 1;
    uint32_t revivalFlag = 0;
    uint32_t movedFlag = 0;
    uint32_t combatFlags = 0;  // CombatFlag bits
    platform::Vec3 homePoint;
    uint32_t homeFlag = 0;
    uint32_t returning = 0;
    float leashDistance = 0;
    CWorldObject* leader = nullptr;
    int32_t leaderId = -1;
    uint32_t summonFlags = 0;
    uint32_t arrived = 0;
    float pathTimer = 0;
    int32_t pathIndex = -1;
    std::vector<platform::Vec3> path;
    platform::Vec3 pathGoal;
    // The blocker the walk steps around, and how far it has walked round it.
    int32_t aroundId = -1;
    float aroundWalked = 0;
    float idleTimer = 0;
    float acquireTimer = 0;
    // The action the order plays (its place in the model's list, -1 none):
    // how far into it, in the action's own time (which runs at the model's
    // playing speed), and its length in that time. Every machine loads the
    // same models, so every machine ends an action at the same step.
    int32_t playedAction = -1;
    float actionClock = 0;
    float actionLength = 0;
    uint32_t hitDealt = 0;
    float chargeTimer = 0;
    std::vector<int32_t> targetList;
    // What came with the target list: 1 when a melee swing strikes the listed
    // objects besides its victim.
    int32_t targetListValue = 0;
    // Orders in a row whose sender's hit points differed from ours.
    int32_t hitMismatches = 0;
    platform::Vec3 patrolFrom;
    // Path searches made by every unit since start (the benchmark reads it).
    static int32_t s_pathRequests;

    // With authority: asks every machine for the order (sent once until it is set).
    void RequestOrder(OrderKind kind, OrderSubKind subKind, const platform::Vec3& point, int32_t targetId,
                      int32_t skillId);

private:
    // The action of that place in the model's list (UnitActions.h) at a
    // playing speed; hold stops it at its end. An action the unit lacks has
    // the length given.
    void PlayOrderAction(int32_t index, int hold, float rate, float lengthWithout);
    // The walk, started once and kept at the unit's walk rate.
    void PlayWalk();
    // Reaching the object a chase was for: its trigger hears of it, an item
    // lying there is picked up.
    void ArriveAt(CWorldObject& target);
    // The item of the slot the order names goes to the receiver, or the
    // giver's player reads why it cannot.
    void HandOverItem(CWorldObject& receiver);
    // With authority: the inventory item whose use the skill is is used up.
    void UseUpOwningItem(const CSkillInstance& skill);
    // A skill that strikes several objects names them before the cast: the
    // first target and its nearest neighbours that the skill may strike.
    void SendSkillTargets(const CSkillInstance& skill, CWorldObject& first);
    // Dies on every machine at once (a follower without its leader, a lifetime's end).
    void DieLocally();
    float WalkSpeed();
    // Along a path to goal (searched again when stale); true at its end,
    // where the unit stands on the grid again.
    bool WalkTo(const platform::Vec3& goal, float elapsed, float turnTime, bool chasing);
    // One step toward a point of the walk that gives way to the units
    // standing on the grid (CombatObjectWalking.cpp); true once the unit
    // stands on the point, or as near as a unit covering it lets it come.
    bool WalkStep(platform::Vec3 point, float elapsed, float turnTime);
    // A step to the side around the first blocker; false when there is no
    // room, or it has gone half way round already.
    bool StepAround(const platform::Vec3& point, float elapsed, float turnTime);
    // The standing unit a step from one place to the other runs into (the
    // nearest), or null.
    CWorldObject* BlockerOfStep(const platform::Vec3& from, const platform::Vec3& to);
    // The standing unit whose body a step from one place ending at the other
    // would enter (the nearest), or null.
    CWorldObject* BlockerAt(const platform::Vec3& from, const platform::Vec3& to);
    // A new path to goal from off the grid, keeping clear of the cells taken.
    void SearchPath(const platform::Vec3& goal, const std::vector<CPathFinder::CellRect>* taken);
    // The cells under the listed blockers' bodies.
    std::vector<CPathFinder::CellRect> BlockerCells() const;
    // Takes its footprint on the grid where it stands, when it blocks the grid and is not on it.
    void StandOnGrid();
    // A new order walks from scratch.
    void ForgetWalk();
    CWorldObject* FindNearestEnemy(float range);
    void RunOrder(float elapsed);
    void RunAttack(CWorldObject* target, float elapsed, bool authority, bool started);
    // The swing's hit: a melee attacker hits at once, a ranged one fires its
    // record's shot at the target or at each of its target list.
    void DealAttackHit(CWorldObject& target);

public:
    // The extra hits of a multi-target attack: a melee attacker strikes every
    // living object of its target list besides the victim as it struck the
    // victim, and the list is used up. A ranged attacker's list has gone out
    // as shots already.
    void StrikeTargetList(int32_t victimId);

private:
    // A veiled attacker's blow is of its own kind.
    int32_t MeleeHitKind() { return CarriesEffectKind(8) ? 5 : 0; }
    void RunDeath(float elapsed, bool authority, bool started);
    // The sight circle and, while it attacks, the unit shown to its target's team.
    void UpdateSightAndReveal(float elapsed);
    void RunSkill(CWorldObject* target, float elapsed, bool authority, bool started);

public:
    // Whether each machine may let it die by its own clock (DieLocally), not
    // by a record: a follower bound to its leader, or a unit with a lifetime.
    bool DiesLocally() const { return lifetime != kUnlimitedLife || (combatFlags & COMBAT_DIES_WITH_LEADER); }
    float lifetime = kUnlimitedLife;
    // The whole life time given at the summons, to measure what is left against.
    float lifetimeTotal = 0;
    float alertTimer = 0;
    float queryTimer = 0;
    StatArrays stats;
    float bountyExperience = 0;
    float bountyGold = 0;
    float swingTimer = 0;
    // The team an attack showed this unit to (-1 none) and how long ago the
    // attack ended there.
    int32_t revealTeam = -1;
    float revealTimer = 0;
    float animationFactor = 1.0f;
    float swingLeft = 0;
    // How far into the attack action (in its own time) the swing strikes;
    // the record's value.
    float hitTime = 0;
    float attackRange = 0;
    // The attack action's length, measured at the record's binding: the
    // swing plays it within the attack interval.
    float attackActionLength = 0;
    // The length a swing takes for a model without an attack action.
    static constexpr float kUnmeasuredAttackLength = 1.67f;
    float attackAnimationRate = 1.0f;
    // The walk plays at this speed, the movement speed against the record's
    // walk reference.
    float walkAnimationRate = 1.0f;
    uint32_t killRewardFlag = 0;
};
