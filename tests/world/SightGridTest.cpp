/*
 * Tests the sight grid. Sources add counts to the cells of a layer, either in a disc or by line of
 * sight over cell heights, and removing a source gives back exactly what its add lit. AnySeen
 * answers for a square of cells, and the fog alpha fades by frame time and is written into
 * textures. A cell reads -2 outside the grid or on an unopened layer, -1 where it was never seen,
 * 0 where it was seen before but not now, and otherwise the number of sources that see it. Several
 * tests check the grid against models built from its own cells, with random sources that walk
 * about and vanish.
 */
#include "world/SightGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/GfxRecordingDevice.h"

using platform::Vec3;

namespace {

// Centre of a cell of 10 world units at ground height y.
Vec3 At(int32_t z, int32_t x, float y = 0) {
    // At(2, 5) gives x 55 and z 25, the middle of cell row 2, column 5.
    return Vec3(static_cast<float>(x) * 10 + 5, y, static_cast<float>(z) * 10 + 5);
}

int32_t Value(const CSightGrid& grid, int32_t z, int32_t x, int32_t layer = -1) {
    // Layer -1 reads the local side's layer, which is 2 in the fixture; that is why sources added
    // to layer 2 show up here.
    return grid.GetCell(At(z, x), layer);
}

bool InDisc(int32_t dz, int32_t dx, int32_t r) {
    // Rounds the distance by adding 0.4 and truncating: (7, 2) gives 7.28 + 0.4, which truncates
    // to 7 and lies inside radius 7, while (7, 3) gives 7.62 + 0.4, which truncates to 8 and lies
    // outside.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dz * dz + dx * dx)) + 0.4) <= r;
}

// A grid of 32 x 32 cells (16 tiles of 20 units a side), local side 2.
struct SightFixture : ::testing::Test {
    // 16 by 16 tiles of 20 units give 32 by 32 cells of 10 units; the fifth argument 0 leaves
    // smooth fading off, and the last makes 2 the local side.
    void SetUp() override { ASSERT_EQ(grid.Setup(16, 16, 20.0f, 8, 0, 2), 1); }
    CSightGrid grid;
};

TEST_F(SightFixture, LayersStartUnseenAndCountTheirSources) {
    EXPECT_EQ(grid.sizeZ(), 32);
    EXPECT_EQ(grid.sizeX(), 32);
    EXPECT_FLOAT_EQ(grid.cellSize(), 10.0f);
    // A fresh local layer is open but unseen everywhere.
    EXPECT_EQ(Value(grid, 5, 5), -1);
    EXPECT_EQ(Value(grid, 5, 5, 7), -2) << "a layer never opened";
    grid.OpenLayer(7, 0);
    EXPECT_EQ(Value(grid, 5, 5, 7), -1);
    EXPECT_EQ(grid.GetCell(Vec3(5, 0, 320), -1), -2) << "outside";

    SightSource a, b;
    // a sees 3 cells around (10, 10) as a disc and b sees 3 cells around (10, 12) by line of
    // sight; (10, 11) lies within both.
    grid.AddSight(&a, At(10, 10), 30, 2, CSightGrid::MODE_DISC);
    grid.AddSight(&b, At(10, 12), 30, 2, CSightGrid::MODE_LINE_OF_SIGHT);
    EXPECT_EQ(Value(grid, 10, 11), 2);
    // (10, 7) is 3 cells from a and 5 from b; (10, 6) is 4 from a, past its range.
    EXPECT_EQ(Value(grid, 10, 7), 1);
    EXPECT_EQ(Value(grid, 10, 6), -1);
    grid.AddSight(&a, At(0, 0), 30, -1, 0);  // layer -1 adds nothing
    grid.AddSight(&a, At(0, 0), 30, 12, 0);
    EXPECT_EQ(Value(grid, 0, 0), -1);

    grid.RemoveSight(&b, At(10, 12), 30, 2, CSightGrid::MODE_LINE_OF_SIGHT);
    EXPECT_EQ(Value(grid, 10, 11), 1) << "still seen by the other";
    // (10, 15) is 3 cells from b only, so it drops to 0, not to -1.
    EXPECT_EQ(Value(grid, 10, 15), 0) << "seen before, not now";
    grid.RemoveSight(&b, At(10, 12), 30, 2, CSightGrid::MODE_LINE_OF_SIGHT);
    EXPECT_EQ(Value(grid, 10, 11), 1) << "a second removal takes nothing";
    grid.RemoveSight(&a, At(10, 10), 30, 2, CSightGrid::MODE_DISC);
    EXPECT_EQ(Value(grid, 10, 11), 0);
    EXPECT_EQ(Value(grid, 10, 6), -1);
}

TEST_F(SightFixture, CountsNeitherWrapNorFallBelowZero) {
    // 130 sources on one cell, each with range 0, add 1 to that cell each.
    std::vector<SightSource> sources(130);
    for (SightSource& s : sources) grid.AddSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    EXPECT_EQ(Value(grid, 4, 4), 130);
    for (SightSource& s : sources) grid.RemoveSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    EXPECT_EQ(Value(grid, 4, 4), 0);
}

TEST_F(SightFixture, RemovalTakesBackWhatTheAddGave) {
    SightSource small, wide;
    // wide covers 8 cells and small covers 3; (16, 22) is 6 cells out, inside wide only.
    grid.AddSight(&wide, At(16, 16), 80, 2, CSightGrid::MODE_DISC);
    grid.AddSight(&small, At(16, 16), 30, 2, CSightGrid::MODE_DISC);
    // The caller passes a different range: the source's own decides.
    grid.RemoveSight(&small, At(16, 16), 80, 2, CSightGrid::MODE_DISC);
    // Only small's count is taken back, so the centre keeps wide's 1.
    EXPECT_EQ(Value(grid, 16, 16), 1);
    EXPECT_EQ(Value(grid, 16, 22), 1);
}

TEST_F(SightFixture, RangeZeroLightsTheCentreAndLargeRangesAreClamped) {
    // 96 by 96 cells leave room for the largest radius in every direction from (48, 48).
    for (int32_t mode : {0, 1}) {
        CSightGrid g;
        ASSERT_EQ(g.Setup(48, 48, 20, 8, 0, 0), 1);  // 96 x 96 cells
        SightSource s;
        g.AddSight(&s, At(3, 3), 0, 0, mode);
        int lit = 0;
        for (int32_t z = 0; z < 96; ++z)
            for (int32_t x = 0; x < 96; ++x) lit += Value(g, z, x) > 0;
        EXPECT_EQ(lit, 1) << mode;
        EXPECT_EQ(Value(g, 3, 3), 1) << mode;
        g.RemoveSight(&s, At(3, 3), 0, 0, mode);

        // Range 500 would be 50 cells; the radius is cut to 40, so column 88 and row 8 are lit
        // while 89 and 7 are not.
        g.AddSight(&s, At(48, 48), 500, 0, mode);
        EXPECT_EQ(Value(g, 48, 88), 1) << mode;
        EXPECT_EQ(Value(g, 48, 89), -1) << "radius 40 cells at most, mode " << mode;
        EXPECT_EQ(Value(g, 8, 48), 1) << mode;
        EXPECT_EQ(Value(g, 7, 48), -1) << mode;
        g.RemoveSight(&s, At(48, 48), 500, 0, mode);
        EXPECT_EQ(Value(g, 48, 88), 0) << mode;
    }
}

TEST_F(SightFixture, OpenGroundShowsTheWholeDiscEvenWhereTheGridClipsIt) {
    // Mode 2: line of sight with a wall in a corner of the square, outside
    // the disc, so the full cast runs and must still light the whole disc.
    for (auto [cz, cx] : {std::pair{0, 0}, {1, 30}, {31, 2}, {15, 15}}) {
        for (int32_t mode : {0, 1, 2}) {
            CSightGrid g;
            ASSERT_EQ(g.Setup(16, 16, 20, 8, 0, 0), 1);
            const float wall[4] = {100, 100, 100, 100};
            // The wall goes on the first of the four diagonal cells 7 along and 7 across that lies
            // inside the grid; at about 9.9 cells it is outside the disc, so it must hide nothing.
            if (mode == 2) {
                for (auto [wz, wx] : {std::pair{cz + 7, cx + 7}, {cz - 7, cx + 7}, {cz + 7, cx - 7}, {cz - 7, cx - 7}})
                    if (wz >= 0 && wz < 32 && wx >= 0 && wx < 32) {
                        g.SetHeights(wz, wx, 0, wall);
                        break;
                    }
            }
            SightSource s;
            g.AddSight(&s, At(cz, cx), 75, 0, mode % 2);
            for (int32_t z = 0; z < 32; ++z)
                for (int32_t x = 0; x < 32; ++x)
                    ASSERT_EQ(Value(g, z, x), InDisc(z - cz, x - cx, 7) ? 1 : -1)
                        << "centre " << cz << "," << cx << " cell " << z << "," << x << " mode " << mode;
            // After removal every cell the disc lit reads 0, and the rest stay unseen.
            g.RemoveSight(&s, At(cz, cx), 75, 0, mode % 2);
            for (int32_t z = 0; z < 32; ++z)
                for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(Value(g, z, x), InDisc(z - cz, x - cx, 7) ? 0 : -1);
        }
    }
}

TEST_F(SightFixture, GroundHigherThanTheEyeHidesWhatLiesBehind) {
    const float eye = 5.0f;
    // The eye stands 5 units up; a wall quarter 19.91 above the eye hides what lies behind it,
    // while one kEyeClearance above the eye does not.
    for (auto [height, hides] : {std::pair{eye + 19.91f, true}, {eye + CSightGrid::kEyeClearance, false}}) {
        CSightGrid g;
        ASSERT_EQ(g.Setup(16, 16, 20, 8, 0, 0), 1);
        // A wall across the view, three cells north of the eye.
        for (int32_t x = 5; x <= 25; ++x) {
            const float raised[4] = {0, 0, height, 0};  // a quarter counts like the ground
            g.SetHeights(13, x, 0, raised);
        }
        SightSource s;
        // Range 60 is 6 cells, which reaches row 11, behind the wall at row 13.
        g.AddSight(&s, At(16, 15, eye), 60, 0, CSightGrid::MODE_LINE_OF_SIGHT);
        EXPECT_EQ(Value(g, 14, 15), 1);
        EXPECT_EQ(Value(g, 13, 15), hides ? -1 : 1) << "a wall is never lit itself";
        EXPECT_EQ(Value(g, 11, 15), hides ? -1 : 1);
        EXPECT_EQ(Value(g, 11, 17), hides ? -1 : 1);
        EXPECT_EQ(Value(g, 19, 15), 1) << "the other side stays open";
        g.RemoveSight(&s, At(16, 15, eye), 60, 0, CSightGrid::MODE_LINE_OF_SIGHT);
        EXPECT_EQ(Value(g, 14, 15), 0);
        // Cells the wall hid were never seen, so removal leaves them at -1.
        EXPECT_EQ(Value(g, 11, 15), hides ? -1 : 0);
        // The wall lowered again: nothing hides.
        const float flat[4] = {0, 0, 0, 0};
        for (int32_t x = 5; x <= 25; ++x) g.SetHeights(13, x, 0, flat);
        g.AddSight(&s, At(16, 15, eye), 60, 0, CSightGrid::MODE_LINE_OF_SIGHT);
        EXPECT_EQ(Value(g, 11, 15), 1);
        EXPECT_EQ(Value(g, 13, 15), 1);
    }
}

// Sixty line-of-sight sources are added over random walls, some just outside the grid; removing
// every other one must leave the grid as if only the rest had ever been added.
TEST_F(SightFixture, SourcesOnRoughGroundGiveBackExactlyWhatTheyLit) {
    std::mt19937 random(23);
    const float wall[4] = {50, 0, 0, 0};
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x)
            if (random() % 100 < 15) grid.SetHeights(z, x, 0, wall);
    std::vector<SightSource> sources(60);
    std::vector<Vec3> at;
    for (SightSource& s : sources) {
        // Positions run from -5 to 324, a little past both edges of the 320-unit grid.
        at.push_back(Vec3(static_cast<float>(random() % 330) - 5, 0, static_cast<float>(random() % 330) - 5));
        grid.AddSight(&s, at.back(), static_cast<float>(random() % 500), 2, CSightGrid::MODE_LINE_OF_SIGHT);
    }
    int lit = 0;
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x) lit += Value(grid, z, x) > 0;
    EXPECT_GT(lit, 300);
    // Range 0 and mode 0 are passed on purpose: removal goes by what the source recorded when it
    // was added.
    for (size_t i = 0; i < sources.size(); i += 2) grid.RemoveSight(&sources[i], at[i], 0, 2, 0);
    // What is left equals a grid that only ever had the odd sources.
    CSightGrid odd;
    ASSERT_EQ(odd.Setup(16, 16, 20.0f, 8, 0, 2), 1);
    // The same seed replays the same wall draws first, so odd gets exactly the walls that grid
    // has.
    std::mt19937 again(23);
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x)
            if (again() % 100 < 15) odd.SetHeights(z, x, 0, wall);
    std::vector<SightSource> oddSources(sources.size());
    // Each odd source is added with the range its twin recorded.
    for (size_t i = 1; i < sources.size(); i += 2) odd.AddSight(&oddSources[i], at[i], sources[i].range, 2, 0);
    // Negative values are flattened to 0, because cells seen only by the removed sources read 0 in
    // grid but -1 in odd.
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(std::max(Value(grid, z, x), 0), std::max(Value(odd, z, x), 0));
    for (size_t i = 1; i < sources.size(); i += 2) grid.RemoveSight(&sources[i], at[i], 0, 2, 0);
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t x = 0; x < 32; ++x) ASSERT_LE(Value(grid, z, x), 0) << z << "," << x;
}

