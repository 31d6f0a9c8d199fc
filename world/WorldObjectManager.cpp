/*
 * Owns a match's world objects, skill instances, unit effects, inventory items and order records.
 * Each is built by a registered factory in storage taken from one of the manager's pools, and that
 * storage goes back to the same pool when it is destroyed. Objects enter play through
 * RegisterObject, which gives them an id in the id table and a place in the object list and hands
 * them to the spatial tree, the terrain sets and the walk grid. UnregisterObject undoes those
 * steps, but during Update's walk over the list it only defers the list removal and the
 * destruction until the walk ends. Around that core sit the queries the game asks of the world:
 * range searches with target filters and failure codes, sight circles kept on the sight grid, free
 * spawn points tested on the walk grid, local authority, team colours, damage scaling and the
 * applying of item use.
 */
#include "world/WorldObjectManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/Random.h"
#include "engine/effects/EffectManager.h"
#include "engine/render/WalkGridView.h"
#include "platform/CrtRandom.h"
#include "world/MatchServices.h"
#include "world/MatchServices.h"
#include "world/GameDataRecord.h"
#include "world/SightGrid.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/Building.h"
#include "world/CombatData.h"
#include "world/Decoration.h"
#include "world/EffectRecord.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/ItemObject.h"
#include "world/OrderRecord.h"
#include "world/SkillInstance.h"
#include "world/SkillKinds.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/UnitEffectKinds.h"
#include "world/WorldObject.h"

using platform::Vec3;

namespace {

// Condition bits of a target mask tested on the object's state flags, and their codes.
struct MaskCode {
    // A single condition bit, which must be set both in the caller's mask and in the object's
    // flags.
    uint32_t bit;
    // The code returned when that bit matches.
    int32_t code;
};
// Tested against state flags with the B mask in GetTargetFailure. Only the first match counts, so
// the order of the entries matters.
constexpr MaskCode kStateCodes[] = {{0x100000, 17},  {0x200000, 18},   {0x1000000, 19},
                                    {0x2000000, 20}, {0x40000000, 21}, {0x80000000, 22}};
// Tested against unit flags with the A mask in GetTargetFailure, and only when the state table
// found nothing. Entries are in test order, not code order: bit 0x2 gives 9 only when none of the
// nine entries before it matches.
constexpr MaskCode kUnitCodes[] = {{0x10, 0},         {0x100, 1},     {0x200, 2},      {0x400, 3},     {0x800, 4},
                                   {0x1000, 5},       {0x20, 6},      {0x40, 7},       {0x80, 8},      {0x2, 9},
                                   {0x20000000, 36},  {0x80000, 10},  {0x100000, 11},  {0x8, 12},      {0x400000, 30},
                                   {0x1000000, 31},   {0x800000, 32}, {0x2000, 33},    {0x4000, 34},   {0x8000, 35}};
// Tested against unit flags in GetAttackFailure, and only when the target is not untargetable.
constexpr MaskCode kAttackCodes[] = {{0x100000, 38},  {0x8, 39},    {0x400000, 40}, {0x1000000, 41},
                                     {0x800000, 42},  {0x2000, 43}, {0x4000, 44},   {0x8000, 45}};

// Walks the table in order and returns the code of the first bit set in both mask and flags, or -1
// when there is none. E.g. with kStateCodes, mask 0x300000 and flags 0x200000: 0x100000 fails on
// the flags, 0x200000 matches, giving 18.
int32_t FirstCode(const MaskCode* begin, const MaskCode* end, uint32_t mask, uint32_t objectFlags) {
    for (const MaskCode* c = begin; c != end; ++c)
        if ((mask & c->bit) && (objectFlags & c->bit)) return c->code;
    return -1;
}

// The offsets of a formation's steps 1..11, in units of 1.5 x radius (x, z).
constexpr float kFormation[12][2] = {{0, 0},  {-1, 1}, {0, 1},   {1, 1},   {1, 0},   {-1, 0},
                                     {-1, -1}, {0, -1}, {1, -1}, {-1, -2}, {0, -2}, {1, -2}};

// The two rings around the centre, in units of 3 x radius (x, z).
constexpr float kRings[25][2] = {{0, 0},   {1, 0},   {0, 1},   {-1, 0},  {0, -1},  {1, -1},  {1, 1},
                                 {-1, 1},  {-1, -1}, {-2, 2},  {-1, 2},  {0, 2},   {1, 2},   {2, 2},
                                 {-2, 1},  {2, 1},   {-2, 0},  {2, 0},   {-2, -1}, {2, -1},  {-2, -2},
                                 {-1, -2}, {0, -2},  {1, -2},  {2, -2}};
// Entries 0..8 are the centre and the inner ring of eight; entries 9..24 are the sixteen places of
// the outer ring.
constexpr int kRing2First = 9;

// An element of a pool made by its class's constructor; null without storage or class.
template <class T>
T* ConstructIn(CObjectPool* pools, int32_t pool, T* (*factory)(void*)) {
    // A pool index outside the manager's pools, or a missing factory, gives null before any
    // storage is taken.
    if (pool < 0 || pool >= POOL_COUNT || !factory) return nullptr;
    void* storage = pools[pool].Alloc();
    if (!storage) return nullptr;
    T* made = factory(storage);
    // If the factory fails, the storage goes straight back, so the slot is not lost from the pool.
    if (!made) pools[pool].Free(storage);
    return made;
}

// Destroys an element and gives its storage back to the pool it came from.
template <class T>
void DestroyIn(CObjectPool* pools, T* element) {
    // The pool is read before the destructor runs, because the field belongs to the element being
    // destroyed.
    const int32_t pool = element->poolKind;
    element->~T();
    // Only storage from a known pool is freed here; DestroyObject handles objects outside the
    // pools itself.
    if (pool >= 0 && pool < POOL_COUNT) pools[pool].Free(element);
}

}  // namespace

// Every world-side reader of the match services funnels through here, so a manager without
// services is reported through NoMatchServices with the manager named.
IMatchServices& CWorldObjectManager::Services() const {
    if (!m_services) NoMatchServices("the world object manager");
    return *m_services;
}

namespace {
// Lets owned elements reach the services through their manager pointer. When that pointer is null,
// as for an element made outside the world, the report uses the reader's own wording.
IMatchServices& ServicesThrough(const CWorldObjectManager* manager, const char* reader) {
    if (!manager) NoMatchServices(reader);
    return manager->Services();
}
}  // namespace

IMatchServices& CWorldObject::Services() const { return ServicesThrough(manager, "a world object made outside the world"); }

