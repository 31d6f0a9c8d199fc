/*
 * The list keeps its items row-major: item i sits in row i / columns, column i % columns.
 * SetScrollBarWidth and SetRows lay out the scroll bar and the cell grid, and every change to the
 * items calls UpdateScroll so the bar's range follows the number of item rows. Each frame
 * ProcessInput stores the cursor, the time step and the hovered cell. Render then draws the
 * highlight, the items, the scroll bar and the long-item hint from that stored state, so it relies
 * on ProcessInput having run earlier in the frame.
 */
#include "ui/UiListBox.h"

#include <cmath>

#include "engine/input/ZEMDXInput.h"
#include "ui/NextDue.h"
#include "ui/UiWindow.h"
#include "ui/LayoutStream.h"
#include "ui/UiManager.h"
#include "ui/UiTextFit.h"

namespace {

// Used only when the bar is first made; later calls keep the bar's current arrow size.
constexpr float kFirstArrowSize = 20.0f;

// The cell of an offset in cells of `size`, -1 outside any (or for a size a
// damaged layout made 0 or tiny).
int32_t CellIndex(float offset, float size) {
    // Zero, negative and NaN sizes all fail this test. An offset of 25 in cells of 10 gives cell
    // 2; a negative offset gives -1, and the upper bound keeps the cast to int32_t defined.
    if (!(size > 0.0f)) return -1;
    const float cell = offset / size;
    return cell >= 0.0f && cell < 2147483647.0f ? static_cast<int32_t>(cell) : -1;
}

}  // namespace

CUiListBox::CUiListBox() { m_typeId = UI_TYPE_LISTBOX; }

CUiListBox::~CUiListBox() = default;

void CUiListBox::Create(CUiObject* parent, const std::string& name, float x, float y, float width, float height,
                        uint32_t style) {
    CUiObject::Create(parent, name, x, y, width, height, style);
    // Only on the first Create, while there are no children yet, so creating again does not add
    // the highlight a second time.
    if (m_children.empty()) {
        m_marking.Create(this, "MID_ItemMarking", 0, 0, 0, 0, 0);
        AddChild(&m_marking);
    }
}

void CUiListBox::CreateEx(CUiObject* parent, const std::string& name, float x, float y, float width, float height,
                          uint32_t columns, uint32_t rows) {
    Create(parent, name, x, y, width, height, 0);
    SetRows(columns, rows);
}

void CUiListBox::CreateForLayout(CUiWindow* window, const std::string& name) {
    // Starts at zero size and zero columns and rows, which SetRows raises to 1, with no scroll bar
    // width.
    CreateEx(window, name, 0, 0, 0, 0, 0, 0);
    SetScrollBarWidth(0);
}

void CUiListBox::LayOutHighlight() { m_marking.SetSize(m_rowWidth * static_cast<float>(m_columns), m_rowHeight); }

void CUiListBox::SetRows(uint32_t columns, uint32_t rows) {
    m_columns = columns < 1 ? 1 : columns;
    m_rows = rows < 1 ? 1 : rows;
    // The bar's width is taken off before dividing: a 220-wide box with a 20-wide bar and 2
    // columns has 100-wide cells.
    m_rowWidth = (m_size.x - m_scrollBarWidth) / static_cast<float>(m_columns);
    m_rowHeight = m_size.y / static_cast<float>(m_rows);
    LayOutHighlight();
    UpdateScroll();
}

void CUiListBox::SetScrollBarWidth(float width) {
    // Paired with the AddChild at the end, so each call re-attaches the bar instead of adding it
    // again.
    RemoveChild(m_scroll.NameHashValue());
    m_scrollBarWidth = width;
    if (!m_scrollMade) {
        m_scroll.Create(this, "MID_Scroll", m_size.x - width, 0, width, m_size.y, CUiScrollBar::kStyleVertical);
        m_scroll.SetColor(UiColor{1, 0.5f, 0.5f, 1});
        m_scroll.SetArrowSize(kFirstArrowSize);
        m_scrollMade = true;
    } else {
        m_scroll.SetPosition(m_size.x - width, 0);
        m_scroll.SetSize(width, m_size.y);
        m_scroll.SetArrowSize(m_scroll.ArrowSize());
    }
    AddChild(&m_scroll);
}

