#include "ui/FadedPicture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/ErrorReport.h"
#include "platform/GfxFormatInfo.h"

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

void CFadedPicture::ToFrameBytes(const std::vector<uint32_t>& argb, std::vector<uint8_t>* bytes) {
    bytes->resize(argb.size() * 4);
    uint8_t* out = bytes->data();
    for (const uint32_t c : argb) {
        *out++ = static_cast<uint8_t>(c >> 16);
        *out++ = static_cast<uint8_t>(c >> 8);
        *out++ = static_cast<uint8_t>(c);
        *out++ = static_cast<uint8_t>(c >> 24);
    }
}

CFadedPicture::PrepareResult CFadedPicture::Prepare(CGfxDevice* device, uint32_t width, uint32_t height,
                                                    uint32_t clearColor, uint64_t digest,
                                                    const std::function<void()>& draw) {
    if (Ready() && m_device == device && m_width == width && m_height == height && m_digest == digest)
        return PICTURE_HELD;
    if (m_refused) return PICTURE_NONE;
    Release();
    if (!device || width == 0 || height == 0) return PICTURE_NONE;
    // Drawn where the frame goes: the back buffer's format, and the depth
    // surface the layers find there.
    CGfxSurface* target = nullptr;
    GfxResult result = device->GetRenderTarget(0, &target);
    if (GfxSucceeded(result) && (!target || target->GetWidth() != width || target->GetHeight() != height))
        result = GFXERR_INVALIDCALL;
    if (GfxSucceeded(result)) result = device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, clearColor, 1.0f, 0);
    std::vector<uint32_t> argb;
    if (GfxSucceeded(result)) {
        draw();
        result = device->ReadSurface(target, &argb);
    }
    if (GfxSucceeded(result) && argb.size() != static_cast<size_t>(width) * height) result = GFXERR_INVALIDCALL;
    GfxRelease(target);
    if (GfxFailed(result)) {
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "FadedPicture", __LINE__, result);
        // Asked again only after a release: a device that refused once is not asked every frame.
        m_refused = true;
        return PICTURE_NONE;
    }
    ToFrameBytes(argb, &m_picture);
    m_device = device;
    m_width = width;
    m_height = height;
    m_digest = digest;
    return PICTURE_DRAWN;
}

int CFadedPicture::Render(uint32_t fadeAlpha) {
    if (!Ready()) return 0;
    fadeAlpha = std::min(fadeAlpha, 255u);
    GfxResult result = GFX_OK;
    if (!m_frame) result = m_device->CreateTexture(m_width, m_height, 1, 0, kFrameFormat, POOL_MANAGED, &m_frame);
    if (GfxSucceeded(result) && fadeAlpha != m_frameAlpha) {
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