// An object made outside the world stands on no ground and marks no grid.
void CWorldObject::PlaceOnGround() {
    // An object is set on the terrain only when it is flagged SO_PLACED and belongs to a manager;
    // any other object keeps its position.
    if ((flags & SO_PLACED) && manager) Services().Terrain().PlaceOnGround(this);
}

// Null for an object with no manager, so its footprints have no grid to mark.
CWalkGridView* CWorldObject::FootprintGrid() const { return manager ? &Services().WalkGrid() : nullptr; }
// Unlike FootprintGrid, this does not return null for an object with no manager; it goes through
// Services, which reports the missing manager.
platform::CCrtRandom& CWorldObject::ParticleRandom() { return Services().Random(); }
IMatchServices& CSkillInstance::Services() const { return ServicesThrough(manager, "a skill made outside the world"); }
IMatchServices& CUnitEffect::Services() const { return ServicesThrough(manager, "an effect made outside the world"); }
IMatchServices& CInventoryItem::Services() const { return ServicesThrough(manager, "an item made outside the world"); }

// The order of the steps matters. The pools get their first block counts before
// RegisterWorldClasses sizes them, and ownerTeam is filled before anything reads it.
CWorldObjectManager::CWorldObjectManager() {
    for (int32_t i = 0; i < POOL_COUNT; ++i) m_pools[i].SetBlockCount(kPoolFirstBlock[i]);
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        // Slots are named with 1-based numbers. Slot 0 becomes "P1", its uncontrolled counterpart
        // at kPlayerSlots + 0 becomes "NPC1", and the team slot at 24 + 0 becomes "T1".
        std::string n = std::to_string(i + 1);
        ownerNames[i] = {"P" + n, "플레이어 " + n};
        ownerNames[kPlayerSlots + i] = {"NPC" + n, "비컨트롤 플레이어 " + n};
        ownerNames[24 + i] = {"T" + n, "팀 유닛 " + n};
    }
    ownerNames[kOwnerFriendlyNeutral] = {"우호NPC", "우호적 중립"};
    ownerNames[kOwnerHostileNeutral] = {"적대NPC", "적대적 중립"};
    ResetTeams();
    // Gives the id, name and owner tables their first entries, capped at kIdLimit.
    GrowTables();
    // With radius 0, all 25 candidates sit on the centre until a real radius is set.
    BuildSpawnCandidates(0);
    RegisterWorldClasses();
}

// Placement-constructs T in storage the pool has already handed out, so the pool, not the heap,
// owns the memory.
template <class T>
static CWorldObject* MakeObject(void* storage) {
    return new (storage) T;
}

// Each SetObjectFactory call also resizes the object type's pool to the class's size.
void CWorldObjectManager::RegisterWorldClasses() {
    SetObjectFactory(0, &MakeObject<CUnit>, sizeof(CUnit));
    SetObjectFactory(1, &MakeObject<CBuilding>, sizeof(CBuilding));
    SetObjectFactory(2, &MakeObject<CDecoration>, sizeof(CDecoration));
    SetObjectFactory(3, &MakeObject<CItemObject>, sizeof(CItemObject));
    // The kinds' own classes replace these bases as they arrive.
    for (int32_t kind = 0; kind < 9; ++kind)
        SetSkillFactory(kind, [](void* p) { return new (p) CSkillInstance; }, sizeof(CSkillInstance));
    // Runs after the base factories, so the kinds' own registrations replace them. Each
    // replacement is accepted only if its pool can be sized for the larger class.
    RegisterSkillKinds(*this);
    for (int32_t kind = 0; kind < 24; ++kind)
        SetEffectFactory(kind, [](void* p) { return new (p) CUnitEffect; }, sizeof(CUnitEffect));
    // As with skills, the base effect factories are in place first, so any kind the registration
    // leaves alone still gets a plain CUnitEffect.
    RegisterUnitEffectKinds(*this);
    // Inventory items and order records have no factory table. Their pools are only sized here, so
    // that the placement news in CreateInventoryItem and NewOrderRecord fit.
    SizePool(m_pools[POOL_INVENTORY_ITEM], sizeof(CInventoryItem));
    SizePool(m_pools[POOL_ORDER_RECORD], sizeof(COrderRecord));
}

// The record is given its pool pointer after construction, so whatever releases it can reach the
// pool from the record itself.
COrderRecord* CWorldObjectManager::NewOrderRecord() {
    CObjectPool& pool = m_pools[POOL_ORDER_RECORD];
    void* storage = pool.Alloc();
    // Null when the pool hands out no storage; nothing is constructed then.
    if (!storage) return nullptr;
    auto* r = new (storage) COrderRecord;
    r->pool = &pool;
    return r;
}

// Returns true when the pool already fits elements of this size, or when it was empty and could be
// enlarged. A smaller request never shrinks a pool.
bool CWorldObjectManager::SizePool(CObjectPool& pool, size_t elementBytes) {
    if (pool.ElementSize() >= elementBytes) return true;
    // A pool in use keeps its size: its elements live in the blocks.
    if (pool.LiveCount() > 0) return false;
    pool.SetElementSize(elementBytes);
    pool.Grow();
    return true;
}

// A kind with no pool, a null factory, or a pool that is in use and too small leaves the previous
// factory in place.
void CWorldObjectManager::SetSkillFactory(int32_t kind, SkillFactory factory, size_t elementBytes) {
    int32_t pool = SkillPool(kind);
    if (pool >= 0 && factory && SizePool(m_pools[pool], elementBytes)) m_skillFactories[kind] = factory;
}

void CWorldObjectManager::SetEffectFactory(int32_t kind, EffectFactory factory, size_t elementBytes) {
    int32_t pool = EffectPool(kind);
    if (pool >= 0 && factory && SizePool(m_pools[pool], elementBytes)) m_effectFactories[kind] = factory;
}

// Clear destroys the objects while the pools still hold their storage; only after that are the
// pools emptied.
CWorldObjectManager::~CWorldObjectManager() {
    Clear();
    for (CObjectPool& pool : m_pools) pool.Clear();
}

// Unlike SizePool, this resizes the pool whenever its element size differs from the class's,
// whether smaller or larger. A type with no pool stores no factory.
void CWorldObjectManager::SetObjectFactory(int32_t type, ObjectFactory factory, size_t elementBytes) {
    int32_t kind = ObjectTypePool(type);
    if (kind < 0) return;
    m_factories[type] = factory;
    CObjectPool& pool = m_pools[kind];
    if (pool.ElementSize() != elementBytes) {
        pool.SetElementSize(elementBytes);
        pool.Grow();
    }
}

void CWorldObjectManager::GrowTables() {
    // Grows by kTableStep but never past kIdLimit; when fewer ids than a step remain, only those
    // are added. All three tables stay the same length, so one id indexes each of them.
    size_t size = std::min<size_t>(m_objectTable.size() + kTableStep, kIdLimit);
    m_objectTable.resize(size, nullptr);
    objectNames.resize(size);
    objectOwners.resize(size, -1);
}

