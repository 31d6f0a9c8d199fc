// The in-match item shop ("PLAY_MARKET.DUI"): twelve item buttons a page over
// the shop's category lists (or the local player's own item list), a buy
// button, page buttons and five category buttons. Items are bought with the
// local player slot's match gold into the slot's storage or, with Left Shift,
// into the inventory of the unit the main panel shows; an item held on the
// cursor is sold by clicking the shop.
//
// A purchase is a CMD_BUY_ITEM record: online it goes into the outgoing frame
// and changes the storage only when the server relays it back, so every
// machine adds the item in the same order. The gold is spent at once on the
// buyer's own machine so that a second click cannot spend it twice.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "match/MatchShop.h"
#include "ui/UiWindow.h"

class CCombineListWindow;
class CGameDataRecord;
class CItemData;
class CMatch;
class CPlayMainPanel;
class CUiButton;
class CUiCheckButton;
class CUiStatic;
class CZEMDXInput;

// What the shop asks of the play screen: the player and its input mode, the
// item picked, the windows beside it and the item a sale removes.
class IItemShopHost {
public:
    virtual ~IItemShopHost() = default;
    virtual int32_t LocalPlayerSlot() const = 0;
    // The match waits for its players: nothing is bought yet.
    virtual bool Waiting() const = 0;
    // HudInputMode.
    virtual int InputMode() const = 0;
    virtual void SetInputMode(int mode) = 0;
    // A held item or a half-made combination ends.
    virtual void CancelInputMode() = 0;
    virtual CPlayMainPanel* MainPanel() const = 0;
    virtual CCombineListWindow* CombineList() const = 0;
    // The item picked in the shop, whose recipes the C key lists (0: none).
    virtual uint32_t SelectedItemId() const = 0;
    virtual void SetSelectedItemId(uint32_t id) = 0;
    virtual void HideShop() = 0;
    // A refused purchase or sale: the red notice of a message entry.
    virtual void ShopNotice(int messageId) = 0;
    // Removes (kind 2: sells) the item of one place; with send also a CMD_ITEM_SLOT_ACTION.
    virtual void ItemSlotAction(int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind, int send) = 0;
};

class CItemShopWindow : public CUiWindow {
public:
    static constexpr const char* kLayout = "PLAY_MARKET.DUI";
    static constexpr int kButtons = 12;
    static constexpr int kCategories = 5;
    // Category 4 shows the local player's own item list.
    static constexpr int kOwnList = 4;

    // shop may be null: the window then shows nothing to buy.
    CItemShopWindow(CMatch& match, IItemShopHost& play, ItemShop* shop);

    int OnLayoutLoaded() override;
    void Render() override;
    void OnLButtonClick(CUiObject* control) override;
    // The item action: buys the item under the pointer (Left Shift: for the shown unit).
    void OnRButtonClick(CUiObject* control) override;
    CUiObject* ProcessInput(float dt, CZEMDXInput& input) override;

    // category 0..4, or -1 to redraw the current page; keepPage keeps the
    // page index and the category buttons.
    void ShowCategoryPage(int category, int keepPage);
    // Every entry of the item becomes ready at once, on the match's clocks.
    void RestockShopItem(uint32_t itemId);
    // 1 when the record went out (or into the local queue).
    int BuyItem(CItemData& entry, bool forUnit);
    void SellHeldItem();

    int Category() const { return m_category; }
    int Page() const { return m_page; }
    int LastPage() const { return m_lastPage; }
    int FirstIndex() const { return m_firstIndex; }
    int Selection() const { return m_selection; }
    // The match's restock clocks have all run out.
    bool AllRestocked() const { return !m_shop || m_shop->restock.AllRestocked(); }
    // The entry shown on a button of the current page, or null.
    CItemData* EntryAt(int button) const;
    // An entry is ready when its restock time has passed on the match's
    // clock (a time of 0 always is).
    bool Ready(const CItemData& entry) const;
    static float RestockTime(const CItemData& entry);
    // The Left Shift state the item action reads (the frame's input; tests set it).
    void SetInput(CZEMDXInput* input) { m_input = input; }

    std::array<CUiButton*, kButtons> items{};
    std::array<CUiCheckButton*, kCategories> categories{};
    CUiButton* buy = nullptr;
    CUiButton* close = nullptr;
    CUiButton* prev = nullptr;
    CUiButton* next = nullptr;
    CUiStatic* pageNumber = nullptr;

private:
    // The list a category shows; null when there is none.
    const std::vector<CGameDataRecord*>* OwnList() const;
    size_t ListSize(int category) const;
    CItemData* ListEntry(int category, size_t index) const;
    // Every entry of the shop and of the own list, for the restock timers.
    // The held item dropped and a combination pick cancelled.
    void DropCursorModes();
    void SelectButton(int button);
    void ClearSelection();
    // Buys the entry when it is ready, else tells the player.
    void BuyWhenReady(CItemData* entry, bool forUnit);
    bool Blocked() const;

    IItemShopHost& m_play;
    CMatch& m_match;
    ItemShop* m_shop = nullptr;
    int m_category = 0;
    int m_page = 0;
    int m_lastPage = -1;
    int m_firstIndex = 0;
    int m_selection = -1;
    CZEMDXInput* m_input = nullptr;
};
