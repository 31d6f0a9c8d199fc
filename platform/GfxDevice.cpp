// State keeping, argument checks and the loss cycle shared by the devices.
#include "platform/GfxDevice.h"

#include "platform/GfxFormatInfo.h"

namespace platform {

// Maps a primitive count to the vertices it consumes, or to the indices for indexed draws.
// Example: a triangle strip of 3 triangles needs 3 + 2 = 5, and a line strip of 4 lines needs 5.
// With zero primitives the point and list types give 0, which every draw method refuses. Strips
// and fans give their fixed 1 or 2 instead. Any unknown type gives 0 and is refused the same way.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t n) {
    switch (type) {
        case PT_POINTLIST:
            return n;
        case PT_LINELIST:
            return 2 * n;
        case PT_LINESTRIP:
            return n + 1;
        case PT_TRIANGLELIST:
            return 3 * n;
        case PT_TRIANGLESTRIP:
        case PT_TRIANGLEFAN:
            return n + 2;
        default:
            return 0;
    }
}

// The tracker made here is shared with every resource this device creates, so
// HeldDefaultPoolResources can count what callers still hold.
CGfxDevice::CGfxDevice(const GfxPresentParameters& params)
    : m_params(params), m_tracker(std::make_shared<CGfxResourceTracker>()) {}

// Every device reference is dropped: first the bound textures, declaration and streams, then the
// targets, back buffer and automatic depth surface.
CGfxDevice::~CGfxDevice() {
    UnbindAll();
    ReleaseSwapSurfaces();
}

// Moves a device reference from the old object to the new one; null on either side is allowed.
// Rebinding the object already in the slot returns at once, so its count is left unchanged.
template <typename T>
void CGfxDevice::Bind(T*& slot, T* object) {
    if (slot == object) return;
    if (object) object->AddDeviceRef();
    if (slot) slot->ReleaseDeviceRef();
    slot = object;
}

// Reset calls this again, so the old swap surfaces are released first and not leaked.
void CGfxDevice::Initialise() {
    ReleaseSwapSurfaces();
    if (m_params.backBufferFormat == FMT_UNKNOWN) m_params.backBufferFormat = FMT_X8R8G8B8;
    // A new surface arrives with its creation reference. This turns it into a device reference,
    // taken before the creation reference is dropped so the surface always has at least one
    // reference.
    auto own = [](CGfxSurface* s) {
        // The device keeps only its own reference; a caller's GetBackBuffer adds one.
        s->AddDeviceRef();
        s->Release();
        return s;
    };
    m_backBuffer =
        own(new CGfxSurface(m_tracker, CGfxSurface::BACK_BUFFER, m_params.backBufferWidth, m_params.backBufferHeight,
                            m_params.backBufferFormat, USAGE_RENDERTARGET, m_params.multiSampleType));
    // Without an automatic depth surface, m_autoDepth stays null, and SetDefaultState binds no
    // depth surface.
    if (m_params.enableAutoDepthStencil)
        m_autoDepth = own(new CGfxSurface(m_tracker, CGfxSurface::DEPTH_STENCIL, m_params.backBufferWidth,
                                          m_params.backBufferHeight, m_params.autoDepthStencilFormat,
                                          USAGE_DEPTHSTENCIL, m_params.multiSampleType));
    // This must follow the surface creation, because it binds m_backBuffer and m_autoDepth as the
    // current targets.
    SetDefaultState();
}

// The render-target and depth slots may hold the back buffer or the automatic depth surface with
// their own device references. Those are unbound first, then the device's ownership references are
// dropped.
void CGfxDevice::ReleaseSwapSurfaces() {
    Bind<CGfxSurface>(m_renderTarget, nullptr);
    Bind<CGfxSurface>(m_depthSurface, nullptr);
    if (m_backBuffer) m_backBuffer->ReleaseDeviceRef();
    if (m_autoDepth) m_autoDepth->ReleaseDeviceRef();
    m_backBuffer = m_autoDepth = nullptr;
}