void CWorldObjectManager::Clear() {
    // The list is moved out first, so the walk runs over a list that nothing else edits. The new
    // list draws its entries from the same pool resource.
    CWorldObjectList objects(&m_objectEntries);
    objects.swap(m_objects);
    for (CWorldObject* o : objects) {
        // The table slot is cleared only while it still points at this object, since another
        // object may have taken the id.
        if (o->id >= 0 && static_cast<size_t>(o->id) < m_objectTable.size() && m_objectTable[o->id] == o)
            m_objectTable[o->id] = nullptr;
        Services().Tree().Remove(o);
        Services().Terrain().RemoveFromObjectSets(o);
        o->terrainHandles[0] = o->terrainHandles[1] = nullptr;
        RemoveSight(*o);
        // Objects already unregistered are skipped here. They are destroyed either from
        // m_pendingDestroy just below or earlier in UnregisterObject, so none is destroyed twice.
        if (!o->unregistered) DestroyObject(o);
    }
    for (CWorldObject* o : m_pendingDestroy) DestroyObject(o);
    m_pendingDestroy.clear();
    // Only the index vectors are emptied here; Clear does not free the skill instances and items
    // they pointed to.
    m_skillInstances.clear();
    m_inventoryItems.clear();
    std::fill(m_objectTable.begin(), m_objectTable.end(), nullptr);
    std::fill(objectNames.begin(), objectNames.end(), std::string());
    std::fill(objectOwners.begin(), objectOwners.end(), -1);
    ResetTeams();
    gameClock = 0;
    // Automatic ids restart at kFirstId, which leaves the ids below it to explicit requests.
    nextId = kFirstId;
}

void CWorldObjectManager::ResetTeams() {
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        // The first kSlotsPerTeam player slots form team 0 and the rest form team 1. Each
        // uncontrolled slot shares its player's team, while each team slot at 24 + i is team i.
        ownerTeam[i] = i < kSlotsPerTeam ? 0 : 1;
        ownerTeam[kPlayerSlots + i] = ownerTeam[i];
        ownerTeam[24 + i] = i;
    }
    ownerTeam[kOwnerFriendlyNeutral] = kTeamFriendlyNeutral;
    ownerTeam[kOwnerHostileNeutral] = kTeamHostileNeutral;
}

void CWorldObjectManager::SetLocalSlot(int32_t slot) {
    if (slot < 0 || slot >= kOwnerCount) return;
    localSlot = slot;
    // localTeam is copied from the current ownerTeam, so the teams must be set before the local
    // slot.
    localTeam = ownerTeam[slot];
    std::fill(std::begin(teamInPlay), std::end(teamInPlay), false);
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (ownerTeam[i] >= 0 && ownerTeam[i] < 14) teamInPlay[ownerTeam[i]] = true;
    // Team 1 is marked in play whatever the slots hold.
    teamInPlay[1] = true;
}

uint32_t CWorldObjectManager::GetTeamColor(int32_t team) const {
    // Neutral teams are opaque grey. Of the rest, only the local team is green and every other
    // team is red.
    if (team == kTeamFriendlyNeutral || team == kTeamHostileNeutral) return 0xFF333333u;
    return team == localTeam ? 0xFF00FF00u : 0xFFFF0000u;
}

// The object is made but not registered: it has no id and stands in no table, tree or grid until
// RegisterObject runs.
CWorldObject* CWorldObjectManager::CreateObject(int32_t type) {
    int32_t kind = ObjectTypePool(type);
    // A type with no pool, or with a pool but no factory, gives null.
    CWorldObject* object = kind < 0 ? nullptr : ConstructIn(m_pools, kind, m_factories[type]);
    if (!object) return nullptr;
    object->poolKind = kind;
    object->manager = this;
    // A unit's first footstep comes at a pace drawn as it is made, from its
    // match's generator; a world with no match behind it (a map being
    // written) belongs to no match's sequence and draws from the machine's.
    if (auto* unit = dynamic_cast<CUnit*>(object))
        unit->footstepDistance =
            static_cast<float>(RandomRange(m_services ? m_services->Random() : platform::MachineRandom(), 10, 40));
    // The combat object's current and queued order lists are both tied to this manager.
    if (auto* combat = dynamic_cast<CCombatObject*>(object)) {
        combat->currentOrders.SetWorld(this);
        combat->queuedOrders.SetWorld(this);
    }
    return object;
}

// Does not unregister. Callers take the object out of the table, list, tree and grids first, as
// Clear and UnregisterObject do.
void CWorldObjectManager::DestroyObject(CWorldObject* object) {
    if (!object) return;
    // The effects end while the object is still whole: their end steps may ask it.
    object->RemoveAllEffects();
    // An object built outside the pools is deleted as a heap object; any other is destroyed in
    // place and its storage goes back to its pool.
    if (object->poolKind < 0 || object->poolKind >= POOL_COUNT) {
        delete object;
        return;
    }
    DestroyIn(m_pools, object);
}

// Returns 1 on success, or when the object already holds the id. Returns 0 for a null object, for
// an explicit id at or past kIdLimit, or when no id is free.
int CWorldObjectManager::RegisterObject(CWorldObject* object, int32_t id, int addToTree, int addToTerrain) {
    if (!object) return 0;
    if (id < 0) {
        if (nextId >= kIdLimit) {
            // Past the limit: the first free id from 100 up.
            auto first = m_objectTable.begin() + kFirstId;
            // Searches from kFirstId. E.g. with ids 100 and 101 taken and 102 free, the object
            // gets 102.
            auto it = std::find(first, m_objectTable.end(), nullptr);
            if (it == m_objectTable.end()) return 0;
            id = static_cast<int32_t>(it - m_objectTable.begin());
        } else {
            // Grows the tables by one step when nextId has reached their end.
            if (static_cast<size_t>(nextId) >= m_objectTable.size()) GrowTables();
            id = nextId++;
        }
    } else {
        if (id >= kIdLimit) return 0;
        // An explicit id pushes nextId past itself, so the next automatic id is above it.
        if (nextId <= id) nextId = id + 1;
        while (static_cast<size_t>(id) >= m_objectTable.size()) GrowTables();
    }
    CWorldObject* holder = m_objectTable[id];
    // Registering an object again at its own id changes nothing.
    if (holder == object) return 1;
    // Another object holding this id is unregistered first, which also destroys it unless the
    // update walk is running.
    if (holder) UnregisterObject(holder);
    object->id = id;
    object->unregistered = 0;
    m_objectTable[id] = object;
    // Appending keeps registration order, which is the order Update walks in.
    m_objects.push_back(object);
    if (addToTree) Services().Tree().Insert(object);
    Services().Terrain().AddToObjectSets(object, addToTerrain);
    // Marks the object's footprint on the walk grid; VacateGrid in UnregisterObject removes it.
    object->OccupyGrid(1);
    MeasureBody(*object);
    // Name and owner are copied by id and stay readable after the object leaves, until Clear runs
    // or the id is registered again.
    objectNames[id] = object->name;
    objectOwners[id] = object->owner;
    return 1;
}