// The last argument 0 asks about one layer, where -1 means the local one; 1 asks about every open
// shared layer together.
TEST_F(SightFixture, AnySeenLooksAtOneLayerOrEverySharedOne) {
    // Layer 3 is opened as shared and layer 4 as not shared.
    grid.OpenLayer(3, 1);
    grid.OpenLayer(4, 0);
    SightSource s;
    EXPECT_EQ(grid.AnySeen(-1, At(10, 10), 20, 0), -1);
    grid.AddSight(&s, At(10, 13), 0, 4, CSightGrid::MODE_DISC);
    // A radius of 30 gives a square with a half-side of 3 cells, which reaches (10, 13) from (10,
    // 10).
    EXPECT_EQ(grid.AnySeen(4, At(10, 10), 30, 0), 1);
    EXPECT_EQ(grid.AnySeen(4, At(10, 10), 20, 0), -1) << "half-side 2 cells misses it";
    EXPECT_EQ(grid.AnySeen(-1, At(10, 10), 30, 1), -1) << "layer 4 is not shared";
    grid.RemoveSight(&s, At(10, 13), 0, 4, CSightGrid::MODE_DISC);
    EXPECT_EQ(grid.AnySeen(4, At(10, 10), 30, 0), 0) << "the highest value met";
    grid.AddSight(&s, At(10, 13), 0, 3, CSightGrid::MODE_DISC);
    EXPECT_EQ(grid.AnySeen(-1, At(10, 10), 30, 1), 1) << "layer 3 is shared";
    EXPECT_EQ(grid.AnySeen(-1, Vec3(-500, 0, -500), 30, 1), -2) << "outside";
}

