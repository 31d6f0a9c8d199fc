/*
 * Parses the nickname-list packet into a NicknameList and shows it in the select window. Each slot
 * gets a row with a rank icon and tooltip, the name, wins and losses; the account's disconnect
 * level is shown below the rows. A click on a filled row's bar selects it. The four buttons, and a
 * double-click on a row, set request latches the screen reads with TakeRequest, each read clearing
 * its latch. Fill drops the old selection and selects slot 0 if it holds a nickname.
 */
#include "screens/lobby/SelectNicknameWindow.h"

#include <algorithm>
#include <cstring>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/ByteReader.h"
#include "screens/lobby/RankNames.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

namespace {
constexpr size_t kListEntries = 2;
// The first entry carries the account's disconnect count and points right after its losses.
constexpr size_t kNicknameAt = 19, kRankAt = 48;
constexpr uint16_t kPointsPerLevel = 30;
}  // namespace

// Entries follow the two leading bytes at kEntrySize each, so slot 1's nickname is at 2 +
// kEntrySize + 19. A failed seek or short read returns 0 with the list partly filled.
int ReadNicknameList(const uint8_t* data, size_t size, NicknameList* list) {
    CByteReader reader(data, size);
    list->ok = reader.ReadU8();
    list->code = reader.ReadU8();
    // A packet too short even for the two leading bytes fails before any slot is touched.
    if (!reader.Ok()) return 0;
    for (size_t i = 0; i < list->slots.size(); ++i) {
        const size_t entry = kListEntries + NicknameList::kEntrySize * i;
        NicknameSlot& slot = list->slots[i];
        char name[NicknameList::kNicknameSize] = {};
        if (!reader.Seek(entry + kNicknameAt) || !reader.ReadText(name, sizeof(name), NicknameList::kNicknameSize))
            return 0;
        slot.nickname = name;
        if (!reader.Seek(entry + kRankAt)) return 0;
        // From kRankAt the reads are rank, rank points, wins and losses, in that order.
        slot.rank = reader.ReadU32();
        slot.rankPoints = reader.ReadU32();
        slot.wins = reader.ReadU16();
        slot.losses = reader.ReadU16();
        if (i == 0) {
            list->disconnects = reader.ReadU16();
            list->disconnectPoints = reader.ReadU16();
        }
        // Reader state is checked once after all the reads, so any short field fails the whole
        // list.
        if (!reader.Ok()) return 0;
    }
    return 1;
}

// 95 points give level 3, and 200 points stop at kMaxDisconnectLevel (6).
int DisconnectLevel(uint16_t points) { return std::min(points / kPointsPerLevel, kMaxDisconnectLevel); }

int CSelectNicknameWindow::OnLayoutLoaded() {
    const char* buttons[REQUEST_COUNT] = {"ID_BUTTON_JOIN", "ID_BUTTON_NICKMAKE", "ID_BUTTON_DELETE", "ID_BUTTON_BACK"};
    for (int i = 0; i < REQUEST_COUNT; ++i)
        if (!(m_buttons[i] = static_cast<CUiButton*>(Bind(buttons[i], UI_TYPE_BUTTON)))) return 0;
    for (int i = 0; i < kSlots; ++i) {
        // Controls carry 1-based suffixes: slot 0 binds ID_STATIC_CLASS1 and the others of that
        // row.
        const std::string n = std::to_string(i + 1);
        m_class[i] = static_cast<CUiStatic*>(Bind(("ID_STATIC_CLASS" + n).c_str(), UI_TYPE_STATIC));
        m_win[i] = static_cast<CUiStatic*>(Bind(("ID_STATIC_WIN" + n).c_str(), UI_TYPE_STATIC));
        m_lose[i] = static_cast<CUiStatic*>(Bind(("ID_STATIC_LOSE" + n).c_str(), UI_TYPE_STATIC));
        m_nick[i] = static_cast<CUiStatic*>(Bind(("ID_STATIC_NICK" + n).c_str(), UI_TYPE_STATIC));
        m_bar[i] = static_cast<CUiCheckButton*>(Bind(("ID_CHECKBUTTON_BAR_" + n).c_str(), UI_TYPE_CHECKBUTTON));
        if (!m_class[i] || !m_win[i] || !m_lose[i] || !m_nick[i] || !m_bar[i]) return 0;
    }
    m_disgrace = static_cast<CUiStatic*>(Bind("ID_STATIC_DISGRACE", UI_TYPE_STATIC));
    m_disCount = static_cast<CUiStatic*>(Bind("ID_STATIC_DISCOUNT", UI_TYPE_STATIC));
    m_disPoint = static_cast<CUiStatic*>(Bind("ID_STATIC_DISPOINT", UI_TYPE_STATIC));
    m_disHelp = static_cast<CUiStatic*>(Bind("ID_STATIC_DISHELP", UI_TYPE_STATIC));
    return m_disgrace && m_disCount && m_disPoint && m_disHelp ? 1 : 0;
}

