/*
 * Owns a terrain's grid of patches and everything laid over it: the map section it reads and
 * writes, height and ray queries, sight-grid obstacle heights, pooled decals and the ground
 * marker, and the projected decal and fog-of-war passes. BuildTree clears the old state and then
 * makes the patches row by row. They share one index list and point at one layer vector, and
 * BuildTree also sizes the quadtree, path finder and sight grid; LoadSection calls it when
 * reading. Decals and their ground meshes come from two block pools, and the meshes of freed
 * decals wait in a spare queue for reuse. InvalidateDeviceObjects drops device buffers and
 * textures, and CreateDeviceObjects remakes them.
 */
#include "world/TerrainEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorReport.h"
#include "world/LoadProgress.h"
#include "engine/core/FileStream.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/Material.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "world/SpatialTree.h"
#include "world/TerrainRayWalker.h"
#include "world/WorldObject.h"

using namespace platform;

namespace {
// Texture resources of the section: loaded without decoding when no device draws them.
CTextureResource* LoadTexture(const std::string& name) {
    // An empty name gives null without a lookup; callers treat an empty name with a null texture
    // as "no texture", and only a named texture that fails to load as an error.
    if (name.empty()) return nullptr;
    return static_cast<CTextureResource*>(g_pResourceManager->GetResource(name.c_str(), RES_TEXTURE, nullptr, 1));
}

void ReleaseTexture(CTextureResource* texture) {
    if (texture) g_pResourceManager->ReleaseResource(texture);
}

// Sight-grid quarter heights: 2 x 2 quarters of 5 units per 10-unit cell, [z parity][x parity].
size_t QuarterIndex(int32_t sizeX, int32_t cellZ, int32_t cellX, int32_t qz, int32_t qx) {
    // Four floats per cell, so the quarter slot is cell * 4 + qz * 2 + qx; e.g. sizeX 16, cell (z
    // 1, x 2), quarter qz 1 qx 0 gives (16 + 2) * 4 + 2 = 74.
    return (static_cast<size_t>(cellZ) * static_cast<size_t>(sizeX) + static_cast<size_t>(cellX)) * 4 +
           static_cast<size_t>(qz * 2 + qx);
}
}  // namespace

CTerrainEngine::CTerrainEngine(CGfxDevice* device) : m_device(device) {
    // Each pool is grown once up front.
    m_decalPool.Grow();
    m_meshPool.Grow();
}

CTerrainEngine::~CTerrainEngine() { Clear(); }

int CTerrainEngine::BuildTree(int32_t across, int32_t deep, uint32_t gameForm, uint32_t patchParameter) {
    // Both sides are checked against 1..kMaxPatches before anything is cleared, so a rejected size
    // leaves the current terrain untouched.
    if (across < 1 || deep < 1 || across > kMaxPatches || deep > kMaxPatches) {
        ErrorReport().SetError(ERR_DATA, "terrain of %d x %d patches", across, deep);
        return 0;
    }
    // Everything from a previous build is released first, including layers, decals and the marker.
    Clear();
    m_across = across;
    m_deep = deep;
    m_count = across * deep;
    m_gameForm = gameForm;
    m_patchParameter = patchParameter;
    m_worldWidth = static_cast<float>(across) * kPatchSize;
    m_worldDepth = static_cast<float>(deep) * kPatchSize;
    // Eight terrain cells a patch side, so with 160-unit patches a terrain cell is 20 units.
    m_cellsAcross = across * 8;
    m_cellsDeep = deep * 8;
    // Layer 0, the base layer, always exists as a slot, even before a texture is read into it.
    m_layers.push_back(nullptr);
    m_layerNames.emplace_back();

    m_indices.resize(CTerrainObject::kIndexCount);
    // One index list serves every patch: 8 x 8 cells over a 9 x 9 vertex grid. v = c + c / 8 skips
    // the ninth vertex closing each row, e.g. cell 9 (row 1, column 1) starts at vertex 10 and
    // gives triangles (10, 20, 11) and (10, 19, 20). Here v + 9 is the vertex above and v + 10 the
    // one above and to the right.
    for (int c = 0; c < 64; ++c) {
        const uint16_t v = static_cast<uint16_t>(c + c / 8);
        const uint16_t tri[6] = {v, static_cast<uint16_t>(v + 10), static_cast<uint16_t>(v + 1),
                                 v, static_cast<uint16_t>(v + 9),  static_cast<uint16_t>(v + 10)};
        std::copy(tri, tri + 6, m_indices.begin() + 6 * c);
    }

    m_patches.reserve(static_cast<size_t>(m_count));
    // The z loop is outside, so patch index = z * across + x, the layout that Neighbours,
    // GetHeightAt and the decal meshes assume.
    for (int32_t z = 0; z < deep; ++z) {
        for (int32_t x = 0; x < across; ++x) {
            auto patch = std::make_unique<CTerrainObject>(m_device);
            // Every patch gets a pointer to the shared index list and to the layer vector itself,
            // so layers added later are seen by every patch without rebuilding it.
            patch->Build(patchParameter != 0, 0,
                         Vec3(static_cast<float>(x) * kPatchSize, 0, static_cast<float>(z) * kPatchSize),
                         m_indices.data(), &m_layers, nullptr);
            m_patches.push_back(std::move(patch));
        }
    }

    m_treeDepth = 0;
    // The depth counts halvings of the width only, e.g. 64 across gives 6 and 5 across gives 2 (5,
    // 2, 1).
    for (int32_t n = across; n > 1; n /= 2) ++m_treeDepth;
    // With no quadtree set, the patches are simply not inserted.
    if (m_tree) {
        m_tree->Build(m_treeDepth, m_worldWidth, m_worldDepth, -100.0f, 160.0f);
        for (const auto& patch : m_patches) m_tree->Insert(patch.get());
    }

    // Walk cells of 5 units: four per 20-unit terrain cell on each axis.
    if (!m_pathFinder.Setup(m_cellsAcross * 4, m_cellsDeep * 4, 5.0f)) return 0;
    m_sight = std::make_unique<CSightGrid>();
    m_sightReady = 1;
    return 1;
}