void CUiListBox::SetTextColour(const UiColor& colour) {
    m_textColour = colour;
    // Overwrites every item's colour, including those added with a colour of their own.
    for (Item& item : m_items) item.colour = colour;
}

void CUiListBox::AddItem(const std::string& text, const UiColor& colour) {
    // Only an alpha of exactly kDefaultColourAlpha is swapped for the list's current colour; any
    // other colour is stored as given.
    m_items.push_back({text, colour.a == kDefaultColourAlpha ? m_textColour : colour});
    UpdateScroll();
}

int CUiListBox::RemoveItem(uint32_t n) {
    if (n >= m_items.size()) return 0;
    m_items.erase(m_items.begin() + n);
    // Only a selection now past the end is cleared; removing an item before the selected one
    // leaves m_selected on the item that moved into its place.
    if (m_selected >= static_cast<int32_t>(m_items.size())) m_selected = -1;
    UpdateScroll();
    return 1;
}

void CUiListBox::Clear() {
    // ClearItems leaves the scroll bar as it was; Clear also resets its range and position.
    ClearItems();
    UpdateScroll();
}

void CUiListBox::ClearItems() {
    m_items.clear();
    m_selected = -1;
}

const char* CUiListBox::GetItemText(int32_t n) const {
    return n >= 0 && static_cast<uint32_t>(n) < m_items.size() ? m_items[n].text.c_str() : nullptr;
}

void CUiListBox::UpdateScroll() {
    // Ceiling division: 7 items in 3 columns make 3 rows. It is done in 64 bits so that the count
    // plus columns cannot wrap.
    const uint64_t itemRows = (static_cast<uint64_t>(ItemCount()) + m_columns - 1) / m_columns;
    m_scroll.SetRange(static_cast<uint32_t>(itemRows), m_rows);
    // Every item change resets the view: to Range() when kStyleFollowLast is set and the rows
    // overflow, otherwise back to the top row.
    if (HasFlags(kStyleFollowLast) && itemRows > m_rows)
        m_scroll.SetPosition(m_scroll.Range());
    else
        m_scroll.SetPosition(0u);
}

int32_t CUiListBox::ItemAtPoint(const UiPoint& point) {
    // Rejects zero and NaN cell sizes before they are used as divisors.
    if (!(m_rowWidth > 0.0f) || !(m_rowHeight > 0.0f)) return -1;
    const UiPoint a = GetAbsolutePos();
    const float fx = (point.x - a.x) / m_rowWidth, fy = (point.y - a.y) / m_rowHeight;
    // Only the visible grid counts: a point below the last visible row gives -1 even when more
    // items follow.
    if (fx < 0.0f || fy < 0.0f || fx >= static_cast<float>(m_columns) || fy >= static_cast<float>(m_rows)) return -1;
    // Row 1, column 2 with first visible row 3 and 4 columns gives (1 + 3) * 4 + 2 = 18.
    const uint64_t index =
        (static_cast<uint64_t>(static_cast<uint32_t>(fy)) + FirstVisibleRow()) * m_columns + static_cast<uint32_t>(fx);
    return index < m_items.size() ? static_cast<int32_t>(index) : -1;
}

