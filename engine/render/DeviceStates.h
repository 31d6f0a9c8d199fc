// State setters that reach the device only when the value differs from what
// the device already holds. The device keeps its whole state (and resets it to
// the defaults with a reset), so its own record is the one cache: nothing can
// go stale behind another setter's back. Every only-when-changed set of the
// program goes through here. Results are the device's; GFX_OK when the device
// already held the value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GfxDevice.h"

platform::GfxResult SetRenderStateCached(platform::CGfxDevice& device, uint32_t state, uint32_t value);
platform::GfxResult SetStageStateCached(platform::CGfxDevice& device, uint32_t stage, uint32_t type, uint32_t value);
platform::GfxResult SetSamplerStateCached(platform::CGfxDevice& device, uint32_t sampler, uint32_t type,
                                          uint32_t value);
// Alpha blending on, source alpha over inverse source alpha.
void SetSourceAlphaBlend(platform::CGfxDevice& device);
// One texture stage's colour and alpha operations with their two arguments each.
void SetStageOps(platform::CGfxDevice& device, uint32_t stage, uint32_t colorOp, uint32_t colorArg1,
                 uint32_t colorArg2, uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2);
// A vertex declaration in use counts as a different format.
void SetFvfCached(platform::CGfxDevice& device, uint32_t fvf);
void SetTextureCached(platform::CGfxDevice& device, uint32_t stage, platform::CGfxTexture* texture);
// No culling for two-sided geometry, counter-clockwise culling otherwise.
void SetCullMode(platform::CGfxDevice& device, bool twoSided);

// States set for one piece of drawing and put back as they were when the
// scope ends, last set first; only a state that differs reaches the device,
// either way.
class CDeviceStateScope {
public:
    explicit CDeviceStateScope(platform::CGfxDevice& device) : m_device(device) {}
    ~CDeviceStateScope();
    CDeviceStateScope(const CDeviceStateScope&) = delete;
    CDeviceStateScope& operator=(const CDeviceStateScope&) = delete;

    void Render(uint32_t state, uint32_t value) { Set(kRender, 0, state, value); }
    void Stage(uint32_t stage, uint32_t type, uint32_t value) { Set(kStage, stage, type, value); }
    void Sampler(uint32_t sampler, uint32_t type, uint32_t value) { Set(kSampler, sampler, type, value); }

private:
    enum Kind : uint8_t { kRender, kStage, kSampler };
    struct Saved {
        Kind kind;
        uint32_t index, state, value;
    };
    void Set(Kind kind, uint32_t index, uint32_t state, uint32_t value);
    void Put(Kind kind, uint32_t index, uint32_t state, uint32_t value);

    platform::CGfxDevice& m_device;
    std::vector<Saved> m_saved;
};
