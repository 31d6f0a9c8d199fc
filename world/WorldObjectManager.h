// The world of a match: ids for every world object, creation and destruction
// from the pools, the per-frame update in registration order, the teams,
// colours and names of the owners, filtered range and target questions, the
// objects' sight circles and the free-spot search. The match it serves gives
// it its services, which every object it makes reaches through it.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "world/ObjectPool.h"
#include "world/PoolKind.h"
#include "world/WorldObjectList.h"

#include "commands/PlayerSlots.h"
#include "world/GameDataRecord.h"
#include "world/GameMode.h"

class CFileStream;
class CInventoryItem;
struct COrderRecord;
class CSceneObject;
class CSightGrid;
namespace platform {
class CGfxDevice;
}
class CSkillInstance;
class CSoundEffect;
class CUnit;
class CUnitEffect;
class CWorldObject;
class IMatchServices;

// What the manager needs of the map and the terrain for water depth.
class IWorldGround {
public:
    virtual ~IWorldGround() = default;
    virtual bool IsWaterAt(const platform::Vec3& position) = 0;
    virtual float GetWaterHeight(const platform::Vec3& position) = 0;
    virtual float GetHeightAt(const platform::Vec3& position) = 0;
};

class CWorldObjectManager {
public:
    static constexpr int32_t kFirstId = 100;
    static constexpr int32_t kTableStep = 5000;
    // Commands carry ids in 16 bits.
    static constexpr int32_t kIdLimit = 32768;
    // Trigger spawns number their units from here up to kIdLimit, then again from here.
    static constexpr uint32_t kSpawnIdBase = 20000;
    // Items dropped by random events take ids from here up to kSpawnIdBase,
    // then again from here, clear of the ids of heroes and placed objects.
    static constexpr int32_t kDropIdBase = 10000;

    // Builds an object of one type in pool storage (the class's own constructor).
    using ObjectFactory = CWorldObject* (*)(void* storage);

    struct OwnerName {
        std::string shortName;
        std::string longName;
    };

    CWorldObjectManager();
    ~CWorldObjectManager();
    CWorldObjectManager(const CWorldObjectManager&) = delete;
    CWorldObjectManager& operator=(const CWorldObjectManager&) = delete;

    using SkillFactory = CSkillInstance* (*)(void* storage);
    using EffectFactory = CUnitEffect* (*)(void* storage);

    // A class of object type 0..3 registers its constructor and element size.
    void SetObjectFactory(int32_t type, ObjectFactory factory, size_t elementBytes);
    // The match this world is the world of (null: none, as when it goes).
    void SetServices(IMatchServices* services) { m_services = services; }
    // Stops the program when no match stands behind the world.
    IMatchServices& Services() const;
    // The class of a skill kind 0..8 and of an effect kind 0..23 (kinds that
    // share a pool share a class and its size).
    void SetSkillFactory(int32_t kind, SkillFactory factory, size_t elementBytes);
    void SetEffectFactory(int32_t kind, EffectFactory factory, size_t elementBytes);
    CObjectPool& Pool(int32_t kind) { return m_pools[kind]; }

    void Clear();
    void ResetTeams();
    void SetLocalSlot(int32_t slot);
    uint32_t GetTeamColor(int32_t team) const;

    // Null while the type has no constructor registered.
    CWorldObject* CreateObject(int32_t type);
    void DestroyObject(CWorldObject* object);
    // A negative id takes the next free one; 0 when no id is left.
    int RegisterObject(CWorldObject* object, int32_t id, int addToTree, int addToTerrain);
    void UnregisterObject(CWorldObject* object);
    CWorldObject* GetObjectById(int32_t id) const;
    void Update(float elapsed, IWorldGround* ground);

    // Skill instances (by the SKILL record's kind), unit effects (by the
    // EFFECT record's kind) and inventory items from their pools; null when
    // the record is missing or of the wrong category.
    CSkillInstance* CreateSkillInstance(CGameDataRecord* skillRecord);
    void FreeSkillInstance(CSkillInstance* instance);
    CSkillInstance* GetSkillInstance(int32_t index) const;
    CUnitEffect* CreateUnitEffect(CGameDataRecord* effectRecord);
    void FreeUnitEffect(CUnitEffect* effect);
    // id 0 takes the record's own id and its count as charges; a given id
    // without a record still makes the item (the unit's link drops it).
    CInventoryItem* CreateInventoryItem(CGameDataRecord* itemRecord, uint32_t id, int32_t charges);
    void FreeInventoryItem(CInventoryItem* item);
    int32_t LiveSkillInstances() const { return m_liveSkills; }
    int32_t LiveUnitEffects() const { return m_liveEffects; }
    int32_t LiveInventoryItems() const { return m_liveItems; }
    // An order record from the pool (kind, target and extra -1); it goes
    // back to the pool it came from through COrderRecord::Release.
    COrderRecord* NewOrderRecord();
    int32_t LiveOrderRecords() const { return static_cast<int32_t>(m_pools[POOL_ORDER_RECORD].LiveCount()); }

