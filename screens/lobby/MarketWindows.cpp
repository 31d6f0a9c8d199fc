/*
 * Builds the market's windows and turns their clicks into latches. Each window's OnLayoutLoaded
 * binds controls by their layout names and returns 0 when a required one is missing, and later
 * code then uses those controls without null checks. Clicks count only under the normal cursor.
 * They change only check states, pick indices and latches, which the market screen takes later.
 * The shop window also loads four overlay pictures, held until it is destroyed, and its render
 * draws the marks, level and highlight set through SetPlaceMarks and the placed flag over each
 * place. The edit dialog serves both the search and split windows, using control names given at
 * construction.
 */
#include "screens/lobby/MarketWindows.h"

#include <functional>
#include <string>

#include "engine/core/TextFormat.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/MarketOverlay.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

namespace {

// Indexed by the Button enum: entry b names the control bound into m_buttonControls[b], whose
// clicks set m_buttons[b], so the order must follow the enum.
constexpr const char* kShopButtons[CShopWindow::BTN_COUNT] = {
    "ID_BUTTON_SHOP_PREV", "ID_BUTTON_SHOP_NEXT", "ID_BUTTON_BUY",       "ID_BUTTON_INVEN_PREV",
    "ID_BUTTON_INVEN_NEXT", "ID_BUTTON_SHOP_MYINFO", "ID_BUTTON_SELL",   "ID_BUTTON_DELETE",
    "ID_BUTTON_USE",       "ID_BUTTON_SHOP_EXIT", "ID_BUTTON_COMB",      "ID_BUTTON_SEARCH",
    "ID_BUTTON_MYMARKET"};

// The market's clicks count only under the normal cursor: under the wait
// cursor a request is out and its reply will change what was clicked.
bool NormalCursor() { return g_pUiManager->CursorIndex() == lobby::kNormalCursor; }

// Binds one place's four controls, formatting each name with the 1-based place number n. Returns
// true only when all four were found.
bool BindPlace(CardPlace& place, const std::function<CUiObject*(const std::string&, uint32_t)>& bind,
               const char* button, const char* name, const char* icon, const char* data, int n) {
    place.button = static_cast<CUiCheckButton*>(bind(lobby::NumberedName(button, n), UI_TYPE_CHECKBUTTON));
    place.name = static_cast<CUiStatic*>(bind(lobby::NumberedName(name, n), UI_TYPE_STATIC));
    place.icon = static_cast<CUiStatic*>(bind(lobby::NumberedName(icon, n), UI_TYPE_STATIC));
    place.data = static_cast<CUiStatic*>(bind(lobby::NumberedName(data, n), UI_TYPE_STATIC));
    return place.button && place.name && place.icon && place.data;
}

// Indexed by the picture number of each overlay quad, so the order follows shop_overlay's picture
// numbers.
constexpr const char* kPictureNames[shop_overlay::PICTURE_COUNT] = {"OUTSHOP_TAILS.DDS", "OUTSHOP_TAILS2.DDS",
                                                                    "OUTSHOP_TAILS3.DDS", "OUTSHOP_SOLDOUT.DDS"};
// Colour of the quad drawn over an inventory place whose card sits in the combination.
constexpr uint32_t kPlacedHighlight = 0x6080C0FFu;
// Colour of the "+level" text drawn over a place.
constexpr uint32_t kLevelColour = 0xFFFFFF00u;

}  // namespace

// Gives back each overlay picture taken in OnLayoutLoaded.
CShopWindow::~CShopWindow() {
    for (CResource*& picture : m_pictures) g_pResourceManager->ReleaseResource(picture);
}