// The unregistered flag makes a second call return at once.
void CWorldObjectManager::UnregisterObject(CWorldObject* object) {
    if (!object || object->unregistered) return;
    if (object->id >= 0 && static_cast<size_t>(object->id) < m_objectTable.size() &&
        m_objectTable[object->id] == object)
        m_objectTable[object->id] = nullptr;
    Services().Tree().Remove(object);
    Services().Terrain().RemoveFromObjectSets(object);
    object->terrainHandles[0] = object->terrainHandles[1] = nullptr;
    object->VacateGrid(1);
    RemoveSight(*object);
    object->unregistered = 1;
    // Erasing from m_objects now would break Update's range-for over that list. The object
    // therefore stays in the list, flagged, and Update erases and destroys it once the walk is
    // over.
    if (m_updating) {
        // The walk holds the list: the entry goes when the walk has ended.
        m_pendingDestroy.push_back(object);
        return;
    }
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it != m_objects.end()) m_objects.erase(it);
    DestroyObject(object);
}

void CWorldObjectManager::MeasureBody(const CWorldObject& object) {
    // largestUnitBody only ever grows; a large unit leaving does not lower it.
    if (object.IsUnit()) largestUnitBody = std::max(largestUnitBody, object.bounds.ScaledHalfDepth());
}

CWorldObject* CWorldObjectManager::GetObjectById(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_objectTable.size()) return nullptr;
    return m_objectTable[id];
}

void CWorldObjectManager::Update(float elapsed, IWorldGround* ground) {
    // Water depth is measured before the walk, so each object's update sees this frame's value. It
    // is skipped when effectMode is 2.
    if (ground && effectMode != 2) ApplyWaterDepth(*ground);
    gameClock += elapsed;
    m_updating = true;
    // Objects registered during the walk are appended and updated this frame too.
    for (CWorldObject* o : m_objects) {
        // Objects unregistered earlier in this walk are still in the list and are skipped.
        if (o->unregistered) continue;
        // An update returning 0 ends the object. During the walk, unregistering only queues it for
        // destruction.
        if (o->Update(elapsed) == 0)
            UnregisterObject(o);
        else
            MeasureBody(*o);
    }
    m_updating = false;
    // Footprints stand where they were left until they have faded.
    g_pEffectManager->UpdateStandingEffects(this, elapsed, Services().Random());
    if (m_pendingDestroy.empty()) return;
    // The flagged entries are dropped from the list before their objects are destroyed, so the
    // list never holds freed pointers.
    m_objects.remove_if([](CWorldObject* o) { return o->unregistered != 0; });
    std::vector<CWorldObject*> pending;
    // The pending vector is emptied before any destruction runs.
    pending.swap(m_pendingDestroy);
    for (CWorldObject* o : pending) DestroyObject(o);
}

void CWorldObjectManager::QueryRange(const Vec3& centre, float radius, uint32_t excludeFlagsA, uint32_t excludeFlagsB,
                                     CWorldObject* self, std::vector<CWorldObject*>& out) const {
    // out is cleared first, so it holds only this query's result. The tree returns a circle on the
    // x-z plane, which PassesFilter then thins.
    out.clear();
    SpatialFilter filter;
    filter.x = centre.x;
    filter.z = centre.z;
    filter.radius = radius;
    Services().Tree().QueryRange(filter, out, false);
    std::erase_if(out, [&](CWorldObject* o) { return !PassesFilter(*o, excludeFlagsA, excludeFlagsB, self); });
}

// The bit must be the same in both places, because PassesFilter uses it both as a state-flag
// exclusion and as a request to test IsUntargetable.
static_assert(static_cast<uint32_t>(CWorldObjectManager::FILTER_NO_UNTARGETABLE) == STATE_UNTARGETABLE);

// Returns 1 to keep the object. excludeA is tested on unit flags and excludeB on state flags, and
// some excludeB bits also act as options. When FILTER_AS_UNIT or FILTER_AS_BUILDING is asked, only
// objects marked as one of them pass, and an object marked as both counts only as a unit. E.g.
// FILTER_AS_BUILDING alone on an object with both marks gives 0.
int CWorldObjectManager::PassesFilter(CWorldObject& o, uint32_t excludeA, uint32_t excludeB,
                                      CWorldObject* self) const {
    if ((o.unitFlags & excludeA) || (o.stateFlags & excludeB)) return 0;
    if ((excludeB & FILTER_NO_UNTARGETABLE) && o.IsUntargetable()) return 0;
    if ((excludeB & FILTER_NOT_SELF) && &o == self) return 0;
    // The team tests need a querier; without one, both pass.
    if (self) {
        if ((excludeB & FILTER_OWN_TEAM_ONLY) && o.team != self->team) return 0;
        if ((excludeB & FILTER_NO_ALLIES) && &o != self && o.team == self->team) return 0;
    }
    if (!(excludeB & (FILTER_AS_UNIT | FILTER_AS_BUILDING))) return 1;
    if ((excludeB & FILTER_AS_UNIT) && (o.stateFlags & STATE_AS_UNIT)) return 1;
    if ((excludeB & FILTER_AS_BUILDING) && (o.stateFlags & STATE_AS_BUILDING) && !(o.stateFlags & STATE_AS_UNIT))
        return 1;
    return 0;
}

// Returns the code of the first failing check, or -1 when the object passes them all. Note that
// flagsB comes before flagsA in this signature, unlike in PassesFilter.
int32_t CWorldObjectManager::GetTargetFailure(CWorldObject& o, uint32_t flagsB, uint32_t flagsA,
                                              CWorldObject* self) const {
    if ((flagsB & FILTER_NOT_SELF) && &o == self) return 13;
    if (self && (flagsB & FILTER_OWN_TEAM_ONLY) && o.team != self->team) return 14;
    if (self && (flagsB & FILTER_NO_ALLIES) && o.team == self->team && &o != self) return 15;
    bool wantsHp = (flagsB & FILTER_WOUNDED) != 0, wantsMana = (flagsB & FILTER_MANA_SHORT) != 0;
    // A wounded or mana-short request fails only on a full bar. When both are asked, the object
    // fails only if both bars are full.
    bool fullHp = o.hitPoints == o.GetStat(STAT_MAX_HP), fullMana = o.mana == o.GetStat(STAT_MAX_MANA);
    if (wantsHp && !wantsMana && fullHp) return 27;
    if (wantsMana && !wantsHp && fullMana) return 28;
    if (wantsHp && wantsMana && fullHp && fullMana) return 29;
    if ((flagsB & FILTER_NO_UNTARGETABLE) && o.IsUntargetable()) return 16;
    // State codes are tried before unit codes, so an object failing both reports the state code.
    int32_t code = FirstCode(std::begin(kStateCodes), std::end(kStateCodes), flagsB, o.stateFlags);
    if (code >= 0) return code;
    return FirstCode(std::begin(kUnitCodes), std::end(kUnitCodes), flagsA, o.unitFlags);
}

