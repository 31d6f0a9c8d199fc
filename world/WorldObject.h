// Everything that stands on the map of a match (unit, building, decoration,
// item on the ground) is a world object: an owner and a team, two flag words,
// hit points and mana, a dead state, per-team visibility and a list of
// effects, on top of the animated model object. Objects are created,
// numbered, updated and destroyed by the world object manager only; the
// classes of each kind override the operations below.
#pragma once

#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "commands/PlayerSlots.h"
#include "engine/render/GameObject.h"
#include "platform/Math.h"
#include "world/SightGrid.h"

class CFileStream;
class CGameDataRecord;
class CUnitEffect;
class CEffectRecord;
class CWorldObjectManager;
class IMatchServices;
namespace platform {
class CCrtRandom;
}

// Kind bits in the scene flags word.
enum WorldObjectKind : uint32_t {
    WO_WORLD_OBJECT = 0x00200000,
    WO_UNIT = 0x01000000,
    WO_BUILDING = 0x02000000,
    WO_DECORATION = 0x04000000,
    WO_ITEM = 0x08000000,
    WO_BLOCKS_GRID = 0x10000000,
    WO_COMBAT = WO_UNIT | WO_BUILDING,
    WO_KIND_UNIT = 0x11200000,
    WO_KIND_BUILDING = 0x12200000,
    WO_KIND_DECORATION = 0x14200000,
    WO_KIND_ITEM = 0x08200000,
};

// The further scene flag bits of a world object (words, for they go with
// the kind bits and the scene object's own).
constexpr uint32_t WO_OFF_GRID = 0x8;       // out of the walk grid (dead, or a decoration so made); no outer ring decal
constexpr uint32_t WO_REMOVED = SO_FROZEN;  // marked removed: its update asks the manager to destroy it
constexpr uint32_t WO_OUT_OF_PICKS = 0x100;  // out of the cursor's picks: unseen now, or for good
constexpr uint32_t WO_KEEPS_HEIGHT = 0x400;  // not put on the ground when it moves (stored in the map)
constexpr uint32_t WO_MOVED = SO_POSITION_CHANGED | SO_PLACE_MARK;
constexpr uint32_t WO_REVEALED = 0x80000000u;  // an attacker shown to the team it strikes

// Owner indexes: 0-11 player slots, 12-23 the uncontrolled units of slot
// (owner - 12), 24 + t the units of team t, 36 friendly and 37 hostile neutral.
enum : int32_t {
    kOwnerCount = 38,
    kOwnerFriendlyNeutral = 36,
    kOwnerHostileNeutral = 37,
    kTeamFriendlyNeutral = 12,
    kTeamHostileNeutral = 13,
};

// The stat indexes of GetStat and of a combat object's stat block. The three
// attributes carry the names of the classes whose main attribute each is.
enum StatIndex : int32_t {
    STAT_STRENGTH = 0,      // maximum HP, armour, HP regeneration
    STAT_DEXTERITY = 1,     // evasion, attack speed
    STAT_INTELLIGENCE = 2,  // maximum mana, mana regeneration, hit, the critical chance
    STAT_ATTACK = 3,
    STAT_ARMOUR = 4,
    STAT_MAX_HP = 5,
    STAT_MAX_MANA = 6,
    STAT_HP_REGEN = 7,         // per second
    STAT_MANA_REGEN = 8,       // per second
    STAT_ATTACK_INTERVAL = 9,  // seconds between swings
    STAT_MOVE_SPEED = 10,
    STAT_HIT = 11,
    STAT_EVASION = 12,
    STAT_COMBINATION_BONUS = 13,  // percent added to an item combination's chance
    STAT_SIGHT_DAY = 14,
    STAT_SIGHT_NIGHT = 15,
    STAT_ACQUIRE_RANGE = 16,  // where an idle unit looks for enemies
    STAT_COUNT = 17,          // also RecalcStats' "every stat"
};

