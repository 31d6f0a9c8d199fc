/*
 * Keeps, for each of several sight layers, a count per grid cell of the sources that see it, and
 * turns those counts into fog that is drawn through a texture. Setup sizes the grid from map
 * tiles, opens the current layer and builds the slope tables and disc stencils that AddSight uses.
 * AddSight adds a source either as a whole disc or through an eight-octant shadow cast against the
 * cell heights set by SetHeights, and stores what it lit in the SightSource so RemoveSight can
 * take exactly that back later. Both mark the fog blocks they touch stale; UpdateFog then
 * recomputes the target alpha of stale blocks from the shared layers and, with smooth fading,
 * steps the shown alpha toward it. CreateTexture, UpdateTexture and RefreshTexture write that
 * alpha into a square texture, one texel per tile.
 */
#include "world/SightGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/ErrorReport.h"

using platform::CGfxTexture;
using platform::Vec3;

namespace {

// Counts of the sources seeing a cell saturate at the largest int16_t.
constexpr int16_t kMaxCount = 32767;
// Fog alphas: the lower the value the more is seen, so std::min across layers or cells picks the
// most visible one.
constexpr uint8_t kVisible = 0, kExplored = 180, kUnexplored = 255;

// One row of a fog block faded by step: visible cells clear toward 0,
// explored ones move toward 180 from either side, unexplored ones stay.
// Written without branches, in bytes, so that the compiler does a block's
// row of 16 cells in a few vector operations. Returns nonzero when a cell
// moved.
uint8_t FadeFogRow(const uint8_t* target, uint8_t* shown, size_t width, uint8_t step) {
    // OR of every cell's change, so any moved cell leaves it nonzero.
    uint8_t moved = 0;
    for (size_t i = 0; i < width; ++i) {
        const uint8_t t = target[i], v = shown[i];
        // v - step and v + step, held to 0..255.
        const uint8_t down = static_cast<uint8_t>(v - std::min(v, step));
        const uint8_t up = static_cast<uint8_t>(v + std::min(static_cast<uint8_t>(255 - v), step));
        // From above 180 the cell falls to no lower than 180, from below it
        // rises to no higher: one of the two terms is always 180.
        const uint8_t explored = static_cast<uint8_t>(std::max(down, kExplored) + std::min(up, kExplored) - kExplored);
        // Worked through the explored blend above with step 30: v = 200 gives down 170 and up 230,
        // so 180 + 180 - 180 = 180; v = 100 gives down 70 and up 130, so 180 + 130 - 180 = 130.
        // Each mask here is all ones or zero, so exactly one of the three results is kept per
        // cell.
        const uint8_t toVisible = t == kVisible ? 0xFF : 0, toExplored = t == kExplored ? 0xFF : 0;
        const uint8_t faded =
            static_cast<uint8_t>((down & toVisible) | (explored & toExplored) | (v & ~(toVisible | toExplored)));
        // The XOR is nonzero exactly when the faded value differs from the old one.
        moved |= static_cast<uint8_t>(faded ^ v);
        shown[i] = faded;
    }
    return moved;
}

}  // namespace

// Releases the grid buffers and the texture through Free.
CSightGrid::~CSightGrid() { Free(); }

