/*
 * Runs the waiting room's popup menu over a member's nickname. The screen's UpdatePopup opens it
 * at the pointer when the window hands over a nickname. On the next mouse press while it shows,
 * Act carries out the chosen row and Close hides it. Open clears any earlier choice, so only a row
 * picked since opening counts.
 */
#include "screens/lobby/WaitRoomPopup.h"

#include "engine/input/ZEMDXInput.h"
#include "net/ClientSession.h"
#include "net/CommunityRequests.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "ui/ScreenHost.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"

CWaitRoomPopup::CWaitRoomPopup(CUiWindow* owner) : CConnecterPopup(owner) {
    Create("WAITROOM_POPUP");
    Fill({MSG_POPUP_MENU_WHISPER, MSG_POPUP_MENU_FRIEND_ADD, MSG_POPUP_MENU_OUTSIDE_CUT});
    g_pUiManager->ShowWindow(this, false);
}

void CWaitRoomPopup::Open(const std::string& target, float x, float y) {
    m_target = target;
    // Drops a row chosen before this opening, so Act sees only a choice made on this showing.
    TakeSelected();
    m_list.SetSelected(-1);
    SetPosition(x, y);
    g_pUiManager->ShowWindow(this, true);
    g_pUiManager->BringToFront(this);
}

void CWaitRoomPopup::Close() {
    m_list.SetSelected(-1);
    g_pUiManager->ShowWindow(this, false);
    g_pUiManager->SendToBack(this);
}

int CWaitRoomPopup::Act(IMessageBoxHost& box, CClientSession& session, CUiListBox* chatList) {
    const int chosen = TakeSelected();
    // The choice has already been taken above, so an empty target still clears it.
    if (m_target.empty()) return OUTCOME_NONE;
    switch (chosen) {
        case ITEM_WHISPER:
            return StartWhisperTo(box, session, m_target.c_str(), chatList) ? OUTCOME_WHISPER : OUTCOME_FAILED;
        case ITEM_FRIEND:
        case ITEM_BLOCK:
            // The same call serves both rows; the flag is true for a friend and false for a block.
            AddCommunityMember(box, session, m_target, chosen == ITEM_FRIEND, chatList);
            return OUTCOME_SENT;
        default:
            return OUTCOME_NONE;
    }
}

bool CWaitRoomScreen::UpdatePopup() {
    IScreenHost& host = Host();
    if (!m_popup) return false;
    // The target is taken every frame. A new target reopens the popup at the cursor and uses up
    // the frame, even while it is already shown.
    const std::string target = m_window->TakePopupTarget();
    CZEMDXInput& input = host.Input();
    if (!target.empty()) {
        platform::CursorPoint cursor{};
        input.GetCursor(&cursor);
        m_popup->Open(target, static_cast<float>(cursor.x), static_cast<float>(cursor.y));
        return true;
    }
    // Any of the three mouse buttons counts, so a press outside the menu also closes it, with
    // OUTCOME_NONE when no row was chosen.
    if (!m_popup->Shown() || !(input.MousePressed(0) || input.MousePressed(1) || input.MousePressed(2))) return false;
    const int outcome = m_popup->Act(host.MessageBox(), Session(), m_window->ChatList());
    m_popup->Close();
    if (outcome == CWaitRoomPopup::OUTCOME_FAILED) {
        ShowErrorPopup(1);
    } else if (outcome == CWaitRoomPopup::OUTCOME_WHISPER) {
        // The whisper prefix now waits in the chat edit for the line.
        host.Ui().SetFocus(m_window->ChatEdit());
    }
    // True keeps the room's input and message-box checks from running on the frame the popup
    // acted.
    return true;
}
