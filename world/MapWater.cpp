/*
 * Holds the map's water per terrain patch: a flag and, where it is set, an 8 x 8 cell block, plus
 * the animated textures it is drawn with. SetTerrainSize or Serialize sizes the flag and block
 * arrays to the terrain's patch count, and both are indexed by patch. Serialize reads or writes
 * them, and Block fills them in for the map writer. Render cycles the frames and draws the blocks
 * of visible patches. CellAt turns a world point into a patch and a cell for the water queries.
 */
#include "world/MapWater.h"

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/TextFormat.h"
#include "engine/render/DeviceStates.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "world/TerrainEngine.h"

using namespace platform;

CMapWater::CMapWater() = default;

CMapWater::~CMapWater() { ReleaseFrames(); }

// Every flag is cleared and every block dropped, so a resize never keeps water from an earlier
// terrain.
void CMapWater::SetTerrainSize(int32_t across, int32_t count) {
    m_across = across;
    m_flags.assign(static_cast<size_t>(count), 0);
    m_blocks.clear();
    m_blocks.resize(static_cast<size_t>(count));
}

void CMapWater::ClearBlocks() {
    m_flags.clear();
    m_blocks.clear();
    m_across = 0;
}

// Out-of-range patches give null. Creating a block also sets the patch's flag, so Serialize writes
// it later.
CPlacementBlock* CMapWater::Block(int32_t patch, bool create) {
    if (patch < 0 || static_cast<size_t>(patch) >= m_blocks.size()) return nullptr;
    auto& block = m_blocks[static_cast<size_t>(patch)];
    if (!block && create) {
        block = std::make_unique<CPlacementBlock>();
        m_flags[static_cast<size_t>(patch)] = 1;
    }
    return block.get();
}

std::vector<CPlacementBlock*> CMapWater::BlockList() const {
    std::vector<CPlacementBlock*> list;
    for (const auto& block : m_blocks) list.push_back(block.get());
    return list;
}

// Each patch flag is read or written first, then the blocks of flagged patches. On reading, each
// block is made new and linked to its terrain patch.
int CMapWater::Serialize(CFileStream& stream, const CTerrainEngine& terrain, CGfxDevice* device) {
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    const int32_t count = terrain.patchCount();
    if (reading) {
        SetTerrainSize(terrain.across(), count);
        // Every flag needs 4 bytes, so a stream shorter than the flag table cannot be this
        // section.
        if (static_cast<uint64_t>(count) * 4 > stream.Remaining()) {
            ErrorReport().SetError(ERR_DATA, "%s", stream.path());
            ErrorReport().Chain("%s", "Water");
            return 0;
        }
    }
    for (uint32_t& flag : m_flags) stream.Serialize(flag);
    for (int32_t i = 0; i < count && !stream.Failed(); ++i) {
        if (!m_flags[static_cast<size_t>(i)]) continue;
        auto& block = m_blocks[static_cast<size_t>(i)];
        if (reading) block = std::make_unique<CPlacementBlock>(device);
        // A flagged patch with no block while writing also fails here.
        if (!block || !block->Serialize(stream)) {
            block.reset();
            ErrorReport().SetError(ERR_DATA, "%s", stream.path());
            ErrorReport().Chain("%s", "Water");
            return 0;
        }
        // Patch index to grid position: with 64 patches across, index 130 is x 2, z 2.
        block->Link(terrain.Patch(i), i % terrain.across(), i / terrain.across());
    }
    // A stream failure that ended the loop early is reported here rather than taken as success.
    if (stream.Failed()) {
        ErrorReport().SetError(ERR_DATA, "%s", stream.path());
        ErrorReport().Chain("%s", "Water");
        return 0;
    }
    return 1;
}

// Each frame lasts period / count seconds: 4 frames over 2 seconds last 0.5 each. A missing
// texture returns 0 and keeps the frames loaded so far.
int CMapWater::CreateFrames(int32_t count, float period, const char* format) {
    if (count <= 0) {
        ErrorReport().SetError(ERR_DATA, "%d water frames", count);
        ErrorReport().Chain("%s", "Water");
        return 0;
    }
    m_period = period;
    m_time = 0;
    m_frameTime = period / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = FormatText(format ? format : "", i);
        CResource* frame = g_pResourceManager->GetResource(name.c_str(), RES_TEXTURE, nullptr, 1);
        if (!frame) {
            ErrorReport().Chain("%s", "Water");
            return 0;
        }
        m_frames.push_back(static_cast<CTextureResource*>(frame));
    }
    return 1;
}

