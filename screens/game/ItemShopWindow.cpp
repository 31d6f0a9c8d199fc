// The item shop window: pages, restock timers, purchases and sales.
#include "screens/game/ItemShopWindow.h"

#include <algorithm>
#include <bit>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/Resource.h"
#include "engine/sound/SoundEffect.h"
#include "match/Match.h"
#include "match/PlayerIntents.h"
#include "net/ClientSession.h"
#include "net/PlayerSlot.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/ItemTooltip.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/HudInputMode.h"
#include "screens/game/SelectionSet.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Texture corners in strip order: top left, top right, bottom left, bottom right, covering the
// whole picture.
const float kFullUv[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// A play-resource picture stretched over a control in white.
void DrawOver(CUiObject& control, int texture) {
    // Callers pass CPlayResources texture constants; an image with no texture draws nothing.
    const UiImageInfo image = UiImageOf(g_pPlayResources->textures[static_cast<size_t>(texture)]);
    if (!image.texture) return;
    const UiPoint at = control.GetAbsolutePos();
    g_pUiManager->DrawQuad(kWhite, kFullUv, image.texture, at.x, at.y, control.Size().x, control.Size().y);
}

// A negative sound index plays nothing.
void PlayShopSound(int sound) {
    if (sound >= 0) g_pPlayResources->PlaySound(static_cast<size_t>(sound));
}

// Null for a slot outside 0..kPlayerSlots-1, so the callers read the gold as 0 instead of indexing
// past the session's slots.
CPlayerSlot* PlayerSlot(CClientSession& session, int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlots) return nullptr;
    return &session.slots[static_cast<size_t>(slot)];
}

// Replays and observers only watch the match, so Blocked refuses buying and selling in these
// modes.
bool ReplayOrObserver(GameMode mode) { return mode == GameMode::Replay || mode == GameMode::Observer; }
}  // namespace

CItemShopWindow::CItemShopWindow(CMatch& match, IItemShopHost& play, ItemShop* shop)
    : m_play(play), m_match(match), m_shop(shop) {}

float CItemShopWindow::RestockTime(const CItemData& entry) { return CShopRestock::RestockTime(entry); }

bool CItemShopWindow::Ready(const CItemData& entry) const {
    return m_shop ? m_shop->restock.Ready(entry) : RestockTime(entry) <= 0;
}

// Every item and category button is bound before the result is judged, so one missing control does
// not stop the rest being looked up; any missing control returns 0, otherwise the window starts
// hidden at the origin on category 0, page 0.
int CItemShopWindow::OnLayoutLoaded() {
    bool ok = true;
    for (int i = 0; i < kButtons; ++i)
        ok = (items[static_cast<size_t>(i)] = static_cast<CUiButton*>(
                  Bind(FormatText("ID_BUTTON_ITEM%d", i + 1).c_str(), UI_TYPE_BUTTON))) != nullptr &&
             ok;
    for (int i = 0; i < kCategories; ++i)
        ok = (categories[static_cast<size_t>(i)] = static_cast<CUiCheckButton*>(
                  Bind(FormatText("ID_CHECKBUTTON_CATEGORY%d", i + 1).c_str(), UI_TYPE_CHECKBUTTON))) != nullptr &&
             ok;
    buy = static_cast<CUiButton*>(Bind("ID_BUTTON_BUY", UI_TYPE_BUTTON));
    close = static_cast<CUiButton*>(Bind("ID_BUTTON_CANCLE", UI_TYPE_BUTTON));
    prev = static_cast<CUiButton*>(Bind("ID_BUTTON_PREV", UI_TYPE_BUTTON));
    next = static_cast<CUiButton*>(Bind("ID_BUTTON_NEXT", UI_TYPE_BUTTON));
    pageNumber = static_cast<CUiStatic*>(Bind("ID_STATIC_NUM", UI_TYPE_STATIC));
    if (!ok || !buy || !close || !prev || !next || !pageNumber) return 0;
    AddFlags(UI_HIDDEN);
    SetPosition(0, 0);
    // An empty shop shows no buttons at all.
    for (CUiButton* button : items) SetShown(button, false);
    m_category = 0;
    ShowCategoryPage(0, 0);
    m_selection = -1;
    return 1;
}