// Bits of the unit flags, the record's flags word the object copies: its
// class and behaviour. The record's own flags word uses the same bits.
enum UnitFlag : uint32_t {
    UF_FIGHTER = 1u << 0,          // a building that attacks; a unit with a hero's bounty and target choice that wades
    UF_SWITCHES_TARGET = 1u << 1,  // with UF_NO_TURN_TO_CAST: chooses targets as a fighter does
    UF_ALWAYS_SHOWN = 1u << 3,
    UF_HERO = 1u << 4,
    UF_STEEP_EXPERIENCE = 1u << 5,  // the thousand-point experience curve; dexterity does not speed its swings
    UF_SELECT_PRIORITY = 1u << 6,   // sorted before plain units in a selection
    UF_GOLD_BY_LEVEL = 1u << 7,
    UF_VAMPIRE = 1u << 8,  // the four races of the heroes
    UF_MAGE = 1u << 9,
    UF_HUNTER = 1u << 10,
    UF_WEREWOLF = 1u << 11,
    UF_CLASS_STR = 1u << 13,  // the class bits, one set from the record's class 0-2
    UF_CLASS_DEX = 1u << 14,
    UF_CLASS_INT = 1u << 15,
    UF_CLASS_MASK = UF_CLASS_STR | UF_CLASS_DEX | UF_CLASS_INT,
    UF_NO_TURN_TO_CAST = 1u << 16,
    UF_NEVER_ATTACKED = 1u << 19,  // no enemy pick takes it
    UF_GREEN_MARK = 1u << 20,      // a decoration the minimap shows in green
    UF_NO_GRID = 1u << 21,         // a decoration that does not block the walk grid
    UF_FLYING = 1u << 22,
    UF_RANGED = 1u << 23,  // shoots its attack; shown while flying
    UF_CLONE = 1u << 24,
    UF_LEAVES_CORPSE = 1u << 25,
    UF_UNMARKED = 1u << 26,  // no minimap mark, never revealed by its attacks, outside the walk grid
    UF_UNLISTED = 1u << 27,  // a hero never listed for choosing, without race music
    UF_STEEP_EXPERIENCE_2 = 1u << 29,
};
// Reading a record sets the class bit by shifting, and the race of a hero is
// found by shifting: both need their bits in a row.
static_assert(UF_CLASS_DEX == UF_CLASS_STR << 1 && UF_CLASS_INT == UF_CLASS_STR << 2);
static_assert(UF_MAGE == UF_VAMPIRE << 1 && UF_HUNTER == UF_VAMPIRE << 2 && UF_WEREWOLF == UF_VAMPIRE << 3);

// Bits of the state flags, changed in play.
enum StateFlag : uint32_t {
    STATE_BUILDING = 1u << 1,
    STATE_NAME_ONLY = 1u << 3,  // its label shows the name without the level
    STATE_SUMMONED = 1u << 5,   // set on the summons of spawn kinds 2, 3 and 5 and on every building
    STATE_NO_RING = 1u << 6,    // no selection ring under it
    STATE_STEALTH = 1u << 7,
    STATE_CLONE = 1u << 17,         // a copy made without keeping its source's state
    STATE_UNTARGETABLE = 1u << 19,  // also stored in the map
    STATE_LOCKED = 1u << 20,        // while its lock condition lasts
    STATE_UNPICKABLE = 1u << 21,    // the pointer passes through it
    STATE_HIDDEN = 1u << 22,        // shown to its own team only, and no target
    STATE_MANA_BURN = 1u << 23,     // mana burns; a hidden object with it stays a target
    STATE_AS_UNIT = 1u << 24,       // keeps its maxima, gives no bounty, is no hero of the match
    STATE_AS_BUILDING = 1u << 25,
    STATE_DEATH_DONE = 1u << 26,
    STATE_BLOCKS_SIGHT = 1u << 27,  // a decoration that blocks sight
    STATE_WAITING_REVIVAL = STATE_DEATH_DONE | STATE_UNPICKABLE,
};

