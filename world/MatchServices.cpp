/*
 * Reaches each part of a match's map through Map(), so every accessor returns the same map object
 * that Map() does.
 */
#include "world/MatchServices.h"

#include <cstdio>
#include <cstdlib>

#include "world/PathFinder.h"
#include "world/WalkGrid.h"
#include "world/ZEMMap.h"

CWorldObjectManager& IMatchServices::World() const { return Map().objects; }
CSpatialTree& IMatchServices::Tree() const { return Map().tree; }
CTerrainEngine& IMatchServices::Terrain() const { return Map().terrain; }
CPathFinder& IMatchServices::PathFinder() const { return Map().terrain.PathFinder(); }
CWalkGridView& IMatchServices::WalkGrid() const { return *Map().terrain.PathFinder().walkGrid().view(); }
CMapAreaSet& IMatchServices::Areas() const { return Map().areas; }
CMapScenario& IMatchServices::Scenario() const { return Map().scenario; }
CMapWater& IMatchServices::Water() const { return Map().water; }

// Writes to stderr and flushes before aborting, so the message is not lost in a buffer.
void NoMatchServices(const char* reader) {
    std::fprintf(stderr, "QOR: %s reached for its match's services with no match behind it\n", reader);
    std::fflush(stderr);
    std::abort();
}
