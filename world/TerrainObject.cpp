/*
 * Builds and keeps one terrain patch, a 9 x 9 vertex grid over 8 x 8 quads, and serves its
 * heights, ray picks, blend layers and drawing. Build fills the CPU copies from the shared index
 * list: position-and-normal vertices, the textured draw mesh, the overlay positions and, when
 * HasCollision holds, collision positions. SetVertex and Serialize change those heights and
 * rebuild the cached ground planes that GetHeight reads. Device buffers and blend textures are
 * made from the CPU copies only in RestoreDeviceObjects and dropped in InvalidateDeviceObjects, so
 * the draw methods do nothing until a restore has run. A shared patch keeps no vertex list or
 * layer meshes and is drawn from its draw mesh, or from its collision buffer when it has
 * collision.
 */
#include "world/TerrainObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/render/DeviceStates.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "world/PlacementBlock.h"
#include "world/TerrainRayWalker.h"

using namespace platform;

namespace {
// Vertex formats of the device buffers: position alone (12 bytes) for the overlay and collision
// buffers, position and normal (24 bytes) for the base vertex buffer.
constexpr uint32_t kFvfPosition = FVF_XYZ;
constexpr uint32_t kFvfPositionNormal = FVF_XYZ | FVF_NORMAL;

// Maps a grid index to patch space, column along x and row along z; with kSide 9, index 10 is
// column 1, row 1, giving (20, y, 20).
platform::Vec3 GridPosition(int index, float y) {
    return {static_cast<float>(index % CTerrainObject::kSide) * CTerrainObject::kCellSize, y,
            static_cast<float>(index / CTerrainObject::kSide) * CTerrainObject::kCellSize};
}

// Reads or writes the three components by the stream's mode, stopping at the first failure.
bool SerializeVec3(CFileStream& s, Vec3& v) { return s.Serialize(v.x) && s.Serialize(v.y) && s.Serialize(v.z); }
}  // namespace

// Setup gets no vertex size or format because the vertices come from a buffer the owner binds; a
// null index list leaves the indices as Setup made them. 384 indices give 128 triangles.
void CTerrainIndexMesh::SetupIndices(const uint16_t* indices, uint32_t vertexCount, uint32_t indexCount) {
    Setup(vertexCount, indexCount, 0, 0, 0);
    if (indices) std::copy(indices, indices + indexCount, m_indices.begin());
    SetPrimitiveCount(indexCount / 3);
}

// Returns at once when the index buffer already exists, so repeated restores keep it; otherwise
// creates it and fills it from the CPU index copy.
int CTerrainIndexMesh::Restore() {
    if (m_indexBuffer) return 1;
    return CreateIndexBuffer(m_indexCount) && FillIndexBuffer(m_indices.data());
}

// The ground table is filled here so GetHeight has planes to read before Build runs.
CTerrainObject::CTerrainObject(CGfxDevice* device) : m_device(device), m_drawMesh(device), m_overlayMesh(device) {
    flags = 0x10004;
    material.Get().ambient = {0.7f, 0.7f, 0.7f, 1.0f};
    RefreshGround();
}

CTerrainObject::~CTerrainObject() { Free(); }

