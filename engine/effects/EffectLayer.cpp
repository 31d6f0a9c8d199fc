/*
 * Runs one emitter layer. Update emits pooled particles by the layer record's timing, ages them
 * and unlinks the dead from the list headed by m_head, with count as its length. Emit draws each
 * particle's start values from the given generator. At draw time ParticleMatrix, SizeAt and
 * AdvanceColour derive a particle's world matrix, size and colour from its age, and the draw paths
 * either write billboards into the manager's vertex buffer or draw meshes.
 */
#include "engine/effects/EffectLayer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/effects/EffectManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/render/AnimationResource.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/MeshResource.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "engine/resource/TextureResource.h"
#include "platform/CrtRandom.h"
#include "platform/GfxBuffer.h"
#include "platform/GfxDevice.h"

using namespace platform;

namespace {

// A draw n becomes the fraction n / 32767, so a draw of 16383 between 0 and 2 gives about 1.0.
constexpr float kRandScale = 3.051851e-5f;  // 1 / 32767

float RowLength(const Matrix& m) { return std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2)); }

Vec3 Translation(const Matrix& m) { return {m(3, 0), m(3, 1), m(3, 2)}; }

// Separate statements fix the draw order x, y, z; as arguments of a single call that order would
// be unspecified.
Vec3 RandomVec(CCrtRandom& random, const Vec3& a, const Vec3& b) {
    float x = EffectRandom(random, a.x, b.x);
    float y = EffectRandom(random, a.y, b.y);
    float z = EffectRandom(random, a.z, b.z);
    return {x, y, z};
}

bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// 24 bytes: position floats at 0, the colour at 12, u and v at 16.
void WriteVertex(uint8_t* out, const Vec3& p, uint32_t colour, float u, float v) {
    const float xyz[3] = {p.x, p.y, p.z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
    const float uv[2] = {u, v};
    std::memcpy(out + 16, uv, 8);
}

}  // namespace

float EffectRandom(CCrtRandom& random, float a, float b) {
    // Equal bounds return without drawing, so such a range takes no value from the generator.
    if (a == b) return a;
    // The spread is |b - a| from a: a 2, b 1 and a draw of 32767 give about 3.
    return a + static_cast<float>(random.Next()) * kRandScale * std::fabs(b - a);
}

CEffectLayer::CEffectLayer(CEffectManager& manager, EffectLayer& record) : m_manager(&manager), m_record(&record) {
    localSpace = record.localSpace == 1 ? 1 : 0;
    // A billboard without a texture is run as a mesh layer without a mesh: it draws nothing.
    meshKind = record.meshFlag || !record.texture ? 1 : 0;
    // A sheet of one cell, or an fps of 0, draws single triangles instead of animated quads.
    quad = (record.sheetColumns > 1 || record.sheetRows > 1) && record.sheetFps > 0 ? 1 : 0;
}

CEffectLayer::~CEffectLayer() { FreeParticles(); }

void CEffectLayer::FreeParticles() {
    while (m_head) {
        CEffectParticle* next = m_head->next;
        m_manager->ParticlePool().Destroy(m_head);
        m_head = next;
    }
    count = 0;
}

