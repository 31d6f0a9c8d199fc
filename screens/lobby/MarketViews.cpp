// The market's views: what the shop list, the inventory row, the combination
// places, the search page and the own listings show, filled from the session
// and the game data whenever either changes.
#include <algorithm>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/ClientSession.h"
#include "screens/lobby/CardRecord.h"
#include "screens/lobby/CombineWindow.h"
#include "screens/lobby/ItemChecks.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/MarketScreen.h"
#include "screens/lobby/MarketWindows.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiStatic.h"

namespace {

// Catalogue record of a card id. Id 0 is an empty place and gives null without a registry lookup,
// and every caller treats a null record as nothing to show.
const ItemCatalogueEntry* CardRecord(uint32_t id) { return id ? g_pGameDataRegistry->FindItemRecord(id) : nullptr; }

// The control releases its image when it changes: it gets a reference of its own.
void Lend(CUiObject* control, CResource* image, const std::string& name) {
    if (!control) return;
    // A null image is passed through as it is, which empties the control without touching any
    // count.
    if (image) image->AddRef();
    control->SetImage(image, name);
}

void SetTooltip(CUiObject* control, const std::string& text) {
    if (control) control->CUiObject::SetText(text);
}

// Empties a place: its texts are cleared and hidden, the icon drops its image, and the tooltip is
// cleared. The button is made transparent but not hidden.
void Hide(const CardPlace& p) {
    for (CUiStatic* s : {p.name, p.icon, p.data}) {
        if (!s) continue;
        s->SetText("");
        SetShown(s, false);
    }
    if (p.icon) p.icon->SetImage(nullptr, "");
    SetTooltip(p.button, "");
    if (p.button) p.button->SetAlpha(0.0f, false);
}

// Fills and shows a place, lending the icon its own reference through Lend. With a null icon the
// place stays shown at alpha 0, which DrawPlaceMarks and ClickInventory read as a place without a
// card.
void Show(const CardPlace& p, const std::string& name, CResource* icon, const std::string& iconName,
          const std::string& data, const std::string& tooltip) {
    lobby::SetLabel(p.name, name);
    lobby::SetLabel(p.data, data);
    Lend(p.icon, icon, iconName);
    for (CUiStatic* s : {p.name, p.icon, p.data}) SetShown(s, true);
    if (p.icon) p.icon->SetAlpha(icon ? 1.0f : 0.0f, false);
    SetTooltip(p.button, tooltip);
    if (p.button) {
        p.button->SetAlpha(1.0f, false);
        SetShown(p.button, true);
    }
}

}  // namespace

// Redraws one view: 0 is the shop list, 1 the inventory row, 2 the combination places, 3 the
// search page and 4 the own listings. Any other value, or no shop window, does nothing.
void CMarketScreen::RefreshItemSlots(int view) {
    if (!m_shop) return;
    switch (view) {
        case 0:
            return RefreshShopList();
        case 1:
            return RefreshInventory();
        case 2:
            return RefreshCombination();
        case 3:
            return RefreshSearchPage();
        case 4:
            return RefreshOwnListings();
        default:
            return;
    }
}

void CMarketScreen::RefreshShopList() {
    // Places left unfilled keep code 0, so a pick on an empty place maps to no item.
    m_shopCodes.fill(0);
    // Every place starts hidden with no marks, and the loop below fills only the places of the
    // current page.
    for (int n = 0; n < kShopPlaces; ++n) {
        Hide(m_shop->ShopPlace(n));
        m_shop->SetPlaceMarks(true, n, 0, 0);
    }
    // The shop tab index counts from 0, while entry categories start at 1, and categories above 3
    // are folded into 3 on both sides. For example, tab 3 gives 4, which folds to 3, so it shows
    // entries of category 3, 4, 5 and up, the same as tab 2. With no tab (-1) the category is 0,
    // and nothing matches because category 0 entries are skipped.
    const int category = m_shop->Category() + 1;
    int listed = 0;
    int shown = 0;
    for (const auto& entry : g_pGameDataRegistry->ItemTexts().Entries()) {
        const int entryCategory = static_cast<int>(std::min<uint32_t>(card::Category(*entry), 3u));
        if (card::Category(*entry) == 0 || entryCategory != std::min(category, 3) ||
            (card::Flags(*entry) & card::kHidden))
            continue;
        // listed counts every matching entry, including those off this page, so the page count
        // below covers the whole category.
        const int index = listed++;
        // Entries before this page are skipped, and at most kShopPlaces are shown. For example,
        // page 1 shows matching entries 6 to 11.
        if (index < m_shopPage * kShopPlaces || shown >= kShopPlaces) continue;
        Show(m_shop->ShopPlace(shown), card::Name(*entry), Icon(card::Icon(*entry)), card::Icon(*entry),
             ShopPriceText(card::CraPrice(*entry), card::CashPrice(*entry)),
             ShopEntryTooltip(*entry, *g_pGameDataRegistry));
        m_shop->SetPlaceMarks(true, shown, card::Flags(*entry), 0);
        m_shopCodes[static_cast<size_t>(shown++)] = entry->code;
    }
    // Rounds up: 13 entries give 3 pages and a last page of 2, while no entries give 0 pages and a
    // last page of 0.
    const int pages = (listed + kShopPlaces - 1) / kShopPlaces;
    m_shopLastPage = std::max(pages - 1, 0);
    lobby::SetLabel(m_shop->ShopPage(), PageText(m_shopPage, pages));
    // The number stands centred between the page arrows, whatever its width.
    m_shop->ShopPage()->AddFlags(CUiStatic::kFlagCentreText);
    ShowMoney();
}