TEST_F(SightFixture, FogFadesByTheFrameTime) {
    // Without smooth fading, each update sets a cell's alpha straight to its target: 0 when seen,
    // 180 when explored, 255 when unexplored.
    SightSource s;
    grid.AddSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    grid.UpdateFog(0.1f);
    EXPECT_EQ(grid.FogAlpha(4, 4), 0);
    EXPECT_EQ(grid.FogAlpha(4, 5), 255);
    grid.RemoveSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    grid.UpdateFog(0.1f);
    EXPECT_EQ(grid.FogAlpha(4, 4), 180) << "explored";

    grid.AddSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    grid.UpdateFog(0);
    grid.SetSmoothFade(1);  // turning it on starts from the target
    EXPECT_EQ(grid.FogAlpha(4, 4), 0);
    grid.RemoveSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    // 0.1 s is 36 steps; a tiny frame still moves by 1.
    const uint8_t expected[] = {36, 72, 108, 144, 180, 180};
    for (uint8_t alpha : expected) {
        grid.UpdateFog(0.1f);
        EXPECT_EQ(grid.FogAlpha(4, 4), alpha);
    }
    // A cell already at its target stays there, however small the frame.
    grid.UpdateFog(0.0001f);
    EXPECT_EQ(grid.FogAlpha(4, 4), 180);
    grid.AddSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    grid.UpdateFog(0.0001f);
    // The smallest step is 1, so 180 becomes 179; a whole second moves far more than the 180 that
    // remain.
    EXPECT_EQ(grid.FogAlpha(4, 4), 179);
    grid.UpdateFog(1.0f);
    EXPECT_EQ(grid.FogAlpha(4, 4), 0);
    EXPECT_EQ(grid.FogAlpha(4, 5), 255) << "unexplored stays";
    // Seen and left between two steps: from unexplored down to explored.
    SightSource passing;
    grid.AddSight(&passing, At(10, 10), 0, 2, CSightGrid::MODE_DISC);
    grid.RemoveSight(&passing, At(10, 10), 0, 2, CSightGrid::MODE_DISC);
    // A cell seen and left between two updates targets explored: from 255 it falls by 36 to 219,
    // then to 183, then stops at 180.
    for (uint8_t alpha : {219, 183, 180}) {
        grid.UpdateFog(0.1f);
        EXPECT_EQ(grid.FogAlpha(10, 10), alpha);
    }

    grid.SetAllLayers(1);  // straight from the layers
    grid.RemoveSight(&s, At(4, 4), 0, 2, CSightGrid::MODE_DISC);
    // With all layers read directly, the removal shows at once, without an UpdateFog.
    EXPECT_EQ(grid.FogAlpha(4, 4), 180);
}

