/*
 * Keeps the UI's windows in an upper and a lower layer and drives them each frame. DispatchInput
 * first feeds typed text to the focused control, then walks the upper layer and then the lower one
 * from front to back; a window that takes the input blocks the windows behind it, and windows
 * deleted during the walk wait in m_pendingDeletes until the walk ends. RenderWindows draws the
 * lower layer, then the upper one, then the message box over an optional dimming quad, then the
 * tooltip and the input-method candidates, so each later stage lies on top. The same draw pass can
 * instead fold every quad and text run into a 64-bit digest, which lets frames be compared without
 * touching the device.
 */
#include "ui/UiManager.h"

#include <algorithm>

#include "engine/input/ZEMDXInput.h"
#include "engine/render/DeviceStates.h"
#include "platform/GfxDevice.h"
#include "ui/LayoutResource.h"
#include "ui/NextDue.h"
#include "ui/UiMessageBox.h"
#include "ui/UiObject.h"
#include "ui/UiWindow.h"

CServiceSlot<CUiManager> g_pUiManager{"g_pUiManager"};

namespace {

// Removes every occurrence, so even a window listed twice is gone from the layer.
void Erase(std::vector<CUiWindow*>& layer, const CUiWindow* window) {
    layer.erase(std::remove(layer.begin(), layer.end(), window), layer.end());
}

bool IsDescendant(const CUiObject* ancestor, const CUiObject* element) {
    // Starts at the element's parent, so an element is not its own descendant.
    for (const CUiObject* p = element ? element->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

bool Contains(const std::vector<CUiWindow*>& layer, const CUiWindow* window) {
    return std::find(layer.begin(), layer.end(), window) != layer.end();
}

}  // namespace

CUiManager::CUiManager() {
    for (UiVertex& v : m_quad) v = {0, 0, 0, 1, 0, 0, 0};
}

CUiManager::~CUiManager() {
    // Flushing afterwards deletes any window that an earlier deletion during a dispatch queued.
    DeleteAllWindows();
    FlushDeletions();
}

void CUiManager::AddUpperWindow(CUiWindow* window) {
    if (!window) return;
    // A window is taken out of both layers before being appended, so it sits in at most one layer,
    // once, at the end, which is the front.
    Erase(m_lower, window);
    Erase(m_upper, window);
    m_upper.push_back(window);
}

void CUiManager::AddLowerWindow(CUiWindow* window) {
    if (!window) return;
    Erase(m_upper, window);
    Erase(m_lower, window);
    m_lower.push_back(window);
}

void CUiManager::RemoveWindow(CUiWindow* window) {
    Erase(m_upper, window);
    Erase(m_lower, window);
    // Clearing these keeps the manager from rendering, as tooltip or message box, a window it no
    // longer lists.
    if (m_tooltip == window) m_tooltip = nullptr;
    if (m_messageBox == window) m_messageBox = nullptr;
}

bool CUiManager::IsInLayer(const CUiWindow* window) const {
    return Contains(m_upper, window) || Contains(m_lower, window);
}

CUiWindow* CUiManager::FindWindow(uint32_t hash) const {
    for (CUiWindow* w : m_upper)
        if (w->NameHashValue() == hash) return w;
    for (CUiWindow* w : m_lower)
        if (w->NameHashValue() == hash) return w;
    return nullptr;
}

void CUiManager::ShowWindow(CUiWindow* window, bool show) {
    if (!window) return;
    if (show)
        window->ClearFlags(UI_HIDDEN);
    else
        window->AddFlags(UI_HIDDEN);
    // Only the lower layer is reordered: showing a window brings it to the front, hiding it sends
    // it to the back.
    if (!Contains(m_lower, window)) return;
    Erase(m_lower, window);
    if (show)
        m_lower.push_back(window);
    else
        m_lower.insert(m_lower.begin(), window);
}

void CUiManager::BringToFront(CUiWindow* window) {
    if (!Contains(m_lower, window)) return;
    Erase(m_lower, window);
    m_lower.push_back(window);
}

void CUiManager::SendToBack(CUiWindow* window) {
    if (!Contains(m_lower, window)) return;
    Erase(m_lower, window);
    m_lower.insert(m_lower.begin(), window);
}

void CUiManager::DeleteWindow(CUiWindow* window) {
    if (!window) return;
    RemoveWindow(window);
    // The window's layout resource must not delete it a second time.
    if (CLayoutResource* layout = window->LayoutResource()) {
        layout->ForgetWindow();
        window->SetLayoutResource(nullptr);
    }
    // During a dispatch the deletion is deferred, and the window is queued only once; RemoveWindow
    // above has already taken it out of the layers, so the walk skips it.
    if (m_dispatching) {
        if (std::find(m_pendingDeletes.begin(), m_pendingDeletes.end(), window) == m_pendingDeletes.end())
            m_pendingDeletes.push_back(window);
        return;
    }
    delete window;
}

void CUiManager::DeleteAllWindows() {
    // Copies, because DeleteWindow erases from the layers as it goes.
    std::vector<CUiWindow*> lower = m_lower, upper = m_upper;
    for (CUiWindow* w : lower) DeleteWindow(w);
    for (CUiWindow* w : upper) DeleteWindow(w);
    m_lower.clear();
    m_upper.clear();
    m_tooltip = nullptr;
    m_tooltipTarget = nullptr;
    m_cursors.clear();
}

void CUiManager::FlushDeletions() {
    std::vector<CUiWindow*> pending;
    // Swapped out first, so the list being walked cannot change under the loop.
    pending.swap(m_pendingDeletes);
    for (CUiWindow* w : pending) delete w;
}

void CUiManager::OnElementDestroyed(const CUiObject* element) {
    // Drops the manager's pointers to an element that is going away, so neither the focus nor the
    // tooltip names a destroyed object.
    if (m_focus == element) m_focus = nullptr;
    ClearTooltipTarget(element);
}

void CUiManager::ClearTooltipTarget(const CUiObject* element) {
    if (element && m_tooltipTarget == element) {
        m_tooltipTarget = nullptr;
        m_tooltipShowFlag = 0;
    }
}

void CUiManager::HandleImeEvents(uint64_t cut) {
    // A message box that waits for its answer takes all the input: what is
    // typed while it is up reaches no box behind it.
    if (CUiMessageBox::AwaitsAnswer(m_messageBox)) return m_ime.DropTypedEvents(cut);
    // The focused control's byte limit bounds what the input method writes; without a focus,
    // kMaxTextBytes is used.
    m_ime.ProcessEvents(m_focus ? m_focus->TextByteLimit() : CImeInput::kMaxTextBytes, cut);
}

void CUiManager::SetFocus(CUiObject* control) {
    if (m_focus) m_focus->ClearFlags(UI_FOCUS);
    // The input method writes only into the focused box: a box that lost the
    // focus may be deleted while the method still held its buffer.
    if (m_focus != control) m_ime.SetEditBuffer(nullptr, 0);
    m_focus = control;
    if (!control) return;
    control->AddFlags(UI_FOCUS);
    control->OnFocusGained();
    // A control that takes the focus starts with no composition left over from before.
    m_ime.EndComposition();
}

void CUiManager::LoadCursor(uint32_t resourceId) {
    if (!m_cursorHost) return;
    // Cursors are indexed in load order, and SetCursor picks one by that index.
    m_cursors.push_back(m_cursorHost->LoadCursor(resourceId));
}

void CUiManager::SetCursor(int32_t n) {
    if (n >= 0 && static_cast<size_t>(n) < m_cursors.size()) {
        m_cursorIndex = n;
        if (m_cursorHost) {
            m_cursorHost->SetCursor(m_cursors[static_cast<size_t>(n)]);
            m_cursorHost->ShowCursor(true);
        }
        return;
    }
    // Past the loaded cursors (or none loaded) there is nothing to show.
    if (m_cursorHost) m_cursorHost->ShowCursor(false);
}

void CUiManager::ShowMessageBox(float dimAlpha) {
    // The dim alpha is kept even when there is no message box; RenderWindows uses it only while a
    // box is shown.
    m_messageDim = dimAlpha;
    if (m_messageBox) m_messageBox->ClearFlags(UI_HIDDEN);
}

void CUiManager::HideMessageBox() {
    m_messageDim = 0.0f;
    if (m_messageBox) m_messageBox->AddFlags(UI_HIDDEN);
}

CUiObject* CUiManager::DispatchLayer(std::vector<CUiWindow*>& layer, bool lower, bool blocked, float dt,
                                     CZEMDXInput& input) {
    if (layer.empty()) return nullptr;
    platform::CursorPoint c{};
    input.GetCursor(&c);
    const UiPoint cursor{static_cast<float>(c.x), static_cast<float>(c.y)};
    CUiObject* result = nullptr;
    bool pointerTaken = false;
    // A copy: hooks may add, move or close windows while the walk runs.
    std::vector<CUiWindow*> order(layer.rbegin(), layer.rend());

    // The front window is handled on its own: if it takes the input it blocks every window behind
    // it, but its answer becomes the result only when the pointer is over it or it is a drag area.
    CUiWindow* top = order.front();
    if (!top->HasFlags(UI_HIDDEN)) {
        top->HitTest(cursor);
        if (top->PointerInside())
            top->AddFlags(UI_POINTER_OVER);
        else
            top->ClearFlags(UI_POINTER_OVER);
        if (blocked)
            top->AddFlags(UI_BLOCKED);
        else
            top->ClearFlags(UI_BLOCKED);
        if (CUiObject* took = top->ProcessInput(dt, input)) {
            // An edit box that takes the input gets the focus, so typed text goes to it; only the
            // front window's answer does this.
            if (took->TypeId() == UI_TYPE_EDITBOX) SetFocus(took);
            blocked = true;
            if (top->PointerInside() || top->HasFlags(UI_HIT_DRAG_AREA)) {
                result = took;
                pointerTaken = true;
            }
        }
    }
    for (size_t i = 1; i < order.size(); ++i) {
        CUiWindow* w = order[i];
        // Closed by a hook earlier in this walk.
        if (!Contains(layer, w) || w->HasFlags(UI_HIDDEN)) continue;
        if (blocked)
            w->AddFlags(UI_BLOCKED);
        else
            w->ClearFlags(UI_BLOCKED);
        w->HitTest(cursor);
        // Only the front-most window under the pointer is marked pointer-over; the windows behind
        // it are not.
        if (w->PointerInside() && !pointerTaken)
            w->AddFlags(UI_POINTER_OVER);
        else
            w->ClearFlags(UI_POINTER_OVER);
        // Blocked windows are still processed, with UI_BLOCKED set.
        CUiObject* took = w->ProcessInput(dt, input);
        // The first unblocked window under the pointer takes it, unless it is a disabled drag
        // area; in the lower layer a click it takes also brings it to the front unless it is
        // UI_STAY_BEHIND.
        if (w->PointerInside() && !blocked && !pointerTaken &&
            !(w->HasFlags(UI_HIT_DRAG_AREA) && w->HasFlags(UI_DISABLED))) {
            pointerTaken = true;
            if (lower && took && input.MousePressed(0) && !w->HasFlags(UI_STAY_BEHIND) && Contains(layer, w))
                BringToFront(w);
        }
        // A later taker blocks the windows behind it but does not replace an earlier result.
        if (took && (w->PointerInside() || w->HasFlags(UI_HIT_DRAG_AREA))) {
            blocked = true;
            if (!result) result = took;
        }
    }
    return result;
}

CUiObject* CUiManager::DispatchInput(float dt, CZEMDXInput& input) {
    // Typed text arrives through the input method, into the focused box.
    // Typed text takes its place among the keys: what came after a Tab or an
    // Enter the screens have not acted on waits for the frame that has.
    HandleImeEvents(input.TextCut());
    ++m_dispatching;
    CUiObject* r1 = DispatchLayer(m_upper, false, false, dt, input);
    // The lower layer starts blocked when the upper layer returned a control.
    CUiObject* r2 = DispatchLayer(m_lower, true, r1 != nullptr, dt, input);
    CUiObject* result = r1 ? r1 : r2;
    // The tooltip target changes only when the lower layer returned a control, and it is set to
    // the combined result.
    if (r2 && m_tooltip) {
        if (m_tooltipsOn) {
            // The tooltip takes a newly named element in the next frame's dispatch.
            if (result && result != m_tooltipTarget) NoteDueEveryFrame();
            m_tooltipTarget = result;
            m_tooltipShowFlag = m_tooltipShow;
        } else {
            m_tooltipTarget = nullptr;
            m_tooltipShowFlag = 0;
        }
    }
    --m_dispatching;
    // Deletions run only when the outermost dispatch ends, so a nested dispatch does not free
    // windows that the outer walk still holds.
    if (!m_dispatching && !m_pendingDeletes.empty()) {
        // The result may be a control of a window that is going away.
        for (CUiWindow* w : m_pendingDeletes) {
            if (result && (result == w || IsDescendant(w, result))) result = nullptr;
        }
        FlushDeletions();
    }
    return result;
}

void CUiManager::BeginDraw() {
    // Nothing is set while digesting, so a digest leaves the device states as they are.
    if (!m_device || m_digesting) return;
    using namespace platform;
    CGfxDevice& device = *m_device;
    SetRenderStateCached(device, RS_LIGHTING, 0);
    SetRenderStateCached(device, RS_ZWRITEENABLE, 0);
    SetRenderStateCached(device, RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(device, RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(device, RS_DESTBLEND, BLEND_INVSRCALPHA);
    SetStageOps(device, 0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    SetFvfCached(device, kUiVertexFormat);
}

void CUiManager::EndDraw() {
    if (!m_device || m_digesting) return;
    using namespace platform;
    SetRenderStateCached(*m_device, RS_LIGHTING, 1);
    SetRenderStateCached(*m_device, RS_ZWRITEENABLE, 1);
    SetRenderStateCached(*m_device, RS_ALPHABLENDENABLE, 0);
}

uint64_t CUiManager::MixDigest(uint64_t digest, const void* bytes, size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    // For each byte, XOR it in and then multiply by a fixed 64-bit constant, so both the byte
    // values and their order change the result.
    for (size_t i = 0; i < size; ++i) digest = (digest ^ b[i]) * 0x100000001B3ull;
    return digest;
}

void CUiManager::Digest(const void* bytes, size_t size) { m_digest = MixDigest(m_digest, bytes, size); }

uint64_t CUiManager::DigestWindows() {
    m_digesting = true;
    // Fixed start value, then one full render pass that leaves the device untouched; the result
    // follows the order, positions, colours, textures and coordinates of everything drawn.
    m_digest = 0xCBF29CE484222325ull;
    RenderWindows();
    m_digesting = false;
    m_digested = true;
    return m_digest;
}

void CUiManager::DigestText(const void* font, int32_t x, int32_t y, std::string_view text, uint32_t argb) {
    const uint64_t size = text.size();
    // The font's address goes in, not its contents, so two equal fonts at different addresses
    // digest differently.
    Digest(&font, sizeof(font));
    const int32_t place[3] = {x, y, static_cast<int32_t>(argb)};
    Digest(place, sizeof(place));
    // The length goes in before the bytes, so runs "ab" then "c" digest differently from "a" then
    // "bc".
    Digest(&size, sizeof(size));
    Digest(text.data(), text.size());
}

void CUiManager::DrawQuad(uint32_t argb, const float* uv, platform::CGfxTexture* texture, float x, float y, float width,
                          float height) {
    if (m_digesting) {
        const float* t = uv ? uv : kDefaultUv;
        const float place[4] = {x, y, width, height};
        Digest(&texture, sizeof(texture));
        Digest(&argb, sizeof(argb));
        Digest(place, sizeof(place));
        Digest(t, 8 * sizeof(float));
        return;
    }
    if (!m_device) return;
    const float* t = uv ? uv : kDefaultUv;
    // Shifted half a pixel up and left: a quad at (10, 20) of size 4 by 4 spans x 9.5 to 13.5 and
    // y 19.5 to 23.5.
    const float left = x - 0.5f, top = y - 0.5f;
    // Corners in the order top-left, top-right, bottom-left, bottom-right, the two triangles of
    // the strip.
    const float xs[4] = {left, left + width, left, left + width};
    const float ys[4] = {top, top, top + height, top + height};
    for (int i = 0; i < 4; ++i) m_quad[i] = {xs[i], ys[i], 0.0f, 1.0f, argb, t[i * 2], t[i * 2 + 1]};
    // The texture is set only when it changes.
    if (m_device->GetTexture(0) != texture) m_device->SetTexture(0, texture);
    m_device->DrawPrimitiveUP(platform::PT_TRIANGLESTRIP, 2, m_quad, sizeof(UiVertex));
}

void CUiManager::PrepareDrawStates() {
    // Runs once per manager, at the first draw that reaches the device.
    if (m_statesPrepared || m_digesting || !m_device) return;
    m_statesPrepared = true;
    if (!m_device->BuildsStatesOnFirstDraw()) return;
    // A software renderer samples a texture whose width or height is not a
    // power of two with other code than one whose sides both are.
    static constexpr uint32_t kShapes[][2] = {{3, 4}, {4, 3}, {3, 3}};
    for (const auto& shape : kShapes) {
        platform::CGfxTexture* texture = nullptr;
        if (m_device->CreateTexture(shape[0], shape[1], 1, 0, platform::FMT_A8R8G8B8, platform::POOL_MANAGED,
                                    &texture) != platform::GFX_OK)
            continue;
        // One zero-sized draw for each shape; a shape whose texture cannot be created is skipped.
        DrawQuad(0, nullptr, texture, 0.0f, 0.0f, 0.0f, 0.0f);
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

void CUiManager::RenderWindows() {
    BeginDraw();
    PrepareDrawStates();
    {
        // Copies, since a window's Render may change the layers.
        std::vector<CUiWindow*> lower = m_lower, upper = m_upper;
        for (CUiWindow* w : lower) w->Render();
        // The tooltip and message box are skipped here and drawn after everything else, above it.
        for (CUiWindow* w : upper)
            if (w != m_tooltip && w != m_messageBox) w->Render();
    }
    if (m_messageBox && !m_messageBox->HasFlags(UI_HIDDEN)) {
        // The dim covers the whole screen, under the message box and over every other window.
        if (m_messageDim > 0.0f)
            DrawQuad(PackColor({0, 0, 0, m_messageDim}), nullptr, nullptr, 0, 0, static_cast<float>(kScreenWidth),
                     static_cast<float>(kScreenHeight));
        m_messageBox->Render();
    }
    if (m_tooltip) m_tooltip->Render();
    if (m_focus) DrawCandidates();
    EndDraw();
    // A real frame marks the last digest as out of date.
    if (!m_digesting) m_digested = false;
}

void CUiManager::DrawCandidates() {
    const uint32_t count = m_ime.GetCandidateCount();
    // limit ends the current page: with 12 candidates, a page start of 9 and a page size of 9,
    // candidates 9 to 11 are drawn.
    const uint32_t limit = std::min(count, m_ime.GetCandidatePageStart() + m_ime.GetCandidatePageSize());
    if (limit == 0) return;
    const float cellWidth = static_cast<float>(m_ime.GetCandidateWidth());
    const float cellHeight = static_cast<float>(m_ime.GetCandidateHeight());
    const bool vertical = m_ime.IsVerticalCandidates();
    UiPoint origin = m_focus->GetAbsolutePos();
    // A vertical list is moved up first, so that it ends at the control.
    if (vertical) origin.y -= static_cast<float>(limit) * cellHeight;
    // A Korean layout marks no entry: its selection is compared with the count.
    const bool korean = (m_ime.GetLanguage() & 0x3FF) == 0x12;
    // Using the count as the selection means no cell matches, so none is highlighted.
    const uint32_t selected = korean ? count : m_ime.GetCandidateSelection();
    // Falls back to font 0 when the focused control has none; with neither font, only the cells
    // are drawn.
    IUiFont* font = m_focus->Font() ? m_focus->Font() : GetFont(0);
    float x = origin.x, y = origin.y;
    // For each candidate: a cell quad, its text 2 pixels in, then a step right or down by one
    // cell.
    for (uint32_t i = m_ime.GetCandidatePageStart(); i < limit; ++i) {
        DrawQuad(i == selected ? 0xFF3A5A96u : 0xE0202020u, nullptr, nullptr, x, y, cellWidth, cellHeight);
        char text[256];
        if (font && m_ime.GetCandidateText(i, text, sizeof(text)))
            font->Draw(PixelCoord(x) + 2, PixelCoord(y) + 2, text,
                       i == selected ? 0xFFFFFF00u : 0xFFFFFFFFu);
        if (vertical)
            y += cellHeight;
        else
            x += cellWidth;
    }
}

void CUiBlinkImage::Pulse(float dt) {
    // Given no time (a window that holds still), the pulse stands.
    if (!(dt > 0.0f)) return;
    // Keeps frames coming while the pulse runs.
    NoteDueEveryFrame();
    if (!falling) {
        // Alpha rises at one unit per second up to 1 and then falls back to 0, so a full pulse
        // takes two seconds.
        colour.a += dt;
        if (colour.a > 1.0f) {
            colour.a = 1.0f;
            falling = 1;
        }
    } else {
        colour.a -= dt;
        if (colour.a < 0.0f) {
            colour.a = 0.0f;
            falling = 0;
        }
    }
}

void CUiBlinkImage::Draw(float x, float y, float width, float height) const {
    // Drawn through the manager, so a digest pass records it too.
    g_pUiManager->DrawQuad(PackColor(colour), nullptr, texture, x, y, width, height);
}
