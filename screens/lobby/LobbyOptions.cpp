/*
 * Wraps the options window for the lobby. Load builds a backdrop window and the shared options
 * window from their layouts and leaves both hidden. Open refreshes the options and raises both
 * windows. Update runs each frame and closes them on the window's own close button or on Escape.
 * Close hides both windows and saves the options if they were loaded. The layouts own the windows,
 * so the destructor releases only the layouts.
 */
#include "screens/lobby/LobbyOptions.h"

#include "engine/core/Options.h"
#include "engine/resource/ResourceManager.h"
#include "screens/game/OptionsWindow.h"
#include "screens/game/PlayHud.h"
#include "screens/lobby/LobbySteps.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"

CLobbyOptions::~CLobbyOptions() {
    // Each layout takes its window with it.
    g_pResourceManager->ReleaseResource(m_windowLayout);
    g_pResourceManager->ReleaseResource(m_backdropLayout);
}

int CLobbyOptions::Load() {
    IScreenHost& host = m_host;
    m_backdrop = new CUiWindow();
    // The backdrop is built first, so a missing backdrop layout stops Load before the options
    // window exists; its pointer is then cleared so nothing later uses it.
    m_backdropLayout = g_pResourceManager->GetResource(kBackdropLayout, RES_LAYOUT, m_backdrop, 1);
    if (!m_backdropLayout) {
        m_backdrop = nullptr;
        return 0;
    }
    m_window = new COptionsWindow(&host.Options(), host.OptionsTarget());
    m_windowLayout = g_pResourceManager->GetResource(CPlayHud::kOptionsLayout, RES_LAYOUT, m_window, 1);
    if (!m_windowLayout) {
        m_window = nullptr;
        return 0;
    }
    lobby::CentreWindow(m_window, host);
    host.Ui().ShowWindow(m_backdrop, false);
    host.Ui().ShowWindow(m_window, false);
    return 1;
}

bool CLobbyOptions::Shown() const { return m_window && !m_window->HasFlags(UI_HIDDEN); }

void CLobbyOptions::Open() {
    IScreenHost& host = m_host;
    if (!m_window) return;
    // What another screen changed shows as it is now.
    m_window->RefreshFromOptions();
    // Each window is shown and brought to the front in this order, so the options window ends
    // above the backdrop and the backdrop above the lobby.
    for (CUiWindow* window : {m_backdrop, static_cast<CUiWindow*>(m_window)}) {
        host.Ui().ShowWindow(window, true);
        host.Ui().BringToFront(window);
    }
}

void CLobbyOptions::Close() {
    m_host.Ui().ShowWindow(m_window, false);
    m_host.Ui().ShowWindow(m_backdrop, false);
    if (m_host.Options().loaded) m_host.Options().SaveOptions();
}

int CLobbyOptions::Update(bool escape) {
    if (!m_window) return 0;
    // The close button's press is taken before the shown test, so it always leads to Close and its
    // save; returning 0 lets the lobby run the rest of the frame.
    if (m_window->TakeClosed()) {
        Close();
        return 0;
    }
    if (!Shown()) return 0;
    // Escape still returns 1, so UpdateSmallWindows stops there and the lobby does not also read
    // the same Escape as leaving for the channel screen.
    if (escape) Close();
    return 1;
}