int CTerrainEngine::ReadTextures(CFileStream& stream, std::vector<std::string>& names, bool layers) {
    // When writing, the count is taken from the names; when reading, Serialize overwrites it.
    uint32_t count = static_cast<uint32_t>(names.size());
    if (!stream.Serialize(count)) return 0;
    if (stream.mode() == CFileStream::MODE_READ) {
        // Every name takes at least its length field.
        if (count > stream.Remaining() / 4) {
            ErrorReport().SetError(ERR_DATA, "%u textures", count);
            return 0;
        }
        names.assign(count, std::string());
    }
    for (std::string& name : names)
        if (!stream.Serialize(name)) return 0;
    // Writing, or reading patch texture names, ends here; textures are only loaded for the layer
    // list.
    if (stream.mode() != CFileStream::MODE_READ || !layers) return 1;
    for (uint32_t i = 0; i < count; ++i) {
        CTextureResource* texture = LoadTexture(names[i]);
        // A failure here leaves the layers loaded so far in m_layers; Clear releases them.
        if (!names[i].empty() && !texture) return 0;
        // The first texture replaces the base slot that BuildTree made, and each further texture
        // is appended as a new layer with a slot in every unshared patch.
        if (i == 0) {
            ReleaseTexture(m_layers[0]);
            m_layers[0] = texture;
        } else {
            AddLayer(texture);
        }
    }
    return 1;
}

int CTerrainEngine::LoadSection(CFileStream& stream, uint32_t gameForm, std::atomic<float>* progress, float span) {
    // An error report already set by a deeper call is kept; only a bare stream failure becomes a
    // data error naming the file, and "TerrainEngine" is always chained as context.
    auto fail = [&]() {
        if (stream.Failed() && ErrorReport().GetCode() != ERR_DATA)
            ErrorReport().SetError(ERR_DATA, "%s", stream.path());
        ErrorReport().Chain("%s", "TerrainEngine");
        return 0;
    };
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    // When writing, the current sizes are written; when reading, they are replaced by the stream's
    // values before BuildTree uses them.
    int32_t across = m_across, deep = m_deep;
    uint32_t parameter = m_patchParameter;
    stream.Serialize(across);
    stream.Serialize(deep);
    if (!stream.Serialize(parameter)) return fail();
    // Reading rebuilds the whole grid from the sizes just read, which discards the previous
    // terrain.
    if (reading && !BuildTree(across, deep, gameForm, parameter)) return fail();
    if (reading) {
        m_layerNames.clear();
        m_patchTextureNames.clear();
    }
    // A copy, so writing serializes the current names while reading fills the copy and then
    // assigns it. While reading, AddLayer appended empty names, and the assignment replaces them
    // with one read name per layer.
    std::vector<std::string> layerNames = m_layerNames;
    // Only the editor form (gameForm 0) carries layer textures; both forms carry the per-patch
    // baked texture names.
    if (!gameForm) {
        if (!ReadTextures(stream, layerNames, true)) return fail();
        if (reading) m_layerNames = layerNames;
    }
    if (!ReadTextures(stream, m_patchTextureNames, false)) return fail();
    if (reading) {
        // Names are matched to patches by index, and surplus names or patches on either side are
        // left alone.
        for (size_t i = 0; i < m_patchTextureNames.size() && i < m_patches.size(); ++i) {
            CTextureResource* texture = LoadTexture(m_patchTextureNames[i]);
            if (!m_patchTextureNames[i].empty() && !texture) return fail();
            m_patches[i]->SetPatchTexture(texture);
        }
    }
    // Patch records take 40% of the span, split evenly: span 1.0 over 64 patches advances 0.00625
    // per patch. The other 60% goes to the distance table.
    const float patchShare = m_count > 0 ? span * 0.4f / static_cast<float>(m_count) : 0.0f;
    for (const auto& patch : m_patches) {
        if (!patch->Serialize(stream)) return fail();
        AddLoadProgress(progress, patchShare);
    }
    if (!m_pathFinder.walkGrid().Serialize(stream)) return fail();
    if (reading) {
        // The waypoint graph is derived from the walk grid just read, so it is rebuilt only when
        // reading; when writing, its share of progress is added at once.
        if (!m_pathFinder.waypointGraph().Build()) return fail();
        m_pathFinder.waypointGraph().BuildDistanceTable(progress, span * 0.6f);
    } else {
        AddLoadProgress(progress, span * 0.6f);
    }
    return 1;
}