// Returns 0 when the object cannot be attacked at all, leaving code untouched. Otherwise returns
// 1, with code set to the reason the attack fails, or -1 when there is none.
int CWorldObjectManager::GetAttackFailure(CWorldObject& o, uint32_t /*flagsB*/, uint32_t flagsA, CWorldObject* self,
                                          int32_t* code) const {
    if (&o == self || (self && o.team == self->team) || o.deadFlag || !o.alive || (o.unitFlags & UF_NEVER_ATTACKED))
        return 0;
    // Being untargetable takes precedence over every entry of the attack table.
    int32_t c = o.IsUntargetable() ? 37 : FirstCode(std::begin(kAttackCodes), std::end(kAttackCodes), flagsA, o.unitFlags);
    if (code) *code = c;
    return 1;
}

// Decides whether this machine runs the object. Replays and withdrawn authority never do, and
// offline play or non-network modes always do. Online, the host runs non-combat objects, neutral
// and team-slot objects, and uncontrolled slots whose player is absent. A player runs its own
// units and its own uncontrolled slot, except when observing.
bool CWorldObjectManager::HasLocalAuthority(const CWorldObject& o) const {
    if (gameMode == GameMode::Replay || authorityWithdrawn) return false;
    if (!online) return true;
    if (gameMode != GameMode::Online && gameMode != GameMode::Observer) return true;
    if (!o.IsCombatObject() || o.owner >= 24) return host != 0;
    if (o.owner >= kPlayerSlots) {
        int32_t slot = o.owner - kPlayerSlots;
        if (slot == localSlot && gameMode != GameMode::Observer) return true;
        bool present = slotOccupied[slot] && !slotGone[slot];
        return present ? false : host != 0;
    }
    return o.owner == localSlot && gameMode != GameMode::Observer;
}

// Grades 0, 1 and 2 let the sight circle follow the object after moves of 30, 20 and 10 units, and
// grades 1 and 2 turn smooth fading on. Any other grade changes nothing.
void CWorldObjectManager::SetSightGrade(int32_t grade) {
    switch (grade) {
        case 0: sightMoveThreshold = 30.0f, sightGradeFlag = 0; break;
        case 1: sightMoveThreshold = 20.0f, sightGradeFlag = 1; break;
        case 2: sightMoveThreshold = 10.0f, sightGradeFlag = 1; break;
        default: return;
    }
    if (sightGrid) sightGrid->SetSmoothFade(sightGradeFlag);
}

// The old circle comes off at the position and radius it was added with, and the new one goes on
// at the current position. Both are remembered for the next removal. Without a grid, only the
// remembered values change.
void CWorldObjectManager::AddCircle(CWorldObject& o, float radius) {
    if (sightGrid && o.sight.added) sightGrid->RemoveSight(&o.sight, o.sightPosition, o.sightRadius, o.team, 0);
    if (sightGrid) sightGrid->AddSight(&o.sight, o.position, radius, o.team, CSightGrid::MODE_LINE_OF_SIGHT);
    o.sightRadius = radius;
    o.sightPosition = o.position;
}

void CWorldObjectManager::UpdateSight(CWorldObject& o, float radius, float elapsed) {
    // Only objects on player teams keep sight circles.
    if (o.team < 0 || o.team >= kPlayerSlots) return;
    // A radius below 1 takes the sight away altogether.
    if (radius < 1.0f) {
        if (sightGrid && o.sight.added) sightGrid->RemoveSight(&o.sight, o.sightPosition, o.sightRadius, o.team, 0);
        o.sightRadius = 0;
        o.sightMoving = 0;
        o.sightPosition = o.position;
        return;
    }
    float dx = o.position.x - o.sightPosition.x, dz = o.position.z - o.sightPosition.z;
    // An unchanged radius is redrawn only after the object has moved more than sightMoveThreshold
    // on the x-z plane. E.g. with threshold 20, a move of (12, 16) is exactly 20 and keeps the old
    // circle.
    if (radius == o.sightRadius && std::sqrt(dx * dx + dz * dz) <= sightMoveThreshold) return;
    if (radius == o.sightRadius) {
        AddCircle(o, radius);
        return;
    }
    // A new target radius restarts the easing towards it.
    if (!o.sightMoving || o.sightTarget != radius) {
        o.sightMoving = 1;
        o.sightTarget = radius;
    }
    float remaining = std::fabs(radius - o.sightRadius);
    // The step is elapsed x 100, truncated, at least 1 and no more than the distance left. E.g.
    // going from 10 towards 40 with elapsed 0.05 grows the radius by 5 to 15; with elapsed 0.5 it
    // jumps the whole 30.
    float step = std::min(std::max(std::trunc(elapsed * 100.0f), 1.0f), remaining);
    AddCircle(o, radius > o.sightRadius ? o.sightRadius + step : o.sightRadius - step);
    if (o.sightRadius == radius) o.sightMoving = 0;
}

// Sets the circle at once, with no movement threshold and no easing.
void CWorldObjectManager::StampSight(CWorldObject& o, float radius) {
    if (o.team < 0 || o.team >= kPlayerSlots) return;
    AddCircle(o, radius);
}

// Puts a disc on the object's second sight record for a team that need not be the object's own.
// Any previous stamp comes off first, so only one stands.
void CWorldObjectManager::StampOnce(CWorldObject& o, int32_t team, float radius) {
    if (team < 0 || team >= kPlayerSlots || !sightGrid) return;
    RemoveStamp(o);
    sightGrid->AddSight(&o.stamp, o.position, radius, team, CSightGrid::MODE_DISC);
}

// Removal uses the values stored in the record, not the object's current ones.
void CWorldObjectManager::RemoveStamp(CWorldObject& o) {
    if (sightGrid && o.stamp.added)
        sightGrid->RemoveSight(&o.stamp, o.stamp.position, o.stamp.range, o.stamp.layer, o.stamp.mode);
}

