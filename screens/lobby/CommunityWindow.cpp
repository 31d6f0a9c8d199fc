/*
 * Drives the community window with three tabs (friends, blocked, guild), thirteen buttons and a
 * three-cell-per-row member list. Which buttons show follows from the tab and the session's guild
 * state and master flag. ChooseTab switches tabs, clears the list, re-evaluates the buttons, tells
 * the owner and raises m_changed so the rows can be refilled through ShowRows. Button clicks
 * become entries of m_commands that TakeCommand hands out. A right click on the list picks a row
 * and raises a popup request.
 */
#include "screens/lobby/CommunityWindow.h"

#include <cstring>
#include <string>

#include "net/ClientSession.h"
#include "net/CommunityLists.h"
#include "screens/lobby/LobbySteps.h"
#include "engine/input/ZEMDXInput.h"
#include "platform/Input.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"

namespace {

constexpr uint32_t kCellsPerRow = 3;
const UiColor kListDefault{1.0f, 1.0f, 1.0f, CUiListBox::kDefaultColourAlpha};
constexpr int kJoinWaitState = 3;
constexpr int kMemberState = 4;

uint32_t Bit(int button) { return 1u << button; }

}  // namespace

// Indexed by button number: OnLayoutLoaded binds by this order, and VisibleButtons' bits use the
// same index.
const char* const CCommunityWindow::kButtonNames[BUTTON_COUNT] = {
    "ID_BUTTON_ADD_FRIEND",      "ID_BUTTON_DELETE_FRIEND",       "ID_BUTTON_ADD_OUTSIDE",
    "ID_BUTTON_DELETE_OUTSIDE",  "ID_BUTTON_GUILD_CREATE",        "ID_BUTTON_GUILD_JOIN",
    "ID_BUTTON_GUILD_JOINCANCLE", "ID_BUTTON_GUILD_PURGE",        "ID_BUTTON_GUILD_MASTER_CHANGE",
    "ID_BUTTON_APPLICATION_LIST", "ID_BUTTON_GUILD_DATA",         "ID_BUTTON_GUILD_OUT",
    "ID_BUTTON_CLOSE"};

// State 0 shows buttons 0 and 1 (add and delete friend), state 1 buttons 2 and 3, state 2 buttons
// 4 and 5 (guild create and join). The join-wait state shows only join cancel, and the member
// state shows data and leave plus three more for a master. Any other state shows none.
uint32_t CCommunityWindow::VisibleButtons(int state, bool guildMaster) {
    if (state >= 0 && state < kJoinWaitState) return Bit(2 * state) | Bit(2 * state + 1);
    if (state == kJoinWaitState) return Bit(BTN_GUILD_JOIN_CANCEL);
    if (state == kMemberState) {
        uint32_t shown = Bit(BTN_GUILD_DATA) | Bit(BTN_GUILD_LEAVE);
        if (guildMaster) shown |= Bit(BTN_GUILD_BANISH) | Bit(BTN_GUILD_MASTER_CHANGE) | Bit(BTN_APPLICANTS);
        return shown;
    }
    return 0;
}

int CCommunityWindow::ButtonState(int tab, uint8_t guildState) {
    if (tab != TAB_GUILD) return tab;
    // Non-guild tabs use their tab number. The guild tab adds the guild state, and states above 2
    // count as 0.
    return TAB_GUILD + (guildState <= 2 ? guildState : 0);
}

