/*
 * Loads a map file and writes one back through a single serialize path, where the stream's mode
 * decides whether each field is read or written, and hands the map's settings to the world object
 * manager it owns. LoadMap reads the version and the body, then sets up sight, links the terrain
 * patches and fits the overlays, and finally creates the device objects, which also reads the
 * optional side file the first time. Clear and Unload take the same parts down again. The minimap
 * is drawn as coloured quads, written in batches into one vertex buffer whose regions are used in
 * turn, after SetMinimapRect has fitted the map into a screen box.
 */
#include "world/ZEMMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "world/LoadProgress.h"
#include "engine/core/FileIndex.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageTable.h"
#include "engine/render/DeviceStates.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "world/GameDataRecord.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObject.h"

using namespace platform;

namespace {
// Opens a map or side file, loose or inside a package, positioned at its start.
int OpenMapFile(const std::string& name, CFileStream& stream) {
    // When the file index does not know the name, the name itself is opened as a loose file with
    // offset and size left at 0.
    uint32_t offset = 0, size = 0;
    std::string_view path = g_pFileIndex->ResolvePath(name.c_str(), &offset, &size);
    if (path.empty()) path = name;
    return stream.OpenReadBuffered(path.data(), offset, size);
}

// Returns 0 so that callers can report the error and fail in one statement; a null name is
// reported as an empty one.
int VersionError(const char* fileName) {
    ErrorReport().SetError(ERR_FILE_VERSION, GetMessageText(MSG_ERROR_FILE_VERSION), fileName ? fileName : "");
    return 0;
}

// A damaged or cut map: the stream's own failure, named after the file.
int DataError(CFileStream& stream, const char* what) {
    // An error a deeper reader already set is kept unless the stream itself failed; in every case
    // the stream's path is chained on.
    if (stream.Failed() || ErrorReport().GetCode() == 0) ErrorReport().SetError(ERR_DATA, "%s", what);
    ErrorReport().Chain("%s", stream.path());
    return 0;
}

// Checks a count read from the file before anything is sized by it: each entry needs at least
// minBytes, so a count of 1000 at 4 bytes needs 4000 bytes left. The product is taken in 64 bits
// so it cannot wrap, and a writing stream always passes.
bool CountFitsStream(CFileStream& stream, uint32_t count, uint32_t minBytes) {
    return stream.mode() != CFileStream::MODE_READ || static_cast<uint64_t>(count) * minBytes <= stream.Remaining();
}
}  // namespace

// Builds the unit quad, corners at plus or minus 0.5, that every minimap mark copies and then
// scales, and links the scenario to the areas and the terrain to the tree before anything is
// loaded.
CZEMMap::CZEMMap(CGfxDevice* device) : terrain(device), m_device(device) {
    static constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        m_markTemplate[i].x = kCorners[i][0];
        m_markTemplate[i].y = kCorners[i][1];
    }
    scenario.SetAreas(&areas);
    terrain.SetTree(&tree);
}

CZEMMap::~CZEMMap() { Unload(); }

void CZEMMap::ReleaseWaterEffects() {
    // The world's footprint and footstep pointers are cleared as well, so the world never keeps
    // these released resources.
    if (footmarkEffect) g_pResourceManager->ReleaseResource(footmarkEffect);
    if (waterSound) g_pResourceManager->ReleaseResource(waterSound);
    footmarkEffect = waterSound = nullptr;
    // The world's footprints and footsteps were these.
    objects.footprintEffect = nullptr;
    objects.footstepSound = nullptr;
    markerTextures = {};
}

void CZEMMap::SetDevice(CGfxDevice* device) {
    m_device = device;
    terrain.SetDevice(device);
}

float CZEMMap::GetHeightAt(const Vec3& point) {
    float height = 0;
    // A point the terrain does not cover gets height 0.
    return terrain.GetHeightAt(point, &height) ? height : 0.0f;
}