// Clear and UnregisterObject call this, so an object that leaves the world takes both its circle
// and its stamp with it.
void CWorldObjectManager::RemoveSight(CWorldObject& o) {
    if (sightGrid && o.sight.added)
        sightGrid->RemoveSight(&o.sight, o.sight.position, o.sight.range, o.sight.layer, o.sight.mode);
    RemoveStamp(o);
    o.sightRadius = 0;
    o.sightMoving = 0;
}

// Moves point by the current step's offset and advances step, wrapping after 11; an out-of-range
// step counts as 0. The offsets add up across calls. E.g. step 3 with radius 2 moves the point by
// (3, 3) and sets step to 4.
void CWorldObjectManager::StepFormationPoint(Vec3* point, int32_t* step, float radius) const {
    if (!point || !step) return;
    int32_t s = *step >= 0 && *step < 12 ? *step : 0;
    float d = 1.5f * radius;
    point->x += kFormation[s][0] * d;
    point->z += kFormation[s][1] * d;
    *step = s == 11 ? 0 : s + 1;
}

// Candidates are offsets from a centre, rebuilt for each radius. E.g. radius 2 spaces them 6
// apart, so entry 10, (-1, 2), becomes (-6, 0, 12).
void CWorldObjectManager::BuildSpawnCandidates(float radius) {
    float s = 3.0f * radius;
    for (int i = 0; i < 25; ++i) m_candidates[i] = {kRings[i][0] * s, 0, kRings[i][1] * s};
}

// Fills out with up to wanted free points and returns how many were found. Any remaining entries
// are set to position itself, so out must have room for wanted points.
int CWorldObjectManager::FindFreeSpawnPoint(const Vec3& position, float size, int32_t wanted, Vec3* out,
                                            SpotOrder shuffle) const {
    if (!out || wanted <= 0) return 0;
    Vec3 order[25];
    std::copy(std::begin(m_candidates), std::end(m_candidates), order);
    // Ring 2 in random order: each place swapped with one drawn from the ring.
    // From the point, the draws come from a generator seeded with its bits.
    uint32_t seed = FloatBits(position.x) * 0x9E3779B1u ^ FloatBits(position.z) * 0x85EBCA77u;
    // SpotOrder::Drawn takes its numbers from the match's generator. Any other order steps a
    // linear congruential sequence from the seed, so the same point always gives the same order.
    auto draw = [&]() -> uint32_t {
        if (shuffle == SpotOrder::Drawn) return static_cast<uint32_t>(Services().Random().Next());
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // Only the outer ring is shuffled; the centre and the inner ring keep their order and are
    // tried first.
    for (int i = kRing2First; i < 25; ++i) std::swap(order[i], order[kRing2First + draw() % (25 - kRing2First)]);
    int32_t found = 0;
    auto tryPoint = [&](const Vec3& p) {
        // Points are kept in the order they are tried; once wanted are found, further tries add
        // nothing.
        if (found < wanted && IsAreaFree(p, size)) out[found++] = p;
    };
    for (const Vec3& offset : order) tryPoint(position + offset);
    // If the rings are not enough, the edges of a square of side 6 x 1.5 x size around the point
    // are walked in seven steps each: the +z and -x edges first, then the -z and +x edges.
    float t = 1.5f * size;
    for (int k = 0; k <= 6 && found < wanted; ++k) {
        float step = static_cast<float>(k) * t;
        tryPoint({position.x - 3 * t + step, position.y, position.z + 3 * t});
        tryPoint({position.x - 3 * t, position.y, position.z + 3 * t - step});
    }
    for (int k = 0; k <= 6 && found < wanted; ++k) {
        float step = static_cast<float>(k) * t;
        tryPoint({position.x - 3 * t + step, position.y, position.z - 3 * t});
        tryPoint({position.x + 3 * t, position.y, position.z + 3 * t - step});
    }
    int32_t result = found;
    while (found < wanted) out[found++] = position;
    return result;
}

// Tests the walk-grid cells under a square of side size centred on the point. Any cell with one of
// its low 28 bits set makes the area taken, and so does any cell outside the grid. E.g. with
// cellSize 32, x 100 and size 40, the square covers columns floor(80/32) = 2 to floor(120/32) = 3.
bool CWorldObjectManager::IsAreaFree(const Vec3& position, float size) const {
    const CWalkGridView* grid = &Services().WalkGrid();
    // A grid with no cells, or without a positive cell size, treats every area as taken.
    if (!grid->cells || !(grid->cellSize > 0)) return false;
    float half = size * 0.5f;
    float fx0 = std::floor((position.x - half) / grid->cellSize), fx1 = std::floor((position.x + half) / grid->cellSize);
    float fz0 = std::floor((position.z - half) / grid->cellSize), fz1 = std::floor((position.z + half) / grid->cellSize);
    // Bounds are checked on the floored floats before casting, so a point far off the map cannot
    // produce a wrapped index.
    if (!(fx0 >= 0 && fz0 >= 0 && fx1 < static_cast<float>(grid->width) && fz1 < static_cast<float>(grid->height)))
        return false;
    for (int32_t z = static_cast<int32_t>(fz0); z <= static_cast<int32_t>(fz1); ++z)
        for (int32_t x = static_cast<int32_t>(fx0); x <= static_cast<int32_t>(fx1); ++x)
            if (grid->cells[static_cast<size_t>(z) * static_cast<size_t>(grid->width) + static_cast<size_t>(x)] &
                0x0FFFFFFFu)
                return false;
    return true;
}

void CWorldObjectManager::AddPlayerRecord(int32_t slot, CGameDataRecord* record) {
    // Records for slots outside the player slots, and null records, are ignored.
    if (slot >= 0 && slot < kPlayerSlots && record) m_playerRecords[slot].push_back(record);
}

// Stops at the first record whose Link fails and returns 0; the records after it are left
// unlinked.
int CWorldObjectManager::LinkPlayerRecords() {
    for (auto& list : m_playerRecords)
        for (CGameDataRecord* r : list)
            if (!r->Link()) return 0;
    return 1;
}

// Only releases the records' resources and forgets them; the records themselves are not deleted
// here.
void CWorldObjectManager::ReleasePlayerRecords() {
    for (auto& list : m_playerRecords) {
        for (CGameDataRecord* r : list) r->ReleaseResources();
        list.clear();
    }
}

// An observer counts no players. Team -1 counts every occupied slot whose player has not left.
int32_t CWorldObjectManager::CountActivePlayers(int32_t team) const {
    if (gameMode == GameMode::Observer) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (slotOccupied[i] && !slotGone[i] && (team == -1 || ownerTeam[i] == team)) ++n;
    return n;
}

// Scales amount by 0.4 + 0.05 per active player, unless every slot is active or amount is not
// positive. E.g. 100 with 4 players becomes 60. A count of -1 counts the players now.
float CWorldObjectManager::GetTeamDamageScale(float amount, int32_t count) const {
    int32_t n = count == -1 ? CountActivePlayers(-1) : count;
    if (n >= kPlayerSlots || !(amount > 0)) return amount;
    return amount * (static_cast<float>(n) * 0.05f + 0.4f);
}

void CWorldObjectManager::ApplyWaterDepth(IWorldGround& ground) {
    for (CWorldObject* o : m_objects) {
        // Only fighters on the ground are measured.
        if (!(o->unitFlags & UF_FIGHTER) || (o->unitFlags & UF_FLYING)) continue;
        float water = ground.GetWaterHeight(o->position);
        float height = ground.GetHeightAt(o->position);
        if (ground.IsWaterAt(o->position) && height <= water) {
            // enteredWater is set on the frame an object goes into water and is never cleared
            // here.
            if (!o->inWater) o->enteredWater = 1;
            o->inWater = 1;
            o->waterDepth = water - height;
        } else {
            o->inWater = 0;
            o->waterDepth = 0;
        }
    }
}

// The record's kind chooses both the pool and the factory. A record that is not a skill record, or
// a kind with no pool, gives null. id and index are the instance's slot in m_skillInstances, which
// only grows, so ids are not reused before Clear.
CSkillInstance* CWorldObjectManager::CreateSkillInstance(CGameDataRecord* skillRecord) {
    auto* r = dynamic_cast<CSkillRecord*>(skillRecord);
    if (!r) return nullptr;
    int32_t kind = SkillPool(static_cast<int32_t>(r->kind));
    CSkillInstance* s = kind < 0 ? nullptr : ConstructIn(m_pools, kind, m_skillFactories[r->kind]);
    if (!s) return nullptr;
    s->poolKind = kind;
    s->manager = this;
    s->record = r;
    s->index = s->id = static_cast<int32_t>(m_skillInstances.size());
    m_skillInstances.push_back(s);
    ++m_liveSkills;
    return s;
}

// The slot is nulled only while it still holds this instance, so GetSkillInstance gives null for a
// freed one.
void CWorldObjectManager::FreeSkillInstance(CSkillInstance* s) {
    if (!s) return;
    if (s->id >= 0 && static_cast<size_t>(s->id) < m_skillInstances.size() && m_skillInstances[s->id] == s)
        m_skillInstances[s->id] = nullptr;
    DestroyIn(m_pools, s);
    --m_liveSkills;
}

CSkillInstance* CWorldObjectManager::GetSkillInstance(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_skillInstances.size()) return nullptr;
    return m_skillInstances[index];
}

