#include "engine/resource/TextureUploadFeed.h"

#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "platform/GfxDevice.h"

uint64_t CTextureUploadFeed::Weight(const platform::CGfxTexture& texture) {
    uint64_t weight = 0;
    for (uint32_t l = 0; l < texture.GetLevelCount(); ++l)
        weight += static_cast<uint64_t>(texture.GetLevelWidth(l)) * texture.GetLevelHeight(l) + kTexelsPerImage;
    return weight;
}

uint32_t CTextureUploadFeed::Step(CResourceManager& resources, platform::CGfxDevice& device) {
    if (m_done) return 0;
    CResourceCache* cache = resources.Cache(RES_TEXTURE);
    if (!cache) {
        m_done = true;
        return 0;
    }
    uint32_t sent = 0;
    uint64_t spent = 0;
    bool stopped = false;
    // Each frame walks from the start: those sent already cost a look each,
    // and a texture changed since is sent again, as its draw would.
    cache->ForEach([&](CResource& resource) {
        CTextureResource* texture = AsTexture(&resource);
        platform::CGfxTexture* t = texture ? texture->Texture() : nullptr;
        if (!t) return true;
        if (spent > 0 && spent + Weight(*t) > kTexelsPerFrame) {
            // The share is spent, unless the device holds this one already:
            // what is left is known only by asking on the next frame.
            stopped = true;
            return false;
        }
        bool went = false;
        if (device.UploadTexture(t, &went) != platform::GFX_OK) {
            // A lost device sends nothing; its reset brings the textures back unsent.
            stopped = true;
            return false;
        }
        if (went) {
            ++sent;
            spent += Weight(*t);
        }
        return true;
    });
    if (!stopped) m_done = true;
    return sent;
}