// Render targets are left bound here; SetDefaultState and ReleaseSwapSurfaces deal with them.
void CGfxDevice::UnbindAll() {
    for (auto& t : m_textures) Bind<CGfxTexture>(t, nullptr);
    Bind<CGfxVertexDeclaration>(m_declaration, nullptr);
    Bind<CGfxVertexBuffer>(m_stream, nullptr);
    Bind<CGfxIndexBuffer>(m_indices, nullptr);
    m_streamOffset = m_streamStride = 0;
}

// Unbinds the resources, value-initialises the whole state to zeros, then sets every default that
// is not zero.
void CGfxDevice::SetDefaultState() {
    UnbindAll();
    GfxState& s = m_state;
    s = GfxState();
    auto& r = s.render;
    // Depth testing starts on only when an automatic depth surface exists to test against.
    r[RS_ZENABLE] = m_params.enableAutoDepthStencil ? ZB_TRUE : ZB_FALSE;
    r[RS_FILLMODE] = FILL_SOLID;
    r[RS_SHADEMODE] = 2;  // Gouraud
    r[RS_ZWRITEENABLE] = 1;
    r[RS_LASTPIXEL] = 1;
    r[RS_SRCBLEND] = BLEND_ONE;
    r[RS_DESTBLEND] = BLEND_ZERO;
    r[RS_CULLMODE] = CULL_CCW;
    r[RS_ZFUNC] = CMP_LESSEQUAL;
    r[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Float states are kept as their bit patterns in the uint32 array, so GetRenderState returns
    // the bits and BitsFloat reads them back.
    r[RS_FOGSTART] = FloatBits(0.0f);
    r[RS_FOGEND] = FloatBits(1.0f);
    r[RS_FOGDENSITY] = FloatBits(1.0f);
    r[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    r[RS_CLIPPING] = 1;
    r[RS_LIGHTING] = 1;
    r[RS_COLORVERTEX] = 1;
    r[RS_LOCALVIEWER] = 1;
    r[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    r[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;
    r[RS_COLORWRITEENABLE] = 0xF;
    r[RS_BLENDOP] = BLENDOP_ADD;
    for (uint32_t i = 0; i < kTextureStageCount; ++i) {
        auto& st = s.stage[i];
        // Only stage 0 modulates the texture with the current colour and takes alpha from the
        // texture. Every later stage starts disabled, and each stage reads the coordinate set of
        // its own number.
        st[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        st[TSS_COLORARG1] = TA_TEXTURE;
        st[TSS_COLORARG2] = TA_CURRENT;
        st[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        st[TSS_ALPHAARG1] = TA_TEXTURE;
        st[TSS_ALPHAARG2] = TA_CURRENT;
        st[TSS_TEXCOORDINDEX] = i;
        st[TSS_COLORARG0] = TA_CURRENT;
        st[TSS_ALPHAARG0] = TA_CURRENT;
        st[TSS_RESULTARG] = TA_CURRENT;
        s.texture[i] = Matrix::Identity();
    }
    for (auto& sm : s.sampler) {
        sm[SAMP_ADDRESSU] = sm[SAMP_ADDRESSV] = sm[SAMP_ADDRESSW] = TADDRESS_WRAP;
        sm[SAMP_MAGFILTER] = sm[SAMP_MINFILTER] = TEXF_POINT;
        sm[SAMP_MIPFILTER] = TEXF_NONE;
        sm[SAMP_MAXANISOTROPY] = 1;
    }
    s.world = s.view = s.projection = Matrix::Identity();
    s.light.diffuse = ColorValue(1, 1, 1, 0);
    s.light.direction = Vec3(0, 0, 1);
    // The default viewport covers the whole back buffer with depth range 0 to 1.
    s.viewport = Viewport{0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    Bind(m_renderTarget, m_backBuffer);
    Bind(m_depthSurface, m_autoDepth);
}

// Returns GFX_OK, GFXERR_DEVICELOST or GFXERR_DEVICENOTRESET, as moved by LoseDevice, AllowReset
// and Reset.
GfxResult CGfxDevice::TestCooperativeLevel() const { return m_coop; }

void CGfxDevice::LoseDevice() { m_coop = GFXERR_DEVICELOST; }

void CGfxDevice::AllowReset() {
    // Only a lost device moves to not reset; from the OK state this does nothing.
    if (m_coop == GFXERR_DEVICELOST) m_coop = GFXERR_DEVICENOTRESET;
}

GfxResult CGfxDevice::Reset(GfxPresentParameters* params) {
    if (!params) return GFXERR_INVALIDCALL;
    // A lost device cannot be reset until AllowReset has run; a device in the OK state can be
    // reset directly.
    if (m_coop == GFXERR_DEVICELOST) return GFXERR_DEVICELOST;
    // The device's own back buffer and depth surface do not count; a caller's reference to them does.
    if (HeldDefaultPoolResources() != 0) {
        m_coop = GFXERR_DEVICENOTRESET;
        return GFXERR_INVALIDCALL;
    }
    // The implementation works on a copy, so on failure neither m_params nor the caller's
    // parameters change.
    GfxPresentParameters wanted = *params;
    GfxResult r = DoReset(wanted);
    if (GfxFailed(r)) {
        m_coop = GFXERR_DEVICENOTRESET;
        return r;
    }
    m_params = wanted;
    // Rebuilds the swap surfaces at the new size and restores every state default; resources held
    // in memory are untouched.
    Initialise();
    *params = m_params;
    m_coop = GFX_OK;
    // A scene open before the reset is treated as ended, so BeginScene is accepted again.
    m_inScene = false;
    return GFX_OK;
}

GfxResult CGfxDevice::Present() {
    // Both the lost and the not-reset states report lost here.
    if (m_coop != GFX_OK) return GFXERR_DEVICELOST;
    if (m_inScene) return GFXERR_INVALIDCALL;
    return DoPresent();
}

GfxResult CGfxDevice::BeginScene() {
    // Scenes do not nest: a second BeginScene, or an EndScene without a matching begin, is
    // refused.
    if (m_inScene) return GFXERR_INVALIDCALL;
    m_inScene = true;
    OnChange(Change::Scene, 1, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::EndScene() {
    if (!m_inScene) return GFXERR_INVALIDCALL;
    m_inScene = false;
    OnChange(Change::Scene, 0, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::Clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                            uint32_t stencil) {
    // Count and rectangles must agree: either 0 and null, which means the whole target, or
    // non-zero and non-null.
    if ((count != 0) != (rects != nullptr)) return GFXERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !m_depthSurface) return GFXERR_INVALIDCALL;
    // Argument checks run before the lost test, so a bad call still fails while lost. A valid call
    // then reports success without clearing.
    if (IsLost()) return GFX_OK;
    return DoClear(count, rects, flags, color, z, stencil);
}

GfxResult CGfxDevice::StretchRect(CGfxSurface* source, const GfxRect* sourceRect, CGfxSurface* dest,
                                  const GfxRect* destRect, uint32_t filter) {
    if (!source || !dest || source->SameAs(dest) || source->GetKind() == CGfxSurface::DEPTH_STENCIL ||
        dest->GetKind() == CGfxSurface::DEPTH_STENCIL || filter > TEXF_LINEAR)
        return GFXERR_INVALIDCALL;
    // A rectangle of the surface, not empty; null is the whole surface.
    auto inside = [](const CGfxSurface* surface, const GfxRect* rect, GfxRect* out) {
        // Widths are widened to 64 bits so the comparisons with the signed edges cannot wrap.
        // Example: on a 640x480 surface, {600,0,700,10} fails because 700 > 640, and {5,5,5,9}
        // fails as empty.
        const auto w = static_cast<int64_t>(surface->GetWidth()), h = static_cast<int64_t>(surface->GetHeight());
        *out = rect ? *rect : GfxRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
        return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom && out->right <= w &&
               out->bottom <= h;
    };
    GfxRect from, to;
    if (!inside(source, sourceRect, &from) || !inside(dest, destRect, &to)) return GFXERR_INVALIDCALL;
    // As with Clear, a checked copy on a lost device succeeds without doing anything.
    if (IsLost()) return GFX_OK;
    return DoStretchRect(source, from, dest, to, filter);
}

// The swap chain and flags are ignored; the ramp is stored whole and reported as a Gamma change.
void CGfxDevice::SetGammaRamp(uint32_t, uint32_t, const GfxGammaRamp& ramp) {
    m_gamma = ramp;
    OnChange(Change::Gamma, 0, 0);
}

GfxResult CGfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                    uint32_t pool, CGfxTexture** texture) {
    if (!texture) return GFXERR_INVALIDCALL;
    *texture = nullptr;
    // The out pointer is nulled first, so every failure leaves it null. The size is limited by the
    // device caps.
    if (width == 0 || height == 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
        return GFXERR_INVALIDCALL;
    if (!IsTextureFormat(format)) return GFXERR_INVALIDCALL;
    // Render targets live only on the device and cannot be restored from memory.
    if ((usage & USAGE_RENDERTARGET) && (pool != POOL_DEFAULT || IsBlockFormat(format))) return GFXERR_INVALIDCALL;
    if (usage & USAGE_DEPTHSTENCIL) return GFXERR_INVALIDCALL;
    uint32_t full = FullMipCount(width, height);
    // A level count of 0, or one larger than the full chain for the size, becomes the full chain.
    if (levels == 0 || levels > full) levels = full;
    *texture = new CGfxTexture(m_tracker, width, height, levels, usage, format, pool);
    return GFX_OK;
}

GfxResult CGfxDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                                uint32_t, bool, CGfxSurface** surface) {
    if (!surface) return GFXERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || !IsDepthFormat(format)) return GFXERR_INVALIDCALL;
    *surface =
        new CGfxSurface(m_tracker, CGfxSurface::DEPTH_STENCIL, width, height, format, USAGE_DEPTHSTENCIL, multiSample);
    return GFX_OK;
}

GfxResult CGfxDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                         CGfxVertexBuffer** buffer) {
    if (!buffer) return GFXERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return GFXERR_INVALIDCALL;
    // With a non-zero FVF, the buffer must hold at least one whole vertex of that layout. The FVF
    // is not stored in the buffer.
    if (fvf != 0 && length < FvfVertexSize(fvf)) return GFXERR_INVALIDCALL;
    *buffer = new CGfxVertexBuffer(m_tracker, length, usage, pool);
    return GFX_OK;
}

GfxResult CGfxDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                        CGfxIndexBuffer** buffer) {
    if (!buffer) return GFXERR_INVALIDCALL;
    *buffer = nullptr;
    // Only 16- and 32-bit index formats are accepted; the format is kept for draws to size their
    // indices.
    if (length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return GFXERR_INVALIDCALL;
    *buffer = new CGfxIndexBuffer(m_tracker, length, usage, format, pool);
    return GFX_OK;
}

GfxResult CGfxDevice::CreateVertexDeclaration(const GfxVertexElement* elements, uint32_t count,
                                              CGfxVertexDeclaration** declaration) {
    if (!declaration) return GFXERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements || count == 0) return GFXERR_INVALIDCALL;
    *declaration = new CGfxVertexDeclaration(std::vector<GfxVertexElement>(elements, elements + count));
    return GFX_OK;
}

GfxResult CGfxDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, CGfxSurface** surface) {
    // There is one swap chain with one back buffer. The caller receives its own reference,
    // separate from the device's.
    if (!surface || swapChain != 0 || index != 0 || !m_backBuffer) return GFXERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return GFX_OK;
}

GfxResult CGfxDevice::GetRenderTarget(uint32_t index, CGfxSurface** surface) {
    if (!surface || index != 0) return GFXERR_INVALIDCALL;
    *surface = m_renderTarget;
    if (!m_renderTarget) return GFXERR_NOTFOUND;
    m_renderTarget->AddRef();
    return GFX_OK;
}

GfxResult CGfxDevice::SetRenderTarget(uint32_t index, CGfxSurface* surface) {
    if (index != 0 || !surface) return GFXERR_INVALIDCALL;
    // Depth surfaces and surfaces made without render-target usage cannot be colour targets.
    // Unlike the depth slot, this one cannot be emptied with null.
    if (!(surface->GetUsage() & USAGE_RENDERTARGET) || surface->GetKind() == CGfxSurface::DEPTH_STENCIL)
        return GFXERR_INVALIDCALL;
    Bind(m_renderTarget, surface);
    // As Direct3D does, a new target resets the viewport to cover it.
    m_state.viewport = Viewport{0, 0, surface->GetWidth(), surface->GetHeight(), 0.0f, 1.0f};
    OnChange(Change::RenderTarget, index, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetDepthStencilSurface(CGfxSurface** surface) {
    if (!surface) return GFXERR_INVALIDCALL;
    *surface = m_depthSurface;
    if (!m_depthSurface) return GFXERR_NOTFOUND;
    m_depthSurface->AddRef();
    return GFX_OK;
}

GfxResult CGfxDevice::SetDepthStencilSurface(CGfxSurface* surface) {
    // Null is allowed and unbinds the depth surface; Clear then refuses Z and stencil flags.
    if (surface && surface->GetKind() != CGfxSurface::DEPTH_STENCIL) return GFXERR_INVALIDCALL;
    Bind(m_depthSurface, surface);
    OnChange(Change::DepthSurface, 0, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= kRenderStateCount) return GFXERR_INVALIDCALL;
    m_state.render[state] = value;
    OnChange(Change::RenderState, state, value);
    return GFX_OK;
}

GfxResult CGfxDevice::GetRenderState(uint32_t state, uint32_t* value) const {
    if (state >= kRenderStateCount || !value) return GFXERR_INVALIDCALL;
    *value = m_state.render[state];
    return GFX_OK;
}

GfxResult CGfxDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kTextureStageCount || type >= kTextureStageStateCount) return GFXERR_INVALIDCALL;
    m_state.stage[stage][type] = value;
    // Stage and type are packed into one word for the notice. Example: stage 1, type 3 becomes
    // 0x10003.
    OnChange(Change::StageState, stage << 16 | type, value);
    return GFX_OK;
}

GfxResult CGfxDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
    if (stage >= kTextureStageCount || type >= kTextureStageStateCount || !value) return GFXERR_INVALIDCALL;
    *value = m_state.stage[stage][type];
    return GFX_OK;
}

GfxResult CGfxDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) return GFXERR_INVALIDCALL;
    m_state.sampler[sampler][type] = value;
    // Packed in the same way as stage states: sampler << 16 | type.
    OnChange(Change::Sampler, sampler << 16 | type, value);
    return GFX_OK;
}

GfxResult CGfxDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
    if (sampler >= kSamplerCount || type >= kSamplerStateCount || !value) return GFXERR_INVALIDCALL;
    *value = m_state.sampler[sampler][type];
    return GFX_OK;
}

