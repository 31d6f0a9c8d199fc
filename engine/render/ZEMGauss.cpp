/*
 * Adds a glow to a rendered scene. The scene texture (target 0) is reduced to its bright texels at
 * a lower resolution, blurred with Gaussian weights across and then down, and added over a copy of
 * the scene in the back buffer through the glow effect's techniques. Create makes the targets, the
 * screen quad, the per-texel weights and the effect's constants. Render saves the sampler and
 * blend states it touches, runs either the in-memory path or the drawn passes, then puts those
 * states back. The in-memory path blurs only tiles near bright texels and uploads only the changed
 * part of its glow picture.
 */
#include "engine/render/ZEMGauss.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/ErrorReport.h"

using namespace platform;

namespace {

// Raised by the constructor, lowered by the destructor and read by LiveCount.
std::atomic<uint32_t> g_liveGlows{0};

// The blur reads vWeight[0 .. reach]; the effect holds kTaps weights.
static_assert(CZEMGauss::kTexelReach < CZEMGauss::kTaps);

// The screen quad: float2 corners, two triangles.
constexpr float kQuadCorners[8] = {-1, -1, -1, 1, 1, -1, 1, 1};
// Indices 0,1,2 and 1,3,2 over the corners (-1,-1), (-1,1), (1,-1), (1,1) cover the whole screen.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// A side of 0 counts as one pixel so that the offsets stay finite.
float PixelsOf(uint32_t size) { return static_cast<float>(size ? size : 1); }

}  // namespace

// Fills one side of a symmetric kernel: out[i] = scale * exp(-i*i / (2 * deviation^2)) / sqrt(2 *
// pi * deviation^2). Example: deviation 7, scale 1.5: the norm is sqrt(307.9), about 17.55, so
// out[0] is about 0.0855 and out[1] about 0.0846.
void ComputeGaussWeights(float deviation, float scale, float out[CZEMGauss::kTaps]) {
    const float variance = deviation * deviation;
    const float norm = std::sqrt(2.0f * 3.14159265f * variance);
    for (int i = 0; i < CZEMGauss::kTaps; ++i)
        out[i] = scale * std::exp(-static_cast<float>(i * i) / (2.0f * variance)) / norm;
}

// Turns per-pixel weights into weights per glow texel of reduction pixels: out[s] sums, over the r
// pixels m of texel s, the kernel averaged over the r pixels of texel 0. The kernel is zero from
// kTaps away. Reduction 0 counts as 1, which copies w. Example r = 2: out[0] = w0 + w1 and out[1]
// = (w1 + 2*w2 + w3) / 2.
void GlowTexelWeights(const float w[CZEMGauss::kTaps], uint32_t reduction, float out[CZEMGauss::kTaps]) {
    const int r = static_cast<int>(reduction ? reduction : 1);
    auto kernel = [&](int i) { return i > -CZEMGauss::kTaps && i < CZEMGauss::kTaps ? w[i < 0 ? -i : i] : 0.0f; };
    // A scene pixel m's share of the result of the texel over pixels 0 .. r - 1.
    auto pixelShare = [&](int m) {
        float sum = 0;
        for (int p = 0; p < r; ++p) sum += kernel(m - p);
        return sum / static_cast<float>(r);
    };
    for (int s = 0; s < CZEMGauss::kTaps; ++s) {
        out[s] = 0;
        for (int m = r * s; m < r * s + r; ++m) out[s] += pixelShare(m);
    }
}