// AnySeen as its contract reads, from the cells themselves: over the open
// layers given, 1 when a cell of the square is lit, else the highest value.
int32_t SeenFromCells(const CSightGrid& grid, const std::vector<int32_t>& layers, const Vec3& p, float radius) {
    // The half-side is the radius in 10-unit cells, truncated and clamped: 25 gives 2, which makes
    // a 5 by 5 square.
    const int32_t half = std::clamp(static_cast<int32_t>(radius / 10), 0, CSightGrid::kMaxSide);
    // Division truncates towards zero, so a probe at -5 counts as cell 0 and one at -25 as cell
    // -2.
    const int32_t cz = static_cast<int32_t>(p.z / 10), cx = static_cast<int32_t>(p.x / 10);
    // -2 survives when the square lies wholly outside the grid: at -25 with radius 0, z would run
    // from 0 to -2, so the loop never runs.
    int32_t best = -2;
    for (int32_t layer : layers)
        for (int32_t z = std::max(cz - half, 0); z <= std::min(cz + half, grid.sizeZ() - 1); ++z)
            for (int32_t x = std::max(cx - half, 0); x <= std::min(cx + half, grid.sizeX() - 1); ++x) {
                const int32_t v = Value(grid, z, x, layer);
                if (v >= 1) return 1;
                best = std::max(best, v);
            }
    return best;
}

