/*
 * Runs the life and drawing of every effect. CreateEffect and CreateLinkEffect construct instances
 * from block pools and raise the live count. ReleaseEffect takes an instance out of the draw queue
 * (and out of the beam list, for a beam) before destroying it in the pool of its kind. Standing
 * effects belong to no object: they are advanced and released per world. Each frame instances join
 * the queue through QueueForDraw, and then DrawEffects sets the shared blend, lighting,
 * depth-write and cull states, draws one group and restores those states. DrawLayerPrimitives
 * draws nothing until CreateDeviceObjects has made the vertex buffer.
 */
#include "engine/effects/EffectManager.h"

#include <algorithm>
#include <cstring>

#include "engine/effects/EffectResource.h"
#include "engine/render/AnimationResource.h"
#include "engine/render/CameraRegistry.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/GameObject.h"
#include "engine/render/ModelResource.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "engine/resource/Resource.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GfxBuffer.h"
#include "platform/GfxDevice.h"

using namespace platform;

CServiceSlot<CEffectManager> g_pEffectManager{"g_pEffectManager"};

CEffectManager::CEffectManager() {
    // Each pool grows once here, before any effect asks for a block.
    m_particles.Grow();
    m_layers.Grow();
    m_instances.Grow();
    m_links.Grow();
    // Room for 100 queued instances, the same number the instance pool is given.
    m_queue.reserve(100);
}

CEffectManager::~CEffectManager() {
    // The queue is emptied first, so the releases below have no queued entries to scan.
    m_queue.clear();
    ReleaseStandingEffects();
    DeleteDeviceObjects();
}

int CEffectManager::CreateDeviceObjects() {
    // Deleting first lets this run again on a new device without leaking the old buffers; after
    // any failure below, neither buffer is left.
    DeleteDeviceObjects();
    CGfxDevice* device = GetDevice();
    if (!device) return 0;
    if (device->CreateVertexBuffer(kVertexBytes, 0, kFvf, POOL_MANAGED, &m_vertices) != GFX_OK ||
        device->CreateIndexBuffer(kIndexBytes, 0, FMT_INDEX16, POOL_MANAGED, &m_indices) != GFX_OK) {
        DeleteDeviceObjects();
        return 0;
    }
    void* data = nullptr;
    if (m_indices->Lock(0, 0, &data, 0) != GFX_OK || !data) {
        DeleteDeviceObjects();
        return 0;
    }
    std::vector<uint16_t> indices;
    indices.reserve(kQuads * 6);
    // Each quad uses four vertices and two triangles that share the v to v+3 diagonal; for q = 1,
    // v = 4 gives 4,5,7 and 4,7,6. The 1000 quads need 4000 vertices, which matches kVertexBytes /
    // kVertexStride = 96000 / 24, and 3999 still fits in 16 bits.
    for (uint32_t q = 0; q < kQuads; ++q) {
        const uint16_t v = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {v, uint16_t(v + 1), uint16_t(v + 3), v, uint16_t(v + 3), uint16_t(v + 2)})
            indices.push_back(i);
    }
    // 1000 quads x 6 indices x 2 bytes = 12000 bytes, exactly the vector's contents.
    std::memcpy(data, indices.data(), kIndexBytes);
    m_indices->Unlock();
    return 1;
}

void CEffectManager::DeleteDeviceObjects() {
    if (m_vertices) m_vertices->Release();
    if (m_indices) m_indices->Release();
    m_vertices = nullptr;
    m_indices = nullptr;
}

CEffectInstance* CEffectManager::CreateEffect(const Vec3& position, CResource* resource, CGameObject* owner,
                                              int32_t boneIndex, const Matrix& offset, uint32_t group,
                                              int keepOffset) {
    // Null when the pool has no free block; in that case the live count is not raised and the
    // caller keeps the resource reference.
    CEffectInstance* instance = m_instances.Construct(*this);
    if (!instance) return nullptr;
    instance->Init(position, resource, owner ? &owner->world : nullptr, boneIndex, offset, group, keepOffset);
    ++m_live;
    return instance;
}

CEffectInstance* CEffectManager::CreateEffect(CResource* resource, const Vec3& position, const void* world) {
    // Group 0 and no bone; the offset is the identity.
    CEffectInstance* instance = CreateEffect(position, resource, nullptr, -1, Matrix::Identity(), 0, 0);
    if (!instance) return nullptr;
    instance->standingIn = world;
    // The own matrix stays the identity: the layers emit at the position itself.
    m_standing.push_back(instance);
    return instance;
}