// Each texel with any of its low 24 bits set marks every kGlowTile-square tile within spread + 2
// texels of it. Each run of marked tiles in a row then becomes one rectangle, scaled from glow
// texels to width by height pixels. An empty glow, or fewer texels than glowWidth * glowHeight,
// gives no rectangles.
std::vector<GfxRect> GlowingRects(const std::vector<uint32_t>& texels, uint32_t glowWidth, uint32_t glowHeight,
                                  uint32_t width, uint32_t height, uint32_t spread) {
    std::vector<GfxRect> rects;
    if (!glowWidth || !glowHeight || texels.size() < static_cast<size_t>(glowWidth) * glowHeight) return rects;
    const uint32_t tilesX = (glowWidth + kGlowTile - 1) / kGlowTile, tilesY = (glowHeight + kGlowTile - 1) / kGlowTile;
    std::vector<uint8_t> marked(static_cast<size_t>(tilesX) * tilesY, 0);
    const uint32_t kReach = spread + 2;
    for (uint32_t y = 0; y < glowHeight; ++y) {
        const uint32_t* row = texels.data() + static_cast<size_t>(y) * glowWidth;
        for (uint32_t x = 0; x < glowWidth; ++x) {
            if (!(row[x] & 0xFFFFFFu)) continue;
            // Tile ranges are clamped to the grid: near the top or left edge they start at tile 0,
            // and near the far edges they stop at the last texel's tile.
            const uint32_t tx0 = (x > kReach ? x - kReach : 0) / kGlowTile;
            const uint32_t tx1 = std::min(x + kReach, glowWidth - 1) / kGlowTile;
            const uint32_t ty0 = (y > kReach ? y - kReach : 0) / kGlowTile;
            const uint32_t ty1 = std::min(y + kReach, glowHeight - 1) / kGlowTile;
            for (uint32_t ty = ty0; ty <= ty1; ++ty)
                for (uint32_t tx = tx0; tx <= tx1; ++tx) marked[static_cast<size_t>(ty) * tilesX + tx] = 1;
        }
    }
    // Texel edge e of glowSide texels to the pixel edge of a side of pixels:
    // one rounding for every edge, so that neighbouring rectangles meet
    // without a gap or a row drawn twice (the add would add twice there).
    auto toPixels = [](uint32_t e, uint32_t glowSide, uint32_t pixels) {
        // The edge is rounded up, e * pixels / glowSide, and capped at pixels, in 64 bits so the
        // product cannot overflow. Example: 60 texels over 1024 pixels, edge 8: 8192 / 60 is
        // 136.5, giving 137; edge 60 gives 1024.
        const uint64_t p = (static_cast<uint64_t>(e) * pixels + glowSide - 1) / glowSide;
        return static_cast<int32_t>(std::min<uint64_t>(p, pixels));
    };
    for (uint32_t ty = 0; ty < tilesY; ++ty) {
        const int32_t top = toPixels(ty * kGlowTile, glowHeight, height);
        const int32_t bottom = toPixels(std::min((ty + 1) * kGlowTile, glowHeight), glowHeight, height);
        for (uint32_t tx = 0; tx < tilesX;) {
            if (!marked[static_cast<size_t>(ty) * tilesX + tx]) {
                ++tx;
                continue;
            }
            // Neighbouring marked tiles of one row merge into a single rectangle.
            uint32_t end = tx;
            while (end < tilesX && marked[static_cast<size_t>(ty) * tilesX + end]) ++end;
            const int32_t left = toPixels(tx * kGlowTile, glowWidth, width);
            const int32_t right = toPixels(std::min(end * kGlowTile, glowWidth), glowWidth, width);
            // A span that covers no whole pixel is dropped.
            if (right > left && bottom > top) rects.push_back(GfxRect{left, top, right, bottom});
            tx = end;
        }
    }
    return rects;
}

CZEMGauss::CZEMGauss(CGfxDevice* device) : m_device(device) { ++g_liveGlows; }

CZEMGauss::~CZEMGauss() {
    Release();
    --g_liveGlows;
}

uint32_t CZEMGauss::LiveCount() { return g_liveGlows; }

// Only stores values; Create sizes target 0 from m_width and m_height, so this comes before
// Create.
void CZEMGauss::SetSize(uint32_t targetWidth, uint32_t targetHeight, float glowFactor) {
    m_width = targetWidth;
    m_height = targetHeight;
    m_factor = glowFactor;
}

// Returns 0 so that callers can return its result directly.
int CZEMGauss::Fail(int line, GfxResult result) {
    ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMGauss", line, result);
    return 0;
}

// Both buffers come from the managed pool and are filled once. A failure returns 0 and leaves what
// was made for Release. The declaration holds one element, a float2 position.
int CZEMGauss::CreateQuad() {
    GfxResult r = m_device->CreateVertexBuffer(sizeof(kQuadCorners), 0, 0, POOL_MANAGED, &m_quadVertices);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    void* data = nullptr;
    r = m_quadVertices->Lock(0, 0, &data, 0);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    std::memcpy(data, kQuadCorners, sizeof(kQuadCorners));
    m_quadVertices->Unlock();
    r = m_device->CreateIndexBuffer(sizeof(kQuadIndices), 0, FMT_INDEX16, POOL_MANAGED, &m_quadIndices);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    r = m_quadIndices->Lock(0, 0, &data, 0);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    std::memcpy(data, kQuadIndices, sizeof(kQuadIndices));
    m_quadIndices->Unlock();
    GfxVertexElement position;
    position.type = DECLTYPE_FLOAT2;
    position.usage = DECLUSAGE_POSITION;
    r = m_device->CreateVertexDeclaration(&position, 1, &m_quadDeclaration);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    return 1;
}