int CEffectLayer::Update(const Vec3& instancePosition, const Matrix& parent, float elapsed, CCrtRandom& random) {
    const EffectLayer& r = *m_record;
    // The only 0: a stopped layer whose last particle has died, which the instance then destroys.
    if (stopped && !m_head) return 0;
    if (!stopped) {
        const float scale = RowLength(parent);
        // emitterRotation is the parent with its scale divided out of the 3x3 and its translation
        // cleared, a pure rotation for a uniformly scaled parent.
        emitterRotation = parent;
        if (scale > 0)
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) emitterRotation(row, col) /= scale;
        emitterRotation(3, 0) = emitterRotation(3, 1) = emitterRotation(3, 2) = 0;
        if (age >= r.startDelay) {
            const float interval = r.emissionInterval;
            if (!firstEmissionDone || (count < kMaxParticles && emissionTimer >= interval)) {
                // An interval of 0 emits one particle per update (up to the cap).
                const double due = interval > 0 ? std::trunc(static_cast<double>(emissionTimer) / interval) : 1.0;
                for (uint32_t i = 0; count < kMaxParticles && (i == 0 || i < due); ++i) {
                    CEffectParticle* p = Emit(instancePosition, parent, scale, random);
                    if (!p) break;
                    // Catch-up particles are aged as if emitted on time: with the numbers above
                    // the second and third get ages 0.25 and 0.15.
                    if (i > 0) p->age = emissionTimer - static_cast<float>(i) * interval;
                    p->next = m_head;
                    m_head = p;
                    ++count;
                }
                firstEmissionDone = 1;
                emissionTimer = 0;
            }
            // With a particle life of 0 the timer never grows, so after the first emission only an
            // interval of 0 emits again.
            if (r.particleLife != 0) emissionTimer += elapsed;
        }
        age += elapsed;
        if (r.emissionDuration != 0 && age >= r.emissionDuration && r.particleLife != 0) stopped = 1;
    }
    CEffectParticle** link = &m_head;
    while (CEffectParticle* p = *link) {
        p->age += elapsed;
        p->frameTime += elapsed;
        // Particles of life 0 live until the layer stops, then all die on the next update that
        // advances their age.
        if (p->age <= r.particleLife || (r.particleLife == 0 && !stopped)) {
            link = &p->next;
        } else {
            *link = p->next;
            m_manager->ParticlePool().Destroy(p);
            --count;
        }
    }
    return 1;
}

CEffectParticle* CEffectLayer::Emit(const Vec3& instancePosition, const Matrix& parent, float s, CCrtRandom& random) {
    EffectLayer& r = *m_record;
    const bool linear = r.orbitMode == 0;
    if (!localSpace) {
        // In world space the record's scaled fields are rewritten from the parent's current scale
        // on every emission, so each new particle takes the owner's present size.
        r.scaledSpawnMin = r.spawnMin * s;
        r.scaledSpawnMax = r.spawnMax * s;
        r.scaledGravity = r.gravity * s;
        r.scaledSizeMin = r.sizeMin * s;
        r.scaledSizeMax = r.sizeMax * s;
        r.scaledSizeGrowth = r.sizeGrowth * s;
        // Orbit mode leaves speed and acceleration unscaled: its speed is the angle rate by which
        // ParticleMatrix turns the start point.
        if (linear) {
            r.scaledSpeedMin = r.speedMin * s;
            r.scaledSpeedMax = r.speedMax * s;
            r.scaledAcceleration = r.acceleration * s;
        }
    }
    CEffectParticle* p = m_manager->ParticlePool().Construct();
    if (!p) return nullptr;
    // Generator draws follow a fixed order: spawn point, speed, direction (linear only), size,
    // start colour, end colour.
    p->start = RandomVec(random, r.scaledSpawnMin, r.scaledSpawnMax) + instancePosition;
    // The parent's translation at birth; a world-space particle stays where it was born when the
    // owner moves.
    p->origin = Translation(parent);
    p->speed = EffectRandom(random, r.scaledSpeedMin, r.scaledSpeedMax);
    Vec3 direction;
    if (linear) direction = RandomVec(random, r.directionMin, r.directionMax);
    if (!localSpace) {
        if (linear) direction = Vec3TransformCoord(direction, emitterRotation);
        p->start = Vec3TransformCoord(p->start, emitterRotation);
    }
    p->birthRotation = emitterRotation;
    direction = Vec3Normalize(direction);
    p->velocity = direction * p->speed;
    p->acceleration = direction * r.scaledAcceleration;
    p->startSize = EffectRandom(random, r.scaledSizeMin, r.scaledSizeMax);
    const Vec4& s0 = r.colours[0];
    const Vec4& s1 = r.colours[1];
    const Vec4& e0 = r.colours[2];
    const Vec4& e1 = r.colours[3];
    p->a = EffectRandom(random, s0.w, s1.w);
    p->r = EffectRandom(random, s0.x, s1.x);
    p->g = EffectRandom(random, s0.y, s1.y);
    p->b = EffectRandom(random, s0.z, s1.z);
    const float endA = EffectRandom(random, e0.w, e1.w);
    const float endR = EffectRandom(random, e0.x, e1.x);
    const float endG = EffectRandom(random, e0.y, e1.y);
    const float endB = EffectRandom(random, e0.z, e1.z);
    if (endA != p->a || endR != p->r || endG != p->g || endB != p->b) {
        // Colour rates are per second over the particle's life, or over one second when the life
        // is 0: alpha from 1 to 0 over a life of 2 gives rateA -0.5.
        const float life = r.particleLife != 0 ? r.particleLife : 1.0f;
        p->rateA = (endA - p->a) / life;
        p->rateR = (endR - p->r) / life;
        p->rateG = (endG - p->g) / life;
        p->rateB = (endB - p->b) / life;
    }
    return p;
}

