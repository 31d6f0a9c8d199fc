// Memory copy, locking and level surfaces of a texture.
#include "platform/GfxTexture.h"

#include <algorithm>

#include "platform/GfxFormatInfo.h"
#include "platform/GfxSurface.h"

namespace platform {

// Every per-level vector has one entry per level, so zero levels leaves them all empty.
CGfxTexture::CGfxTexture(std::shared_ptr<CGfxResourceTracker> tracker, uint32_t width, uint32_t height, uint32_t levels,
                         uint32_t usage, uint32_t format, uint32_t pool)
    : CGfxResource(std::move(tracker), pool, usage),
      m_width(width),
      m_height(height),
      m_levels(levels),
      m_format(format) {
    m_locked.assign(levels, false);
    m_lockFlags.assign(levels, 0);
    m_lockRects.assign(levels, GfxRect{});
    m_dirty.assign(levels, GfxRect{});
    // Render targets get no memory copy. Their empty m_data makes LockRect fail, LevelData return
    // null and HasMemoryCopy false.
    if (!(usage & USAGE_RENDERTARGET)) {
        m_data.resize(levels);
        for (uint32_t i = 0; i < levels; ++i)
            m_data[i].assign(LevelBytes(format, GetLevelWidth(i), GetLevelHeight(i)), 0);
    }
}

uint32_t CGfxTexture::GetLevelWidth(uint32_t level) const { return MipExtent(m_width, level); }
uint32_t CGfxTexture::GetLevelHeight(uint32_t level) const { return MipExtent(m_height, level); }

GfxResult CGfxTexture::LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) {
    if (!locked || level >= m_levels || m_data.empty()) return GFXERR_INVALIDCALL;
    // The flag is checked and set under the mutex, so two threads cannot both lock the same level.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_locked[level]) return GFXERR_INVALIDCALL;
    uint32_t w = GetLevelWidth(level), h = GetLevelHeight(level);
    uint32_t pitch = LevelPitch(m_format, w);
    size_t offset = 0;
    if (rect) {
        // The rectangle must be non-empty and lie inside the level, with right and bottom
        // exclusive.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<uint32_t>(rect->right) > w || static_cast<uint32_t>(rect->bottom) > h)
            return GFXERR_INVALIDCALL;
        if (IsBlockFormat(m_format)) {
            // For block formats, left and top must be multiples of 4, and the offset counts rows
            // and columns of 4 x 4 blocks: left 8, top 4 gives 1 * pitch + 2 * FormatUnitBytes.
            if ((rect->left | rect->top) & 3) return GFXERR_INVALIDCALL;
            offset = static_cast<size_t>(rect->top / 4) * pitch +
                     static_cast<size_t>(rect->left / 4) * FormatUnitBytes(m_format);
        } else {
            // With a pitch of 1024 and 4 bytes per unit, top 2 and left 3 give an offset of 2 *
            // 1024 + 3 * 4 = 2060.
            offset =
                static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * FormatUnitBytes(m_format);
        }
    }
    m_locked[level] = true;
    m_lockFlags[level] = flags;
    // Remembered for UnlockRect, which marks this rectangle (or the whole level) as written.
    m_lockRects[level] = rect ? *rect : GfxRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    locked->pitch = static_cast<int32_t>(pitch);
    locked->bits = m_data[level].data() + offset;
    return GFX_OK;
}

GfxResult CGfxTexture::UnlockRect(uint32_t level) {
    if (level >= m_levels) return GFXERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_locked[level]) return GFXERR_INVALIDCALL;
    m_locked[level] = false;
    // A read-only lock marks nothing. LOCK_NO_DIRTY_UPDATE still records the dirty rectangle but
    // skips Touch.
    if (!(m_lockFlags[level] & LOCK_READONLY)) AddDirty(level, m_lockRects[level]);
    if (!(m_lockFlags[level] & (LOCK_READONLY | LOCK_NO_DIRTY_UPDATE))) Touch();
    return GFX_OK;
}

GfxResult CGfxTexture::AddDirtyRect(const GfxRect* rect) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t level = 0; level < m_levels; ++level) {
        GfxRect whole{0, 0, static_cast<int32_t>(GetLevelWidth(level)), static_cast<int32_t>(GetLevelHeight(level))};
        // A given rectangle applies only to level 0; a null rectangle marks every level whole.
        if (rect && level == 0) {
            // Clipped to the level, so that the device's upload stays inside the copy.
            GfxRect r{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, whole.right),
                      std::min(rect->bottom, whole.bottom)};
            if (r.left < r.right && r.top < r.bottom) AddDirty(level, r);
        } else if (!rect) {
            AddDirty(level, whole);
        }
    }
    Touch();
    return GFX_OK;
}

// Grows the level's dirty rectangle to the bounding box: (0,0,4,4) then (8,8,12,12) gives
// (0,0,12,12). An empty current rectangle is simply replaced.
void CGfxTexture::AddDirty(uint32_t level, const GfxRect& rect) {
    GfxRect& d = m_dirty[level];
    if (d.left >= d.right || d.top >= d.bottom) {
        d = rect;
        return;
    }
    d = GfxRect{std::min(d.left, rect.left), std::min(d.top, rect.top), std::max(d.right, rect.right),
                std::max(d.bottom, rect.bottom)};
}

bool CGfxTexture::TakeDirtyRect(uint32_t level, GfxRect* rect) {
    if (level >= m_dirty.size()) return false;
    GfxRect& d = m_dirty[level];
    if (d.left >= d.right || d.top >= d.bottom) return false;
    *rect = d;
    // Reset to the empty default, so the next call returns false until something is written again.
    d = GfxRect{};
    return true;
}

GfxResult CGfxTexture::GetSurfaceLevel(uint32_t level, CGfxSurface** surface) {
    if (!surface || level >= m_levels) return GFXERR_INVALIDCALL;
    *surface = new CGfxSurface(this, level);
    return GFX_OK;
}

const uint8_t* CGfxTexture::LevelData(uint32_t level) const {
    return level < m_data.size() ? m_data[level].data() : nullptr;
}

size_t CGfxTexture::LevelSize(uint32_t level) const { return level < m_data.size() ? m_data[level].size() : 0; }

}  // namespace platform