int CShopWindow::OnLayoutLoaded() {
    // A picture already held is kept, so loading the layout again takes no second reference. A
    // picture that cannot be loaded fails the whole layout.
    for (int i = 0; i < shop_overlay::PICTURE_COUNT; ++i) {
        CResource*& picture = m_pictures[static_cast<size_t>(i)];
        if (!picture) picture = g_pResourceManager->GetResource(kPictureNames[i], RES_TEXTURE, nullptr, 1);
        if (!picture) return 0;
    }
    // Adapts Bind to the std::string names that BindPlace builds.
    auto bind = [this](const std::string& name, uint32_t type) { return Bind(name.c_str(), type); };
    for (int n = 1; n <= kShopPlaces; ++n)
        if (!BindPlace(m_shop[static_cast<size_t>(n - 1)], bind, "ID_CHECKBUTTON_SHOP_ITEM%d",
                       "ID_STATIC_SHOP_ITEM_NAME%d", "ID_STATIC_SHOP_ITEM%d", "ID_STATIC_SHOP_ITEM_DATA%d", n))
            return 0;
    for (int n = 1; n <= kInventoryPlaces; ++n)
        if (!BindPlace(m_inventory[static_cast<size_t>(n - 1)], bind, "ID_CHECKBUTTON_INVEN_ITEM%d",
                       "ID_STATIC_INVEN_ITEM_NAME%d", "ID_STATIC_INVEN_ITEM%d", "ID_STATIC_INVEN_ITEM_DATA%d", n))
            return 0;
    // Both category groups share one name pattern: the shop's buttons are numbered 1 to 4, and the
    // second group continues at 5 and 6.
    auto category = [this](int n) {
        return static_cast<CUiCheckButton*>(
            Bind(lobby::NumberedName("ID_CHBUTTON_SHOP_CATEGORY%d", n).c_str(), UI_TYPE_CHECKBUTTON));
    };
    for (int n = 1; n <= kCategories; ++n)
        if (!(m_categories[static_cast<size_t>(n - 1)] = category(n))) return 0;
    for (int n = 1; n <= kSecondCategories; ++n)
        if (!(m_secondCategories[static_cast<size_t>(n - 1)] = category(kCategories + n))) return 0;
    m_inventoryCategory = static_cast<CUiCheckButton*>(Bind("ID_CHBUTTON_INVEN_CATEGORY1", UI_TYPE_CHECKBUTTON));
    if (!m_inventoryCategory) return 0;
    // Every button named in kShopButtons is required.
    for (int b = 0; b < BTN_COUNT; ++b) {
        m_buttonControls[static_cast<size_t>(b)] = static_cast<CUiButton*>(Bind(kShopButtons[b], UI_TYPE_BUTTON));
        if (!m_buttonControls[static_cast<size_t>(b)]) return 0;
    }
    // Only the title, the page labels, the money label and the chat controls are required. Cash,
    // the two backgrounds and the message label may be missing, and a missing background never
    // matches a clicked control.
    m_titleLeft = static_cast<CUiStatic*>(Bind("ID_STATIC_TITLE_LEFT", UI_TYPE_STATIC));
    m_shopPage = static_cast<CUiStatic*>(Bind("ID_STATIC_SHOP_PAGE", UI_TYPE_STATIC));
    m_inventoryPage = static_cast<CUiStatic*>(Bind("ID_STATIC_INVEN_PAGE", UI_TYPE_STATIC));
    m_money = static_cast<CUiStatic*>(Bind("ID_STATIC_MONEY_1", UI_TYPE_STATIC));
    m_cash = static_cast<CUiStatic*>(Bind("ID_STATIC_CASH", UI_TYPE_STATIC));
    m_shopBack = static_cast<CUiStatic*>(Bind("ID_STATIC_SHOP_BACK", UI_TYPE_STATIC));
    m_inventoryBack = static_cast<CUiStatic*>(Bind("ID_STATIC_INVEN_BACK", UI_TYPE_STATIC));
    m_chatList = static_cast<CUiListBox*>(Bind("ID_LIST_CHAT", UI_TYPE_LISTBOX));
    m_chatEdit = static_cast<CUiEditBox*>(Bind("ID_EDIT_CHAT", UI_TYPE_EDITBOX));
    m_messageTo = static_cast<CUiStatic*>(Bind("ID_STATIC_MESSAGE_TO", UI_TYPE_STATIC));
    if (!m_titleLeft || !m_shopPage || !m_inventoryPage || !m_money || !m_chatList || !m_chatEdit) return 0;
    // Starts on the first shop category, with every other category button unchecked.
    SelectCategory(0);
    return 1;
}