// Bits of the control flags. Every writer holds its own bit while it lasts.
enum ControlFlag : uint32_t {
    CTRL_HIDDEN = 1u << 15,  // a hidden unit, or a building that does not fight
    CTRL_BUILDING = 1u << 16,
    CTRL_HELD = 1u << 18,           // held by a unit effect
    CTRL_ORDERS_LOCKED = 1u << 19,  // by a unit effect or a mission script
};

// One entry of an object's random events.
struct RandomEvent {
    int32_t values[3] = {0, 0, 0};
};

// The ring on the ground under a selected or hovered object: whether it
// shows, its size against the full ring and its colour (red, green, blue).
struct SelectionRing {
    bool shown = false;
    float scale = 1.0f;
    platform::Vec3 colour{0, 1, 0};
    void Show(float size, const platform::Vec3& rgb) {
        shown = true;
        scale = size;
        colour = rgb;
    }
};

class CWorldObject : public CGameObject {
public:
    CWorldObject() { flags |= WO_WORLD_OBJECT; }
    // The effects go back to their pools.
    ~CWorldObject() override;

    // Visibility, the end of death and the random event; 0 asks the manager
    // to remove and destroy the object.
    int Update(float dt) override;
    // One placed object of a map's object list, read (stream mode 0) or
    // written (mode 1). Writing writes the kind flags and the object type
    // first; reading starts after them (the map reads them to make the object).
    int LoadFromMap(CFileStream& stream, int flag) override;

    // Binds the data record at a place; 0 on failure.
    virtual int InitFromRecord(const platform::Vec3& position, CGameDataRecord* record, int32_t level, float yaw,
                               float scale) = 0;
    // The saved state after the map record: here the random events.
    virtual int Serialize(CFileStream& stream, int flag);
    virtual bool IsUntargetable() { return (stateFlags & STATE_UNTARGETABLE) != 0; }
    virtual float GetStat(int32_t index) = 0;
    virtual int LinkResources(int /*flag*/) { return 1; }
    virtual int IsLocalPlayerUnit() { return 0; }
    virtual void GrantKillReward(int32_t /*killerId*/) {}
    virtual void TakeDamage(float amount, int32_t attackerId, int32_t kind, int apply, int mayCrit);
    virtual void ConsumeMana(float amount);
    virtual float RollDamage(CWorldObject* attacker, int32_t kind);
    virtual void ReceiveAttack(CWorldObject* attacker, int32_t kind);
    virtual void Die();
    virtual int32_t QuerySkills(int32_t /*value*/) { return -1; }
    // The attacked object's answer to an attacker (combat objects decide).
    virtual void ReactToAttacker(CWorldObject* /*attacker*/) {}

    bool IsCombatObject() const { return (flags & WO_COMBAT) != 0; }
    bool IsUnit() const { return (flags & WO_UNIT) != 0; }
protected:
    // Serialize without what the map record reads before InitFromRecord (a unit's level).
    virtual int SerializeBody(CFileStream& stream, int flag);
    // Record, key, flags, model and place of a decoration or an item on the ground.
    int BindRecord(const platform::Vec3& position, CGameDataRecord* record, float yaw, float scale);

public:
    // Team 12 is friendly to every team but 13; team 13 to none but itself.
    bool IsFriendlyTeam(const CWorldObject& other) const {
        if (team == kTeamFriendlyNeutral) return other.team != kTeamHostileNeutral;
        if (team == kTeamHostileNeutral) return other.team == kTeamHostileNeutral;
        return other.team == kTeamFriendlyNeutral || other.team == team;
    }
    // Whether this machine simulates the object and sends what follows from it.
    bool HasLocalAuthority() const;
    // Owner and the owner's team from the manager's table.
    void SetOwner(int32_t newOwner);
    void AddRandomEvent(int32_t a, int32_t b, int32_t c);
    void TeleportTo(const platform::Vec3& position);
    // Seen flags of the sight layers and the drawing that follows for the local viewer.
    void UpdateVisibility();
    // Health-bar colour from HP / maximum HP every 0.2 s.
    void UpdateHealthBar(float dt);
    // With authority, a chance roll that spawns one of the random events.
    void RollRandomEvent();
    // The attack's hit sound at the object, when it is shown.
    void PlayHitSound(const CWorldObject& attacker);

