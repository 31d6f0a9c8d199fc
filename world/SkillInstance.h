// A skill a unit (or an inventory item) owns at run time: a SKILL record, the
// learned level, the cooldown clock and the objects the skill acts on. The
// world object manager makes one per skill from the pool of the record's
// kind; the kinds override the operations below, this base is what every
// kind shares.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

class CWorldObjectManager;
class IMatchServices;
class CCombatObject;
class CEffectInstance;
class CProjectile;
class CWorldObject;
class CSkillRecord;
class CSkillLevelRecord;

class CSkillInstance {
public:
    // The time since use of a skill that is ready.
    static constexpr float kReady = FLT_MAX;

    CSkillInstance() { targets.reserve(10); }
    virtual ~CSkillInstance() = default;
    CSkillInstance(const CSkillInstance&) = delete;
    CSkillInstance& operator=(const CSkillInstance&) = delete;

    // Bound to its owner, or its level changed.
    virtual void Init() {}
    virtual void Update(float /*elapsed*/) {}
    virtual void UpdateSecond(float /*elapsed*/) {}
    // Whether a use may begin: decided once, by the machine that sends the
    // use, so that a chance is drawn there alone. 0 without a level record.
    virtual int MayStart(const platform::Vec3& point, int32_t targetId);
    // The use begins (every machine, when its record comes back); 0 while
    // the skill has no level (or, capped, no level record).
    virtual int Start(const platform::Vec3& point, int32_t targetId);
    virtual int SetTarget(const platform::Vec3& /*point*/, int32_t /*targetId*/, int /*hasTarget*/) { return 0; }
    virtual void AutoTarget(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {}
    virtual void Stop() {
        active = 0;
        targets.clear();
    }
    virtual int32_t GetAnswerId(int32_t /*attackerId*/) { return -1; }
    virtual void Activate(int /*force*/) {}
    virtual void Deactivate() {}
    virtual int IsCasting() { return 0; }
    virtual void Cancel() {}
    virtual void Notify(int32_t /*value*/) {}

    // The level record of the current level; null at level 0 or past the record's levels.
    const CSkillLevelRecord* LevelRecord() const;
    float Cooldown() const;
    // Level 1 or more, and no cooldown or the cooldown has passed.
    bool IsReady() const;
    // Pending levels take effect once the skill is not cooling down; the
    // level never passes the record's level count.
    void ApplyPendingLevels();
    // The cooldown runs anew (time since use 0, rate 1, active).
    void RestartCooldown() {
        cooldownElapsed = 0;
        cooldownRate = 1.0f;
        active = 1;
    }
    // Kinds 0 and 5: pending levels, then the cooldown clock.
    void AdvanceCooldown(float elapsed) {
        ApplyPendingLevels();
        if (cooldownElapsed != kReady) cooldownElapsed += elapsed * cooldownRate;
    }
    // A learned level: at once when the skill is at level 0 or not cooling
    // down, else pending until its cooldown has passed.
    void AdvanceTimedStep();
    // The record's level count (0 without a record).
    int32_t LevelCount() const;
    // Restore: the two values as given. Otherwise from the time left of the
    // cooldown: none left starts it, a cooldown already over makes it ready.
    void SetCooldownState(int restore, float value, float rate);
    // The skill's EFFECT records on the target (each one the target takes),
    // from the owner at the skill's level; their record ids go to targets
    // (the list holds object ids, which the skill actions act on).
    void ApplyEffectsToTarget(CWorldObject& target);
    // The effects this skill gave (by targets) end on the unit at its next update.
    void EndGivenEffects(CWorldObject& unit);
    // CMD_GAME_EVENT kind 5 for every listed object this machine rules; the list empties.
    void CastOnTargets();
    float Amount(size_t i) const;

    // The skill actions (every machine, in frame order, takes the ids; the
    // host alone chooses spots and queues the records that carry them).
    // The recall: one CMD_SKILL_ACTION per free spot, with the ids reserved
    // from firstId on (RecallCount of them).
    void CastAtSpot(const platform::Vec3& point, int32_t firstId);
    // The objects a recall brings (the level's amount1).
    int32_t RecallCount() const;
    // The recalled UNIT under the id; it joins the list.
    int SpawnRecordObject(int32_t objectId, const platform::Vec3& point);
    // The owner's new spot, and one for each of its copies, which take the
    // ids reserved from firstId on (CopyCount of them).
    void MoveCasterToSpot(const platform::Vec3& point, int32_t firstId);
    // The copies of the owner a use of kind 1 brings (the level's amount1).
    int32_t CopyCount() const;
    // The owner moves (its own id), or a copy of it appears under the id.
    int SummonUnit(int32_t objectId, const platform::Vec3& point);
    // Turns the shot toward its target; the owner asks for its next order.
    void SteerProjectile(CProjectile& shot);
    // The use of kinds 0 and 1: the owner pays, and the machine in charge of
    // it asks for the skill action that every machine then runs at the point.
    int StartSkillAction(const platform::Vec3& point);

    // ---- The synced state, declared as the world object's is (see there): a
    // skill's, entry n of its owner's list. The fields it reads lie together,
    // in the order it reads them.
    template <class Visitor>
    static void VisitSynced(const CSkillInstance& k, Visitor& v, int n) {
        v.Pair("skill.id", n, k.id, "skill.level", n, k.level);
        v.Pair("skill.pendingLevels", n, k.pendingLevels, "skill.castTimer", n, k.castTimer);
        v.Pair("skill.cooldown", n, k.cooldownElapsed, "skill.cooldownRate", n, k.cooldownRate);
        v.Pair("skill.active", n, k.active, "skill.targets", n, v.Length(k.targets));
        v.Field("skill.list", n, v.Length(k.list));
        v.Field("skill.enabled", n, k.enabled);
    }
    // Differs between machines by design: set where the use was sent until
    // its record comes back.
    static constexpr const char* kOwnerLocal[] = {"useSent"};
    // Not compared: the place in the owner's list and the record and owner
    // bound from the id, the visuals this machine shows, the pool and the
    // maker the manager's; the instance words and the second timer are kept for the
    // kinds and read by none.
    static constexpr const char* kMachineLocal[] = {"index",    "instanceWord1", "instanceWord2", "record",
                                                    "owner",    "kindValue",     "visual",        "visual2",
                                                    "poolKind", "manager"};

    int32_t id = -1;
    int32_t level = 0;
    int32_t pendingLevels = 0;
    float castTimer = 0;
    float cooldownElapsed = kReady;
    float cooldownRate = 1.0f;
    uint32_t active = 0;
    std::vector<int32_t> targets;
    std::vector<int32_t> list;

    int32_t index = -1;
    int32_t instanceWord1 = -1;
    uint32_t instanceWord2 = 0;
    CSkillRecord* record = nullptr;
    CCombatObject* owner = nullptr;
    float kindValue = FLT_MAX;  // a second timer of some kinds
    // A use this machine sent whose record has not come back yet: it sends
    // no second one meanwhile (a record changes the skill on every machine
    // only when it runs).
    uint32_t useSent = 0;
    // 0 while a mission keeps the skill from its hero (the tutorial's town
    // portal until its ENABLE_TOWNPORTAL): a disabled skill is never ready.
    uint32_t enabled = 1;
    // What the skill shows while it runs (null when nothing is kept).
    CEffectInstance* visual = nullptr;
    CEffectInstance* visual2 = nullptr;
    // The pool the storage came from (kept by the world object manager).
    int32_t poolKind = -1;
    // The manager that made it, through which it reaches its match's services.
    CWorldObjectManager* manager = nullptr;
    IMatchServices& Services() const;
};
