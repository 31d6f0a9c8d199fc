/*
 * Runs a window's frame and its layout file. ProcessInput advances the fade and reads one event
 * code from the mouse and keys. It offers the input to the children topmost first, or only to the
 * captured child, and routes the code to the hook with the control that took it. Failing that, it
 * tries a window drag and routes the code to the window itself. The press position, the previous
 * position and the capture carry over between frames. A layout is the version, the window's
 * record, a child count and each child's record. Loading reuses a pre-bound member for a record
 * when one has its name, and the window never deletes those members.
 */
#include "ui/UiWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/input/ZEMDXInput.h"
#include "ui/LayoutRecord.h"
#include "ui/LayoutResource.h"
#include "ui/LayoutStream.h"
#include "ui/NextDue.h"
#include "ui/UiControlFactory.h"
#include "ui/UiManager.h"
#include "ui/UiMessageBox.h"

namespace {

constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// Only the part after the last slash or backslash is kept, so error messages name just the file. A
// null path gives an empty name.
std::string BaseName(const char* path) {
    std::string p(path ? path : "");
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

}  // namespace

CUiWindow::CUiWindow() { m_typeId = UI_TYPE_WINDOW; }

CUiWindow::~CUiWindow() {
    if (m_layout) m_layout->ForgetWindow();
    // Gone with the manager's binding when the manager's own destructor deletes it.
    if (g_pUiManager.IsBound()) g_pUiManager->RemoveWindow(this);
    // Pre-bound controls are members of the derived window and may already be
    // gone: they are recognised by address only and left alone.
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (IsPreBound(*it)) {
            ++it;
            continue;
        }
        CUiObject* child = *it;
        // erase returns the next iterator, so the walk continues past each deleted child.
        it = m_children.erase(it);
        delete child;
    }
}

bool CUiWindow::IsPreBound(const CUiObject* control) const {
    return std::find(m_preBound.begin(), m_preBound.end(), control) != m_preBound.end();
}

// The first pre-bound control whose name hash matches. ReadChildren fills it instead of creating a
// new control.
CUiObject* CUiWindow::FindPreBound(uint32_t hash) const {
    for (CUiObject* control : m_preBound)
        if (control->NameHashValue() == hash) return control;
    return nullptr;
}

// An edit-box child makes ProcessInput route the frame's code to the window even when the pointer
// is outside it.
bool CUiWindow::HasEditBoxChild() const {
    for (const CUiObject* child : m_children)
        if (child->TypeId() == UI_TYPE_EDITBOX) return true;
    return false;
}

void CUiWindow::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return;
    CUiObject::Render();
    // Later children are drawn over earlier ones, which is why ProcessInput offers input to the
    // list back to front.
    for (CUiObject* child : m_children) child->Render();
}

void CUiWindow::SetEnabled(int enable) {
    for (CUiObject* child : m_children) child->SetEnabled(enable);
    ApplyDisabledColour(enable);
}

// The drag area is four floats (left, top, right and bottom), taken as offsets from the window's
// position.
int CUiWindow::SerializeLayoutPart(CLayoutStream& stream) { return stream.Floats(m_dragArea, 4) ? 1 : 0; }

void CUiWindow::StartFade(float rate, int fadeIn) {
    if (rate == 0.0f) {
        m_fadeActive = 0;
        return;
    }
    // A fade in starts at alpha 0 with a positive rate, and a fade out starts at 1 with the rate
    // negated. A rate of 2 takes half a second either way.
    m_fadeIn = fadeIn ? 1 : 0;
    m_fadeAlpha = m_fadeIn ? 0.0f : 1.0f;
    m_fadeRate = m_fadeIn ? rate : -rate;
    m_fadeElapsed = 0.0f;
    m_fadeActive = 1;
}

void CUiWindow::AdvanceFade(float dt) {
    if (!m_fadeActive) return;
    // Up to the frame after the end, as a screen's fade: what waits for the
    // end looks before this frame's step.
    NoteDueEveryFrame();
    m_fadeElapsed += dt;
    m_fadeAlpha += m_fadeRate * dt;
    // The alpha is clamped to its end value and the fade stops on the frame it gets there. The
    // children still receive that final alpha below.
    if (!m_fadeIn && m_fadeAlpha <= 0.0f) {
        m_fadeAlpha = 0.0f;
        m_fadeActive = 0;
    } else if (m_fadeIn && m_fadeAlpha >= 1.0f) {
        m_fadeAlpha = 1.0f;
        m_fadeActive = 0;
    }
    for (CUiObject* child : m_children) {
        child->SetAlpha(m_fadeAlpha, true);
        child->SetTextAlpha(m_fadeAlpha);
    }
}

