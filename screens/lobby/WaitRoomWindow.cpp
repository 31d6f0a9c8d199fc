/*
 * Binds the waiting room's layout controls, turns clicks into latched commands and fills the rows
 * and labels from the room record. OnLayoutLoaded binds every control by its layout name and loads
 * the two slide-button looks. Clicks only set m_commands, m_pressedSlot or m_popupTarget, and the
 * room screen collects them through the Take methods. The Show and Refresh methods redraw the
 * labels from a RoomRecord plus a SlotContext, using the room_view helpers for slot text, team
 * sums and win points.
 */
#include "screens/lobby/WaitRoomWindow.h"

#include <cstdio>

#include "engine/core/MessageTable.h"
#include "screens/lobby/LobbySteps.h"
#include "engine/core/TextFormat.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "net/RoomRecord.h"
#include "screens/lobby/RankNames.h"
#include "screens/lobby/RoomSlotView.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiComboBox.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"

namespace {

// Colours passed into the win-point message. The own slot's win and lose figures each get their
// own colour; every other slot uses kOtherColour for both.
constexpr uint32_t kOwnWinColour = 0xffff00;
constexpr uint32_t kOwnLoseColour = 0xff5555;
constexpr uint32_t kOtherColour = 0x888888;

}  // namespace

// Releases the window's own references to the two looks. Each slide button that was given a look
// took a separate reference in RefreshRoleControls.
CWaitRoomWindow::~CWaitRoomWindow() {
    g_pResourceManager->ReleaseResource(m_openLook);
    g_pResourceManager->ReleaseResource(m_closeLook);
}