void CTerrainObject::Build(uint32_t shared, uint32_t collision, const Vec3& corner, const uint16_t* indices,
                           const std::vector<CTextureResource*>* layerTextures, CTextureResource* texture) {
    // The world matrix is a plain translation, so patch space is world space shifted by the
    // corner; GetHeight and Pick subtract or add position to match.
    position = corner;
    flags |= SO_POSITION_CHANGED | SO_PLACE_MARK;
    world = MatrixTranslation(corner.x, corner.y, corner.z);
    // The box reaches just under kPatchSize, so its far corners stay short of the next patch's
    // corner; it starts 0 to 0.1 high and SetVertex grows it to the heights set.
    const float far = kPatchSize - 0.0001f;
    const Vec3 box[8] = {{corner.x, 0, corner.z + far},       {corner.x + far, 0, corner.z + far},
                         {corner.x + far, 0, corner.z},       {corner.x, 0, corner.z},
                         {corner.x, 0.1f, corner.z + far},    {corner.x + far, 0.1f, corner.z + far},
                         {corner.x + far, 0.1f, corner.z},    {corner.x, 0.1f, corner.z}};
    SetBox(box);
    m_vertexCount = kVertexCount;
    m_indices = indices;
    m_shared = shared;
    m_collision = collision;
    m_texture = texture;
    // A shared patch stores no layer textures, no position-and-normal vertices and no base layer
    // mesh; in a non-shared one, slot 0 is the base layer, which never gets a blend map.
    if (!shared) {
        m_layerTextures = layerTextures;
        m_vertices.resize(kVertexCount);
        for (int i = 0; i < kVertexCount; ++i) m_vertices[static_cast<size_t>(i)] = {GridPosition(i, 0), {0, 1, 0}};
        auto base = std::make_unique<CTerrainIndexMesh>(m_device);
        base->SetupIndices(indices, kVertexCount, kIndexCount);
        m_layerMeshes.push_back(std::move(base));
        m_blendMaps.push_back(nullptr);
        m_blendData.emplace_back();
    }
    // The draw mesh carries its own vertices (position, normal, one texture coordinate) for
    // DrawTextured and the shared path of RenderPass2.
    m_drawMesh.Setup(kVertexCount, kIndexCount, 0, sizeof(MeshVertex32), kFvfMesh32);
    m_drawMesh.SetPrimitiveCount(kIndexCount / 3);
    for (int i = 0; i < kVertexCount; ++i) {
        MeshVertex32& v = m_drawMesh.Vertices()[static_cast<size_t>(i)];
        v.position = GridPosition(i, 0);
        v.normal = {0, 1, 0};
        // 0.125 is one eighth per column, so u runs from 0 to 1 across the 9 columns and v from 1
        // at row 0 down to 0 at row 8, stretching one texture over the whole patch.
        v.u = static_cast<float>(i % kSide) * 0.125f;
        v.v = 1.0f - static_cast<float>(i / kSide) * 0.125f;
    }
    if (indices) std::copy(indices, indices + kIndexCount, m_drawMesh.Indices().begin());
    // The overlay starts kOverlayLift above the flat ground; FitOverlayToBlocks only raises it.
    m_overlay.resize(kVertexCount);
    for (int i = 0; i < kVertexCount; ++i) m_overlay[static_cast<size_t>(i)] = GridPosition(i, kOverlayLift);
    m_overlayMesh.SetupIndices(indices, kVertexCount, kIndexCount);
    // Collision positions and their index mesh exist for every non-shared patch and for shared
    // ones built with collision.
    if (HasCollision()) {
        m_collisionPositions.resize(kVertexCount);
        for (int i = 0; i < kVertexCount; ++i) m_collisionPositions[static_cast<size_t>(i)] = GridPosition(i, 0);
        m_collisionMesh = std::make_unique<CTerrainIndexMesh>(m_device);
        m_collisionMesh->SetupIndices(indices, kVertexCount, kIndexCount);
    }
    // Every vertex is still at height 0 here, so every plane rebuilt is flat.
    RefreshGround();
}

// Copies the corners into m_box and both boxes of bounds, then derives the axis-aligned extent;
// for the box Build makes, half is about (80, 0.05, 80), giving a horizontal radius of about
// 113.1.
void CTerrainObject::SetBox(const Vec3 corners[8]) {
    Vec3 lo = corners[0], hi = corners[0];
    for (int i = 0; i < 8; ++i) {
        m_box[i] = corners[i];
        bounds.innerBox[i] = bounds.outerBox[i] = corners[i];
        lo = {std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z)};
        hi = {std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z)};
    }
    bounds.boxMin = lo;
    bounds.boxMax = hi;
    bounds.center = (lo + hi) * 0.5f;
    const Vec3 half = (hi - lo) * 0.5f;
    bounds.radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    bounds.horizontalRadius = std::sqrt(half.x * half.x + half.z * half.z);
    bounds.halfDepth = half.z;
    bounds.halfHeight = half.y;
    bounds.centerHeight = bounds.center.y;
}

