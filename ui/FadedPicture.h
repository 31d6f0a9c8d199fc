// A still picture that fades to or from black. The picture (a cleared screen
// with whatever the caller draws on it) is drawn once onto the render target
// and read back; each frame of the fade then darkens those pixels on the
// processor and copies them onto the screen, instead of drawing the
// picture's layers and a blended black quad over them. A software renderer
// pays for every pass over the screen on all its threads, and a fade changes
// every frame: the darkening and the copy are each one pass over memory on
// this thread.
//
// The frame that draws the picture is the first of its fade, often the
// program's first: it gets no target or texture of its own, only the read
// back. The picture is drawn where the frame goes and the caller lays its
// fade over it; the texture the darkened picture is copied from is made by
// the next frame.
//
// The pixels are the layers' own. Black at alpha A blended over a byte P
// gives P * (255 - A) / 255, rounded as the blend unit rounds (Darken), and
// the picture holds the bytes as the layers left them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/GfxDevice.h"

class CFadedPicture {
public:
    CFadedPicture();
    ~CFadedPicture();
    CFadedPicture(const CFadedPicture&) = delete;
    CFadedPicture& operator=(const CFadedPicture&) = delete;

    enum PrepareResult {
        PICTURE_NONE,   // the device cannot hold it: the caller draws the layers
        PICTURE_HELD,   // Render shows it
        PICTURE_DRAWN,  // drawn just now on the render target: the caller lays its fade over it
    };
    // Unless the picture is held already, clears the render target (a
    // width x height one, the back buffer) to clearColor, draws the picture
    // on it through draw() and reads it back. The digest says what draw()
    // draws (CUiManager::MixDigest), and a new one draws it again (a texture
    // that was still loading has come, for one). NONE when the device cannot
    // read it back (its error is reported, and it is not asked again until
    // Release).
    PrepareResult Prepare(platform::CGfxDevice* device, uint32_t width, uint32_t height, uint32_t clearColor,
                          uint64_t digest, const std::function<void()>& draw);
    bool Ready() const { return !m_picture.empty(); }
    // The picture under black of alpha fadeAlpha (0 to 255), copied onto the
    // top left of the device's render target; no scene or state is needed.
    // 0 when the device makes no texture for it or refuses the copy
    // (reported; the picture is let go): the caller draws the layers.
    int Render(uint32_t fadeAlpha);
    // Lets the picture go (the device is reset or goes); the next Prepare draws it again.
    void Release();

    // count pixels' bytes times (255 - fadeAlpha) / 255, rounded as a blend
    // unit rounds (whatever order the bytes of a pixel are in).
    static void Darken(const uint32_t* from, uint32_t* to, uint32_t count, uint32_t fadeAlpha);

private:
    static constexpr uint32_t kFrameFormat = platform::FMT_A8B8G8R8;

    // Read back in the device's ARGB words, kept red first: the byte order a
    // GL keeps its pictures in, so that a frame goes to the renderer
    // unconverted.
    static void ToFrameBytes(const std::vector<uint32_t>& argb, std::vector<uint8_t>* bytes);

    platform::CGfxDevice* m_device = nullptr;
    platform::CGfxTexture* m_frame = nullptr;  // the darkened picture, lockable; made by the first Render
    std::vector<uint8_t> m_picture;            // the picture in kFrameFormat, top row first
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_frameAlpha = 256;  // the fade m_frame holds; 256 before the first
    uint64_t m_digest = 0;
    bool m_refused = false;
};
