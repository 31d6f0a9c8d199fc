// The HUD's side of the main panel: loading it with the match's
// windows.
#include "engine/resource/ResourceManager.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/PlayWindowHost.h"
#include "ui/UiManager.h"

int CPlayHud::LoadMainPanel() {
    if (m_mainLayout) return 1;
    m_mainPanel = new CPlayMainPanel(m_play.Match(), *m_host);
    m_mainLayout = g_pResourceManager->GetResource(CPlayMainPanel::kLayout, RES_LAYOUT, m_mainPanel, 1);
    // A layout that failed took its window with it.
    if (!m_mainLayout) {
        m_mainPanel = nullptr;
        return 0;
    }
    // The panel's refusals and results are the notices of the play screen.
    m_mainPanel->noticeSink = [&play = m_play](const std::string& text, uint32_t argb) {
        play.Renderer().ShowNotice(text.c_str(), argb);
    };
    // A click on the minimap names a ground point to the order modes.
    m_play.Input().SetMinimapControl(&m_mainPanel->sight);
    // The game-over picture stands above the panel.
    m_play.Renderer().SetMainPanelHeight(static_cast<int32_t>(m_mainPanel->Size().y));
    // The carried item's icon draws over the panel.
    g_pUiManager->AddLowerWindow(&m_mainPanel->dragIcon);
    m_play.Input().CreateGroundMarker();
    return 1;
}
