/*
 * Finds a path of walkable cells on a CWalkGrid with an A* search, using unit step costs and a
 * Manhattan estimate, and turns it into world points. FindPath handles the cheap cases first: the
 * same cell, a walled-in start, an unwalkable goal, a clear straight line, different regions, or a
 * goal known to be closed off. After that, Expand puts neighbours into the grid's open node array
 * and Pop moves the lowest-f open node into the closed array, until the goal cell is opened.
 * Per-cell state lives in m_cellState and is invalidated all at once by bumping m_stamp, while a
 * segment tree over open slots, with a one-entry cache in front, yields the lowest f. Failed
 * searches remember the goal's walled pocket, and Init must bind a grid before FindPath runs.
 */
#include "world/GridSearch.h"

#include <algorithm>
#include <cstdlib>

#include "world/PathThinning.h"
#include "world/WalkGrid.h"

namespace {

// The expansion order decides which of equal candidates is found first.
constexpr int32_t kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// This is the h estimate. Example: for goal (3,3) and cell (0,1) it gives 2 + 3 = 5.
int32_t Manhattan(const PathPoint& goal, int32_t x, int32_t z) {
    return std::abs(goal.cellZ - z) + std::abs(goal.cellX - x);
}

}  // namespace

// Leaves are stored from index kTreeLeaves upward and internal nodes below, with index 0 unused.
// Every node starts at kNoKey, meaning no candidate.
CGridSearch::CGridSearch() {
    m_freeSlots.reserve(50);
    m_tree.assign(2 * kTreeLeaves, kNoKey);
}

// Cell states are sized to the grid, and FindPath refuses to run if the grid's cell count later
// differs. Pockets remembered for the previous grid are dropped.
void CGridSearch::Init(CWalkGrid* grid) {
    m_grid = grid;
    m_cellState.assign(grid ? static_cast<size_t>(grid->cellCount()) : 0, CellState());
    m_stamp = 0;
    m_pockets.clear();
}

// Looks for a pocket remembered for this exact goal cell. If any of its wall cells has become
// walkable, the pocket is stale: it is erased and the search runs.
bool CGridSearch::GoalClosedOff() {
    const CWalkGrid& grid = *m_grid;
    const int32_t width = grid.width();
    for (auto it = m_pockets.begin(); it != m_pockets.end(); ++it) {
        if (it->goalX != m_goal.cellX || it->goalZ != m_goal.cellZ) continue;
        for (int32_t wall : it->walls)
            if (grid.IsWalkable(wall % width, wall / width)) {
                m_pockets.erase(it);
                return false;
            }
        // A start in the pocket or beside it may step in: that one searches.
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = m_start.cellX + dx, z = m_start.cellZ + dz;
                if (grid.Contains(x, z) && std::binary_search(it->cells.begin(), it->cells.end(), z * width + x))
                    return false;
            }
        // Every wall still blocks and the start is neither inside nor next to the pocket, so the
        // goal is unreachable.
        return true;
    }
    return false;
}

// Flood-fills the walkable area around the goal over eight neighbours, collecting its cells and
// the unwalkable cells that border it. Past kPocketCells cells, the fill stops and nothing is
// stored.
void CGridSearch::RememberPocket() {
    const CWalkGrid& grid = *m_grid;
    if (!grid.IsWalkable(m_goal.cellX, m_goal.cellZ)) return;
    // The search's states are spent: a stamp of their own marks the cells seen.
    if (++m_stamp == 0) {
        // The stamp has wrapped to 0, so old stamps could match new ones: every state is reset and
        // counting restarts at 1.
        std::fill(m_cellState.begin(), m_cellState.end(), CellState());
        m_stamp = 1;
    }
    const int32_t width = grid.width();
    Pocket pocket;
    pocket.goalX = m_goal.cellX;
    pocket.goalZ = m_goal.cellZ;
    std::vector<int32_t> pending = {m_goal.cellZ * width + m_goal.cellX};
    m_cellState[static_cast<size_t>(pending[0])].stamp = m_stamp;
    while (!pending.empty()) {
        const int32_t cell = pending.back();
        pending.pop_back();
        pocket.cells.push_back(cell);
        if (pocket.cells.size() > kPocketCells) return;  // open ground, or a pocket too large to keep
        for (const auto& offset : kNeighbours) {
            const int32_t x = cell % width + offset[0], z = cell / width + offset[1];
            if (!grid.Contains(x, z)) continue;
            const int32_t next = z * width + x;
            CellState& state = m_cellState[static_cast<size_t>(next)];
            if (state.stamp == m_stamp) continue;
            state.stamp = m_stamp;
            state.slot = 0;
            if (grid.IsWalkable(x, z))
                pending.push_back(next);
            else
                pocket.walls.push_back(next);
        }
    }
    // The cells are sorted so GoalClosedOff can binary_search them.
    std::sort(pocket.cells.begin(), pocket.cells.end());
    std::sort(pocket.walls.begin(), pocket.walls.end());
    // Only one pocket is kept per goal cell, so an older one for the same goal is replaced. When
    // kPockets are already held, the oldest goes first.
    std::erase_if(m_pockets, [&](const Pocket& p) { return p.goalX == pocket.goalX && p.goalZ == pocket.goalZ; });
    if (m_pockets.size() == kPockets) m_pockets.erase(m_pockets.begin());
    m_pockets.push_back(std::move(pocket));
}