void CTerrainEngine::Neighbours(int32_t p, int32_t out[CTerrainObject::N_COUNT]) const {
    const int32_t w = m_across, n = m_count;
    // Neighbours past the grid edge are -1. With across 4 and 12 patches, patch 4 (row 1, column
    // 0) gets +z 8, -z 0, -x -1 and +x 5.
    const int32_t pz = p + w < n ? p + w : -1;
    const int32_t mz = p - w >= 0 ? p - w : -1;
    // A patch at column 0 has no -x neighbour, and one whose successor starts a new row has no +x
    // neighbour; e.g. patch 7 with across 4 gives (7 + 1) % 4 == 0.
    const int32_t mx = p % w != 0 ? p - 1 : -1;
    const int32_t px = (p + 1) % w != 0 ? p + 1 : -1;
    out[CTerrainObject::N_PLUS_Z] = pz;
    out[CTerrainObject::N_MINUS_Z] = mz;
    out[CTerrainObject::N_MINUS_X] = mx;
    out[CTerrainObject::N_PLUS_X] = px;
    // A diagonal exists only when both of its axis neighbours exist, and it is their row
    // neighbour; patch 4 above gets +z+x 9, -z+x 1 and -1 for both -x diagonals.
    out[CTerrainObject::N_PZ_MX] = pz >= 0 && mx >= 0 ? pz - 1 : -1;
    out[CTerrainObject::N_PZ_PX] = pz >= 0 && px >= 0 ? pz + 1 : -1;
    out[CTerrainObject::N_MZ_MX] = mz >= 0 && mx >= 0 ? mz - 1 : -1;
    out[CTerrainObject::N_MZ_PX] = mz >= 0 && px >= 0 ? mz + 1 : -1;
}

void CTerrainEngine::LinkPatches() {
    // The patches need nothing from their neighbours beyond the overlay fit,
    // which asks the engine for them; linking leaves them as they are.
}

void CTerrainEngine::FitOverlays(const std::vector<CPlacementBlock*>& blocks) {
    int32_t neighbours[CTerrainObject::N_COUNT];
    for (int32_t i = 0; i < m_count; ++i) {
        Neighbours(i, neighbours);
        // Each patch is fitted against its neighbours and the blocks before its overlay is
        // refilled, so the refill sees the fitted overlay.
        m_patches[static_cast<size_t>(i)]->FitOverlayToBlocks(i, neighbours, blocks);
        m_patches[static_cast<size_t>(i)]->RefillOverlay();
    }
}

int CTerrainEngine::LoadSideRecords(CFileStream& stream, uint32_t layerCount) {
    while (m_layers.size() < layerCount) AddLayer(nullptr);
    for (const auto& patch : m_patches)
        if (!patch->SerializeSide(stream, layerCount)) return 0;
    return 1;
}

int CTerrainEngine::SaveSideRecords(CFileStream& stream) {
    // The count is written first; LoadSideRecords expects its caller to have read it already.
    uint32_t layers = static_cast<uint32_t>(m_layers.size());
    if (!stream.Serialize(layers)) return 0;
    for (const auto& patch : m_patches)
        if (!patch->SerializeSide(stream, layers)) return 0;
    return 1;
}

void CTerrainEngine::AddLayer(CTextureResource* texture, const std::string& name) {
    m_layers.push_back(texture);
    m_layerNames.push_back(name);
    for (const auto& patch : m_patches)
        if (!patch->IsShared()) patch->AddLayerSlot();
}

void CTerrainEngine::RemoveLayer(uint32_t index) {
    // An index past the list is ignored.
    if (index >= m_layers.size()) return;
    ReleaseTexture(m_layers[index]);
    // The last remaining layer is only emptied, keeping the base slot that the patches and
    // ReadTextures rely on. Removing layer 0 while others remain makes layer 1 the new base.
    if (index == 0 && m_layers.size() == 1) {
        m_layers[0] = nullptr;
        return;
    }
    m_layers.erase(m_layers.begin() + index);
    // Guarded because the name list can be shorter than the layer list, e.g. after reading zero
    // layer textures.
    if (index < m_layerNames.size()) m_layerNames.erase(m_layerNames.begin() + index);
    // Every patch is told the index, shared ones included.
    for (const auto& patch : m_patches) patch->ReleaseLayer(index);
}

void CTerrainEngine::Clear() {
    // With the count at 0, Patch returns null for every index and the render and pick paths return
    // early while the rest is torn down.
    m_count = 0;
    // Patch and decal device objects are released while the patches still exist.
    InvalidateDeviceObjects();
    if (m_tree)
        for (const auto& patch : m_patches) m_tree->Remove(patch.get());
    m_patches.clear();
    m_indices.clear();
    m_pathFinder.Free();
    m_sight.reset();
    m_sightReady = 0;
    m_sightGround.clear();
    m_sightQuarters.clear();
    // The marker's mesh goes into the spare queue here, and the spare loop below destroys it with
    // the others.
    RemoveGroundMarker();
    for (CTerrainDecal* decal : m_decals) {
        if (decal->owner) {
            // An owner's handle to this decal is nulled so that a later RemoveFromObjectSets does
            // not reach a destroyed decal.
            for (void*& handle : decal->owner->terrainHandles)
                if (handle == decal) handle = nullptr;
        }
        // Unlike FreeDecal, this returns meshes to their pool instead of keeping them as spares.
        if (decal->mesh) m_meshPool.Destroy(decal->mesh);
        m_decalPool.Destroy(decal);
    }
    m_decals.clear();
    for (CGroundMesh* mesh : m_spareMeshes) m_meshPool.Destroy(mesh);
    m_spareMeshes.clear();
    for (CTextureResource* texture : m_layers) ReleaseTexture(texture);
    m_layers.clear();
    m_layerNames.clear();
    m_patchTextureNames.clear();
    m_across = m_deep = 0;
    m_worldWidth = m_worldDepth = 0;
    m_cellsAcross = m_cellsDeep = 0;
    // A full timer makes the first fog render after a rebuild write the fog texture at once.
    m_fogTimer = kFogRefresh;
}