// The local slot's records can include ones that are not items; ListEntry turns those into null.
const std::vector<CGameDataRecord*>* CItemShopWindow::OwnList() const {
    const int32_t slot = m_play.LocalPlayerSlot();
    if (slot < 0 || slot >= kPlayerSlots) return nullptr;
    return &m_match.World().PlayerRecords(slot);
}

// Category kOwnList counts the player's own list, any other the shop's; an unknown category or a
// missing shop counts as empty.
size_t CItemShopWindow::ListSize(int category) const {
    if (category == kOwnList) {
        const auto* own = OwnList();
        return own ? own->size() : 0;
    }
    if (!m_shop || category < 0 || static_cast<size_t>(category) >= m_shop->categories.size()) return 0;
    return m_shop->categories[static_cast<size_t>(category)].size();
}

// The size check comes first, so OwnList is known to be non-null when it is dereferenced below.
CItemData* CItemShopWindow::ListEntry(int category, size_t index) const {
    if (index >= ListSize(category)) return nullptr;
    if (category == kOwnList) {
        CGameDataRecord* record = (*OwnList())[index];
        return record && record->category == CAT_ITEM ? static_cast<CItemData*>(record) : nullptr;
    }
    return m_shop->categories[static_cast<size_t>(category)][index];
}

// Button 3 on the third page (first index 24) reads list index 27.
CItemData* CItemShopWindow::EntryAt(int button) const {
    if (button < 0 || button >= kButtons) return nullptr;
    return ListEntry(m_category, static_cast<size_t>(m_firstIndex + button));
}

// With category -1 only the buttons are refilled from the current category and first index, such
// as after gold changed; otherwise the selection is cleared and, unless keepPage, the page count
// is recomputed and the checked category button moved.
void CItemShopWindow::ShowCategoryPage(int category, int keepPage) {
    if (!m_shop || category >= static_cast<int>(m_shop->categories.size()) || category < -1) return;
    if (category != -1) {
        m_category = category;
        ClearSelection();
        if (!keepPage) {
            const int n = static_cast<int>(ListSize(category));
            // Last page index: 25 entries give 2 - 0 = 2 (three pages), 24 give 2 - 1 = 1 (two
            // pages), 0 give -1, which hides the page controls below.
            m_lastPage = n / kButtons - (n % kButtons == 0 ? 1 : 0);
            m_page = 0;
            for (int i = 0; i < kCategories; ++i)
                if (CUiCheckButton* button = categories[static_cast<size_t>(i)]) {
                    if (i == category)
                        button->AddFlags(CUiCheckButton::kStyleChecked);
                    else
                        button->ClearFlags(CUiCheckButton::kStyleChecked);
                }
        }
        // The page number and arrows show only with more than one page; the text reads as 2/3.
        const bool paged = m_lastPage > 0;
        if (paged && pageNumber) pageNumber->SetText(FormatText("%d/%d", m_page + 1, m_lastPage + 1));
        SetShown(pageNumber, paged);
        SetShown(prev, paged);
        SetShown(next, paged);
        m_firstIndex = m_page * kButtons;
    }
    // While the local slot is invalid the buttons are left as they were.
    const int32_t slot = m_play.LocalPlayerSlot();
    if (slot < 0 || slot >= kPlayerSlots) return;
    const CPlayerSlot* player = PlayerSlot(m_match.Session(), slot);
    const int32_t gold = player ? player->gold : 0;
    // Negative when the first index lies past the list's end, which hides every button.
    const int available = static_cast<int>(ListSize(m_category)) - m_firstIndex;
    for (int i = 0; i < kButtons; ++i) {
        CUiButton* button = items[static_cast<size_t>(i)];
        if (!button) continue;
        CItemData* entry = i < available ? EntryAt(i) : nullptr;
        // Empty buttons lose both images; OnLButtonClick treats a button without a normal image as
        // empty.
        if (!entry) {
            button->SetImage(CUiButton::STATE_NORMAL, nullptr, false);
            button->SetImage(CUiButton::STATE_HOVER, nullptr, false);
            SetShown(button, false);
            continue;
        }
        // The icon gets a reference before being handed to the button with true; the empty-button
        // calls above pass null with false.
        if (entry->iconResource) entry->iconResource->AddRef();
        button->SetImage(CUiButton::STATE_NORMAL, entry->iconResource, true, entry->icon);
        SetShown(button, true);
        // The tooltip prices the item against the slot's current gold, so the price turns red when
        // the gold is short.
        button->SetText(BuildItemTooltip(*entry, 1, -1, gold));
    }
}

