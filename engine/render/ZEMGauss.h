// The glow of the play view: the scene, drawn by the caller into the first
// target (the back buffer's size), has its bright parts extracted into the
// second, blurred across into the third and down again into the second, and is
// added back over the scene on the back buffer. The passes are the techniques
// of the glow effect file.
//
// The second and third targets are a quarter of the scene's size on each
// side: a sixteenth of the pixels for the blur, which with the last pass was
// most of the full-size glow's cost on a software renderer (at 1024 x 768 on
// one of its threads, the four passes cost 17-22 ms at half size and 10-12 ms
// at a quarter; at the full size they cost the match about half its frame).
// The look stays that of the full-size glow (a Gaussian of deviation 7 scene
// pixels, 7 taps a side) as closely as the reduced picture holds it: the
// bright pass averages each block of scene pixels after its threshold, the
// blur's weights are the full-size kernel gathered onto glow texels
// (GlowTexelWeights), and the last pass reads the blurred picture through
// linear filtering. A bright square's glow then stays within 10 of 255 levels
// of the full-size glow's at every pixel (8 at half size).
//
// The scene reaches the back buffer as a copy and the glow is added over it
// by blending: a last pass that read the scene as well cost a software
// renderer more than the copy and the add together (5.7 against 4.9 ms of
// 8.4 at 1024 x 768 on two renderer threads), and the first passes read
// point-sampled texels at fixed offsets rather than fetches by computed
// index (about 1.0 ms of it in all).
//
// Where a read-back is cheap (a software renderer, whose pixels are in
// memory), the bright pass and the blur are worked out on the processor from
// the scene read back (CGlowInMemory) rather than drawn, and the add covers
// only the tiles near a bright texel as far as the blur spreads it
// (GlowingRects). Far from any bright texel the blur is black and the add
// adds nothing, so the picture is the same, and a software renderer, which
// shades every pixel a draw covers, spends the full-size add (about 6 of
// 10 ms at 1024 x 768 on two renderer threads) on the glowing part of the
// screen only. A GPU draws the four passes whole rather than stall on a read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/GlowInMemory.h"
#include "platform/GfxDevice.h"
#include "platform/GfxEffect.h"

class CZEMGauss {
public:
    static constexpr int kTaps = 7;
    // Scene pixels to a glow texel, on each side.
    static constexpr uint32_t kReduction = 4;
    // Glow texels a side that the gathered kernel reaches (its weights past are 0).
    static constexpr int kTexelReach = static_cast<int>((kTaps - 1 + kReduction - 1) / kReduction);

    explicit CZEMGauss(platform::CGfxDevice* device);
    ~CZEMGauss();
    CZEMGauss(const CZEMGauss&) = delete;
    CZEMGauss& operator=(const CZEMGauss&) = delete;

    // The application's glow exists before its device does; Release first when it changes.
    void SetDevice(platform::CGfxDevice* device) { m_device = device; }
    void SetSize(uint32_t targetWidth, uint32_t targetHeight, float glowFactor);
    // The targets in the back buffer's format, the quad, the effect's
    // parameters and the back buffer. 0 with error 10005 on a failing device
    // call; what was made stays until Release.
    int Create(platform::CGfxEffect* glowEffect, uint32_t format);
    // Everything Render draws with was made: it then writes every pixel of the back buffer.
    bool Ready() const;
    // The four passes; the caller has drawn the scene into Target(0).
    void Render();
    // Whether Render works the bright pass and the blur out on the processor.
    bool WorksInMemory() const { return m_glowPicture != nullptr; }
    void DrawPass(const char* technique);
    // The pass over the given rectangles of the target (pixels) only.
    void DrawPassOver(const char* technique, const std::vector<platform::GfxRect>& rects, uint32_t targetWidth,
                      uint32_t targetHeight);
    // Harmless when nothing was made or twice.
    void Release();