int CTerrainEngine::CreateDeviceObjects() {
    // The first failure stops the restore and returns 0; objects already restored stay restored.
    for (CTerrainDecal* decal : m_decals)
        if (decal->mesh && !decal->mesh->RestoreDeviceObjects()) return 0;
    if (m_marker && m_marker->mesh && !m_marker->mesh->RestoreDeviceObjects()) return 0;
    for (const auto& patch : m_patches)
        if (!patch->RestoreDeviceObjects()) return 0;
    if (m_sightReady && m_sight && m_device) {
        // The fog texture is made only once per device; m_fogForced makes the first fog render
        // write it whatever the timer holds.
        if (!m_fogTexture) {
            GfxResult r = m_device->CreateTexture(kFogSide, kFogSide, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &m_fogTexture);
            if (GfxFailed(r)) {
                m_fogTexture = nullptr;
                ErrorReport().SetDxError(ERR_DEVICE_CALL, "TerrainEngine", __LINE__, r);
                return 0;
            }
            m_fogForced = 1;
        }
        // A sight texture is made only for a grid that has been set up, and only if it has none.
        if (m_sight->sizeX() > 0 && m_sight->sizeZ() > 0 && !m_sight->texture() &&
            !m_sight->CreateTexture(m_device, m_cellsAcross, m_cellsDeep))
            return 0;
    }
    return 1;
}

void CTerrainEngine::InvalidateDeviceObjects() {
    for (const auto& patch : m_patches) patch->InvalidateDeviceObjects();
    for (CTerrainDecal* decal : m_decals)
        if (decal->mesh) decal->mesh->ReleaseBuffers();
    if (m_marker && m_marker->mesh) m_marker->mesh->ReleaseBuffers();
    if (m_fogTexture) m_fogTexture->Release();
    // Nulled so that CreateDeviceObjects makes a new one.
    m_fogTexture = nullptr;
    // A device made anew cannot draw the old device's sight texture.
    if (m_sight) m_sight->ReleaseTexture();
}

CTerrainObject* CTerrainEngine::GetHeightAt(const Vec3& point, float* height) const {
    // The negated form also rejects NaN coordinates, which fail every comparison.
    if (!(point.x >= 0 && point.x < m_worldWidth && point.z >= 0 && point.z < m_worldDepth)) return nullptr;
    // The patch column is the integer part divided by 160, e.g. x 330.5 gives column 2; the min
    // keeps it within the last column.
    const int32_t column = std::min(static_cast<int32_t>(point.x) / 160, m_across - 1);
    const int32_t row = std::min(static_cast<int32_t>(point.z) / 160, m_deep - 1);
    CTerrainObject* patch = m_patches[static_cast<size_t>(row * m_across + column)].get();
    if (height) *height = patch->GetHeight(point, 0);
    return patch;
}

int CTerrainEngine::PickTerrain(const Vec3& origin, const Vec3& direction, Vec3* hit) const {
    if (m_count == 0) return 0;
    CTerrainRayWalker walker;
    float distance = 0;
    // When the walker will not start, only the patch of its start cell is tried. The inside test
    // is evaluated before the patch is used, so a null or wrong-row patch from Patch is never
    // picked.
    if (!walker.Start(origin, direction, kPatchSize)) {
        CTerrainObject* patch = Patch(walker.CellZ() * m_across + walker.CellX());
        const bool inside =
            walker.CellX() >= 0 && walker.CellZ() >= 0 && walker.CellX() < m_across && walker.CellZ() < m_deep;
        return inside && patch->Pick(origin, direction, &distance, hit) ? 1 : 0;
    }
    // The guard caps the number of steps in case the walker never reports leaving the grid.
    for (int32_t guard = 0; guard < 4 * (m_across + m_deep) + 8 && !walker.LeftGrid(m_across, m_deep);
         ++guard, walker.Step()) {
        const int32_t x = walker.CellX(), z = walker.CellZ();
        // Cells outside the grid are skipped rather than ending the walk, since the ray can start
        // outside and enter later.
        if (x < 0 || z < 0 || x >= m_across || z >= m_deep) continue;
        // The first patch hit in the walker's step order wins.
        if (m_patches[static_cast<size_t>(z * m_across + x)]->Pick(origin, direction, &distance, hit)) return 1;
    }
    return 0;
}

void CTerrainEngine::PlaceOnGround(CSceneObject* object) {
    // Unplaced, frozen and null objects are left as they are.
    if (!object || !(object->flags & SO_PLACED) || (object->flags & SO_FROZEN)) return;
    if ((object->flags & (SO_POSITION_CHANGED | SO_AXES_CHANGED)) && m_tree) m_tree->Move(object);
    if ((object->flags & SO_POSITION_CHANGED) && !(object->flags & WO_KEEPS_HEIGHT)) {
        float height = 0;
        // Outside the terrain no height is found, and the object keeps its current height.
        if (GetHeightAt(object->position, &height)) object->SetHeight(height);
    }
}

int CTerrainEngine::SetupSight(int32_t team, uint32_t gradeFlag, const bool teamInPlay[12]) {
    if (!m_sight) m_sight = std::make_unique<CSightGrid>();
    if (!m_sight->Setup(m_cellsDeep, m_cellsAcross, 20.0f, 8, gradeFlag, team)) return 0;
    for (int32_t t = 0; t < 12; ++t)
        if (!teamInPlay || teamInPlay[t]) m_sight->OpenLayer(t, 0);
    m_sightReady = 1;
    return 1;
}

