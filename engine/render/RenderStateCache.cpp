// The device holder.
#include "engine/render/RenderStateCache.h"

#include "engine/render/DeviceStates.h"
#include "platform/GfxDevice.h"

CServiceSlot<CRenderStateCache> g_pRenderStateCache{"g_pRenderStateCache"};

// A headless tool has no device holder: nothing is drawn.
platform::CGfxDevice* GetDevice() {
    // GetDevice is asked only of a bound slot; an unbound one answers null.
    return g_pRenderStateCache.IsBound() ? g_pRenderStateCache->GetDevice() : nullptr;
}

CRenderStateCache::CRenderStateCache() {
}

CRenderStateCache::~CRenderStateCache() {
}

int32_t CRenderStateCache::SetRenderState(uint32_t state, uint32_t value) {
    // Each setter refuses with GFXERR_INVALIDCALL before any device has been set, so a call made
    // before SetDevice reaches nothing.
    if (!m_device) return platform::GFXERR_INVALIDCALL;
    return SetRenderStateCached(*m_device, state, value);
}

int32_t CRenderStateCache::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (!m_device) return platform::GFXERR_INVALIDCALL;
    return SetStageStateCached(*m_device, stage, type, value);
}

int32_t CRenderStateCache::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (!m_device) return platform::GFXERR_INVALIDCALL;
    return SetSamplerStateCached(*m_device, sampler, type, value);
}