// A shared patch ignores useCollision: it reads collision positions when built with collision and
// the draw mesh otherwise. A non-shared patch reads collision positions only on request. An index
// out of range yields the zero vector.
Vec3 CTerrainObject::VertexPosition(int index, int useCollision) const {
    const size_t i = static_cast<size_t>(index);
    if (m_shared) {
        if (m_collision && i < m_collisionPositions.size()) return m_collisionPositions[i];
        return i < m_drawMesh.Vertices().size() ? m_drawMesh.Vertices()[i].position : Vec3();
    }
    if (useCollision && i < m_collisionPositions.size()) return m_collisionPositions[i];
    return i < m_vertices.size() ? m_vertices[i].position : Vec3();
}

Vec3 CTerrainObject::VertexNormal(int index) const {
    const size_t i = static_cast<size_t>(index);
    if (!m_shared && i < m_vertices.size()) return m_vertices[i].normal;
    return i < m_drawMesh.Vertices().size() ? m_drawMesh.Vertices()[i].normal : Vec3(0, 1, 0);
}

// The near triangle uses corners v, v+1 and v+kSide, the far one v+1, v+kSide and v+kSide+1; for
// column 2, row 1, v is 11, giving 11, 12, 20 and 12, 20, 21.
CTerrainObject::GroundPlane CTerrainObject::MakeGroundPlane(int column, int row, bool far, int useCollision) const {
    const int v = column + kSide * row;
    Vec3 a, b, c;
    if (far) {
        a = VertexPosition(v + 1, useCollision);
        b = VertexPosition(v + kSide, useCollision);
        c = VertexPosition(v + kSide + 1, useCollision);
    } else {
        a = VertexPosition(v, useCollision);
        b = VertexPosition(v + 1, useCollision);
        c = VertexPosition(v + kSide, useCollision);
    }
    const Plane plane = PlaneFromPoints(a, b, c);
    // A plane with no y term is upright and cannot yield a height, so its first corner's height is
    // kept in d instead.
    if (plane.b == 0) return GroundPlane{0, 0, 0, a.y};
    return GroundPlane{plane.a, plane.b, plane.c, plane.d};
}

// The range is inclusive and clipped to the 8 x 8 cells, so callers may pass cells one past the
// edge; the planes always come from the non-collision vertices.
void CTerrainObject::RefreshGround(int column0, int row0, int column1, int row1) {
    for (int r = std::max(row0, 0); r <= std::min(row1, kCells - 1); ++r)
        for (int c = std::max(column0, 0); c <= std::min(column1, kCells - 1); ++c)
            for (bool far : {false, true})
                m_ground[static_cast<size_t>(GroundTriangle(c, r, far))] = MakeGroundPlane(c, r, far, 0);
}

// Finds the cell and triangle under the point, then solves a x + b y + c z + d = 0 for y in patch
// space.
float CTerrainObject::GetHeight(const Vec3& point, int useCollision) const {
    const float x = point.x - position.x, z = point.z - position.z;
    // A point on the far edge (or a hair outside after rounding) belongs to the last cell.
    const int i = std::clamp(static_cast<int>(x / kCellSize), 0, kSide - 2);
    const int j = std::clamp(static_cast<int>(z / kCellSize), 0, kSide - 2);
    const float fx = x - static_cast<float>(i) * kCellSize, fz = z - static_cast<float>(j) * kCellSize;
    // The cell's diagonal runs from local (20, 0) to (0, 20), so fz above kCellSize - fx means the
    // far triangle; at x 45, z 30 the cell is (2, 1) with fx 5, fz 10, and 15 < 10 fails, so the
    // near triangle answers.
    const bool far = kCellSize - fx < fz;
    // A shared patch reads the same vertices either way.
    const GroundPlane plane = useCollision && !m_shared ? MakeGroundPlane(i, j, far, useCollision)
                                                        : m_ground[static_cast<size_t>(GroundTriangle(i, j, far))];
    // An upright triangle's d already holds the height.
    if (plane.b == 0) return plane.d;
    return -(plane.a * x + plane.c * z + plane.d) / plane.b;
}

