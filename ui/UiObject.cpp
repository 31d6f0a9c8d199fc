/*
 * The base element of the UI: a name with its hash, a position relative to the parent, a size, a
 * colour, uv coordinates, a font from the manager's table, an optional image resource and a list
 * of children. Screen positions are worked out by walking up the parent chain, and drawing hands
 * one quad in screen coordinates to the manager. The constructor and SetFont read the manager's
 * font table, so the manager must be bound before any element is made. The destructor tells the
 * manager, so that it forgets the element as focus and tooltip target.
 */
#include "ui/UiObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"
#include "ui/UiWindow.h"

CUiObject::CUiObject() {
    ResetUv();
    // This is null while the font table is empty, and SetText then measures nothing.
    m_font = g_pUiManager->GetFont(0);
}

CUiObject::~CUiObject() {
    if (HasCommonImage()) ReleaseImage();
    // The manager deletes the windows still in its layers from its own
    // destructor, after its binding has ended: there is nobody left to tell.
    if (g_pUiManager.IsBound()) g_pUiManager->OnElementDestroyed(this);
    // Windows delete their children; the list only forgets them here.
    m_children.clear();
}

void CUiObject::ReleaseImage() {
    if (m_image) g_pResourceManager->ReleaseResource(m_image);
    m_image = nullptr;
    m_imageName.clear();
}

void CUiObject::SetImage(CResource* image, const std::string& name) {
    ReleaseImage();
    m_image = image;
    m_imageName = image ? name : std::string();
}

void CUiObject::Create(CUiObject* parent, const std::string& name, float x, float y, float width, float height,
                       uint32_t) {
    m_parent = parent;
    SetName(name);
    m_position = {x, y};
    m_size = {width, height};
}

CUiObject* CUiObject::ProcessInput(float, CZEMDXInput&) { return nullptr; }

void CUiObject::Render() { RenderQuad(m_uv); }

void CUiObject::RenderQuad(const float* uv) {
    // A zero or negative alpha draws nothing, and so does a NaN alpha, because the comparison is
    // false for it.
    if (!(m_colour.a > 0.0f)) return;
    float x = m_position.x, y = m_position.y;
    // For example, a parent at (100, 50) and an element at (10, 5) draw at (110, 55).
    if (m_parent) {
        UiPoint base = m_parent->GetAbsolutePos();
        x += base.x;
        y += base.y;
    }
    g_pUiManager->DrawQuad(PackColor(m_colour), uv, UiImageOf(m_image).texture, x, y, m_size.x, m_size.y);
}

void CUiObject::SetFont(uint32_t index) {
    // An index past the table falls back to entry 0.
    if (index >= g_pUiManager->FontCount()) index = 0;
    m_fontIndex = index;
    m_font = g_pUiManager->GetFont(index);
}

void CUiObject::CreateForLayout(CUiWindow* window, const std::string& name) { Create(window, name, 0, 0, 0, 0, 0); }

int CUiObject::SerializeLayoutPart(CLayoutStream&) { return 1; }

void CUiObject::SetName(const std::string& name) {
    m_name = name;
    m_nameHash = NameHash(m_name);
}

void CUiObject::SetText(const std::string& text) {
    m_text = text;
    m_textSize = {0, 0};
    if (!m_font) return;
    int32_t w = 0, h = 0;
    m_font->Measure(m_text, &w, &h);
    // Five pixels are added to the measured height, so a text measured 40 by 12 gets a size of 40
    // by 17.
    m_textSize = {static_cast<float>(w), static_cast<float>(h + 5)};
}

CUiObject* CUiObject::FindChild(uint32_t hash) const {
    // Only the first child with the hash is found, so a later child with the same hash cannot be
    // reached this way.
    for (CUiObject* child : m_children)
        if (child->m_nameHash == hash) return child;
    return nullptr;
}

void CUiObject::RemoveChild(uint32_t hash) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [hash](const CUiObject* c) { return c->m_nameHash == hash; });
    // Only the first match is taken out of the list, and it is not deleted.
    if (it != m_children.end()) m_children.erase(it);
}

UiPoint CUiObject::GetAbsolutePos() {
    // A root returns its position without updating m_absolutePosition.
    if (!m_parent) return m_position;
    UiPoint base = m_parent->GetAbsolutePos();
    m_absolutePosition = {base.x + m_position.x, base.y + m_position.y};
    return m_absolutePosition;
}

void CUiObject::HitTest(const UiPoint& point) {
    UiPoint a = GetAbsolutePos();
    // The edges count as outside: an element at x 10 and 20 wide takes x from 11 to 29.
    m_pointerInside = (point.x > a.x && point.x < a.x + m_size.x && point.y > a.y && point.y < a.y + m_size.y) ? 1 : 0;
}

void CUiObject::HitTestRect(const UiPoint& topLeft, const UiPoint& bottomRight, const UiPoint& point) {
    // The corners are relative to the parent, not to this element.
    UiPoint base = m_parent ? m_parent->GetAbsolutePos() : UiPoint{};
    m_pointerInside = (point.x > base.x + topLeft.x && point.x < base.x + bottomRight.x &&
                       point.y > base.y + topLeft.y && point.y < base.y + bottomRight.y)
                          ? 1
                          : 0;
}

void CUiObject::ResetUv() { std::memcpy(m_uv, kDefaultUv, sizeof(m_uv)); }

// This leaves the element's own alpha as it is; SetAlpha sets that.
void CUiObject::SetDescendantsAlpha(float alpha) {
    for (CUiObject* child : m_children) {
        child->m_colour.a = alpha;
        child->SetDescendantsAlpha(alpha);
    }
}

void CUiObject::SetAlpha(float alpha, bool recursive) {
    m_colour.a = alpha;
    if (recursive) SetDescendantsAlpha(alpha);
}

// Truncation goes toward zero, so 12.7 becomes 12 and -0.5 becomes 0.
void CUiObject::SetPosition(float x, float y) { m_position = {std::trunc(x), std::trunc(y)}; }

void CUiObject::SetColor(uint32_t argb) { m_colour = UnpackColor(argb); }

int CUiObject::ApplyDisabledColour(int enable, UiColor* textColour, UiColor* savedTextColour) {
    // The colour is saved only on the change into the disabled state, and a repeated call returns
    // 0, so the saved colour is never overwritten by a dimmed one.
    if (!enable && !HasFlags(UI_DISABLED)) {
        m_savedColour = m_colour;
        m_colour = DimmedColor(m_colour);
        // The text colour changes only when both pointers are given.
        if (textColour && savedTextColour) {
            *savedTextColour = *textColour;
            *textColour = DimmedColor(*textColour);
        }
        AddFlags(UI_DISABLED);
        return 1;
    }
    if (enable && HasFlags(UI_DISABLED)) {
        m_colour = m_savedColour;
        if (textColour && savedTextColour) *textColour = *savedTextColour;
        ClearFlags(UI_DISABLED);
        return 1;
    }
    return 0;
}

void SetShown(CUiObject* control, bool shown) {
    if (!control) return;
    if (shown)
        control->ClearFlags(UI_HIDDEN);
    else
        control->AddFlags(UI_HIDDEN);
}
