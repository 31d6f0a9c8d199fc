// The HUD's side of the chat: the chat box's layout and place, the Enter key
// that opens and closes the line, input mode 5 while typing, and the lines of
// the match (the CMD_CHAT records bring every player's, the own ones included).
#include <cstring>
#include <string_view>

#include "commands/CommandRecords.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "platform/CodePage.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/PlayWindowHost.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"
#include "world/WorldObjectManager.h"

using namespace platform;

int CPlayHud::LoadChatLayout() {
    if (m_chatLayout) return 1;
    m_chatWindow = new CPlayChatWindow(m_play.Match(), *m_host);
    m_chatLayout = g_pResourceManager->GetResource(CPlayChatWindow::kLayout, RES_LAYOUT, m_chatWindow, 1);
    // A layout that failed took its window with it.
    if (!m_chatLayout) {
        m_chatWindow = nullptr;
        return 0;
    }
    PlaceChatWindow();
    return 1;
}

void CPlayHud::ReleaseChatLayout() {
    g_pResourceManager->ReleaseResource(m_chatLayout);
    m_chatLayout = nullptr;
    m_chatWindow = nullptr;
}

void CPlayHud::PlaceChatWindow() {
    if (!m_chatWindow) return;
    const float bottom = static_cast<float>(m_play.Host().BackBufferHeight());
    m_chatWindow->PlaceAbove(m_mainPanel ? m_mainPanel->GetAbsolutePos().y : bottom);
}

int CPlayHud::HandleChatKey() {
    CZEMDXInput* in = &m_play.Host().Input();
    if (!m_chatWindow || m_play.Match().World().gameMode == GameMode::Replay) return 0;
    // The waiting room's box stays up while the players load; chat goes on under it.
    if (IMessageBoxHost* box = m_play.MessageBox();
        box && box->Visible() && m_play.Phase() != CPlayScreen::PHASE_WAITING)
        return 0;
    const bool enter = (in->KeyPressed(DIK_RETURN) && !in->KeyDown(DIK_LMENU) && !in->KeyDown(DIK_RMENU)) ||
                       in->KeyPressed(DIK_NUMPADENTER);
    if (!enter) return 0;
    const bool opens = !m_chatWindow->EditFocused();
    if (!opens) {
        m_chatWindow->Close();
    } else {
        if (in->KeyDown(DIK_LSHIFT))
            m_chatWindow->SetTarget(CPlayChatWindow::TARGET_ALL);
        else if (in->KeyDown(DIK_LCONTROL))
            m_chatWindow->SetTarget(CPlayChatWindow::TARGET_TEAM);
        m_play.Input().SetInputMode(CPlayInput::INPUT_CHAT);
        m_chatWindow->Open();
    }
    PlaceChatWindow();
    return opens ? 1 : 0;
}

void CPlayHud::InputModeChat() {
    g_pUiManager->SetCursor(13);
    CZEMDXInput* in = &m_play.Host().Input();
    if (in->MousePressed(0) || in->MousePressed(1) || in->MousePressed(2)) {
        if (!m_chatWindow || !m_chatWindow->Owns(m_play.Input().UiHit())) CloseChat();
        return;
    }
    if (in->KeyPressed(DIK_ESCAPE)) CloseChat();
}

void CPlayHud::CloseChat() {
    m_play.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
    if (m_chatWindow) m_chatWindow->Close();
    PlaceChatWindow();
}

void CPlayHud::ShowChatLine(const std::string& line, uint32_t colour) {
    // The match's own record of what the box showed, as long as the box keeps lines.
    if (m_playChatLines.size() >= kChatListCap) m_playChatLines.erase(m_playChatLines.begin());
    m_playChatLines.push_back(line);
    if (m_chatWindow) m_chatWindow->AddLine(colour, line);
}