// Row-major read of the draw mesh; an index past its end returns a default vertex.
MeshVertex32 CTerrainObject::GetDrawVertex(int row, int column) const {
    const size_t i = static_cast<size_t>(row * kSide + column);
    return i < m_drawMesh.Vertices().size() ? m_drawMesh.Vertices()[i] : MeshVertex32{};
}

// Writes the position and normal into each copy that exists, then refreshes the planes of the
// cells around the vertex and widens the box.
void CTerrainObject::SetVertex(int index, const Vec3& p, const Vec3& n) {
    const size_t k = static_cast<size_t>(index);
    if (k >= m_drawMesh.Vertices().size()) return;
    if (!m_shared && k < m_vertices.size()) m_vertices[k] = {p, n};
    m_drawMesh.Vertices()[k].position = p;
    m_drawMesh.Vertices()[k].normal = n;
    if (k < m_collisionPositions.size()) m_collisionPositions[k] = p;
    // The vertex is a corner of the (up to) four cells around it.
    const int column = index % kSide, row = index / kSide;
    RefreshGround(column - 1, row - 1, column, row);
    Vec3 box[8];
    for (int i = 0; i < 8; ++i) box[i] = m_box[i];
    // Corners 4 to 7 are the box's top and 0 to 3 its bottom, as Build lays them out, so the box
    // only grows to take in the new height and never shrinks.
    for (int i = 4; i < 8; ++i) box[i].y = std::max(box[i].y, p.y);
    for (int i = 0; i < 4; ++i) box[i].y = std::min(box[i].y, p.y);
    SetBox(box);
}

// In write mode the box and vertices go out from the current copies; in read mode they are read
// into locals and copied into the patch only while the stream has not failed.
int CTerrainObject::Serialize(CFileStream& stream) {
    Vec3 box[8];
    for (int i = 0; i < 8; ++i) {
        box[i] = m_box[i];
        SerializeVec3(stream, box[i]);
    }
    std::vector<MeshVertex32>& draw = m_drawMesh.Vertices();
    // Without a full draw mesh, as before Build or after Free, nothing past the box is processed
    // and 0 is returned.
    if (draw.size() != kVertexCount) return 0;
    for (int i = 0; i < kVertexCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        Vec3 p = m_shared ? draw[k].position : m_vertices[k].position;
        Vec3 n = m_shared ? draw[k].normal : m_vertices[k].normal;
        SerializeVec3(stream, p);
        SerializeVec3(stream, n);
        // Writing leaves the patch unchanged, and a failed read leaves the vertex as it was.
        if (stream.mode() != CFileStream::MODE_READ || stream.Failed()) continue;
        if (!m_shared) m_vertices[k] = {p, n};
        draw[k].position = p;
        draw[k].normal = n;
        if (HasCollision()) m_collisionPositions[k] = p;
    }
    // The planes are rebuilt even after a failed read, since vertices read before the failure have
    // already been stored.
    if (stream.mode() == CFileStream::MODE_READ) RefreshGround();
    if (stream.Failed()) return 0;
    // The box read from the record replaces m_box only on a successful read.
    if (stream.mode() == CFileStream::MODE_READ) SetBox(box);
    return 1;
}

// Layer 0 has no blend map, so the record starts at layer 1; slots are added as needed, so
// layerCount may exceed the layers built so far.
int CTerrainObject::SerializeSide(CFileStream& stream, uint32_t layerCount) {
    for (uint32_t n = 1; n < layerCount; ++n) {
        while (m_blendData.size() <= n) AddLayerSlot();
        std::vector<uint8_t>& data = m_blendData[n];
        // When writing, the flag says whether the layer has texels; when reading, the stored flag
        // overwrites it.
        uint32_t present = data.empty() ? 0 : 1;
        if (!stream.Serialize(present)) return 0;
        if (!present) continue;
        if (stream.mode() == CFileStream::MODE_READ) {
            // The whole kBlendBytes block (16,384 bytes) is read before SetBlendMap takes it, so a
            // short read stores nothing for that layer.
            std::vector<uint8_t> texels(kBlendBytes);
            if (!stream.Read(texels.data(), kBlendBytes)) return 0;
            SetBlendMap(n, std::move(texels));
        } else if (!stream.Write(data.data(), kBlendBytes)) {
            return 0;
        }
    }
    return 1;
}

