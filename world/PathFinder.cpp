/*
 * Binds the walk grid, the cell search and the waypoint graph into one finder. Setup sizes the
 * grid and points the search at it only when sizing succeeds, and Free unbinds both before freeing
 * the grid. FindPathAround marks rectangles as occupied in the grid's own cell words for a single
 * search, then writes every changed word back from a saved list.
 */
#include "world/PathFinder.h"

#include <algorithm>

CPathFinder::CPathFinder() : m_graph(&m_grid) {}

CPathFinder::~CPathFinder() { Free(); }

int CPathFinder::Setup(int32_t width, int32_t height, float cellSize) {
    m_graph.Clear();
    int ok = m_grid.Setup(width, height, cellSize);
    // A failed setup leaves the search bound to nothing rather than to a grid that could not be
    // sized.
    m_search.Init(ok ? &m_grid : nullptr);
    return ok;
}

void CPathFinder::Free() {
    m_graph.Clear();
    m_search.Init(nullptr);
    m_grid.Free();
}

int CPathFinder::FindPathAround(const platform::Vec3& start, const platform::Vec3& goal,
                                const std::vector<CellRect>& taken, std::vector<platform::Vec3>& out) {
    const int32_t sx = m_grid.ToCell(start.x), sz = m_grid.ToCell(start.z);
    m_saved.clear();
    for (const CellRect& r : taken) {
        const int32_t x0 = std::max(r.x0, 0), z0 = std::max(r.z0, 0);
        const int32_t x1 = std::min(r.x1, m_grid.width() - 1), z1 = std::min(r.z1, m_grid.height() - 1);
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t x = x0; x <= x1; ++x) {
                // The searcher's own cell is left alone, so a rectangle that covers the start
                // cannot wall the search in.
                if (x == sx && z == sz) continue;
                uint32_t& word = m_grid.Cell(x, z);
                // Each cell is saved before it is marked, once for every rectangle that covers it,
                // so a cell shared by overlapping rectangles is saved more than once.
                m_saved.push_back({x, z, word});
                word |= CELL_OCCUPIED;
            }
    }
    const int found = m_search.FindPath(start, goal, out);
    // Back to front: a cell of two rectangles gets its first saved word last.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) m_grid.Cell(it->x, it->z) = it->word;
    m_saved.clear();
    return found;
}