// Returns 0 at the first required control or look that is missing, and members bound after that
// point stay null. Of each row, only ready, nick and slide are required; rank, disgrace, guild and
// winPoint are checked for null before ShowPlayerSlots uses them.
int CWaitRoomWindow::OnLayoutLoaded() {
    m_changeTeam = static_cast<CUiButton*>(Bind("ID_BUTTON_CHANGETEAM", UI_TYPE_BUTTON));
    m_quit = static_cast<CUiButton*>(Bind("ID_BUTTON_QUIT", UI_TYPE_BUTTON));
    m_startCheck = static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_START", UI_TYPE_CHECKBUTTON));
    m_changeNick = static_cast<CUiStatic*>(Bind("ID_STATIC_CHANGENICK", UI_TYPE_STATIC));
    m_start = static_cast<CUiButton*>(Bind("ID_BUTTON_START", UI_TYPE_BUTTON));
    // Layout names count from 1 while rows count from 0, so row 0 binds ID_STATIC_READY_1 and so
    // on.
    for (int n = 1; n <= kPlayerSlots; ++n) {
        SlotRow& row = m_rows[static_cast<size_t>(n - 1)];
        row.ready = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_READY_%d", n).c_str(), UI_TYPE_STATIC));
        row.nick = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_NICK_%d", n).c_str(), UI_TYPE_STATIC));
        row.rank = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_CLASS_%d", n).c_str(), UI_TYPE_STATIC));
        row.disgrace =
            static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_DISGRACE_%d", n).c_str(), UI_TYPE_STATIC));
        row.guild = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_GUILD_%d", n).c_str(), UI_TYPE_STATIC));
        row.slide =
            static_cast<CUiButton*>(Bind(lobby::NumberedName("ID_BUTTON_SLOTSLIDE_%d", n).c_str(), UI_TYPE_BUTTON));
        row.winPoint =
            static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_WINPOINT_%d", n).c_str(), UI_TYPE_STATIC));
        if (!row.ready || !row.nick || !row.slide) return 0;
    }
    m_market = static_cast<CUiButton*>(Bind("ID_BUTTON_MARKET", UI_TYPE_BUTTON));
    m_roomInfo = static_cast<CUiButton*>(Bind("ID_BUTTON_ROOMINFO_CHANGE", UI_TYPE_BUTTON));
    m_mapCombo = static_cast<CUiComboBox*>(Bind("ID_COMBO_MAP", UI_TYPE_COMBOBOX));
    m_guardianCombo = static_cast<CUiComboBox*>(Bind("ID_COMBO_GUARDIAN", UI_TYPE_COMBOBOX));
    m_title = static_cast<CUiStatic*>(Bind("ID_STATIC_ROOMTITLE", UI_TYPE_STATIC));
    m_mapImage = static_cast<CUiStatic*>(Bind("ID_STATIC_MAPIMAGE", UI_TYPE_STATIC));
    m_mapName = static_cast<CUiStatic*>(Bind("ID_STATIC_MAPNAME", UI_TYPE_STATIC));
    m_chatList = static_cast<CUiListBox*>(Bind("ID_LIST_CHAT", UI_TYPE_LISTBOX));
    m_chatEdit = static_cast<CUiEditBox*>(Bind("ID_EDIT_CHAT", UI_TYPE_EDITBOX));
    m_chatMode = static_cast<CUiStatic*>(Bind("ID_STATIC_MESSAGE", UI_TYPE_STATIC));
    m_replay = static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_REPLAY", UI_TYPE_CHECKBUTTON));
    if (!m_changeTeam || !m_quit || !m_startCheck || !m_start || !m_market || !m_mapCombo || !m_guardianCombo ||
        !m_chatList || !m_chatEdit)
        return 0;
    // The looks a host's slide buttons switch between. They are held for the window's lifetime and
    // released in the destructor.
    m_openLook = g_pResourceManager->GetResource("BUTTON_SIZE5_OPEN.DDS", RES_TEXTURE, nullptr, 1);
    m_closeLook = g_pResourceManager->GetResource("BUTTON_SIZE5_CLOSE.DDS", RES_TEXTURE, nullptr, 1);
    if (!m_openLook || !m_closeLook) return 0;
    m_limitText = static_cast<CUiStatic*>(Bind("ID_STATIC_LIMIT_TEXT", UI_TYPE_STATIC));
    // The order dark, light per column matches CampLabel's index column * 2 + light; for example,
    // column 1 light is index 3, ID_STATIC_L_ALLY2.
    const char* campLabels[] = {"ID_STATIC_D_ALLY1", "ID_STATIC_L_ALLY1", "ID_STATIC_D_ALLY2", "ID_STATIC_L_ALLY2"};
    for (size_t i = 0; i < m_campLabels.size(); ++i)
        m_campLabels[i] = static_cast<CUiStatic*>(Bind(campLabels[i], UI_TYPE_STATIC));
    m_campNames = {static_cast<CUiStatic*>(Bind("ID_STATIC_NAME_ALLY1", UI_TYPE_STATIC)),
                   static_cast<CUiStatic*>(Bind("ID_STATIC_NAME_ALLY2", UI_TYPE_STATIC))};
    // The level and password labels are two of these four; they are kept by name for ShowRoomInfo,
    // but this file never shows them again.
    m_hiddenAtBind = {static_cast<CUiStatic*>(Bind("ID_STATIC_GAME_MODE", UI_TYPE_STATIC)),
                      static_cast<CUiStatic*>(Bind("ID_STATIC_LEVEL_RESTRICTION", UI_TYPE_STATIC)),
                      static_cast<CUiStatic*>(Bind("ID_STATIC_PASSWORD", UI_TYPE_STATIC)),
                      static_cast<CUiStatic*>(Bind("ID_STATIC_RANDOMTEAM", UI_TYPE_STATIC))};
    m_level = m_hiddenAtBind[1];
    m_password = m_hiddenAtBind[2];
    for (CUiStatic* s : m_hiddenAtBind) SetShown(s, false);
    m_saveReplay = static_cast<CUiStatic*>(Bind("ID_STATIC_SAVEREPLAY", UI_TYPE_STATIC));
    // Its text is set once here; the label starts hidden.
    lobby::SetLabel(m_saveReplay, GetMessageText(MSG_WAITROOM_SAVE_REPLAY));
    SetShown(m_saveReplay, false);
    return 1;
}

// Linear search over the slide buttons. A null control never matches, and any control that is not
// a slide button gives -1.
int CWaitRoomWindow::SlotOfButton(const CUiObject* control) const {
    for (int i = 0; i < kPlayerSlots; ++i)
        if (control && m_rows[static_cast<size_t>(i)].slide == control) return i;
    return -1;
}

// A slide press records its slot and returns before the other checks. The host's start button and
// a guest's start check both latch CMD_START.
void CWaitRoomWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    const int slot = SlotOfButton(control);
    if (slot >= 0) {
        m_pressedSlot = slot;
        m_commands[CMD_SLOT] = 1;
        return;
    }
    if (control == m_start || control == m_startCheck) m_commands[CMD_START] = 1;
    if (control == m_market) m_commands[CMD_MARKET] = 1;
    if (control == m_changeTeam) m_commands[CMD_CHANGETEAM] = 1;
    if (control == m_quit) m_commands[CMD_QUIT] = 1;
    if (control == m_roomInfo) m_commands[CMD_ROOMINFO] = 1;
    // The box is the save-replay option itself: a click takes effect at once.
    if (control == m_replay) m_session.saveReplay = m_replay->Checked() ? 1 : 0;
}