// Rejects layer 0 and any size other than kBlendBytes. The old blend texture is released so the
// next RestoreDeviceObjects builds one from the new texels.
void CTerrainObject::SetBlendMap(size_t n, std::vector<uint8_t> texels) {
    if (n == 0 || texels.size() != kBlendBytes) return;
    while (m_blendData.size() <= n) AddLayerSlot();
    m_blendData[n] = std::move(texels);
    if (m_blendMaps[n]) m_blendMaps[n]->Release();
    m_blendMaps[n] = nullptr;
    // A non-shared patch needs an index mesh per layer to draw it; one made here has no index
    // buffer until Restore.
    if (!m_shared && !m_layerMeshes[n]) {
        m_layerMeshes[n] = std::make_unique<CTerrainIndexMesh>(m_device);
        m_layerMeshes[n]->SetupIndices(m_indices, kVertexCount, kIndexCount);
    }
}

// Keeps the three layer vectors the same length, so one index n addresses a layer in all of them.
void CTerrainObject::AddLayerSlot() {
    m_layerMeshes.push_back(nullptr);
    m_blendMaps.push_back(nullptr);
    m_blendData.emplace_back();
}

// A zero n removes the last slot; any other n removes that slot and shifts later layers down one,
// while m_layerTextures, which Render pairs with them by index, is left as it is.
void CTerrainObject::ReleaseLayer(uint32_t n) {
    if (m_layerMeshes.empty()) return;
    size_t i = n == 0 ? m_layerMeshes.size() - 1 : n;
    if (i >= m_layerMeshes.size()) return;
    m_layerMeshes.erase(m_layerMeshes.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < m_blendMaps.size()) {
        if (m_blendMaps[i]) m_blendMaps[i]->Release();
        m_blendMaps.erase(m_blendMaps.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (i < m_blendData.size()) m_blendData.erase(m_blendData.begin() + static_cast<std::ptrdiff_t>(i));
}

// Sums the triangles of the overlay and of every existing layer mesh, 128 each with the full index
// list.
int CTerrainObject::CountPrimitives() {
    int count = static_cast<int>(m_overlayMesh.PrimitiveCount());
    for (const auto& mesh : m_layerMeshes)
        if (mesh) count += static_cast<int>(mesh->PrimitiveCount());
    return count;
}

// Tests only the quads the walker visits, in order, and returns the first triangle hit, in world
// space.
bool CTerrainObject::Pick(const Vec3& origin, const Vec3& direction, float* distance, Vec3* hit) const {
    if (!m_indices) return false;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The negated test also rejects a NaN length.
    if (!(length > 0)) return false;
    const Vec3 dir = direction * (1.0f / length);
    auto testQuad = [&](int cx, int cz) {
        // The index list holds 6 indices per quad, quads row by row along z at 8 per row; the
        // modulo keeps any index within the 81 vertices.
        const uint16_t* quad = m_indices + 6 * (cx + 8 * cz);
        for (int t = 0; t < 2; ++t) {
            Vec3 p[3];
            // VertexPosition gives patch space, so position is added to meet the world-space ray.
            for (int k = 0; k < 3; ++k) p[k] = VertexPosition(quad[3 * t + k] % kVertexCount, 0) + position;
            float u = 0, v = 0, d = 0;
            if (IntersectTri(p[0], p[1], p[2], origin, dir, &u, &v, &d)) {
                if (distance) *distance = d;
                if (hit) *hit = origin + dir * d;
                return true;
            }
        }
        return false;
    };
    CTerrainRayWalker walker;
    const Vec3 local = origin - position;
    if (!walker.Start(local, dir, kCellSize)) {
        // Straight down or up: only the quad under the origin can be hit.
        const int cx = walker.CellX(), cz = walker.CellZ();
        return cx >= 0 && cz >= 0 && cx < 8 && cz < 8 && testQuad(cx, cz);
    }
    // A walk from outside the patch reaches it within 16 + 16 steps or never.
    for (int guard = 0; guard < 4 * 64 && !walker.LeftGrid(8, 8); ++guard, walker.Step()) {
        const int cx = walker.CellX(), cz = walker.CellZ();
        // Cells outside the patch are stepped through without a test, so a ray starting outside
        // can still reach the grid.
        if (cx < 0 || cz < 0 || cx >= 8 || cz >= 8) continue;
        if (testQuad(cx, cz)) return true;
    }
    return false;
}

// For each overlay vertex, looks at the four cells that share it, in this patch or in the
// neighbour a cell falls in, and raises the vertex to the highest used placement cell plus
// kOverlayLift.
void CTerrainObject::FitOverlayToBlocks(int32_t selfIndex, const int32_t neighbours[N_COUNT],
                                        const std::vector<CPlacementBlock*>& blocks) {
    if (m_overlay.size() != kVertexCount) return;
    // Patch index of a side: by the side along x (-1, 0, +1) and along z.
    auto patchOf = [&](int sx, int sz) -> int32_t {
        if (sx == 0 && sz == 0) return selfIndex;
        if (sx == 0) return neighbours[sz > 0 ? N_PLUS_Z : N_MINUS_Z];
        if (sz == 0) return neighbours[sx > 0 ? N_PLUS_X : N_MINUS_X];
        if (sz > 0) return neighbours[sx > 0 ? N_PZ_PX : N_PZ_MX];
        return neighbours[sx > 0 ? N_MZ_PX : N_MZ_MX];
    };
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // The four cells around vertex (c, r): left and right on row r, then left and right on
            // row r - 1; at the patch edge these reach -1 or 8 and fall in a neighbour.
            const int cells[4][2] = {{c - 1, r}, {c, r}, {c - 1, r - 1}, {c, r - 1}};
            float running = -1000.0f;
            bool found = false;
            for (int k = 0; k < 4; ++k) {
                int cx = cells[k][0], cz = cells[k][1];
                const int sx = cx < 0 ? -1 : cx > 7 ? 1 : 0;
                const int sz = cz < 0 ? -1 : cz > 7 ? 1 : 0;
                const int32_t patch = patchOf(sx, sz);
                if (patch < 0 || static_cast<size_t>(patch) >= blocks.size() || !blocks[static_cast<size_t>(patch)])
                    continue;
                // Adding 8 before the modulo wraps -1 to 7 and 8 to 0, the neighbour's cell on the
                // shared edge.
                cx = (cx + 8) % 8;
                cz = (cz + 8) % 8;
                const auto& cell = blocks[static_cast<size_t>(patch)]->At(cx, cz);
                if (cell.used == 0) continue;
                // Cell 0, when used, always sets running; the other cells only replace it when
                // higher than -1000 or the value so far.
                if (k == 0 || cell.height > running) {
                    running = cell.height;
                    found = true;
                }
            }
            Vec3& v = m_overlay[static_cast<size_t>(r * kSide + c)];
            // The vertex only moves up: a block height of 10 on a vertex at 3 gives 13, while one
            // of 2 leaves it at 3.
            if (found && running > v.y) v.y = running + kOverlayLift;
        }
    }
}

