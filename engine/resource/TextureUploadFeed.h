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
class CGfxTexture;
}

class CTextureUploadFeed {
public:
    // A frame's share, in texels, where each texture image (a mip level)
    // weighs kTexelsPerImage more: on a software renderer an image costs
    // about 6 us of its own and a texel 16 ns, so the share is about a
    // millisecond whatever the mix of sizes. A texture that outweighs the
    // share goes alone.
    static constexpr uint64_t kTexelsPerFrame = 64 * 1024;
    static constexpr uint64_t kTexelsPerImage = 384;
    // What sending a whole texture weighs against the share.
    static uint64_t Weight(const platform::CGfxTexture& texture);

    // Sends textures of the manager's cache that the device does not hold as
    // they are, until the frame's share is spent. The cache must not change
    // meanwhile: no loader job may run. Returns the textures sent; once a
    // walk finds none left (or there is no texture cache), the feed is done
    // and costs nothing more.
    uint32_t Step(CResourceManager& resources, platform::CGfxDevice& device);
    bool Done() const { return m_done; }

private:
    bool m_done = false;
};