float CEffectLayer::SizeAt(const CEffectParticle& p, float t) const {
    const EffectLayer& r = *m_record;
    const float rate = r.scaledSizeGrowth, period = r.sizePeriod;
    float growth = 0;
    if (rate != 0 && period != 0) {
        // Growth ping-pongs: even periods grow from startSize and odd ones shrink back. With
        // period 2 and rate 0.5, sizeLoop gives growth 0.5 at t 1 and t 3 and 0 at t 4; without
        // it, growth holds 1.0 from t 2.
        if (t < period || r.sizeLoop) {
            const double k = std::trunc(static_cast<double>(t) / period);
            const float m = std::fmod(t, period);
            growth = std::fmod(k, 2.0) == 0 ? m * rate : (period - m) * rate;
        } else {
            growth = period * rate;
        }
    }
    const float size = p.startSize + growth;
    return size > 0 ? size : 0;
}

Matrix CEffectLayer::ParticleMatrix(const CEffectParticle& p, const Matrix& parent) const {
    const EffectLayer& r = *m_record;
    const float t = p.age;
    const float size = SizeAt(p, t);
    Matrix m = MatrixScaling(size, size, size);
    Matrix spin = IsZero(r.rotationSpeed)
                      ? Matrix::Identity()
                      : MatrixRotationYawPitchRoll(t * r.rotationSpeed.y, t * r.rotationSpeed.x, t * r.rotationSpeed.z);
    // Spin, then birth rotation, then billboard: a world-space mesh or non-billboard keeps the
    // emitter's orientation at its birth.
    if (!localSpace && (meshKind || r.billboard == 0)) spin = spin * p.birthRotation;
    if (r.billboard) spin = spin * m_manager->BillboardMatrix(r.billboard);
    m = m * spin;
    Vec3 at;
    if (r.orbitMode != 0) {
        at = Vec3TransformCoord(p.start, MatrixRotationY(t * p.speed)) * (r.orbitRadiusGrowth * t + 1.0f);
    } else {
        // Position at age t is start + v t + a t^2 / 2; the orbit branch instead turns the start
        // point about Y by t times speed and scales its radius by orbitRadiusGrowth t + 1.
        at = p.start + p.velocity * t + p.acceleration * (0.5f * t * t);
    }
    at += r.scaledGravity * (0.5f * t * t);
    if (!localSpace) {
        at += p.origin;
        m(3, 0) = at.x;
        m(3, 1) = at.y;
        m(3, 2) = at.z;
        return m;
    }
    if (!meshKind && !r.keepUpright && r.billboard) at = Vec3TransformCoord(at, emitterRotation);
    m(3, 0) = at.x;
    m(3, 1) = at.y;
    m(3, 2) = at.z;
    // These take only the parent's scale and translation, not its rotation, so a billboard keeps
    // its billboard facing and an upright mesh stays upright.
    if ((!meshKind && r.billboard) || (meshKind && r.keepUpright)) {
        const float s = RowLength(parent);
        Matrix scaleMove = MatrixScaling(s, s, s);
        scaleMove(3, 0) = parent(3, 0);
        scaleMove(3, 1) = parent(3, 1);
        scaleMove(3, 2) = parent(3, 2);
        return m * scaleMove;
    }
    return m * parent;
}