int CSightGrid::Setup(int32_t zTiles, int32_t xTiles, float tileSize, int32_t cellsPerTileDivisor,
                      uint32_t smoothFade, int32_t current) {
    // Any earlier grid is dropped first, so a failed Setup leaves an empty grid with every layer
    // closed.
    Free();
    // The divisor must go into 16 at least once, and tileSize must be positive and finite because
    // m_cellSize is later a divisor.
    if (cellsPerTileDivisor < 1 || cellsPerTileDivisor > 16 || !(tileSize > 0) || !std::isfinite(tileSize)) {
        ErrorReport().SetError(ERR_DATA, "sight grid cell divisor %d, tile size %f", cellsPerTileDivisor,
                               static_cast<double>(tileSize));
        return 0;
    }
    if (current < 0 || current >= kLayerCount) {
        ErrorReport().SetError(ERR_DATA, "sight grid layer %d", current);
        return 0;
    }
    // Grid sides are 16 cells per whole 8 tiles, dropping leftover tiles: 100 tiles give 12 x 16 =
    // 192 cells. A negative tile count gives a negative size, caught next.
    const int32_t sizeZ = (zTiles / 8) * 16, sizeX = (xTiles / 8) * 16;
    if (zTiles < 0 || xTiles < 0 || sizeZ > kMaxSide || sizeX > kMaxSide) {
        ErrorReport().SetError(ERR_DATA, "sight grid of %d x %d tiles", xTiles, zTiles);
        return 0;
    }
    m_sizeZ = sizeZ;
    m_sizeX = sizeX;
    // Integer division: divisor 2 gives 16 / 2 = 8 and cells of tileSize / 8; divisor 3 gives 16 /
    // 3 = 5.
    m_cellSize = tileSize / static_cast<float>(16 / cellsPerTileDivisor);
    m_smoothFade = smoothFade;
    m_current = current;
    const size_t cells = static_cast<size_t>(sizeZ) * static_cast<size_t>(sizeX);
    // Every cell starts with no layer bits, unexplored in both fog buffers and at height 0.
    m_cellLayers.assign(cells, 0);
    m_fogTarget.assign(cells, kUnexplored);
    m_fogShown.assign(cells, kUnexplored);
    m_blockHeight.assign(cells, 0.0f);
    // Height blocks and fog blocks round up, so edge blocks may hang past the grid and are clipped
    // wherever they are walked.
    m_blocksX = (sizeX + kBlock - 1) / kBlock;
    m_blockMax.assign(static_cast<size_t>(m_blocksX) * static_cast<size_t>((sizeZ + kBlock - 1) / kBlock), 0.0f);
    m_fogBlocksZ = (sizeZ + kFogBlock - 1) / kFogBlock;
    m_fogBlocksX = (sizeX + kFogBlock - 1) / kFogBlock;
    // Nothing is seen yet: every cell's fog is already what the layers make
    // of it, so the first step has only the blocks that sight reached to do.
    m_fogStale.assign(static_cast<size_t>(m_fogBlocksZ) * static_cast<size_t>(m_fogBlocksX), 0);
    // No block is fading yet; UpdateFog sets this when it recomputes a stale block.
    m_fogFading.assign(m_fogStale.size(), 0);
    // Free closed every layer, so the current one is opened here as a shared layer whose counts
    // reach the fog.
    OpenLayer(current, 1);
    // The slopes of the near and far corners of every cell an octant can visit.
    m_slopeLow.assign((kMaxRadius + 1) * (kMaxRadius + 1), 0);
    m_slopeHigh.assign((kMaxRadius + 1) * (kMaxRadius + 1), 0);
    for (int32_t j = 1; j <= kMaxRadius; ++j) {
        for (int32_t col = 0; col <= j; ++col) {
            m_slopeLow[static_cast<size_t>(j * (kMaxRadius + 1) + col)] =
                (static_cast<float>(col) - 0.5f) / (static_cast<float>(j) + 0.5f);
            m_slopeHigh[static_cast<size_t>(j * (kMaxRadius + 1) + col)] =
                (static_cast<float>(col) + 0.5f) / (static_cast<float>(j) - 0.5f);
        }
    }
    // One disc stencil per radius 0..kMaxRadius, a (2k + 1)-square of 0/1 flags stored row by row.
    m_stencils.resize(kMaxRadius + 1);
    for (int32_t k = 0; k <= kMaxRadius; ++k) {
        const int32_t side = 2 * k + 1;
        std::vector<uint8_t>& stencil = m_stencils[static_cast<size_t>(k)];
        stencil.assign(static_cast<size_t>(side * side), 0);
        for (int32_t i = 0; i < side; ++i) {
            for (int32_t j = 0; j < side; ++j) {
                double di = i - k, dj = j - k;
                // A cell is in when its distance plus 0.4 truncates to at most k: for k = 1 the
                // corner at 1.414 gives 1, so the stencil is the full 3 x 3; for k = 2 the corner
                // at 2.83 gives 3 and is left out, while (2, 1) at 2.24 gives 2 and is in.
                if (static_cast<int32_t>(std::sqrt(di * di + dj * dj) + 0.4) <= k)
                    stencil[static_cast<size_t>(i * side + j)] = 1;
            }
        }
    }
    return 1;
}

// Opening an already active layer does nothing, so its counts and shared flag survive;
// out-of-range layers are ignored.
void CSightGrid::OpenLayer(int32_t layer, uint32_t shared) {
    if (layer < 0 || layer >= kLayerCount || m_layers[layer].active) return;
    Layer& l = m_layers[layer];
    l.active = 1;
    l.shared = shared;
    // A new layer has seen nothing and leaves every cell's fog as it is.
    l.values.assign(static_cast<size_t>(m_sizeZ) * static_cast<size_t>(m_sizeX), -1);
    // Clears the layer's bits in every cell, which SeenAround would otherwise read for the newly
    // opened layer.
    for (uint32_t& cell : m_cellLayers) cell &= ~LayerBits(layer);
}

// Bounds are inclusive cell indices, clipped to the grid; a rectangle wholly off the grid marks
// nothing and leaves m_fogChanged as it was.
void CSightGrid::MarkFog(int32_t z0, int32_t x0, int32_t z1, int32_t x1) {
    z0 = std::max(z0, 0), x0 = std::max(x0, 0);
    z1 = std::min(z1, m_sizeZ - 1), x1 = std::min(x1, m_sizeX - 1);
    if (z0 > z1 || x0 > x1) return;
    m_fogChanged = true;
    // Every fog block the rectangle touches goes stale; UpdateFog recomputes it on its next call.
    for (int32_t bz = z0 / kFogBlock; bz <= z1 / kFogBlock; ++bz)
        for (int32_t bx = x0 / kFogBlock; bx <= x1 / kFogBlock; ++bx)
            m_fogStale[static_cast<size_t>(bz * m_fogBlocksX + bx)] = 1;
}