int32_t CGridSearch::closedCount() const { return m_grid ? m_grid->search().closedCount : 0; }

// Returns null when the cell has no state from the current stamp, meaning it was neither opened
// nor closed in this search.
CGridSearch::CellState* CGridSearch::State(int32_t x, int32_t z) {
    CellState& s = m_cellState[static_cast<size_t>(z) * static_cast<size_t>(m_grid->width()) + static_cast<size_t>(x)];
    return s.stamp == m_stamp ? &s : nullptr;
}

// The key packs f above the slot, which sits in the low 13 bits, so the smallest key means the
// lowest f, then the lowest slot. Example: f 7 and slot 3 give 7·8192 + 3 = 57347. A negative f
// clears the leaf, and the loop then rebuilds each ancestor up to root 1.
void CGridSearch::TreeSet(int32_t slot, int32_t f) {
    // Taken-out slots (f 9999) never win the scan; neither does anything above.
    uint32_t key = (f >= 0 && f < PathNode::kTakenOut) ? (static_cast<uint32_t>(f) << 13) | static_cast<uint32_t>(slot)
                                                       : kNoKey;
    size_t i = static_cast<size_t>(slot) + kTreeLeaves;
    m_tree[i] = key;
    for (i >>= 1; i >= 1; i >>= 1) m_tree[i] = std::min(m_tree[2 * i], m_tree[2 * i + 1]);
}

// Returns the minimum over leaves [0, end) with a bottom-up, half-open range walk. It gives kNoKey
// when the range holds no candidate; end 0 returns at once.
uint32_t CGridSearch::TreeMin(int32_t end) const {
    uint32_t best = kNoKey;
    size_t lo = kTreeLeaves, hi = static_cast<size_t>(end) + kTreeLeaves;
    while (lo < hi) {
        if (lo & 1) best = std::min(best, m_tree[lo++]);
        if (hi & 1) best = std::min(best, m_tree[--hi]);
        lo >>= 1;
        hi >>= 1;
    }
    return best;
}

// Keeps the cached best current as nodes are opened or improved. A lower f wins; an equal f wins
// unless the cached best already has a lower slot, which matches the tree's ordering.
void CGridSearch::Offer(int32_t slot, int32_t f) {
    if (f < m_bestF || (f == m_bestF && !(m_hasBest && m_bestIndex < slot))) {
        m_bestIndex = slot;
        m_bestF = f;
        m_hasBest = 1;
    }
}

// Takes the cached best if one is set, or else asks the tree over the open slots in use. The node
// is copied into the next closed slot, its leaf is cleared, its slot is freed and its cell is
// marked closed. Returns the closed index, or -1 when nothing is open.
int32_t CGridSearch::Pop() {
    SearchRecord& rec = m_grid->search();
    const bool cacheValid = m_hasBest != 0;
    if (!cacheValid) {
        m_bestF = PathNode::kTakenOut;
        m_bestIndex = -1;
        uint32_t best = TreeMin(rec.openCount);
        if (best != kNoKey) {
            m_bestIndex = static_cast<int32_t>(best & 0x1FFF);
            m_bestF = static_cast<int32_t>(best >> 13);
            // The scan's runner-up is the best it displaced last: the first
            // slot of the lowest f before the winner, or none.
            uint32_t runner = TreeMin(m_bestIndex);
            m_runnerIndex = runner == kNoKey ? -1 : static_cast<int32_t>(runner & 0x1FFF);
            m_runnerF = runner == kNoKey ? PathNode::kTakenOut : static_cast<int32_t>(runner >> 13);
        }
    }
    if (m_bestIndex == -1) return -1;
    m_appendMode = 0;
    // appendMode 0 makes the next new node take this freed slot before the array grows.
    m_freeSlots.push_back(m_bestIndex);
    PathNode* open = m_grid->openNodes();
    PathNode& node = open[m_bestIndex];
    int32_t closedIndex = rec.closedCount;
    m_grid->closedNodes()[closedIndex] = node;
    node.inUse = 0;
    node.f = PathNode::kTakenOut;
    TreeSet(m_bestIndex, node.f);
    ++rec.closedCount;
    CellState& state = m_cellState[static_cast<size_t>(node.point.cellZ) * static_cast<size_t>(m_grid->width()) +
                                   static_cast<size_t>(node.point.cellX)];
    state.stamp = m_stamp;
    state.slot = kClosed;
    // After a cached pop the cache is emptied, so the next Pop asks the tree; after a tree pop,
    // the runner-up becomes the cache.
    if (cacheValid) {
        m_hasBest = 0;
    } else {
        m_bestIndex = m_runnerIndex;
        m_bestF = m_runnerF;
        m_hasBest = 1;
    }
    return closedIndex;
}