// Reads only the version, the stamp and the three texts at the front of a map, without loading it;
// each output may be null, and outputs are written only once the whole header has been read.
int CZEMMap::ReadMapHeader(const char* fileName, std::string* name1, std::string* name2, std::string* name3,
                           uint32_t* stamp) {
    CFileStream stream;
    if (!OpenMapFile(fileName ? fileName : "", stream)) return 0;
    float version = 0;
    stream.ReadFloat(version);
    // The version must match exactly; any other value stops the read before the body.
    if (version != kVersion) return VersionError(fileName);
    uint32_t readStamp = 0;
    std::string texts[3];
    stream.Serialize(readStamp);
    for (std::string& text : texts) stream.Serialize(text);
    if (stream.Failed()) return DataError(stream, "map header");
    if (stamp) *stamp = readStamp;
    if (name1) *name1 = texts[0];
    if (name2) *name2 = texts[1];
    if (name3) *name3 = texts[2];
    return 1;
}

int CZEMMap::LoadMap(const char* fileName, int ownData, std::atomic<float>* progress, float span) {
    mapFileName = fileName ? fileName : "";
    CFileStream stream;
    if (!OpenMapFile(mapFileName, stream)) return 0;
    float version = 0;
    stream.ReadFloat(version);
    if (version != kVersion) return VersionError(mapFileName.c_str());
    // Everything after the body needs the loaded objects and terrain: SetupSight fills sight
    // heights from the objects, and CreateDeviceObjects needs the patch count to read the side
    // file.
    if (!SerializeBody(stream, ownData, progress, span)) return 0;
    stream.Close();
    SetupSight(ownData);
    terrain.LinkPatches();
    terrain.FitOverlays(water.BlockList());
    // Cleared so that the new map's side file is read instead of the last map's being taken as
    // done.
    m_sideRead = false;
    return CreateDeviceObjects();
}

void CZEMMap::SetupSight(int ownData) {
    // This machine sees through its own side's layer: the fog over the ground
    // and the objects drawn, picked and given bars all follow the same one,
    // whichever slot the match, the replay or the tutorial put the player in.
    const int32_t layer = !ownData && objects.localTeam >= 0 && objects.localTeam < 12 ? objects.localTeam : 0;
    // In play the grade and the teams in play come from the world and the objects' sight heights
    // are filled; with own data grade 1 is used with no team list.
    if (!ownData) {
        terrain.SetupSight(layer, objects.sightGradeFlag, objects.teamInPlay);
        terrain.SetSightReady(1);
        terrain.FillSightHeights(objects.Objects());
    } else {
        terrain.SetupSight(layer, 1, nullptr);
        terrain.SetSightReady(1);
    }
    objects.sightLayer = layer;
    objects.sightGrid = terrain.SightGrid();
}

int CZEMMap::SerializeBody(CFileStream& stream, int ownData, std::atomic<float>* progress, float span) {
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    stream.Serialize(dataStamp);
    for (std::string& name : names) stream.Serialize(name);
    stream.Serialize(lordsOff);
    stream.Serialize(fixedCameraHeight);
    stream.Serialize(dataFileName);
    if (stream.Failed()) return DataError(stream, "map header");
    // A tutorial keeps the lordsOff it already has.
    if (reading && objects.gameMode != GameMode::Tutorial) objects.lordsOff = lordsOff;

    // With own data the data block named by the map is loaded afresh; otherwise the block already
    // loaded must carry the map's stamp, so a map built against another data file fails with the
    // wrong-key error.
    if (reading && !dataFileName.empty()) {
        if (ownData) {
            g_pGameDataRegistry->Clear();
            if (!g_pGameDataRegistry->LoadDataBlock(dataFileName.c_str())) return 0;
        } else if (g_pGameDataRegistry->blockValue != dataStamp) {
            ErrorReport().SetError(ERR_RESOURCE_LINK, GetMessageText(MSG_ERROR_WRONG_DATA_FILE_KEY), dataFileName);
            return 0;
        }
    }

    if (!terrain.LoadSection(stream, ownData ? 0 : 1, progress, span * 0.4f)) return 0;

    stream.Serialize(killPointFactor);
    // The teams go through a local copy: writing sends the world's current teams, and a read that
    // fails leaves the world's teams untouched, since they are copied back only after the stream
    // check.
    int32_t teams[kOwnerCount];
    std::copy(std::begin(objects.ownerTeam), std::end(objects.ownerTeam), teams);
    for (int32_t& team : teams) stream.Serialize(team);
    for (float& value : ambientEvent) stream.Serialize(value);
    stream.Serialize(fogOn);
    stream.Serialize(fogStart);
    stream.Serialize(fogEnd);
    stream.Serialize(fogColor);
    if (stream.Failed()) return DataError(stream, "map settings");
    if (reading) {
        std::copy(std::begin(teams), std::end(teams), objects.ownerTeam);
        // Runs again with the same slot once the new owner teams are in place.
        objects.SetLocalSlot(objects.localSlot);
        objects.killPointFactor = killPointFactor;
        objects.fogOn = fogOn;
        objects.fogStart = fogStart;
        objects.fogEnd = fogEnd;
        objects.fogColor = fogColor;
    }

    if (!SerializeObjects(stream, ownData, progress, span)) return 0;
    if (!LoadNamedAreas(stream)) return DataError(stream, "Area");
    AddLoadProgress(progress, span * 0.01f);
    // A water block that cannot be read is a damaged map, not a dry patch.
    if (!LoadWater(stream)) return DataError(stream, "Water");
    // Reading triggers needs the match's services, and Services stops the program when no match is
    // set; linking happens only on the play path.
    if (reading ? !scenario.ReadTriggers(stream, objects.Services()) : !scenario.WriteTriggers(stream))
        return DataError(stream, "Trigger");
    if (reading && !ownData && !scenario.LinkTriggers(objects.Services())) return 0;
    AddLoadProgress(progress, span * 0.04f);
    if (!SerializeItems(stream, ownData)) return 0;
    if (stream.Failed()) return DataError(stream, "map");
    return 1;
}