    // Item bonuses (mode 1: the fraction bonus, else the flat bonus B), added
    // or, with add 0, taken away; AddStats adds to the flat bonus A.
    void ApplyStatBonus(CUnit* unit, const StatBlock& bonuses, const StatBlock& modes, int add);
    void AddStats(CUnit* unit, const StatBlock& values);
    // An object made for a command: kind 0 plain, 2-6 the summon kinds; the
    // owner is the source's (a player's summons become its uncontrolled
    // units). Null when the type has no class or the record does not bind.
    CWorldObject* SpawnObject(int32_t kind, CWorldObject* source, int32_t type, CGameDataRecord* record,
                              const platform::Vec3& position, int32_t level, float yaw, float scale);
    // One entry of a map's object list: the kind flags, and for a world
    // object its type and its own record, read by the object of that type,
    // which registers itself. 0 (error report set) when the entry cannot be
    // read; the object made for it is destroyed again.
    int LoadMapObject(CFileStream& stream, int flag);
    // Uses the item in inventory slot 0..7 of a unit.
    void ApplyItemUse(int32_t owner, int32_t unitId, int32_t slot, int sendCommand);
    // A plain shot's hit where the shot lands: the target takes the
    // shooter's plain attack (kind 0). When the shooter's record gives its
    // shot an area range, the units and buildings within it around the shot
    // that pass the record's target filter take the splash attack (kind 4,
    // scaled by their splash factor) besides; the target is not struck twice.
    // Runs on every machine, as the shot flies on each: every victim's own
    // machine decides its hit. struck gets the objects the splash reached.
    void CollectShotTargets(const platform::Vec3& at, CWorldObject& target, CWorldObject& shooter,
                            std::vector<CWorldObject*>& struck);

    // The bits of a filter's second word besides the state flags it shuts out.
    enum TargetFilter : uint32_t {
        FILTER_NOT_SELF = 1u << 16,
        FILTER_NO_ALLIES = 1u << 17,  // no other object of the same team
        FILTER_OWN_TEAM_ONLY = 1u << 18,
        FILTER_NO_UNTARGETABLE = 1u << 19,  // the state bit, and what IsUntargetable says
        FILTER_WOUNDED = 1u << 28,          // the object lacks hit points
        FILTER_MANA_SHORT = 1u << 29,       // the object lacks mana
        FILTER_AS_UNIT = 1u << 30,          // with FILTER_AS_BUILDING: only objects so marked pass
        FILTER_AS_BUILDING = 1u << 31,
    };
    // The world objects within radius that pass PassesFilter, into the caller's list.
    void QueryRange(const platform::Vec3& centre, float radius, uint32_t excludeFlagsA, uint32_t excludeFlagsB,
                    CWorldObject* self, std::vector<CWorldObject*>& out) const;
    int PassesFilter(CWorldObject& object, uint32_t excludeFlagsA, uint32_t excludeFlagsB, CWorldObject* self) const;
    int32_t GetTargetFailure(CWorldObject& object, uint32_t flagsB, uint32_t flagsA, CWorldObject* self) const;
    int GetAttackFailure(CWorldObject& object, uint32_t flagsB, uint32_t flagsA, CWorldObject* self,
                         int32_t* code) const;
    bool HasLocalAuthority(const CWorldObject& object) const;

    void SetSightGrade(int32_t grade);
    void UpdateSight(CWorldObject& object, float radius, float elapsed);
    void StampSight(CWorldObject& object, float radius);
    void RemoveStamp(CWorldObject& object);
    // A one-off disc for a team (below 12) that RemoveStamp takes away again.
    void StampOnce(CWorldObject& object, int32_t team, float radius);
    // Takes the object's circle and stamp out of the grid.
    void RemoveSight(CWorldObject& object);

    void StepFormationPoint(platform::Vec3* point, int32_t* step, float radius) const;
    void BuildSpawnCandidates(float radius);
    const platform::Vec3* SpawnCandidates() const { return m_candidates; }
    // Whence the free-spot search takes its shuffle of the outer candidates:
    // drawn from this machine's generator where one machine searches and its
    // spots travel in records; made from the point where every machine
    // searches at the same record, so that each finds the same spots.
    enum class SpotOrder { Drawn, FromPoint };
    int FindFreeSpawnPoint(const platform::Vec3& position, float size, int32_t wanted, platform::Vec3* out,
                           SpotOrder shuffle = SpotOrder::Drawn) const;
    bool IsAreaFree(const platform::Vec3& position, float size) const;

    void AddPlayerRecord(int32_t slot, CGameDataRecord* record);
    int LinkPlayerRecords();
    void ReleasePlayerRecords();
    const std::vector<CGameDataRecord*>& PlayerRecords(int32_t slot) const { return m_playerRecords[slot]; }