// Assigning fresh vectors gives the memory back, where clear() would keep the capacity. m_cellSize
// is left as it was.
void CSightGrid::Free() {
    for (Layer& layer : m_layers) layer = Layer();
    m_cellLayers = std::vector<uint32_t>();
    m_fogTarget = std::vector<uint8_t>();
    m_fogShown = std::vector<uint8_t>();
    m_fogStale = std::vector<uint8_t>();
    m_fogFading = std::vector<uint8_t>();
    m_fogChanged = false;
    m_fogBlocksZ = m_fogBlocksX = 0;
    m_blockHeight = std::vector<float>();
    m_blockMax = std::vector<float>();
    m_stencils = std::vector<std::vector<uint8_t>>();
    m_sizeZ = m_sizeX = 0;
    // Texture sizes and margins reset too, so TextureArea reports nothing until CreateTexture runs
    // again.
    platform::GfxRelease(m_texture);
    m_textureSide = m_marginZ = m_marginX = m_texelsZ = m_texelsX = 0;
}

// Returns the layer's count at the cell under position: -1 never seen, 0 seen before, above 0 the
// number of sources seeing it now; -2 when the layer is closed, the cell size is not positive or
// the point is off the grid.
int32_t CSightGrid::GetCell(const Vec3& position, int32_t layer) const {
    layer = ResolveLayer(layer);
    if (!IsLayerActive(layer) || m_cellSize <= 0) return -2;
    // Truncation toward zero: with cells of 1.25, z = 3.9 gives cell 3.
    const int32_t z = static_cast<int32_t>(position.z / m_cellSize), x = static_cast<int32_t>(position.x / m_cellSize);
    if (z < 0 || x < 0 || z >= m_sizeZ || x >= m_sizeX) return -2;
    return m_layers[layer].values[Index(z, x)];
}

// anyShared widens the question from the resolved layer alone to every active shared layer; the
// mask is handed to SquareSight::Answer.
int32_t CSightGrid::AnySeen(int32_t layer, const Vec3& position, float radius, uint32_t anyShared) const {
    uint32_t wanted = 0;
    for (int32_t l = 0; l < kLayerCount; ++l)
        if (m_layers[l].active && (anyShared ? m_layers[l].shared != 0 : l == ResolveLayer(layer))) wanted |= 1u << l;
    return SeenAround(position, radius).Answer(wanted);
}

// Bit l is set for each active layer l.
uint32_t CSightGrid::OpenLayers() const {
    uint32_t open = 0;
    for (int32_t l = 0; l < kLayerCount; ++l)
        if (m_layers[l].active) open |= 1u << l;
    return open;
}

// Looks at a square of half-side radius / cellSize cells around position, clipped to the grid:
// radius 3.5 with cells of 1.25 gives half 2, a 5 x 5 square.
CSightGrid::SquareSight CSightGrid::SeenAround(const Vec3& position, float radius) const {
    SquareSight sight;
    if (m_cellSize <= 0) return sight;
    const int32_t half = std::clamp(static_cast<int32_t>(radius / m_cellSize), 0, kMaxSide);
    const int32_t cz = static_cast<int32_t>(position.z / m_cellSize), cx = static_cast<int32_t>(position.x / m_cellSize);
    const int32_t z0 = std::max(cz - half, 0), z1 = std::min(cz + half, m_sizeZ - 1);
    const int32_t x0 = std::max(cx - half, 0), x1 = std::min(cx + half, m_sizeX - 1);
    uint32_t bits = 0;
    for (int32_t z = z0; z <= z1; ++z) {
        const uint32_t* row = m_cellLayers.data() + Index(z, 0);
        // Takes the union of every cell's bits in the square; only whether a bit occurs matters,
        // not in which cell.
        for (int32_t x = x0; x <= x1; ++x) bits |= row[x];
    }
    const uint32_t open = OpenLayers();
    // Masked by the open layers: the low bits are lit layers and the bits from kExploredShift up
    // are explored ones.
    sight.lit = bits & open;
    sight.explored = (bits >> kExploredShift) & open;
    // False when the square lies wholly off the grid, in which case bits stayed 0.
    sight.onGrid = z0 <= z1 && x0 <= x1;
    return sight;
}

// Gives the centre cell, the radius in cells and the square clipped to the grid; the centre itself
// may lie off the grid. Example: range 10 with cells of 1.25 gives r = 8, and cz = 3 gives z0 = 0
// and z1 = 11 on a large enough grid.
CSightGrid::Footprint CSightGrid::MakeFootprint(const Vec3& position, float range) const {
    Footprint fp;
    fp.cz = static_cast<int32_t>(position.z / m_cellSize);
    fp.cx = static_cast<int32_t>(position.x / m_cellSize);
    // Stencils end at radius 40; a larger range would index past them.
    const float cells = range / m_cellSize;
    // Non-positive or NaN ranges give r = 0, a single cell.
    fp.r = cells >= static_cast<float>(kMaxRadius) ? kMaxRadius : (cells > 0 ? static_cast<int32_t>(cells) : 0);
    fp.z0 = std::max(fp.cz - fp.r, 0);
    fp.z1 = std::min(fp.cz + fp.r, m_sizeZ - 1);
    fp.x0 = std::max(fp.cx - fp.r, 0);
    fp.x1 = std::min(fp.cx + fp.r, m_sizeX - 1);
    return fp;
}