// Writing hands each object in objectsToWrite the stream; reading lets the world read each entry
// and make and register its object. For example, 200 objects with span 1 add 0.0027 to progress
// each.
int CZEMMap::SerializeObjects(CFileStream& stream, int ownData, std::atomic<float>* progress, float span) {
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    uint32_t count = static_cast<uint32_t>(objectsToWrite.size());
    if (!stream.Serialize(count) || !CountFitsStream(stream, count, 4)) return DataError(stream, "Object");
    const float share = count > 0 ? span * 0.54f / static_cast<float>(count) : 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        if (!reading) {
            if (!objectsToWrite[i]->LoadFromMap(stream, ownData)) return DataError(stream, "Object");
            AddLoadProgress(progress, share);
            continue;
        }
        // A stream failure becomes a data error; otherwise the error LoadMapObject already set is
        // kept and the map file is chained on.
        if (!objects.LoadMapObject(stream, ownData)) {
            if (stream.Failed()) return DataError(stream, "Object");
            ErrorReport().Chain("%s", mapFileName);
            return 0;
        }
        AddLoadProgress(progress, share);
    }
    return 1;
}

// Item data is groups of lists of ids; reading sizes itemGroupIds and itemGroups alike, then
// resolves each id to its record. resolve returns 1 to keep the entry, 2 to skip a record carrying
// that flag bit on the play path, and 0 when linking fails, which stops the load.
int CZEMMap::SerializeItems(CFileStream& stream, int ownData) {
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    // Looks an id up; true when the entry is kept (a null record is kept as an empty reference).
    auto resolve = [&](uint32_t id, CGameDataRecord** out) -> int {
        CGameDataRecord* record = g_pGameDataRegistry->FindRecord(CAT_ITEM, id);
        *out = record;
        if (!record) return 1;
        // A skipped id stays in itemGroupIds but not in itemGroups, so the two lists can differ in
        // length.
        if (!ownData && (record->flags & 0x40000000u)) return 2;
        return record->Link() ? 1 : 0;
    };
    uint32_t groups = static_cast<uint32_t>(itemGroupIds.size());
    if (!stream.Serialize(groups) || !CountFitsStream(stream, groups, 4)) return DataError(stream, "Item");
    if (reading) {
        // Both arrays get the same shape so that the records of itemGroups[g][l] come from
        // itemGroupIds[g][l].
        itemGroupIds.assign(groups, {});
        itemGroups.assign(groups, {});
    }
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t lists = static_cast<uint32_t>(itemGroupIds[g].size());
        if (!stream.Serialize(lists) || !CountFitsStream(stream, lists, 4)) return DataError(stream, "Item");
        if (reading) {
            itemGroupIds[g].assign(lists, {});
            itemGroups[g].assign(lists, {});
        }
        for (uint32_t l = 0; l < lists; ++l) {
            std::vector<uint32_t>& ids = itemGroupIds[g][l];
            uint32_t count = static_cast<uint32_t>(ids.size());
            if (!stream.Serialize(count) || !CountFitsStream(stream, count, 4)) return DataError(stream, "Item");
            if (reading) ids.assign(count, 0);
            for (uint32_t& id : ids) stream.Serialize(id);
            if (stream.Failed()) return DataError(stream, "Item");
            if (!reading) continue;
            for (uint32_t id : ids) {
                CGameDataRecord* record = nullptr;
                const int kept = resolve(id, &record);
                if (kept == 0) return 0;
                if (kept == 1) itemGroups[g][l].push_back(record);
            }
        }
    }
    // The base item list follows the same pattern as one flat list.
    uint32_t count = static_cast<uint32_t>(baseItemIds.size());
    if (!stream.Serialize(count) || !CountFitsStream(stream, count, 4)) return DataError(stream, "Base Item List");
    if (reading) {
        baseItemIds.assign(count, 0);
        baseItems.clear();
    }
    for (uint32_t& id : baseItemIds) stream.Serialize(id);
    if (stream.Failed()) return DataError(stream, "Base Item List");
    if (!reading) return 1;
    for (uint32_t id : baseItemIds) {
        CGameDataRecord* record = nullptr;
        const int kept = resolve(id, &record);
        if (kept == 0) {
            ErrorReport().Chain("%s", "Base Item List");
            return 0;
        }
        // The play path has no use for an id that names no record; the own-data path keeps the slot.
        if (kept == 1 && (record || ownData)) baseItems.push_back(record);
    }
    return 1;
}

