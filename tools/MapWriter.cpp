/*
 * Turns a MapDescription into map-file and side-file bytes by filling the same containers the game
 * reads maps into and calling their write paths. WriteMapFile runs Fill to load terrain, walk
 * grid, objects, areas, water, triggers and spawn groups into a CZEMMap. It then serialises the
 * map after the version float and appends an MD5 of those bytes. Kind-only entries and id-only
 * unit records are owned by vectors local to WriteMapFile, so the map's pointers to them are
 * cleared before those vectors go. WriteMapSideFile builds a separate terrain with blend layers
 * and writes only its side records.
 */
#include "tools/MapWriter.h"

#include <cmath>

#include "engine/core/FileStream.h"
#include "platform/Md5.h"
#include "world/GameDataRecord.h"
#include "world/TriggerElements.h"
#include "world/ZEMMap.h"

using platform::Vec3;

namespace {
// An object list entry that is not a world object: its kind flags alone.
class CKindOnlyEntry : public CSceneObject {
public:
    explicit CKindOnlyEntry(uint32_t kind) : m_kind(kind) {}
    // In write mode this entry's whole body is its kind word; the stream's result is turned into 1
    // or 0.
    int LoadFromMap(CFileStream& stream, int) override { return stream.WriteU32(m_kind) ? 1 : 0; }

private:
    uint32_t m_kind;
};

// A condition of a kind the client cannot read: it reports its kind, writes no body, and its test
// always returns 1.
class CForeignCondition : public CTriggerElementOf<CForeignCondition, CTriggerCondition> {
public:
    explicit CForeignCondition(uint32_t kind) : m_kind(kind) {}
    uint32_t Test(IMatchServices&, float) override { return 1; }
    uint32_t Kind() const override { return m_kind; }
    uint32_t Serialize(CFileStream&, const TriggerRead*) override { return 1; }

private:
    uint32_t m_kind;
};

// The action counterpart: it reports its kind, writes no body, and running it does nothing but
// return 1.
class CForeignAction : public CTriggerElementOf<CForeignAction, CTriggerAction> {
public:
    explicit CForeignAction(uint32_t kind) : m_kind(kind) {}
    uint32_t Execute(IMatchServices&) override { return 1; }
    uint32_t Serialize(CFileStream&, const TriggerRead*) override { return 1; }
    uint32_t Kind() const override { return m_kind; }

private:
    uint32_t m_kind;
};

// A description without a height function gives flat ground at height 0.
float HeightAt(const MapDescription& d, float x, float z) { return d.height ? d.height(x, z) : 0.0f; }

// Fills a map container with the description (no device, nothing loaded).
bool Fill(const MapDescription& d, CZEMMap& map, std::vector<std::unique_ptr<CKindOnlyEntry>>& kindEntries,
          std::vector<std::unique_ptr<CGameDataRecord>>& groupRecords) {
    // The patch layout must exist before anything below indexes patches, the walk grid or water;
    // if it cannot be built, nothing is written.
    if (!map.terrain.BuildTree(d.across, d.deep, 1, d.patchParameter)) return false;
    for (int i = 0; i < 3; ++i) map.names[i] = d.names[i];
    map.dataStamp = d.dataStamp;
    map.dataFileName = d.dataFileName;
    map.lordsOff = d.lordsOff;
    map.fixedCameraHeight = d.fixedCameraHeight;
    map.terrain.PatchTextureNames() = d.patchTextures;
    // One name per patch: with 4 patches and 2 names, patches 2 and 3 get empty names; names past
    // the patch count are dropped.
    map.terrain.PatchTextureNames().resize(static_cast<size_t>(map.terrain.patchCount()));
    for (int32_t p = 0; p < map.terrain.patchCount(); ++p) {
        CTerrainObject& patch = *map.terrain.Patch(p);
        for (int i = 0; i < CTerrainObject::kVertexCount; ++i) {
            // Vertices lie on a grid 9 wide, 20 units apart in patch-local space: i = 10 gives lx
            // = 20, lz = 20, and the height is sampled at the matching world point.
            const float lx = static_cast<float>(i % 9) * 20, lz = static_cast<float>(i / 9) * 20;
            const float x = patch.position.x + lx, z = patch.position.z + lz;
            const float h = HeightAt(d, x, z);
            // The normal of the surface through the neighbouring vertices.
            const float dx = HeightAt(d, x + 20, z) - HeightAt(d, x - 20, z);
            const float dz = HeightAt(d, x, z + 20) - HeightAt(d, x, z - 20);
            // Central differences over 40 units; the fixed y keeps the length above zero, so flat
            // ground gives (0, 80, 0), length 80, and the unit normal (0, 1, 0).
            Vec3 normal(-dx, 80.0f, -dz);
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            patch.SetVertex(i, Vec3(lx, h, lz), normal * (1.0f / length));
        }
    }
    CWalkGrid& grid = map.terrain.PathFinder().walkGrid();
    // Listed cells outside the walk grid are skipped rather than marked.
    for (const auto& [x, z] : d.blockedCells)
        if (grid.Contains(x, z)) grid.Cell(x, z) |= CELL_BLOCKED;
    map.killPointFactor = d.killPointFactor;
    std::copy(std::begin(d.ownerTeams), std::end(d.ownerTeams), map.objects.ownerTeam);
    std::copy(std::begin(d.ambientEvent), std::end(d.ambientEvent), map.ambientEvent);
    map.fogOn = d.fogOn;
    map.fogStart = d.fogStart;
    map.fogEnd = d.fogEnd;
    map.fogColor = d.fogColor;
    // Each description entry fills one list slot in order; entries without an object get a
    // CKindOnlyEntry owned by kindEntries, which must live until SerializeBody has run.
    for (const MapDescription::Entry& entry : d.objects) {
        if (entry.object) {
            map.objectsToWrite.push_back(entry.object);
        } else {
            kindEntries.push_back(std::make_unique<CKindOnlyEntry>(entry.kindFlags));
            map.objectsToWrite.push_back(kindEntries.back().get());
        }
    }
    for (const MapDescription::Area& area : d.areas) map.areas.Add(area.centre, area.name, area.width, area.depth);
    map.areas.Values() = d.areaValues;
    map.water.SetTerrainSize(d.across, map.terrain.patchCount());
    for (const MapDescription::WaterCell& cell : d.water) {
        CPlacementBlock* block = map.water.Block(cell.patch, true);
        // Skips cells whose patch yields no block or whose cell lies outside 0..7 on either axis,
        // such as cellX = 8.
        if (!block || cell.cellX < 0 || cell.cellX > 7 || cell.cellZ < 0 || cell.cellZ > 7) continue;
        block->At(cell.cellX, cell.cellZ) = {1, cell.height, cell.color};
    }
    map.itemGroupIds = d.itemGroups;
    map.baseItemIds = d.baseItems;
    // Triggers go into the scenario before the spawn groups; a null callback adds none.
    if (d.triggers) d.triggers(map.scenario);
    for (const std::vector<uint32_t>& ids : d.spawnGroups) {
        map.scenario.SpawnGroups().emplace_back();
        for (uint32_t id : ids) {
            // Write mode needs only the id of each record.
            groupRecords.push_back(std::make_unique<CGameDataRecord>(CAT_UNIT, 0u));
            groupRecords.back()->id = id;
            // The scenario holds raw pointers; the records themselves are owned by groupRecords.
            map.scenario.SpawnGroups().back().push_back(groupRecords.back().get());
        }
    }
    return true;
}
}  // namespace