void CEffectManager::UpdateStandingEffects(const void* world, float dt, platform::CCrtRandom& random) {
    // Instances of other worlds are kept untouched. Any instance of this world whose Update
    // returns something other than 1 is released and dropped. ReleaseEffect changes only the queue
    // and the beam list, never m_standing, so releasing inside the predicate does not disturb the
    // vector being filtered.
    std::erase_if(m_standing, [&](CEffectInstance* instance) {
        if (instance->standingIn != world || instance->Update(dt, random) == 1) return false;
        ReleaseEffect(instance);
        return true;
    });
}

void CEffectManager::ReleaseStandingEffects(const void* world) {
    std::erase_if(m_standing, [&](CEffectInstance* instance) {
        if (instance->standingIn != world) return false;
        ReleaseEffect(instance);
        return true;
    });
}

void CEffectManager::ReleaseStandingEffects() {
    for (CEffectInstance* instance : m_standing) ReleaseEffect(instance);
    m_standing.clear();
}

void CEffectManager::QueueStandingEffects() {
    for (CEffectInstance* instance : m_standing) QueueForDraw(instance);
}

CLinkEffect* CEffectManager::CreateLinkEffect(IObjectLookup& lookup, int32_t sourceId, int32_t targetId,
                                              CResource* resource, uint32_t group) {
    // The beam joins m_liveLinks before Init, with a zero position and the identity as its offset.
    CLinkEffect* link = m_links.Construct(*this, lookup);
    if (!link) return nullptr;
    m_liveLinks.push_back(link);
    link->Init(Vec3(), resource, nullptr, -1, Matrix::Identity(), group, 0);
    link->alive = 1;
    link->sourceId = sourceId;
    link->targetId = targetId;
    ++m_live;
    return link;
}

void CEffectManager::ReleaseEffect(CEffectInstance* instance) {
    if (!instance) return;
    // An instance released after it was queued must not be drawn this frame.
    std::erase(m_queue, instance);
    // Every kind other than kPlain is treated as a beam and goes back to the beam pool.
    if (instance->GetKind() == CEffectInstance::kPlain) {
        m_instances.Destroy(instance);
    } else {
        std::erase(m_liveLinks, instance);
        m_links.Destroy(static_cast<CLinkEffect*>(instance));
    }
    // ClearCounter may have zeroed the count while instances were still alive, so the count never
    // wraps below zero.
    if (m_live) --m_live;
}

void CEffectManager::ReleaseLinkEffects(const IObjectLookup& lookup) {
    // The list is copied because ReleaseEffect erases from m_liveLinks, which would invalidate a
    // loop over the member itself.
    const std::vector<CLinkEffect*> links = m_liveLinks;
    for (CLinkEffect* link : links)
        if (&link->Lookup() == &lookup) ReleaseEffect(link);
}

size_t CEffectManager::LinkCount(const IObjectLookup& lookup) const {
    // Lookups are matched by address, not by contents.
    return static_cast<size_t>(std::count_if(m_liveLinks.begin(), m_liveLinks.end(),
                                             [&](const CLinkEffect* l) { return &l->Lookup() == &lookup; }));
}

void CEffectManager::SetBlendModes(uint32_t source, uint32_t destination) {
    if (CGfxDevice* device = GetDevice()) {
        SetRenderStateCached(*device, RS_SRCBLEND, source);
        SetRenderStateCached(*device, RS_DESTBLEND, destination);
    }
}

void CEffectManager::DrawEffects(uint32_t group) {
    if (m_queue.empty()) return;
    CGfxDevice* device = GetDevice();
    // When effects are off or there is no device, the queue is still emptied so entries do not
    // build up across frames.
    if (!effectsEnabled || !device) {
        m_queue.clear();
        return;
    }
    CShaderEffect* skin = g_pShaderSet->IsReady() ? g_pShaderSet->SkinEffect() : nullptr;
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(*device, RS_LIGHTING, 0);
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 0);
    SetRenderStateCached(*device, RS_CULLMODE, CULL_NONE);
    if (skin) skin->SetBool("bLightEnable", false);
    // Alpha is the vertex diffuse alpha times the texture alpha.
    SetStageStateCached(*device, 0, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG1, TA_DIFFUSE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG2, TA_TEXTURE);
    // Only instances of the given group draw, but the clear below removes every queued instance,
    // whatever its group.
    for (size_t i = 0; i < m_queue.size(); ++i)
        if (m_queue[i]->group == group) m_queue[i]->Draw();
    m_queue.clear();
    // These values are what the rest of the frame expects; note that alpha argument 1 returns to
    // TA_CURRENT rather than to a diffuse input.
    SetRenderStateCached(*device, RS_LIGHTING, 1);
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 0);
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(*device, RS_CULLMODE, CULL_CCW);
    if (skin) skin->SetBool("bLightEnable", true);
    SetStageStateCached(*device, 0, TSS_ALPHAARG1, TA_CURRENT);
    SetStageStateCached(*device, 0, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG2, TA_TEXTURE);
}

