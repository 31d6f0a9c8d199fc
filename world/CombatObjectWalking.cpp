// How a combat object walks: a path from the path finder, searched with the
// unit off the grid, and steps along it that give way to the units standing
// on the grid.
//
// Where a blocker is met: every step a walking unit that blocks the grid
// takes is first tested against the spatial tree. A living unit that stands
// on the grid (it holds its footprint there: it is not walking itself) and
// whose body the step would enter, coming nearer to it, blocks the step; the
// unit's own target (what a chase walks up to) never does. Walkers do not
// block each other: each is off the grid while it walks, and a crowd of them
// would otherwise wedge in every gap.
//
// What a blocked walk does: the blocker is put first in the walk's list of
// blockers, and the unit steps to the side around it: the direction to it
// turned a quarter toward the side the way lies on, one frame's walk long,
// tested against the tree and the terrain like any step. When there is no
// room to the side, or the unit has gone half way round the same blocker,
// the blocker is forgotten and the path is searched again with the cells
// under every listed blocker (the forgotten one with them) taken as
// occupied for that one search. While blockers stay on the list, every
// search of the walk keeps clear of their cells; once they have all died,
// gone, or walked off, the unit searches a plain path again. A point of the
// path that a standing unit covers is as near as the walk gets to it.
//
// Everything here runs on every machine from the same state, in the order
// of ids and of the tree's lists, and draws no random number.
#include <algorithm>
#include <cmath>

#include "engine/render/WalkGridView.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/PathFinder.h"
#include "world/SpatialTree.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {

// A chasing unit searches its moving target's path again at most this often.
constexpr float kChasePathPeriod = 0.15f;
// A walk whose way stays shut searches for another at most this often.
constexpr float kBlockedSearchPeriod = 0.5f;
constexpr float kPi = 3.14159265f;

struct StepProbe {
    Vec3 from, to;
    int32_t targetId;
};

}  // namespace

int32_t CCombatObject::s_pathRequests = 0;

float CCombatObject::WalkSpeed() { return std::clamp(GetStat(STAT_MOVE_SPEED), 0.0f, 80.0f); }

void CCombatObject::StandOnGrid() {
    // Without a grid there is nothing to mark, and the mark would be lost.
    if (!(flags & WO_BLOCKS_GRID) || !alive || (flags & SO_GRID_MARKED)) return;
    // The footprint is taken from the box where the unit stands now.
    RebuildTransform();
    OccupyGrid(1);
}

void CCombatObject::ForgetWalk() {
    pathIndex = -1;
    path.clear();
    blockers.Clear();
    aroundId = -1;
    aroundWalked = 0;
}

void CCombatObject::SearchPath(const Vec3& goal, const std::vector<CPathFinder::CellRect>* taken) {
    path.clear();
    pathGoal = goal;
    pathTimer = 0;
    if (flags & WO_BLOCKS_GRID) {
        // Its own footprint is no obstacle to its search; it stands on the
        // grid again where the walk ends.
        VacateGrid(1);
        ++s_pathRequests;
        const int found = taken && !taken->empty() ? Services().PathFinder().FindPathAround(position, goal, *taken, path)
                                                   : Services().PathFinder().FindPath(position, goal, path);
        if (!found) {
            // No way around what stands there: the way around the terrain,
            // which ends at a wall rather than crossing it (and at a unit
            // rather than through it: the steps give way).
            path.clear();
            if (!Services().PathFinder().FindGraphPath(position, goal, path)) path.clear();
        }
    }
    if (path.empty()) path.push_back(goal);
    pathIndex = 0;
}

std::vector<CPathFinder::CellRect> CCombatObject::BlockerCells() const {
    std::vector<CPathFinder::CellRect> cells;
    CWorldObjectManager& m = Services().World();
    const CWalkGrid& grid = Services().PathFinder().walkGrid();
    for (int32_t blockerId : blockers.Ids()) {
        const CWorldObject* b = m.GetObjectById(blockerId);
        if (!b) continue;
        // The cells under its body, whatever its footprint box says.
        const float r = b->bounds.ScaledHalfDepth();
        cells.push_back({grid.ToCell(b->position.x - r), grid.ToCell(b->position.z - r),
                         grid.ToCell(b->position.x + r), grid.ToCell(b->position.z + r)});
    }
    return cells;
}

CWorldObject* CCombatObject::BlockerOfStep(const Vec3& from, const Vec3& to) {
    // A stride longer than the body could carry the unit over one standing
    // between its ends: such a step is looked at at points no further apart
    // than the body is wide. Most strides are shorter, and looked at once.
    const float width = 2 * bounds.ScaledHalfDepth();
    const float stride = DistanceXZ(from, to);
    const int points = width > 0 && stride > width ? static_cast<int>(std::min(std::ceil(stride / width), 16.0f)) : 1;
    for (int i = 1; i < points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points);
        const Vec3 at{from.x + (to.x - from.x) * t, to.y, from.z + (to.z - from.z) * t};
        if (CWorldObject* b = BlockerAt(from, at)) return b;
    }
    return BlockerAt(from, to);
}