GfxResult CGfxDevice::UploadTexture(CGfxTexture* texture, bool* sent) {
    bool went = false;
    // *sent is cleared first, so every early return reports that nothing went.
    if (sent) *sent = false;
    if (!texture) return GFXERR_INVALIDCALL;
    // Unlike the draws, an upload on a lost device reports the loss instead of succeeding
    // silently.
    if (IsLost()) return GFXERR_DEVICELOST;
    const GfxResult result = DoUploadTexture(texture, &went);
    if (sent) *sent = went;
    return result;
}

GfxResult CGfxDevice::SetTexture(uint32_t stage, CGfxTexture* texture) {
    // Textures are indexed by sampler, not by texture stage; null unbinds the stage.
    if (stage >= kSamplerCount) return GFXERR_INVALIDCALL;
    Bind(m_textures[stage], texture);
    OnChange(Change::Texture, stage, texture ? 1 : 0);
    return GFX_OK;
}

// TS_TEXTURE0 + i maps to the texture matrix of stage i, for i below kTextureStageCount. Any other
// unknown value gives null, which both callers refuse.
static Matrix* TransformSlot(GfxState& s, uint32_t state) {
    switch (state) {
        case TS_WORLD:
            return &s.world;
        case TS_VIEW:
            return &s.view;
        case TS_PROJECTION:
            return &s.projection;
        default:
            if (state >= TS_TEXTURE0 && state < TS_TEXTURE0 + kTextureStageCount)
                return &s.texture[state - TS_TEXTURE0];
            return nullptr;
    }
}

