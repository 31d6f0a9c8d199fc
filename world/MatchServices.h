// The services of one match as the code that runs inside it reaches them: the
// map with its parts, the command manager, the shots in flight, the object
// lookup of the link effects and the generator the match's rules draw from. The match implements it; the world's
// manager holds it for the match, and every object, skill, effect and item
// of the world reaches it through the manager that made it, so that two
// matches in one process never reach each other's services.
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
class IObjectLookup;
namespace platform {
class CCrtRandom;
}

class IMatchServices {
public:
    virtual CZEMMap& Map() const = 0;
    virtual CGameCommandManager& Commands() const = 0;
    virtual CProjectileManager& Shots() = 0;
    virtual IObjectLookup& Lookup() = 0;
    // The match's own random sequence: every roll of its rules and every
    // particle its world's effects emit while it steps.
    virtual platform::CCrtRandom& Random() = 0;

    // The parts of the map.
    CWorldObjectManager& World() const;
    CSpatialTree& Tree() const;
    CTerrainEngine& Terrain() const;
    CPathFinder& PathFinder() const;
    CWalkGridView& WalkGrid() const;
    CMapAreaSet& Areas() const;
    CMapScenario& Scenario() const;
    CMapWater& Water() const;

protected:
    ~IMatchServices() = default;
};

// Says which part of the world reached for its match's services with no
// match behind it, then stops the program: a fault to find where it
// happens, never a case to step around quietly.
[[noreturn]] void NoMatchServices(const char* reader);