// Lights one cell for a cast at most once: s indexes the source's (2r + 1)-square, so rays and
// octants that reach the same cell count it once, and cells outside the disc stencil are left
// alone.
void CSightGrid::Light(Cast& cast, int32_t z, int32_t x) {
    const Footprint& fp = *cast.fp;
    const size_t side = static_cast<size_t>(2 * fp.r + 1);
    const size_t s = static_cast<size_t>(z - fp.cz + fp.r) * side + static_cast<size_t>(x - fp.cx + fp.r);
    if (cast.lit[s] || !cast.stencil[s]) return;
    cast.lit[s] = 1;
    int16_t& v = cast.values[Index(z, x)];
    // -1 and 0 both become 1, others rise by one up to kMaxCount: 5 becomes 6.
    v = v == -1 ? 1 : (v < kMaxCount ? static_cast<int16_t>(v + 1) : v);
    // Sets the layer's bits in the cell union read by SeenAround.
    cast.cellLayers[Index(z, x)] |= cast.layerBits;
}

// Recursive shadow cast over one octant, from row onward, of the wedge between slope start
// (towards the diagonal) and end (towards the axis); p steps from row to row and q along a row.
// When a wall opens a shadow, the wedge above it goes on in a child call from the next row while
// this call continues below the wall. kClipped adds the grid-bounds check only for squares that
// cross the grid's edge.
template <bool kClipped>
void CSightGrid::CastOctant(Cast& cast, int32_t row, float start, float end, int32_t px, int32_t pz, int32_t qx,
                            int32_t qz) {
    // An empty wedge lights nothing.
    if (start < end) return;
    const Footprint& fp = *cast.fp;
    const int32_t side = 2 * fp.r + 1;
    // Along a row the cell moves by q: one step in the grid and in the source's square.
    const ptrdiff_t cellStep = static_cast<ptrdiff_t>(qz) * m_sizeX + qx;
    const ptrdiff_t squareStep = static_cast<ptrdiff_t>(qz) * side + qx;
    const float* heights = m_blockHeight.data();
    float nextStart = start;
    // Rows run up to the footprint radius; cells beyond the disc are filtered by the stencil in
    // the lit test.
    for (int32_t j = row; j <= fp.r; ++j) {
        bool blocked = false;
        const int32_t rowZ = fp.cz + j * pz, rowX = fp.cx + j * px;
        const ptrdiff_t rowCell = static_cast<ptrdiff_t>(rowZ) * m_sizeX + rowX;
        const ptrdiff_t rowSquare = static_cast<ptrdiff_t>(rowZ - fp.cz + fp.r) * side + (rowX - fp.cx + fp.r);
        const float* low = m_slopeLow.data() + j * (kMaxRadius + 1);
        const float* high = m_slopeHigh.data() + j * (kMaxRadius + 1);
        // From the diagonal (slope 1) towards the axis (slope 0).
        for (int32_t col = j; col >= 0; --col) {
            // The cell lies wholly beyond start, above the wedge: go on towards the axis.
            if (low[col] > start) continue;
            // This cell and every later, lower column lie below end: the row is done.
            if (high[col] < end) break;
            const int32_t z = rowZ + col * qz, x = rowX + col * qx;
            if (kClipped && (z < fp.z0 || z > fp.z1 || x < fp.x0 || x > fp.x1)) continue;
            const ptrdiff_t cell = rowCell + col * cellStep;
            // A wall rises above the eye height plus clearance; this loop never lights a wall cell
            // itself.
            const bool wall = heights[cell] > cast.blockAbove;
            // Cells on the bounding rays are the rays' own.
            if (col != 0 && col != j && !wall) {
                const ptrdiff_t s = rowSquare + col * squareStep;
                if (!cast.lit[s] && cast.stencil[s]) {
                    cast.lit[s] = 1;
                    int16_t& v = cast.values[cell];
                    v = v == -1 ? 1 : (v < kMaxCount ? static_cast<int16_t>(v + 1) : v);
                    cast.cellLayers[cell] |= cast.layerBits;
                }
            }
            // Inside a run of walls each wall pushes the next start down to its low slope; the
            // first open cell after the run resumes with start there.
            if (blocked) {
                if (wall) {
                    nextStart = low[col];
                    continue;
                }
                blocked = false;
                start = nextStart;
            } else if (wall && j < fp.r) {
                blocked = true;
                // The wedge above this wall continues from the next row while this call keeps the
                // part below; the last row has nothing beyond it, so it gets no child call.
                CastOctant<kClipped>(cast, j + 1, start, high[col], px, pz, qx, qz);
                nextStart = low[col];
            }
        }
        // A row ending in walls leaves nothing visible below them for this call; the part above
        // was handed to the child.
        if (blocked) break;
    }
}

