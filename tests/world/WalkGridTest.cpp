/*
 * Checks the walk grid's line walks, its cell tests, its size limits, its saved form and the marks
 * world objects leave on it. The Visited helper finds which cells a terrain line walk touches by
 * blocking one cell at a time and asking IsLineClear. A cell counts as visited when blocking it
 * makes the line fail. Most cases get their grid from a CPathFinder through walkGrid(). The last
 * case uses a test match, so objects mark the grid of that match's own path finder.
 */
#include "world/WalkGrid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/render/GameObject.h"
#include "tests/fixtures/AsciiWalkGrid.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/world/TestWorldObject.h"
#include "world/PathFinder.h"

using platform::Vec3;

namespace {

// The cells a line walk visits, found by blocking one cell at a time.
std::string Visited(CWalkGrid& grid, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    std::string text;
    for (int32_t z = 0; z < grid.height(); ++z) {
        for (int32_t x = 0; x < grid.width(); ++x) {
            // The helper assumes an all-zero grid. Each cell is blocked alone and reset to 0
            // before the next probe, so only one cell is ever blocked and the grid ends as it
            // began.
            grid.Cell(x, z) = CELL_BLOCKED;
            // The z-outer, x-inner scan lists the hits by row, then column, which is the order the
            // expected strings use.
            if (!grid.IsLineClear(x0, z0, x1, z1, CWalkGrid::LINE_TERRAIN))
                text += (text.empty() ? "" : " ") + std::string("(") + std::to_string(x) + "," + std::to_string(z) + ")";
            grid.Cell(x, z) = 0;
        }
    }
    return text;
}

// The start cell is never reported and the end cell always is. For example, (0,0) to (3,3) gives
// (1,1) (2,2) (3,3), and a walk from a cell to itself visits nothing. In the last case (-3,-9) is
// clamped to (0,0), so only (1,1) remains.
TEST(WalkGrid, LineWalksVisitTheCellsAfterTheStartUpToTheEnd) {
    struct Case {
        int32_t x0, z0, x1, z1;
        const char* visited;  // sorted by row, then column
    };
    const Case cases[] = {
        {3, 3, 3, 3, ""},                         // same cell: an empty walk
        {0, 0, 3, 3, "(1,1) (2,2) (3,3)"},        // diagonal: z-major, one cell per row
        {3, 3, 0, 0, "(0,0) (1,1) (2,2)"},
        {3, 0, 0, 3, "(2,1) (1,2) (0,3)"},
        {0, 3, 3, 0, "(3,0) (2,1) (1,2)"},
        {0, 0, 1, 3, "(0,1) (1,2) (1,3)"},        // steep
        {1, 3, 0, 0, "(0,0) (0,1) (1,2)"},
        {0, 0, 3, 1, "(1,0) (2,1) (3,1)"},        // shallow
        {3, 1, 0, 0, "(0,0) (1,0) (2,1)"},
        {0, 2, 4, 2, "(1,2) (2,2) (3,2) (4,2)"},  // along a row
        {2, 4, 2, 0, "(2,0) (2,1) (2,2) (2,3)"},  // along a column
        {-3, -9, 1, 1, "(1,1)"},                  // ends outside are clamped to the edge
    };
    CPathFinder finder;
    // A 5 × 5 grid of 5-unit cells; Setup returns 1 on success.
    ASSERT_EQ(finder.Setup(5, 5, 5.0f), 1);
    for (const Case& c : cases)
        EXPECT_EQ(Visited(finder.walkGrid(), c.x0, c.z0, c.x1, c.z1), c.visited)
            << c.x0 << "," << c.z0 << " -> " << c.x1 << "," << c.z1;
}

TEST(WalkGrid, TheFourCellTestsDiffer) {
    CPathFinder finder;
    ASSERT_TRUE(LoadAsciiWalkGrid(finder, {"......"}));
    CWalkGrid& grid = finder.walkGrid();
    grid.Cell(1, 0) = CELL_WAYPOINT;  // walkable and terrain-free, but not empty
    grid.Cell(2, 0) = CELL_OCCUPIED;
    // The waypoint cell passes the object test, but the occupied cell two steps on fails it. The
    // terrain test ignores both marks.
    EXPECT_TRUE(grid.IsLineClear(0, 0, 1, 0, CWalkGrid::LINE_OBJECTS));
    EXPECT_FALSE(grid.IsLineClear(0, 0, 2, 0, CWalkGrid::LINE_OBJECTS));
    EXPECT_TRUE(grid.IsLineClear(0, 0, 5, 0, CWalkGrid::LINE_TERRAIN));

    // y is set to 7 first so the check below shows that FindCellOnLine writes 0 into it.
    PathPoint found;
    found.y = 7;
    ASSERT_TRUE(grid.FindCellOnLine(0, 0, 5, 0, CWalkGrid::LINE_TERRAIN, &found));
    EXPECT_EQ(found.cellX, 3);
    EXPECT_EQ(found.cellZ, 0);
    // 35 and 5 equal (3 + 0.5) × 10 and (0 + 0.5) × 10, the centre of cell (3,0) if these cells
    // are 10 units wide.
    EXPECT_FLOAT_EQ(found.x, 35.0f);
    EXPECT_FLOAT_EQ(found.y, 0.0f);
    EXPECT_FLOAT_EQ(found.z, 5.0f);

    grid.Cell(4, 0) = CELL_BLOCKED | CELL_OCCUPIED;
    grid.Cell(5, 0) = CELL_BLOCKED;  // terrain-only
    ASSERT_TRUE(grid.FindCellOnLine(0, 0, 5, 0, CWalkGrid::LINE_OBJECTS, &found));
    EXPECT_EQ(found.cellX, 5);
    // found still holds cell 5 from the last success, so the checks below show that failed
    // searches do not write to it.
    EXPECT_FALSE(grid.FindCellOnLine(0, 0, 4, 0, CWalkGrid::LINE_OBJECTS, &found));
    EXPECT_FALSE(grid.FindCellOnLine(2, 0, 2, 0, CWalkGrid::LINE_TERRAIN, &found)) << "an empty walk finds nothing";
    EXPECT_EQ(found.cellX, 5) << "left alone";

    Vec3 onWorld(-1, 42, -1);
    // With 10-unit cells, these world ends fall in cells (0,0) and (5,0), the same walk as above,
    // so the same centre comes back.
    ASSERT_TRUE(grid.FindCellOnWorldLine(Vec3(1, 0, 1), Vec3(59, 0, 9), &onWorld));
    EXPECT_FLOAT_EQ(onWorld.x, 35.0f);
    EXPECT_FLOAT_EQ(onWorld.y, 42.0f) << "only x and z are written";
    EXPECT_FLOAT_EQ(onWorld.z, 5.0f);
}

TEST(WalkGrid, SetupRefusesSizesPastTheMapLimit) {
    CPathFinder finder;
    CWalkGrid& grid = finder.walkGrid();
    // Each tuple is rejected: zero or negative width or height, a width of 2049, and a zero or
    // negative cell size.
    for (auto [w, h, size] : {std::tuple{0, 4, 5.0f}, {4, -1, 5.0f}, {2049, 4, 5.0f}, {4, 4, 0.0f}, {4, 4, -5.0f}}) {
        EXPECT_EQ(grid.Setup(w, h, size), 0) << w << " x " << h << " size " << size;
        EXPECT_EQ(ErrorReport().GetCode(), ERR_DATA);
        EXPECT_EQ(grid.view()->cells, nullptr);
        // An unsized grid has no cell for any place.
        EXPECT_EQ(grid.FromWorld({10, 0, 10}).cellX, -1);
    }
    // 2048 is the widest size accepted. view() then points at the same storage that Cell reads.
    ASSERT_EQ(grid.Setup(2048, 1, 5.0f), 1);
    EXPECT_EQ(grid.view()->width, 2048);
    EXPECT_EQ(grid.view()->cells, &grid.Cell(0, 0));
    // Huge coordinates in either direction and NaN must all give a cell index that Contains
    // rejects.
    for (float far : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(grid.Contains(grid.ToCell(far), 0)) << far;
    grid.Free();
    EXPECT_EQ(grid.view()->cells, nullptr);
    EXPECT_EQ(grid.view()->width, 0);
}

TEST(WalkGrid, SavesAndReadsTheTerrainBitOnly) {
    TempFolder folder;
    CPathFinder finder;
    // A 3 × 2 grid. The waypoint bit added to cell (1,0) checks that only the terrain bit is
    // saved.
    ASSERT_TRUE(LoadAsciiWalkGrid(finder, {"#.o", "o##"}));
    CWalkGrid& grid = finder.walkGrid();
    grid.Cell(1, 0) |= CELL_WAYPOINT;
    std::string path = folder.Path("grid.bin");
    {
        CFileStream out;
        ASSERT_TRUE(out.OpenWrite(path.c_str()));
        ASSERT_EQ(grid.Serialize(out), 1);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Six 4-byte low-byte-first words, one per cell in row order. Only the '#' cells (0,0), (1,1)
    // and (2,1) save a 1. The waypoint and 'o' marks save as 0.
    const std::vector<unsigned char> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    // Stray high bits in a stored word are dropped on reading.
    std::vector<unsigned char> stray = {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0x10, 0, 0, 0, 0,
                                        0x11, 0, 0, 0,          0,    0, 0, 0,    3, 0, 0, 0x80};
    std::string strayPath = folder.Write("stray.bin", stray);
    CFileStream read;
    ASSERT_TRUE(read.OpenRead(strayPath.c_str()));
    ASSERT_EQ(grid.Serialize(read), 1);
    // Each stored word is masked to its low bit. 0xFFFFFFFF gives 1, 0x10000010 gives 0, 0x11
    // gives 1 and 0x80000003 gives 1.
    const uint32_t kept[6] = {1, 0, 0, 1, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(grid.Cell(i % 3, i / 3), kept[i]) << i;

    // A short section fails and leaves the grid as it was.
    std::string shortPath = folder.Write("short.bin", std::vector<unsigned char>(20, 0));
    CFileStream shortRead;
    ASSERT_TRUE(shortRead.OpenRead(shortPath.c_str()));
    EXPECT_EQ(grid.Serialize(shortRead), 0);
    EXPECT_EQ(ErrorReport().GetCode(), ERR_DATA);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(grid.Cell(i % 3, i / 3), kept[i]) << i;
}

TEST(WalkGrid, WorldObjectsMarkTheirFootprintOnTheirMatchsGrid) {
    // Objects mark the grid of the match whose world made them, whatever the
    // bound services are.
    TestMatch match;
    CWorldObjectManager& world = match.map.objects;
    UseTestObjects(world);
    CPathFinder& finder = match.map.terrain.PathFinder();
    ASSERT_EQ(finder.Setup(4, 3, 5.0f), 1);
    CWalkGrid& grid = finder.walkGrid();
    grid.Cell(0, 0) = CELL_WAYPOINT;
    CWorldObject* a = NewTestObject(world);
    CWorldObject* b = NewTestObject(world);
    for (CWorldObject* object : {a, b}) {
        // The box spans x from -12 to 6 and z from 1 to 9. On 5-unit cells, clamped at the left
        // edge, that covers cells (0..1, 0..1). Cell (2,1) starts at x = 10, past the box.
        object->bounds.innerBox[3] = Vec3(-12, 0, 1);
        object->bounds.innerBox[1] = Vec3(6, 0, 9);
        object->flags |= SO_OCCUPIES_GRID;
        object->OccupyGrid(1);
    }
    // The occupancy bits sit beside the waypoint bit without changing it. Vacating one object
    // leaves 0x10, and vacating both clears those bits and restores the waypoint-only value.
    EXPECT_EQ(grid.Cell(0, 0), CELL_WAYPOINT | 0x30u);
    EXPECT_EQ(grid.Cell(1, 1), 0x30u);
    EXPECT_EQ(grid.Cell(2, 1), 0u);
    EXPECT_FALSE(grid.IsWalkable(1, 1));
    a->VacateGrid(1);
    EXPECT_EQ(grid.Cell(1, 1), 0x10u) << "one occupant left";
    b->VacateGrid(1);
    EXPECT_EQ(grid.Cell(0, 0), static_cast<uint32_t>(CELL_WAYPOINT));
    EXPECT_EQ(grid.Cell(1, 1), 0u);
    for (CWorldObject* object : {a, b}) world.DestroyObject(object);
}

}  // namespace