void CEffectManager::DrawLayerPrimitives(uint32_t quad, uint32_t count) {
    CGfxDevice* device = GetDevice();
    if (!device || !m_vertices || count == 0) return;
    device->SetStreamSource(0, m_vertices, 0, kVertexStride);
    SetFvfCached(*device, kFvf);
    // Quad mode: count particles use count x 4 vertices and count x 2 triangles; 10 particles give
    // 40 vertices and 20 triangles. Either way the draw starts at vertex 0 of the shared buffer.
    if (quad) {
        device->SetIndices(m_indices);
        device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, count * 4, 0, count * 2);
        return;
    }
    // The texture lies inside each triangle; clamping keeps it from repeating across the rest.
    SetSamplerStateCached(*device, 0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    SetSamplerStateCached(*device, 0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    SetSamplerStateCached(*device, 0, SAMP_BORDERCOLOR, 0);
    // Outside quad mode, count is a number of triangles.
    device->DrawPrimitive(PT_TRIANGLELIST, 0, count);
    SetSamplerStateCached(*device, 0, SAMP_ADDRESSU, TADDRESS_WRAP);
    SetSamplerStateCached(*device, 0, SAMP_ADDRESSV, TADDRESS_WRAP);
}

const Matrix& CEffectManager::BillboardMatrix(uint32_t kind) {
    // A camera set on the manager wins over the registry; with no camera at all, the manager's
    // identity matrix is returned.
    CCamera* camera = m_camera ? m_camera : g_pCameraRegistry->Get(0);
    return camera ? camera->GetBillboardMatrix(kind) : m_identity;
}

CEffectInstance* CEffectManager::CreateMarkerEffect(CResource* resource, CGameObject* unit) {
    if (!unit) {
        // No instance will take the reference, so it is given back here.
        if (resource) g_pResourceManager->ReleaseResource(resource);
        return nullptr;
    }
    // The marker draws in the unit's kind as its group.
    CEffectInstance* marker = CreateEffect(Vec3(), resource, unit, -1, m_identity, unit->kind, 0);
    if (marker) unit->ExtraEffects().push_back(marker);
    return marker;
}

void CEffectManager::AttachEffectsToUnit(CGameObject* object, int slot, CResource* resource, CEffectInstance** out1,
                                         CEffectInstance** out2) {
    if (!object || (out1 && *out1)) return;
    CModelResource* model = object->GetModel();
    CAnimationResource* animation = model ? model->Animation() : nullptr;
    auto boneOf = [animation](int s) { return animation ? animation->BoneSlotTrack(s) : -1; };
    const bool endless =
        resource && resource->Type() == RES_EFFECT && static_cast<CEffectResource*>(resource)->InfiniteEmission();
    auto attach = [&](int s, CEffectInstance** out) {
        const int32_t bone = boneOf(s);
        CEffectInstance* instance = nullptr;
        // Each attempt raises its own reference first. If the slot has no bone and is not slot 6,
        // that reference is handed straight back.
        if (resource) resource->AddRef();
        // With a bone the instance follows that bone index and has no owner matrix; slot 6 instead
        // follows the object's world matrix.
        if (bone >= 0)
            instance = CreateEffect(Vec3(), resource, nullptr, bone, m_identity, object->kind, 0);
        else if (s == 6)
            instance = CreateEffect(Vec3(), resource, object, -1, m_identity, object->kind, 0);
        else if (resource)
            g_pResourceManager->ReleaseResource(resource);
        if (!instance) return;
        object->ExtraEffects().push_back(instance);
        if (out && endless) *out = instance;
    };
    attach(slot, out1);
    // Slot 1 also attaches slot 2, and slot 3 also attaches slot 4; the second instance goes to
    // out2.
    if (slot == 1 || slot == 3) attach(slot + 1, out2);
}
