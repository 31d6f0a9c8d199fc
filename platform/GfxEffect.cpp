// Effect files, little-endian, strings as u32 length + bytes:
//   u32 magic "QFX1", u32 version (1)
//   u32 parameter count, each: string name, u32 type (GfxEffectParameterType), u32 elements (1..256)
//   u32 shader count, each: u32 stage (0 vertex, 1 fragment), string GLSL source
//   u32 technique count (at least 1), each: string name, u32 pass count (at least 1), each pass:
//       string name, u32 vertex shader index, u32 fragment shader index,
//       u32 render-state count, each: u32 state, u32 value
// Bytes after the last technique are ignored: data files of the game may end
// in their 16-byte digest.
#include "platform/GfxEffect.h"

#include <cstring>

#include "platform/File.h"
#include "platform/GfxDevice.h"

namespace platform {

namespace {

// Upper bounds for every count, array size, name length and source length read from a file. A
// value above its bound fails the parse before anything is sized by it, so each loop and
// allocation driven by the file stays within fixed limits. kMaxSource is 1 MiB.
constexpr uint32_t kMaxCount = 1024;
constexpr uint32_t kMaxElements = 256;
constexpr uint32_t kMaxName = 256;
constexpr uint32_t kMaxSource = 1u << 20;

// Reads little-endian values in order from a byte range. m_pos only moves by amounts already
// checked against the remaining bytes, so it never passes m_size and m_size - m_pos cannot wrap.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Builds the value low byte first, so bytes 01 02 03 04 give 0x04030201. The top byte is
    // widened before its shift so that a byte of 0x80 or more is not shifted into the sign of an
    // int. When fewer than four bytes remain, it fails without moving.
    bool U32(uint32_t* v) {
        if (m_size - m_pos < 4) return m_ok = false;
        const uint8_t* p = m_data + m_pos;
        *v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    // Reads a u32 length, then that many bytes. It fails when the length exceeds limit or the
    // bytes left. assign takes an explicit count, so embedded zero bytes are kept.
    bool String(std::string* s, uint32_t limit) {
        uint32_t n = 0;
        if (!U32(&n) || n > limit || m_size - m_pos < n) return m_ok = false;
        s->assign(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Floats stored per element of a parameter: 4 for a vector, 16 for a matrix, 1 for float, bool and
// int. A texture stores none because it is held as a pointer.
uint32_t FloatsPerElement(uint32_t type) {
    switch (type) {
        case EPT_VECTOR:
            return 4;
        case EPT_MATRIX:
            return 16;
        case EPT_TEXTURE:
            return 0;
        default:
            return 1;
    }
}

}  // namespace

// Fills a local description and moves it into out only after the whole file has parsed, so out is
// left untouched on any failure. Sections are read in file order: parameters, shaders, techniques.
GfxResult ParseEffect(const uint8_t* data, size_t size, GfxEffectDescription* out) {
    if (!data || !out) return GFXERR_INVALIDCALL;
    CReader r(data, size);
    GfxEffectDescription d;
    uint32_t magic = 0, version = 0, count = 0;
    if (!r.U32(&magic) || magic != kEffectMagic || !r.U32(&version) || version != kEffectVersion)
        return GFXERR_INVALIDDATA;
    if (!r.U32(&count) || count > kMaxCount) return GFXERR_INVALIDDATA;
    for (uint32_t i = 0; i < count; ++i) {
        GfxEffectParameter p;
        if (!r.String(&p.name, kMaxName) || !r.U32(&p.type) || !r.U32(&p.elements)) return GFXERR_INVALIDDATA;
        // The type must lie in EPT_FLOAT..EPT_TEXTURE and the element count in 1..256. A texture
        // parameter must be a single element.
        if (p.type < EPT_FLOAT || p.type > EPT_TEXTURE || p.elements == 0 || p.elements > kMaxElements)
            return GFXERR_INVALIDDATA;
        if (p.type == EPT_TEXTURE && p.elements != 1) return GFXERR_INVALIDDATA;
        // Names must be unique because setters and the device's uniform lookup go by name and Find
        // returns the first match. The check is a linear scan over the parameters read so far.
        for (const auto& other : d.parameters)
            if (other.name == p.name) return GFXERR_INVALIDDATA;
        // The value store is zero-filled to its full size here, so setters only ever copy into it.
        // For example, a 3-element matrix array gets 48 floats and a texture gets none.
        p.values.assign(static_cast<size_t>(FloatsPerElement(p.type)) * p.elements, 0.0f);
        d.parameters.push_back(std::move(p));
    }
    if (!r.U32(&count) || count > kMaxCount) return GFXERR_INVALIDDATA;
    for (uint32_t i = 0; i < count; ++i) {
        GfxEffectShader s;
        // Only stage 0 or 1 is accepted. The source is kept verbatim and compiled later by the
        // device.
        if (!r.U32(&s.stage) || s.stage > 1 || !r.String(&s.source, kMaxSource)) return GFXERR_INVALIDDATA;
        d.shaders.push_back(std::move(s));
    }
    // At least one technique is required: the effect starts on technique 0, and
    // GetCurrentTechnique and Begin index it without a check.
    if (!r.U32(&count) || count == 0 || count > kMaxCount) return GFXERR_INVALIDDATA;
    for (uint32_t i = 0; i < count; ++i) {
        GfxEffectTechnique t;
        uint32_t passes = 0;
        if (!r.String(&t.name, kMaxName) || !r.U32(&passes) || passes == 0 || passes > kMaxCount)
            return GFXERR_INVALIDDATA;
        for (uint32_t k = 0; k < passes; ++k) {
            GfxEffectPass p;
            uint32_t states = 0;
            if (!r.String(&p.name, kMaxName) || !r.U32(&p.vertexShader) || !r.U32(&p.fragmentShader) ||
                !r.U32(&states) || states > kMaxCount)
                return GFXERR_INVALIDDATA;
            // The shader table is complete by this point. The vertex slot must name a stage-0
            // shader and the fragment slot a stage-1 shader, so the device can link each pass
            // without further checks.
            if (p.vertexShader >= d.shaders.size() || d.shaders[p.vertexShader].stage != 0 ||
                p.fragmentShader >= d.shaders.size() || d.shaders[p.fragmentShader].stage != 1)
                return GFXERR_INVALIDDATA;
            for (uint32_t s = 0; s < states; ++s) {
                uint32_t state = 0, value = 0;
                // Only the state number is bounded; values pass unchecked to the device when the
                // pass begins. Duplicate states are kept and applied in file order.
                if (!r.U32(&state) || !r.U32(&value) || state >= kRenderStateCount) return GFXERR_INVALIDDATA;
                p.renderStates.emplace_back(state, value);
            }
            t.passes.push_back(std::move(p));
        }
        d.techniques.push_back(std::move(t));
    }
    *out = std::move(d);
    return GFX_OK;
}

// The effect has no default-pool storage. It keeps device as a plain pointer and owns the parsed
// description.
CGfxEffect::CGfxEffect(CGfxDevice* device, GfxEffectDescription description)
    : CGfxResource(nullptr, POOL_MANAGED, 0), m_device(device), m_description(std::move(description)) {}

// Drops the device reference that SetTexture took for each texture still held.
CGfxEffect::~CGfxEffect() {
    for (auto& p : m_description.parameters)
        if (p.texture) p.texture->ReleaseDeviceRef();
}

GfxEffectParameter* CGfxEffect::Find(std::string_view name) {
    for (auto& p : m_description.parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Reuses the non-const lookup; the const_cast only shares that body, and the result is handed back
// as const.
const GfxEffectParameter* CGfxEffect::Find(std::string_view name) const {
    return const_cast<CGfxEffect*>(this)->Find(name);
}

// Uses an exact, case-sensitive match, and the first technique with that name wins. An unknown
// name leaves the current technique unchanged.
GfxResult CGfxEffect::SetTechnique(std::string_view name) {
    for (uint32_t i = 0; i < m_description.techniques.size(); ++i) {
        if (m_description.techniques[i].name == name) {
            m_technique = i;
            return GFX_OK;
        }
    }
    return GFXERR_INVALIDCALL;
}

// Safe to index because ParseEffect rejects files without a technique and SetTechnique only stores
// indices it found.
const std::string& CGfxEffect::GetCurrentTechnique() const { return m_description.techniques[m_technique].name; }

// Common path for every numeric setter. It looks up the parameter, checks the type, and copies
// count floats over the start of the store. A shorter write leaves the rest as it was, so writing
// 2 floats into a 4-element float array changes only the first two.
GfxResult CGfxEffect::SetFloats(std::string_view name, uint32_t type, const float* values, size_t count) {
    GfxEffectParameter* p = Find(name);
    if (!p) return GFXERR_INVALIDCALL;
    // A float may go into a float, bool or int parameter; other types must match.
    bool scalar = type == EPT_FLOAT && (p->type == EPT_FLOAT || p->type == EPT_BOOL || p->type == EPT_INT);
    if (p->type != type && !scalar) return GFXERR_INVALIDCALL;
    // The store holds the parameter's full size. A 2-element vector array has 8 floats, so passing
    // 3 vectors (12 floats) fails here.
    if (count > p->values.size()) return GFXERR_INVALIDCALL;
    std::memcpy(p->values.data(), values, count * sizeof(float));
    return GFX_OK;
}

// SetBool and SetInt also come through here, so they reach float, bool and int parameters alike.
// Bools become 1.0 or 0.0, and ints are stored as floats until the device converts them back.
GfxResult CGfxEffect::SetFloat(std::string_view name, float value) { return SetFloats(name, EPT_FLOAT, &value, 1); }
GfxResult CGfxEffect::SetBool(std::string_view name, bool value) { return SetFloat(name, value ? 1.0f : 0.0f); }
GfxResult CGfxEffect::SetInt(std::string_view name, int32_t value) { return SetFloat(name, static_cast<float>(value)); }
GfxResult CGfxEffect::SetVector(std::string_view name, const Vec4& value) {
    const float v[4] = {value.x, value.y, value.z, value.w};
    return SetFloats(name, EPT_VECTOR, v, 4);
}
// The parameter's own type is passed on, so the type check always passes and only the store size
// limits the write. Texture parameters are refused because they have no floats.
GfxResult CGfxEffect::SetFloatArray(std::string_view name, const float* values, uint32_t count) {
    const GfxEffectParameter* p = Find(name);
    if (!p || !values || p->type == EPT_TEXTURE) return GFXERR_INVALIDCALL;
    return SetFloats(name, p->type, values, count);
}

GfxResult CGfxEffect::SetVectorArray(std::string_view name, const Vec4* values, uint32_t count) {
    if (!values || count == 0) return GFXERR_INVALIDCALL;
    std::vector<float> flat;
    // Each vector becomes 4 floats in x, y, z, w order, matching the layout of a vector
    // parameter's store.
    for (uint32_t i = 0; i < count; ++i) flat.insert(flat.end(), {values[i].x, values[i].y, values[i].z, values[i].w});
    return SetFloats(name, EPT_VECTOR, flat.data(), flat.size());
}

GfxResult CGfxEffect::SetMatrix(std::string_view name, const Matrix& value) {
    // The 16 floats are copied in the memory order of value.m, untransposed.
    return SetFloats(name, EPT_MATRIX, &value.m[0][0], 16);
}
GfxResult CGfxEffect::SetMatrixArray(std::string_view name, const Matrix* values, uint32_t count) {
    if (!values || count == 0) return GFXERR_INVALIDCALL;
    std::vector<float> flat(static_cast<size_t>(count) * 16);
    // Each matrix goes in as 16 contiguous floats starting at i * 16; the third matrix lands at
    // floats 32..47.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(&flat[i * 16], &values[i].m[0][0], 16 * sizeof(float));
    return SetFloats(name, EPT_MATRIX, flat.data(), flat.size());
}

// The new texture's reference is taken before the old one is dropped. Re-setting the texture a
// parameter already holds therefore never lets its count reach zero in between. Passing null
// clears the parameter.
GfxResult CGfxEffect::SetTexture(std::string_view name, CGfxTexture* texture) {
    GfxEffectParameter* p = Find(name);
    if (!p || p->type != EPT_TEXTURE) return GFXERR_INVALIDCALL;
    if (texture) texture->AddDeviceRef();
    if (p->texture) p->texture->ReleaseDeviceRef();
    p->texture = texture;
    return GFX_OK;
}

// The flags are ignored. Begin only marks the effect as started; nothing reaches the device until
// BeginPass.
GfxResult CGfxEffect::Begin(uint32_t* passes, uint32_t) {
    if (m_begun) return GFXERR_INVALIDCALL;
    m_begun = true;
    if (passes) *passes = static_cast<uint32_t>(m_description.techniques[m_technique].passes.size());
    return GFX_OK;
}

// The pass's render states go to the device in file order, then the device binds the pass's
// program. m_pass and m_inPass change only if that bind succeeds.
GfxResult CGfxEffect::BeginPass(uint32_t pass) {
    if (!m_begun || m_inPass || pass >= m_description.techniques[m_technique].passes.size()) return GFXERR_INVALIDCALL;
    const GfxEffectPass& p = m_description.techniques[m_technique].passes[pass];
    for (const auto& [state, value] : p.renderStates) m_device->SetRenderState(state, value);
    GfxResult r = m_device->BeginEffectPass(this, m_technique, pass);
    if (GfxFailed(r)) return r;
    m_pass = pass;
    m_inPass = true;
    return GFX_OK;
}

// Only valid inside a pass, where the device has this effect's program bound.
GfxResult CGfxEffect::CommitChanges() {
    if (!m_inPass) return GFXERR_INVALIDCALL;
    return m_device->CommitEffect(this);
}

// m_inPass is cleared before the device is told, so the pass counts as ended whatever the device
// does.
GfxResult CGfxEffect::EndPass() {
    if (!m_inPass) return GFXERR_INVALIDCALL;
    m_inPass = false;
    m_device->EndEffectPass(this);
    return GFX_OK;
}

// An open pass must be ended first, which keeps Begin and End paired around whole passes.
GfxResult CGfxEffect::End() {
    if (!m_begun || m_inPass) return GFXERR_INVALIDCALL;
    m_begun = false;
    return GFX_OK;
}

GfxResult CreateEffect(CGfxDevice* device, const void* data, size_t size, CGfxEffect** effect, std::string* errors) {
    if (!effect) return GFXERR_INVALIDCALL;
    *effect = nullptr;
    // *effect was nulled just above, so every failure from here on leaves the caller holding null.
    if (!device || !data) return GFXERR_INVALIDCALL;
    GfxEffectDescription description;
    GfxResult r = ParseEffect(static_cast<const uint8_t*>(data), size, &description);
    if (GfxFailed(r)) {
        // Every parse failure gets this one message; which check failed is not kept.
        if (errors) *errors = "not an effect file of version 1, or damaged";
        return r;
    }
    auto* e = new CGfxEffect(device, std::move(description));
    // The device compiles and links the shaders, and errors may then carry the compiler's text. On
    // failure the new effect is released instead of being handed out.
    r = device->PrepareEffect(e, errors);
    if (GfxFailed(r)) {
        e->Release();
        return r;
    }
    *effect = e;
    return GFX_OK;
}

GfxResult CreateEffectFromFile(CGfxDevice* device, std::string_view gamePath, CGfxEffect** effect,
                               std::string* errors) {
    // Nulled here as well, because a read failure returns before CreateEffect would do it.
    if (effect) *effect = nullptr;
    std::vector<uint8_t> bytes;
    // The whole file is read into memory and parsed from there; the vector frees the bytes on
    // return.
    if (!ReadWholeFile(gamePath, bytes)) {
        if (errors) *errors = "cannot read the file";
        return GFXERR_NOTFOUND;
    }
    return CreateEffect(device, bytes.data(), bytes.size(), effect, errors);
}

}  // namespace platform