void CTerrainEngine::PushSightCell(int32_t cellZ, int32_t cellX) {
    // Needs m_sightGround and m_sightQuarters sized by FillSightHeights; it sends one cell's
    // ground height and four quarter heights to the grid.
    const size_t cell = static_cast<size_t>(cellZ) * static_cast<size_t>(m_sight->sizeX()) + static_cast<size_t>(cellX);
    m_sight->SetHeights(cellZ, cellX, m_sightGround[cell], &m_sightQuarters[cell * 4]);
}

void CTerrainEngine::ObstacleQuarters(CWorldObject* object, float height) {
    const int32_t sizeZ = m_sight->sizeZ(), sizeX = m_sight->sizeX();
    // Footprint in 5-unit quarters, clipped to the grid.
    const auto& box = object->bounds.innerBox;
    float x0 = box[0].x, x1 = box[0].x, z0 = box[0].z, z1 = box[0].z;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, box[i].x);
        x1 = std::max(x1, box[i].x);
        z0 = std::min(z0, box[i].z);
        z1 = std::max(z1, box[i].z);
    }
    // Quarters are 5 units, e.g. a box from x 12 to 27 covers quarters 2..5, which lie in cells
    // 1..2. Truncation toward zero puts small negative coordinates in quarter 0, and the max clips
    // the rest.
    const int32_t q0x = std::max(0, static_cast<int32_t>(x0 * 0.2f));
    const int32_t q1x = std::min(sizeX * 2 - 1, static_cast<int32_t>(x1 * 0.2f));
    const int32_t q0z = std::max(0, static_cast<int32_t>(z0 * 0.2f));
    const int32_t q1z = std::min(sizeZ * 2 - 1, static_cast<int32_t>(z1 * 0.2f));
    for (int32_t qz = q0z; qz <= q1z; ++qz) {
        for (int32_t qx = q0x; qx <= q1x; ++qx) {
            // A later obstacle overwrites the quarter height left by an earlier one.
            m_sightQuarters[QuarterIndex(sizeX, qz / 2, qx / 2, qz % 2, qx % 2)] = height;
            // Each quarter pushes its whole cell, so one cell can be sent up to four times per
            // object.
            PushSightCell(qz / 2, qx / 2);
        }
    }
}

void CTerrainEngine::FillSightHeights(const CWorldObjectList& objects) {
    if (!m_sight || m_sight->sizeX() <= 0) return;
    const int32_t sizeZ = m_sight->sizeZ(), sizeX = m_sight->sizeX();
    const size_t cells = static_cast<size_t>(sizeZ) * static_cast<size_t>(sizeX);
    // Both arrays are rebuilt from zero on each fill, so heights from an earlier fill do not
    // survive.
    m_sightGround.assign(cells, 0.0f);
    m_sightQuarters.assign(cells * 4, 0.0f);
    const float size = m_sight->cellSize();
    for (int32_t j = 0; j < sizeZ; ++j) {
        for (int32_t i = 0; i < sizeX; ++i) {
            float height = 0;
            // The ground is sampled at each cell's centre; cells off the terrain keep height 0.
            GetHeightAt(Vec3(size * static_cast<float>(i) + size / 2, 0, size * static_cast<float>(j) + size / 2),
                        &height);
            m_sightGround[static_cast<size_t>(j) * static_cast<size_t>(sizeX) + static_cast<size_t>(i)] = height;
            PushSightCell(j, i);
        }
    }
    for (CWorldObject* object : objects) {
        // Only unfrozen decorations whose state blocks sight raise the quarters.
        if (!object || !(object->flags & WO_DECORATION) || (object->flags & SO_FROZEN) ||
            !(object->stateFlags & STATE_BLOCKS_SIGHT))
            continue;
        // The obstacle height is the object's scaled diameter, e.g. radius 3 at scale 1.5 gives 9.
        ObstacleQuarters(object, 2.0f * object->bounds.scale * object->bounds.radius);
    }
}

void CTerrainEngine::ClearSightHeights(CWorldObject* object) {
    // Does nothing before FillSightHeights has sized the quarters; otherwise it writes 0 over the
    // object's footprint.
    if (!object || !m_sight || m_sightQuarters.empty()) return;
    ObstacleQuarters(object, 0.0f);
}

CTerrainDecal* CTerrainEngine::NewDecal(CWorldObject* owner, float size, float strength, uint32_t flag) {
    CTerrainDecal* decal = m_decalPool.Construct();
    // A null from the pool returns before any field is set.
    if (!decal) return nullptr;
    decal->owner = owner;
    decal->position = owner ? owner->position : Vec3();
    decal->width = decal->depth = size;
    decal->strength = strength;
    decal->flagA = decal->flagB = flag;
    // A spare mesh from a freed decal is reused before a new one is taken from the mesh pool.
    if (!m_spareMeshes.empty()) {
        decal->mesh = m_spareMeshes.front();
        m_spareMeshes.pop_front();
    } else {
        decal->mesh = m_meshPool.Construct(m_device);
    }
    return decal;
}

// Does not touch m_decals; callers remove the decal from the list first.
void CTerrainEngine::FreeDecal(CTerrainDecal* decal) {
    if (decal->mesh) {
        decal->mesh->Clear();
        m_spareMeshes.push_back(decal->mesh);
    }
    m_decalPool.Destroy(decal);
}

CTerrainDecal* CTerrainEngine::AddDecal(CWorldObject* owner, float size, float strength, uint32_t flag) {
    CTerrainDecal* decal = NewDecal(owner, size, strength, flag);
    if (decal) m_decals.push_back(decal);
    return decal;
}

