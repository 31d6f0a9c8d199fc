// The four kinds of floating overlay: how each ages and draws.
#include "screens/game/FloatingText.h"

#include <algorithm>

#include "engine/render/DayNightAmbient.h"
#include "engine/render/Draw2D.h"
#include "platform/GfxTexture.h"

// Shares the day-night ambient's channel conversion, so overlays and ambient colours round the
// same way.
uint32_t CFloatingText::ChannelByte(float value) { return CDayNightAmbient::ChannelByte(value); }

uint32_t CFloatingText::ToArgb(const platform::ColorValue& c) {
    // Packs A, R, G, B from high byte to low; for example a = 1, r = 1, g = 0, b = 1 gives
    // 0xFFFF00FF.
    return ChannelByte(c.a) << 24 | ChannelByte(c.r) << 16 | ChannelByte(c.g) << 8 | ChannelByte(c.b);
}

void CFloatingText::SetColor(uint32_t argb) { colour = ArgbToColorValue(argb); }

namespace {
// A projected point outside the depth range lies behind the camera or past
// its far plane, where its screen position means nothing.
bool OnScreen(const platform::Vec3& s) { return s.z >= 0.0f && s.z <= 1.0f; }
}  // namespace

// The text is finished once alpha is 0 or below. It rises from the first frame (offsetY falls,
// which is up on screen) but fades only after holdTime. For example, with fadeRate 0.5 a fully
// opaque text fades for 2 s after the hold.
int CWorldText::Update(float dt) {
    if (colour.a <= 0.0f) return 0;
    elapsed += dt;
    offsetY -= dt * riseSpeed;
    if (elapsed > holdTime) colour.a -= dt * fadeRate;
    return 1;
}

void CWorldText::Draw(IFloatingTextCanvas& canvas) {
    // The fog check comes before projection, so a text hidden by fog is never projected.
    if (fogCheck && canvas.FogHidden(position)) return;
    const platform::Vec3 s = canvas.Project(camera, position);
    if (!OnScreen(s)) return;
    canvas.DrawText(font, static_cast<int32_t>(s.x + offsetX), static_cast<int32_t>(s.y + offsetY), text, Argb());
}

// Only the first push costs kPushFade alpha. Every push moves the line by step (-20 is up) and
// restarts its life timer, so the line stands life seconds at each level.
void CNoticeText::Shift() {
    if (!pushed) {
        colour.a -= kPushFade;
        pushed = 1;
    }
    y += step;
    elapsed = 0;
    --shiftsLeft;
}

int CNoticeText::Update(float dt) {
    if (colour.a <= 0.0f) return 0;
    // A line with no life stands until something pushes it.
    if (life == 0.0f) return 1;
    elapsed += dt;
    // With the defaults, an unpushed line moves up by itself every 5 s, and its first move costs
    // 0.2 alpha. After the third move it fades at 0.2 a second, so it is gone about 4 s later,
    // before it would move again.
    if (elapsed >= life) Shift();
    if (shiftsLeft <= 0) colour.a -= dt * fadeRate;
    return 1;
}

void CNoticeText::Draw(IFloatingTextCanvas& canvas) { canvas.DrawText(font, x, y, text, Argb()); }

void CMapAlertMarker::Setup(platform::CGfxTexture* textureA, platform::CGfxTexture* textureB, uint32_t argb,
                            float width, float height, float atX, float atY, int32_t extra) {
    textures[0] = textureA;
    textures[1] = textureB;
    SetColor(argb);
    // Both rings start with the same colour and size; only their growth rates differ.
    colours[0] = colours[1] = colour;
    for (auto& size : sizes) {
        size[0] = width;
        size[1] = height;
    }
    x = atX;
    y = atY;
    value = extra;
    // Setup drops any earlier clip, so ClipTo must be called after it.
    clipped = false;
}

void CMapAlertMarker::ClipTo(float left, float top, float right, float bottom) {
    clipped = true;
    clip[0] = left;
    clip[1] = top;
    clip[2] = right;
    clip[3] = bottom;
}

int CMapAlertMarker::Update(float dt) {
    // The marker ends only when both rings have faded, and a faded ring stops growing.
    if (colours[0].a <= 0.0f && colours[1].a <= 0.0f) return 0;
    // Alpha drops 0.5 a second, so each ring lasts 2 s from full alpha. In that time ring A grows
    // 100 and ring B 120 in each dimension.
    const float growth[2] = {kGrowthA, kGrowthB};
    for (int i = 0; i < 2; ++i) {
        if (colours[i].a <= 0.0f) continue;
        colours[i].a -= kFadeRate * dt;
        sizes[i][0] += growth[i] * dt;
        sizes[i][1] += growth[i] * dt;
    }
    return 1;
}