void CUiWindow::SetChildrenAlpha(float alpha) { SetDescendantsAlpha(alpha); }

void CUiWindow::SetCapture(CUiObject* control) {
    // Only the name hash is kept, and ProcessInput finds the child again with FindChild each
    // frame. A child that has since been removed simply gets no input.
    m_captured = control ? 1 : 0;
    m_capturedHash = control ? control->NameHashValue() : 0;
}

void CUiWindow::RouteEvent(uint32_t code, CUiObject* control) {
    if (!control || control->HasFlags(UI_DISABLED | UI_HIT_DRAG_AREA)) return;
    // A hook often only records the event for its screen, whose update runs
    // before the next dispatch: a loop at rest must run that frame too, or
    // the click is answered only at the player's next touch. A held button
    // is routed every frame it stays down and needs no wake of its own.
    if (code && code != UI_EVENT_LHOLD && code != UI_EVENT_MHOLD && code != UI_EVENT_RHOLD) NoteDueEveryFrame();
    switch (code) {
        case UI_EVENT_LCLICK:
            OnLButtonClick(control);
            break;
        case UI_EVENT_LPRESS:
            OnLButtonPress(control);
            break;
        case UI_EVENT_LHOLD:
            OnLButtonHold(control);
            break;
        case UI_EVENT_MCLICK:
            OnMButtonClick(control);
            break;
        case UI_EVENT_MPRESS:
            OnMButtonPress(control);
            break;
        case UI_EVENT_MHOLD:
            OnMButtonHold(control);
            break;
        case UI_EVENT_LMCLICK:
            OnLMButtonClick(control);
            break;
        case UI_EVENT_RCLICK:
            OnRButtonClick(control);
            break;
        case UI_EVENT_RPRESS:
            OnRButtonPress(control);
            break;
        case UI_EVENT_RHOLD:
            OnRButtonHold(control);
            break;
        case UI_EVENT_LDOUBLE:
            OnLButtonDoubleClick(control);
            break;
        case UI_EVENT_MDOUBLE:
            OnMButtonDoubleClick(control);
            break;
        case UI_EVENT_RDOUBLE:
            OnRButtonDoubleClick(control);
            break;
        case UI_EVENT_DRAG:
            OnDrag(control);
            break;
        case UI_EVENT_ENTER:
            OnEnter(control);
            break;
        case UI_EVENT_TAB:
            OnTab(control);
            break;
        default:
            break;
    }
}

