/*
 * Owns every ribbon trail and draws them in one pass. CreateRibbon sets up a trail and hands back
 * a pointer that stays valid until RemoveRibbon erases it or the manager is destroyed. DrawAll
 * sets the blend, depth, lighting, cull and stage-0 states once, draws each trail, then sets those
 * states to fixed values again. ReleaseTrailBuffers passes a device loss on to each trail.
 */
#include "engine/effects/RibbonManager.h"

#include <algorithm>

#include "engine/render/DeviceStates.h"
#include "engine/render/RenderStateCache.h"
#include "platform/GfxDevice.h"

using namespace platform;

// The global slot through which code reaches the single manager.
CServiceSlot<CRibbonManager> g_pRibbonManager{"g_pRibbonManager"};

CRibbonManager::CRibbonManager() {
}

CRibbonManager::~CRibbonManager() {
}

CRibbonTrail* CRibbonManager::CreateRibbon(CGameObject* owner, int32_t firstPoint, int32_t secondPoint) {
    auto trail = std::make_unique<CRibbonTrail>();
    trail->Setup(owner, firstPoint, secondPoint);
    m_trails.push_back(std::move(trail));
    // The manager keeps ownership; the caller holds only a borrowed pointer.
    return m_trails.back().get();
}

void CRibbonManager::RemoveRibbon(CRibbonTrail* trail) {
    if (!trail) return;
    auto it = std::find_if(m_trails.begin(), m_trails.end(), [trail](const auto& t) { return t.get() == trail; });
    if (it == m_trails.end()) {
        delete trail;
        return;
    }
    // Erasing the owning pointer destroys the trail, so the caller's pointer is dangling
    // afterwards.
    m_trails.erase(it);
}

void CRibbonManager::DrawAll() {
    CGfxDevice* device = GetDevice();
    // With no trails or no device, no state is touched.
    if (m_trails.empty() || !device) return;
    // Alpha-blended bands with depth writes off. Culling is off so a band shows from both sides.
    // Lighting is off, and stage 0 takes both colour and alpha from the vertex colour alone,
    // ignoring any texture.
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(*device, RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(*device, RS_DESTBLEND, BLEND_INVSRCALPHA);
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 0);
    SetRenderStateCached(*device, RS_LIGHTING, 0);
    SetRenderStateCached(*device, RS_CULLMODE, CULL_NONE);
    SetStageStateCached(*device, 0, TSS_COLOROP, TOP_SELECTARG1);
    SetStageStateCached(*device, 0, TSS_COLORARG1, TA_DIFFUSE);
    SetStageStateCached(*device, 0, TSS_ALPHAOP, TOP_SELECTARG1);
    SetStageStateCached(*device, 0, TSS_ALPHAARG1, TA_DIFFUSE);
    for (auto& trail : m_trails) trail->Draw();
    // These fixed values (blending off, depth writes and lighting on, counter-clockwise culling,
    // texture times diffuse) are what later drawing finds, whatever it had before the pass.
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 0);
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(*device, RS_LIGHTING, 1);
    SetRenderStateCached(*device, RS_CULLMODE, CULL_CCW);
    SetStageStateCached(*device, 0, TSS_COLOROP, TOP_MODULATE);
    SetStageStateCached(*device, 0, TSS_COLORARG1, TA_TEXTURE);
    SetStageStateCached(*device, 0, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG1, TA_TEXTURE);
}

// The bands draw from memory, so there is nothing to make on a new device.
int CRibbonManager::RestoreTrailBuffers() { return 1; }

void CRibbonManager::ReleaseTrailBuffers() {
    // Each trail drops its own buffer when the device is lost.
    for (auto& trail : m_trails) trail->ReleaseBuffer();
}