// Shows the inventory row that m_row points at, clamped to the table, across the nine places. Each
// place also gets its combination state and marks, and these are set for empty places too, so
// stale marks are cleared.
void CMarketScreen::RefreshInventory() {
    const InventoryTable& inventory = Inventory();
    const auto& row = inventory[static_cast<size_t>(std::clamp(m_row, 0, kLastRow))];
    for (int n = 0; n < CShopWindow::kInventoryPlaces; ++n) {
        const CardPlace& place = m_shop->InventoryPlace(n);
        const InventorySlot& slot = row[static_cast<size_t>(n)];
        const ItemCatalogueEntry* record = CardRecord(slot.cardId);
        // A place is marked combined when the combination table holds this row and column, and
        // ClickInventory then treats a click there as letting a held card go.
        m_shop->SetCombinedPlace(n, m_req.combine.FindSlot(m_row, n) >= 0);
        m_shop->SetPlaceMarks(false, n, record ? card::Flags(*record) : 0, record ? card::Level(slot.cardId) : 0);
        if (!record) {
            Hide(place);
            continue;
        }
        std::string tooltip;
        // The tooltip count is the remaining count for a card in use and the card's level
        // otherwise.
        BuildCardTooltip(*record, slot.inUse ? slot.remaining : card::Level(slot.cardId), !slot.inUse,
                         IsInventorySlotLocked(slot) != 0, tooltip);
        Show(place, card::Name(*record), Icon(card::Icon(*record)), card::Icon(*record),
             InventorySlotDataText(slot, *record), tooltip);
    }
    // The page label shows m_row out of kLastRow + 1 rows.
    lobby::SetLabel(m_shop->InventoryPage(), PageText(m_row, kLastRow + 1));
    ShowMoney();
}

// Redraws the combination places and their echo in the inventory. Everything is cleared first,
// then each filled table entry is shown from whichever inventory row it came from.
void CMarketScreen::RefreshCombination() {
    if (!m_combine) return;
    const InventoryTable& inventory = Inventory();
    for (int n = 0; n < CCombineWindow::kPlaces; ++n) {
        Hide(m_combine->Place(n));
        m_combine->SetPlaceLevel(n, 0);
    }
    for (int n = 0; n < CShopWindow::kInventoryPlaces; ++n) {
        const CardPlace& place = m_shop->InventoryPlace(n);
        if (place.button) place.button->ClearFlags(CShopWindow::kPlacedMark);
        m_shop->SetCombinedPlace(n, false);
    }
    for (int n = 0; n < CCombineWindow::kPlaces; ++n) {
        const CCombineTable::Entry& e = m_req.combine.At(n);
        if (e.Empty()) continue;
        // The entry's row and column index the whole inventory table, not only the row on screen.
        const InventorySlot& slot = inventory[static_cast<size_t>(e.row)][static_cast<size_t>(e.column)];
        const ItemCatalogueEntry* record = CardRecord(slot.cardId);
        // A card with no catalogue record leaves its combination place hidden and its inventory
        // place unmarked.
        if (!record) continue;
        std::string data, tooltip;
        CombinationPlaceTexts(slot, *record, &data, &tooltip);
        Show(m_combine->Place(n), card::Name(*record), Icon(card::Icon(*record)), card::Icon(*record), data, tooltip);
        m_combine->SetPlaceLevel(n, static_cast<int>(card::Level(slot.cardId)));
        // Only the row on screen has places to mark. Entries from other rows show only in the
        // combination window.
        if (e.row == m_row) {
            const CardPlace& place = m_shop->InventoryPlace(e.column);
            if (place.button) place.button->AddFlags(CShopWindow::kPlacedMark);
            m_shop->SetCombinedPlace(e.column, true);
        }
    }
}

