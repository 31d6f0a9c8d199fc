/*
 * Manages the device objects of a texture that is drawn into. Create builds the colour texture,
 * its level-0 surface and a depth surface, and any failure goes through Fail, which unloads
 * whatever was already made. BeginRender saves the device's current colour and depth targets in
 * m_savedColor and m_savedDepth before switching to this target, and EndRender sets them back and
 * releases them. Unload ends any render in progress before it releases the surfaces and the base
 * texture.
 */
#include "engine/resource/RenderTargetTexture.h"

#include "engine/core/ErrorReport.h"

using namespace platform;

CRenderTargetTexture::~CRenderTargetTexture() { CRenderTargetTexture::Unload(); }

int CRenderTargetTexture::Create(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t depthFormat,
                                 uint32_t multiSample, uint32_t multiSampleQuality) {
    // Unloading first means that a second Create, for example at a new size, releases the previous
    // texture and surfaces before new ones are made.
    Unload();
    if (!m_device) {
        ErrorReport().SetError(ERR_DEVICE_CALL, "No render device for a render target");
        return 0;
    }
    CGfxTexture* texture = nullptr;
    GfxResult r = m_device->CreateTexture(width, height, 1, USAGE_RENDERTARGET, colorFormat, POOL_DEFAULT, &texture);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    // The texture goes to the base through SetTexture, and the next call reads it back as
    // m_texture.
    SetTexture(texture);
    r = m_texture->GetSurfaceLevel(0, &m_colorSurface);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    r = m_device->CreateDepthStencilSurface(width, height, depthFormat, multiSample, multiSampleQuality, false,
                                            &m_depthSurface);
    if (GfxFailed(r)) return Fail(__LINE__, r);
    SetState(1);
    return 1;
}

int CRenderTargetTexture::Fail(int line, GfxResult result) {
    // Nothing half-made is kept: a target without its depth surface cannot be drawn into.
    Unload();
    ErrorReport().SetDxError(ERR_DEVICE_CALL, "RenderTargetTexture", line, result);
    return 0;
}

int CRenderTargetTexture::BeginRender(uint32_t clearColor) {
    if (!m_device || !m_colorSurface || !m_depthSurface) return 0;
    EndRender();  // a begin without its end still puts the first saved targets back
    m_device->GetRenderTarget(0, &m_savedColor);
    m_device->GetDepthStencilSurface(&m_savedDepth);  // none (null) is a state to go back to as well
    m_rendering = true;
    GfxResult r = m_device->SetRenderTarget(0, m_colorSurface);
    CGfxSurface* depth = m_depthSurface;
    // A saved 1024x768 depth surface with the same format and multisampling serves a 512x512
    // target, because width and height only need to be at least as large. A 512x384 one fails the
    // height test, so the target's own depth surface is used.
    if (m_shareDepth && m_savedDepth && m_savedDepth->GetFormat() == depth->GetFormat() &&
        m_savedDepth->GetMultiSample() == depth->GetMultiSample() && m_savedDepth->GetWidth() >= depth->GetWidth() &&
        m_savedDepth->GetHeight() >= depth->GetHeight())
        depth = m_savedDepth;
    if (GfxSucceeded(r)) r = m_device->SetDepthStencilSurface(depth);
    // m_rendering is already true at this point, so EndRender sets the saved targets back and
    // releases the references taken above.
    if (GfxFailed(r)) {
        EndRender();
        return 0;
    }
    m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, clearColor, 1.0f, 0);
    return 1;
}

void CRenderTargetTexture::EndRender() {
    if (!m_rendering) return;
    m_rendering = false;
    // A null saved colour target is not set back, while depth is always set.
    if (m_savedColor) m_device->SetRenderTarget(0, m_savedColor);
    m_device->SetDepthStencilSurface(m_savedDepth);
    GfxRelease(m_savedColor);
    GfxRelease(m_savedDepth);
}

void CRenderTargetTexture::ReleaseSurfaces() {
    GfxRelease(m_colorSurface);
    GfxRelease(m_depthSurface);
    GfxRelease(m_savedColor);
    GfxRelease(m_savedDepth);
}

void CRenderTargetTexture::Unload() {
    // Ending the render first points the device back at the saved targets before this target's own
    // surfaces are released.
    EndRender();
    ReleaseSurfaces();
    CTextureResource::Unload();
}
