/*
 * Binds the login layout's buttons and edit boxes and turns clicks and Enter into request latches,
 * which the login screen takes one per frame. The homepage and join buttons open their addresses
 * at once. Login is checked for length before it is latched. Input is ignored unless the owning
 * screen is in its interactive phase.
 */
#include "screens/lobby/LoginWindow.h"

#include <cstring>

#include "engine/core/MessageTable.h"
#include "platform/Process.h"
#include "screens/lobby/LobbySteps.h"
#include "ui/Screen.h"
#include "ui/ScreenHost.h"
#include "ui/UiButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"

CLoginWindow::CLoginWindow(CScreen* owner) : m_owner(owner) {}

int CLoginWindow::OnLayoutLoaded() {
    m_login = static_cast<CUiButton*>(Bind("ID_BUTTON_LOGIN", UI_TYPE_BUTTON));
    m_exit = static_cast<CUiButton*>(Bind("ID_BUTTON_EXIT", UI_TYPE_BUTTON));
    m_homepage = static_cast<CUiButton*>(Bind("ID_BUTTON_HOMEPAGE", UI_TYPE_BUTTON));
    m_join = static_cast<CUiButton*>(Bind("ID_BUTTON_JOIN", UI_TYPE_BUTTON));
    m_replay = static_cast<CUiButton*>(Bind("ID_BUTTON_REPLAY", UI_TYPE_BUTTON));
    m_id = static_cast<CUiEditBox*>(Bind("ID_EDIT_ID", UI_TYPE_EDITBOX));
    m_password = static_cast<CUiEditBox*>(Bind("ID_EDIT_PASS", UI_TYPE_EDITBOX));
    // All seven controls are required; any missing one makes the layout load fail.
    if (!m_login || !m_exit || !m_homepage || !m_join || !m_replay || !m_id || !m_password) return 0;
    m_id->AddFlags(UI_FOCUS);
    // A Korean id or password is composed in the input method's window: by the box being typed in.
    m_id->AnchorInputMethod();
    m_password->AnchorInputMethod();
    m_id->SetText("");
    m_password->SetText("");
    g_pUiManager->Ime().SetEditText("");
    return 1;
}

// Phase 1 is the login screen's interactive phase, so clicks while it waits for the server or
// shows a popup are ignored.
bool CLoginWindow::OwnerInteractive() const { return m_owner && m_owner->Phase() == 1; }

void CLoginWindow::OpenAddress(const std::string& address) {
    // An empty address opens nothing; the address is one argument, never shell text.
    if (!address.empty()) platform::Spawn("xdg-open", {address});
}

void CLoginWindow::OnLButtonClick(CUiObject* control) {
    if (!OwnerInteractive() || !control) return;
    IScreenHost& host = m_owner->Host();
    if (control == m_login) {
        TryLogin();
    } else if (control == m_homepage) {
        OpenAddress(host.HomepageAddress());
    } else if (control == m_exit) {
        m_requests[REQUEST_EXIT] = 1;
    } else if (control == m_join) {
        OpenAddress(host.JoinAddress());
    } else if (control == m_replay) {
        m_requests[REQUEST_REPLAY] = 1;
    }
}

// Logs in only on a real Enter press with an edit box focused.
void CLoginWindow::OnEnter(CUiObject*) {
    if (!OwnerInteractive() || !lobby::EnterPressed(m_owner->Host().Input()) || !EditHasFocus()) return;
    TryLogin();
}

bool CLoginWindow::EditHasFocus() const {
    const CUiObject* focus = g_pUiManager->Focus();
    return focus && (focus == m_id || focus == m_password);
}

// An unset or out-of-range request returns 0 and leaves the other latches; taking a set one clears
// all of them.
int CLoginWindow::TakeRequest(int index) {
    if (index < 0 || index >= REQUEST_COUNT || !m_requests[index]) return 0;
    std::memset(m_requests, 0, sizeof(m_requests));
    return 1;
}

std::string CLoginWindow::IdText() const { return m_id ? m_id->GetText() : ""; }
std::string CLoginWindow::PasswordText() const { return m_password ? m_password->GetText() : ""; }

void CLoginWindow::TryLogin() {
    if (m_login) m_login->PlayClickSound();
    const std::string id = IdText();
    const std::string password = PasswordText();
    // The record's fields hold 50 and 20 bytes: a longer text is refused, never cut.
    if (id.size() >= kMinLength && password.size() >= kMinLength && id.size() <= kIdByteLimit &&
        password.size() <= kPasswordByteLimit) {
        m_requests[REQUEST_LOGIN] = 1;
        return;
    }
    // On refusal the owner enters its popup phase; its UpdatePopup later gives focus back to an
    // edit box.
    g_pUiManager->SetFocus(nullptr);
    m_owner->SetPhase(CScreen::kPhaseErrorPopup);
    lobby::ShowBox(m_owner->Host(), GetMessageText(MSG_LOGIN_MIN_ID_PASSWORD), 1);
}
