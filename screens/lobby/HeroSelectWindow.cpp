/*
 * Binds the hero select layout's controls by name, draws card marks over the hero buttons and
 * player rows, and turns clicks into pending state that the owning screen polls. OnLayoutLoaded
 * must succeed first, because it fills the control pointers and loads the marks that Render and
 * the click handling use. A click only records something: a flag in m_flags, the pressed hero, the
 * race tab or the team half. The matching Take method returns that record once and resets it, so
 * only one poll sees each press.
 */
#include "screens/lobby/HeroSelectWindow.h"

#include <cstdio>
#include <string>

#include "engine/core/MessageTable.h"
#include "screens/lobby/LobbySteps.h"
#include "engine/core/TextFormat.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

namespace {

// Colour passed to FormatText for the team-chat prompt; the all-chat prompt is set without it.
constexpr uint32_t kTeamPromptColour = 0xffff00;

}  // namespace

int CHeroSelectWindow::OnLayoutLoaded() {
    // Binds a static by its layout name. Statics are not null-checked here; among them only
    // m_detail is checked below.
    auto stat = [this](const char* name) { return static_cast<CUiStatic*>(Bind(name, UI_TYPE_STATIC)); };
    m_portrait = stat("ID_STATIC_CHAR");
    m_heroName = stat("ID_STATIC_CHARNAME");
    m_title = stat("ID_STATIC_JOB");
    m_raceIcon = stat("ID_STATIC_RACEICON");
    m_classIcon = stat("ID_STATIC_STATICON");
    // Same order as m_stats, so Stat(i) reaches the i-th name. The loop runs m_stats.size() times,
    // so this list must hold at least nine names.
    const char* stats[] = {"ID_STATIC_STR",    "ID_STATIC_DEX",         "ID_STATIC_INT",
                           "ID_STATIC_ATTACK", "ID_STATIC_DEFENCE",     "ID_STATIC_HP",
                           "ID_STATIC_MANA",   "ID_STATIC_ATTACKSPEED", "ID_STATIC_HPMP"};
    for (size_t i = 0; i < m_stats.size(); ++i) m_stats[i] = stat(stats[i]);
    m_description = static_cast<CUiListBox*>(Bind("ID_LIST_CHARINFO", UI_TYPE_LISTBOX));
    m_detail = stat("ID_STATIC_DETAIL");
    m_page = stat("ID_STATIC_PAGE");
    m_limit = stat("ID_STATIC_LIMITTIME");
    // Each player row binds four statics, each named from its pattern and the row index.
    for (int i = 0; i < kRows; ++i) {
        PlayerRow& row = m_rows[static_cast<size_t>(i)];
        row.nick = stat(lobby::NumberedName("ID_STATIC_NICK_%d", i).c_str());
        row.grade = stat(lobby::NumberedName("ID_STATIC_CLASS_%d", i).c_str());
        row.raceName = stat(lobby::NumberedName("ID_STATIC_RACENAME_%d", i).c_str());
        row.portrait = stat(lobby::NumberedName("ID_STATIC_IMAGE_%d", i).c_str());
    }
    m_hunterLabel = stat("ID_STATIC_TAB_HUN");
    // The order sets the tab index: SelectRaceTab(0) checks the first name and SelectRaceTab(4)
    // the last.
    const char* tabs[] = {"ID_CHECKBUTTON_HUN", "ID_CHECKBUTTON_VAM", "ID_CHECKBUTTON_WOLF", "ID_CHECKBUTTON_MAGE",
                          "ID_CHECKBUTTON_HIDDEN"};
    for (int i = 0; i < kRaceTabs; ++i)
        m_tabs[static_cast<size_t>(i)] = static_cast<CUiCheckButton*>(Bind(tabs[i], UI_TYPE_CHECKBUTTON));
    m_before = static_cast<CUiButton*>(Bind("ID_BUTTON_BEFORE", UI_TYPE_BUTTON));
    m_next = static_cast<CUiButton*>(Bind("ID_BUTTON_NEXT", UI_TYPE_BUTTON));
    for (int i = 0; i < kHeroButtons; ++i)
        m_heroes[static_cast<size_t>(i)] =
            static_cast<CUiButton*>(Bind(lobby::NumberedName("ID_BUTTON_CHAR_%d", i).c_str(), UI_TYPE_BUTTON));
    m_random = static_cast<CUiButton*>(Bind("ID_BUTTON_RANDOM", UI_TYPE_BUTTON));
    m_ok = static_cast<CUiButton*>(Bind("ID_BUTTON_OK", UI_TYPE_BUTTON));
    m_cancel = static_cast<CUiButton*>(Bind("ID_BUTTON_CANCEL", UI_TYPE_BUTTON));
    m_chatList = static_cast<CUiListBox*>(Bind("ID_LIST_CHAT", UI_TYPE_LISTBOX));
    m_chatEdit = static_cast<CUiEditBox*>(Bind("ID_EDIT_CHAT", UI_TYPE_EDITBOX));
    m_prompt = stat("ID_STATIC_MESSAGE");
    // Halves 0 and 1; a click checks one half and unchecks the other.
    m_halves = {static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_TEAM1", UI_TYPE_CHECKBUTTON)),
                static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_TEAM2", UI_TYPE_CHECKBUTTON))};
    // Loading fails (0) if any hero button, race tab, or the random, OK, cancel, chat list, chat
    // edit or detail control is missing. The other controls may stay null.
    for (CUiButton* b : m_heroes)
        if (!b) return 0;
    for (CUiCheckButton* t : m_tabs)
        if (!t) return 0;
    if (!m_random || !m_ok || !m_cancel || !m_chatList || !m_chatEdit || !m_detail) return 0;
    // The prompt is optional. Its y is the edit's y minus its own height, so an edit at y 500 with
    // a 20-high prompt puts the prompt at 480.
    if (m_prompt) {
        // The prompt sits right above the chat edit.
        m_prompt->SetPosition(m_chatEdit->Position().x, m_chatEdit->Position().y - m_prompt->Size().y);
    }
    if (!m_marks.Load()) return 0;
    // Starts in team chat, which also sets the prompt text.
    SetChatMode(0);
    return 1;
}

void CHeroSelectWindow::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return;
    CUiWindow::Render();
    // The window's controls draw first, so the marks land on top. notOwned is inverted into the
    // owned flag that DrawCard takes.
    for (size_t i = 0; i < m_heroes.size(); ++i) m_marks.DrawCard(m_heroes[i], !notOwned[i], cardLevel[i]);
    for (size_t row = 0; row < m_rows.size(); ++row) CHeroCardMarks::DrawLevel(m_rows[row].portrait, rowCardLevel[row]);
}

void CHeroSelectWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    // Hero buttons are checked first, then race tabs, then team halves, returning at the first
    // match. The five pick buttons only set their flag.
    for (int i = 0; i < kHeroButtons; ++i)
        if (control == m_heroes[static_cast<size_t>(i)]) return PressHero(i);
    for (int i = 0; i < kRaceTabs; ++i) {
        if (control != m_tabs[static_cast<size_t>(i)]) continue;
        SelectRaceTab(i);
        // Only a click marks the tab for TakeRaceTab; a direct SelectRaceTab call is not reported.
        m_tabPressed = true;
        return;
    }
    // Clicking half 1 checks it, unchecks half 0 if bound, and records 1 for TakeHalfButton.
    for (int i = 0; i < 2; ++i) {
        if (control != m_halves[static_cast<size_t>(i)]) continue;
        m_halves[static_cast<size_t>(i)]->SetChecked(true);
        if (m_halves[static_cast<size_t>(1 - i)]) m_halves[static_cast<size_t>(1 - i)]->SetChecked(false);
        m_halfPressed = i;
        return;
    }
    // The named flags sit at indexes 12..16; lower indexes are set only through PressCommand.
    if (control == m_before) m_flags[FLAG_BEFORE] = 1;
    if (control == m_next) m_flags[FLAG_NEXT] = 1;
    if (control == m_random) m_flags[FLAG_RANDOM] = 1;
    if (control == m_ok) m_flags[FLAG_OK] = 1;
    if (control == m_cancel) m_flags[FLAG_CANCEL] = 1;
}

int CHeroSelectWindow::TakeCommand(int index) {
    // An out-of-range or unset index returns 0 and leaves every flag. A set flag returns 1 and
    // clears all of them, so with OK and cancel both set, taking OK returns 1 and a later cancel
    // take returns 0.
    if (index < 0 || index >= kFlags || !m_flags[static_cast<size_t>(index)]) return 0;
    m_flags.fill(0);
    return 1;
}

int CHeroSelectWindow::TakeHeroButton() {
    if (!m_heroPressed) return -1;
    m_heroPressed = false;
    return m_pressedHero;
}

int CHeroSelectWindow::TakeRaceTab() {
    // m_raceTab itself is kept for RaceTab; only the pressed mark is reset.
    if (!m_tabPressed) return -1;
    m_tabPressed = false;
    return m_raceTab;
}

int CHeroSelectWindow::TakeHalfButton() {
    // There is no separate pressed flag here: -1 means no half was clicked, and taking resets the
    // value to it.
    const int half = m_halfPressed;
    m_halfPressed = -1;
    return half;
}

void CHeroSelectWindow::ClearRaceTabs() {
    for (CUiCheckButton* tab : m_tabs)
        if (tab) tab->SetChecked(false);
}

void CHeroSelectWindow::SelectRaceTab(int tab) {
    // Out-of-range tabs are ignored, and the current checks stay. Otherwise every tab is unchecked
    // so only the chosen one stays checked. The chosen tab is dereferenced, which relies on
    // OnLayoutLoaded having returned 1.
    if (tab < 0 || tab >= kRaceTabs) return;
    ClearRaceTabs();
    m_raceTab = tab;
    m_tabs[static_cast<size_t>(tab)]->SetChecked(true);
}

void CHeroSelectWindow::SetChatMode(int mode) {
    m_chatMode = mode;
    if (!m_prompt) return;
    // Mode 1 is all chat. Any other value shows the team prompt in kTeamPromptColour. The mode is
    // stored even without a prompt.
    if (mode == 1)
        m_prompt->SetText(GetMessageText(MSG_CHAT_SEND_TO_ALL));
    else
        m_prompt->SetText(FormatText(GetMessageText(MSG_CHAT_SEND_TO_TEAM), kTeamPromptColour));
}

void CHeroSelectWindow::OnChatModeKey() {
    // Any nonzero mode goes to 0 and 0 goes to 1. Without chat-edit focus nothing changes.
    if (g_pUiManager->Focus() == m_chatEdit) SetChatMode(m_chatMode ? 0 : 1);
}