// Every step costs 1, diagonal or not. Closed neighbours are skipped, open ones are re-parented
// when this route is shorter, and new ones take an open slot. Returns false only when the open
// array is full.
bool CGridSearch::Expand(int32_t closedIndex) {
    SearchRecord& rec = m_grid->search();
    PathNode* open = m_grid->openNodes();
    const PathNode& from = m_grid->closedNodes()[closedIndex];
    const int32_t fx = from.point.cellX, fz = from.point.cellZ, g = from.g + 1;
    for (const auto& offset : kNeighbours) {
        const int32_t x = fx + offset[0], z = fz + offset[1];
        if (!m_grid->Contains(x, z) || !m_grid->IsWalkable(x, z)) continue;
        CellState* state = State(x, z);
        if (state && state->slot == kClosed) continue;
        if (state) {
            PathNode& node = open[state->slot];
            if (node.g > g) {
                node.parent = closedIndex;
                node.g = g;
                node.f = node.h + g;
                TreeSet(state->slot, node.f);
                Offer(state->slot, node.f);
            }
            continue;
        }
        int32_t slot;
        // New nodes reuse freed slots first; once the list is empty they append at openCount.
        if (m_appendMode) {
            // The original never checked the open count: a full array fails the search.
            if (rec.openCount >= CWalkGrid::kNodeCount) return false;
            slot = rec.openCount++;
        } else {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
            if (m_freeSlots.empty()) m_appendMode = 1;
        }
        // openUsed tracks the highest slot touched, so the next search clears exactly those tree
        // leaves.
        rec.openUsed = std::max(rec.openUsed, slot + 1);
        PathNode& node = open[slot];
        node.inUse = 1;
        node.point.cellX = x;
        node.point.cellZ = z;
        node.h = Manhattan(m_goal, x, z);
        node.g = g;
        node.f = g + node.h;
        node.parent = closedIndex;
        CellState& s = m_cellState[static_cast<size_t>(z) * static_cast<size_t>(m_grid->width()) + static_cast<size_t>(x)];
        s.stamp = m_stamp;
        s.slot = slot;
        TreeSet(slot, node.f);
        Offer(slot, node.f);
        // The goal counts as found as soon as it is opened; FindPath's loop then stops and walks
        // back from this open slot.
        if (x == m_goal.cellX && z == m_goal.cellZ) {
            rec.found = 1;
            rec.goalIndex = slot;
        }
    }
    return true;
}

void CGridSearch::Emit(std::vector<platform::Vec3>& out, const PathPoint& p) const { out.emplace_back(p.x, p.y, p.z); }

// A failed request still appends the start and goal points, then returns 0.
int CGridSearch::Fail(std::vector<platform::Vec3>& out) {
    Emit(out, m_start);
    Emit(out, m_goal);
    return 0;
}

