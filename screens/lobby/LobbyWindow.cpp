/*
 * Binds the lobby layout's controls by name and turns mouse input into one-shot flags that the
 * lobby screen reads and clears each frame: a command flag per button, a flag per room-list kind,
 * and a popup request for a chosen connecter. Clicks only set flags; TakeCommand and
 * TakeListKindClick read them and clear them, after which the screen acts and calls ShowRoomList
 * or ShowLobbyUsers with the packet data to refill the rows. The window also keeps the selected
 * room row, which ShowRoomList rechecks so it never rests on a hidden row. OnLayoutLoaded must
 * succeed first, since the other methods use the bound controls without checking them.
 */
#include "screens/lobby/LobbyWindow.h"

#include <cstdio>

#include "engine/core/MessageTable.h"
#include "engine/resource/Resource.h"
#include "engine/core/TextFormat.h"
#include "screens/lobby/ConnecterRows.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/RoomRowView.h"
#include "engine/input/ZEMDXInput.h"
#include "net/ClientSession.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"

namespace {

// Formats into a 48-byte buffer, so a name longer than 47 characters is cut.
std::string RowName(const char* format, int row) {
    char name[48];
    std::snprintf(name, sizeof name, format, row);
    return name;
}

}  // namespace

// Index i names button i, which OnLayoutLoaded binds into m_buttons[i] and whose click sets
// m_commands[i], so the command indices such as CMD_JOIN follow this order.
const char* const CLobbyWindow::kCommandNames[COMMAND_COUNT] = {
    "ID_BUTTON_JOIN",    "ID_BUTTON_BEFORE", "ID_BUTTON_NEXT",     "ID_BUTTON_MAKEROOM", "ID_BUTTON_QUICKJOIN",
    "ID_BUTTON_COMMUNITY", "ID_BUTTON_SHOP", "ID_BUTTON_MYINFO",   "ID_BUTTON_PRACTICE", "ID_BUTTON_EXIT",
    "ID_BUTTON_BACK",    "ID_BUTTON_OPTION", "ID_BUTTON_TUTORIAL",
};

int CLobbyWindow::OnLayoutLoaded() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = static_cast<CUiButton*>(Bind(kCommandNames[i], UI_TYPE_BUTTON));
        // A missing button fails the whole load at once, leaving the buttons after it unbound.
        if (!m_buttons[i]) return 0;
    }
    m_allRooms = static_cast<CUiCheckButton*>(Bind("ID_CHECK_TOTALROOM", UI_TYPE_CHECKBUTTON));
    m_waitingRooms = static_cast<CUiCheckButton*>(Bind("ID_CHECK_WAITROOM", UI_TYPE_CHECKBUTTON));
    if (!m_allRooms || !m_waitingRooms) return 0;
    // Every one of the kRoomsPerPage rows needs all nine of its controls, named with the row
    // number (row 0: "ID_STATIC_NUM_0"); any missing control fails the load.
    for (int i = 0; i < kRoomsPerPage; ++i) {
        RoomRow& row = m_rows[static_cast<size_t>(i)];
        row.number = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_NUM_%d", i).c_str(), UI_TYPE_STATIC));
        row.title = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_ROOMNAME_%d", i).c_str(), UI_TYPE_STATIC));
        row.playState = static_cast<CUiCheckButton*>(
            Bind(RowName("ID_CHECKBUTTON_PLAYSTATE_%d", i).c_str(), UI_TYPE_CHECKBUTTON));
        row.members = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_MEMBER_%d", i).c_str(), UI_TYPE_STATIC));
        row.bar = static_cast<CUiCheckButton*>(Bind(RowName("ID_CHECKBUTTON_BAR_%d", i).c_str(), UI_TYPE_CHECKBUTTON));
        row.password = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_PASSICON%d", i).c_str(), UI_TYPE_STATIC));
        row.levelLimit = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_LEVEL_LIMT%d", i).c_str(), UI_TYPE_STATIC));
        row.mode = static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_MODE%d", i).c_str(), UI_TYPE_STATIC));
        row.randomTeam =
            static_cast<CUiStatic*>(Bind(RowName("ID_STATIC_RANDOMTEAMMARK_%d", i).c_str(), UI_TYPE_STATIC));
        if (!row.number || !row.title || !row.playState || !row.members || !row.bar || !row.password ||
            !row.levelLimit || !row.mode || !row.randomTeam)
            return 0;
    }
    m_page = static_cast<CUiStatic*>(Bind("ID_STATIC_PAGE", UI_TYPE_STATIC));
    m_chatEdit = static_cast<CUiEditBox*>(Bind("ID_EDIT_CHAT", UI_TYPE_EDITBOX));
    m_chatList = static_cast<CUiListBox*>(Bind("ID_LIST_CHAT", UI_TYPE_LISTBOX));
    m_connecters = static_cast<CUiListBox*>(Bind("ID_LIST_CONNECTER", UI_TYPE_LISTBOX));
    m_chatMode = static_cast<CUiStatic*>(Bind("ID_STATIC_MESSAGE", UI_TYPE_STATIC));
    m_total = static_cast<CUiStatic*>(Bind("ID_STATIC_TOTAL", UI_TYPE_STATIC));
    m_help = static_cast<CUiStatic*>(Bind("ID_STATIC_HELP", UI_TYPE_STATIC));
    // Nonzero only when all seven of these controls were found.
    return m_page && m_chatEdit && m_chatList && m_connecters && m_chatMode && m_total && m_help;
}