int CCommunityWindow::OnLayoutLoaded() {
    bool ok = true;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_buttons[static_cast<size_t>(i)] = static_cast<CUiButton*>(Bind(kButtonNames[i], UI_TYPE_BUTTON));
        ok = ok && m_buttons[static_cast<size_t>(i)];
    }
    m_headers[0] = static_cast<CUiStatic*>(Bind("ID_STATIC_MEMBER_ATTR1", UI_TYPE_STATIC));
    m_headers[1] = static_cast<CUiStatic*>(Bind("ID_STATIC_MEMBER_ATTR2", UI_TYPE_STATIC));
    m_joinWait = static_cast<CUiStatic*>(Bind("ID_STATIC_GUILD_JOIN_WAIT", UI_TYPE_STATIC));
    m_members = static_cast<CUiListBox*>(Bind("ID_LIST_MEMBER", UI_TYPE_LISTBOX));
    const char* tabs[TAB_COUNT] = {"ID_CHECK_FRIEND", "ID_CHECK_OUTSIDE", "ID_CHECK_GUILD"};
    for (int i = 0; i < TAB_COUNT; ++i)
        m_tabs[static_cast<size_t>(i)] = static_cast<CUiCheckButton*>(Bind(tabs[i], UI_TYPE_CHECKBUTTON));
    ok = ok && m_headers[0] && m_headers[1] && m_joinWait && m_members && m_tabs[0] && m_tabs[1] && m_tabs[2];
    if (!ok) return 0;
    // Only the current tab's box starts checked, and buttons start as for guild state 0 without
    // master rights.
    for (int i = 0; i < TAB_COUNT; ++i) m_tabs[static_cast<size_t>(i)]->SetChecked(i == m_tab);
    ShowButtons(0, false);
    return 1;
}

void CCommunityWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (control == m_buttons[static_cast<size_t>(i)]) {
            // A button click only latches its command; TakeCommand reads it later.
            m_commands[static_cast<size_t>(i)] = 1;
            return;
        }
    }
    for (int i = 0; i < TAB_COUNT; ++i)
        if (control == m_tabs[static_cast<size_t>(i)]) ChooseTab(i);
}

void CCommunityWindow::ChooseTab(int tab) {
    if (tab < 0 || tab >= TAB_COUNT) return;
    // Clicking the shown tab changes nothing but keeps its box checked.
    if (tab == m_tab) {
        // The shown tab stays checked, whatever the box did with the click.
        if (m_tabs[static_cast<size_t>(tab)]) m_tabs[static_cast<size_t>(tab)]->SetChecked(true);
        return;
    }
    if (m_members) m_members->Clear();
    if (m_tabs[static_cast<size_t>(m_tab)]) m_tabs[static_cast<size_t>(m_tab)]->SetChecked(false);
    m_tab = tab;
    if (m_tabs[static_cast<size_t>(tab)]) m_tabs[static_cast<size_t>(tab)]->SetChecked(true);
    const CClientSession& session = m_session;
    const bool master = session.isGuildMaster;
    ShowButtons(session.guildState, master);
    if (m_owner) {
        // Leaving for a non-guild tab hides the guild windows. Opening the guild tab as master
        // asks for the applicants.
        if (tab != TAB_GUILD) m_owner->HideGuildWindows();
        if (tab == TAB_GUILD && master) m_owner->RequestApplicants();
    }
    m_changed = 1;
}

void CCommunityWindow::ShowButtons(uint8_t guildState, bool guildMaster) {
    // The close button is the last index and is never changed here; every other button and the
    // join-wait text start hidden.
    for (int i = 0; i < BTN_CLOSE; ++i) SetShown(m_buttons[static_cast<size_t>(i)], false);
    SetShown(m_joinWait, false);
    SetShown(m_headers[0], m_tab == TAB_FRIENDS);
    SetShown(m_headers[1], m_tab == TAB_GUILD);
    const int state = ButtonState(m_tab, guildState);
    const uint32_t shown = VisibleButtons(state, guildMaster);
    for (int i = 0; i < BTN_CLOSE; ++i)
        if (shown & Bit(i)) SetShown(m_buttons[static_cast<size_t>(i)], true);
    if (state == kJoinWaitState) SetShown(m_joinWait, true);
}

// Each row is three cells: the coloured name, an empty cell and the number. ChooseRowAt and
// ChosenName rely on this width.
void CCommunityWindow::AddRow(const char* name, uint32_t colour, const std::string& number) {
    m_members->AddItem(name, UnpackColor(colour));
    m_members->AddItem("", kListDefault);
    m_members->AddItem(number, kListDefault);
}

