/*
 * A popup list window in the lower layer. AddItem adds a row and resizes the window: it is one row
 * height per item, and it is widened to the widest text plus padding. Each input frame, the window
 * is first pulled back inside the screen and then handled as a normal window. A click on the list
 * records its selection.
 */
#include "ui/UiPopupMenu.h"

#include <cmath>

#include "engine/input/ZEMDXInput.h"
#include "ui/UiManager.h"

CUiPopupMenu::CUiPopupMenu(CUiWindow* owner) : m_owner(owner) {}

// The list is a member: the window's clean-up knows it as pre-bound and leaves it.
CUiPopupMenu::~CUiPopupMenu() = default;

void CUiPopupMenu::Create(const std::string& name) {
    CUiWindow::Create(nullptr, name, 0, 0, 100, 30, 0);
    m_menuWidth = 100;
    AddFlags(UI_HIDDEN);
    // The list is inset 5 pixels on each side, which is why AddItem sizes it 10 smaller than the
    // window.
    m_list.CreateEx(this, "ID_LIST_POPUP_MENU", 5, 5, 90, 20, 1, 1);
    m_list.SetFont(0);
    m_list.SetScrollBarWidth(0);
    m_list.SetRows(1, 1);
    m_list.ScrollBar().AddFlags(UI_HIDDEN);
    AddPreBound(&m_list);
    AddChild(&m_list);
    g_pUiManager->AddLowerWindow(this);
}

void CUiPopupMenu::AddItem(const std::string& text, const UiColor& colour) {
    m_list.AddItem(text, colour);
    if (IUiFont* font = m_list.Font()) {
        int32_t w = 0, h = 0;
        font->Measure(text, &w, &h);
        // The width only grows, and it becomes the text width plus the padding.
        if (m_menuWidth < static_cast<float>(w)) m_menuWidth = static_cast<float>(w) + kTextPadding;
    }
    // For example, three items give a height of three times kRowHeight.
    const float height = static_cast<float>(m_list.ItemCount()) * kRowHeight;
    SetSize(m_menuWidth, height);
    m_list.SetSize(m_menuWidth - 10, height - 10);
    m_list.SetRows(1, m_list.ItemCount());
}

CUiObject* CUiPopupMenu::ProcessInput(float dt, CZEMDXInput& input) {
    UiPoint at = m_position;
    if (m_parent) {
        const UiPoint base = m_parent->GetAbsolutePos();
        at = {base.x + at.x, base.y + at.y};
    }
    const float screenW = static_cast<float>(CUiManager::kScreenWidth);
    const float screenH = static_cast<float>(CUiManager::kScreenHeight);
    // The overhang is taken off, so x 1000 with a width of 100 moves to 976.
    if (at.x + m_size.x > screenW) at.x -= at.x + m_size.x - screenW;
    if (at.y + m_size.y > screenH) at.y -= at.y + m_size.y - screenH;
    SetPosition(std::trunc(at.x), std::trunc(at.y));
    return CUiWindow::ProcessInput(dt, input);
}

void CUiPopupMenu::OnLButtonClick(CUiObject* control) {
    // A click on any other control leaves m_selected unchanged.
    if (control == &m_list) m_selected = m_list.Selected();
}