// Copies the overlay positions into an existing buffer, 12 bytes per vertex and never past the
// buffer's length; this is the way to push FitOverlayToBlocks results, since CreateBuffer does not
// refill a buffer that exists.
void CTerrainObject::RefillOverlay() {
    if (!m_overlayBuffer) return;
    void* data = nullptr;
    if (GfxFailed(m_overlayBuffer->Lock(0, 0, &data, 0))) return;
    std::memcpy(data, m_overlay.data(), std::min<size_t>(m_overlayBuffer->GetLength(), m_overlay.size() * 12));
    m_overlayBuffer->Unlock();
}

// An existing buffer is kept and its contents are not refreshed. A new managed buffer is filled
// with at most bytes from data; line tags the error report with the caller's source line.
int CTerrainObject::CreateBuffer(CGfxVertexBuffer** buffer, const void* data, uint32_t bytes, uint32_t fvf,
                                 int line) {
    if (*buffer) return 1;
    if (!m_device) {
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMTerrainObject", line, GFXERR_INVALIDCALL);
        return 0;
    }
    GfxResult r = m_device->CreateVertexBuffer(bytes, 0, fvf, POOL_MANAGED, buffer);
    if (GfxFailed(r)) {
        *buffer = nullptr;
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMTerrainObject", line, r);
        return 0;
    }
    void* target = nullptr;
    if (GfxFailed((*buffer)->Lock(0, 0, &target, 0))) return 0;
    std::memcpy(target, data, std::min<size_t>((*buffer)->GetLength(), bytes));
    (*buffer)->Unlock();
    return 1;
}