// Unlike skills, effects are kept in no list here; only the live count tracks them.
CUnitEffect* CWorldObjectManager::CreateUnitEffect(CGameDataRecord* effectRecord) {
    auto* r = dynamic_cast<CEffectRecord*>(effectRecord);
    if (!r) return nullptr;
    int32_t kind = EffectPool(static_cast<int32_t>(r->kind));
    CUnitEffect* e = kind < 0 ? nullptr : ConstructIn(m_pools, kind, m_effectFactories[r->kind]);
    if (!e) return nullptr;
    e->poolKind = kind;
    e->manager = this;
    e->record = r;
    ++m_liveEffects;
    return e;
}

void CWorldObjectManager::FreeUnitEffect(CUnitEffect* e) {
    if (!e) return;
    DestroyIn(m_pools, e);
    --m_liveEffects;
}

// With a record, the id and charges come from the record unless an id is given. With no record but
// an id, the item is made from id and charges alone. A record of another type, or neither a record
// nor an id, gives null.
CInventoryItem* CWorldObjectManager::CreateInventoryItem(CGameDataRecord* itemRecord, uint32_t id, int32_t charges) {
    auto* r = dynamic_cast<CItemData*>(itemRecord);
    if (!r && (itemRecord || !id)) return nullptr;
    CInventoryItem* item =
        ConstructIn<CInventoryItem>(m_pools, POOL_INVENTORY_ITEM, [](void* p) { return new (p) CInventoryItem; });
    if (!item) return nullptr;
    item->poolKind = POOL_INVENTORY_ITEM;
    item->manager = this;
    item->index = static_cast<int32_t>(m_inventoryItems.size());
    m_inventoryItems.push_back(item);
    ++m_liveItems;
    item->recordId = id ? id : r->id;
    item->charges = id || !r ? charges : r->StackSize();
    item->SetRecord(r);
    return item;
}

void CWorldObjectManager::FreeInventoryItem(CInventoryItem* item) {
    if (!item) return;
    if (item->index >= 0 && static_cast<size_t>(item->index) < m_inventoryItems.size() &&
        m_inventoryItems[item->index] == item)
        m_inventoryItems[item->index] = nullptr;
    DestroyIn(m_pools, item);
    --m_liveItems;
}

// Bonuses arrive as float bit patterns, and zero entries are skipped. Mode 1 adds to the fraction,
// any other mode adds to addB, and add 0 takes the same bonus back off. Each changed stat is
// recalculated at once.
void CWorldObjectManager::ApplyStatBonus(CUnit* unit, const StatBlock& bonuses, const StatBlock& modes, int add) {
    if (!unit) return;
    for (int32_t i = 0; i < kStatCount; ++i) {
        float bonus = BitsFloat(bonuses[static_cast<size_t>(i)]);
        if (bonus == 0.0f) continue;
        if (!add) bonus = -bonus;
        if (modes[static_cast<size_t>(i)] == 1)
            unit->stats.fraction[i] += bonus;
        else
            unit->stats.addB[i] += bonus;
        unit->RecalcStats(i);
    }
}

// Like ApplyStatBonus, but it always adds, and always to addA.
void CWorldObjectManager::AddStats(CUnit* unit, const StatBlock& values) {
    if (!unit) return;
    for (int32_t i = 0; i < kStatCount; ++i) {
        float value = BitsFloat(values[static_cast<size_t>(i)]);
        if (value == 0.0f) continue;
        unit->stats.addA[i] += value;
        unit->RecalcStats(i);
    }
}