uint32_t CUiWindow::ReadInputEvent(CZEMDXInput& input, bool keys) {
    uint32_t a = 0, b = 0, c = 0;
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    // The press position still holds the previous press here, because it is updated only after the
    // button codes. A double click is therefore judged against the earlier press, and near holds
    // when either axis is within 1 pixel of it.
    const int dx = std::abs(cursor.x - m_pressPosition.x), dy = std::abs(cursor.y - m_pressPosition.y);
    const bool near = dx < 2 || dy < 2;

    // For each button the conditions are tried in the order release, double click, press, held, so
    // each button sets at most one code.
    if (input.MouseReleased(kLeft))
        a = UI_EVENT_LCLICK;
    else if (input.MouseDoubleClick(kLeft) && near)
        a = UI_EVENT_LDOUBLE;
    else if (input.MousePressed(kLeft))
        a = UI_EVENT_LPRESS;
    else if (input.MouseDown(kLeft))
        a = UI_EVENT_LHOLD;

    if (input.MouseReleased(kRight))
        c = UI_EVENT_RCLICK;
    else if (input.MouseDoubleClick(kRight) && near)
        c = UI_EVENT_RDOUBLE;
    else if (input.MousePressed(kRight))
        c = UI_EVENT_RPRESS;
    else if (input.MouseDown(kRight))
        a = UI_EVENT_RHOLD;

    if (input.MouseReleased(kMiddle))
        b = UI_EVENT_MCLICK;
    else if (input.MouseDoubleClick(kMiddle) && near)
        a = UI_EVENT_MDOUBLE;
    else if (input.MousePressed(kMiddle))
        b = UI_EVENT_MPRESS;
    else if (input.MouseDown(kMiddle))
        a = UI_EVENT_MHOLD;

    if (input.MousePressed(kLeft) || input.MousePressed(kRight) || input.MousePressed(kMiddle))
        m_pressPosition = cursor;

    // A drag replaces the first part: the left button stays down after the pressing frame and the
    // cursor is more than 5 pixels from the press on either axis.
    if (!input.MousePressed(kLeft) && input.MouseDown(kLeft) &&
        (std::abs(cursor.x - m_pressPosition.x) > 5 || std::abs(cursor.y - m_pressPosition.y) > 5))
        a = UI_EVENT_DRAG;

    if (!keys) return a | b | c;
    const bool alt = input.KeyDown(platform::DIK_RMENU) || input.KeyDown(platform::DIK_LMENU);
    // With keys, Tab is checked last and so wins over Enter. Either one replaces the right-button
    // part.
    if ((!alt && input.KeyPressed(platform::DIK_RETURN)) || input.KeyPressed(platform::DIK_NUMPADENTER))
        c = UI_EVENT_ENTER;
    if (input.KeyPressed(platform::DIK_TAB)) c = UI_EVENT_TAB;
    return a | b | c;
}

int CUiWindow::DragWindow(CZEMDXInput& input) {
    // A window that is blocked and not focused cannot be dragged.
    if (!HasFlags(UI_FOCUS) && HasFlags(UI_BLOCKED)) {
        m_dragging = 0;
        return 0;
    }
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    if (input.MousePressed(kLeft)) m_pressPosition = cursor;
    const float px = static_cast<float>(m_pressPosition.x), py = static_cast<float>(m_pressPosition.y);
    // The test uses the press point, not the current cursor, so a drag that started inside the
    // area continues wherever the cursor goes.
    const bool inside = px > m_previousPosition.x + m_dragArea[0] && px < m_previousPosition.x + m_dragArea[2] &&
                        py > m_previousPosition.y + m_dragArea[1] && py < m_previousPosition.y + m_dragArea[3];
    if (inside && input.MouseDown(kLeft)) {
        // m_previousPosition is not updated while a drag lasts, because ProcessInput returns
        // before saving it. A press at (100,50) with the cursor now at (130,60) therefore moves a
        // window from (200,100) to (230,110).
        SetPosition(m_previousPosition.x + static_cast<float>(cursor.x - m_pressPosition.x),
                    m_previousPosition.y + static_cast<float>(cursor.y - m_pressPosition.y));
        m_dragging = 1;
        return 1;
    }
    m_dragging = 0;
    return 0;
}

void CUiWindow::OfferImageStatics(float dt, CZEMDXInput& input) {
    // Static controls with an image get an input step of their own even while another child holds
    // the press.
    for (CUiObject* child : m_children)
        if (child->TypeId() == UI_TYPE_STATIC && child->Image()) child->ProcessInput(dt, input);
}

CUiObject* CUiWindow::OfferChild(CUiObject* child, float dt, CZEMDXInput& input, uint32_t code, bool blocked,
                                 bool* taken, CUiObject** result) {
    if (HasFlags(UI_POINTER_OVER))
        child->AddFlags(UI_POINTER_OVER);
    else
        child->ClearFlags(UI_POINTER_OVER);
    // A child is blocked when the window is, or when a child offered earlier, and so higher up,
    // already took the input. As a result, the event is routed to only one taker per frame.
    if (blocked || *taken)
        child->AddFlags(UI_BLOCKED);
    else
        child->ClearFlags(UI_BLOCKED);
    CUiObject* took = child->ProcessInput(dt, input);
    if (took && !*taken && !blocked) {
        *taken = true;
        *result = took;
        RouteEvent(code, took);
        // The window mirrors the pressed state of the child that took the input.
        if (child->HasFlags(UI_PRESSED))
            AddFlags(UI_PRESSED);
        else
            ClearFlags(UI_PRESSED);
    } else if (!took && child->HasFlags(UI_PRESSED)) {
        OfferImageStatics(dt, input);
    }
    // A blocked child that still returns a control marks the input as taken, so the children below
    // it are blocked too.
    if (took) *taken = true;
    // The capture starts when the left button is held and both the window and this child are
    // pressed. ProcessInput keeps it only while that press lasts.
    if (!m_captured && input.MouseDown(kLeft) && HasFlags(UI_PRESSED) && child->HasFlags(UI_PRESSED)) SetCapture(child);
    return took;
}