    platform::CGfxSurface* Surface(int i) const { return i >= 0 && i < 3 ? m_surfaces[i] : nullptr; }
    platform::CGfxTexture* Target(int i) const { return i >= 0 && i < 3 ? m_targets[i] : nullptr; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // The bright pass's and the blur's targets.
    uint32_t GlowWidth() const { return (m_width + kReduction - 1) / kReduction; }
    uint32_t GlowHeight() const { return (m_height + kReduction - 1) / kReduction; }
    float Factor() const { return m_factor; }

    static uint32_t LiveCount();

private:
    int Fail(int line, platform::GfxResult result);
    int CreateQuad();
    // The passes read their textures clamped and filtered as each needs,
    // whatever the scene's drawing left on the device's first two samplers;
    // the scene's samplers and blending are put back after.
    void SetGlowSamplers();
    void RestoreSamplers();
    // The passes drawn whole, each over its whole target.
    void RenderPasses();
    // The bright pass and the blur from the scene read back; false when it
    // cannot be read, before anything was drawn.
    bool RenderInMemory();
    void SceneToBackBuffer();

    platform::CGfxDevice* m_device;
    platform::CGfxEffect* m_effect = nullptr;
    platform::CGfxVertexBuffer* m_quadVertices = nullptr;
    platform::CGfxIndexBuffer* m_quadIndices = nullptr;
    platform::CGfxVertexDeclaration* m_quadDeclaration = nullptr;
    std::array<platform::CGfxTexture*, 3> m_targets{};
    std::array<platform::CGfxSurface*, 3> m_surfaces{};
    platform::CGfxSurface* m_backBuffer = nullptr;
    // Where the glow works in memory: the blurred glow the last pass adds
    // (a texture in memory, glow-sized), the scene read back and the passes'
    // texels, kept from frame to frame.
    platform::CGfxTexture* m_glowPicture = nullptr;
    bool m_pictureKnown = false;  // it holds the last blur's texels
    std::vector<uint32_t> m_sceneWords;
    CGlowInMemory m_inMemory;
    float m_texelWeights[kTaps] = {};
    std::vector<platform::GfxRect> m_blurRects, m_glowRects;
    std::array<std::array<uint32_t, 5>, 2> m_savedSamplers{};
    std::array<uint32_t, 4> m_savedBlend{};
    float m_factor = 0;
    uint32_t m_width = 0, m_height = 0;
};

// w(i) = scale exp(-i^2 / (2 d^2)) / sqrt(2 pi d^2) for i = 0 .. kTaps - 1.
void ComputeGaussWeights(float deviation, float scale, float out[CZEMGauss::kTaps]);
// The weights of a blur over texels of `reduction` x `reduction` scene pixels
// that matches the scene-pixel kernel w (taps 0 .. kTaps - 1 a side): a glow
// texel's result is the mean of its pixels' full-size results, each texel
// standing for the mean of its pixels. Taps the kernel does not reach are 0; a
// reduction of 1 gives w itself.
void GlowTexelWeights(const float w[CZEMGauss::kTaps], uint32_t reduction, float out[CZEMGauss::kTaps]);

// Glow texels a side of the tiles that GlowingRects marks.
inline constexpr uint32_t kGlowTile = 8;
// The rectangles of a width x height picture to which a glow of glowWidth x
// glowHeight texels (ARGB, top row first), spread by a blur `spread` texels
// on each side and read through linear filtering, adds anything: the tiles
// of kGlowTile texels a side with a texel of any colour within spread + 2
// texels (linear filtering reads a texel's neighbours, and a glow side
// rounded up shifts a pixel's texels by less than one), joined along each row
// of tiles, in pixels, inside the picture. Empty when no texel glows.
std::vector<platform::GfxRect> GlowingRects(const std::vector<uint32_t>& texels, uint32_t glowWidth,
                                            uint32_t glowHeight, uint32_t width, uint32_t height, uint32_t spread);
