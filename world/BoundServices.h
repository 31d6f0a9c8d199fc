// The services of the match being played, as the code that runs inside it
// reads them. CMatch::Bind points the globals below at its own services for
// as long as it is bound, and every reader goes through these accessors,
// which stop the program when no match is bound: code that runs a match's
// world with no match behind it is a fault to find where it happens, never a
// case to step around quietly.
#pragma once

class CGameCommandManager;
class CMapAreaSet;
class CMapScenario;
class CMapWater;
class CPathFinder;
class CProjectileManager;
class CSpatialTree;
class CTerrainEngine;
class CWalkGridView;
class CWorldObjectManager;
class CZEMMap;

extern CZEMMap* g_pZEMMap;
extern CWorldObjectManager* g_pWorldObjectManager;
extern CSpatialTree* g_pSpatialTree;
extern CTerrainEngine* g_pTerrainEngine;
extern CPathFinder* g_pPathFinder;
extern CWalkGridView* g_pWalkGridView;
extern CMapAreaSet* g_pMapAreaSet;
extern CMapScenario* g_pMapScenario;
extern CMapWater* g_pMapWater;
extern CGameCommandManager* g_pGameCommandManager;
extern CProjectileManager* g_pProjectileManager;

// Says which service was read with no match bound, then stops the program.
[[noreturn]] void NoMatchBound(const char* service);

template <class T>
T& BoundService(T* service, const char* name) {
    if (!service) NoMatchBound(name);
    return *service;
}

inline CZEMMap& BoundMap() { return BoundService(g_pZEMMap, "the map"); }
inline CWorldObjectManager& BoundWorld() { return BoundService(g_pWorldObjectManager, "the world object manager"); }
inline CSpatialTree& BoundTree() { return BoundService(g_pSpatialTree, "the spatial tree"); }
inline CTerrainEngine& BoundTerrain() { return BoundService(g_pTerrainEngine, "the terrain"); }
inline CPathFinder& BoundPathFinder() { return BoundService(g_pPathFinder, "the path finder"); }
inline CWalkGridView& BoundWalkGrid() { return BoundService(g_pWalkGridView, "the walk grid"); }
inline CMapAreaSet& BoundAreas() { return BoundService(g_pMapAreaSet, "the map's areas"); }
inline CMapScenario& BoundScenario() { return BoundService(g_pMapScenario, "the map's scenario"); }
inline CMapWater& BoundWater() { return BoundService(g_pMapWater, "the map's water"); }
inline CGameCommandManager& BoundCommands() { return BoundService(g_pGameCommandManager, "the command manager"); }
inline CProjectileManager& BoundShots() { return BoundService(g_pProjectileManager, "the shots in flight"); }
