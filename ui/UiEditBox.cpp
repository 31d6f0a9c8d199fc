/*
 * A single-line text box whose text lives in a fixed buffer that the UI manager's input method
 * writes into while the box has focus. A left click inside takes focus, any mouse press outside
 * drops it, and OnFocusGained hands the buffer and, when anchored, the caret rectangle to the
 * input method. While focused and not a password box, Enter remembers the line and Up and Down
 * cycle through remembered lines. Render draws the buffer plus the composition, starred for
 * passwords, scrolled to its end, with a blinking caret.
 */
#include "ui/UiEditBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/input/ZEMDXInput.h"
#include "platform/CodePage.h"
#include "ui/LayoutStream.h"
#include "ui/NextDue.h"
#include "ui/UiManager.h"
#include "ui/UiTextFit.h"
#include "ui/UiWindow.h"

CUiEditBox::CUiEditBox() { m_typeId = UI_TYPE_EDITBOX; }

CUiEditBox::~CUiEditBox() {
    // Gone with the manager's binding when the manager's own destructor deletes it.
    if (g_pUiManager.IsBound() && IsFocus()) LoseFocus();
}

void CUiEditBox::Create(CUiObject* parent, const std::string& name, float x, float y, float width, float height,
                        uint32_t style) {
    CUiObject::Create(parent, name, x, y, width, height, style);
    // The style is also kept as m_editStyle, the value the layout stores.
    m_editStyle = style;
}

bool CUiEditBox::IsFocus() const { return g_pUiManager->Focus() == this; }

// The flag is always cleared, but the input method and the manager's focus are touched only when
// this box holds focus, so another box's buffer is never detached.
void CUiEditBox::LoseFocus() {
    ClearFlags(UI_FOCUS);
    if (!IsFocus()) return;
    g_pUiManager->Ime().SetEditBuffer(nullptr, 0);
    g_pUiManager->SetFocus(nullptr);
}

void CUiEditBox::OnFocusGained() {
    m_caretTimer = kCaretAtFocus;
    g_pUiManager->Ime().SetEditBuffer(m_buffer, kBufferSize);
    if (m_imeAnchored) {
        // Taken at the focus, not at the bind: a window is placed after its layout is read.
        const UiPoint at = GetAbsolutePos();
        // The rectangle sits one box height above the box's top, 1 wide: a 20-high box at
        // (100,200) gives (100,180), 1×20.
        g_pUiManager->Ime().SetCaretRect(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y - m_size.y), 1,
                                         static_cast<int32_t>(m_size.y));
    }
}

// One byte stays free for the terminator: 0 becomes 1, anything over kBufferSize - 1 becomes
// kBufferSize - 1.
void CUiEditBox::SetByteLimit(int bytes) { m_byteLimit = std::clamp(bytes, 1, static_cast<int>(kBufferSize) - 1); }

void CUiEditBox::SetText(const char* text) {
    if (!text) return;
    const std::string whole(text);
    // At most kBufferSize - 1 bytes, as far as Cp949CutLength allows, so the terminator always
    // fits.
    const size_t bytes = platform::Cp949CutLength(whole, kBufferSize - 1);
    std::memcpy(m_buffer, whole.data(), bytes);
    m_buffer[bytes] = '\0';
    // The input method holds the focused box's text; it takes the new one and
    // writes it back into the buffer.
    if (IsFocus()) g_pUiManager->Ime().SetEditText(m_buffer);
}

// A known line moves to the front instead of being repeated; at kHistorySize the oldest lines at
// the back are dropped.
void CUiEditBox::Remember(const std::string& line) {
    auto known = std::find(m_history.begin(), m_history.end(), line);
    if (known != m_history.end()) m_history.erase(known);
    if (m_history.size() >= kHistorySize) m_history.resize(kHistorySize - 1);
    m_history.push_front(line);
}