void CEffectLayer::AdvanceColour(CEffectParticle& p) const {
    const EffectLayer& r = *m_record;
    // frameTime holds the time since the particle was last drawn and the draw resets it, so
    // colours advance only while the layer is drawn.
    const float dt = p.frameTime;
    p.r += dt * p.rateR;
    p.g += dt * p.rateG;
    p.b += dt * p.rateB;
    p.a += dt * p.rateA;
    // Outside animated meshes the fades decide alpha. Before fadeInEnd, and while below peakAlpha,
    // it changes by fadeInRate; after fadeOutStart (finite life only) it changes by fadeOutRate;
    // otherwise it is set to peakAlpha, overriding the colour rate.
    if (!(meshKind && r.animation)) {
        if (p.age < r.fadeInEnd && p.a < r.peakAlpha)
            p.a += r.fadeInRate * dt;
        else if (p.age > r.fadeOutStart && r.particleLife != 0)
            p.a += r.fadeOutRate * dt;
        else
            p.a = r.peakAlpha;
    }
    if (!(p.a > 0)) p.a = 0;
    if (p.a > 1) p.a = 1;
}

uint32_t CEffectLayer::PrimitiveCount() const {
    if (!meshKind) return quad ? count * 2 : count;
    auto* mesh = static_cast<CMeshResource*>(m_record->mesh);
    return mesh ? count * mesh->TotalPrimitives() : 0;
}

void CEffectLayer::Draw(const Matrix& parent) {
    if (meshKind)
        DrawMeshes(parent);
    else
        DrawBillboards(parent);
}