void CShopWindow::SetPlaceMarks(bool shopPlace, int n, uint32_t flags, uint32_t level) {
    const size_t count = shopPlace ? m_shopMarks.size() : m_inventoryMarks.size();
    // An index outside the chosen array is ignored.
    if (n < 0 || static_cast<size_t>(n) >= count) return;
    PlaceMarks& marks = shopPlace ? m_shopMarks[static_cast<size_t>(n)] : m_inventoryMarks[static_cast<size_t>(n)];
    marks = {flags, level};
}

void CShopWindow::ClearPlaceMarks() {
    m_shopMarks.fill({});
    m_inventoryMarks.fill({});
}

void CShopWindow::Render() {
    CUiWindow::Render();
    // Overlays are drawn after the controls so they sit on top, and are not drawn at all while the
    // window is hidden.
    if (HasFlags(UI_HIDDEN)) return;
    for (size_t n = 0; n < m_shop.size(); ++n) DrawPlaceMarks(m_shop[n], m_shopMarks[n], false);
    // The inventory highlight follows the kPlacedMark flag that RefreshCombination puts on the
    // place's button.
    for (size_t n = 0; n < m_inventory.size(); ++n)
        DrawPlaceMarks(m_inventory[n], m_inventoryMarks[n], m_inventory[n].button->HasFlags(kPlacedMark));
}

void CShopWindow::DrawPlaceMarks(const CardPlace& place, const PlaceMarks& marks, bool highlight) const {
    // Only a place that shows a card carries marks.
    if (place.icon->HasFlags(UI_HIDDEN) || place.icon->Colour().a <= 0.0f) return;
    const UiPoint at = place.button->GetAbsolutePos();
    // The quads are laid out from the mark flags and the button's rectangle, and each is textured
    // with the picture it names.
    for (const shop_overlay::Quad& q :
         shop_overlay::PlaceQuads(marks.flags, at.x, at.y, place.button->Size().x, place.button->Size().y)) {
        auto* texture = static_cast<CTextureResource*>(m_pictures[static_cast<size_t>(q.picture)]);
        g_pUiManager->DrawQuad(0xFFFFFFFFu, nullptr, texture ? texture->Texture() : nullptr, q.x, q.y, q.width,
                               q.height);
    }
    // The highlight covers the whole button and is drawn after the marks.
    if (highlight)
        g_pUiManager->DrawQuad(kPlacedHighlight, nullptr, nullptr, at.x, at.y, place.button->Size().x,
                               place.button->Size().y);
    if (!marks.level) return;
    // The level uses the data label's font, or the UI's font 0 when the label has none. Without
    // either, no level is drawn.
    IUiFont* font = place.data->Font() ? place.data->Font() : g_pUiManager->GetFont(0);
    if (!font) return;
    const UiPoint label = place.data->GetAbsolutePos();
    // The text starts 20 pixels left of the data label's right edge: a label at x 100 that is 80
    // wide puts it at x 160.
    font->Draw(static_cast<int32_t>(label.x + place.data->Size().x) - 20, static_cast<int32_t>(label.y),
               FormatText("+%d", marks.level), kLevelColour);
}

// Covers all three groups, including the single inventory category button.
void CShopWindow::UncheckCategories() {
    for (CUiCheckButton* b : m_categories) b->SetChecked(false);
    for (CUiCheckButton* b : m_secondCategories) b->SetChecked(false);
    m_inventoryCategory->SetChecked(false);
}

void CShopWindow::SelectCategory(int index) {
    UncheckCategories();
    // An index outside the shop categories, such as -1, leaves every button unchecked but is still
    // stored as the category.
    if (index >= 0 && index < kCategories) m_categories[static_cast<size_t>(index)]->SetChecked(true);
    m_categoryIndex = index;
}