void CCommunityWindow::ShowRows(const CCommunityLists& lists) {
    if (!m_members) return;
    m_members->Clear();
    // Fields need not end in a null; strnlen bounds the copy at kNicknameField.
    auto text = [](const char* field) { return std::string(field, strnlen(field, kNicknameField)); };
    if (m_tab == TAB_FRIENDS) {
        // Online friends are listed first, then offline ones; entries with an empty nickname are
        // skipped.
        for (uint8_t state : {1, 0})
            for (const FriendEntry& entry : lists.Friends())
                if (entry.nickname[0] && entry.state == state)
                    AddRow(text(entry.nickname).c_str(), state ? kOnline : kOffline, "");
    } else if (m_tab == TAB_BLOCKED) {
        for (const auto& name : lists.Blocked())
            if (name[0]) AddRow(text(name.data()).c_str(), kBlocked, "");
    } else {
        // Guild members are also sorted online first, with the entry's row number as the third
        // cell.
        for (uint8_t online : {1, 0})
            for (const GuildMemberEntry& entry : lists.Roster())
                if (entry.nickname[0] && entry.online == online)
                    AddRow(text(entry.nickname).c_str(), online ? kOnline : kOffline,
                           std::to_string(static_cast<int32_t>(entry.row)));
    }
}

void CCommunityWindow::OnRButtonClick(CUiObject* control) {
    // Only the member list reacts, never on the blocked tab, and an owner is needed to read the
    // cursor.
    if (!control || control != m_members || m_tab == TAB_BLOCKED || !m_owner) return;
    platform::CursorPoint cursor{};
    m_owner->PointerInput().GetCursor(&cursor);
    ChooseRowAt(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
}

void CCommunityWindow::ChooseRowAt(float x, float y) {
    if (!m_members || m_tab == TAB_BLOCKED) return;
    const int32_t item = m_members->ItemAtPoint(UiPoint{x, y});
    const uint32_t rows = m_members->ItemCount() / kCellsPerRow;
    // Example: item 7 lies in row 7 / 3 = 2 and selects cell 6. A point outside every full row
    // clears the selection and raises no popup.
    if (item < 0 || static_cast<uint32_t>(item) / kCellsPerRow >= rows) {
        m_members->SetSelected(-1);
        return;
    }
    m_members->SetSelected(static_cast<int32_t>(static_cast<uint32_t>(item) / kCellsPerRow * kCellsPerRow));
    m_popupRequest = 1;
}

std::string CCommunityWindow::ChosenName() const {
    if (!m_members) return {};
    const int32_t item = m_members->Selected();
    if (item < 0) return {};
    // A left click may select any cell of a row; the name is its first.
    const char* text = m_members->GetItemText(item / static_cast<int32_t>(kCellsPerRow) * static_cast<int32_t>(kCellsPerRow));
    return text ? text : "";
}

int CCommunityWindow::TakeCommand(int button) {
    if (button < 0 || button >= BUTTON_COUNT) return 0;
    const uint32_t was = m_commands[static_cast<size_t>(button)];
    // Taking a set command clears every latch, so the other clicks of the same frame are dropped.
    if (was) m_commands.fill(0);
    return was ? 1 : 0;
}

void CCommunityWindow::Render() {
    if (HasFlags(UI_HIDDEN)) return;
    CUiWindow::Render();
    CUiButton* mark = m_buttons[BTN_APPLICANTS];
    // The blink is drawn over the applicants button only while the owner reports a notice and that
    // button is shown.
    if (!m_owner || !m_owner->ApplicantNotice() || !mark || mark->HasFlags(UI_HIDDEN)) return;
    // The pulse advances by the frame time times kBlinkRate, so its speed does not depend on the
    // frame rate.
    m_blink.Pulse(m_owner->FrameTime() * kBlinkRate);
    const UiPoint at = mark->GetAbsolutePos();
    m_blink.Draw(at.x, at.y, mark->Size().x, mark->Size().y);
}