    // The effect list.
    int ApplyEffect(CEffectRecord* record, int32_t level, int32_t sourceId, int checkPrerequisites);
    void EndEffectsFrom(int32_t sourceId);
    void RemoveAllEffects();
    void PassToEffects(int32_t value);
    void PingEffects(int32_t value);
    void EndKind9Effects();
    using CGameObject::UpdateEffects;
    void UpdateEffects(float elapsed);
    // OnOwnerEvent of every effect, or of the effects of one record (0: all).
    void EndEffects(uint32_t recordId);
    // Tells every effect of a hit: its amount, the other unit, and whether
    // this object took it (1) or dealt it (0).
    void NotifyEffects(float amount, int32_t otherId, int32_t took);
    void ResetEffects();
    void RefreshEffect(uint32_t recordId);
    // Whether an effect of the record is active.
    bool HasEffect(uint32_t recordId) const;
    // A running effect of an EFFECT kind on the object.
    bool CarriesEffectKind(uint32_t kind) const;

    // The data record bound by InitFromRecord (null before).
    CGameDataRecord* record = nullptr;
    // The animation value of the map record, kept for writing it back.
    uint32_t animationValue = 0;
    std::string recordName;
    uint32_t unitFlags = 0;   // flags A (UnitFlag): class and behaviour bits of the record
    int32_t objectType = -1;  // 0 unit, 1 building, 2 decoration, 3 item
    platform::Vec4 healthBarColor{0, 1, 0, 1};
    float healthBarTimer = 0;
    std::vector<RandomEvent> randomEvents;
    int32_t eventChance = 100;
    int32_t seen[kPlayerSlots] = {};
    // This machine has sent the lethal outcome of a hit and waits for the
    // kill record: the object lives on every machine until that record, so
    // that no unit acts on a death the others have not seen; the flag keeps
    // a second hit from sending the kill again. Owner-local: set only where
    // the hit was decided.
    int32_t killSent = 0;
    float splashFactor = 0.3f;
    SelectionRing ring;
    // The trigger a bound unit reports to, and the restores it has left.
    uint32_t boundTrigger = 0;
    int32_t restoreCounter = 0;
    // The order flags (ControlFlag), one word for every writer: a building's
    // (CTRL_BUILDING, and CTRL_HIDDEN for one that does not fight), the unit
    // effects' (CTRL_HIDDEN, CTRL_HELD, CTRL_ORDERS_LOCKED) and a mission
    // script's lock of the player's orders (CTRL_ORDERS_LOCKED). Then whether
    // the hero was revived by the script.
    uint32_t controlFlags = 0;
    uint32_t scriptRevive = 0;
    // Transformations whose change of scale is still under way.
    int32_t transformations = 0;