int CLobbyWindow::RowOfBar(const CUiObject* control) const {
    for (int i = 0; i < kRoomsPerPage; ++i)
        if (control && m_rows[static_cast<size_t>(i)].bar == control) return i;
    return -1;
}

void CLobbyWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    const int row = RowOfBar(control);
    // A bar click only selects its row and sets no command flag.
    if (row >= 0) {
        SelectRow(row);
        return;
    }
    // The flag is set on the click alone, without reading whether the check button is now checked.
    if (control == m_allRooms) m_listKindClicks[0] = 1;
    if (control == m_waitingRooms) m_listKindClicks[1] = 1;
    // The flag stays set until TakeCommand clears all of them.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (control == m_buttons[i]) m_commands[i] = 1;
}

void CLobbyWindow::OnLButtonDoubleClick(CUiObject* control) {
    const int row = RowOfBar(control);
    // A double click on anything but a row's bar does nothing; on a bar it selects the row and
    // asks for a join as the Join button would.
    if (row < 0) return;
    SelectRow(row);
    m_commands[CMD_JOIN] = 1;
}

void CLobbyWindow::OnRButtonClick(CUiObject* control) {
    // Only right clicks on the connecter list count; the item under the mouse cursor's current
    // position is looked up.
    if (!control || control != m_connecters) return;
    platform::CursorPoint cursor{};
    m_input.GetCursor(&cursor);
    const int32_t row = m_connecters->ItemAtPoint(UiPoint{static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    ChooseConnecter(row, std::string_view(m_session.nickname));
}

void CLobbyWindow::ChooseConnecter(int32_t row, std::string_view ownNickname) {
    const char* text = row >= 0 ? m_connecters->GetItemText(row) : nullptr;
    // No item there (-1 or no text) clears the chosen name but leaves an earlier popup request as
    // it was.
    if (!text) {
        m_chosenName.clear();
        return;
    }
    m_connecters->SetSelected(row);
    // The player's own row is selected but opens no popup.
    if (IsOwnConnecterRow(text, ownNickname)) return;
    m_chosenName = ConnecterName(text);
    m_popupRequest = 1;
}

int CLobbyWindow::TakeCommand(int index) {
    // Taking one command clears every flag, so other clicks from the same frame are dropped: with
    // Join and Next both clicked, TakeCommand(CMD_JOIN) gives 1 and a later TakeCommand for Next
    // gives 0.
    if (index < 0 || index >= COMMAND_COUNT || !m_commands[static_cast<size_t>(index)]) return 0;
    m_commands.fill(0);
    return 1;
}

int CLobbyWindow::TakeListKindClick(int kind) {
    // Kind 0 is the all-rooms check button and 1 the waiting-rooms one; taking either clears both.
    if (kind < 0 || kind > 1 || !m_listKindClicks[kind]) return 0;
    m_listKindClicks[0] = m_listKindClicks[1] = 0;
    return 1;
}

void CLobbyWindow::ClearRowChecks() {
    for (RoomRow& row : m_rows)
        if (row.bar) row.bar->SetChecked(false);
}

void CLobbyWindow::SelectRow(int row) {
    // All bars are unchecked first, so a row out of range, missing its bar or hidden leaves
    // nothing checked and m_selected at -1.
    ClearRowChecks();
    if (row < 0 || row >= kRoomsPerPage || !m_rows[static_cast<size_t>(row)].bar ||
        m_rows[static_cast<size_t>(row)].bar->HasFlags(UI_HIDDEN)) {
        m_selected = -1;
        return;
    }
    m_selected = row;
    m_rows[static_cast<size_t>(row)].bar->SetChecked(true);
}

void CLobbyWindow::MoveSelection(int direction) {
    // Steps over hidden bars toward the page edge: with row 2 selected, rows 3 and 4 hidden and
    // row 5 shown, direction +1 selects 5. If no shown bar is found before the edge, the selection
    // stays.
    if (m_selected < 0 || direction == 0) return;
    const int step = direction < 0 ? -1 : 1;
    for (int row = m_selected + step; row >= 0 && row < kRoomsPerPage; row += step) {
        const CUiCheckButton* bar = m_rows[static_cast<size_t>(row)].bar;
        if (bar && !bar->HasFlags(UI_HIDDEN)) {
            SelectRow(row);
            return;
        }
    }
}

void CLobbyWindow::ShowRoomList(const RoomPage& rooms, uint16_t listKind, int allPage, int waitingPage,
                                CResource* const modeIcons[2]) {
    // Both texts are fetched once per call rather than once per row.
    const std::string emptySlot = GetMessageText(MSG_LOBBY_ROOM_SLOT_EMPTY);
    const std::string randomTeam = GetMessageText(MSG_LOBBY_RANDOM_TEAM);
    for (int i = 0; i < kRoomsPerPage; ++i) {
        RoomRow& row = m_rows[static_cast<size_t>(i)];
        // Every part of the row is hidden first, so nothing left from the page shown before stays
        // visible.
        for (CUiObject* c : {static_cast<CUiObject*>(row.number), static_cast<CUiObject*>(row.title),
                             static_cast<CUiObject*>(row.playState), static_cast<CUiObject*>(row.members),
                             static_cast<CUiObject*>(row.bar), static_cast<CUiObject*>(row.password),
                             static_cast<CUiObject*>(row.levelLimit), static_cast<CUiObject*>(row.mode),
                             static_cast<CUiObject*>(row.randomTeam)})
            SetShown(c, false);
        // Number, title and members get their text even when the row stays hidden.
        const RoomRowView view = MakeRoomRowView(rooms[static_cast<size_t>(i)], listKind, emptySlot);
        row.number->SetText(view.number);
        row.title->SetText(view.title);
        row.members->SetText(view.members);
        if (!view.shown) continue;
        SetShown(row.bar, true);
        SetShown(row.number, true);
        SetShown(row.title, true);
        SetShown(row.members, true);
        if (view.randomTeamShown) {
            row.randomTeam->SetText(randomTeam);
            SetShown(row.randomTeam, true);
        }
        if (view.playStateShown) {
            row.playState->SetChecked(view.playing);
            // The play-state check shows whether the room is playing and is disabled, so a click
            // cannot change it.
            row.playState->SetEnabled(0);
            SetShown(row.playState, true);
        }
        if (view.modeIcon >= 0) {
            CResource* icon = modeIcons ? modeIcons[view.modeIcon] : nullptr;
            // A reference is added before the icon is handed to the control; a missing icon array
            // or icon hands null. Mode index 0 is named "SM.DDS", any other "PVM.DDS".
            if (icon) icon->AddRef();
            row.mode->SetImage(icon, view.modeIcon == 0 ? "SM.DDS" : "PVM.DDS");
            SetShown(row.mode, true);
        }
        SetShown(row.password, view.passwordShown);
        if (!view.levelLimit.empty()) {
            row.levelLimit->SetText(view.levelLimit);
            SetShown(row.levelLimit, true);
        }
    }
    // The page text depends on which list-kind check buttons are checked and on both page numbers.
    m_page->SetText(RoomPageText(m_allRooms->Checked(), m_waitingRooms->Checked(), allPage, waitingPage));
    // A selection never stays on a row that is now hidden.
    if (m_selected >= 0) SelectRow(m_selected);
}

void CLobbyWindow::ShowLobbyUsers(const LobbyUserList& users, std::string_view ownNickname) {
    // The total is users.count put into the message table's format text.
    m_total->SetText(FormatText(GetMessageText(MSG_LOBBY_CONNECTER), static_cast<int>(users.count)));
    m_connecters->ClearItems();
    // Every row is added in white with the list box's default alpha, in the order
    // MakeConnecterRows returns them.
    const UiColor listDefault{1.0f, 1.0f, 1.0f, CUiListBox::kDefaultColourAlpha};
    for (const std::string& row : MakeConnecterRows(users, ownNickname)) m_connecters->AddItem(row, listDefault);
}