// Drops the directories and the last extension: "maps/Canyon.map" gives "Canyon.DDS".
std::string CZEMMap::MinimapPictureName(const std::string& mapFile) {
    const size_t slash = mapFile.find_last_of("\\/");
    std::string base = slash == std::string::npos ? mapFile : mapFile.substr(slash + 1);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    return base + ".DDS";
}

// The side file has the map's path with .DRT in place of its last extension. A missing side file
// is no error: the terrain keeps only its base layer, and the read is marked done so that
// CreateDeviceObjects does not try again.
int CZEMMap::LoadSideFile() {
    const size_t dot = mapFileName.find_last_of('.');
    const std::string base = dot == std::string::npos ? mapFileName : mapFileName.substr(0, dot);
    const std::string name = base + ".DRT";
    CFileStream stream;
    uint32_t offset = 0, size = 0;
    const std::string_view path = g_pFileIndex->ResolvePath(name.c_str(), &offset, &size);
    if (path.empty() || !stream.OpenReadBuffered(path.data(), offset, size)) {
        // Without its side file the terrain is drawn with its base layer alone.
        while (terrain.LayerTextures().size() > 1) terrain.RemoveLayer(static_cast<uint32_t>(terrain.LayerTextures().size() - 1));
        m_sideRead = true;
        return 1;
    }
    uint32_t layers = 0;
    // Every layer after the base takes at least its present flag in every record.
    if (!stream.Serialize(layers) || layers > 64 ||
        static_cast<uint64_t>(layers > 0 ? layers - 1 : 0) * 4 * static_cast<uint64_t>(terrain.patchCount()) >
            stream.Remaining() ||
        !terrain.LoadSideRecords(stream, layers)) {
        if (ErrorReport().GetCode() == 0 || stream.Failed()) ErrorReport().SetError(ERR_DATA, "%s", name);
        return 0;
    }
    sideLayers = layers;
    m_sideRead = true;
    return 1;
}