CUiObject* CUiWindow::ProcessInput(float dt, CZEMDXInput& input) {
    AdvanceFade(dt);
    // A window flagged as taking all input swallows the frame without routing any event. One
    // flagged as a drag-area hit carries on, and the other flagged states take nothing.
    if (HasFlags(UI_HIDDEN | UI_DISABLED | UI_HIT_DRAG_AREA | UI_TAKES_ALL)) {
        if (HasFlags(UI_TAKES_ALL)) {
            ClearFlags(UI_PRESSED);
            return this;
        }
        if (!HasFlags(UI_HIT_DRAG_AREA)) return nullptr;
    }
    // Under a message box that waits for its answer the keys are the box's:
    // its Enter does not also reach a window below it (a login that would
    // replace the box).
    const CUiWindow* box = g_pUiManager.IsBound() ? g_pUiManager->MessageBox() : nullptr;
    const bool keys = box == this || !CUiMessageBox::AwaitsAnswer(box);
    const uint32_t code = ReadInputEvent(input, keys);
    // A capture lasts while the press that made it is held (a new press
    // captures anew). A window hidden under the held button (a box answered
    // or closed meanwhile) never sees the release: what it captured then must
    // not keep the next click from its other controls when it shows again.
    if (!input.MouseDown(kLeft) || input.MousePressed(kLeft)) SetCapture(nullptr);
    const bool blocked = HasFlags(UI_BLOCKED);

    bool taken = false;
    CUiObject* result = nullptr;
    if (m_captured) {
        // If the captured child is gone, nothing is offered and the frame proceeds as if no child
        // had taken the input.
        if (CUiObject* holder = FindChild(m_capturedHash))
            OfferChild(holder, dt, input, code, blocked, &taken, &result);
    } else {
        // Topmost (last drawn) first. A copy, so that a hook that changes the
        // child list does not move the walk.
        std::vector<CUiObject*> order(m_children.rbegin(), m_children.rend());
        for (CUiObject* child : order) {
            // A drag that was under way in the previous frame stops the walk and leaves the input
            // to DragWindow below.
            if (m_dragging) break;
            OfferChild(child, dt, input, code, blocked, &taken, &result);
        }
    }
    if (result) {
        if (m_captured) OfferImageStatics(dt, input);
        return result;
    }

    // A drag returns before the position is saved, so the drag keeps its starting base.
    if (DragWindow(input)) return this;

    if (HasFlags(UI_HIT_DRAG_AREA)) {
        const float px = static_cast<float>(m_pressPosition.x), py = static_cast<float>(m_pressPosition.y);
        // For a drag-area hit, the pointer counts as inside when the last press lies within the
        // drag area at the current position. Otherwise HitTest runs against the cursor.
        m_pointerInside = (px > m_position.x + m_dragArea[0] && px < m_position.x + m_dragArea[2] &&
                           py > m_position.y + m_dragArea[1] && py < m_position.y + m_dragArea[3])
                              ? 1
                              : 0;
    } else {
        platform::CursorPoint cursor{};
        input.GetCursor(&cursor);
        HitTest({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    }
    if (m_pointerInside || HasEditBoxChild()) RouteEvent(code, this);
    // Saved on every frame that gets this far, and used by DragWindow as the base of the next
    // drag.
    m_previousPosition = m_position;
    // Focus comes from a left release inside the window while the pointer is over it. Any other
    // frame that reaches here drops both focus and the pressed state.
    if (m_pointerInside && input.MouseReleased(kLeft) && HasFlags(UI_POINTER_OVER))
        AddFlags(UI_FOCUS);
    else
        ClearFlags(UI_FOCUS | UI_PRESSED);
    return m_pointerInside && !blocked ? this : nullptr;
}

int CUiWindow::SaveLayout(const char* path) {
    CFileStream file;
    if (!file.OpenWrite(path)) return 0;
    // The version is written first, then the window's record, the child count and each child's
    // record, in the order LoadLayout and ReadChildren read them.
    CLayoutStream s(file, kVersion109);
    float version = kVersion109;
    s.Field(version);
    if (!WriteLayoutRecord(*this, s)) return 0;
    uint32_t count = static_cast<uint32_t>(m_children.size());
    s.Field(count);
    for (CUiObject* child : m_children)
        if (!WriteLayoutRecord(*child, s)) return 0;
    file.Close();
    return s.Failed() ? 0 : 1;
}

int CUiWindow::ReadChildren(CLayoutStream& s) {
    uint32_t count = 0;
    if (!s.Field(count)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type = 0;
        std::string name;
        // Each child record begins with its type and name, which are read here before the rest of
        // the record.
        if (!s.Field(type) || !s.Field(name)) return 0;
        CUiObject* preBound = FindPreBound(NameHash(name));
        // A pre-bound member whose type differs from the record's type fails the load instead of
        // being filled wrongly.
        if (preBound && preBound->TypeId() != type)
            return s.FailData(FormatText("Layout control %s has type 0x%08X, its window expects 0x%08X", name, type,
                                         preBound->TypeId()));
        // Reusing a pre-bound member puts the layout's values into the derived window's own
        // control; otherwise the factory creates one of the record's type.
        CUiObject* control = preBound ? preBound : CreateUiControl(type);
        if (!control) return s.FailData(FormatText("Layout control %s has the unknown type 0x%08X", name, type));
        control->CreateForLayout(this, name);
        if (!ReadLayoutRecord(*control, s, true)) {
            // Only a control created here is deleted on failure, because a pre-bound one belongs
            // to the derived window.
            if (!preBound) delete control;
            return 0;
        }
        // A control is added only after its record reads cleanly.
        AddChild(control);
    }
    return 1;
}

int CUiWindow::LoadLayout(const char* path, uint32_t offset, uint32_t size) {
    CFileStream file;
    if (!file.OpenRead(path)) return 0;
    uint32_t end = file.fileSize();
    // The size bound applies only when it fits inside the file. Offset 100 with size 50 in a
    // 120-byte file leaves end at 120.
    if (size != 0 && offset <= end && end - offset >= size) end = offset + size;
    if (offset > end || !file.Seek(offset)) {
        ErrorReport().SetError(ERR_DATA, "Layout offset %u is past the end of %s", offset, BaseName(path));
        return 0;
    }
    // Read once, then parsed from memory: a layout is a few kilobytes.
    std::vector<uint8_t> bytes(end - offset);
    if (!bytes.empty() && !file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
    file.Close();
    CLayoutStream s(bytes.data(), bytes.size(), 0.0f, BaseName(path));
    float version = 0.0f;
    if (!s.Field(version)) return 0;
    m_layoutVersion = version;
    // Versions are compared as exact floats against the same constants that SaveLayout writes.
    if (version != kVersion109 && version != kVersion107) {
        ErrorReport().SetError(ERR_FILE_VERSION, GetMessageText(MSG_ERROR_FILE_VERSION), BaseName(path));
        return 0;
    }
    s.SetVersion(version);
    uint32_t windowType = 0;
    // The window's type is read to move past it and is not compared with this window's type.
    if (!s.Field(windowType)) return 0;
    if (!ReadLayoutRecord(*this, s, false)) return 0;
    if (!ReadChildren(s)) {
        // The window's name is added to the error left by the child reader.
        ErrorReport().Chain("%s", m_name);
        return 0;
    }
    // On success the derived window's OnLayoutLoaded, where it binds its controls, decides the
    // result.
    return OnLayoutLoaded();
}

CUiObject* CUiWindow::Bind(const char* name, uint32_t type) {
    CUiObject* control = FindChild(NameHash(name));
    // The control is looked up by name hash among the children, and a control of the wrong type
    // counts as missing.
    if (control && control->TypeId() == type) return control;
    ErrorReport().SetError(ERR_DATA, "Layout window %s has no control %s of type 0x%08X", m_name, name, type);
    ErrorReport().Chain("%s", m_name);
    return nullptr;
}