GfxResult CGfxDevice::SetTransform(uint32_t state, const Matrix* matrix) {
    Matrix* slot = TransformSlot(m_state, state);
    if (!slot || !matrix) return GFXERR_INVALIDCALL;
    *slot = *matrix;
    OnChange(Change::Transform, state, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetTransform(uint32_t state, Matrix* matrix) const {
    // The cast only lets the getter share TransformSlot; the slot is only read through.
    const Matrix* slot = TransformSlot(const_cast<GfxState&>(m_state), state);
    if (!slot || !matrix) return GFXERR_INVALIDCALL;
    *matrix = *slot;
    return GFX_OK;
}

GfxResult CGfxDevice::SetMaterial(const GfxMaterial* material) {
    if (!material) return GFXERR_INVALIDCALL;
    m_state.material = *material;
    OnChange(Change::Material, 0, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetMaterial(GfxMaterial* material) const {
    if (!material) return GFXERR_INVALIDCALL;
    *material = m_state.material;
    return GFX_OK;
}

GfxResult CGfxDevice::SetLight(uint32_t index, const GfxLight* light) {
    if (index != 0 || !light) return GFXERR_INVALIDCALL;
    m_state.light = *light;
    // SetLight and LightEnable send the same Light kind; enabling passes 1 or 0 as the value,
    // while SetLight passes 0.
    OnChange(Change::Light, index, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetLight(uint32_t index, GfxLight* light) const {
    if (index != 0 || !light) return GFXERR_INVALIDCALL;
    *light = m_state.light;
    return GFX_OK;
}

GfxResult CGfxDevice::LightEnable(uint32_t index, bool enable) {
    if (index != 0) return GFXERR_INVALIDCALL;
    m_state.lightEnabled = enable;
    OnChange(Change::Light, index, enable ? 1 : 0);
    return GFX_OK;
}

GfxResult CGfxDevice::SetViewport(const Viewport* viewport) {
    // A viewport is checked against the bound render target, so it cannot be set while none is
    // bound.
    if (!viewport || !m_renderTarget) return GFXERR_INVALIDCALL;
    // The right and bottom edges are summed in 64 bits so a large x or y cannot wrap. Example:
    // with an 800-wide target, x 700 and width 200 give 900 and are refused. The depth range is
    // not checked.
    if (viewport->width == 0 || viewport->height == 0 ||
        static_cast<uint64_t>(viewport->x) + viewport->width > m_renderTarget->GetWidth() ||
        static_cast<uint64_t>(viewport->y) + viewport->height > m_renderTarget->GetHeight())
        return GFXERR_INVALIDCALL;
    m_state.viewport = *viewport;
    OnChange(Change::Viewport, 0, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetViewport(Viewport* viewport) const {
    if (!viewport) return GFXERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return GFX_OK;
}

GfxResult CGfxDevice::SetFVF(uint32_t fvf) {
    m_state.fvf = fvf;
    // An FVF and a declaration exclude each other: setting an FVF unbinds the declaration.
    Bind<CGfxVertexDeclaration>(m_declaration, nullptr);
    OnChange(Change::Fvf, fvf, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::GetFVF(uint32_t* fvf) const {
    if (!fvf) return GFXERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return GFX_OK;
}

GfxResult CGfxDevice::SetVertexDeclaration(CGfxVertexDeclaration* declaration) {
    Bind(m_declaration, declaration);
    // Only a non-null declaration clears the FVF. Unbinding with null keeps the FVF, which may
    // also be 0; draws then refuse until one of the two is set.
    if (declaration) m_state.fvf = 0;
    OnChange(Change::Declaration, declaration ? 1 : 0, 0);
    return GFX_OK;
}

GfxResult CGfxDevice::SetStreamSource(uint32_t stream, CGfxVertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (stream != 0) return GFXERR_INVALIDCALL;
    // The offset may equal the length; CheckStreamDraw then refuses any draw that reads a vertex.
    if (buffer && offset > buffer->GetLength()) return GFXERR_INVALIDCALL;
    Bind(m_stream, buffer);
    // With no buffer, the stored offset and stride are zeroed, though the notice still carries the
    // values passed in.
    m_streamOffset = buffer ? offset : 0;
    m_streamStride = buffer ? stride : 0;
    OnChange(Change::Stream, offset, stride);
    return GFX_OK;
}

GfxResult CGfxDevice::SetIndices(CGfxIndexBuffer* buffer) {
    Bind(m_indices, buffer);
    OnChange(Change::Indices, buffer ? 1 : 0, 0);
    return GFX_OK;
}

// The largest index of count indices (16 or 32 bits each).
static uint32_t MaxIndex(const uint8_t* indices, uint32_t count, bool wide) {
    // Bytes are assembled little-endian whatever the host order. Example: the 16-bit bytes 0x34,
    // 0x12 read as 0x1234. The top byte is cast before its shift of 24 so the value is not formed
    // as a signed int. A count of 0 gives 0.
    uint32_t most = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v;
        if (wide) {
            v = indices[4 * i] | indices[4 * i + 1] << 8 | indices[4 * i + 2] << 16 |
                static_cast<uint32_t>(indices[4 * i + 3]) << 24;
        } else {
            v = indices[2 * i] | indices[2 * i + 1] << 8;
        }
        if (v > most) most = v;
    }
    return most;
}

GfxResult CGfxDevice::CheckStreamDraw(uint32_t bytesFromOffset) const {
    // A draw from streams needs a bound buffer, a non-zero stride, a layout, and a buffer not
    // locked while the device reads it.
    if (!m_stream || m_streamStride == 0) return GFXERR_INVALIDCALL;
    if (!m_declaration && m_state.fvf == 0) return GFXERR_INVALIDCALL;
    if (m_stream->IsLocked()) return GFXERR_INVALIDCALL;
    // The offset and the byte count are summed in 64 bits, so the end of the read cannot wrap past
    // the buffer length.
    if (static_cast<uint64_t>(m_streamOffset) + bytesFromOffset > m_stream->GetLength()) return GFXERR_INVALIDCALL;
    return GFX_OK;
}

GfxResult CGfxDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    GfxDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.startVertex = startVertex;
    if (call.vertexCount == 0) return GFXERR_INVALIDCALL;
    // Bytes read from the stream offset. Example: 2 triangles of a list are 6 vertices; starting
    // at vertex 10 with stride 32, that is 16 * 32 = 512 bytes. Anything beyond 32 bits is refused
    // before the narrowing cast.
    uint64_t bytes = (static_cast<uint64_t>(startVertex) + call.vertexCount) * m_streamStride;
    if (bytes > 0xFFFFFFFFu || GfxFailed(CheckStreamDraw(static_cast<uint32_t>(bytes)))) return GFXERR_INVALIDCALL;
    // A checked draw on a lost device reports success and draws nothing, so a frame can go on
    // while lost.
    if (IsLost()) return GFX_OK;
    return DoDraw(call);
}

GfxResult CGfxDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                           uint32_t startIndex, uint32_t primitiveCount) {
    GfxDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    // Indexed draws need a bound, unlocked index buffer. A negative base vertex is refused, so the
    // 64-bit sums below never subtract.
    if (call.vertexCount == 0 || !m_indices || m_indices->IsLocked() || baseVertex < 0) return GFXERR_INVALIDCALL;
    call.indexFormat = m_indices->GetFormat();
    uint32_t indexBytes = call.indexFormat == FMT_INDEX32 ? 4 : 2;
    // The indices read, from startIndex on, must lie inside the index buffer.
    if ((static_cast<uint64_t>(startIndex) + call.vertexCount) * indexBytes > m_indices->GetLength())
        return GFXERR_INVALIDCALL;
    uint64_t bytes = (static_cast<uint64_t>(baseVertex) + minIndex + numVertices) * m_streamStride;
    if (bytes > 0xFFFFFFFFu || GfxFailed(CheckStreamDraw(static_cast<uint32_t>(bytes)))) return GFXERR_INVALIDCALL;
    // An index past the vertices would make the device read beyond the buffer.
    {
        // The buffer's data mutex is held while its bytes are scanned.
        std::lock_guard<std::mutex> lock(m_indices->DataMutex());
        uint32_t most = MaxIndex(m_indices->Data() + static_cast<size_t>(startIndex) * indexBytes, call.vertexCount,
                                 indexBytes == 4);
        // The vertices that exist from the stream offset onward. Example: length 1000, offset 40,
        // stride 32 gives 30. An index of 25 with base vertex 5 reaches 30 and is refused.
        uint64_t vertices = (m_stream->GetLength() - m_streamOffset) / m_streamStride;
        if (static_cast<uint64_t>(most) + static_cast<uint64_t>(baseVertex) >= vertices) return GFXERR_INVALIDCALL;
    }
    if (IsLost()) return GFX_OK;
    return DoDraw(call);
}

GfxResult CGfxDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    GfxDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.vertices = vertices;
    call.stride = stride;
    if (call.vertexCount == 0 || !vertices || stride == 0) return GFXERR_INVALIDCALL;
    // A draw from memory checks the pointers, stride and layout, but binds no stream buffer of its
    // own.
    if (!m_declaration && m_state.fvf == 0) return GFXERR_INVALIDCALL;
    // Direct3D unbinds stream 0 after a draw from memory.
    Bind<CGfxVertexBuffer>(m_stream, nullptr);
    // The stream slot is emptied, so a later stream draw fails until SetStreamSource runs again.
    // The index buffer stays bound after this non-indexed draw.
    m_streamOffset = m_streamStride = 0;
    if (IsLost()) return GFX_OK;
    return DoDraw(call);
}

GfxResult CGfxDevice::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                             uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                             const void* vertices, uint32_t stride) {
    GfxDrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = PrimitiveVertexCount(type, primitiveCount);
    call.indexed = true;
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    call.vertices = vertices;
    call.stride = stride;
    call.indices = indices;
    call.indexFormat = indexFormat;
    // numVertices must be non-zero, and the index format must be one of the two sizes used to read
    // the caller's indices.
    if (call.vertexCount == 0 || !vertices || !indices || stride == 0 || numVertices == 0) return GFXERR_INVALIDCALL;
    if (indexFormat != FMT_INDEX16 && indexFormat != FMT_INDEX32) return GFXERR_INVALIDCALL;
    if (!m_declaration && m_state.fvf == 0) return GFXERR_INVALIDCALL;
    // The vertices handed over are minIndex + numVertices long; no index may point past them.
    if (static_cast<uint64_t>(MaxIndex(static_cast<const uint8_t*>(indices), call.vertexCount,
                                       indexFormat == FMT_INDEX32)) >= static_cast<uint64_t>(minIndex) + numVertices)
        return GFXERR_INVALIDCALL;
    Bind<CGfxVertexBuffer>(m_stream, nullptr);
    // Unlike DrawPrimitiveUP, the indexed form also unbinds the index buffer.
    Bind<CGfxIndexBuffer>(m_indices, nullptr);
    m_streamOffset = m_streamStride = 0;
    if (IsLost()) return GFX_OK;
    return DoDraw(call);
}

// The base class compiles nothing and reports success; implementations that build shaders override
// it.
GfxResult CGfxDevice::PrepareEffect(CGfxEffect*, std::string*) { return GFX_OK; }

// The base versions of the pass hooks only send a notice; technique and pass travel as its two
// values.
GfxResult CGfxDevice::BeginEffectPass(CGfxEffect*, uint32_t technique, uint32_t pass) {
    OnChange(Change::Effect, technique, pass);
    return GFX_OK;
}

GfxResult CGfxDevice::CommitEffect(CGfxEffect*) {
    OnChange(Change::EffectCommit, 0, 0);
    return GFX_OK;
}

void CGfxDevice::EndEffectPass(CGfxEffect*) { OnChange(Change::EffectEnd, 0, 0); }

}  // namespace platform