// Sources of several layers come and go over rough ground and the grid's
// edges, a layer opens half-way: every square's answer, for each layer and
// for the shared ones together, is what the cells hold.
TEST_F(SightFixture, AnySeenAnswersWhatTheCellsHoldWhileSourcesComeAndGo) {
    // Layer 5 is shared and 7 is not; layer 9, also shared, opens at frame 12, while sources for
    // it already exist.
    grid.OpenLayer(5, 1);
    grid.OpenLayer(7, 0);
    std::mt19937 random(71);
    const float wall[4] = {60, 0, 0, 0};
    for (int i = 0; i < 120; ++i)
        grid.SetHeights(static_cast<int32_t>(random() % 32), static_cast<int32_t>(random() % 32), 0, wall);
    struct Eye {
        SightSource source;
        Vec3 at;
        float range;
        int32_t layer, mode;
    };
    // Four eyes go on each of the local layer 2 and layers 5, 7 and 9; every third eye sees as a
    // disc.
    const int32_t eyeLayers[] = {2, 5, 7, 9};
    std::vector<Eye> eyes(16);
    for (size_t i = 0; i < eyes.size(); ++i)
        eyes[i] = {SightSource(),
                   Vec3(static_cast<float>(random() % 360) - 20, 5, static_cast<float>(random() % 360) - 20),
                   static_cast<float>(random() % 90), eyeLayers[i % 4],
                   i % 3 == 0 ? CSightGrid::MODE_DISC : CSightGrid::MODE_LINE_OF_SIGHT};
    for (Eye& e : eyes) grid.AddSight(&e.source, e.at, e.range, e.layer, e.mode);
    // Radii just under one cell and at one cell; edges before, at and past both ends of the
    // 320-unit grid.
    const float radii[] = {0, 9.9f, 10, 25, 60};
    const float edges[] = {-25, -5, 0, 5, 155, 314, 319.9f, 320, 335};
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 12) grid.OpenLayer(9, 1);
        for (Eye& e : eyes) {
            // A third of the eyes stand still. The others are removed, moved by up to 30 units
            // each way, and re-added seven times in eight.
            if (random() % 3 == 0) continue;
            grid.RemoveSight(&e.source, e.at, e.range, e.layer, e.mode);
            e.at.x += static_cast<float>(static_cast<int32_t>(random() % 61) - 30);
            e.at.z += static_cast<float>(static_cast<int32_t>(random() % 61) - 30);
            if (random() % 8 != 0) grid.AddSight(&e.source, e.at, e.range, e.layer, e.mode);
        }
        std::vector<int32_t> shared;
        // The local layer 2 counts among the shared ones, with 9 added only once it is open.
        for (int32_t layer : {2, 5, 9})
            if (grid.IsLayerActive(layer)) shared.push_back(layer);
        // On and around the edges, and anywhere.
        std::vector<Vec3> probes;
        for (float pz : edges)
            for (float px : edges) probes.push_back(Vec3(px, 0, pz));
        for (int i = 0; i < 60; ++i)
            probes.push_back(
                Vec3(static_cast<float>(random() % 3300) / 10, 0, static_cast<float>(random() % 3300) / 10));
        int mismatches = 0, lit = 0;
        for (const Vec3& p : probes)
            for (float radius : radii) {
                for (int32_t layer = 0; layer < CSightGrid::kLayerCount; ++layer) {
                    const int32_t answer = grid.AnySeen(layer, p, radius, 0);
                    mismatches += answer != SeenFromCells(grid, {layer}, p, radius);
                    lit += answer == 1;
                }
                // Layer -1 with flag 0 must answer as the local layer 2 does.
                mismatches += grid.AnySeen(-1, p, radius, 0) != SeenFromCells(grid, {2}, p, radius);
                // With flag 1, the given layer 4 does not narrow the answer to itself.
                mismatches += grid.AnySeen(4, p, radius, 1) != SeenFromCells(grid, shared, p, radius);
            }
        ASSERT_EQ(mismatches, 0) << "frame " << frame;
        // At least one probe must see something, so the check cannot pass on an empty grid.
        EXPECT_GT(lit, 0) << "frame " << frame;
    }
}

