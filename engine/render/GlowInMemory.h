// The glow's bright pass and blur worked out on the processor, for a
// renderer whose pixels are in memory anyway (a software renderer): the
// picture of the glow effect's LUMINANCE, GAUSSX and GAUSSY passes, to a
// level of rounding, from the scene read back.
//
// The passes drawn cost a software renderer most of the glow: the bright
// pass fetches sixteen scene pixels a texel through its texture sampler (2.6
// of 4.0 ms a frame of the sample match at 1024 x 768, two renderer
// threads), and each blur pass is a target switch, which such a renderer
// runs as a scene of its own. Here the scene's read-back is a copy (0.3 ms),
// most of it is found dark by the high bits of whole rows of pixels (0.3 ms),
// and only blocks that hold a pixel near or over the threshold, and the
// texels the blur reaches from them, are worked out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GfxTypes.h"

class CGlowInMemory {
public:
    // A scene of width x height pixels: 32-bit words whose bytes in memory
    // are B, G, R, A (rgbaBytes false: 0xAARRGGBB) or R, G, B, A.
    struct Scene {
        const uint32_t* words = nullptr;
        uint32_t width = 0, height = 0;
        bool rgbaBytes = false;
    };

    // The bright pass into glowWidth x glowHeight texels (0xAARRGGBB, top
    // row first, alpha opaque): each texel the mean of a reduction x
    // reduction block of scene pixels after the threshold, each pixel c
    // weighing c x smoothstep(0.5, 1, luminance(c)); a block placed and
    // clamped at the edges as the effect's pass reads it. Blocks of up to 16
    // pixels a side.
    void Bright(const Scene& scene, uint32_t reduction, uint32_t glowWidth, uint32_t glowHeight);
    const std::vector<uint32_t>& BrightTexels() const { return m_bright; }

    // The blur across then down with weights[0 .. reach] (texels at the
    // edges clamped, each pass rounded to 8 bits as a target holds it),
    // worked out over the rectangles of texels only; texels outside them are
    // black. The rectangles must hold every texel within reach of a bright
    // one (GlowingRects with that spread): outside them the blur is black.
    void Blur(const float* weights, int reach, const std::vector<platform::GfxRect>& rects);
    // The blurred glow, glow-sized, top row first, as words whose bytes are
    // R, G, B, A (a texture of format A8B8G8R8 takes them as they are).
    const std::vector<uint32_t>& BlurredTexels() const { return m_blurred; }
    // The texels the last Blur changed lie in this rectangle (empty: none):
    // those it worked out and those of the blur before, now black.
    const platform::GfxRect& Changed() const { return m_changed; }

private:
    std::vector<uint32_t> m_bright, m_across, m_blurred;
    std::vector<platform::GfxRect> m_lastRects;
    platform::GfxRect m_changed;
    std::vector<int32_t> m_firstColumn, m_firstRow;
    std::vector<uint32_t> m_columnBits, m_columns;
    uint32_t m_glowWidth = 0, m_glowHeight = 0;
};
