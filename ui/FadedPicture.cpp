#include "ui/FadedPicture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/ErrorReport.h"
#include "engine/resource/RenderTargetTexture.h"
#include "platform/GfxFormatInfo.h"
#include "platform/PixelCodec.h"

using namespace platform;

namespace {

// The picture's bytes times k / 255 with k = 255 - fade alpha, rounded as
// a blend unit rounds a product of two bytes: x / 255 taken as
// (x + x / 256 + 128) / 256. That is the exact quotient rounded, but for the
// products that lie just past a half (x = 255n + 128), which go down: the
// bytes the software renderer gives the layers, and at most one step from a
// renderer that rounds those up. The alpha bytes go the same way; the back
// buffer shows none. Sixteen bytes at a time in 16-bit lanes: one pass over
// the screen's memory, whatever the build instruments.
uint8_t DarkenByte(uint8_t byte, uint16_t k) {
    const auto x = static_cast<uint16_t>(byte * k);
    return static_cast<uint8_t>(static_cast<uint16_t>(x + (x >> 8) + 128) >> 8);
}

void DarkenBytes(const uint8_t* in, uint8_t* to, size_t bytes, uint32_t k) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Lanes = uint16_t __attribute__((vector_size(32)));
    const auto k16 = static_cast<uint16_t>(k);
    size_t i = 0;
    for (; i + sizeof(Bytes) <= bytes; i += sizeof(Bytes)) {
        Bytes b;
        std::memcpy(&b, in + i, sizeof(b));
        const Lanes x = __builtin_convertvector(b, Lanes) * k16;
        const Bytes out = __builtin_convertvector((x + (x >> 8) + 128) >> 8, Bytes);
        std::memcpy(to + i, &out, sizeof(out));
    }
    for (; i < bytes; ++i) to[i] = DarkenByte(in[i], k16);
}

}  // namespace

CFadedPicture::CFadedPicture() = default;

CFadedPicture::~CFadedPicture() { Release(); }

void CFadedPicture::Darken(const uint32_t* from, uint32_t* to, uint32_t count, uint32_t fadeAlpha) {
    DarkenBytes(reinterpret_cast<const uint8_t*>(from), reinterpret_cast<uint8_t*>(to), static_cast<size_t>(count) * 4,
                255 - std::min(fadeAlpha, 255u));
}

int CFadedPicture::Prepare(CGfxDevice* device, uint32_t width, uint32_t height, uint32_t clearColor, uint64_t digest,
                           const std::function<void()>& draw) {
    if (m_frame && m_device == device && m_width == width && m_height == height && m_digest == digest) return 1;
    if (m_refused) return 0;
    Release();
    if (!device || width == 0 || height == 0) return 0;
    // The picture is drawn where the back buffer's would be: its format,
    // and a depth surface as the layers find there.
    uint32_t format = FMT_X8R8G8B8;
    CGfxSurface* back = nullptr;
    if (device->GetBackBuffer(0, 0, &back) == GFX_OK && back) {
        if (back->GetFormat() != FMT_UNKNOWN) format = back->GetFormat();
        GfxRelease(back);
    }
    auto target = std::make_unique<CRenderTargetTexture>(device);
    CGfxTexture* frame = nullptr;
    GfxResult result = GFX_OK;
    bool drawn = false;
    if (target->Create(width, height, format, FMT_D16, 0, 0) && target->BeginRender(clearColor)) {
        draw();
        target->EndRender();
        drawn = true;
        std::vector<uint32_t> argb;
        result = device->ReadSurface(target->ColorSurface(), &argb);
        // Kept in the frame's format, red first: the byte order a GL keeps
        // its pictures in, so that a frame goes to the renderer unconverted.
        if (GfxSucceeded(result) && !PackLevel(kFrameFormat, width, height, argb, &m_picture))
            result = GFXERR_INVALIDCALL;
        if (GfxSucceeded(result))
            result = device->CreateTexture(width, height, 1, 0, kFrameFormat, POOL_MANAGED, &frame);
    }
    if (!drawn || GfxFailed(result)) {
        if (drawn) ErrorReport().SetDxError(ERR_DEVICE_CALL, "FadedPicture", __LINE__, result);
        GfxRelease(frame);
        m_picture.clear();
        // Asked again only after a release: a device that refused once is not asked every frame.
        m_refused = true;
        return 0;
    }
    m_device = device;
    m_frame = frame;
    m_width = width;
    m_height = height;
    m_digest = digest;
    return 1;
}

int CFadedPicture::Render(uint32_t fadeAlpha) {
    if (!m_frame) return 0;
    fadeAlpha = std::min(fadeAlpha, 255u);
    GfxResult result = GFX_OK;
    if (fadeAlpha != m_frameAlpha) {
        GfxLockedRect locked;
        result = m_frame->LockRect(0, &locked, nullptr, 0);
        if (GfxSucceeded(result)) {
            const uint32_t pitch = LevelPitch(kFrameFormat, m_width);
            for (uint32_t y = 0; y < m_height; ++y)
                DarkenBytes(m_picture.data() + static_cast<size_t>(y) * pitch,
                            static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch, pitch,
                            255 - fadeAlpha);
            m_frame->UnlockRect(0);
            m_frameAlpha = fadeAlpha;
        }
    }
    CGfxSurface* source = nullptr;
    CGfxSurface* target = nullptr;
    if (GfxSucceeded(result)) result = m_frame->GetSurfaceLevel(0, &source);
    if (GfxSucceeded(result)) result = m_device->GetRenderTarget(0, &target);
    if (GfxSucceeded(result)) {
        const GfxRect whole{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)};
        result = m_device->StretchRect(source, nullptr, target, &whole, TEXF_POINT);
    }
    GfxRelease(source);
    GfxRelease(target);
    if (GfxSucceeded(result)) return 1;
    ErrorReport().SetDxError(ERR_DEVICE_CALL, "FadedPicture", __LINE__, result);
    Release();
    m_refused = true;
    return 0;
}

void CFadedPicture::Release() {
    GfxRelease(m_frame);
    m_frame = nullptr;
    m_device = nullptr;
    m_picture.clear();
    m_picture.shrink_to_fit();
    m_width = m_height = 0;
    m_frameAlpha = 256;
    m_refused = false;
}