bool CShopWindow::ClickCategory(CUiObject* control) {
    // For the clicked button, any pick is cleared and only that button stays checked. Its index
    // goes to the latch and, for the two groups that keep one, to the selected index. Any other
    // control gives false.
    auto take = [&](CUiCheckButton* button, CLatch& latch, int index, int* selected) {
        if (control != button) return false;
        ClearPicks();
        UncheckCategories();
        button->SetChecked(true);
        if (selected) *selected = index;
        latch.Set(index);
        return true;
    };
    for (int n = 0; n < kCategories; ++n)
        if (take(m_categories[static_cast<size_t>(n)], m_category, n, &m_categoryIndex)) return true;
    for (int n = 0; n < kSecondCategories; ++n)
        if (take(m_secondCategories[static_cast<size_t>(n)], m_secondCategory, n, &m_secondIndex)) return true;
    // The inventory category has only one button, so it latches index 0 and keeps no selected
    // index.
    return take(m_inventoryCategory, m_inventoryCategoryLatch, 0, nullptr);
}

bool CShopWindow::TakeCategoryClick() {
    // Each latch is taken into its own variable before the or, so all three are cleared even when
    // the first was set. A short-circuited or would leave the others pending.
    const bool shop = m_category.Taken();
    const bool second = m_secondCategory.Taken();
    const bool inventory = m_inventoryCategoryLatch.Taken();
    return shop || second || inventory;
}

void CShopWindow::ClearPicks() {
    ClearShopPick();
    for (const CardPlace& p : m_inventory) p.button->SetChecked(false);
    m_inventoryPickIndex = -1;
}

void CShopWindow::ClearShopPick() {
    for (const CardPlace& p : m_shop) p.button->SetChecked(false);
    m_shopPickIndex = -1;
}

// Picking a shop entry drops any inventory pick, so at most one place across both lists is
// checked.
void CShopWindow::PickShop(int n) {
    ClearPicks();
    m_shop[static_cast<size_t>(n)].button->SetChecked(true);
    m_shopPickIndex = n;
}

void CShopWindow::ClickInventory(int n, CLatch& latch) {
    const CardPlace& place = m_inventory[static_cast<size_t>(n)];
    if (m_combined[static_cast<size_t>(n)]) {
        // A card in the combination stays there: the click lets a held card go.
        place.button->SetChecked(false);
        m_inventoryArea.Set();
    } else if (place.icon->Colour().a > 0.0f || m_holding) {
        ClearPicks();
        place.button->SetChecked(true);
        m_inventoryPickIndex = n;
        latch.Set(n);
    } else {
        // An empty place with nothing held: the check that the click toggled is undone.
        place.button->SetChecked(false);
    }
}

void CShopWindow::OnLButtonClick(CUiObject* control) {
    // Order matters: category buttons come first, then shop places, inventory places and
    // backgrounds, and the plain buttons last.
    if (!control || !NormalCursor()) return;
    if (ClickCategory(control)) return;
    for (int n = 0; n < kShopPlaces; ++n) {
        if (control != m_shop[static_cast<size_t>(n)].button) continue;
        // With a card held, the shop entry counts as the shop's area, where the card is let go.
        // Otherwise the entry is picked.
        if (m_holding) {
            m_shopArea.Set();
        } else {
            PickShop(n);
        }
        return;
    }
    for (int n = 0; n < kInventoryPlaces; ++n)
        if (control == m_inventory[static_cast<size_t>(n)].button) return ClickInventory(n, m_inventoryPick);
    if (control == m_shopBack) return m_shopArea.Set();
    if (control == m_inventoryBack) return m_inventoryArea.Set();
    for (int b = 0; b < BTN_COUNT; ++b)
        if (control == m_buttonControls[static_cast<size_t>(b)]) return m_buttons[static_cast<size_t>(b)].Set();
}

void CShopWindow::OnLButtonDoubleClick(CUiObject* control) {
    // No double click acts while a card is held.
    if (!control || !NormalCursor() || m_holding) return;
    for (int n = 0; n < kShopPlaces; ++n) {
        if (control != m_shop[static_cast<size_t>(n)].button) continue;
        PickShop(n);
        // The buy latch is set after the pick, so the screen finds ShopPick already pointing at
        // the entry.
        return m_buttons[BTN_BUY].Set();
    }
}