// The side file is read first, only when wanted, not yet read and the terrain has patches. Without
// a device this returns 1 and the buffers are made on a later call after SetDevice; buffers that
// already exist are kept.
int CZEMMap::CreateDeviceObjects() {
    if (sideFileWanted && !m_sideRead && terrain.patchCount() > 0 && !LoadSideFile()) return 0;
    // Without a device the buffers come with it.
    if (!m_device) return 1;
    if (!terrain.CreateDeviceObjects()) return 0;
    if (!water.RestoreDeviceObjects()) return 0;
    if (!m_markBuffer) {
        GfxResult r = m_device->CreateVertexBuffer(kMarkQuads * 4 * sizeof(MinimapVertex), 0, kMarkFvf,
                                                   POOL_MANAGED, &m_markBuffer);
        if (GfxFailed(r)) {
            m_markBuffer = nullptr;
            ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMMap", __LINE__, r);
            return 0;
        }
        void* data = nullptr;
        if (GfxSucceeded(m_markBuffer->Lock(0, 0, &data, 0))) {
            auto* v = static_cast<MinimapVertex*>(data);
            // Each quad starts as a copy of the template; AddMark overwrites position and colour
            // for each mark.
            for (int32_t q = 0; q < kMarkQuads; ++q) std::memcpy(v + 4 * q, m_markTemplate, sizeof(m_markTemplate));
            m_markBuffer->Unlock();
        }
    }
    if (!m_markIndices) {
        // Two bytes per 16-bit index, six indices per quad.
        GfxResult r = m_device->CreateIndexBuffer(kMarkQuads * 6 * 2, 0, FMT_INDEX16, POOL_MANAGED, &m_markIndices);
        if (GfxFailed(r)) {
            m_markIndices = nullptr;
            ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMMap", __LINE__, r);
            return 0;
        }
        void* data = nullptr;
        if (GfxSucceeded(m_markIndices->Lock(0, 0, &data, 0))) {
            auto* index = static_cast<uint16_t*>(data);
            for (int32_t q = 0; q < kMarkQuads; ++q) {
                const uint16_t b = static_cast<uint16_t>(4 * q);
                // Corners 0, 1, 3 and 0, 3, 2 make the quad's two triangles across one diagonal;
                // quad 1 gives 4, 5, 7, 4, 7, 6.
                const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                                          b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
                std::memcpy(index + 6 * q, quad, sizeof(quad));
            }
            m_markIndices->Unlock();
        }
    }
    return 1;
}

void CZEMMap::InvalidateDeviceObjects() { water.InvalidateDeviceObjects(); }

// The world's objects go before the terrain, and the sight grid pointer is cleared before the
// terrain that holds the grid is cleared. Group records release their resources, base items only
// when linked. names[0], the stamp and the side-file wish survive.
void CZEMMap::Clear() {
    scenario.Reset();
    objects.Clear();
    // The sight grid goes with the terrain.
    objects.sightGrid = nullptr;
    terrain.Clear();
    tree.Clear();
    areas.Clear();
    water.ClearBlocks();
    for (auto& group : itemGroups)
        for (auto& list : group)
            for (CGameDataRecord* record : list)
                if (record) record->ReleaseResources();
    itemGroups.clear();
    itemGroupIds.clear();
    for (CGameDataRecord* record : baseItems)
        if (record && record->linked) record->ReleaseResources();
    baseItems.clear();
    baseItemIds.clear();
    names[1].clear();
    names[2].clear();
    fixedCameraHeight = 0;
    m_sideRead = false;
    sideLayers = 0;
}

// Unload releases the minimap texture and water effects, then game data combinations when a
// registry is bound, clears the map, and finally drops the device objects and mark buffers.
void CZEMMap::Unload() {
    SetMinimapTexture(nullptr);
    ReleaseWaterEffects();
    // Maps the format writers make for tools and tests are unloaded with no game data bound.
    if (g_pGameDataRegistry.IsBound()) g_pGameDataRegistry->ReleaseCombinations();
    Clear();
    terrain.InvalidateDeviceObjects();
    water.InvalidateDeviceObjects();
    ReleaseMarkBuffers();
    water.ReleaseFrames();
    water.ClearBlocks();
}

void CZEMMap::ReleaseMarkBuffers() {
    // A batch still locked by AddMark is unlocked before the buffer is released, and the count is
    // reset so no half batch is drawn later.
    if (m_markLocked) m_markBuffer->Unlock();
    m_markLocked = nullptr;
    m_written = 0;
    if (m_markBuffer) m_markBuffer->Release();
    if (m_markIndices) m_markIndices->Release();
    m_markBuffer = nullptr;
    m_markIndices = nullptr;
}

void CZEMMap::RenderWater(float elapsed) {
    if (m_device) water.Render(*m_device, elapsed);
}

void CZEMMap::SetMinimapTexture(CTextureResource* texture) {
    if (m_minimapTexture) g_pResourceManager->ReleaseResource(m_minimapTexture);
    m_minimapTexture = texture;
}

