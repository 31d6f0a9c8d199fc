/*
 * Draws a textured beam between two scene objects from the first layer of an effect resource.
 * Update finds both ends, waits out the layer's start delay and re-aims a horizontal facing. Draw
 * then writes two crossed quads from the source's bounds centre to the target's, with texture rows
 * stepped by the sprite sheet. Both methods look the ends up by id on every call. Draw shows
 * nothing until Update has set `started`, and Update marks the beam dead once either end is
 * missing.
 */
#include "engine/effects/LinkEffect.h"

#include <cmath>
#include <cstring>

#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/effects/ObjectLookup.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/SceneObject.h"
#include "engine/resource/TextureResource.h"
#include "platform/GfxBuffer.h"
#include "platform/GfxDevice.h"

using namespace platform;

// A beam counts as running from creation; only a missing end or Stop clears `alive`.
CLinkEffect::CLinkEffect(CEffectManager& manager, IObjectLookup& lookup) : CEffectInstance(manager), m_lookup(lookup) {
    alive = 1;
}

// A negative id means no object and never reaches the lookup.
CSceneObject* CLinkEffect::Find(int32_t id) const { return id >= 0 ? m_lookup.FindObject(id) : nullptr; }

// Both ends are looked up even when the first one fails, so each out pointer is always written.
bool CLinkEffect::Ends(CSceneObject** source, CSceneObject** target) const {
    *source = Find(sourceId);
    *target = Find(targetId);
    return *source && *target;
}

int CLinkEffect::Update(float dt, platform::CCrtRandom&) {
    CSceneObject *source = nullptr, *target = nullptr;
    // A lost end ends the beam for good: `alive` is never set back to 1 here.
    if (!Ends(&source, &target)) {
        alive = 0;
        return 0;
    }
    // Without a layer, no time is counted and the beam never starts.
    if (!m_resource || m_resource->Layers().empty()) return static_cast<int>(alive);
    elapsed += dt;
    reaimTimer += dt;
    // Before the start, `elapsed` measures the start delay. Once past it, `elapsed` restarts at 0
    // and from then on times the sprite sheet.
    if (!started && elapsed > m_resource->Layers()[0]->startDelay) {
        elapsed = 0;
        started = 1;
    }
    // A facing with no horizontal part, such as the initial one, is aimed at once rather than
    // after the timer.
    const bool unaimed = facing.x == 0 && facing.z == 0;
    if (reaimTimer > kReaimSeconds || unaimed) {
        // The height difference is dropped so the facing stays level and `across` stays
        // horizontal.
        Vec3 d = target->position - source->position;
        d.y = 0;
        facing = Vec3Normalize(d);
        reaimTimer = 0;
        ++reaims;
    }
    return static_cast<int>(alive);
}

void CLinkEffect::Draw() {
    CSceneObject *source = nullptr, *target = nullptr;
    CGfxDevice* device = GetDevice();
    CGfxVertexBuffer* buffer = m_manager->VertexBuffer();
    if (!started || !m_resource || m_resource->Layers().empty() || !device || !buffer || !Ends(&source, &target))
        return;
    const EffectLayer& r = *m_resource->Layers()[0];
    m_manager->SetBlendModes(r.sourceBlend, r.destBlend);
    const Matrix identity = Matrix::Identity();
    // The vertices are written in world space, so the world transform must be identity.
    device->SetTransform(TS_WORLD, &identity);
    // A sheet with 0 rows is treated as 1 row so the division below is defined.
    const uint32_t rows = r.sheetRows ? r.sheetRows : 1;
    double frame = std::trunc(static_cast<double>(elapsed) * r.sheetFps);
    // Example: 4 rows at 8 fps and elapsed 0.6 gives frame 4, past the last row (3), so the
    // animation restarts. At 0.3 it gives frame 2, so v runs from 0.5 to 0.75.
    if (frame > rows - 1) {
        elapsed = 0;
        frame = 0;
    }
    sheetFrame = static_cast<int32_t>(frame);
    void* data = nullptr;
    // The 8 vertices are 2 quads of 4. Position takes bytes 0–11, the packed colour 12–15 and the
    // UV 16–23 of each stride.
    if (buffer->Lock(0, 8 * CEffectManager::kVertexStride, &data, 0) != GFX_OK || !data) return;
    const Vec3 ends[2] = {source->bounds.center, target->bounds.center};
    // `across` is `facing` turned a quarter turn about the vertical axis.
    const Vec3 up(0, 1, 0), across(-facing.z, 0, facing.x);
    // Every vertex takes the layer's start-min colour.
    const uint32_t colour = ArgbFromColor(ColorValue(r.colours[0].x, r.colours[0].y, r.colours[0].z, r.colours[0].w));
    const float v0 = static_cast<float>(sheetFrame) / rows, v1 = static_cast<float>(sheetFrame + 1) / rows;
    auto* out = static_cast<uint8_t*>(data);
    for (int q = 0; q < 2; ++q) {
        for (int k = 0; k < 4; ++k, out += CEffectManager::kVertexStride) {
            const Vec3& c = r.corners[k];
            // The corners give the beam's cross-section; its length is the distance between the ends.
            const float height = q == 0 ? c.y : c.z, width = q == 0 ? c.z : c.y;
            // Even k sits at the source and odd k at the target, so u runs 0 to 1 along the beam.
            // k 0 and 1 take the frame's top v and k 2 and 3 its bottom v.
            const Vec3 p = ends[k & 1] + up * height + across * width;
            const float xyz[3] = {p.x, p.y, p.z};
            const float uv[2] = {static_cast<float>(k & 1), k < 2 ? v0 : v1};
            std::memcpy(out, xyz, 12);
            std::memcpy(out + 12, &colour, 4);
            std::memcpy(out + 16, uv, 8);
        }
    }
    buffer->Unlock();
    auto* texture = static_cast<CTextureResource*>(r.texture);
    device->SetTexture(0, texture ? texture->Texture() : nullptr);
    // Culling is off so both faces of each quad show.
    SetRenderStateCached(*device, RS_CULLMODE, CULL_NONE);
    m_manager->DrawLayerPrimitives(1, 2);
}
