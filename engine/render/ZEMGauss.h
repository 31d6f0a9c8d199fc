// The glow of the play view: the scene, drawn by the caller into the first
// target (the back buffer's size), has its bright parts extracted into the
// second, blurred across into the third and down again into the second, and is
// added back over the scene on the back buffer. The passes are the techniques
// of the glow effect file.
//
// The second and third targets are half the scene's size on each side: a
// quarter of the pixels for the three passes that read and write them, which
// were most of the full-size glow's cost on a software renderer. The look stays that of
// the full-size glow (a Gaussian of deviation 7 scene pixels, 7 taps a side)
// as closely as a half-size picture can hold it: the bright pass averages each
// 2 x 2 block of scene pixels after its threshold, the blur's weights are the
// full-size kernel gathered onto half-size texels (GlowTexelWeights), and the
// last pass reads the blurred half-size picture through linear filtering.
// Half rather than quarter size: at a quarter the blur's reach is two texels a
// side and the glow's edges show the 4 x 4 blocks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/GfxDevice.h"
#include "platform/GfxEffect.h"

class CZEMGauss {
public:
    static constexpr int kTaps = 7;
    // Scene pixels to a glow texel, on each side.
    static constexpr uint32_t kReduction = 2;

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
    void DrawPass(const char* technique);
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
    // The passes read their textures clamped and linearly filtered, whatever
    // the scene's drawing left on the device's first two samplers.
    void SetGlowSamplers();
    void RestoreSamplers();

    platform::CGfxDevice* m_device;
    platform::CGfxEffect* m_effect = nullptr;
    platform::CGfxVertexBuffer* m_quadVertices = nullptr;
    platform::CGfxIndexBuffer* m_quadIndices = nullptr;
    platform::CGfxVertexDeclaration* m_quadDeclaration = nullptr;
    std::array<platform::CGfxTexture*, 3> m_targets{};
    std::array<platform::CGfxSurface*, 3> m_surfaces{};
    platform::CGfxSurface* m_backBuffer = nullptr;
    std::array<std::array<uint32_t, 5>, 2> m_savedSamplers{};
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