    int IsNetworkGame() const { return online && (gameMode == GameMode::Online || gameMode == GameMode::Observer); }
    int32_t CountActivePlayers(int32_t team) const;
    float GetTeamDamageScale(float amount, int32_t count) const;
    void ApplyWaterDepth(IWorldGround& ground);
    // Raises largestUnitBody to the object's body when it is a unit.
    void MeasureBody(const CWorldObject& object);

    const CWorldObjectList& Objects() const { return m_objects; }
    int32_t ownerTeam[38] = {};
    OwnerName ownerNames[38];
    std::vector<std::string> objectNames;
    std::vector<int32_t> objectOwners;
    int32_t nextId = kFirstId;
    int32_t localSlot = 0;
    int32_t localTeam = 0;
    bool teamInPlay[14] = {};
    uint32_t online = 0;
    uint32_t host = 0;
    GameMode gameMode = GameMode::Online;
    // The rooms' hand-over to a match: 1 a practice room (4 once a practice
    // match is set up), the map list the room chose from, the hero select
    // screen running, and players choosing their team themselves.
    int32_t practiceGame = 0;
    int32_t mapListIndex = 0;
    uint32_t heroSelect = 0;
    uint32_t teamChoice = 0;
    uint32_t authorityWithdrawn = 0;
    // Player slots taken in the match and those whose player has left.
    bool slotOccupied[kPlayerSlots] = {};
    bool slotGone[kPlayerSlots] = {};
    float gameClock = 0;
    // The largest body (half depth x scale) a unit of the match has had: how
    // far around its next step a walker looks on the grid for a unit it
    // could run into. It only grows, taken at registration and after each
    // object's update.
    float largestUnitBody = 0;
    float sightMoveThreshold = 30.0f;
    uint32_t sightGradeFlag = 0;
    // Day or night, mirrored by the play screen: units see by their day
    // sight (stat 14) by day and their night sight (stat 15) by night.
    uint32_t day = 1;
    uint32_t dayChanged = 0;
    // The sight grid of the loaded map (null without one).
    CSightGrid* sightGrid = nullptr;
    int32_t effectMode = 0;
    // Set by the play screen when each drawn object gets its own light: the
    // quadtree's RenderVisible runs it before the object's Render.
    void (*objectLightHook)(CSceneObject& object, platform::CGfxDevice& device) = nullptr;
    // What the map says of kills and distance fog; the play screen reads them.
    float killPointFactor = 1.0f;
    uint32_t fogOn = 0;
    float fogStart = 400.0f, fogEnd = 600.0f;
    uint32_t fogColor = 0xFF0000FFu;
    // Fog of war on, and the sight layer of the local viewer.
    uint32_t fogOfWar = 1;
    int32_t sightLayer = 0;
    // 1: the damage of team 1 scales with the number of players.
    int32_t damageScaling = 0;
    // Random events rolled in the match; the last one's item id.
    int32_t eventCounter = 0;
    // The world's footstep sound and footprint effect (null without them):
    // the map's, given by the match's composition.
    CSoundEffect* footstepSound = nullptr;
    CResource* footprintEffect = nullptr;
    // The map's triggers: lords switched off, the first id of the next
    // spawned group, and the two world flags conditions 7 and 8 test.
    uint32_t lordsOff = 0;
    uint32_t spawnCounter = kSpawnIdBase;
    uint32_t worldFlagA = 0;
    uint32_t worldFlagB = 0;
    // The match's rules: 0 the ranked match (bounties, first kill, shares of a
    // leaver), 1 and 2 special matches; the world stands still once it ended.
    int32_t matchKind = 0;
    uint32_t worldFrozen = 0;

private:
    void GrowTables();
    // The classes of the world's objects, skills, effects and items.
    void RegisterWorldClasses();
    // Sizes a pool for a class (a pool only grows, and only while empty).
    static bool SizePool(CObjectPool& pool, size_t elementBytes);
    void AddCircle(CWorldObject& object, float radius);

    IMatchServices* m_services = nullptr;
    std::pmr::unsynchronized_pool_resource m_objectEntries;
    CWorldObjectList m_objects{&m_objectEntries};
    std::vector<CWorldObject*> m_objectTable;
    // Objects unregistered while the update walks the list wait here.
    bool m_updating = false;
    std::vector<CWorldObject*> m_pendingDestroy;
    CObjectPool m_pools[POOL_COUNT];
    ObjectFactory m_factories[4] = {};
    SkillFactory m_skillFactories[9] = {};
    EffectFactory m_effectFactories[24] = {};
    std::vector<CSkillInstance*> m_skillInstances;
    std::vector<CInventoryItem*> m_inventoryItems;
    int32_t m_liveSkills = 0;
    int32_t m_liveEffects = 0;
    int32_t m_liveItems = 0;
    std::vector<CGameDataRecord*> m_playerRecords[kPlayerSlots];
    platform::Vec3 m_candidates[25];
};