// Builds each device object from its CPU copy and stops at the first failure; objects already made
// are kept, so a later call only makes what is missing.
int CTerrainObject::RestoreDeviceObjects() {
    if (!m_shared) {
        // 24 bytes per vertex: position and normal, three floats each.
        if (!CreateBuffer(&m_vertexBuffer, m_vertices.data(), kVertexCount * 24, kFvfPositionNormal, __LINE__))
            return 0;
        for (const auto& mesh : m_layerMeshes)
            if (mesh && !mesh->Restore()) return 0;
    }
    if (!CreateBuffer(&m_overlayBuffer, m_overlay.data(), kVertexCount * 12, kFvfPosition, __LINE__)) return 0;
    if (!m_overlayMesh.Restore()) return 0;
    if (HasCollision() && m_collisionMesh) {
        if (!CreateBuffer(&m_collisionBuffer, m_collisionPositions.data(), kVertexCount * 12, kFvfPosition,
                          __LINE__))
            return 0;
        if (!m_collisionMesh->Restore()) return 0;
    }
    if (!m_drawMesh.CreateBuffers()) return 0;
    for (size_t n = 1; n < m_blendData.size(); ++n) {
        // A texture is made only for a layer with texels and no texture yet; layer 0 is never
        // given one.
        if (m_blendData[n].empty() || m_blendMaps[n] || !m_device) continue;
        CGfxTexture* texture = nullptr;
        GfxResult r = m_device->CreateTexture(kBlendSide, kBlendSide, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture);
        if (GfxFailed(r)) {
            ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMTerrainObject", __LINE__, r);
            return 0;
        }
        GfxLockedRect locked;
        if (GfxSucceeded(texture->LockRect(0, &locked, nullptr, 0))) {
            // The locked pitch can exceed a row's 256 bytes (64 texels of 4), so rows are copied
            // one at a time.
            for (int row = 0; row < kBlendSide; ++row)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(row) * locked.pitch,
                            m_blendData[n].data() + static_cast<size_t>(row) * kBlendSide * 4, kBlendSide * 4);
            texture->UnlockRect(0);
        }
        m_blendMaps[n] = texture;
    }
    return 1;
}

// Releases only device buffers; the CPU copies stay, so RestoreDeviceObjects can rebuild them.
// Blend textures are not released here.
void CTerrainObject::InvalidateDeviceObjects() {
    for (CGfxVertexBuffer** b : {&m_vertexBuffer, &m_overlayBuffer, &m_collisionBuffer}) {
        if (*b) (*b)->Release();
        *b = nullptr;
    }
    for (const auto& mesh : m_layerMeshes)
        if (mesh) mesh->ReleaseBuffers();
    m_overlayMesh.ReleaseBuffers();
    if (m_collisionMesh) m_collisionMesh->ReleaseBuffers();
    m_drawMesh.ReleaseBuffers();
}