// Target 0 is the full scene size, and targets 1 and 2 are the glow size. Any failure returns 0
// with the error report set and leaves what was made for Release. The weights use a deviation of 7
// and a scale of 1.5 per pixel, converted to glow texels by kReduction.
int CZEMGauss::Create(CGfxEffect* glowEffect, uint32_t format) {
    m_effect = glowEffect;
    for (int i = 0; i < 3; ++i) {
        const uint32_t w = i ? GlowWidth() : m_width, h = i ? GlowHeight() : m_height;
        GfxResult r = m_device->CreateTexture(w, h, 1, USAGE_RENDERTARGET, format, POOL_DEFAULT, &m_targets[i]);
        if (GfxFailed(r)) return Fail(__LINE__, r);
        r = m_targets[i]->GetSurfaceLevel(0, &m_surfaces[i]);
        if (GfxFailed(r)) return Fail(__LINE__, r);
    }
    if (m_device->ReadsBackCheaply()) {
        // The blurred glow, written in memory for the last pass to add.
        GfxResult r = m_device->CreateTexture(GlowWidth(), GlowHeight(), 1, 0, FMT_A8B8G8R8, POOL_MANAGED,
                                              &m_glowPicture);
        if (GfxFailed(r)) return Fail(__LINE__, r);
        // A new picture's contents are unknown, so the first in-memory frame writes it whole.
        m_pictureKnown = false;
    }
    if (!CreateQuad()) return 0;
    float pixelWeights[kTaps];
    ComputeGaussWeights(7.0f, 1.5f, pixelWeights);
    GlowTexelWeights(pixelWeights, kReduction, m_texelWeights);
    if (m_effect) {
        // Example: a 1024 by 768 scene gives about -0.00195 and 0.0026.
        m_effect->SetVector("vPixelSize", Vec4(-2.0f / PixelsOf(m_width), 2.0f / PixelsOf(m_height), 1, 1));
        // The blur steps whole glow texels.
        const float w = PixelsOf(GlowWidth()), h = PixelsOf(GlowHeight());
        const float* weights = m_texelWeights;
        float offsetX[2 * kTaps], offsetY[2 * kTaps];
        Vec4 weightVectors[kTaps];
        // Tap i steps i glow texels: vOffsetX holds (i / w, 0) pairs and vOffsetY holds (0, i / h)
        // pairs. Each weight fills red, green and blue, with alpha 1. Example: glow width 256, tap
        // 3: 3 / 256, about 0.0117.
        for (int i = 0; i < kTaps; ++i) {
            offsetX[2 * i] = static_cast<float>(i) / w;
            offsetX[2 * i + 1] = 0;
            offsetY[2 * i] = 0;
            offsetY[2 * i + 1] = static_cast<float>(i) / h;
            weightVectors[i] = Vec4(weights[i], weights[i], weights[i], 1);
        }
        m_effect->SetFloatArray("vOffsetX", offsetX, 2 * kTaps);
        m_effect->SetFloatArray("vOffsetY", offsetY, 2 * kTaps);
        m_effect->SetVectorArray("vWeight", weightVectors, kTaps);
    }
    // The back buffer is kept for SceneToBackBuffer, which copies the scene into it and draws the
    // add over it.
    GfxResult r = m_device->GetBackBuffer(0, 0, &m_backBuffer);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    return 1;
}

// Does nothing without an effect or a quad, or when Begin fails; otherwise each pass of the
// technique draws the four-vertex, two-triangle quad.
void CZEMGauss::DrawPass(const char* technique) {
    if (!m_effect || !m_quadVertices || !m_quadIndices) return;
    m_effect->SetTechnique(technique);
    uint32_t passes = 0;
    if (GfxFailed(m_effect->Begin(&passes, 0))) return;
    m_device->SetVertexDeclaration(m_quadDeclaration);
    m_device->SetStreamSource(0, m_quadVertices, 0, 2 * sizeof(float));
    m_device->SetIndices(m_quadIndices);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        m_effect->BeginPass(pass);
        m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2);
        m_effect->EndPass();
    }
    m_effect->End();
}