void CTerrainEngine::RemoveDecal(CTerrainDecal* decal) {
    auto it = std::find(m_decals.begin(), m_decals.end(), decal);
    // A decal not in the list, e.g. one already removed, is ignored.
    if (it == m_decals.end()) return;
    m_decals.erase(it);
    FreeDecal(decal);
}

int CTerrainEngine::CreateGroundMarker(CTextureResource* picture, float size, const Vec3& position) {
    RemoveGroundMarker();
    // The marker is not in m_decals, so the projected pass never draws it; only RenderGroundMarker
    // does.
    m_marker = NewDecal(nullptr, size, 1.0f, 0);
    if (!m_marker) return 0;
    m_marker->position = position;
    // A new marker starts hidden, even when it replaces a shown one.
    m_markerShown = false;
    m_markerPicture = picture;
    return 1;
}

void CTerrainEngine::RemoveGroundMarker() {
    if (m_marker) FreeDecal(m_marker);
    m_marker = nullptr;
    m_markerShown = false;
    m_markerPicture = nullptr;
}

void CTerrainEngine::MoveGroundMarker(const Vec3& position) {
    // Only x and z count, because the mesh takes its heights from the terrain.
    if (!m_marker || (m_marker->position.x == position.x && m_marker->position.z == position.z)) return;
    m_marker->position = position;
    m_marker->moved = true;
}

void CTerrainEngine::SizeGroundMarker(float size) {
    if (!m_marker || (m_marker->width == size && m_marker->depth == size)) return;
    m_marker->width = m_marker->depth = size;
    m_marker->moved = true;
}

void CTerrainEngine::AddToObjectSets(CWorldObject* object, int addToTerrain) {
    if (!object) return;
    const float radius = object->bounds.radius;
    // An existing handle is kept, so a repeated call adds no second decal. A radius of 10 gives an
    // inner decal 30 wide and an outer one 40 wide.
    if (addToTerrain && !object->terrainHandles[0])
        object->terrainHandles[0] = AddDecal(object, 3.0f * radius, 1.5f, 0);
    // The outer decal is skipped for buildings, items and WO_OFF_GRID objects.
    if (!(object->flags & (WO_BUILDING | WO_ITEM | WO_OFF_GRID)) && !object->terrainHandles[1])
        object->terrainHandles[1] = AddDecal(object, 4.0f * radius, 0.3f, 1);
}

void CTerrainEngine::RemoveFromObjectSets(CWorldObject* object) {
    if (!object) return;
    // Every handle is nulled, including ones that were already null.
    for (void*& handle : object->terrainHandles) {
        if (handle) RemoveDecal(static_cast<CTerrainDecal*>(handle));
        handle = nullptr;
    }
}

void CTerrainEngine::RebuildDecalMesh(CTerrainDecal& decal) {
    CGroundMesh& mesh = *decal.mesh;
    // Emptied first, so each early return below leaves an empty mesh. The moved flag stays set,
    // and the rebuild is tried again on the next draw.
    mesh.Clear();
    // The 20-unit terrain vertices under the decal's box, clipped to the terrain.
    const int32_t c0 = std::max(0, static_cast<int32_t>(std::floor((decal.position.x - decal.width / 2) / 20)));
    const int32_t c1 =
        std::min(m_cellsAcross, static_cast<int32_t>(std::ceil((decal.position.x + decal.width / 2) / 20)));
    const int32_t r0 = std::max(0, static_cast<int32_t>(std::floor((decal.position.z - decal.depth / 2) / 20)));
    const int32_t r1 =
        std::min(m_cellsDeep, static_cast<int32_t>(std::ceil((decal.position.z + decal.depth / 2) / 20)));
    // A box lying wholly off the terrain leaves no cells.
    if (c1 <= c0 || r1 <= r0) return;
    const uint32_t columns = static_cast<uint32_t>(c1 - c0 + 1), rows = static_cast<uint32_t>(r1 - r0 + 1);
    // The indices are 16-bit, so no mesh may hold more than 65535 vertices.
    if (columns * rows > 65535) return;
    mesh.Create(columns * rows, (columns - 1) * (rows - 1) * 6, 0);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const int32_t gx = c0 + static_cast<int32_t>(c), gz = r0 + static_cast<int32_t>(r);
            // The far-edge vertex column belongs to the last patch as its ninth vertex, e.g. with
            // 2 patches across, gx 16 gives patch 1 and local column 8.
            const int32_t px = std::min(gx / 8, m_across - 1), pz = std::min(gz / 8, m_deep - 1);
            const CTerrainObject& patch = *m_patches[static_cast<size_t>(pz * m_across + px)];
            const int vertex = (gz - pz * 8) * CTerrainObject::kSide + (gx - px * 8);
            // Patch vertices are local, so the patch origin is added to give world positions;
            // RenderProjectedLayer therefore draws with an identity world transform.
            mesh.Vertices()[r * columns + c] = {patch.VertexPosition(vertex, 0) + patch.position,
                                                patch.VertexNormal(vertex)};
        }
    }
    uint32_t k = 0;
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            const uint16_t v = static_cast<uint16_t>(r * columns + c);
            const uint16_t up = static_cast<uint16_t>(v + columns);
            // Each cell becomes two triangles, (v, up + 1, v + 1) and (v, up, up + 1), where up is
            // the vertex one row higher.
            const uint16_t quad[6] = {v,  static_cast<uint16_t>(up + 1), static_cast<uint16_t>(v + 1), v,
                                      up, static_cast<uint16_t>(up + 1)};
            for (uint16_t index : quad) mesh.Indices()[k++] = index;
        }
    }
    mesh.RestoreDeviceObjects();
    decal.moved = false;
}

