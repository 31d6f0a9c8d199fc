// The HUD's side of its menu windows: the game menu, the options, the players'
// board and a replay's control bar. It loads them with the match and shows and
// hides them for the keys and the requests of the HUD; what they ask of the
// screen goes through the HUD's window host.
#include "engine/core/Options.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/OptionsWindow.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/PlayWindowHost.h"
#include "screens/game/PlayerRankWindow.h"
#include "screens/game/ReplayControlWindow.h"
#include "ui/ScreenHost.h"
#include "ui/UiButton.h"
#include "ui/UiManager.h"
#include "world/WorldObjectManager.h"

namespace {

// Loads a window's layout; a layout that fails takes its window with it.
template <typename Window>
bool LoadWindow(Window*& window, CResource*& layout, Window* made, const char* name) {
    // A layout that is already loaded keeps its window: the freshly made one is deleted and true
    // is returned, so a repeated call creates nothing.
    if (layout) {
        delete made;
        return true;
    }
    window = made;
    layout = g_pResourceManager->GetResource(name, RES_LAYOUT, window, 1);
    if (layout) return true;
    // On failure the window pointer goes back to null, so the HUD's null checks skip that window.
    window = nullptr;
    return false;
}

// Hidden behind the other windows of the lower layer until asked for.
void Stow(CUiWindow* window) {
    if (!window) return;
    // The window is hidden first and then sent behind the others.
    g_pUiManager->ShowWindow(window, false);
    g_pUiManager->SendToBack(window);
}

void Centre(CUiWindow* window, const IScreenHost& host) {
    const float width = static_cast<float>(host.BackBufferWidth());
    const float height = static_cast<float>(host.BackBufferHeight());
    // The window is centred in the back buffer: a 400×300 window on a 1024×768 buffer is placed at
    // (312, 234).
    window->SetPosition((width - window->Size().x) * 0.5f, (height - window->Size().y) * 0.5f);
}

}  // namespace

// The windows load in order, and the first failure returns 0 while keeping the ones already
// loaded. Each window is guarded by its layout pointer, so a later call loads only what is
// missing. The rank board is stowed but not centred, and the replay bar is neither centred nor
// stowed and is loaded only for a replay.
int CPlayHud::LoadMenuLayouts() {
    if (!m_gameMenuLayout) {
        if (!LoadWindow(m_gameMenu, m_gameMenuLayout, new CGameMenuWindow(m_play.Match(), m_host.get()),
                        kGameMenuLayout))
            return 0;
        Centre(m_gameMenu, m_play.Host());
        Stow(m_gameMenu);
    }
    if (!m_optionsLayout) {
        if (!LoadWindow(m_optionsWindow, m_optionsLayout,
                        new COptionsWindow(&m_play.Host().Options(), m_play.Host().OptionsTarget()), kOptionsLayout))
            return 0;
        Centre(m_optionsWindow, m_play.Host());
        Stow(m_optionsWindow);
    }
    if (!m_rankBoardLayout) {
        if (!LoadWindow(m_rankBoard, m_rankBoardLayout, new CPlayerRankWindow(m_play.Match(), m_host.get()),
                        kRankBoardLayout))
            return 0;
        Stow(m_rankBoard);
    }
    if (m_play.Match().World().gameMode == GameMode::Replay && !m_replayControlLayout) {
        // The session's match length goes to the replay bar when it is built.
        const float length = m_play.Match().Session().replayMatchLength;
        if (!LoadWindow(m_replayControl, m_replayControlLayout,
                        new CReplayControlWindow(m_play.Match(), m_host.get(), length), kReplayControlLayout))
            return 0;
    }
    return 1;
}

void CPlayHud::ReleaseMenuLayouts() {
    // Each of the four layout pointers is released and cleared. The window pointers are then only
    // cleared, not deleted.
    for (CResource** layout : {&m_gameMenuLayout, &m_optionsLayout, &m_rankBoardLayout, &m_replayControlLayout}) {
        g_pResourceManager->ReleaseResource(*layout);
        *layout = nullptr;
    }
    m_gameMenu = nullptr;
    m_optionsWindow = nullptr;
    m_rankBoard = nullptr;
    m_replayControl = nullptr;
}

void CPlayHud::UpdateMenuWindows() {
    // The close request is taken every frame, so one request closes the menu once.
    if (m_gameMenu && m_gameMenu->TakeCloseRequest()) ToggleWindow(WINDOW_MENU, 0);
    if (m_optionsWindow) m_optionsWindow->SaveWhenClosed();
}

// The replay key only toggles the replay bar, with -1, and does not cancel the input mode. The
// menu key cancels any pending input mode first, even when no menu was loaded.
void CPlayHud::ToggleMenu(bool replay) {
    if (replay) {
        ToggleWindow(WINDOW_REPLAY, -1);
        return;
    }
    m_play.Input().CancelInputMode();
    if (!m_gameMenu) return;
    if (m_gameMenu->HasFlags(UI_HIDDEN)) {
        // The pause buttons are brought up to date before the menu shows.
        m_gameMenu->SyncPauseButtons();
        ToggleWindow(WINDOW_MENU, 1);
        return;
    }
    ToggleWindow(WINDOW_MENU, 0);
    // Closing the menu closes the options too, so the options never stay open without it.
    ToggleWindow(WINDOW_OPTIONS, 0);
}

CUiWindow* CPlayHud::MenuWindow(int index) {
    switch (index) {
        case WINDOW_MENU:
            return m_gameMenu;
        case WINDOW_OPTIONS:
            return m_optionsWindow;
        case WINDOW_RANKING:
            // The rank board is refreshed before it is handed out, so every caller that asks for
            // it gets fresh content.
            RefreshRankBoard();
            return m_rankBoard;
        case WINDOW_REPLAY:
            return m_replayControl;
        default:
            return nullptr;
    }
}

void CPlayHud::RefreshRankBoard() {
    if (m_rankBoard) m_rankBoard->Refresh();
}

void CPlayHud::SyncMenuPauseButtons() {
    if (m_gameMenu) m_gameMenu->SyncPauseButtons();
}

void CPlayHud::SetMenuLeaveButtonsEnabled(bool enable) {
    if (!m_gameMenu) return;
    EnableControl(m_gameMenu->Button(CGameMenuWindow::BUTTON_QUIT), enable);
    const CWorldObjectManager& world = m_play.Match().World();
    // The no-contest button needs a network game whose matchKind is not 1, while the quit button
    // follows enable alone.
    const bool noContest = world.IsNetworkGame() && world.matchKind != 1;
    EnableControl(m_gameMenu->Button(CGameMenuWindow::BUTTON_NOCONTEST), enable && noContest);
}

void CPlayHud::DisableNoContestButton() {
    if (m_gameMenu) EnableControl(m_gameMenu->Button(CGameMenuWindow::BUTTON_NOCONTEST), false);
}

void CPlayHud::StepReplayPlayer(CZEMDXInput& input) {
    if (!m_replayControl || m_play.Match().World().gameMode != GameMode::Replay) return;
    // On the key's release, as the other replay keys act on their press.
    if (input.KeyReleased(platform::DIK_HOME)) m_replayControl->StepPlayer(-1);
    if (input.KeyReleased(platform::DIK_END)) m_replayControl->StepPlayer(1);
}

void CPlayHud::ChangeReplaySpeed(float speed) {
    // The speed is set on both the renderer and the screen.
    m_play.Renderer().SetReplaySpeed(speed);
    m_play.SetReplaySpeed(speed);
}