// Fits the map's shape into the box, centred. A 2000 by 1000 map in a 200 by 200 box is 200 by 100
// pixels, top offset by 50; scaleX and scaleZ are 0.1 pixel per unit, halfPixelX 0.5 and
// halfPixelZ 0.25.
void CZEMMap::SetMinimapRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    const float w = terrain.worldWidth(), d = terrain.worldDepth();
    // Before a map is loaded there is nothing to fit.
    if (!(w > 0) || !(d > 0) || width <= 0 || height <= 0) return;
    int32_t pixelWidth = width, pixelHeight = height;
    if (w / d > d / w)
        pixelHeight = static_cast<int32_t>(static_cast<float>(width) * d / w);
    else
        pixelWidth = static_cast<int32_t>(static_cast<float>(height) * w / d);
    m_rect.requestedWidth = width;
    m_rect.requestedHeight = height;
    m_rect.left = (width - pixelWidth) / 2 + left;
    m_rect.top = (height - pixelHeight) / 2 + top;
    m_rect.width = pixelWidth;
    m_rect.height = pixelHeight;
    m_rect.scaleX = static_cast<float>(pixelWidth) / w;
    m_rect.scaleZ = static_cast<float>(pixelHeight) / d;
    m_rect.halfPixelX = static_cast<float>(pixelWidth) / static_cast<float>(width) * 0.5f;
    m_rect.halfPixelZ = static_cast<float>(pixelHeight) / static_cast<float>(height) * 0.5f;
}

// Decides whether an object gets a mark, its colour and its half size. Objects of owner 12 or the
// friendly neutral team show as black items only with drawItems; their decorations are green when
// flagged, else black only with drawItems. Others take their team's colour.
bool CZEMMap::MarkOf(CWorldObject& o, int fixedMarks, int drawItems, uint32_t* color, float* halfSize) const {
    if (!o.alive || (o.flags & SO_HIDDEN) || (o.unitFlags & UF_UNMARKED)) return false;
    // Objects that show only to their own side.
    if ((o.stateFlags & STATE_HIDDEN) && !(o.stateFlags & STATE_MANA_BURN) && o.team != objects.localTeam) return false;
    uint32_t c = objects.GetTeamColor(o.team);
    if (o.owner == 12 || o.team == kTeamFriendlyNeutral) {
        if (o.flags & WO_ITEM) {
            if (!drawItems) return false;
            c = 0xFF000000u;
        } else if (o.flags & WO_DECORATION) {
            if (o.unitFlags & UF_GREEN_MARK) {
                c = 0xFF339900u;
            } else {
                if (!drawItems) return false;
                c = 0xFF000000u;
            }
        }
    }
    // With fixedMarks every mark is 2 pixels half size; otherwise the scaled radius in pixels, at
    // least 2.5 for units, buildings and the other flagged kinds and 1.5 for the rest. A radius of
    // 20 on a 200-pixel, 2000-unit map is 2, so a unit gets 3.
    float half = 2.0f;
    if (!fixedMarks) {
        const float pixels = static_cast<float>(std::max(m_rect.width, m_rect.height));
        half = o.bounds.scale * o.bounds.radius * pixels / std::max(terrain.worldWidth(), terrain.worldDepth());
        if ((o.flags & (WO_UNIT | WO_BUILDING)) || (o.flags & 0x20000032u))
            half = std::max(half * 1.5f, 2.5f);
        else
            half = std::max(half, 1.5f);
    }
    *color = c;
    *halfSize = half;
    return true;
}

// Locks only the current batch's region of the buffer, on the first mark of a batch, and writes
// the mark's four corners at the next free quad; a full batch is drawn at once.
void CZEMMap::AddMark(float x, float y, float halfSize, uint32_t color, bool wholeTexture) {
    if (!m_markBuffer) return;
    if (!m_markLocked) {
        void* data = nullptr;
        const uint32_t bytes = static_cast<uint32_t>(sizeof(MinimapVertex));
        if (GfxFailed(m_markBuffer->Lock(static_cast<uint32_t>(m_firstQuad) * 4 * bytes,
                                         static_cast<uint32_t>(m_batch) * 4 * bytes, &data, 0)))
            return;
        m_markLocked = static_cast<MinimapVertex*>(data);
    }
    MinimapVertex* v = m_markLocked + 4 * m_written;
    for (int i = 0; i < 4; ++i) {
        v[i] = m_markTemplate[i];
        v[i].x = x + m_markTemplate[i].x * 2.0f * halfSize;
        v[i].y = y + m_markTemplate[i].y * 2.0f * halfSize;
        v[i].color = color;
        // The icon's texture coordinates run from 0 to 1 over the quad; otherwise the template's
        // own u and v stay.
        if (wholeTexture) {
            v[i].u = m_markTemplate[i].x + 0.5f;
            v[i].v = m_markTemplate[i].y + 0.5f;
        }
    }
    if (++m_written == m_batch) FlushMarks();
}