void CShopWindow::OnRButtonClick(CUiObject* control) {
    if (!control || !NormalCursor()) return;
    if (control == m_shopBack) return m_shopArea.Set();
    if (control == m_inventoryBack) return m_inventoryArea.Set();
    // Inventory places latch into m_secondInventory instead of m_inventoryPick, and that is how
    // the screen tells a right click from a left one.
    for (int n = 0; n < kInventoryPlaces; ++n)
        if (control == m_inventory[static_cast<size_t>(n)].button) return ClickInventory(n, m_secondInventory);
    // A shop entry with a card held is the shop's area to the click too.
    OnLButtonClick(control);
}

void CShopWindow::EnableCardButtons(bool enabled, bool marketButton) {
    // These five buttons follow enabled. The market button changes only when marketButton is true;
    // otherwise it keeps its state.
    for (Button b : {BTN_SHOP_MYINFO, BTN_USE, BTN_SELL, BTN_DELETE, BTN_SHOP_EXIT})
        m_buttonControls[static_cast<size_t>(b)]->SetEnabled(enabled ? 1 : 0);
    if (marketButton) m_buttonControls[BTN_MYMARKET]->SetEnabled(enabled ? 1 : 0);
}

int CMarketWindow::OnLayoutLoaded() {
    // Rows are numbered 1 to 5 in the layout, and all five of a row's controls are required.
    for (int n = 1; n <= kRows; ++n) {
        Row& row = m_rows[static_cast<size_t>(n - 1)];
        row.bar = static_cast<CUiCheckButton*>(
            Bind(lobby::NumberedName("ID_CHECKBUTTON_BAR_%d", n).c_str(), UI_TYPE_CHECKBUTTON));
        row.item = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_ITEM_%d", n).c_str(), UI_TYPE_STATIC));
        row.level = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_LEVEL_%d", n).c_str(), UI_TYPE_STATIC));
        row.name = static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_NAME_%d", n).c_str(), UI_TYPE_STATIC));
        row.wanted =
            static_cast<CUiStatic*>(Bind(lobby::NumberedName("ID_STATIC_WANTED_%d", n).c_str(), UI_TYPE_STATIC));
        if (!row.bar || !row.item || !row.level || !row.name || !row.wanted) return 0;
    }
    m_title = static_cast<CUiStatic*>(Bind("ID_STATIC_TITLE", UI_TYPE_STATIC));
    m_price = static_cast<CUiEditBox*>(Bind("ID_EDIT_PRICE", UI_TYPE_EDITBOX));
    m_levelIcon = static_cast<CUiStatic*>(Bind("ID_STATIC_LEVEL_ICON", UI_TYPE_STATIC));
    m_registeredName = static_cast<CUiStatic*>(Bind("ID_STATIC_ITEMNAME_REGISTED", UI_TYPE_STATIC));
    m_acceptButton = static_cast<CUiButton*>(Bind("ID_BUTTON_ACCEPT", UI_TYPE_BUTTON));
    m_cancelButton = static_cast<CUiButton*>(Bind("ID_BUTTON_CANCEL", UI_TYPE_BUTTON));
    m_quitButton = static_cast<CUiButton*>(Bind("ID_BUTTON_QUIT", UI_TYPE_BUTTON));
    m_iconButton = static_cast<CUiButton*>(Bind("ID_BUTTON_ICON", UI_TYPE_BUTTON));
    // The icon button's colour at load is kept, so ShowRegistrationIcon can restore it when the
    // icon is emptied.
    if (m_iconButton) m_iconColour = m_iconButton->Colour();
    // The title may be missing; every other single control is required.
    return m_price && m_levelIcon && m_registeredName && m_acceptButton && m_cancelButton && m_quitButton &&
                   m_iconButton
               ? 1
               : 0;
}

