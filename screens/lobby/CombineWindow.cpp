/*
 * Binds the nine card places of the combination panel, each a check button, name, icon and data
 * static, plus a title, close and combine button. Clicks are turned into latches the market reads.
 * A place takes a pick only when its icon is visible or a card is being held; while holding,
 * clicks never reach close or combine. Render then adds the level frame of each visible place.
 */
#include "screens/lobby/CombineWindow.h"

#include "engine/core/MessageTable.h"
#include "screens/lobby/HeroCardMarks.h"
#include "screens/lobby/LobbySteps.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

int CCombineWindow::OnLayoutLoaded() {
    for (int n = 1; n <= kPlaces; ++n) {
        CardPlace& p = m_places[static_cast<size_t>(n - 1)];
        p.button = static_cast<CUiCheckButton*>(
            Bind(lobby::NumberedName("ID_CHECKBUTTON_COMBI_ITEM%d", n).c_str(), UI_TYPE_CHECKBUTTON));
        p.name = static_cast<CUiStatic*>(
            Bind(lobby::NumberedName("ID_STATIC_COMBI_ITEM_NAME%d", n).c_str(), UI_TYPE_STATIC));
        p.icon = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_COMBI_ITEM%d", n).c_str(), UI_TYPE_STATIC));
        p.data = static_cast<CUiStatic*>(
            Bind(lobby::NumberedName("ID_STATIC_COMBI_ITEM_DATA%d", n).c_str(), UI_TYPE_STATIC));
        // Any missing place control, or the close or combine button, fails the layout; the title
        // is not required here.
        if (!p.button || !p.name || !p.icon || !p.data) return 0;
    }
    m_title = static_cast<CUiStatic*>(Bind("ID_STATIC_TITLE", UI_TYPE_STATIC));
    m_closeButton = static_cast<CUiButton*>(Bind("ID_BUTTON_CLOSE", UI_TYPE_BUTTON));
    m_combineButton = static_cast<CUiButton*>(Bind("ID_BUTTON_COMB", UI_TYPE_BUTTON));
    if (!m_closeButton || !m_combineButton) return 0;
    m_closeButton->SetCaption(GetMessageText(MSG_CLOSE));
    return 1;
}

void CCombineWindow::SetTitle(int kind) {
    // A nonzero kind picks the jewel title.
    lobby::SetLabel(m_title, GetMessageText(kind ? MSG_COMBINATION_JEWEL_COMBINATION : MSG_COMBINATION_CHAR_COMBINATION));
}

void CCombineWindow::ClearSlotMarks() {
    for (const CardPlace& p : m_places) p.button->SetChecked(false);
}

bool CCombineWindow::PickPlace(CUiObject* control) {
    for (int n = 0; n < kPlaces; ++n) {
        const CardPlace& p = m_places[static_cast<size_t>(n)];
        if (control != p.button) continue;
        // Marks are cleared before the check, so a click on an empty place with nothing held still
        // unchecks every place and takes no pick.
        ClearSlotMarks();
        if (p.icon->Colour().a <= 0.0f && !m_holding) return false;
        p.button->SetChecked(true);
        m_pick.Set(n);
        return true;
    }
    return false;
}

void CCombineWindow::OnLButtonClick(CUiObject* control) {
    // Clicks count only while the normal cursor shows.
    if (!control || g_pUiManager->CursorIndex() != lobby::kNormalCursor) return;
    // A taken pick, or holding a card, consumes the click.
    if (PickPlace(control) || m_holding) return;
    if (control == m_closeButton) m_close.Set();
    if (control == m_combineButton) m_combine.Set();
}

void CCombineWindow::OnSecondPick(CUiObject* control) {
    if (!control || g_pUiManager->CursorIndex() != lobby::kNormalCursor) return;
    // A right click also sets m_secondPick; TakePick clears it along with the pick.
    if (PickPlace(control)) m_secondPick.Set();
}

void CCombineWindow::Render() {
    CUiWindow::Render();
    if (HasFlags(UI_HIDDEN)) return;
    for (size_t n = 0; n < m_places.size(); ++n)
        if (m_places[n].button->Colour().a > 0.0f) CHeroCardMarks::DrawLevel(m_places[n].icon, m_levels[n]);
}