// Draws the written quads from the current batch's first quad, then moves on by a whole batch even
// when it was only partly filled, wrapping to 0 at the end, so that the next lock takes the next
// region instead of the one just drawn.
void CZEMMap::FlushMarks() {
    if (m_markLocked) {
        m_markBuffer->Unlock();
        m_markLocked = nullptr;
    }
    if (m_written == 0) return;
    m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, static_cast<uint32_t>(m_firstQuad) * 4,
                                   static_cast<uint32_t>(m_written) * 4, static_cast<uint32_t>(m_firstQuad) * 6,
                                   static_cast<uint32_t>(m_written) * 2);
    m_firstQuad += m_batch;
    if (m_firstQuad > kMarkQuads - 1) m_firstQuad = 0;
    m_written = 0;
}

// Needs a device, both buffers and a rect set by SetMinimapRect. With an icon texture,
// player-owned objects are left out of the first pass and the heroes are drawn after it at triple
// size in their slot colour, the local hero last in white so it lies on top; without one every
// object gets a plain mark.
void CZEMMap::DrawMinimap(const MinimapHeroes& heroes, int fixedMarks, int drawItems) {
    if (!m_device || !m_markBuffer || !m_markIndices || m_rect.width <= 0) return;
    CGfxDevice& device = *m_device;
    device.SetStreamSource(0, m_markBuffer, 0, sizeof(MinimapVertex));
    SetFvfCached(device, kMarkFvf);
    device.SetIndices(m_markIndices);
    CGfxTexture* icon = m_minimapTexture ? m_minimapTexture->Texture() : nullptr;
    SetTextureCached(device, 0, icon);
    m_written = 0;
    // World x runs right and world z runs up the screen, so y is flipped: with top 50, height 100
    // and scaleZ 0.1, z 0 lands at 150 and z 1000 at 50.
    auto toPixels = [&](const Vec3& p, float* x, float* y) {
        *x = static_cast<float>(m_rect.left) + p.x * m_rect.scaleX;
        *y = static_cast<float>(m_rect.top + m_rect.height) - p.z * m_rect.scaleZ;
    };
    for (CWorldObject* o : objects.Objects()) {
        if (!o || o->unregistered || (icon && o->owner < kPlayerSlots)) continue;
        uint32_t color = 0;
        float half = 0, x = 0, y = 0;
        if (!MarkOf(*o, fixedMarks, drawItems, &color, &half)) continue;
        toPixels(o->position, &x, &y);
        AddMark(x, y, half, color, false);
    }
    if (icon) {
        auto drawHero = [&](int32_t id, uint32_t color) {
            CWorldObject* hero = objects.GetObjectById(id);
            uint32_t markColor = 0;
            float half = 0, x = 0, y = 0;
            if (!hero || !MarkOf(*hero, fixedMarks, drawItems, &markColor, &half)) return;
            toPixels(hero->position, &x, &y);
            AddMark(x, y, half * 3.0f, color, true);
        };
        for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
            const int32_t id = heroes.heroIds[slot];
            if (id < 0 || id == heroes.localHeroId) continue;
            uint32_t argb = 0;
            // Each channel is clamped to 0..1 and rounded to a byte: colour 1, 0.5, 0, 1 gives
            // bytes 255, 128, 0, 255 and 0xFFFF8000.
            for (int k = 0; k < 4; ++k) {
                const float c = std::clamp(heroes.colors[slot][k], 0.0f, 1.0f);
                const uint32_t byte = static_cast<uint32_t>(std::lround(c * 255.0f));
                // Stored red, green, blue, alpha; packed alpha first.
                argb |= k == 3 ? byte << 24 : byte << (16 - 8 * k);
            }
            drawHero(id, argb);
        }
        if (heroes.localHeroId >= 0) drawHero(heroes.localHeroId, 0xFFFFFFFFu);
    }
    // Draws the last, partly filled batch.
    FlushMarks();
}