void CSelectNicknameWindow::Fill(const NicknameList& list) {
    m_disgrace->AddFlags(UI_HIDDEN);
    for (int i = 0; i < kSlots; ++i) {
        const NicknameSlot& slot = list.slots[static_cast<size_t>(i)];
        m_names[i] = slot.nickname;
        m_ranks[i] = slot.rank;
        // Each row is cleared and hidden first, so a slot without a nickname stays blank with no
        // visible bar.
        m_nick[i]->SetText("");
        m_win[i]->SetText("");
        m_lose[i]->SetText("");
        m_class[i]->AddFlags(UI_HIDDEN);
        m_bar[i]->AddFlags(UI_HIDDEN);
        m_bar[i]->SetChecked(false);
        if (slot.nickname.empty()) continue;
        // A rank outside the table shows no name and no icon.
        m_class[i]->SetText(FormatText(GetMessageText(MSG_NICKNAME_RANK_INFO), slot.rank, RankName(slot.rank),
                                       slot.rankPoints));
        m_class[i]->SetImage(RankIcon(slot.rank), "");
        m_class[i]->ClearFlags(UI_HIDDEN);
        m_nick[i]->SetText(slot.nickname);
        m_win[i]->SetNumber(slot.wins);
        m_lose[i]->SetNumber(slot.losses);
        m_bar[i]->ClearFlags(UI_HIDDEN);
    }
    // The level comes from the disconnect points, not from the count.
    const int level = DisconnectLevel(list.disconnectPoints);
    m_disgrace->SetText(
        FormatText(GetMessageText(MSG_NICKNAME_BADRANK_INFO), DisconnectLevelText(level), list.disconnectPoints));
    if (IUiFont* font = m_disgrace->Font()) {
        int32_t width = 0, height = 0;
        font->Measure(m_disgrace->GetText(), &width, &height);
        // The text's box is its measured size plus 5 pixels of height; without a font the control
        // shrinks to zero.
        m_disgrace->SetSize(static_cast<float>(width), static_cast<float>(height + 5));
    } else {
        m_disgrace->SetSize(0.0f, 0.0f);
    }
    m_disgrace->SetImage(DisconnectLevelImage(level), "");
    m_disgrace->ClearFlags(UI_HIDDEN);
    m_disCount->SetNumber(list.disconnects);
    m_disPoint->SetNumber(list.disconnectPoints);
    // Clearing the selection first means an empty slot 0 leaves nothing selected.
    m_selected = -1;
    SelectSlot(0);
}

void CSelectNicknameWindow::SelectSlot(int slot) {
    // A slot HasNickname rejects leaves the current selection and bars as they are.
    if (!HasNickname(slot)) return;
    // The bars act as one group: all are unchecked, then only the chosen one is checked.
    for (CUiCheckButton* bar : m_bar) bar->SetChecked(false);
    m_bar[slot]->SetChecked(true);
    m_selected = slot;
}

const std::string& CSelectNicknameWindow::SelectedNickname() const {
    // The static empty string gives a reference that stays valid when nothing is selected.
    static const std::string kNone;
    return m_selected >= 0 && m_selected < kSlots ? m_names[m_selected] : kNone;
}

int CSelectNicknameWindow::SlotOf(const CUiObject* control) const {
    for (int i = 0; i < kSlots; ++i)
        if (control == m_bar[i]) return i;
    return -1;
}

void CSelectNicknameWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    const int slot = SlotOf(control);
    if (slot >= 0) {
        if (HasNickname(slot)) {
            SelectSlot(slot);
        } else {
            // An empty row's bar is unchecked again, so it never looks selected.
            m_bar[slot]->SetChecked(false);
        }
        return;
    }
    for (int i = 0; i < REQUEST_COUNT; ++i)
        if (control == m_buttons[i]) m_requests[i] = 1;
}

void CSelectNicknameWindow::OnLButtonDoubleClick(CUiObject* control) {
    const int slot = SlotOf(control);
    if (!HasNickname(slot)) return;
    SelectSlot(slot);
    // A double-click on a filled row selects it and latches a join, as a join click would.
    m_requests[REQUEST_JOIN] = 1;
}

int CSelectNicknameWindow::TakeRequest(int index) {
    // An index out of range, or a latch not set, gives 0.
    if (index < 0 || index >= REQUEST_COUNT || !m_requests[index]) return 0;
    m_requests[index] = 0;
    return 1;
}

void CSelectNicknameWindow::SetSlotTextAlpha(float alpha) {
    for (int i = 0; i < kSlots; ++i) {
        // Only the nickname, win and loss texts fade; the rank icon and the bars keep their look.
        m_nick[i]->SetTextAlpha(alpha);
        m_win[i]->SetTextAlpha(alpha);
        m_lose[i]->SetTextAlpha(alpha);
    }
}

uint32_t CSelectNicknameWindow::SelectedRank() const {
    // 0 when nothing is selected, which RankName and RankIcon treat as no rank.
    return m_selected >= 0 && m_selected < kSlots ? m_ranks[m_selected] : 0;
}