void CMapAlertMarker::Draw(IFloatingTextCanvas& canvas) {
    for (int i = 0; i < 2; ++i) {
        const float w = sizes[i][0], h = sizes[i][1];
        // The negated comparisons also skip NaN values.
        if (!(colours[i].a > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) continue;
        float left = x - w * 0.5f, top = y - h * 0.5f, right = left + w, bottom = top + h;
        // u0, v0, u1, v1 of the part of the picture that is drawn.
        float uv[4] = {0, 0, 1, 1};
        // The rectangle is cut at the clip and the uv range shrinks in step, so the visible part
        // of the picture is not squeezed. For example, w = 100 at left 0 clipped at 25 gives u0 =
        // 0.25.
        if (clipped) {
            const float l = std::max(left, clip[0]), t = std::max(top, clip[1]);
            const float r = std::min(right, clip[2]), b = std::min(bottom, clip[3]);
            if (!(r > l) || !(b > t)) continue;
            uv[0] = (l - left) / w;
            uv[1] = (t - top) / h;
            uv[2] = (r - left) / w;
            uv[3] = (b - top) / h;
            left = l;
            top = t;
            right = r;
            bottom = b;
        }
        canvas.DrawSprite(textures[i], uv, left, top, right - left, bottom - top, ToArgb(colours[i]));
    }
}

void CDamageText::Setup(const platform::Vec3& at, std::string_view text, uint32_t argb, float hold, float rise,
                        float fade, uint32_t bounces, const CCamera* view, uint32_t prefixFlag,
                        platform::CGfxTexture* picture, uint32_t fog) {
    position = at;
    SetColor(argb);
    holdTime = hold;
    riseSpeed = rise;
    fadeRate = fade;
    bounce = bounces;
    camera = view;
    prefix = prefixFlag;
    texture = picture;
    fogCheck = fog;
    elapsed = 0;
    glyphWidth = glyphHeight = kGlyphSize;
    digitCount = 0;
    if (text == "miss") {
        digitMode = 0;
        // For "miss", the extents come from the picture size; UpdateExtents leaves them unchanged
        // because digitMode is 0.
        halfWidth = texture ? static_cast<float>(texture->GetWidth()) * 0.5f : 0.0f;
        offsetY = texture ? static_cast<float>(texture->GetHeight()) * 0.5f : 0.0f;
        return;
    }
    digitMode = 1;
    // Only digits have cells in the strip: a sign or any other character is left out.
    for (char c : text)
        if (c >= '0' && c <= '9' && static_cast<size_t>(digitCount) < kMaxDigits)
            digits[static_cast<size_t>(digitCount++)] = static_cast<uint32_t>(c - '0');
    // Up to kMaxDigits digits are kept; any further digits are dropped.
    UpdateExtents();
}

void CDamageText::ScaleGlyphs(float factor) {
    glyphWidth *= factor;
    glyphHeight *= factor;
    UpdateExtents();
}

// The digits are centred on the projected point: 3 digits of 15 give a halfWidth of 22.5. A prefix
// glyph is not counted in the width.
void CDamageText::UpdateExtents() {
    if (!digitMode) return;
    halfWidth = static_cast<float>(digitCount) * glyphWidth * 0.5f;
    offsetY = glyphHeight * 0.5f;
}

int CDamageText::Update(float dt) {
    if (colour.a <= 0.0f) return 0;
    elapsed += dt;
    if (elapsed > holdTime) colour.a -= dt * fadeRate;
    // Without bounce, the number stays put for 0.4 s and then rises.
    if (!bounce) {
        if (elapsed > 0.4f) offsetY -= dt * riseSpeed;
        return 1;
    }
    // With bounce, the glyphs grow by a factor of 1 + 5.5·dt each frame until 0.2 s, shrink by 1 −
    // 4.5·dt until 0.5 s, and then the number rises. The check below snaps the glyphs back to
    // kGlyphSize if the shrink overshoots.
    if (elapsed < 0.2f) {
        glyphWidth *= 1.0f + 5.5f * dt;
        glyphHeight *= 1.0f + 5.5f * dt;
        UpdateExtents();
    } else if (elapsed < 0.5f) {
        glyphWidth *= 1.0f - 4.5f * dt;
        glyphHeight *= 1.0f - 4.5f * dt;
        UpdateExtents();
    } else {
        offsetY -= dt * riseSpeed;
    }
    if (glyphWidth < kGlyphSize) {
        glyphWidth = glyphHeight = kGlyphSize;
        UpdateExtents();
    }
    return 1;
}

void CDamageText::Draw(IFloatingTextCanvas& canvas) {
    if (fogCheck && canvas.FogHidden(position)) return;
    const platform::Vec3 s = canvas.Project(camera, position);
    if (!OnScreen(s)) return;
    const float left = s.x - halfWidth;
    // offsetY starts at half the glyph or picture height and falls as the text rises; 60 more
    // lifts it above the unit.
    const float top = s.y + offsetY - kLift;
    const uint32_t argb = Argb();
    if (!digitMode) {
        if (texture)
            canvas.DrawSprite(texture, nullptr, left, top, static_cast<float>(texture->GetWidth()),
                              static_cast<float>(texture->GetHeight()), argb);
        return;
    }
    int32_t slot = 0;
    // The prefix glyph takes the first cell, which shifts every digit one cell to the right of the
    // centred span.
    if (prefix) {
        canvas.DrawSprite(prefixTexture, nullptr, left, top, glyphWidth, glyphHeight, argb);
        slot = 1;
    }
    for (int32_t i = 0; i < digitCount; ++i, ++slot) {
        // The strip has ten equal cells, so digit d spans u from d·0.1 to d·0.1 + 0.1; 7 maps to
        // 0.7..0.8.
        const float u = static_cast<float>(digits[static_cast<size_t>(i)]) * 0.1f;
        const float uv[4] = {u, 0.0f, u + 0.1f, 1.0f};
        canvas.DrawSprite(texture, uv, left + static_cast<float>(slot) * glyphWidth, top, glyphWidth, glyphHeight,
                          argb);
    }
}
