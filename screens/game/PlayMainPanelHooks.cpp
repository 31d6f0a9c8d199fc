// The play screen's side of the main panel: loading it with the match's
// windows, and answering the mission script's questions about the items the
// panel shows.
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "ui/UiManager.h"
#include "world/InventoryItem.h"
#include "world/ScriptManager.h"
#include "world/Unit.h"

int CPlayScreen::LoadMainPanel() {
    if (m_mainLayout) return 1;
    m_mainPanel = new CPlayMainPanel(*this);
    m_mainLayout = g_pResourceManager->GetResource(CPlayMainPanel::kLayout, RES_LAYOUT, m_mainPanel, 1);
    // A layout that failed took its window with it.
    if (!m_mainLayout) {
        m_mainPanel = nullptr;
        return 0;
    }
    // The panel's refusals are the red notices of the play screen.
    m_mainPanel->noticeSink = [this](const std::string& text) { ShowNotice(text.c_str(), 0xFFFF0000u); };
    // A click on the minimap names a ground point to the order modes.
    SetMinimapControl(&m_mainPanel->sight);
    // The game-over picture stands above the panel.
    SetMainPanelHeight(static_cast<int32_t>(m_mainPanel->Size().y));
    // The carried item's icon draws over the panel.
    g_pUiManager->AddLowerWindow(&m_mainPanel->dragIcon);
    CreateGroundMarker();
    return 1;
}

void CPlayScreen::SetControlsEnabled(bool enable) {
    if (m_mainPanel) m_mainPanel->SetControlsEnabled(enable ? 1 : 0);
}

bool CPlayScreen::HasStorageItem(uint32_t recordId) {
    return m_mainPanel && m_mainPanel->GetStorageButton(recordId) != nullptr;
}

bool CPlayScreen::HasInventoryItem(uint32_t recordId) {
    return m_mainPanel && m_mainPanel->GetInventoryButton(recordId) != nullptr;
}

int32_t CPlayScreen::CountItems(uint32_t recordId) {
    int32_t count = 0;
    auto count1 = [&](const CInventoryItem* item) { count += item && item->recordId == recordId ? 1 : 0; };
    // The mission's hero, wherever the panel's selection stands.
    CWorldObject* hero = m_context.scripts ? m_context.scripts->Hero() : nullptr;
    if (hero && hero->IsUnit())
        for (const CInventoryItem* item : static_cast<const CUnit*>(hero)->Inventory()) count1(item);
    // Of the stash, the first eight entries count: as many as the hero carries.
    const int32_t slot = LocalSlot();
    if (slot >= 0 && slot < kPlayerSlots) {
        const CPlayerSlot& player = Match().Session().slots[static_cast<size_t>(slot)];
        for (size_t i = 0; i < static_cast<size_t>(CUnit::kInventorySlots); ++i) count1(player.items[i]);
    }
    return count;
}