CUiObject* CUiListBox::ProcessInput(float dt, CZEMDXInput& input) {
    // A hidden or disabled box, or a UI_TAKES_ALL box outside a drag area, drops any press and
    // takes no input.
    if (HasFlags(UI_HIDDEN | UI_DISABLED) || (HasFlags(UI_TAKES_ALL) && !HasFlags(UI_HIT_DRAG_AREA))) {
        ClearFlags(UI_PRESSED);
        return nullptr;
    }
    m_dt = dt;
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    m_cursor = {static_cast<float>(cursor.x), static_cast<float>(cursor.y)};
    // The scroll bar and the highlight copy this box's pointer-over and blocked flags, so they
    // answer the pointer only as the box may.
    const uint32_t shared = UI_POINTER_OVER | UI_BLOCKED;
    for (CUiObject* part : {static_cast<CUiObject*>(&m_scroll), static_cast<CUiObject*>(&m_marking)}) {
        part->ClearFlags(shared);
        part->AddFlags(Flags() & shared);
    }
    m_pointerInside = 0;
    // A blocked box skips the hit test and keeps m_pointerInside at 0, so below it acts as if the
    // pointer were outside.
    if (!HasFlags(UI_BLOCKED)) HitTest(m_cursor);

    // The scroll bar gets the input first; while it takes it, the highlight is hidden and the
    // bar's answer is returned.
    if (CUiObject* took = m_scroll.ProcessInput(dt, input)) {
        m_marking.AddFlags(UI_HIDDEN);
        return took;
    }
    // While the bar stays pressed, the list counts as pressed too and takes no item clicks.
    if (m_scroll.HasFlags(UI_PRESSED)) {
        AddFlags(UI_PRESSED);
        return nullptr;
    }
    // With the pointer off the list, a release ends the press, the focus goes, and the hover cell
    // resets, which also restarts DrawHint's timer.
    if (!m_pointerInside || !HasFlags(UI_POINTER_OVER)) {
        if (input.MouseReleased(0)) ClearFlags(UI_PRESSED);
        m_marking.AddFlags(UI_HIDDEN);
        ClearFlags(UI_FOCUS);
        m_hoverColumn = m_hoverRow = -1;
        return nullptr;
    }
    const UiPoint a = GetAbsolutePos();
    m_hoverColumn = CellIndex(m_cursor.x - a.x, m_rowWidth);
    m_hoverRow = CellIndex(m_cursor.y - a.y, m_rowHeight);
    if (m_hoverRow >= 0) m_marking.SetPosition(0, static_cast<float>(m_hoverRow) * m_rowHeight);
    // The highlight is resized only when it is more than a pixel off a full row, as after SetRows
    // changed the cell width.
    if (std::fabs(m_marking.Size().x - m_rowWidth * static_cast<float>(m_columns)) > 1.0f) LayOutHighlight();
    if (HasFlags(kStyleNoHighlight))
        m_marking.AddFlags(UI_HIDDEN);
    else
        m_marking.ClearFlags(UI_HIDDEN);
    // A press claims the input; the selection waits for the release below.
    if (input.MouseDown(0)) {
        AddFlags(UI_PRESSED);
        return this;
    }
    if (input.MouseReleased(0)) {
        // The release selects whatever is under the pointer, -1 over an empty cell, but reports
        // the box as taking the input only when it was pressed.
        m_selected = ItemAtPoint(m_cursor);
        AddFlags(UI_FOCUS);
        const bool wasPressed = HasFlags(UI_PRESSED);
        ClearFlags(UI_PRESSED);
        return wasPressed ? this : nullptr;
    }
    // Plain hovering still claims the pointer unless the box sits in a drag area.
    return HasFlags(UI_HIT_DRAG_AREA) ? nullptr : this;
}

void CUiListBox::DrawItems(const UiPoint& origin) {
    if (m_items.empty() || !(m_textAlpha > 0.0f) || !m_font) return;
    // first is the index of the top-left visible item; shown is how many cells the grid holds.
    const uint64_t first = static_cast<uint64_t>(FirstVisibleRow()) * m_columns;
    const uint64_t shown = static_cast<uint64_t>(m_rows) * m_columns;
    const float shift = HasFlags(kStyleTextPastScrollBar) ? m_scrollBarWidth : 0.0f;
    const float lineHeight = static_cast<float>(m_font->LineHeight());
    if (m_selected >= 0 && !HasFlags(kStyleNoSelectionQuad)) {
        const uint64_t s = static_cast<uint64_t>(m_selected);
        // The selection quad is drawn only while the selected item's row is in view, at that row's
        // offset from the top.
        if (s >= first && s < first + shown)
            g_pUiManager->DrawQuad(PackColor(m_selectionColour), nullptr, nullptr, origin.x,
                                   origin.y + static_cast<float>((s - first) / m_columns) * m_rowHeight,
                                   m_marking.Size().x, m_marking.Size().y);
    }
    for (uint64_t i = 0; i < shown && first + i < m_items.size(); ++i) {
        const Item& item = m_items[first + i];
        // Items keep their own colours; a disabled list draws them dimmed.
        const float x = origin.x + static_cast<float>(i % m_columns) * m_rowWidth + 5 + shift;
        // Text is centred in its row: a row height of 20 and a line height of 14 put it 3 pixels
        // down.
        const float y = origin.y + static_cast<float>(i / m_columns) * m_rowHeight + (m_rowHeight - lineHeight) * 0.5f;
        UiColor colour = HasFlags(UI_DISABLED) ? DimmedColor(item.colour) : item.colour;
        colour.a = m_textAlpha;
        m_font->Draw(PixelCoord(x), PixelCoord(y),
                     FitTextToWidth(*m_font, item.text, m_rowWidth - kTextRoom), PackColor(colour));
    }
}