std::vector<uint8_t> WriteMapFile(const MapDescription& d) {
    CZEMMap map;
    std::vector<std::unique_ptr<CKindOnlyEntry>> kindEntries;
    std::vector<std::unique_ptr<CGameDataRecord>> groupRecords;
    // A failed terrain build gives the same empty result as a failed write.
    if (!Fill(d, map, kindEntries, groupRecords)) return {};
    CFileStream stream;
    stream.OpenMemoryWrite("map");
    // The version float precedes the body, and the digest below covers both.
    stream.WriteFloat(CZEMMap::kVersion);
    const int ok = map.SerializeBody(stream, 0, nullptr, 0);
    // objectsToWrite points at caller objects and at kindEntries, which ends with this call, so
    // the list is emptied before either return.
    map.objectsToWrite.clear();
    // The records are ours; the scenario must not outlive them holding pointers.
    map.scenario.SpawnGroups().clear();
    if (!ok) return {};
    std::vector<uint8_t> bytes = stream.Bytes();
    uint8_t digest[16];
    platform::Md5(bytes.data(), bytes.size(), digest);
    // The 16-byte digest goes last: 1000 written bytes become 1016.
    bytes.insert(bytes.end(), digest, digest + 16);
    return bytes;
}

std::unique_ptr<CTriggerCondition> ForeignTriggerCondition(uint32_t kind) {
    return std::make_unique<CForeignCondition>(kind);
}

std::unique_ptr<CTriggerAction> ForeignTriggerAction(uint32_t kind) { return std::make_unique<CForeignAction>(kind); }

std::vector<uint8_t> WriteMapSideFile(const MapDescription& d) {
    CTerrainEngine terrain;
    if (!terrain.BuildTree(d.across, d.deep, 1, d.patchParameter)) return {};
    // Layer 0 is the base; one layer is added per blend layer, so blendLayers = 2 gives layers 1
    // and 2, which every patch fills below.
    for (uint32_t layer = 0; layer < d.blendLayers; ++layer) terrain.AddLayer(nullptr);
    for (int32_t p = 0; p < terrain.patchCount(); ++p) {
        for (uint32_t layer = 1; layer <= d.blendLayers; ++layer) {
            std::vector<uint8_t> texels(CTerrainObject::kBlendBytes);
            for (int32_t y = 0; y < CTerrainObject::kBlendSide; ++y) {
                for (int32_t x = 0; x < CTerrainObject::kBlendSide; ++x) {
                    // Without a callback every texel is fully opaque.
                    const uint8_t alpha = d.blendAlpha ? d.blendAlpha(p, layer, x, y) : 0xFF;
                    // Four bytes per texel in row order: x = 1, y = 0 starts at byte 4.
                    uint8_t* texel = &texels[static_cast<size_t>(y * CTerrainObject::kBlendSide + x) * 4];
                    texel[0] = texel[1] = texel[2] = 0xFF;  // B G R
                    texel[3] = alpha;
                }
            }
            terrain.Patch(p)->SetBlendMap(layer, std::move(texels));
        }
    }
    CFileStream stream;
    stream.OpenMemoryWrite("side");
    // Only the terrain's side records are written; a failed save gives an empty vector.
    if (!terrain.SaveSideRecords(stream)) return {};
    return stream.Bytes();
}
