/*
 * Keeps a four-vertex quad whose alpha moves by rate per second from 0 to 1 (covering) or from 1
 * to 0 (fade-out), drawn with source-alpha blending. Start sets the direction and Advance steps
 * the alpha and stops it at the end. WriteColour copies the colour into every vertex, and
 * AddToDigest lets a still screen tell whether a frame would differ.
 */
#include "ui/ScreenFade.h"

#include "engine/render/DeviceStates.h"
#include "engine/resource/ResourceManager.h"
#include "engine/core/TextFormat.h"
#include "platform/GfxDevice.h"
#include "ui/NextDue.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"

CScreenFade::CScreenFade() {
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Strip order is top left, top right, bottom left, bottom right, matching the positions SetUp
    // writes.
    for (int i = 0; i < 4; ++i) m_vertices[i] = {0, 0, 0, 1, 0, uv[i][0], uv[i][1]};
}

CScreenFade::~CScreenFade() {
    if (m_texture) g_pResourceManager->ReleaseResource(m_texture);
}

void CScreenFade::SetUp(float x, float y, float width, float height, CResource* texture) {
    // Passing in the texture already held keeps it without a release.
    if (m_texture && m_texture != texture) g_pResourceManager->ReleaseResource(m_texture);
    m_texture = texture;
    m_rect[0] = x, m_rect[1] = y, m_rect[2] = width, m_rect[3] = height;
    // Shifted half a pixel up and left, the usual offset for pretransformed vertices so that
    // texels fall on pixels.
    const float l = x - 0.5f, t = y - 0.5f;
    const float xs[4] = {l, l + width, l, l + width}, ys[4] = {t, t, t + height, t + height};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].x = xs[i];
        m_vertices[i].y = ys[i];
    }
}

void CScreenFade::WriteColour() {
    const uint32_t argb = PackColor(m_colour);
    for (UiVertex& v : m_vertices) v.color = argb;
}

void CScreenFade::Start(const UiColor& colour, int fadeOut, float rate) {
    m_drawn = 1;
    m_colour = colour;
    m_fadeOut = fadeOut ? 1 : 0;
    // With a rate of exactly 0 the given alpha is kept, so Start(c, 0, 0.0f) shows c at once.
    if (rate == 0.0f) {
        m_done = 1;
        WriteColour();
        return;
    }
    m_done = 0;
    m_elapsed = 0.0f;
    // With a rate the given alpha is ignored: a covering fade at rate 0.8 goes from 0 to 1 in 1.25
    // s of Advance time.
    m_colour.a = m_fadeOut ? 1.0f : 0.0f;
    m_rate = m_fadeOut ? -rate : rate;
    WriteColour();
}

void CScreenFade::Advance(float dt) {
    if (m_done) return;
    // Every frame up to the one after the end: screens look at Done() before
    // they advance their fade, so the update that acts on the end (the next
    // screen, the room entered) is the frame after it, which nothing else
    // may make due.
    NoteDueEveryFrame();
    m_elapsed += dt;
    m_colour.a += m_rate * dt;
    if (m_rate > 0.0f && m_colour.a >= 1.0f) {
        m_colour.a = 1.0f;
        m_done = 1;
    } else if (m_rate < 0.0f && m_colour.a < 0.0f) {
        m_colour.a = 0.0f;
        m_drawn = 0;
        m_done = 1;
    }
    WriteColour();
}

uint64_t CScreenFade::AddToDigest(uint64_t digest) const {
    // m_drawn is mixed first, so a hidden fade adds the same to the digest whatever its vertices
    // hold.
    digest = CUiManager::MixDigest(digest, &m_drawn, sizeof(m_drawn));
    if (!m_drawn) return digest;
    const void* texture = UiImageOf(m_texture).texture;
    digest = CUiManager::MixDigest(digest, &texture, sizeof(texture));
    return CUiManager::MixDigest(digest, m_vertices, sizeof(m_vertices));
}

void CScreenFade::Render() {
    platform::CGfxDevice* device = g_pUiManager->Device();
    if (!m_drawn || !device) return;
    using namespace platform;
    // Only the states that differ are changed, and those are put back after the draw.
    CDeviceStateScope states(*device);
    states.Render(RS_ALPHABLENDENABLE, 1);
    states.Render(RS_SRCBLEND, BLEND_SRCALPHA);
    states.Render(RS_DESTBLEND, BLEND_INVSRCALPHA);
    states.Render(RS_LIGHTING, 0);
    uint32_t fvf = 0;
    device->GetFVF(&fvf);
    if (fvf != kUiVertexFormat) device->SetFVF(kUiVertexFormat);
    CGfxTexture* texture = UiImageOf(m_texture).texture;
    if (device->GetTexture(0) != texture) device->SetTexture(0, texture);
    device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, m_vertices, sizeof(UiVertex));
}

UiColor ItemLevelTint(int level) {
    // Bands are checked from the top down: 12 gives green, 13 red.
    if (level >= 16) return {1, 1, 1, 1};
    if (level >= 13) return {1, 0, 0, 1};
    if (level >= 9) return {0, 1, 0, 1};
    if (level >= 5) return {1, 0, 0, 1};
    return {0, 0, 1, 1};
}

void DrawItemLevelFrame(int level, bool withText, uint32_t fontIndex, float x, float y, float width, float height,
                        CResource* frameTexture) {
    if (level <= 0) return;
    g_pUiManager->DrawQuad(PackColor(ItemLevelTint(level)), nullptr, UiImageOf(frameTexture).texture, x - 3, y - 3,
                           width + 6, height + 6);
    if (!withText) return;
    // A font index out of range falls back to font 0.
    IUiFont* font = g_pUiManager->GetFont(fontIndex < g_pUiManager->FontCount() ? fontIndex : 0);
    if (!font) return;
    std::string text = FormatText("+%d", level);
    int32_t w = 0, h = 0;
    font->Measure(text, &w, &h);
    // Right-aligned 3 pixels inside the icon's right edge: an icon at x 100 and width 32 with text
    // 20 wide draws the text at x 109.
    font->Draw(static_cast<int32_t>(x + width - static_cast<float>(w) - 3), static_cast<int32_t>(y), text, 0xFFFFFFFFu);
}
