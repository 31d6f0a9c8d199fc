// A still picture that fades to or from black, drawn as one quad a frame.
// The picture (a cleared screen with whatever the caller draws on it) goes
// once into a texture of the screen's size; each frame of the fade then
// draws that texture darkened by the fade, instead of drawing the picture's
// layers and a blended black quad over them. A software renderer pays for
// every pass over the screen, and a fade changes every frame.
//
// The pixels are the layers' own. Black at alpha A blended over a byte P
// gives round(P * (255 - A) / 255); P modulated by the colour byte 255 - A
// rounds to the same byte, because the exact value is never halfway between
// two bytes (255 is odd), and the texture holds the picture's bytes as the
// layers left them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/GfxDevice.h"

class CRenderTargetTexture;

class CFadedPicture {
public:
    CFadedPicture();
    ~CFadedPicture();
    CFadedPicture(const CFadedPicture&) = delete;
    CFadedPicture& operator=(const CFadedPicture&) = delete;

    // Draws the picture into a width x height texture through draw(), onto
    // clearColor, unless it is there already: the digest says what draw()
    // draws (CUiManager::MixDigest), and a new one draws it again (a texture
    // that was still loading has come, for one). 0 when the device makes no
    // texture for it (its error is reported, and it is not asked again until
    // Release): the caller draws the layers.
    int Prepare(platform::CGfxDevice* device, uint32_t width, uint32_t height, uint32_t clearColor, uint64_t digest,
                const std::function<void()>& draw);
    bool Ready() const { return m_ready; }
    // The picture at the screen's top left under black of alpha fadeAlpha
    // (0 to 255), as one opaque quad; inside the caller's scene and 2D states.
    void Render(uint32_t fadeAlpha);
    // Lets the texture go (the device is reset or goes); the next Prepare draws the picture again.
    void Release();

private:
    std::unique_ptr<CRenderTargetTexture> m_target;
    uint32_t m_width = 0, m_height = 0;
    uint64_t m_digest = 0;
    bool m_ready = false, m_refused = false;
};