void CMarketScreen::RefreshSearchPage() {
    // The page starts valid and becomes invalid when any listing names a card id that has no
    // record.
    m_searchValid = true;
    // A new page puts other listings under the places: the old choice goes.
    m_shop->ClearShopPick();
    for (int n = 0; n < kShopPlaces; ++n) Hide(m_shop->ShopPlace(n));
    for (int n = 0; n < kShopPlaces; ++n) {
        const MarketRecord& listing = m_req.search[static_cast<size_t>(n)];
        const ItemCatalogueEntry* record = CardRecord(listing.cardId);
        // The market page marks a listing with its level only.
        m_shop->SetPlaceMarks(true, n, 0, record ? card::Level(listing.cardId) : 0);
        if (!record) {
            // An empty place or a card this client does not know: nothing to offer there.
            if (listing.cardId) m_searchValid = false;
            continue;
        }
        std::string tooltip;
        BuildCardTooltip(*record, card::FullCount(*record), true, false, tooltip);
        // The seller's name is appended as the last tooltip line.
        tooltip += FormatText("</>\xb5\xee\xb7\xcf\xc0\xda : %s\n", listing.seller);
        // The data text is the price, formatted with the message table's pattern, followed by the
        // card's kind word.
        Show(m_shop->ShopPlace(n), card::Name(*record), Icon(card::Icon(*record)), card::Icon(*record),
             FormatText(GetMessageText(MSG_OUTSHOP_CARD_CRA), listing.price) +
                 CardKindWord(*record, card::KindOf(*record), listing.shownNumber),
             tooltip);
    }
    // listPage counts from 0 and the label from 1, so page 0 shows "1".
    lobby::SetLabel(m_shop->ShopPage(), FormatText("%d", m_req.listPage + 1));
}

// Shows the card chosen for sale in the registration controls, then refills the five own-listing
// rows from m_req.own.
void CMarketScreen::RefreshOwnListings() {
    if (!m_market) return;
    const InventoryTable& inventory = Inventory();
    // The chosen card is read from the inventory cell the registration points at, and only while
    // that registration is valid.
    const InventorySlot* chosen =
        m_req.registration.Valid()
            ? &inventory[static_cast<size_t>(m_req.registration.row)][static_cast<size_t>(m_req.registration.column)]
            : nullptr;
    const ItemCatalogueEntry* chosenRecord = chosen ? CardRecord(chosen->cardId) : nullptr;
    if (chosenRecord) {
        lobby::SetLabel(m_market->RegisteredName(), card::Name(*chosenRecord));
        CResource* icon = Icon(card::Icon(*chosenRecord));
        // ShowRegistrationIcon takes over one reference, so the icon gets its own reference here,
        // as Lend does for other controls.
        if (icon) icon->AddRef();
        std::string tooltip;
        BuildCardTooltip(*chosenRecord, card::FullCount(*chosenRecord), true, false, tooltip);
        m_market->ShowRegistrationIcon(icon, card::Icon(*chosenRecord), tooltip);
        const uint32_t level = card::Level(chosen->cardId);
        // The level label reads "+3" for level 3; for level 0 it is empty and hidden.
        lobby::SetLabel(m_market->LevelIcon(), level ? FormatText("+%d", level) : std::string());
        SetShown(m_market->RegisteredName(), true);
        SetShown(m_market->LevelIcon(), level != 0);
    } else {
        // With no known chosen card, the price, icon, name and level are all cleared, so no price
        // from an earlier choice is left behind.
        if (m_market->PriceEdit()) m_market->PriceEdit()->SetText("");
        m_market->ShowRegistrationIcon(nullptr, "", "");
        for (CUiStatic* s : {m_market->RegisteredName(), m_market->LevelIcon()}) {
            s->SetText("");
            s->SetImage(nullptr, "");
            SetShown(s, false);
        }
    }
    // The rows are refilled below, so any old row selection is dropped.
    m_market->ClearSelection();
    // Counts only the rows whose card has a record; empty or unknown listings stay hidden and are
    // not counted.
    m_ownListings = 0;
    for (int n = 0; n < CMarketWindow::kRows; ++n) {
        const CMarketWindow::Row& row = m_market->RowAt(n);
        // Every row is hidden first and shown again only when its listing holds a known card.
        for (CUiStatic* s : {row.item, row.level, row.name, row.wanted}) SetShown(s, false);
        SetShown(row.bar, false);
        const MarketRecord& listing = m_req.own[static_cast<size_t>(n)];
        const ItemCatalogueEntry* record = CardRecord(listing.cardId);
        if (!record) continue;
        ++m_ownListings;
        lobby::SetLabel(row.name, card::Name(*record));
        Lend(row.item, Icon(card::Icon(*record)), card::Icon(*record));
        lobby::SetLabel(row.wanted, FormatText(GetMessageText(MSG_OUTSHOP_CARD_CRA), listing.price));
        const uint32_t level = card::Level(listing.cardId);
        lobby::SetLabel(row.level, level ? FormatText("+%d", level) : std::string());
        std::string tooltip;
        BuildCardTooltip(*record, card::FullCount(*record), true, false, tooltip);
        SetTooltip(row.bar, tooltip);
        for (CUiObject* c : {static_cast<CUiObject*>(row.item), static_cast<CUiObject*>(row.name),
                             static_cast<CUiObject*>(row.wanted), static_cast<CUiObject*>(row.bar)})
            SetShown(c, true);
        SetShown(row.level, level != 0);
    }
}