// Only a click on a row's nickname static counts, and the loop stops at the first such row. A free
// slot (empty stored name) or the own nickname leaves any earlier target unchanged.
void CWaitRoomWindow::OnRButtonClick(CUiObject* control) {
    for (int i = 0; i < kPlayerSlots; ++i) {
        const SlotRow& row = m_rows[static_cast<size_t>(i)];
        if (!control || control != row.nick) continue;
        const std::string& name = m_rowNames[static_cast<size_t>(i)];
        if (!name.empty() && name != m_ownNickname) m_popupTarget = name;
        return;
    }
}

// The swap empties the member, so each right-click choice is handed out only once.
std::string CWaitRoomWindow::TakePopupTarget() {
    std::string target;
    target.swap(m_popupTarget);
    return target;
}

// For each column, DescribeTeamLabel picks dark or light, and exactly one of that column's pair is
// shown next to the camp name.
void CWaitRoomWindow::ShowTeamLabels(const RoomRecord& room) {
    for (int column = 0; column < 2; ++column) {
        const room_view::TeamLabel label = room_view::DescribeTeamLabel(
            room, column, GetMessageText(MSG_WAITROOM_CAMP_DARK), GetMessageText(MSG_WAITROOM_CAMP_LIGHT));
        SetShown(CampLabel(column, false), !label.light);
        SetShown(CampLabel(column, true), label.light);
        lobby::SetLabel(CampName(column), label.text);
        SetShown(CampName(column), true);
    }
}

// An index out of range or an unset latch returns 0 and leaves the latches alone. A set latch
// clears all of them: with CMD_START and CMD_QUIT both set, TakeCommand(CMD_START) returns 1 and a
// later TakeCommand(CMD_QUIT) returns 0.
int CWaitRoomWindow::TakeCommand(int index) {
    if (index < 0 || index >= COMMAND_COUNT || !m_commands[static_cast<size_t>(index)]) return 0;
    m_commands.fill(0);
    return 1;
}

// m_lastMap changes only through SetLastChoices, so a new choice is reported on every call until
// the screen records it. A selection below 0 is put back to the last choice and reported as no
// change.
int CWaitRoomWindow::TakeMapChange() {
    const int now = m_mapCombo->Selected();
    if (now == m_lastMap) return -1;
    if (now < 0) {
        m_mapCombo->SelectItem(m_lastMap);
        return -1;
    }
    return now;
}

// Works the same way as TakeMapChange, for the guardian combo and m_lastGuardian.
int CWaitRoomWindow::TakeGuardianChange() {
    const int now = m_guardianCombo->Selected();
    if (now == m_lastGuardian) return -1;
    if (now < 0) {
        m_guardianCombo->SelectItem(m_lastGuardian);
        return -1;
    }
    return now;
}

// The room number is shown 1-based in three digits: Number() 4 with title "abc" gives "(005) abc".
// A range of exactly 1 to 100 reads as no limit.
void CWaitRoomWindow::ShowRoomInfo(const RoomRecord& room, bool practice) {
    if (practice) {
        lobby::SetLabel(m_title, GetMessageText(MSG_WAITROOM_PRACTICE_MODE));
    } else {
        lobby::SetLabel(m_title, FormatText("(%03d) %s", room.Number() + 1, std::string(room.Title())));
    }
    lobby::SetLabel(m_password, std::string(room.Password()));
    if (room.LowerRank() == 1 && room.UpperRank() == 100)
        lobby::SetLabel(m_level, GetMessageText(MSG_LOBBY_NO_LIMIT_LEVEL));
    else
        lobby::SetLabel(m_level, FormatText("Rk.%d ~ Rk.%d", room.LowerRank(), room.UpperRank()));
}