// Lights the centre, walks the eight straight rays, then casts each octant between its axis ray
// and its diagonal ray.
void CSightGrid::CastLineOfSight(Cast& cast) {
    const Footprint& fp = *cast.fp;
    Light(cast, fp.cz, fp.cx);
    // The eight rays, indexed by (dz + 1) * 3 + (dx + 1): stopped at their first cell?
    bool stoppedFirst[9] = {};
    for (int32_t dz = -1; dz <= 1; ++dz) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dz == 0) continue;
            int32_t step = 1;
            // Each ray lights cells until it leaves the clipped square or Blocks stops it; the
            // stopping cell is not lit.
            for (; step <= fp.r; ++step) {
                const int32_t z = fp.cz + dz * step, x = fp.cx + dx * step;
                if (z < fp.z0 || z > fp.z1 || x < fp.x0 || x > fp.x1 || Blocks(cast, z, x)) break;
                Light(cast, z, x);
            }
            // Only a ray stopped at step 1 with a radius of at least 1 counts, so r = 0 never
            // skips an octant.
            stoppedFirst[(dz + 1) * 3 + (dx + 1)] = step == 1 && fp.r >= 1;
        }
    }
    // Octants: a primary axis p and a side q; bounded by the ray p and the diagonal p + q.
    const bool clipped =
        fp.z0 != fp.cz - fp.r || fp.z1 != fp.cz + fp.r || fp.x0 != fp.cx - fp.r || fp.x1 != fp.cx + fp.r;
    // Each row is {px, pz, qx, qz}.
    static constexpr int32_t kOctants[8][4] = {{1, 0, 0, 1},  {1, 0, 0, -1},  {-1, 0, 0, 1}, {-1, 0, 0, -1},
                                               {0, 1, 1, 0},  {0, 1, -1, 0},  {0, -1, 1, 0}, {0, -1, -1, 0}};
    for (const auto& o : kOctants) {
        const int32_t px = o[0], pz = o[1], qx = o[2], qz = o[3];
        // When both row-1 cells of the octant, on its axis and its diagonal, stopped their rays,
        // the octant is skipped. E.g. {1, 0, 0, 1} checks index 5 for the axis and 8 for the
        // diagonal.
        if (stoppedFirst[(pz + 1) * 3 + (px + 1)] && stoppedFirst[(pz + qz + 1) * 3 + (px + qx + 1)]) continue;
        // Most squares lie wholly on the grid: no cell then needs its bounds checked.
        if (clipped)
            CastOctant<true>(cast, 1, 1.0f, 0.0f, px, pz, qx, qz);
        else
            CastOctant<false>(cast, 1, 1.0f, 0.0f, px, pz, qx, qz);
    }
}

// Adds one source to a layer and records its position, range, layer and mode in source, which
// RemoveSight later uses in place of its own arguments. A null source or a closed or out-of-range
// layer adds nothing and leaves source as it was.
void CSightGrid::AddSight(SightSource* source, const Vec3& position, float range, int32_t layer, int32_t mode) {
    if (!source || layer < 0 || layer >= kLayerCount || !m_layers[layer].active) return;
    const Footprint fp = MakeFootprint(position, range);
    // The fog blocks under the footprint go stale whether or not the cast lights anything.
    MarkFog(fp.z0, fp.x0, fp.z1, fp.x1);
    const int32_t side = 2 * fp.r + 1;
    int16_t* values = m_layers[layer].values.data();
    const uint8_t* stencil = Stencil(fp.r);
    source->position = position;
    source->range = range;
    source->layer = layer;
    source->mode = mode;
    source->added = true;
    // Disc mode adds the stencil directly and keeps no per-source marks, because removal takes the
    // stencil again.
    if (mode == MODE_DISC) {
        AddToCells(layer, stencil, fp);
        return;
    }
    // Per-source marks, one per cell of the square and all zero so far; removal subtracts exactly
    // these.
    source->lit.assign(static_cast<size_t>(side * side), 0);
    // Line of sight starts at the centre cell: an eye off the grid sees nothing.
    if (fp.cz < 0 || fp.cz >= m_sizeZ || fp.cx < 0 || fp.cx >= m_sizeX) return;
    // Walls are cells higher than the eye at position.y + kEyeClearance.
    Cast cast{values, m_cellLayers.data(),       LayerBits(layer), source->lit.data(), stencil,
              &fp,    position.y + kEyeClearance};
    // A blocking cell only ever shades cells farther out than itself, so
    // without one in the square the cast would light the whole disc.
    bool open = true;
    // Checks each height block the square touches; the outer condition stops at the first block
    // found to hold a wall.
    for (int32_t bz = fp.z0 / kBlock; bz <= fp.z1 / kBlock && open; ++bz)
        for (int32_t bx = fp.x0 / kBlock; bx <= fp.x1 / kBlock; ++bx)
            open &= !(m_blockMax[static_cast<size_t>(bz * m_blocksX + bx)] > cast.blockAbove);
    // Some block may hold a wall, so a shadow cast is needed; otherwise the disc is lit whole.
    if (!open) {
        CastLineOfSight(cast);
        return;
    }
    // Cells of the square off the grid are never read back: the removal clips alike.
    std::memcpy(cast.lit, stencil, static_cast<size_t>(side * side));
    // Same counting as disc mode, but source->lit now holds the stencil for removal.
    AddToCells(layer, stencil, fp);
}