void CUiListBox::DrawHint(const UiPoint& origin) {
    // Moving to another cell or off the grid resets the timer, so the hint needs the pointer to
    // stay on one cell across renders.
    if (m_hoverColumn < 0 || m_hoverRow < 0 || m_hoverColumn != m_hintColumn || m_hoverRow != m_hintRow) {
        m_hoverTime = 0.0f;
        m_hintColumn = m_hoverColumn;
        m_hintRow = m_hoverRow;
        return;
    }
    // The timer advances by the step stored in ProcessInput, and only while the manager lets draw
    // timers run.
    if (g_pUiManager->DrawTimersRun()) m_hoverTime += m_dt;
    // Asks for a frame when the delay ends, so the hint appears without further input.
    if (!(m_hoverTime > kHintDelay)) NoteDueIn(kHintDelay - m_hoverTime);
    if (!(m_hoverTime > kHintDelay) || !m_font || !(m_textAlpha > 0.0f)) return;
    const int32_t index = ItemAtPoint(m_cursor);
    if (index < 0) return;
    const Item& item = m_items[static_cast<size_t>(index)];
    int32_t w = 0, h = 0;
    m_font->Measure(item.text, &w, &h);
    // The hint is shown only for items wider than their row allows, the ones drawn shortened.
    if (!(static_cast<float>(w) > m_rowWidth - kTextRoom)) return;
    // Drawn at the row's top edge, without the kStyleTextPastScrollBar shift that DrawItems
    // applies.
    const float x = origin.x + static_cast<float>(m_hoverColumn) * m_rowWidth + 5;
    const float y = origin.y + static_cast<float>(m_hoverRow) * m_rowHeight;
    UiColor colour = item.colour;
    colour.a = m_textAlpha;
    m_font->Draw(PixelCoord(x), PixelCoord(y), item.text, PackColor(colour));
}

void CUiListBox::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) {
        // A hidden list forgets its hover cell, so the hint delay starts over once it is shown
        // again.
        m_hoverColumn = m_hoverRow = -1;
        return;
    }
    // Draw order: the box itself, the highlight, the items, the scroll bar, and the hint above all
    // of them.
    CUiObject::Render();
    m_marking.Render();
    const UiPoint origin = GetAbsolutePos();
    DrawItems(origin);
    m_scroll.Render();
    DrawHint(origin);
}

void CUiListBox::SetEnabled(int enable) {
    for (CUiObject* part : m_children) part->SetEnabled(enable);
    ApplyDisabledColour(enable, &m_textColour, &m_savedTextColour);
}

int CUiListBox::SerializeLayoutPart(CLayoutStream& s) {
    uint32_t columns = m_columns, rows = m_rows, font = FontIndex();
    float width = m_scrollBarWidth;
    // A disabled list writes its saved colour, so a layout written while disabled does not store
    // the dimmed one.
    const UiColor& own = HasFlags(UI_DISABLED) ? m_savedTextColour : m_textColour;
    float colour[4] = {own.r, own.g, own.b, own.a};
    // The same calls read or write, depending on the stream, in a fixed order: columns, rows, bar
    // width, colour, font; any failure returns 0.
    if (!s.Field(columns) || !s.Field(rows) || !s.Field(width) || !s.Floats(colour, 4) || !s.Field(font)) return 0;
    if (!s.Reading()) return 1;
    // The bar width goes first because SetRows takes it off the cell width.
    SetScrollBarWidth(width);
    SetRows(columns, rows);
    SetTextColour({colour[0], colour[1], colour[2], colour[3]});
    // The colour read becomes the saved colour, and is then dimmed if the list is already
    // disabled.
    m_savedTextColour = m_textColour;
    if (HasFlags(UI_DISABLED)) m_textColour = DimmedColor(m_textColour);
    SetFont(font);
    return 1;
}