// Sources walking about for a while, some fading out of sight, on two
// shared layers and one that is not shared, over raised ground: after every
// frame the fog is what a pass over the whole grid makes of the layers (the
// target read straight from them, the fade stepped over every cell).
TEST(SightFog, FollowsTheWholeGridPassCellForCellOverMoves) {
    // Runs once without smooth fading and once with it.
    for (uint32_t smooth : {0u, 1u}) {
        SCOPED_TRACE(smooth ? "smooth fading" : "no fading");
        CSightGrid grid;
        // 40 by 48 tiles give 80 rows of 96 cells; layer 0 is local, 1 is shared and 2 is not
        // shared.
        ASSERT_EQ(grid.Setup(40, 48, 20.0f, 8, smooth, 0), 1);  // 96 x 80 cells
        grid.OpenLayer(1, 1);
        grid.OpenLayer(2, 0);
        std::mt19937 random(56);
        const float flat[4] = {0, 0, 0, 0};
        for (int i = 0; i < 300; ++i)
            grid.SetHeights(static_cast<int32_t>(random() % 80), static_cast<int32_t>(random() % 96), 80.0f, flat);
        struct Walker {
            SightSource source;
            Vec3 at;
            float range;
            int32_t layer, mode;
        };
        std::vector<Walker> walkers(24);
        for (size_t i = 0; i < walkers.size(); ++i) {
            Walker& w = walkers[i];
            w.at = Vec3(static_cast<float>(random() % 1000) - 20, 5, static_cast<float>(random() % 840) - 20);
            w.range = static_cast<float>(20 + random() % 120);
            w.layer = static_cast<int32_t>(i % 3);
            // Every fourth walker sees as a disc, and the rest by line of sight.
            w.mode = (i % 4 == 0) ? CSightGrid::MODE_DISC : CSightGrid::MODE_LINE_OF_SIGHT;
            grid.AddSight(&w.source, w.at, w.range, w.layer, w.mode);
        }
        const size_t cells = static_cast<size_t>(grid.sizeZ()) * static_cast<size_t>(grid.sizeX());
        // The model of the shown fog starts with every cell unexplored, at 255.
        std::vector<uint8_t> shown(cells, 255);
        for (int frame = 0; frame < 50; ++frame) {
            for (Walker& w : walkers) {
                if (random() % 3 == 0) continue;  // some stand still
                grid.RemoveSight(&w.source, w.at, w.range, w.layer, w.mode);
                w.at.x += static_cast<float>(static_cast<int32_t>(random() % 81) - 40);
                w.at.z += static_cast<float>(static_cast<int32_t>(random() % 81) - 40);
                if (random() % 10 != 0) grid.AddSight(&w.source, w.at, w.range, w.layer, w.mode);  // or out of sight
            }
            // Up to 0.8 s: the longest frames step by the whole 255.
            const float frameTime = static_cast<float>(random() % 800) / 1000.0f;
            grid.UpdateFog(frameTime);
            // The whole grid's target, read from the layers, and its fade.
            grid.SetAllLayers(1);
            std::vector<uint8_t> target(cells);
            for (int32_t z = 0; z < grid.sizeZ(); ++z)
                for (int32_t x = 0; x < grid.sizeX(); ++x)
                    target[static_cast<size_t>(z * grid.sizeX() + x)] = grid.FogAlpha(z, x);
            grid.SetAllLayers(0);
            const float amount = frameTime * CSightGrid::kFadePerSecond;
            // At the 360 per second implied by the earlier test, 0.05 s gives a step of 18; a
            // frame of 0 still steps by 1, and 0.8 s reaches the cap of 255.
            const int32_t step = amount >= 255.0f ? 255 : std::max(1, static_cast<int32_t>(amount));
            int mismatches = 0;
            for (int32_t z = 0; z < grid.sizeZ(); ++z)
                for (int32_t x = 0; x < grid.sizeX(); ++x) {
                    const size_t i = static_cast<size_t>(z * grid.sizeX() + x);
                    int32_t s = shown[i];
                    // Seen cells fall towards 0, and explored ones move to 180 from either side:
                    // 190 with a step of 18 stops at 180. Unexplored targets leave the cell alone.
                    if (target[i] == 0) s = std::max(0, s - step);
                    if (target[i] == 180) s = s > 180 ? std::max(180, s - step) : std::min(180, s + step);
                    shown[i] = static_cast<uint8_t>(s);
                    // Without smooth fading the fog must equal the target itself.
                    const uint8_t expected = smooth ? shown[i] : target[i];
                    mismatches += grid.FogAlpha(z, x) != expected;
                }
            ASSERT_EQ(mismatches, 0) << "frame " << frame;
        }
    }
}