// Takes a source added by AddSight back out, using what AddSight stored in it; the arguments are
// unused. Sources never added, or already removed, are ignored, and source->added is cleared
// before any other check, so a second call does nothing.
void CSightGrid::RemoveSight(SightSource* source, const Vec3& /*position*/, float /*range*/, int32_t /*layer*/,
                             int32_t /*mode*/) {
    if (!source || !source->added) return;
    source->added = false;
    const int32_t layer = source->layer;
    if (layer < 0 || layer >= kLayerCount || !m_layers[layer].active) return;
    const Footprint fp = MakeFootprint(source->position, source->range);
    // The fog under the stored footprint goes stale, as on adding.
    MarkFog(fp.z0, fp.x0, fp.z1, fp.x1);
    const int32_t side = 2 * fp.r + 1;
    const bool disc = source->mode == MODE_DISC;
    // Cast marks must match the square that the stored range gives; otherwise nothing is taken.
    if (!disc && source->lit.size() != static_cast<size_t>(side * side)) return;
    const uint8_t* marks = disc ? Stencil(fp.r) : source->lit.data();
    int16_t* values = m_layers[layer].values.data();
    // Only the lit bit is cleared below; the explored bit stays, so the cell reads as seen before.
    const uint32_t litBit = 1u << layer;
    for (int32_t z = fp.z0; z <= fp.z1; ++z) {
        const uint8_t* mark = marks + (z - fp.cz + fp.r) * side + (fp.x0 - fp.cx + fp.r);
        int16_t* v = values + Index(z, fp.x0);
        uint32_t* cell = m_cellLayers.data() + Index(z, fp.x0);
        // -1 and 0 were never lit by this source: nothing to take. (Branch-free, so it vectorises.)
        for (int32_t i = 0; i <= fp.x1 - fp.x0; ++i) {
            // Subtracts the mark only from positive counts: 3 with a mark goes to 2, and 1 goes to
            // 0.
            v[i] = static_cast<int16_t>(v[i] - (mark[i] & (v[i] > 0)));
            // A count at or below 0 clears the layer's lit bit: 1 - 1 = 0 leaves the cell explored
            // but unlit.
            cell[i] &= ~(v[i] > 0 ? 0u : litBit);
        }
    }
}

// Adds a 0/1 mark square of side 2r + 1, centred on the footprint, to the layer's counts over the
// clipped rectangle, row by row.
void CSightGrid::AddToCells(int32_t layer, const uint8_t* marks, const Footprint& fp) {
    const int32_t side = 2 * fp.r + 1;
    int16_t* values = m_layers[layer].values.data();
    const uint32_t bits = LayerBits(layer);
    for (int32_t z = fp.z0; z <= fp.z1; ++z) {
        const uint8_t* mark = marks + (z - fp.cz + fp.r) * side + (fp.x0 - fp.cx + fp.r);
        int16_t* v = values + Index(z, fp.x0);
        uint32_t* cell = m_cellLayers.data() + Index(z, fp.x0);
        // -1 (never seen) becomes 1; a full count stays full.
        for (int32_t i = 0; i <= fp.x1 - fp.x0; ++i) {
            const int32_t m = mark[i], old = v[i];
            // Worked: old -1 with mark 1 gives -1 + 1 + 1 = 1, old 0 gives 1 and old 4 gives 5;
            // mark 0 leaves any old value.
            const int32_t next = old + m + (m & (old == -1));
            v[i] = static_cast<int16_t>(next > kMaxCount ? kMaxCount : next);
            // Marked cells gain the layer's bits; unmarked ones keep theirs.
            cell[i] |= m ? bits : 0u;
        }
    }
}

// Turning smooth fading on starts the shown fog at the target, so it does not fade in from values
// left over while fading was off.
void CSightGrid::SetSmoothFade(uint32_t flag) {
    if (flag && !m_smoothFade) m_fogShown = m_fogTarget;
    m_smoothFade = flag;
}

// Sets a cell's height to the highest of ground and, when quarters is not null, its four values,
// keeping its height block's maximum current; off-grid cells are ignored.
void CSightGrid::SetHeights(int32_t cellZ, int32_t cellX, float ground, const float quarters[4]) {
    if (cellZ < 0 || cellX < 0 || cellZ >= m_sizeZ || cellX >= m_sizeX) return;
    float highest = ground;
    for (int i = 0; i < 4 && quarters; ++i) highest = std::max(highest, quarters[i]);
    m_blockHeight[Index(cellZ, cellX)] = highest;
    float& blockMax = m_blockMax[static_cast<size_t>((cellZ / kBlock) * m_blocksX + cellX / kBlock)];
    // Raising or matching the maximum needs no scan.
    if (highest >= blockMax) {
        blockMax = highest;
        return;
    }
    // Lowered: the block's highest cell may be another one now.
    blockMax = -INFINITY;
    // Rescans the block's cells that lie inside the grid; edge blocks stop at the grid's side.
    const int32_t z0 = cellZ / kBlock * kBlock, x0 = cellX / kBlock * kBlock;
    for (int32_t z = z0; z < std::min(z0 + kBlock, m_sizeZ); ++z)
        for (int32_t x = x0; x < std::min(x0 + kBlock, m_sizeX); ++x)
            blockMax = std::max(blockMax, m_blockHeight[Index(z, x)]);
}

