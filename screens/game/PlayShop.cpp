// The HUD's side of the item shop and the combination list: their
// windows, the V and C keys and the script's restock. What a purchase does is
// the match's (match/ItemRules.cpp).
#include <algorithm>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "net/PlayerSlot.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/PlayWindowHost.h"
#include "ui/UiManager.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
// A null window is ignored. Otherwise the window is moved to the given top-left point and then
// sent behind the other windows.
void Place(CUiWindow* window, float x, float y) {
    if (!window) return;
    window->SetPosition(x, y);
    g_pUiManager->ShowWindow(window, false);
    g_pUiManager->SendToBack(window);
}
}  // namespace

// Each window is created and loaded only while its layout is missing, so a call after success does
// nothing, and a call after a failure retries only what failed. Returns 1 when both are loaded; a
// failing shop returns 0 before the list is tried.
int CPlayHud::LoadShopLayouts() {
    CResourceManager* resources = &*g_pResourceManager;
    // A layout that fails takes its window with it.
    if (!m_shopLayout) {
        m_shopWindow = new CItemShopWindow(m_play.Match(), *m_host, &m_play.Match().Shop());
        m_shopLayout = resources->GetResource(CItemShopWindow::kLayout, RES_LAYOUT, m_shopWindow, 1);
        if (!m_shopLayout) {
            // Dropping the pointer makes ToggleShop treat the shop as absent.
            m_shopWindow = nullptr;
            return 0;
        }
        // Anchors the shop to the bottom-right, just above the main panel: with a 1024x768 screen,
        // a 150-high panel and a 300x200 shop, it sits at (724, 418).
        const float panelHeight = m_mainPanel ? m_mainPanel->Size().y : 0.0f;
        const UiPoint size = m_shopWindow->Size();
        Place(m_shopWindow, CPlayMainPanel::kScreenWidth - size.x,
              CPlayMainPanel::kScreenHeight - panelHeight - size.y);
    }
    if (!m_combineLayout) {
        m_combineList = new CCombineListWindow(*m_host);
        m_combineLayout = resources->GetResource(CCombineListWindow::kLayout, RES_LAYOUT, m_combineList, 1);
        if (!m_combineLayout) {
            m_combineList = nullptr;
            return 0;
        }
        Place(m_combineList, CPlayMainPanel::kScreenWidth - m_combineList->Size().x, CCombineListWindow::kTop);
    }
    return 1;
}

// Clearing all four pointers lets a later LoadShopLayouts rebuild both windows from scratch.
void CPlayHud::ReleaseShopLayouts() {
    g_pResourceManager->ReleaseResource(m_shopLayout);
    g_pResourceManager->ReleaseResource(m_combineLayout);
    m_shopLayout = m_combineLayout = nullptr;
    m_shopWindow = nullptr;
    m_combineList = nullptr;
}

void CPlayHud::ShopNotice(int messageId) {
    m_lastShopNotice = messageId;
    m_play.Renderer().ShowNotice(GetMessageText(messageId), 0xFFFF0000u);
}

void CPlayHud::ToggleShop() {
    if (!m_shopWindow) return;
    ToggleWindow(WINDOW_SHOP, -1);
}

// A shown list is hidden when no item is selected or it already shows the selected one. Otherwise
// it is refilled with the selected item's recipes and shown, so pressing with another item
// switches the list instead of closing it.
void CPlayHud::ToggleCombinationList() {
    if (!m_combineList) return;
    const CGameDataRecord* item = m_selectedItemId ? FindGameRecord(CAT_ITEM, m_selectedItemId) : nullptr;
    const bool shown = !m_combineList->HasFlags(UI_HIDDEN);
    if (shown && (!item || item->id == m_combineList->ShownItem())) {
        ToggleWindow(WINDOW_COMBINATION, 0);
        return;
    }
    m_combineList->ShowRecipes(item);
    ToggleWindow(WINDOW_COMBINATION, 1);
}