// Every row is first cleared and hidden; its status label is always shown again, and the rest only
// for an occupied slot. m_rowNames keeps the occupied names for OnRButtonClick. m_changeNick ends
// up holding the last slot whose team change is pending.
void CWaitRoomWindow::ShowPlayerSlots(const RoomRecord& room, const SlotContext& context) {
    m_ownNickname = std::string(context.ownNickname);
    lobby::SetLabel(m_changeNick, "");
    const room_view::TeamSums sums = room_view::SumTeams(room);
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        const SlotRow& row = m_rows[static_cast<size_t>(slot)];
        for (CUiStatic* s : {row.ready, row.nick, row.rank, row.disgrace, row.guild, row.winPoint}) {
            lobby::SetLabel(s, "");
            SetShown(s, false);
        }
        const room_view::SlotText text = room_view::DescribeSlot(room, slot, context.ownNickname);
        m_rowNames[static_cast<size_t>(slot)] = text.occupied ? std::string(room.MemberNickname(slot)) : std::string();
        lobby::SetLabel(row.ready, GetMessageText(text.statusEntry));
        SetShown(row.ready, true);
        if (room.SlotChangingTeam(slot)) lobby::SetLabel(m_changeNick, text.nickname);
        if (!text.occupied) continue;
        lobby::SetLabel(row.nick, text.nickname);
        SetShown(row.nick, true);
        const int rank = room.MemberRank(slot);
        if (row.rank) {
            ShowRank(row.rank, rank, room.MemberRankPoints(slot), slot == context.ownSlot ? context.ownRecord : "");
            SetShown(row.rank, true);
        }
        if (row.disgrace) {
            // A member flagged for no penalty shows 0 disconnect points.
            const uint16_t points = room.MemberNoPenalty(slot) ? 0 : room.MemberDisconnectPoints(slot);
            const int grade = room_view::DisgraceGrade(points, false);
            row.disgrace->SetImage(DisconnectLevelImage(grade), "");
            row.disgrace->CUiObject::SetText(
                FormatText(GetMessageText(MSG_NICKNAME_BADRANK_INFO), std::string(DisconnectLevelText(grade)), points));
            SetShown(row.disgrace, true);
        }
        if (row.guild && !room.MemberGuild(slot).empty()) {
            // The reference is added before SetImage because each guild static keeps one of its
            // own on the screen's mark.
            if (context.guildMark) context.guildMark->AddRef();
            row.guild->SetImage(context.guildMark, "GUILDMARK.DDS");
            row.guild->SetText(
                FormatText(GetMessageText(MSG_NICKNAME_GUILD_NAME), std::string(room.MemberGuild(slot))));
            SetShown(row.guild, true);
        }
        // Not shown in practice. Only mode 0 computes points; in mode 1 the static is shown with
        // the empty text set above. Slots below kSlotsPerTeam form team 0, and each slot's points
        // use its own team's count and the other team's rank sum and count.
        if (row.winPoint && context.mode != -1) {
            SetShown(row.winPoint, true);
            if (context.mode == 0) {
                const int team = slot < kSlotsPerTeam ? 0 : 1;
                const room_view::WinPoints points =
                    room_view::ComputeWinPoints(rank, sums.count[team], sums.rankSum[1 - team], sums.count[1 - team]);
                const bool own = slot == context.ownSlot;
                row.winPoint->SetText(FormatText(GetMessageText(MSG_WAITROOM_WARPOINT),
                                                 own ? kOwnWinColour : kOtherColour, points.win,
                                                 own ? kOwnLoseColour : kOtherColour, points.lose));
            }
        }
    }
}

// Guests get the ready check with their own ready state, disabled combos and no slide buttons. The
// host gets the combos, the start button, and slide buttons for every slot but the host's own; in
// practice there is no room-info button and no slide button.
void CWaitRoomWindow::RefreshRoleControls(const RoomRecord& room, const SlotContext& context, bool host) {
    const bool practice = context.mode == -1;
    const bool ownReady = context.ownSlot >= 0 && room.SlotReady(context.ownSlot);
    if (!host) {
        SetShown(m_roomInfo, false);
        SetShown(m_start, false);
        SetShown(m_startCheck, true);
        m_startCheck->SetChecked(ownReady);
        m_mapCombo->SetEnabled(0);
        m_guardianCombo->SetEnabled(0);
        for (const SlotRow& row : m_rows) SetShown(row.slide, false);
        return;
    }
    SetShown(m_roomInfo, !practice);
    m_mapCombo->SetEnabled(1);
    m_guardianCombo->SetEnabled(1);
    SetShown(m_startCheck, false);
    SetShown(m_start, true);
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        CUiButton* slide = m_rows[static_cast<size_t>(slot)].slide;
        const bool shown = !practice && slot != context.ownSlot;
        SetShown(slide, shown);
        if (!shown) continue;
        // The look names what a press asks for.
        const bool closed = room.SlotShownState(slot) == RoomRecord::kClosed;
        CResource* look = closed ? m_openLook : m_closeLook;
        if (look) {
            // Gives the button its own reference, because the destructor releases only the
            // window's.
            look->AddRef();
            slide->SetImage(0, look, false, closed ? "BUTTON_SIZE5_OPEN.DDS" : "BUTTON_SIZE5_CLOSE.DDS");
        }
    }
}

// Sets every row's button, hidden ones included, so all rows always agree.
void CWaitRoomWindow::EnableSlotButtons(bool enable) {
    for (const SlotRow& row : m_rows) row.slide->SetEnabled(enable ? 1 : 0);
}

// Reads only row 0's button, which is valid because EnableSlotButtons sets every row alike.
bool CWaitRoomWindow::SlotButtonsEnabled() const { return !m_rows[0].slide->HasFlags(UI_DISABLED); }
