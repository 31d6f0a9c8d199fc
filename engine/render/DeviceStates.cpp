/*
 * Each setter compares the wanted value with what the device reports before setting it. This
 * covers render, texture-stage and sampler states, the vertex format and bound textures, and
 * wrappers for common cull, stage-operation and blend settings. CDeviceStateScope records each
 * state's earlier value as it changes it. It puts those values back in reverse order when it is
 * destroyed, so a drawing step leaves the device as it found it.
 */
#include "engine/render/DeviceStates.h"

using namespace platform;

GfxResult SetRenderStateCached(CGfxDevice& device, uint32_t state, uint32_t value) {
    uint32_t current = 0;
    // A failed read falls through to the set, so a state the device cannot report is written every
    // time.
    if (device.GetRenderState(state, &current) == GFX_OK && current == value) return GFX_OK;
    return device.SetRenderState(state, value);
}

GfxResult SetStageStateCached(CGfxDevice& device, uint32_t stage, uint32_t type, uint32_t value) {
    uint32_t current = 0;
    if (device.GetTextureStageState(stage, type, &current) == GFX_OK && current == value) return GFX_OK;
    return device.SetTextureStageState(stage, type, value);
}

GfxResult SetSamplerStateCached(CGfxDevice& device, uint32_t sampler, uint32_t type, uint32_t value) {
    uint32_t current = 0;
    if (device.GetSamplerState(sampler, type, &current) == GFX_OK && current == value) return GFX_OK;
    return device.SetSamplerState(sampler, type, value);
}

void SetFvfCached(CGfxDevice& device, uint32_t fvf) {
    uint32_t current = 0;
    // While a vertex declaration is bound, the reported format is not compared, so SetFVF always
    // runs.
    if (!device.GetVertexDeclaration() && device.GetFVF(&current) == GFX_OK && current == fvf) return;
    device.SetFVF(fvf);
}

void SetTextureCached(CGfxDevice& device, uint32_t stage, CGfxTexture* texture) {
    if (device.GetTexture(stage) == texture) return;
    device.SetTexture(stage, texture);
}

void SetCullMode(CGfxDevice& device, bool twoSided) {
    SetRenderStateCached(device, RS_CULLMODE, twoSided ? CULL_NONE : CULL_CCW);
}

void SetStageOps(CGfxDevice& device, uint32_t stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2,
                 uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2) {
    SetStageStateCached(device, stage, TSS_COLOROP, colorOp);
    SetStageStateCached(device, stage, TSS_COLORARG1, colorArg1);
    SetStageStateCached(device, stage, TSS_COLORARG2, colorArg2);
    SetStageStateCached(device, stage, TSS_ALPHAOP, alphaOp);
    SetStageStateCached(device, stage, TSS_ALPHAARG1, alphaArg1);
    SetStageStateCached(device, stage, TSS_ALPHAARG2, alphaArg2);
}

CDeviceStateScope::~CDeviceStateScope() {
    // Reverse order matters when one state was set twice. Render(s, 1) then Render(s, 2) saves {s,
    // original} and then {s, 1}. Putting back 1 and then the original leaves the original.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Put(it->kind, it->index, it->state, it->value);
}

void CDeviceStateScope::Set(Kind kind, uint32_t index, uint32_t state, uint32_t value) {
    uint32_t current = 0;
    if (kind == kRender) m_device.GetRenderState(state, &current);
    if (kind == kStage) m_device.GetTextureStageState(index, state, &current);
    if (kind == kSampler) m_device.GetSamplerState(index, state, &current);
    // An unchanged state is neither saved nor set, so the destructor never touches it.
    if (current == value) return;
    m_saved.push_back({kind, index, state, current});
    Put(kind, index, state, value);
}

void CDeviceStateScope::Put(Kind kind, uint32_t index, uint32_t state, uint32_t value) {
    if (kind == kRender) m_device.SetRenderState(state, value);
    if (kind == kStage) m_device.SetTextureStageState(index, state, value);
    if (kind == kSampler) m_device.SetSamplerState(index, state, value);
}

void SetSourceAlphaBlend(CGfxDevice& device) {
    SetRenderStateCached(device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(device, RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(device, RS_DESTBLEND, BLEND_INVSRCALPHA);
}