// Each rectangle becomes two triangles in clip space, drawn from memory. Example: width 1024, a
// rectangle from x 0 to 512 spans -1 to 0; a top of 0 maps to 1.
void CZEMGauss::DrawPassOver(const char* technique, const std::vector<GfxRect>& rects, uint32_t targetWidth,
                             uint32_t targetHeight) {
    if (!m_effect || !m_quadDeclaration || rects.empty()) return;
    // The quad's corners, placed on the rectangles: the pass's texture
    // coordinates follow from the positions.
    std::vector<float> corners;
    corners.reserve(rects.size() * 12);
    const float w = PixelsOf(targetWidth), h = PixelsOf(targetHeight);
    for (const GfxRect& r : rects) {
        const float l = 2.0f * static_cast<float>(r.left) / w - 1, rt = 2.0f * static_cast<float>(r.right) / w - 1;
        const float t = 1 - 2.0f * static_cast<float>(r.top) / h, b = 1 - 2.0f * static_cast<float>(r.bottom) / h;
        corners.insert(corners.end(), {l, t, rt, t, l, b, rt, t, rt, b, l, b});
    }
    m_effect->SetTechnique(technique);
    uint32_t passes = 0;
    if (GfxFailed(m_effect->Begin(&passes, 0))) return;
    m_device->SetVertexDeclaration(m_quadDeclaration);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        m_effect->BeginPass(pass);
        m_device->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(2 * rects.size()), corners.data(),
                                  2 * sizeof(float));
        m_effect->EndPass();
    }
    m_effect->End();
}

namespace {

// The first passes read texel centres, point-sampled; the last reads the
// reduced glow through linear filtering.
constexpr uint32_t kGlowSamplerStates[5][2] = {{SAMP_ADDRESSU, TADDRESS_CLAMP},
                                               {SAMP_ADDRESSV, TADDRESS_CLAMP},
                                               {SAMP_MAGFILTER, TEXF_POINT},
                                               {SAMP_MINFILTER, TEXF_POINT},
                                               {SAMP_MIPFILTER, TEXF_NONE}};
// The last pass adds; the scene's blending is put back after.
constexpr uint32_t kBlendStates[4] = {RS_ALPHABLENDENABLE, RS_SRCBLEND, RS_DESTBLEND, RS_BLENDOP};

}  // namespace

// The five sampler states on stages 0 and 1 are saved, then set; the four blend states are only
// saved here. RestoreSamplers writes the saved values back, so it must follow this call.
void CZEMGauss::SetGlowSamplers() {
    for (uint32_t stage = 0; stage < 2; ++stage)
        for (size_t k = 0; k < 5; ++k) {
            m_device->GetSamplerState(stage, kGlowSamplerStates[k][0], &m_savedSamplers[stage][k]);
            m_device->SetSamplerState(stage, kGlowSamplerStates[k][0], kGlowSamplerStates[k][1]);
        }
    for (size_t k = 0; k < 4; ++k) m_device->GetRenderState(kBlendStates[k], &m_savedBlend[k]);
}

void CZEMGauss::RestoreSamplers() {
    for (uint32_t stage = 0; stage < 2; ++stage)
        for (size_t k = 0; k < 5; ++k)
            m_device->SetSamplerState(stage, kGlowSamplerStates[k][0], m_savedSamplers[stage][k]);
    for (size_t k = 0; k < 4; ++k) m_device->SetRenderState(kBlendStates[k], m_savedBlend[k]);
}

bool CZEMGauss::Ready() const {
    return m_effect && m_surfaces[0] && m_surfaces[1] && m_surfaces[2] && m_backBuffer && m_quadVertices &&
           m_quadIndices;
}

void CZEMGauss::SceneToBackBuffer() {
    // The scene goes to the back buffer as a copy, and the glow is added
    // over it: a drawn pass that read the scene too cost a software renderer
    // a fifth more than the copy and the add together.
    m_device->StretchRect(m_surfaces[0], nullptr, m_backBuffer, nullptr, TEXF_POINT);
    // The back buffer stays the render target for the add that follows.
    m_device->SetRenderTarget(0, m_backBuffer);
}

// When WorksInMemory allows it, the in-memory path runs first; if it returns false (a failed read,
// a wrong size or a failed lock), the drawn passes run instead.
void CZEMGauss::Render() {
    if (!Ready()) return;
    SetGlowSamplers();
    if (!WorksInMemory() || !RenderInMemory()) RenderPasses();
    RestoreSamplers();
}