// Draws every layer over the base vertex buffer: layer 0 with its texture alone, each later layer
// with its texture on stage 0 and its blend map on stage 1. A shared patch has no vertex buffer
// and draws nothing here.
void CTerrainObject::Render() {
    if (!m_device || !m_vertexBuffer) return;
    CGfxDevice& device = *m_device;
    device.SetTransform(TS_WORLD, &world);
    device.SetStreamSource(0, m_vertexBuffer, 0, 24);
    SetFvfCached(device, kFvfPositionNormal);
    device.SetMaterial(&material.Get());
    for (size_t n = 0; n < m_layerMeshes.size(); ++n) {
        CTerrainIndexMesh* mesh = m_layerMeshes[n].get();
        CTextureResource* layer = m_layerTextures && n < m_layerTextures->size() ? (*m_layerTextures)[n] : nullptr;
        if (n == 0) {
            if (!mesh) continue;
            // Stage 1 is cleared so that no blend map stays bound while the base layer is drawn.
            SetTextureCached(device, 1, nullptr);
            SetTextureCached(device, 0, layer ? layer->Texture() : nullptr);
            mesh->DrawIndexed();
            continue;
        }
        // A later layer is skipped until RestoreDeviceObjects has made its blend texture.
        if (!mesh || n >= m_blendMaps.size() || !m_blendMaps[n]) continue;
        SetTextureCached(device, 0, layer ? layer->Texture() : nullptr);
        SetTextureCached(device, 1, m_blendMaps[n]);
        mesh->DrawIndexed();
    }
}

// Draws the patch's geometry without layer textures: a shared patch with collision from the
// collision buffer, another shared patch from the draw mesh, a non-shared one with the base
// layer's indices over the vertex buffer.
void CTerrainObject::RenderPass2() {
    if (!m_device) return;
    CGfxDevice& device = *m_device;
    device.SetTransform(TS_WORLD, &world);
    if (m_shared && m_collision) {
        if (!m_collisionBuffer || !m_collisionMesh) return;
        device.SetStreamSource(0, m_collisionBuffer, 0, 12);
        SetFvfCached(device, kFvfPosition);
        m_collisionMesh->DrawIndexed();
        return;
    }
    if (m_shared) {
        m_drawMesh.Draw();
        return;
    }
    if (!m_vertexBuffer || m_layerMeshes.empty() || !m_layerMeshes[0]) return;
    device.SetStreamSource(0, m_vertexBuffer, 0, 24);
    SetFvfCached(device, kFvfPositionNormal);
    m_layerMeshes[0]->DrawIndexed();
}

void CTerrainObject::DrawTextured() {
    if (!m_device) return;
    m_device->SetMaterial(&material.Get());
    m_device->SetTransform(TS_WORLD, &world);
    SetTextureCached(*m_device, 0, m_texture ? m_texture->Texture() : nullptr);
    m_drawMesh.Draw();
}

// Overlay positions carry no normal, hence the 12-byte stride.
void CTerrainObject::DrawOverlay() {
    if (!m_device || !m_overlayBuffer) return;
    m_device->SetTransform(TS_WORLD, &world);
    m_device->SetStreamSource(0, m_overlayBuffer, 0, 12);
    SetFvfCached(*m_device, kFvfPosition);
    m_overlayMesh.DrawIndexed();
}

// The patch holds one resource reference; the old texture is released unless the same one is
// passed again.
void CTerrainObject::SetPatchTexture(CTextureResource* texture) {
    if (m_texture && m_texture != texture) g_pResourceManager->ReleaseResource(m_texture);
    m_texture = texture;
}

// Device objects are released first, while the meshes that own index buffers still exist; the
// plane table is then rebuilt from the emptied vertex data.
void CTerrainObject::Free() {
    InvalidateDeviceObjects();
    m_vertices.clear();
    m_overlay.clear();
    m_collisionPositions.clear();
    m_layerMeshes.clear();
    m_drawMesh.Clear();
    m_overlayMesh.Clear();
    m_collisionMesh.reset();
    for (CGfxTexture* t : m_blendMaps)
        if (t) t->Release();
    m_blendMaps.clear();
    m_blendData.clear();
    if (m_texture) g_pResourceManager->ReleaseResource(m_texture);
    m_texture = nullptr;
    RefreshGround();
}
