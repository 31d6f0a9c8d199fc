#include "engine/render/GlowInMemory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using platform::GfxRect;

namespace {

// Opaque black in either byte order.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// The most scene pixels a block has on a side.
constexpr uint32_t kMostRows = 16;
constexpr float kLumaRed = 0.299f, kLumaGreen = 0.587f, kLumaBlue = 0.114f;

// A pixel whose channels are all under 128 is under the threshold
// (luminance 0.5): most of a played scene is found dark by these bits alone.
constexpr uint32_t kHighBits = 0x808080u;

// Whether a pixel may be over the threshold: 39, 76 and 15 are the
// luminance weights times 128 rounded up, so a pixel whose sum stays within
// 128 x 127.5 is at most at the threshold, where the bright pass gives it no
// weight. Only pixels just under it (luminance 0.486 to 0.5) pass needlessly
// to the exact sum.
inline bool MayBeBright(uint32_t v, bool rgbaBytes) {
    const uint32_t low = v & 0xFFu, middle = (v >> 8) & 0xFFu, high = (v >> 16) & 0xFFu;
    const uint32_t red = rgbaBytes ? low : high, blue = rgbaBytes ? high : low;
    return 39 * red + 76 * middle + 15 * blue > 16320;
}

// A float channel to the 8 bits a target stores, rounded, saturated.
inline uint32_t Level(float c) {
    return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

inline uint32_t Opaque(const float rgb[3]) {
    return kOpaqueBlack | Level(rgb[0]) << 16 | Level(rgb[1]) << 8 | Level(rgb[2]);
}

inline void AddWeighted(uint32_t argb, float weight, float sum[3]) {
    constexpr float kUnit = 1.0f / 255.0f;
    sum[0] += static_cast<float>((argb >> 16) & 0xFFu) * kUnit * weight;
    sum[1] += static_cast<float>((argb >> 8) & 0xFFu) * kUnit * weight;
    sum[2] += static_cast<float>(argb & 0xFFu) * kUnit * weight;
}

// Where the pass's first read of each block falls: the texel's centre in
// scene pixels, less half the block.
void PlaceBlocks(uint32_t pixels, uint32_t texels, uint32_t reduction, std::vector<int32_t>* first) {
    first->resize(texels);
    const double scale = static_cast<double>(pixels) / texels, half = (reduction - 1) / 2.0;
    for (uint32_t t = 0; t < texels; ++t) (*first)[t] = static_cast<int32_t>(std::floor((t + 0.5) * scale - half));
}

inline uint32_t Clamped(int64_t i, uint32_t size) {
    return static_cast<uint32_t>(std::clamp<int64_t>(i, 0, static_cast<int64_t>(size) - 1));
}

}  // namespace

void CGlowInMemory::Bright(const Scene& scene, uint32_t reduction, uint32_t glowWidth, uint32_t glowHeight) {
    m_glowWidth = glowWidth;
    m_glowHeight = glowHeight;
    m_bright.assign(static_cast<size_t>(glowWidth) * glowHeight, kOpaqueBlack);
    const uint32_t width = scene.width, height = scene.height;
    if (!scene.words || !width || !height || !glowWidth || !glowHeight) return;
    const uint32_t r = std::min<uint32_t>(reduction ? reduction : 1, kMostRows);
    PlaceBlocks(width, glowWidth, r, &m_firstColumn);
    PlaceBlocks(height, glowHeight, r, &m_firstRow);
    // Each block's columns, clamped at the edges.
    m_columns.resize(static_cast<size_t>(glowWidth) * r);
    for (uint32_t gx = 0; gx < glowWidth; ++gx)
        for (uint32_t x = 0; x < r; ++x) m_columns[gx * r + x] = Clamped(m_firstColumn[gx] + static_cast<int64_t>(x), width);
    m_columnBits.resize(width);
    const auto count = static_cast<float>(r * r);
    const uint32_t* rows[kMostRows];
    for (uint32_t gy = 0; gy < glowHeight; ++gy) {
        // The bits of each column of the block's rows together, whole rows
        // at a time, which the compiler runs many pixels a step.
        uint32_t* bits = m_columnBits.data();
        uint32_t rowBits = 0;
        for (uint32_t y = 0; y < r; ++y) {
            rows[y] = scene.words + static_cast<size_t>(Clamped(m_firstRow[gy] + static_cast<int64_t>(y), height)) * width;
            if (y == 0) {
                std::copy(rows[0], rows[0] + width, bits);
            } else {
                for (uint32_t x = 0; x < width; ++x) bits[x] |= rows[y][x];
            }
        }
        for (uint32_t x = 0; x < width; ++x) rowBits |= bits[x];
        if (!(rowBits & kHighBits)) continue;
        uint32_t* out = m_bright.data() + static_cast<size_t>(gy) * glowWidth;
        for (uint32_t gx = 0; gx < glowWidth; ++gx) {
            const uint32_t* columns = m_columns.data() + gx * r;
            uint32_t any = 0;
            for (uint32_t x = 0; x < r; ++x) any |= bits[columns[x]];
            if (!(any & kHighBits)) continue;
            bool maybe = false;
            for (uint32_t y = 0; y < r && !maybe; ++y)
                for (uint32_t x = 0; x < r; ++x) maybe |= MayBeBright(rows[y][columns[x]], scene.rgbaBytes);
            if (!maybe) continue;
            float sum[3] = {0, 0, 0};
            for (uint32_t y = 0; y < r; ++y)
                for (uint32_t x = 0; x < r; ++x) {
                    const uint32_t v = rows[y][columns[x]];
                    const uint32_t low = v & 0xFFu, middle = (v >> 8) & 0xFFu, high = (v >> 16) & 0xFFu;
                    const float red = static_cast<float>(scene.rgbaBytes ? low : high) / 255.0f;
                    const float green = static_cast<float>(middle) / 255.0f;
                    const float blue = static_cast<float>(scene.rgbaBytes ? high : low) / 255.0f;
                    const float luminance = red * kLumaRed + green * kLumaGreen + blue * kLumaBlue;
                    if (luminance <= 0.5f) continue;
                    const float t = std::min((luminance - 0.5f) * 2.0f, 1.0f);
                    const float weight = t * t * (3.0f - 2.0f * t);
                    sum[0] += red * weight;
                    sum[1] += green * weight;
                    sum[2] += blue * weight;
                }
            for (float& c : sum) c /= count;
            out[gx] = Opaque(sum);
        }
    }
}

void CGlowInMemory::Blur(const float* weights, int reach, const std::vector<GfxRect>& rects) {
    const uint32_t gw = m_glowWidth, gh = m_glowHeight;
    const size_t texels = static_cast<size_t>(gw) * gh;
    if (m_blurred.size() != texels) {
        m_blurred.assign(texels, kOpaqueBlack);
        m_across.assign(texels, kOpaqueBlack);
        m_lastRects.clear();
    }
    auto inside = [&](const GfxRect& r) {
        return GfxRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, static_cast<int32_t>(gw)),
                       std::min(r.bottom, static_cast<int32_t>(gh))};
    };
    // The last blur's texels go black again; outside them all is black
    // already, and the texels that change are within both blurs' rectangles.
    m_changed = GfxRect{};
    auto touch = [&](const GfxRect& r) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        if (m_changed.right <= m_changed.left) {
            m_changed = r;
            return;
        }
        m_changed = GfxRect{std::min(m_changed.left, r.left), std::min(m_changed.top, r.top),
                            std::max(m_changed.right, r.right), std::max(m_changed.bottom, r.bottom)};
    };
    for (const GfxRect& rect : m_lastRects) {
        const GfxRect r = inside(rect);
        touch(r);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const size_t row = static_cast<size_t>(y) * gw;
            std::fill(m_across.begin() + static_cast<std::ptrdiff_t>(row + r.left),
                      m_across.begin() + static_cast<std::ptrdiff_t>(row + r.right), kOpaqueBlack);
            std::fill(m_blurred.begin() + static_cast<std::ptrdiff_t>(row + r.left),
                      m_blurred.begin() + static_cast<std::ptrdiff_t>(row + r.right), kOpaqueBlack);
        }
    }
    m_lastRects.clear();
    if (m_bright.size() != texels) return;
    for (const GfxRect& rect : rects) {
        const GfxRect r = inside(rect);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        m_lastRects.push_back(r);
        touch(r);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint32_t* row = m_bright.data() + static_cast<size_t>(y) * gw;
            for (int32_t x = r.left; x < r.right; ++x) {
                float sum[3] = {0, 0, 0};
                AddWeighted(row[x], weights[0], sum);
                for (int i = 1; i <= reach; ++i) {
                    AddWeighted(row[Clamped(x + i, gw)], weights[i], sum);
                    AddWeighted(row[Clamped(x - i, gw)], weights[i], sum);
                }
                m_across[static_cast<size_t>(y) * gw + x] = Opaque(sum);
            }
        }
    }
    for (const GfxRect& r : m_lastRects)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                float sum[3] = {0, 0, 0};
                AddWeighted(m_across[static_cast<size_t>(y) * gw + x], weights[0], sum);
                for (int i = 1; i <= reach; ++i) {
                    AddWeighted(m_across[static_cast<size_t>(Clamped(y + i, gh)) * gw + x], weights[i], sum);
                    AddWeighted(m_across[static_cast<size_t>(Clamped(y - i, gh)) * gw + x], weights[i], sum);
                }
                // Kept in the GL's own byte order: R, G, B, A.
                const uint32_t argb = Opaque(sum);
                m_blurred[static_cast<size_t>(y) * gw + x] =
                    (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
            }
}