// The chain: LUMINANCE from target 0 into surface 1, GAUSSX from 1 into 2, GAUSSY from 2 back into
// 1. Then the scene is copied to the back buffer, and BLIT reads targets 0 and 1 with linear
// filtering.
void CZEMGauss::RenderPasses() {
    // The bright pass writes every texel of its target: only the depth is cleared.
    m_device->SetRenderTarget(0, m_surfaces[1]);
    m_device->Clear(0, nullptr, CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_effect->SetTexture("NormalTex", m_targets[0]);
    DrawPass("LUMINANCE");
    m_device->SetRenderTarget(0, m_surfaces[2]);
    m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_effect->SetTexture("SmallTex", m_targets[1]);
    DrawPass("GAUSSX");
    m_device->SetRenderTarget(0, m_surfaces[1]);
    m_effect->SetTexture("SmallTex", m_targets[2]);
    DrawPass("GAUSSY");
    SceneToBackBuffer();
    m_effect->SetTexture("NormalTex", m_targets[0]);
    m_effect->SetTexture("SmallTex", m_targets[1]);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        m_device->SetSamplerState(stage, SAMP_MAGFILTER, TEXF_LINEAR);
        m_device->SetSamplerState(stage, SAMP_MINFILTER, TEXF_LINEAR);
    }
    DrawPass("BLIT");
}

// The scene is read back as 32-bit words and must hold exactly width * height of them. The blur
// rectangles are in glow texels and bound the blur; the glow rectangles, from the same bright
// texels, are in scene pixels and bound the add.
bool CZEMGauss::RenderInMemory() {
    bool rgbaBytes = false;
    if (GfxFailed(m_device->ReadSurfaceAsKept(m_surfaces[0], &m_sceneWords, &rgbaBytes)) ||
        m_sceneWords.size() != static_cast<size_t>(m_width) * m_height)
        return false;
    m_inMemory.Bright({m_sceneWords.data(), m_width, m_height, rgbaBytes}, kReduction, GlowWidth(), GlowHeight());
    constexpr auto kSpread = static_cast<uint32_t>(kTexelReach);
    const std::vector<uint32_t>& bright = m_inMemory.BrightTexels();
    m_blurRects = GlowingRects(bright, GlowWidth(), GlowHeight(), GlowWidth(), GlowHeight(), kSpread);
    m_glowRects = GlowingRects(bright, GlowWidth(), GlowHeight(), m_width, m_height, kSpread);
    // The texels that changed since the last frame go to the picture the
    // add reads, and from there to the device: a small glow sends little.
    // A new picture, or one a failed write left unknown, is written whole.
    m_inMemory.Blur(m_texelWeights, kTexelReach, m_blurRects);
    const GfxRect whole{0, 0, static_cast<int32_t>(GlowWidth()), static_cast<int32_t>(GlowHeight())};
    const GfxRect changed = m_pictureKnown ? m_inMemory.Changed() : whole;
    if (changed.right > changed.left && changed.bottom > changed.top) {
        GfxLockedRect locked;
        // Marked unknown before the lock, so a failed lock or unlock leaves the next frame to
        // write the whole picture.
        m_pictureKnown = false;
        if (GfxFailed(m_glowPicture->LockRect(0, &locked, &changed, 0))) return false;
        const std::vector<uint32_t>& blurred = m_inMemory.BlurredTexels();
        // Copied row by row because the locked pitch may differ from the row width. Example:
        // columns 10 to 30 copy 80 bytes a row.
        const auto rowBytes = static_cast<size_t>(changed.right - changed.left) * sizeof(uint32_t);
        for (int32_t y = changed.top; y < changed.bottom; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y - changed.top) * locked.pitch,
                        blurred.data() + static_cast<size_t>(y) * GlowWidth() + changed.left, rowBytes);
        m_pictureKnown = !GfxFailed(m_glowPicture->UnlockRect(0));
    }
    SceneToBackBuffer();
    // Nothing glows: the add would add nothing. The scene alone is the picture.
    if (m_blurRects.empty()) return true;
    m_effect->SetTexture("SmallTex", m_glowPicture);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        m_device->SetSamplerState(stage, SAMP_MAGFILTER, TEXF_LINEAR);
        m_device->SetSamplerState(stage, SAMP_MINFILTER, TEXF_LINEAR);
    }
    // The add draws only over the glowing rectangles, not the whole screen.
    DrawPassOver("BLIT", m_glowRects, m_width, m_height);
    return true;
}

// Frees every device object this class made, including the kept back buffer.
void CZEMGauss::Release() {
    GfxRelease(m_quadVertices);
    GfxRelease(m_quadIndices);
    GfxRelease(m_quadDeclaration);
    for (int i = 0; i < 3; ++i) {
        GfxRelease(m_surfaces[i]);
        GfxRelease(m_targets[i]);
    }
    GfxRelease(m_backBuffer);
    GfxRelease(m_glowPicture);
}