// Makes, owns and initialises an object but does not register it. Any kind other than 0 moves a
// player owner to that player's uncontrolled slot; e.g. owner 2 with kind 3 becomes kPlayerSlots +
// 2. With no source, the owner is the hostile neutral.
CWorldObject* CWorldObjectManager::SpawnObject(int32_t kind, CWorldObject* source, int32_t type,
                                               CGameDataRecord* record, const Vec3& position, int32_t level,
                                               float yaw, float scale) {
    CWorldObject* o = CreateObject(type);
    if (!o) return nullptr;
    int32_t owner = source ? source->owner : kOwnerHostileNeutral;
    if (kind != 0 && owner >= 0 && owner < kPlayerSlots) owner += kPlayerSlots;
    o->SetOwner(owner);
    // A failed initialisation destroys the still-unregistered object outright.
    if (!o->InitFromRecord(position, record, level, yaw, scale)) {
        DestroyObject(o);
        return nullptr;
    }
    auto* c = o->IsCombatObject() ? static_cast<CCombatObject*>(o) : nullptr;
    if (!c) return o;
    const bool unitSource = source && source->IsUnit();
    // Kinds 5 and 6 tie the new object to a unit source as its leader and count a reference on the
    // source.
    auto makeMaster = [&] {
        if (!unitSource) return;
        c->leader = source;
        c->leaderId = source->id;
        ++source->refCount;
    };
    switch (kind) {
        case 2:
            c->summonFlags |= 0x8000;
            c->stateFlags |= STATE_SUMMONED;
            break;
        case 3:
            c->summonFlags |= 0x10000;
            c->currentOrders.Add(OrderKind::Idle, OrderSubKind::HoldPosition, position, -1, -1, false);
            c->stateFlags |= STATE_SUMMONED;
            break;
        case 5:
            c->summonFlags |= 0x100000;
            c->currentOrders.Add(OrderKind::Idle, OrderSubKind::HoldPosition, position, -1, -1, false);
            c->stateFlags |= STATE_SUMMONED;
            c->unitFlags |= UF_UNMARKED;
            makeMaster();
            break;
        case 6:
            c->summonFlags |= 0x200000;
            if (c->stateFlags & STATE_UNTARGETABLE) c->unitFlags |= UF_UNMARKED;
            makeMaster();
            break;
        default:
            break;
    }
    // Every combat spawn ends with a revive order at its position, whatever its kind.
    c->SetOrder(OrderKind::Revive, OrderSubKind::Default, position, -1, -1);
    return o;
}

// Returns 1 for a record of another kind, which is skipped after its flags are read. Returns 0 on
// a read failure or an unknown type.
int CWorldObjectManager::LoadMapObject(CFileStream& stream, int flag) {
    uint32_t kindFlags = 0;
    if (!stream.Serialize(kindFlags)) return 0;
    if (kindFlags != WO_WORLD_OBJECT) return 1;
    int32_t type = -1;
    if (!stream.Serialize(type)) return 0;
    CWorldObject* o = CreateObject(type);
    if (!o) {
        ErrorReport().SetError(ERR_DATA, "Wrong object type %d - %s", type, stream.path());
        return 0;
    }
    o->objectType = type;
    if (o->LoadFromMap(stream, flag)) return 1;
    // LoadFromMap may have registered the object before failing. If so it is unregistered, which
    // also destroys it outside Update; otherwise it is destroyed directly.
    if (!o->unregistered && GetObjectById(o->id) == o)
        UnregisterObject(o);
    else
        DestroyObject(o);
    return 0;
}

void CWorldObjectManager::ApplyItemUse(int32_t owner, int32_t unitId, int32_t slot, int sendCommand) {
    // Applies a use of the item in a unit's slot. With sendCommand set, the use is also sent as a
    // command.
    if (slot < 0 || slot >= CUnit::kInventorySlots || unitId < 0) return;
    CWorldObject* o = GetObjectById(unitId);
    if (!o || !o->IsUnit()) return;
    auto* unit = static_cast<CUnit*>(o);
    CInventoryItem* item = unit->Item(slot);
    if (!item) return;
    // The local player's own use ran when it was sent.
    if (sendCommand != 1 && owner == localSlot && gameMode != GameMode::Replay) return;
    CItemData* record = item->record;
    // Group, record id and use skill are read first because the item may be freed below, and the
    // cooldown loop still needs them.
    const uint32_t group = CUnit::CooldownGroup(*item);
    const uint32_t recordId = item->recordId;
    CSkillInstance* use = item->useSkill;
    // A consumable loses a charge, and without a use skill its statsA are added at once. At zero
    // charges it leaves the inventory: it is freed, or kept as an item in use when a skill still
    // runs it.
    if (record && record->IsConsumable()) {
        --item->charges;
        if (!use) AddStats(unit, record->statsA);
        if (item->charges <= 0) {
            unit->RemoveInventoryItem(slot);
            if (!use)
                FreeInventoryItem(item);
            else
                unit->AddItemInUse(item);
        }
    }
    if (sendCommand)
        Services().Commands().Build(UseItemView{.unitId = unitId,
                                                .ownerSlot = static_cast<uint8_t>(owner),
                                                .inventorySlot = static_cast<uint8_t>(slot)},
                                    1);
    if (use) {
        // Restarts this skill's cooldown and that of every other item that shares its cooldown
        // group, names this item among its linked items, or is named among this item's.
        use->RestartCooldown();
        auto names = [](const CItemData* r, uint32_t key) {
            return r && std::any_of(r->linkedItems.begin(), r->linkedItems.end(),
                                    [&](const RecordKey& k) { return k.key == key; });
        };
        for (int32_t s = 0; s < CUnit::kInventorySlots; ++s) {
            CInventoryItem* other = unit->Item(s);
            if (!other || !other->useSkill || other->useSkill == use) continue;
            if (CUnit::CooldownGroup(*other) == group || names(record, other->recordId) ||
                names(other->record, recordId))
                other->useSkill->RestartCooldown();
        }
    }
    // Effects attach in the record's slot whenever the record has an effect resource, consumable
    // or not.
    if (record && record->effectResource)
        g_pEffectManager->AttachEffectsToUnit(unit, record->EffectSlot(), record->effectResource, nullptr, nullptr);
}

// The target takes the attack with 0. With an area range above 0, the other alive combat objects
// in range that pass the shooter's filters are collected in struck and each takes the attack with
// 4.
void CWorldObjectManager::CollectShotTargets(const Vec3& at, CWorldObject& target, CWorldObject& shooter,
                                             std::vector<CWorldObject*>& struck) {
    struck.clear();
    target.ReceiveAttack(&shooter, 0);
    auto* data = shooter.IsCombatObject() ? static_cast<CCombatObject&>(shooter).CombatRecord() : nullptr;
    const float radius = data ? data->ShotAreaRange() : 0.0f;
    if (!(radius > 0)) return;
    QueryRange(at, radius, data->TargetFilterA(), data->TargetFilterB(), &shooter, struck);
    // The shots in flight stand in the same tree; a splash on the map's
    // trees or on items lying about would take them from the map.
    std::erase_if(struck, [&](CWorldObject* o) { return o == &target || !o->alive || !o->IsCombatObject(); });
    for (CWorldObject* o : struck) o->ReceiveAttack(&shooter, 4);
}