// Derives a fog alpha from the counts of every active shared layer: a lit cell in any of them
// returns visible at once, otherwise a 0 in any makes it explored, otherwise it is unexplored.
// Non-shared layers never reach the fog.
uint8_t CSightGrid::TargetAlpha(size_t index) const {
    uint8_t alpha = kUnexplored;
    for (const Layer& layer : m_layers) {
        if (!layer.active || !layer.shared) continue;
        int16_t v = layer.values[index];
        if (v >= 1) return kVisible;
        if (v == 0) alpha = kExplored;
    }
    return alpha;
}

uint8_t CSightGrid::CurrentAlpha(size_t index) const {
    // With m_allLayers the counts are read directly, bypassing both fog buffers, which UpdateFog
    // leaves untouched in that mode.
    if (m_allLayers) return TargetAlpha(index);
    // Smooth fade shows the stepped alpha; otherwise the target shows at once.
    return m_smoothFade ? m_fogShown[index] : m_fogTarget[index];
}

uint8_t CSightGrid::FogAlpha(int32_t cellZ, int32_t cellX) const {
    // Off the grid reads as unexplored.
    if (cellZ < 0 || cellX < 0 || cellZ >= m_sizeZ || cellX >= m_sizeX) return kUnexplored;
    return CurrentAlpha(Index(cellZ, cellX));
}

// Recomputes stale blocks and, with smooth fade, steps their shown alpha. It clears m_fogChanged
// on every call, even when m_allLayers makes the rest do nothing.
void CSightGrid::UpdateFog(float frameTime) {
    m_fogChanged = false;
    if (m_allLayers) return;
    const float amount = frameTime * kFadePerSecond;
    // The step per call is at least 1 and at most 255: an amount of 0.4 gives 1, 3.7 gives 3 and
    // 300 gives 255.
    const int32_t step = amount >= 255.0f ? 255 : std::max(1, static_cast<int32_t>(amount > 0 ? amount : 0));
    // Blocks are independent: each is worked out and faded while its cells
    // are at hand.
    for (int32_t bz = 0; bz < m_fogBlocksZ; ++bz)
        for (int32_t bx = 0; bx < m_fogBlocksX; ++bx) {
            const size_t b = static_cast<size_t>(bz * m_fogBlocksX + bx);
            // A stale block is rebuilt once and then keeps fading until a step moves none of its
            // cells.
            if (m_fogStale[b]) {
                m_fogStale[b] = 0;
                m_fogFading[b] = 1;
                UpdateFogBlock(bz, bx);
            }
            // Without smooth fade the fading flag stays set, so those blocks get faded once
            // smoothing is turned on.
            if (m_smoothFade && m_fogFading[b]) m_fogFading[b] = FadeFogBlock(bz, bx, step) ? 1 : 0;
        }
}

// Rebuilds one fog block's target alpha, clipped to the grid, as the lowest alpha any active
// shared layer gives each cell.
void CSightGrid::UpdateFogBlock(int32_t blockZ, int32_t blockX) {
    const int32_t z0 = blockZ * kFogBlock, z1 = std::min(z0 + kFogBlock, m_sizeZ);
    const int32_t x0 = blockX * kFogBlock, x1 = std::min(x0 + kFogBlock, m_sizeX);
    const size_t width = static_cast<size_t>(x1 - x0);
    // Starting at unexplored, a block under no shared layer stays unexplored.
    for (int32_t z = z0; z < z1; ++z) std::fill_n(m_fogTarget.data() + Index(z, x0), width, kUnexplored);
    // Layer by layer, so each pass is a plain loop: a lit cell anywhere wins, then an explored one.
    for (const Layer& layer : m_layers) {
        if (!layer.active || !layer.shared) continue;
        for (int32_t z = z0; z < z1; ++z) {
            const int16_t* values = layer.values.data() + Index(z, x0);
            uint8_t* target = m_fogTarget.data() + Index(z, x0);
            for (size_t i = 0; i < width; ++i) {
                const uint8_t alpha = values[i] >= 1 ? kVisible : (values[i] == 0 ? kExplored : kUnexplored);
                target[i] = std::min(target[i], alpha);
            }
        }
    }
}

// True when a cell moved: a block stepped without a change has every cell
// where the fade leaves it (visible at 0, explored at 180, unexplored as it
// was) and stays so until its sight changes.
bool CSightGrid::FadeFogBlock(int32_t blockZ, int32_t blockX, int32_t step) {
    const int32_t z0 = blockZ * kFogBlock, z1 = std::min(z0 + kFogBlock, m_sizeZ);
    const int32_t x0 = blockX * kFogBlock, x1 = std::min(x0 + kFogBlock, m_sizeX);
    const size_t width = static_cast<size_t>(x1 - x0);
    // UpdateFog already keeps the step at most 255; clamping again makes it fit a byte.
    const uint8_t byteStep = static_cast<uint8_t>(std::clamp(step, 0, 255));
    uint8_t moved = 0;
    for (int32_t z = z0; z < z1; ++z)
        moved |= FadeFogRow(m_fogTarget.data() + Index(z, x0), m_fogShown.data() + Index(z, x0), width, byteStep);
    return moved != 0;
}

// Releases the texture but keeps the fog, so CreateTexture can build the texture again.
void CSightGrid::ReleaseTexture() { platform::GfxRelease(m_texture); }