void CMapWater::ReleaseFrames() {
    for (CTextureResource* frame : m_frames)
        g_pResourceManager->ReleaseResource(frame);
    m_frames.clear();
}

int CMapWater::RestoreDeviceObjects() {
    for (const auto& block : m_blocks)
        if (block && !block->RestoreDeviceObjects()) return 0;
    return 1;
}

void CMapWater::InvalidateDeviceObjects() {
    for (const auto& block : m_blocks)
        if (block) block->InvalidateDeviceObjects();
}

// Past the last frame, the clock wraps back by one period. With frameTime 0.5 and 4 frames, time
// 2.1 gives frame 4, which becomes frame 0 at time 0.1. A negative elapsed shows frame 0 and
// leaves the clock as it is.
void CMapWater::Render(CGfxDevice& device, float elapsed) {
    if (m_frames.empty()) return;
    m_frame = 0;
    if (elapsed >= 0 && m_frameTime > 0) {
        m_time += elapsed;
        m_frame = static_cast<int32_t>(m_time / m_frameTime);
        if (m_frame < 0 || m_frame >= static_cast<int32_t>(m_frames.size())) {
            m_frame = 0;
            m_time -= m_period;
        }
    }
    CTextureResource* frame = m_frames[static_cast<size_t>(m_frame)];
    SetTextureCached(device, 0, frame ? frame->Texture() : nullptr);
    SetSourceAlphaBlend(device);
    SetRenderStateCached(device, RS_ZWRITEENABLE, 0);
    SetRenderStateCached(device, RS_LIGHTING, 0);
    SetStageOps(device, 0, TOP_ADD, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    // The states set above stay in force for every visible block and are restored after the loop.
    for (const auto& block : m_blocks) {
        if (!block || !block->Patch() || !block->Patch()->IsVisible()) continue;
        block->Render(device);
    }
    SetStageStateCached(device, 0, TSS_COLOROP, TOP_MODULATE);
    SetRenderStateCached(device, RS_LIGHTING, 1);
    SetRenderStateCached(device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(device, RS_ALPHABLENDENABLE, 0);
}

const CPlacementGrid::Cell* CMapWater::CellAt(const Vec3& point) const {
    // Outside the terrain there is no water.
    if (m_across <= 0 || !(point.x >= 0) || !(point.z >= 0)) return nullptr;
    // Each patch is 160 units square. Its 8 x 8 cells are 20 units each, hence the factor 0.05.
    const int32_t px = static_cast<int32_t>(point.x / 160.0f), pz = static_cast<int32_t>(point.z / 160.0f);
    // The row is not bounds-checked on its own; a row past the end gives an index beyond the flag
    // table and fails the check below.
    if (px >= m_across) return nullptr;
    const size_t index = static_cast<size_t>(pz) * static_cast<size_t>(m_across) + static_cast<size_t>(px);
    if (index >= m_flags.size() || !m_flags[index] || !m_blocks[index]) return nullptr;
    // For x 345 and z 50: patch (2, 0), cell (1, 2). The clamp keeps float rounding at a patch
    // edge inside the block.
    const int cx = std::clamp(static_cast<int>((point.x - static_cast<float>(px) * 160.0f) * 0.05f), 0, 7);
    const int cz = std::clamp(static_cast<int>((point.z - static_cast<float>(pz) * 160.0f) * 0.05f), 0, 7);
    return &m_blocks[index]->At(cx, cz);
}

bool CMapWater::IsWaterAt(const Vec3& point) const {
    const CPlacementGrid::Cell* cell = CellAt(point);
    return cell && cell->used != 0;
}

float CMapWater::GetWaterHeight(const Vec3& point) const {
    const CPlacementGrid::Cell* cell = CellAt(point);
    return cell ? cell->height : kNoWater;
}
