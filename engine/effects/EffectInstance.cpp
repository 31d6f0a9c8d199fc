/*
 * Runs one effect instance. Init takes the resource reference and builds one pooled layer per
 * layer record. Update advances each layer selected for the manager's quality grade and retires
 * the finished ones, and Draw renders the selected, visible layers into Parent(). Layers come from
 * the manager's layer pool and go back to it. The instance's resource reference goes back in
 * ReleaseLayers, which Init and the destructor both run.
 */
#include "engine/effects/EffectInstance.h"

#include "engine/effects/EffectLayer.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "platform/CrtRandom.h"

using namespace platform;

CEffectInstance::CEffectInstance(CEffectManager& manager) : m_manager(&manager) {}

CEffectInstance::~CEffectInstance() { ReleaseLayers(); }

void CEffectInstance::Init(const Vec3& pos, CResource* resource, const Matrix* parentMatrix, int32_t bone,
                           const Matrix& offsetMatrix, uint32_t drawGroup, int keepOffset) {
    // Reusing an instance first returns its previous layers and resource reference.
    ReleaseLayers();
    m_resource = resource && resource->Type() == RES_EFFECT ? static_cast<CEffectResource*>(resource) : nullptr;
    // A resource of another kind is not ours to keep; its reference goes back at once.
    if (resource && !m_resource) g_pResourceManager->ReleaseResource(resource);
    group = drawGroup;
    boneIndex = bone;
    offset = offsetMatrix;
    stopping = 0;
    depthTest = 1;
    // Example: keepOffset 0 with bone -1 resets the offset to identity and hasOffset to 0; bone 2
    // keeps the offset given.
    if (!keepOffset && bone < 0) {
        offset = Matrix::Identity();
        hasOffset = 0;
    } else {
        hasOffset = 1;
    }
    world = Matrix::Identity();
    position = pos;
    parent = parentMatrix;
    elapsed = 0;
    BuildLayers();
    // Layers are built before alive is set, so an instance without an effect resource is still
    // marked alive until its first Update returns 0.
    alive = 1;
}

void CEffectInstance::BuildLayers() {
    if (!m_resource) return;
    m_layers.reserve(m_resource->Layers().size());
    for (const auto& record : m_resource->Layers()) {
        CEffectLayer* layer = m_manager->LayerPool().Construct(*m_manager, *record);
        m_layers.push_back(layer);
    }
}

void CEffectInstance::ReleaseLayers() {
    for (CEffectLayer*& layer : m_layers) m_manager->LayerPool().Destroy(layer);
    m_layers.clear();
    if (m_resource) g_pResourceManager->ReleaseResource(m_resource);
    m_resource = nullptr;
}

void CEffectInstance::Restart() {
    for (CEffectLayer*& layer : m_layers) m_manager->LayerPool().Destroy(layer);
    m_layers.clear();
    // Keeps the same resource reference; only the layers are rebuilt from its records.
    BuildLayers();
    elapsed = 0;
    stopping = 0;
    alive = 1;
}

int CEffectInstance::Update(float dt) { return Update(dt, platform::MachineRandom()); }

int CEffectInstance::Update(float dt, platform::CCrtRandom& random) {
    // alive ends as 1 only if some selected layer reported that it still runs; elapsed advances
    // even without a resource.
    alive = 0;
    elapsed += dt;
    if (!m_resource) return 0;
    const uint32_t grade = m_manager->qualityGrade;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        CEffectLayer*& layer = m_layers[i];
        if (!layer || !m_resource->LayerRuns(grade, i)) continue;
        if (layer->Update(position, Parent(), dt, random)) {
            alive = 1;
        } else {
            m_manager->LayerPool().Destroy(layer);
            // The slot is nulled rather than erased so that index i keeps matching the resource's
            // layer record for LayerRuns.
            layer = nullptr;
        }
    }
    return static_cast<int>(alive);
}

void CEffectInstance::Draw() {
    CGfxDevice* device = GetDevice();
    if (!device || !m_resource) return;
    if (!depthTest) SetRenderStateCached(*device, RS_ZENABLE, 0);
    const uint32_t grade = m_manager->qualityGrade;
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] && m_layers[i]->visible && m_resource->LayerRuns(grade, i)) m_layers[i]->Draw(Parent());
    // Depth testing is switched on again afterwards whatever depthTest was, so later draws find it
    // enabled.
    SetRenderStateCached(*device, RS_ZENABLE, 1);
}

void CEffectInstance::Stop() {
    // A second Stop changes nothing.
    if (stopping) return;
    stopping = 1;
    for (CEffectLayer* layer : m_layers)
        if (layer) layer->stopped = 1;
}

uint32_t CEffectInstance::GetParticleCount() const {
    uint32_t n = 0;
    for (const CEffectLayer* layer : m_layers)
        if (layer && layer->visible) n += layer->count;
    return n;
}

int CEffectInstance::GetPrimitiveCount() const {
    uint32_t n = 0;
    for (const CEffectLayer* layer : m_layers)
        if (layer && layer->visible) n += layer->PrimitiveCount();
    return static_cast<int>(n);
}

void CEffectInstance::SetElapsed(float t) {
    elapsed = t;
    for (CEffectLayer* layer : m_layers)
        if (layer) layer->age = t;
}

void CEffectInstance::SetLayersVisible(uint32_t flag) {
    for (CEffectLayer* layer : m_layers)
        if (layer) layer->visible = flag;
}
