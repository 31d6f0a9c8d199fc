#include "ui/FadedPicture.h"

#include <algorithm>

#include "engine/render/DeviceStates.h"
#include "engine/resource/RenderTargetTexture.h"
#include "ui/UiManager.h"

using namespace platform;

CFadedPicture::CFadedPicture() = default;

CFadedPicture::~CFadedPicture() = default;

int CFadedPicture::Prepare(CGfxDevice* device, uint32_t width, uint32_t height, uint32_t clearColor, uint64_t digest,
                           const std::function<void()>& draw) {
    if (m_ready && m_target->Device() == device && m_width == width && m_height == height && m_digest == digest)
        return 1;
    if (m_refused) return 0;
    Release();
    if (!device || width == 0 || height == 0) return 0;
    // The texture holds what the back buffer would: its format, and a depth
    // surface as the layers find there.
    uint32_t format = FMT_X8R8G8B8;
    CGfxSurface* back = nullptr;
    if (device->GetBackBuffer(0, 0, &back) == GFX_OK && back) {
        if (back->GetFormat() != FMT_UNKNOWN) format = back->GetFormat();
        GfxRelease(back);
    }
    auto target = std::make_unique<CRenderTargetTexture>(device);
    if (!target->Create(width, height, format, FMT_D16, 0, 0) || !target->BeginRender(clearColor)) {
        // Asked again only after a release: a device that refused once is not asked every frame.
        m_refused = true;
        return 0;
    }
    draw();
    target->EndRender();
    m_target = std::move(target);
    m_width = width;
    m_height = height;
    m_digest = digest;
    m_ready = true;
    return 1;
}

void CFadedPicture::Render(uint32_t fadeAlpha) {
    if (!m_ready || !g_pUiManager) return;
    CGfxDevice& device = *m_target->Device();
    // The blend unit shades the picture as the fade's blend shades what is
    // under it, with the same factor and the same rounding: the picture
    // times one minus the fade's alpha (and nothing of what is under the
    // quad). The picture is read texel for pixel, and neither the depth
    // test nor the alpha test (of the unshaded picture's alpha 0) takes a
    // pixel of it away.
    CDeviceStateScope states(device);
    states.Render(RS_ZENABLE, 0);
    states.Render(RS_ALPHATESTENABLE, 0);
    states.Render(RS_ALPHABLENDENABLE, 1);
    states.Render(RS_SRCBLEND, BLEND_INVSRCALPHA);
    states.Render(RS_DESTBLEND, BLEND_ZERO);
    states.Stage(0, TSS_ALPHAOP, TOP_SELECTARG1);
    states.Stage(0, TSS_ALPHAARG1, TA_DIFFUSE);
    states.Sampler(0, SAMP_MINFILTER, TEXF_POINT);
    states.Sampler(0, SAMP_MAGFILTER, TEXF_POINT);
    const uint32_t argb = std::min(fadeAlpha, 255u) << 24 | 0xFFFFFFu;
    g_pUiManager->DrawQuad(argb, nullptr, m_target->Texture(), 0.0f, 0.0f, static_cast<float>(m_width),
                           static_cast<float>(m_height));
}

void CFadedPicture::Release() {
    m_target.reset();
    m_width = m_height = 0;
    m_ready = m_refused = false;
}
