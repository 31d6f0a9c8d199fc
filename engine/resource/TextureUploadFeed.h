// Sends the cached textures to the device a share a frame, ahead of their
// first draw. A screen that waits with a whole match loaded behind it (the
// loading screen, loaded and waiting for the start, then fading out) steps
// it once a frame, so that the match's first frame does not send them all at
// once on the thread that draws.
#pragma once

#include <cstdint>

class CResourceManager;
namespace platform {
class CGfxDevice;
}

class CTextureUploadFeed {
public:
    // The texels a frame sends; a texture larger than that goes alone.
    static constexpr uint64_t kTexelsPerFrame = 256 * 1024;

    // Sends textures of the manager's cache that the device does not hold as
    // they are, until the frame's share is spent. The cache must not change
    // meanwhile: no loader job may run. Returns the textures sent; once a
    // walk finds none left, the feed is done and costs nothing more.
    uint32_t Step(CResourceManager& resources, platform::CGfxDevice& device);
    bool Done() const { return m_done; }

private:
    bool m_done = false;
};