// Appends the path's points to out and returns 1. It returns 0 with nothing appended when the grid
// is not ready or either end lies off the grid.
int CGridSearch::FindPath(const platform::Vec3& start, const platform::Vec3& goal, std::vector<platform::Vec3>& out) {
    if (!m_grid || m_grid->cellCount() == 0 || m_cellState.size() != static_cast<size_t>(m_grid->cellCount()))
        return 0;
    CWalkGrid& grid = *m_grid;
    m_start = grid.FromWorld(start);
    m_goal = grid.FromWorld(goal);
    sameCell = 0;
    if (!grid.Contains(m_start.cellX, m_start.cellZ) || !grid.Contains(m_goal.cellX, m_goal.cellZ)) return 0;

    // In the same cell, the exact start and goal are emitted and sameCell is set for the caller.
    if (m_start.cellX == m_goal.cellX && m_start.cellZ == m_goal.cellZ) {
        Emit(out, m_start);
        Emit(out, m_goal);
        sameCell = 1;
        return 1;
    }

    // With allowDirect, a start whose eight neighbours are all blocked or off the grid moves to
    // the cell FindCellOnLine reports on the terrain line toward the goal; if none is found, the
    // request fails.
    bool enclosed = true;
    for (const auto& offset : kNeighbours) {
        int32_t x = m_start.cellX + offset[0], z = m_start.cellZ + offset[1];
        if (grid.Contains(x, z) && grid.IsWalkable(x, z)) {
            enclosed = false;
            break;
        }
    }
    if (enclosed && allowDirect) {
        PathPoint free;
        if (!grid.FindCellOnLine(m_start.cellX, m_start.cellZ, m_goal.cellX, m_goal.cellZ, CWalkGrid::LINE_TERRAIN,
                                 &free))
            return Fail(out);
        m_start = free;
    }

    // An unwalkable goal moves to a cell found on the line back toward the start, or else to the
    // start itself.
    if (!grid.IsWalkable(m_goal.cellX, m_goal.cellZ)) {
        PathPoint free;
        if (grid.FindCellOnLine(m_goal.cellX, m_goal.cellZ, m_start.cellX, m_start.cellZ, CWalkGrid::LINE_TERRAIN,
                                &free))
            m_goal = free;
        else
            m_goal = m_start;
    }

    // With allowDirect and a line clear of objects, the two ends form the whole path and no search
    // runs.
    if (allowDirect &&
        grid.IsLineClear(m_start.cellX, m_start.cellZ, m_goal.cellX, m_goal.cellZ, CWalkGrid::LINE_OBJECTS)) {
        Emit(out, m_start);
        Emit(out, m_goal);
        return 1;
    }

    // Ends in two terrain regions: the search could only fail, so fail now.
    int32_t startRegion = grid.Region(m_start.cellX, m_start.cellZ);
    int32_t goalRegion = grid.Region(m_goal.cellX, m_goal.cellZ);
    // Region 0 is never compared, so only two nonzero, different regions fail early.
    if (startRegion != 0 && goalRegion != 0 && startRegion != goalRegion) return Fail(out);
    if (GoalClosedOff()) return Fail(out);
    ++searches;

    // Search set-up. A new stamp clears every cell state at once.
    if (++m_stamp == 0) {
        std::fill(m_cellState.begin(), m_cellState.end(), CellState());
        m_stamp = 1;
    }
    SearchRecord& rec = grid.search();
    // TreeSet with f -1 stores kNoKey, clearing every leaf the last search used before the nodes
    // are reset.
    for (int32_t i = 0; i < rec.openUsed; ++i) TreeSet(i, -1);
    grid.ResetNodes();
    // Slots freed by an earlier search that failed are no slots of this one.
    m_freeSlots.clear();
    m_hasBest = 0;
    // The open array starts empty, so new nodes append until Pop frees a slot.
    m_appendMode = 1;
    m_bestF = PathNode::kTakenOut;
    m_bestIndex = -1;
    // The start goes straight into closed slot 0 with parent -1, which ends the walk back.
    PathNode& first = grid.closedNodes()[0];
    first.inUse = 1;
    first.point = m_start;
    first.g = 0;
    first.h = Manhattan(m_goal, m_start.cellX, m_start.cellZ);
    first.f = first.h;
    first.parent = -1;
    rec.closedCount = 1;

    bool failed = !Expand(0);
    while (!failed && !rec.found) {
        int32_t closed = Pop();
        // The search also stops when the closed array fills or holds as many nodes as the grid has
        // cells.
        if (closed < 0 || rec.closedCount >= CWalkGrid::kNodeCount || rec.closedCount >= grid.cellCount()) {
            failed = true;
            break;
        }
        failed = !Expand(closed);
    }
    if (failed || !rec.found) {
        // The pocket stored here lets a later request for the same goal fail in GoalClosedOff
        // without searching.
        RememberPocket();
        return Fail(out);
    }

    const PathNode* open = grid.openNodes();
    const PathNode* closed = grid.closedNodes();
    std::vector<PathPoint>& chain = rec.path;
    chain.clear();
    // Walks parents from the goal's open node through the closed array to the start, collecting
    // cell centres.
    const PathNode* node = &open[rec.goalIndex];
    for (;;) {
        chain.push_back(grid.CellCentre(node->point.cellX, node->point.cellZ));
        if (node->parent < 0) break;
        node = &closed[node->parent];
    }
    const size_t appendedFrom = out.size();
    // ThinPath receives a line-of-sight test and an emit callback; the first and last chain points
    // are emitted as the exact goal and start instead of cell centres.
    ThinPath(
        chain,
        [&grid](const PathPoint& a, const PathPoint& b) {
            return grid.IsLineClear(a.cellX, a.cellZ, b.cellX, b.cellZ, CWalkGrid::LINE_OBJECTS);
        },
        [&](size_t i) {
            if (i == 0)
                Emit(out, m_goal);
            else if (i + 1 == chain.size())
                Emit(out, m_start);
            else
                Emit(out, chain[i]);
        });
    chain.clear();
    // The chain ran from the goal; only the points of this call turn round.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(appendedFrom), out.end());
    // Free slots belong to this search alone, so clearing them keeps the next search from reusing
    // these indices.
    m_freeSlots.clear();
    return 1;
}