// Packs each texel's four bytes with byte 0 lowest, so the fourth byte is the top one: in
// 0xB4000000 it is 180, the explored alpha.
std::vector<uint32_t> Texels(platform::CGfxTexture* texture) {
    const uint8_t* data = texture->LevelData(0);
    std::vector<uint32_t> texels(texture->GetWidth() * texture->GetHeight());
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(data[i * 4]) | (static_cast<uint32_t>(data[i * 4 + 1]) << 8) |
                    (static_cast<uint32_t>(data[i * 4 + 2]) << 16) | (static_cast<uint32_t>(data[i * 4 + 3]) << 24);
    return texels;
}

TEST(SightTexture, WritesBothTexturesRowsFromCellZZero) {
    platform::CGfxRecordingDevice device;
    CSightGrid grid;
    // Eight tiles deep and sixteen across give 16 rows and 32 columns of cells.
    ASSERT_EQ(grid.Setup(8, 16, 20, 8, 0, 0), 1);  // 16 cells deep, 32 across
    // Each texel of the 16 by 16 texture covers 2 by 2 cells, so the 16 by 32 cells fill 8 rows
    // and all 16 columns.
    ASSERT_EQ(grid.CreateTexture(&device, 16, 8), 1);
    platform::CGfxTexture* sight = grid.texture();
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(sight->GetWidth(), 16u);
    EXPECT_EQ(sight->GetHeight(), 16u);
    EXPECT_EQ(sight->GetFormat(), static_cast<uint32_t>(platform::FMT_A8R8G8B8));

    SightSource seen, explored;
    grid.AddSight(&seen, At(2, 5), 0, 0, CSightGrid::MODE_DISC);
    grid.AddSight(&explored, At(15, 31), 0, 0, CSightGrid::MODE_DISC);
    // Added and removed at once, (15, 31) is left explored, while (2, 5) stays seen.
    grid.RemoveSight(&explored, At(15, 31), 0, 0, CSightGrid::MODE_DISC);
    ASSERT_EQ(grid.UpdateTexture(0.1f), 1);
    std::vector<uint32_t> texels = Texels(sight);
    // 8 texel rows of the grid, centred: 4 rows of margin above and below.
    for (uint32_t row = 0; row < 16; ++row) {
        for (uint32_t col = 0; col < 16; ++col) {
            uint32_t want = 0xFF000000;
            // Cell (2, 5) falls in texel row 1, column 2, pushed down by the 4 margin rows.
            if (row == 4 + 1 && col == 2) want = 0x00000000;  // cells (2..3, 4..5) hold the lit (2, 5)
            // Cell (15, 31) lands in texel row 7 plus 4 and column 15, with the explored alpha 180
            // in the top byte.
            if (row == 4 + 7 && col == 15) want = 0xB4000000;
            EXPECT_EQ(texels[row * 16 + col], want) << row << "," << col;
        }
    }

    platform::CGfxTexture* view = nullptr;
    ASSERT_FALSE(platform::GfxFailed(
        device.CreateTexture(128, 128, 1, 0, platform::FMT_A8R8G8B8, platform::POOL_MANAGED, &view)));
    // WriteRegion puts one texel per cell, shifted up by 1 row and left by 3 columns.
    ASSERT_EQ(grid.WriteRegion(view, 1, 3), 1);
    texels = Texels(view);
    EXPECT_EQ(texels[1 * 128 + 2], 0x00000000u) << "cell (2, 5) one row down, two across";
    EXPECT_EQ(texels[14 * 128 + 28], 0xB4000000u) << "cell (15, 31)";
    EXPECT_EQ(texels[0], 0xFF000000u);
    // Column 29 maps back to x 32, one past the last column, so it keeps the unexplored value.
    EXPECT_EQ(texels[14 * 128 + 29], 0xFF000000u) << "past the grid's edge";
    EXPECT_EQ(texels[127 * 128 + 127], 0xFF000000u);
    platform::GfxRelease(view);
}

}  // namespace