void CEffectLayer::DrawBillboards(const Matrix& parent) {
    CGfxDevice* device = GetDevice();
    CGfxVertexBuffer* buffer = m_manager->VertexBuffer();
    if (!device || !buffer) return;
    const EffectLayer& r = *m_record;
    m_manager->SetBlendModes(r.sourceBlend, r.destBlend);
    const Matrix identity = Matrix::Identity();
    device->SetTransform(TS_WORLD, &identity);
    if (!m_head) return;
    const uint32_t perParticle = quad ? 4 : 3;
    void* data = nullptr;
    if (buffer->Lock(0, count * perParticle * CEffectManager::kVertexStride, &data, 0) != GFX_OK || !data) return;
    auto* out = static_cast<uint8_t*>(data);
    const uint32_t columns = r.sheetColumns ? r.sheetColumns : 1;
    const uint32_t rows = r.sheetRows ? r.sheetRows : 1;
    uint32_t written = 0;
    for (CEffectParticle* p = m_head; p && written < count; p = p->next, ++written) {
        AdvanceColour(*p);
        const Matrix m = ParticleMatrix(*p, parent);
        p->current = Vec3(m(3, 0), m(3, 1), m(3, 2));
        const uint32_t colour = ArgbFromColor(ColorValue(p->r, p->g, p->b, p->a));
        if (quad) {
            p->sheetTime += p->frameTime;
            const uint32_t last = columns * rows - 1;
            // Example: a 4 x 2 sheet at 10 fps with sheetTime 0.35 gives frame 3, u 0.75, v 0;
            // frame 5 would give u 0.25, v 0.5.
            double frame = std::trunc(static_cast<double>(p->sheetTime) * r.sheetFps);
            if (frame > last) {
                // Past the last frame a sheetLoop of 1 restarts at frame 0; any other value holds
                // the last frame.
                if (r.sheetLoop == 1) {
                    p->sheetTime = 0;
                    frame = 0;
                } else {
                    frame = last;
                }
            }
            p->sheetFrame = static_cast<float>(frame);
            const uint32_t f = static_cast<uint32_t>(frame);
            const float u = static_cast<float>(f % columns) / columns, v = static_cast<float>(f / columns) / rows;
            const float du = 1.0f / columns, dv = 1.0f / rows;
            const float uv[4][2] = {{u, v}, {u + du, v}, {u, v + dv}, {u + du, v + dv}};
            for (int k = 0; k < 4; ++k, out += CEffectManager::kVertexStride)
                WriteVertex(out, Vec3TransformCoord(r.corners[k], m), colour, uv[k][0], uv[k][1]);
        } else {
            // With uv legs of 2 the triangle's texture space covers the whole unit square in its
            // right-angled corner.
            const float uv[3][2] = {{0, 0}, {2.0f, 0}, {0, 2.0f}};
            for (int k = 0; k < 3; ++k, out += CEffectManager::kVertexStride)
                WriteVertex(out, Vec3TransformCoord(r.corners[k], m), colour, uv[k][0], uv[k][1]);
        }
        // Resetting after drawing makes the next draw advance colour and sheet time only by the
        // time since this one.
        p->frameTime = 0;
    }
    buffer->Unlock();
    auto* texture = static_cast<CTextureResource*>(r.texture);
    device->SetTexture(0, texture ? texture->Texture() : nullptr);
    SetCullMode(*device, r.twoSided != 0);
    m_manager->DrawLayerPrimitives(quad, written);
}

void CEffectLayer::DrawMeshes(const Matrix& parent) {
    const EffectLayer& r = *m_record;
    auto* mesh = static_cast<CMeshResource*>(r.mesh);
    CGfxDevice* device = GetDevice();
    // A mesh layer made only because the texture is missing has meshFlag 0 and returns here.
    if (!mesh || !device || r.meshFlag == 0) return;
    auto* animation = static_cast<CAnimationResource*>(r.animation);
    // Depth writes go on and blending off while the meshes draw; after the loop blending, depth
    // writes and the alpha stage are set to the states billboard layers use.
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 0);
    const bool skin = animation && g_pShaderSet->IsReady();
    std::vector<Matrix>& palette = m_manager->Palette();
    if (animation) palette.assign(animation->TrackCount(), Matrix::Identity());
    for (CEffectParticle* p = m_head; p; p = p->next) {
        AdvanceColour(*p);
        const Matrix m = ParticleMatrix(*p, parent);
        device->SetTransform(TS_WORLD, &m);
        if (skin) g_pShaderSet->SkinEffect()->SetMatrix("mWorld", m);
        float at = p->age;
        if (!animation) {
            if (p->a < 1.0f) mesh->SetAlpha(static_cast<int32_t>(p->a * 255.0f));
            for (uint32_t i = 0; i < mesh->PartCount(); ++i) mesh->DrawPart(i, nullptr, nullptr, 0);
        } else {
            animation->GetTrackMatrix(palette.data(), at, 0);
            for (uint32_t i = 0; i < mesh->PartCount(); ++i)
                mesh->DrawPart(i, &at, palette.data(), static_cast<uint32_t>(palette.size()));
        }
        p->frameTime = 0;
    }
    SetRenderStateCached(*device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(*device, RS_ZWRITEENABLE, 0);
    SetStageStateCached(*device, 0, TSS_ALPHAOP, TOP_MODULATE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG1, TA_DIFFUSE);
    SetStageStateCached(*device, 0, TSS_ALPHAARG2, TA_TEXTURE);
}