void CTerrainEngine::RenderTextured() {
    for (const auto& patch : m_patches)
        if (patch->IsVisible()) patch->DrawTextured();
}

void CTerrainEngine::RenderOverlays() {
    // Overlays are drawn for every patch, visible or not.
    for (const auto& patch : m_patches) patch->DrawOverlay();
}

namespace {
// Camera space back to world space, then world units to patch units.
Matrix PatchSpaceFromCamera(CGfxDevice& device, float unitsPerTexture) {
    Matrix view = Matrix::Identity(), inverse = Matrix::Identity();
    device.GetTransform(TS_VIEW, &view);
    MatrixInverse(view, &inverse);
    // Texture coordinates come from camera-space positions, so the inverse view takes them back to
    // world space; the scale makes one texture unit span unitsPerTexture world units.
    return inverse * MatrixScaling(1.0f / unitsPerTexture, 1.0f / unitsPerTexture, 1.0f / unitsPerTexture);
}

// World x and z to texture u and v; v runs toward -z for images whose top
// row lies at the far edge, toward +z for the sight grid's rows.
Matrix GroundToTexture(float originU, float originV, bool vTowardMinusZ = true) {
    // In row-vector form u = x + originU and v = ±z + originV; the y row is zero, so height does
    // not move the projection.
    Matrix m = Matrix::Identity();
    m.m[0][0] = 1;
    m.m[1][0] = 0;
    m.m[2][0] = 0;
    m.m[0][1] = 0;
    m.m[1][1] = 0;
    m.m[2][1] = vTowardMinusZ ? -1.0f : 1.0f;
    m.m[3][0] = originU;
    m.m[3][1] = originV;
    return m;
}
}  // namespace