// Every entry with this id finishes its restock, in the shop lists and in the own list alike.
void CItemShopWindow::RestockShopItem(uint32_t itemId) {
    if (!m_shop) return;
    for (const CItemData* entry : m_shop->Entries(OwnList()))
        if (entry && entry->id == itemId) m_shop->restock.Finish(*entry);
}

CUiObject* CItemShopWindow::ProcessInput(float dt, CZEMDXInput& input) {
    // Kept for OnRButtonClick, which reads Left Shift from this frame's input.
    m_input = &input;
    return CUiWindow::ProcessInput(dt, input);
}

void CItemShopWindow::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return;
    CUiWindow::Render();
    if (!m_shop) return;
    // The selection is rebuilt each frame from the host's selected id: the button showing that
    // item on this page, or -1 when it is not shown, which makes Buy ask for a selection.
    m_selection = -1;
    for (int i = 0; i < kButtons; ++i) {
        CUiButton* button = items[static_cast<size_t>(i)];
        const CItemData* entry = EntryAt(i);
        if (!button || !entry) continue;
        if (button->PointerInside() && !button->HasFlags(UI_HIDDEN)) DrawOver(*button, CPlayResources::TEX_SELECT_OVER);
        // The cooldown overlay is skipped for all entries once every restock clock has run out.
        if (!AllRestocked() && !Ready(*entry))
            DrawCooldownOverlay(*button, m_shop->restock.Elapsed(*entry), RestockTime(*entry),
                                g_pPlayResources->textures[CPlayResources::TEX_COOLTIMER]);
        if (entry->id == m_play.SelectedItemId()) {
            m_selection = i;
            DrawOver(*button, CPlayResources::TEX_SELECT_SKILL);
        }
        if (entry->IsConsumable()) DrawCountBadge(*button, entry->StackSize());
    }
}

bool CItemShopWindow::Blocked() const { return ReplayOrObserver(m_match.World().gameMode) || m_play.Waiting(); }

void CItemShopWindow::DropCursorModes() {
    // Only the held-item and combination modes are ended, each through the main panel first; other
    // modes stay as they are.
    const int mode = m_play.InputMode();
    if (mode == HudInputMode::ITEM) {
        if (CPlayMainPanel* panel = m_play.MainPanel()) panel->ClearHeld();
        m_play.SetInputMode(HudInputMode::NORMAL);
    } else if (mode == HudInputMode::COMBINATION) {
        if (CPlayMainPanel* panel = m_play.MainPanel()) panel->CancelCombination();
        m_play.SetInputMode(HudInputMode::NORMAL);
    }
}

void CItemShopWindow::ClearSelection() {
    m_selection = -1;
    m_play.SetSelectedItemId(0);
}

void CItemShopWindow::SelectButton(int button) {
    CItemData* entry = EntryAt(button);
    if (!entry) return;
    m_selection = button;
    m_play.SetSelectedItemId(entry->id);
    if (CCombineListWindow* list = m_play.CombineList()) list->ShowRecipes(entry);
}