void CMarketWindow::OnLButtonClick(CUiObject* control) {
    if (!control || !NormalCursor()) return;
    for (int n = 0; n < kRows; ++n) {
        if (control != m_rows[static_cast<size_t>(n)].bar) continue;
        // The bars act as one group: only the clicked bar stays checked, and its index is both
        // kept and latched.
        for (const Row& row : m_rows) row.bar->SetChecked(false);
        m_rows[static_cast<size_t>(n)].bar->SetChecked(true);
        m_selected = n;
        return m_row.Set(n);
    }
    if (control == m_acceptButton) return m_accept.Set();
    if (control == m_cancelButton) return m_cancel.Set();
    if (control == m_quitButton) return m_quit.Set();
    if (control == m_iconButton) return m_icon.Set();
}

void CMarketWindow::OnRButtonClick(CUiObject* control) {
    if (control && control == m_iconButton && NormalCursor()) m_icon.Set();
}

void CMarketWindow::ClearSelection() {
    // Bars not bound yet are skipped.
    for (const Row& row : m_rows)
        if (row.bar) row.bar->SetChecked(false);
    m_selected = -1;
}

// Rows are emptied and hidden, but the registration name and level are only emptied here, not
// hidden.
void CMarketWindow::Reset() {
    ClearSelection();
    for (const Row& row : m_rows) {
        for (CUiStatic* s : {row.item, row.level, row.name, row.wanted}) {
            s->SetText("");
            s->SetImage(nullptr, "");
            SetShown(s, false);
        }
        SetShown(row.bar, false);
    }
    for (CUiStatic* s : {m_levelIcon, m_registeredName}) {
        s->SetText("");
        s->SetImage(nullptr, "");
    }
    ShowRegistrationIcon(nullptr, "", "");
    if (m_price) m_price->SetText("");
}

void CMarketWindow::ShowRegistrationIcon(CResource* image, const std::string& name, const std::string& tooltip) {
    // The picture shows in white; without one the button looks as laid out.
    m_iconButton->SetImage(CUiButton::STATE_NORMAL, image, image != nullptr, name);
    // Without a picture, the colour saved in OnLayoutLoaded is put back.
    if (!image) m_iconButton->SetColor(m_iconColour);
    // The tooltip is set through CUiObject's SetText, as SetTooltip does in the views.
    m_iconButton->CUiObject::SetText(tooltip);
}

int CEditDialogWindow::OnLayoutLoaded() {
    // Binds by the names given at construction, and all three controls are required.
    m_edit = static_cast<CUiEditBox*>(Bind(m_editName, UI_TYPE_EDITBOX));
    m_okButton = static_cast<CUiButton*>(Bind(m_okName, UI_TYPE_BUTTON));
    m_cancel = static_cast<CUiButton*>(Bind(m_cancelName, UI_TYPE_BUTTON));
    return m_edit && m_okButton && m_cancel ? 1 : 0;
}

void CEditDialogWindow::OnLButtonClick(CUiObject* control) {
    if (!control || !NormalCursor()) return;
    if (control == m_okButton) m_ok.Set();
    if (control == m_cancel) m_cancelLatch.Set();
}

void CEditDialogWindow::OnEnter(CUiObject* control) {
    // Enter counts only in the edit and only when the input reports the key. It sets the same
    // latch as the OK button.
    if (control == m_edit && lobby::EnterPressed(m_input)) m_ok.Set();
}

void CEditDialogWindow::Open() {
    // Any click latched before opening is dropped, so it cannot act on the newly opened dialog.
    m_ok.Take();
    m_cancelLatch.Take();
    if (m_edit) m_edit->SetText("");
    g_pUiManager->ShowWindow(this, true);
    g_pUiManager->BringToFront(this);
    g_pUiManager->SetFocus(m_edit);
}

void CEditDialogWindow::Close() {
    // Focus is dropped only when the edit holds it, so focus elsewhere is left alone.
    if (g_pUiManager->Focus() == m_edit) g_pUiManager->SetFocus(nullptr);
    g_pUiManager->ShowWindow(this, false);
}