CUiObject* CUiEditBox::ProcessInput(float dt, CZEMDXInput& input) {
    if (HasFlags(UI_HIDDEN | UI_DISABLED | UI_HIT_DRAG_AREA | UI_TAKES_ALL)) {
        ClearFlags(UI_PRESSED);
        return nullptr;
    }
    // Reset first so a blocked box, which skips the hit test, counts as outside.
    m_pointerInside = 0;
    if (!HasFlags(UI_BLOCKED)) {
        platform::CursorPoint cursor{};
        input.GetCursor(&cursor);
        HitTest({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    }
    m_caretTimer += dt;
    const bool anyPress = input.MousePressed(0) || input.MousePressed(1) || input.MousePressed(2);
    if (m_pointerInside && input.MousePressed(0) && HasFlags(UI_POINTER_OVER)) {
        g_pUiManager->SetFocus(this);
    } else if (!m_pointerInside && anyPress) {
        LoseFocus();
    }
    // Password boxes never remember or recall lines.
    if (!HasFlags(UI_FOCUS) || IsPassword()) return nullptr;
    const std::string text(m_buffer);
    if (input.KeyPressed(platform::DIK_RETURN)) {
        if (!text.empty()) Remember(text);
    } else if (input.KeyPressed(platform::DIK_UP) && !m_history.empty()) {
        std::string front = m_history.front();
        m_history.pop_front();
        SetText(front.c_str());
        m_history.push_back(std::move(front));
    } else if (input.KeyPressed(platform::DIK_DOWN) && !m_history.empty()) {
        std::string back = m_history.back();
        m_history.pop_back();
        SetText(back.c_str());
        m_history.push_front(std::move(back));
    }
    // The box never claims the input for its caller.
    return nullptr;
}

std::string CUiEditBox::ShownText() const {
    std::string text(m_buffer);
    if (HasFlags(UI_FOCUS) && IsFocus()) text += g_pUiManager->Ime().GetComposition();
    if (!IsPassword()) return text;
    // One star per character, a two-byte character being one.
    size_t characters = 0;
    // "ab" followed by one two-byte character gives "***".
    for (size_t at = 0; at < text.size(); ++characters) at += TextCharacterBytes(text, at);
    return std::string(characters, '*');
}

void CUiEditBox::Render() {
    // A transparent text colour hides the box's base image too.
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN) || !(m_textColour.a > 0.0f)) return;
    CUiObject::Render();
    if (m_caretTimer > 1.0f) m_caretTimer = 0.0f;
    // Reports when the caret next changes, so a frame is due then.
    if (HasFlags(UI_FOCUS) && IsFocus()) NoteDueIn(UntilCaretChange());
    if (!m_font) return;
    const UiPoint a = GetAbsolutePos();
    const int32_t x = PixelCoord(a.x) + m_font->LeftMargin();
    // Centred vertically: a 24-high box with a 14-high line puts the text trunc(5) = 5 pixels
    // below the top.
    const int32_t y = PixelCoord(a.y + std::trunc((m_size.y - static_cast<float>(m_font->LineHeight())) * 0.5f));
    // A text longer than the box scrolls: its end, where the caret is, stays
    // in view. Fitted with the caret's room whether it blinks on or off, so
    // the text keeps its place.
    const bool caretRoom = HasFlags(UI_FOCUS);
    const float room = m_size.x - static_cast<float>(m_font->LeftMargin() + m_font->RightMargin());
    std::string shown = TailThatFits(*m_font, ShownText() + (caretRoom ? "|" : ""), room);
    // Fitting keeps the text's end, so its last character is the caret bar.
    if (caretRoom && !shown.empty() && !CaretShown()) shown.pop_back();
    if (!shown.empty()) m_font->Draw(x, y, shown, PackColor(m_textColour));
}

void CUiEditBox::SetEnabled(int enable) {
    ApplyDisabledColour(enable, &m_textColour, &m_savedTextColour);
}

// The colour and edit style come first; the font index follows except in kVersion107 layouts,
// which give font 0. Read values are applied only after every field succeeded.
int CUiEditBox::SerializeLayoutPart(CLayoutStream& s) {
    const UiColor& own = HasFlags(UI_DISABLED) ? m_savedTextColour : m_textColour;
    float colour[4] = {own.r, own.g, own.b, own.a};
    uint32_t font = FontIndex();
    if (!s.Floats(colour, 4) || !s.Field(m_editStyle)) return 0;
    // Older layouts have no font index: font 0.
    if (s.Version() == CUiWindow::kVersion107)
        font = 0;
    else if (!s.Field(font))
        return 0;
    if (!s.Reading()) return 1;
    m_textColour = {colour[0], colour[1], colour[2], colour[3]};
    m_savedTextColour = m_textColour;
    if (HasFlags(UI_DISABLED)) m_textColour = DimmedColor(m_textColour);
    SetFont(font);
    return 1;
}