void CItemShopWindow::OnLButtonClick(CUiObject* control) {
    // Clicks do nothing while a purchase or sale holds the screen in UI_ONLY mode.
    if (!control || m_play.InputMode() == HudInputMode::UI_ONLY) return;
    // With an item on the cursor, a click anywhere on the shop sells it first, and the click then
    // goes on to its control.
    if (!Blocked() && m_play.InputMode() == HudInputMode::ITEM) SellHeldItem();
    if (const int c = SlotIndex(categories, control); c >= 0) {
        DropCursorModes();
        ShowCategoryPage(c, 0);
        return;
    }
    if (control == close) {
        DropCursorModes();
        m_play.HideShop();
        return;
    }
    if (control == next || control == prev) {
        m_play.CancelInputMode();
        // Page moves stop at the first and last page; keepPage 1 keeps the category buttons and
        // the page just set.
        if (control == next && m_page < m_lastPage) {
            ++m_page;
            ShowCategoryPage(m_category, 1);
        } else if (control == prev && m_page != 0) {
            --m_page;
            ShowCategoryPage(m_category, 1);
        }
        return;
    }
    if (const int i = SlotIndex(items, control); i >= 0) {
        if (Blocked()) return;
        m_play.CancelInputMode();
        // Buttons left without a normal image by ShowCategoryPage are empty and cannot be
        // selected.
        if (!items[static_cast<size_t>(i)]->StateImage(CUiButton::STATE_NORMAL)) return;
        SelectButton(i);
        return;
    }
    if (control == buy) {
        m_play.CancelInputMode();
        if (m_selection < 0) {
            m_play.ShopNotice(MSG_ITEM_BUY_SELECT_ITEM);
            return;
        }
        // The Buy button always buys into storage, never for the shown unit.
        BuyWhenReady(EntryAt(m_selection), false);
    }
}

void CItemShopWindow::OnRButtonClick(CUiObject* control) {
    // A right click with a selection only clears it; buying needs another right click.
    if (m_selection >= 0) {
        ClearSelection();
        return;
    }
    if (!control || m_play.InputMode() == HudInputMode::UI_ONLY || Blocked()) return;
    if (m_play.InputMode() == HudInputMode::ITEM) {
        SellHeldItem();
        return;
    }
    const int i = SlotIndex(items, control);
    if (i < 0) return;
    m_play.CancelInputMode();
    // Without stored input Left Shift reads as up, so the item goes to storage.
    BuyWhenReady(EntryAt(i), m_input && m_input->KeyDown(platform::DIK_LSHIFT));
}

void CItemShopWindow::BuyWhenReady(CItemData* entry, bool forUnit) {
    if (!entry) return;
    if (!Ready(*entry)) {
        m_play.ShopNotice(MSG_ITEM_BUY_NOT_TIME);
        return;
    }
    BuyItem(*entry, forUnit);
}

int CItemShopWindow::BuyItem(CItemData& entry, bool forUnit) {
    CPlayMainPanel* panel = m_play.MainPanel();
    CWorldObject* shown = forUnit && panel ? panel->GetSelectedObject() : nullptr;
    const int32_t refusal = OrderPurchase(m_match, m_play.LocalPlayerSlot(), entry, forUnit, shown);
    // A positive refusal is a message id shown as a notice; any nonzero refusal, negative ones
    // silently, ends the purchase with 0.
    if (refusal > 0) m_play.ShopNotice(refusal);
    if (refusal != 0) return 0;
    if (panel) {
        panel->Refresh(-1);
        panel->CancelSkillTarget();
    }
    // Until the record comes back, the shop and the panel take no more orders.
    m_play.SetInputMode(HudInputMode::UI_ONLY);
    // Redraws the page so the tooltips compare prices with the gold just spent.
    ShowCategoryPage(-1, 0);
    PlayShopSound(CPlayResources::SND_GET_ITEM);
    return 1;
}

void CItemShopWindow::SellHeldItem() {
    CPlayMainPanel* panel = m_play.MainPanel();
    // Without a held item nothing is sold, but the mode still returns to NORMAL and the held item
    // is cleared below.
    if (panel && panel->Held().item) {
        const CPlayMainPanel::HeldItem held = panel->Held();
        m_play.SetInputMode(HudInputMode::UI_ONLY);
        panel->CancelSkillTarget();
        m_play.ItemSlotAction(m_play.LocalPlayerSlot(), held.holder, held.fromStorage, held.index, 2, 1);
        ShowCategoryPage(-1, 0);
        // The panel is refreshed only for an item that did not come from storage.
        if (!held.fromStorage) panel->Refresh(-1);
        PlayShopSound(CPlayResources::SND_SELL_ITEM);
    }
    // Ends in NORMAL mode whether or not anything was sold, replacing the UI_ONLY set above.
    m_play.SetInputMode(HudInputMode::NORMAL);
    if (panel) panel->ClearHeld();
}
