// A gameplay effect on one unit (buff, debuff, aura, shield): the run-time
// side of an EFFECT record. The world object manager makes one from the pool
// of the record's kind; the unit keeps it in its effect list, runs its update
// each frame and passes its damage and attack events through it. This base is
// what every kind shares: a timed life by the level's duration.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

class CWorldObjectManager;
class IMatchServices;
class CEffectInstance;
class CEffectParam;
class CEffectRecord;
class CWorldObject;

// EFFECT record flags read by the unit's effect list.
constexpr uint32_t kEffectNoStacking = 1u << 22;   // no second effect of the kind
constexpr uint32_t kEffectRefreshable = 1u << 23;  // the same record renews the active one
// The damage reflection: its start visual flashes when it strikes back.
constexpr uint32_t kReflectionEffectKind = 3;

class CUnitEffect {
public:
    // Set as elapsed, the effect ends at its next update.
    static constexpr float kEnded = FLT_MAX;

    CUnitEffect() { list.reserve(5); }
    virtual ~CUnitEffect() = default;
    CUnitEffect(const CUnitEffect&) = delete;
    CUnitEffect& operator=(const CUnitEffect&) = delete;

    // False: the effect does not take and is freed.
    virtual int Begin() { return 1; }
    // False once the effect has ended: a duration of 0 or less never ends by time.
    virtual int Update(float elapsed);
    virtual void End() {}
    virtual void OnDealDamage(int /*outgoing*/, float* /*amount*/, int32_t* /*type*/, CWorldObject* /*other*/) {}
    virtual void OnTakeDamage(float /*amount*/, int32_t /*sourceId*/, int32_t /*flag*/) {}
    virtual void OnOwnerEvent() {}
    virtual void OnAttackTargets(int32_t /*value*/) {}
    virtual void OnAttackHit(int32_t /*a*/, int32_t /*b*/) {}
    virtual void ModifyIncomingDamage(float* /*amount*/) {}
    virtual void Reset() {}
    virtual void Refresh(int32_t /*value*/) {}
    virtual int KindFlag() { return 0; }
    virtual void Notify() {}

    // The parameters of the current level; null past the record's levels.
    const CEffectParam* LevelParam() const;
    float Duration() const;
    uint32_t Kind() const;
    // The record's start visual on the target, kept while the effect runs.
    void ShowStartVisual();
    // The start visual once, kept by nobody.
    void FlashStartVisual();
    // The record's end visual once on the target (the slot of its model in
    // the record's word after the end effect).
    void PlayEndVisual();
    // After End: the start visual goes and, unless the target itself is
    // going, the end visual plays.
    void FinishVisuals(bool playEnd);

    // ---- The synced state, declared as the world object's is (see there):
    // an effect's, entry n of its target's list. The fields it reads lie
    // together, in the order it reads them.
    // A template, for the record's class is not known here.
    template <class Self, class Visitor>
    static void VisitSynced(const Self& e, Visitor& v, int n) {
        v.Field("effect.record", n, e.record ? e.record->id : 0u);
        v.Pair("effect.level", n, e.level, "effect.source", n, e.sourceId);
        v.Pair("effect.elapsed", n, e.elapsed, "effect.tick", n, e.tickTimer);
    }
    // Not compared: the target is the object whose list holds the effect,
    // the visuals are this machine's, the pool and the maker the manager's; the count of
    // strikes and the list are the kinds' own working values, which no rule
    // reads back.
    static constexpr const char* kMachineLocal[] = {"target", "startVisual", "startVisual2", "list",
                                                    "extra",  "poolKind",    "manager"};
    CEffectRecord* record = nullptr;
    int32_t level = 1;
    int32_t sourceId = -1;
    float elapsed = 0;
    float tickTimer = 0;

    CWorldObject* target = nullptr;
    // The record's start visual while the effect runs (null when it is not kept).
    CEffectInstance* startVisual = nullptr;
    CEffectInstance* startVisual2 = nullptr;
    std::vector<int32_t> list;
    uint32_t extra = 0;
    // The pool the storage came from (kept by the world object manager).
    int32_t poolKind = -1;
    // The manager that made it, through which it reaches its match's services.
    CWorldObjectManager* manager = nullptr;
    IMatchServices& Services() const;
};