void CTerrainEngine::RenderProjectedPass(CGfxTexture* texture) {
    if (!m_device || m_count == 0) return;
    CGfxDevice& device = *m_device;
    SetSourceAlphaBlend(device);
    // Both stages generate coordinates from camera-space positions. Stage 1 passes stage 0's
    // colour on and multiplies its alpha by stage 1's texture.
    SetStageStateCached(device, 0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    SetStageStateCached(device, 0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    SetStageStateCached(device, 0, TSS_COLOROP, TOP_MODULATE);
    SetStageStateCached(device, 0, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(device, 1, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION | 1);
    SetStageStateCached(device, 1, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    SetStageStateCached(device, 1, TSS_COLOROP, TOP_SELECTARG1);
    SetStageStateCached(device, 1, TSS_COLORARG1, TA_CURRENT);
    SetStageStateCached(device, 1, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(device, 1, TSS_ALPHAARG1, TA_CURRENT);
    SetStageStateCached(device, 1, TSS_ALPHAARG2, TA_TEXTURE);
    const Matrix inverse = PatchSpaceFromCamera(device, kPatchSize);
    SetTextureCached(device, 0, texture);
    for (const auto& patch : m_patches) {
        if (!patch->IsVisible()) continue;
        // With patch origin (px, pz), u = (x - px) / 160 runs 0..1 across the patch and v = (pz -
        // z) / 160 + 1 runs 1..0 along it, e.g. z = pz + 40 gives v 0.75.
        const Matrix m =
            inverse * GroundToTexture(-patch->position.x / kPatchSize, patch->position.z / kPatchSize + 1.0f);
        device.SetTransform(TS_TEXTURE0, &m);
        device.SetTransform(TS_TEXTURE1, &m);
        patch->RenderPass2();
    }
    // Stage 1 is switched off again before the decals, which use stage 0 only.
    SetStageStateCached(device, 1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    SetStageStateCached(device, 1, TSS_TEXCOORDINDEX, 1);
    SetStageStateCached(device, 1, TSS_COLOROP, TOP_DISABLE);
    SetStageStateCached(device, 1, TSS_ALPHAOP, TOP_DISABLE);
    SetTextureCached(device, 1, nullptr);
    const CMaterial defaults;
    device.SetMaterial(&defaults.Get());
    // Clamping keeps the decal texture from repeating over the parts of the mesh outside its 0..1
    // square.
    SetSamplerStateCached(device, 0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    SetSamplerStateCached(device, 0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    if (!drawDecals) return;
    const Matrix cameraToWorld = PatchSpaceFromCamera(device, 1.0f);
    for (CTerrainDecal* decal : m_decals) {
        // A decal follows its owner: a change of x or z moves it and marks its mesh for a rebuild.
        if (decal->owner && (decal->moved || decal->owner->position.x != decal->position.x ||
                             decal->owner->position.z != decal->position.z)) {
            decal->position = decal->owner->position;
            decal->moved = true;
        }
        if (decal->moved) RebuildDecalMesh(*decal);
        // Decals whose mesh has no vertex buffer are skipped, e.g. ones lying wholly off the
        // terrain.
        if (decal->mesh && decal->mesh->VertexBuffer()) RenderProjectedLayer(*decal, cameraToWorld);
    }
}

void CTerrainEngine::RenderProjectedLayer(CTerrainDecal& decal, const Matrix& inverseView) {
    if (!m_device || !decal.mesh) return;
    const float scale = decal.owner ? decal.owner->bounds.scale : 1.0f;
    // A non-positive scale or radius falls back to 1 so that k stays finite.
    const float radius = decal.width / 2 * (scale > 0 ? scale : 1.0f);
    const float k = 1.0f / (radius > 0 ? radius : 1.0f);
    // Decal space: the owner's position at the texture's centre, one radius to each side.
    const Matrix m = inverseView * MatrixTranslation(-decal.position.x, 0, -decal.position.z) *
                     MatrixScaling(k * 0.5f, k * 0.5f, k * 0.5f) * GroundToTexture(0.5f, 0.5f);
    m_device->SetTransform(TS_TEXTURE0, &m);
    const Matrix identity = Matrix::Identity();
    m_device->SetTransform(TS_WORLD, &identity);
    decal.mesh->Draw();
}

void CTerrainEngine::RenderGroundMarker() {
    if (!m_device || !m_marker || !m_markerShown || m_count == 0) return;
    CTerrainDecal& marker = *m_marker;
    // A marker moved or resized since the last draw gets its mesh rebuilt first.
    if (marker.moved) RebuildDecalMesh(marker);
    // Without its picture the marker would be a plain box over the ground.
    CGfxTexture* picture = m_markerPicture ? m_markerPicture->Texture() : nullptr;
    if (!picture || !marker.mesh || !marker.mesh->VertexBuffer()) return;
    CGfxDevice& device = *m_device;
    // The passes around the marker find the device as they left it.
    CGfxTexture* const texture = device.GetTexture(0);
    Matrix textureTransform = Matrix::Identity(), world = Matrix::Identity();
    device.GetTransform(TS_TEXTURE0, &textureTransform);
    device.GetTransform(TS_WORLD, &world);
    {
        CDeviceStateScope kept(device);
        // The picture as it is, whatever the light and the terrain's shading:
        // the marker is a sign on the ground, not a part of it.
        kept.Render(RS_LIGHTING, 0);
        kept.Render(RS_ALPHABLENDENABLE, 1);
        kept.Render(RS_SRCBLEND, BLEND_SRCALPHA);
        kept.Render(RS_DESTBLEND, BLEND_INVSRCALPHA);
        kept.Stage(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
        kept.Stage(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
        kept.Stage(0, TSS_COLOROP, TOP_SELECTARG1);
        kept.Stage(0, TSS_COLORARG1, TA_TEXTURE);
        kept.Stage(0, TSS_ALPHAOP, TOP_SELECTARG1);
        kept.Stage(0, TSS_ALPHAARG1, TA_TEXTURE);
        kept.Stage(1, TSS_COLOROP, TOP_DISABLE);
        kept.Stage(1, TSS_ALPHAOP, TOP_DISABLE);
        // The mesh reaches past the marker's box to whole terrain cells: the
        // picture's clear edge is stretched over the rest.
        kept.Sampler(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
        kept.Sampler(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
        SetTextureCached(device, 0, picture);
        RenderProjectedLayer(marker, PatchSpaceFromCamera(device, 1.0f));
    }
    SetTextureCached(device, 0, texture);
    device.SetTransform(TS_TEXTURE0, &textureTransform);
    device.SetTransform(TS_WORLD, &world);
}

void CTerrainEngine::RenderFogOfWar(float elapsed) {
    if (!m_sightReady || !m_sight || !m_device || m_count == 0) return;
    CGfxDevice& device = *m_device;
    // The bounds start inverted; with no visible patch they stay so, and the write origin falls at
    // the far corner.
    float minX = m_worldWidth, minZ = m_worldDepth, maxX = 0, maxZ = 0;
    for (const auto& patch : m_patches) {
        if (!patch->IsVisible()) continue;
        minX = std::min(minX, patch->position.x);
        minZ = std::min(minZ, patch->position.z);
        maxX = std::max(maxX, patch->position.x + kPatchSize);
        maxZ = std::max(maxZ, patch->position.z + kPatchSize);
    }
    // The 128-texel fog texture covers 1280 world units, so u = (x - minX) / 1280 and v = (z -
    // minZ) / 1280.
    const float span = static_cast<float>(kFogSide) * 10.0f;
    // The fog texture's rows run from the bounds' lowest z on, one 10-unit sight cell a texel.
    const Matrix m = PatchSpaceFromCamera(device, span) * GroundToTexture(-minX / span, -minZ / span, false);
    SetStageStateCached(device, 0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    SetStageStateCached(device, 0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    device.SetTransform(TS_TEXTURE0, &m);
    SetSourceAlphaBlend(device);
    SetStageStateCached(device, 0, TSS_COLOROP, TOP_MODULATE);
    SetStageStateCached(device, 0, TSS_ALPHAOP, TOP_MODULATE);
    m_fogTimer += elapsed;
    // Sight that came or went shows at once; between changes the fade steps
    // at the refresh's pace.
    if (m_fogTexture && (m_sight->FogChanged() || m_fogTimer >= kFogRefresh || m_fogForced)) {
        m_sight->UpdateFog(m_fogTimer);
        // The write origin is the visible bounds' corner in 10-unit sight cells, e.g. minX 320
        // gives column 32.
        m_sight->WriteRegion(m_fogTexture, static_cast<int32_t>(minZ / 10.0f), static_cast<int32_t>(minX / 10.0f));
        // A forced refresh is written once more unless the frame before wrote
        // too: a view that jumped after this frame's patches were culled shows
        // its own bounds only in the next.
        if (m_fogTimer == elapsed) m_fogForced = 0;
        m_fogTimer = 0;
    }
    SetTextureCached(device, 0, m_fogTexture);
    for (const auto& patch : m_patches)
        if (patch->IsVisible()) patch->DrawOverlay();
    SetStageStateCached(device, 0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    // Stage 0 coordinate generation is switched off so that later passes use the mesh's own
    // coordinates.
    SetStageStateCached(device, 0, TSS_TEXCOORDINDEX, 0);
}