    // Kept by the world object manager: the pool the storage came from (-1:
    // made with new) and whether the object waits for the end of the update
    // walk to be destroyed.
    int32_t poolKind = -1;
    int32_t unregistered = 0;
    // The manager that made the object: its match's services are reached
    // through it (null for an object made with new, which reaches none).
    CWorldObjectManager* manager = nullptr;
    IMatchServices& Services() const;
    // The ground and the walk grid of the match the object is in.
    void PlaceOnGround() override;
    CWalkGridView* FootprintGrid() const override;
    platform::CCrtRandom& ParticleRandom() override;
    // Terrain object-set handles, released when the object leaves the world.
    void* terrainHandles[2] = {nullptr, nullptr};
    // Water under the object.
    int32_t inWater = 0;
    int32_t enteredWater = 0;
    float waterDepth = 0;
    // The sight circle: radius now, radius being moved to, where it was
    // stamped, and the one-off stamp with its radius.
    float sightRadius = 0;
    float sightTarget = 0;
    int32_t sightMoving = 0;
    platform::Vec3 sightPosition;
    SightSource sight;
    SightSource stamp;

private:
    // End and End's visuals of every effect (none when the object is going), the list emptied.
    void EndAllEffects(bool visuals);
    // The visibility step set scene flag 0x100 (the object was not seen).
    bool m_unseenOutOfPicks = false;

public:
    // ---- The synced state: what every machine of a match holds alike and
    // compares after every step (the match's checksum visits it). Every data
    // member of the class is declared in one of three places: read by
    // VisitSynced (or VisitSyncedEntries), named in kOwnerLocal or named in
    // kMachineLocal; a test holds the class to it. Each kind of world object
    // declares its own members the same way, and the checksum visits the
    // declarations of every kind an object is.
    //
    // The fields in the order the checksum reads them, with the lengths of
    // the lists: two that lie side by side in the object go as a pair, which
    // the checksum reads as one word. The kind bits of the scene flags and
    // the place are the scene object's.
    static constexpr uint32_t kSyncedKindBits = WO_UNIT | WO_BUILDING | WO_DECORATION | WO_ITEM;
    template <class Visitor>
    static void VisitSynced(const CWorldObject& o, Visitor& v) {
        v.Pair("kind", o.flags & kSyncedKindBits, "position.x", o.position.x);
        v.Pair("position.y", o.position.y, "position.z", o.position.z);
        v.Pair("id", o.id, "owner", o.owner);
        v.Pair("team", o.team, "stateFlags", o.stateFlags);
        v.Pair("record", o.recordKey, "hp", o.hitPoints);
        v.Pair("mana", o.mana, "deadFlag", o.deadFlag);
        v.Pair("alive", o.alive, "effects", v.Length(o.effects));
    }
    // The entries of the lists, which the checksum reads after the fields
    // of every kind the object is (a template, for the entries' classes are
    // not known here).
    template <class Self, class Visitor>
    static void VisitSyncedEntries(const Self& o, Visitor& v) {
        int n = 0;
        for (const auto* e : o.effects) e->VisitSynced(*e, v, n++);
    }
    // Differs between machines by design: what a machine keeps for the
    // hits it decided.
    static constexpr const char* kOwnerLocal[] = {"killSent"};
    // Not compared: what each machine keeps for itself, or makes again from
    // what is compared.
    static constexpr const char* kMachineLocal[] = {
        // Bound from the data record.
        "record", "animationValue", "recordName", "unitFlags", "objectType", "splashFactor", "eventChance",
        // The world object manager's bookkeeping.
        "poolKind", "unregistered", "manager", "terrainHandles",
        // This machine's sight, drawing and water.
        "seen", "m_unseenOutOfPicks", "sightRadius", "sightTarget", "sightMoving", "sightPosition", "sight", "stamp",
        "healthBarColor", "healthBarTimer", "ring", "inWater", "enteredWater", "waterDepth",
        // Set by scripts, effects and the object's own update.
        "randomEvents", "boundTrigger", "restoreCounter", "controlFlags", "scriptRevive", "transformations"};

    // The synced fields lie together here, at the end, where a combat
    // object's own follow: the checksum then reads few memory lines of an
    // object, and its neighbouring fields two at a time. The id is kept by
    // the world object manager.
    int32_t id = -1;
    int32_t owner = kOwnerFriendlyNeutral;
    int32_t team = 0;
    uint32_t stateFlags = 0;  // flags B (StateFlag): changed in play
    uint32_t recordKey = 0;
    float hitPoints = 0;
    float mana = 0;
    int32_t deadFlag = 0;
    int32_t alive = 1;
    std::list<CUnitEffect*> effects;
};

// The distance of two points on the ground plane (height ignored).
inline float DistanceXZ(const platform::Vec3& a, const platform::Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// (attacker stat 2 - 100) x 0.1 percent, at most 50.
float CriticalChance(float attackerStat2);
// max(0, power x factor - armour) + power x (0.08 .. 0.12), one draw of the match's generator.
float BaseDamage(platform::CCrtRandom& random, float power, float factor, float armour);
// CMD_HP_CHANGE and, for a lethal hit, CMD_UNIT_KILLED, sent through the command manager's builders.
void SendHitOutcome(CWorldObject& target, CWorldObject* attacker, int32_t kind, float amount, bool lethal);