CWorldObject* CCombatObject::BlockerAt(const Vec3& from, const Vec3& to) {
    // A unit standing on the grid holds the cell under its centre, which
    // lies within the two bodies of the step's end: with no such cell
    // occupied there, the tree need not be asked (most steps of a march).
    const CWalkGrid& grid = Services().PathFinder().walkGrid();
    const float reach = bounds.ScaledHalfDepth() + Services().World().largestUnitBody;
    const int32_t x0 = std::max(grid.ToCell(to.x - reach), 0), x1 = std::min(grid.ToCell(to.x + reach), grid.width() - 1);
    const int32_t z0 = std::max(grid.ToCell(to.z - reach), 0), z1 = std::min(grid.ToCell(to.z + reach), grid.height() - 1);
    bool occupied = false;
    for (int32_t z = z0; z <= z1 && !occupied; ++z)
        for (int32_t x = x0; x <= x1 && !occupied; ++x) occupied = (grid.Cell(x, z) & CELL_OCCUPIED) != 0;
    if (!occupied) return nullptr;
    StepProbe probe{from, to, order.targetId};
    SpatialFilter filter;
    filter.self = this;
    filter.x = to.x;
    filter.z = to.z;
    // The tree's own test takes the other's body: with this one's as the
    // circle, what it finds is a body the two would share.
    filter.radius = bounds.ScaledHalfDepth();
    filter.aliveOnly = 1;
    filter.keep = [](CWorldObject& o, void* context) {
        const auto& p = *static_cast<const StepProbe*>(context);
        // A unit already inside another's body may walk out of it.
        return o.id != p.targetId && CWalkBlockers::Stands(o) &&
               DistanceXZ(p.to, o.position) < DistanceXZ(p.from, o.position);
    };
    filter.keepContext = &probe;
    return Services().Tree().QueryNearest(filter, to);
}

bool CCombatObject::StepAround(const Vec3& point, float elapsed, float turnTime) {
    CWorldObject* b = Services().World().GetObjectById(blockers.First());
    if (!b) return false;
    const float step = elapsed * WalkSpeed();
    if (b->id != aroundId) {
        aroundId = b->id;
        aroundWalked = 0;
    }
    if (aroundWalked + step > kPi * (bounds.ScaledHalfDepth() + b->bounds.ScaledHalfDepth())) return false;
    float tx = b->position.x - position.x, tz = b->position.z - position.z;
    const float d = std::sqrt(tx * tx + tz * tz);
    if (d > 0) {
        tx /= d;
        tz /= d;
    } else {
        tx = 1;
        tz = 0;
    }
    // Left of the blocker when the way lies there or straight behind it.
    const float wx = point.x - position.x, wz = point.z - position.z;
    const float side = tx * wz - tz * wx < 0 ? -1.0f : 1.0f;
    const Vec3 next{position.x - tz * side * step, position.y, position.z + tx * side * step};
    const CWalkGrid& grid = Services().PathFinder().walkGrid();
    const int32_t cx = grid.ToCell(next.x), cz = grid.ToCell(next.z);
    if (!grid.Contains(cx, cz) || !grid.IsTerrainFree(cx, cz) || BlockerOfStep(position, next)) return false;
    aroundWalked += step;
    StepToward(next, elapsed, WalkSpeed(), turnTime, 0);
    return true;
}

bool CCombatObject::WalkStep(const Vec3 point, float elapsed, float turnTime) {
    const float speed = WalkSpeed();
    // A unit that does not block the grid walks straight through, and so
    // does one in a world without a path finder.
    if (!(flags & WO_BLOCKS_GRID) || speed <= 0) return StepToward(point, elapsed, speed, turnTime, 0);
    const float dx = point.x - position.x, dz = point.z - position.z;
    const float dist = std::sqrt(dx * dx + dz * dz);
    const float reach = elapsed * speed;
    const Vec3 next = dist > reach ? Vec3{position.x + dx / dist * reach, position.y, position.z + dz / dist * reach}
                                   : Vec3{point.x, position.y, point.z};
    CWorldObject* blocker = BlockerOfStep(position, next);
    if (!blocker) return StepToward(point, elapsed, speed, turnTime, 0);
    blockers.Meet(blocker->id);
    if (DistanceXZ(point, blocker->position) < bounds.ScaledHalfDepth() + blocker->bounds.ScaledHalfDepth()) {
        StepToward(point, elapsed, 0, turnTime, 1);
        return true;
    }
    if (StepAround(point, elapsed, turnTime)) return false;
    // It waits where it stands until it may search again.
    if (pathTimer < kBlockedSearchPeriod) return false;
    const std::vector<CPathFinder::CellRect> taken = BlockerCells();
    blockers.ForgetFirst();
    aroundId = -1;
    SearchPath(pathGoal, &taken);
    return false;
}

bool CCombatObject::WalkTo(const Vec3& goal, float elapsed, float turnTime, bool chasing) {
    pathTimer += elapsed;
    // The last blocker gone, the walk needs to keep clear of nothing.
    if (!blockers.Empty() && blockers.DropGone(Services().World()) && blockers.Empty()) pathIndex = -1;
    const bool moved = DistanceXZ(goal, pathGoal) > 0.5f;
    const bool stale = pathIndex < 0 || (chasing && moved && pathTimer >= kChasePathPeriod) ||
                       (pathIndex >= static_cast<int32_t>(path.size()) && moved);
    if (stale) {
        const std::vector<CPathFinder::CellRect> taken = BlockerCells();
        SearchPath(goal, &taken);
    }
    if (pathIndex < static_cast<int32_t>(path.size())) PlayWalk();
    if (pathIndex < static_cast<int32_t>(path.size()) &&
        WalkStep(path[static_cast<size_t>(pathIndex)], elapsed, turnTime))
        ++pathIndex;
    if (pathIndex < static_cast<int32_t>(path.size())) return false;
    blockers.Clear();
    aroundId = -1;
    StandOnGrid();
    return true;
}