int CSightGrid::CreateTexture(platform::CGfxDevice* device, int32_t xTiles, int32_t zTiles) {
    platform::GfxRelease(m_texture);
    // One texel per tile, with tiles rounded down to a multiple of 8 and capped at kMaxSide: 100 x
    // 64 tiles give 96 x 64 texels.
    m_texelsX = std::clamp(xTiles / 8 * 8, 0, kMaxSide);
    m_texelsZ = std::clamp(zTiles / 8 * 8, 0, kMaxSide);
    // The texture is square and the area sits centred in it: side 96 with 64 texel rows gives
    // marginZ = 16.
    m_textureSide = std::max(m_texelsX, m_texelsZ);
    m_marginX = (m_textureSide - m_texelsX) / 2;
    m_marginZ = (m_textureSide - m_texelsZ) / 2;
    // Sizes and margins are already set when this fails.
    if (!device || m_textureSide == 0) {
        ErrorReport().SetError(ERR_DEVICE_CALL, "sight texture of %d x %d tiles", xTiles, zTiles);
        return 0;
    }
    const uint32_t side = static_cast<uint32_t>(m_textureSide);
    platform::GfxResult hr =
        device->CreateTexture(side, side, 1, 0, platform::FMT_A8R8G8B8, platform::POOL_MANAGED, &m_texture);
    if (platform::GfxFailed(hr)) {
        m_texture = nullptr;
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "SightGrid", __LINE__, hr);
        return 0;
    }
    // Fills the whole texture at once with two cells per texel side from cell (0, 0), so each
    // texel covers the 2 x 2 cells of one tile.
    return WriteTexels(m_texture, 0, 0, 2, m_marginZ, m_marginX, m_texelsZ, m_texelsX);
}

// Steps the fog and rewrites every texel on each call.
int CSightGrid::UpdateTexture(float frameTime) {
    UpdateFog(frameTime);
    return RefreshTexture();
}

// Rewrites the texture from the current fog without stepping it; returns 0 when there is no
// texture.
int CSightGrid::RefreshTexture() const {
    if (!m_texture) return 0;
    return WriteTexels(m_texture, 0, 0, 2, m_marginZ, m_marginX, m_texelsZ, m_texelsX);
}

// Gives the UV rectangle of the grid's area inside the square texture: side 96, marginZ 16 and 64
// rows give v0 = 16/96 and v1 = 80/96.
bool CSightGrid::TextureArea(float* u0, float* v0, float* u1, float* v1) const {
    if (!m_texture || m_textureSide <= 0) return false;
    const float side = static_cast<float>(m_textureSide);
    *u0 = static_cast<float>(m_marginX) / side;
    *v0 = static_cast<float>(m_marginZ) / side;
    *u1 = static_cast<float>(m_marginX + m_texelsX) / side;
    *v1 = static_cast<float>(m_marginZ + m_texelsZ) / side;
    return true;
}

// Writes a texture of any size with one cell per texel, starting at cell (cellZ, cellX); texels
// past the grid read as unexplored.
int CSightGrid::WriteRegion(CGfxTexture* texture, int32_t cellZ, int32_t cellX) const {
    if (!texture) return 0;
    return WriteTexels(texture, cellZ, cellX, 1, 0, 0, static_cast<int32_t>(texture->GetHeight()),
                       static_cast<int32_t>(texture->GetWidth()));
}

// Texel (row, col) of the area starting at (marginZ, marginX) shows the cells
// from (originZ + row x n, originX + col x n) on, n x n of them, the most
// visible one; everything else in the texture is unexplored.
int CSightGrid::WriteTexels(CGfxTexture* texture, int32_t originZ, int32_t originX, int32_t cellsPerTexel,
                            int32_t marginZ, int32_t marginX, int32_t texelsZ, int32_t texelsX) const {
    platform::GfxLockedRect locked;
    // A failed lock writes nothing and returns 0.
    if (platform::GfxFailed(texture->LockRect(0, &locked, nullptr, 0)) || !locked.bits) return 0;
    const int32_t width = static_cast<int32_t>(texture->GetWidth()), height = static_cast<int32_t>(texture->GetHeight());
    for (int32_t row = 0; row < height; ++row) {
        // Rows are pitch bytes apart, which may be more than width x 4.
        uint32_t* texel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                                      static_cast<size_t>(row) * static_cast<size_t>(locked.pitch));
        const int32_t areaRow = row - marginZ;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t areaCol = col - marginX;
            uint32_t alpha = kUnexplored;
            if (areaRow >= 0 && areaRow < texelsZ && areaCol >= 0 && areaCol < texelsX) {
                // First cell of the n x n group under this texel; the minimum below keeps the most
                // visible of them.
                const int32_t z0 = originZ + areaRow * cellsPerTexel, x0 = originX + areaCol * cellsPerTexel;
                for (int32_t z = z0; z < z0 + cellsPerTexel; ++z)
                    for (int32_t x = x0; x < x0 + cellsPerTexel; ++x) alpha = std::min<uint32_t>(alpha, FogAlpha(z, x));
            }
            texel[col] = alpha << 24;  // black, the fog's alpha
        }
    }
    // Reached on every path past a successful lock, so the texture is always unlocked after
    // writing.
    texture->UnlockRect(0);
    return 1;
}
