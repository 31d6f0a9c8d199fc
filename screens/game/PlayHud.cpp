// The HUD's own loading and releasing, the help window, and the windows shown
// or hidden by index; each section's windows live in their own file
// (PlayMainPanelHooks.cpp, PlayChat.cpp, PlayMenuWindows.cpp, PlayShop.cpp,
// PlayPortraits.cpp).
#include "screens/game/PlayHud.h"

#include <initializer_list>

#include "engine/resource/ResourceManager.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/OptionsWindow.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayHelpWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/PlayWindowHost.h"
#include "screens/game/StatusPanel.h"
#include "screens/game/TopBarPanel.h"
#include "screens/game/UnitInfoWindow.h"
#include "ui/UiManager.h"

namespace {
// Layout resource of the help window; LoadHelpWindow loads it once and Release frees it.
constexpr const char* kHelpLayout = "PLAY_HELP.DUI";
}  // namespace

// The window host is built once with the HUD and lives as long as it, so panels given m_host.get()
// keep a valid host across loads and releases.
CPlayHud::CPlayHud(CPlayScreen& play) : m_play(play), m_host(std::make_unique<CPlayWindowHost>(play, *this)) {}

// Releasing here as well covers a screen that never called Release itself.
CPlayHud::~CPlayHud() { Release(); }

void CPlayHud::Release() {
    // Each layout is released and its pointer cleared, so a later load call finds it missing and
    // loads it again instead of returning early.
    for (CResource** layout : {&m_helpLayout, &m_mainLayout, &m_topBarLayout, &m_statusLayout}) {
        g_pResourceManager->ReleaseResource(*layout);
        *layout = nullptr;
    }
    // The windows went with their layouts; clearing the pointers keeps the getters from handing
    // out freed windows.
    m_helpWindow = nullptr;
    m_mainPanel = nullptr;
    m_topBar = nullptr;
    m_statusPanel = nullptr;
    // The chat, menu and shop groups release their layouts through their own private release
    // methods.
    ReleaseChatLayout();
    ReleaseMenuLayouts();
    ReleaseShopLayouts();
}

int CPlayHud::LoadHelpWindow() {
    // Already loaded: a second call changes nothing and reports success.
    if (m_helpLayout) return 1;
    m_helpWindow = new CPlayHelpWindow();
    m_helpLayout = g_pResourceManager->GetResource(kHelpLayout, RES_LAYOUT, m_helpWindow, 1);
    // A layout that failed took its window with it.
    if (!m_helpLayout) {
        m_helpWindow = nullptr;
        return 0;
    }
    // The help starts hidden and behind the other windows until ToggleWindow with WINDOW_HELP
    // shows it.
    g_pUiManager->ShowWindow(m_helpWindow, false);
    g_pUiManager->SendToBack(m_helpWindow);
    return 1;
}

int CPlayHud::LoadHudLayouts() {
    // Each strip loads only while its layout is missing, so a call after a partial failure loads
    // just what is still absent.
    if (!m_statusLayout) {
        m_statusPanel = new CStatusPanel(m_play.Match(), m_host.get());
        m_statusLayout = g_pResourceManager->GetResource(CStatusPanel::kLayout, RES_LAYOUT, m_statusPanel, 1);
        if (!m_statusLayout) {
            m_statusPanel = nullptr;
            return 0;
        }
    }
    if (m_topBarLayout) return 1;
    m_topBar = new CTopBarPanel(m_play.Match());
    m_topBarLayout = g_pResourceManager->GetResource(CTopBarPanel::kLayout, RES_LAYOUT, m_topBar, 1);
    // A layout that failed took its window with it.
    if (!m_topBarLayout) {
        m_topBar = nullptr;
        return 0;
    }
    // The top bar's warnings start hidden, and its owner is set only after the layout has loaded,
    // when the window exists.
    for (CUiStatic* warning : m_topBar->warnings) warning->AddFlags(UI_HIDDEN);
    m_topBar->owner = m_host.get();
    return 1;
}

void CPlayHud::ShowInFront(CUiWindow* window, bool show) {
    // A window that never loaded is ignored, so callers may pass getter results unchecked.
    if (!window) return;
    g_pUiManager->ShowWindow(window, show);
    if (show)
        g_pUiManager->BringToFront(window);
    else
        g_pUiManager->SendToBack(window);
}

// Picks the window for the index; a value outside the enumeration leaves everything as it is.
void CPlayHud::ToggleWindow(int index, int show) {
    CUiWindow* window = nullptr;
    switch (index) {
        case WINDOW_HELP:
            window = m_helpWindow;
            break;
        case WINDOW_UNIT_INFO:
            window = m_play.Input().UnitInfo();
            break;
        case WINDOW_MENU:
        case WINDOW_OPTIONS:
        case WINDOW_RANKING:
        case WINDOW_REPLAY:
            window = MenuWindow(index);
            break;
        case WINDOW_SHOP:
            window = m_shopWindow;
            break;
        case WINDOW_COMBINATION:
            window = m_combineList;
            break;
        default:
            // The other windows come with the HUD.
            return;
    }
    // A window whose layout has not loaded yet is skipped.
    if (!window) return;
    const bool hidden = window->HasFlags(UI_HIDDEN);
    // With show at -1 a hidden window is shown and a visible one hidden; any value other than -1
    // and 1 hides. Example: -1 on a hidden shop gives ShowInFront(shop, true).
    ShowInFront(window, show == -1 ? hidden : show == 1);
    // The shop reopens on its default category page each time it becomes visible.
    if (window == m_shopWindow && !window->HasFlags(UI_HIDDEN)) m_shopWindow->ShowCategoryPage(-1, 0);
}

void CPlayHud::HideWindowsForLeave() {
    // Only windows opened during play are hidden; the help, rank board, replay bar and HUD strips
    // keep their state.
    for (CUiWindow* window : std::initializer_list<CUiWindow*>{m_play.Input().UnitInfo(), m_shopWindow, m_combineList,
                                                               m_gameMenu, m_optionsWindow})
        if (window) g_pUiManager->ShowWindow(window, false);
    // The dragged item's icon belongs to the main panel and is hidden so it does not stay on
    // screen.
    if (m_mainPanel) g_pUiManager->ShowWindow(&m_mainPanel->dragIcon, false);
    // The chat box closes through its own Close rather than a plain hide.
    if (m_chatWindow) m_chatWindow->Close();
}
