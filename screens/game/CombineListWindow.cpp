// The combination list window.
#include "screens/game/CombineListWindow.h"

#include <algorithm>
#include <string>

#include "engine/core/TextFormat.h"
#include "engine/resource/Resource.h"
#include "screens/game/HudInputMode.h"
#include "ui/UiButton.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"

namespace {

// A null record counts as not linked, so any recipe with a missing record fails Usable and is
// never dereferenced later.
bool Linked(const CGameDataRecord* record) { return record && record->linked; }

// Every record of the recipe is loaded for this match.
bool Usable(const ItemCombination& recipe) {
    // Both the result and every member must be linked; a recipe with no members passes on its
    // result alone.
    return Linked(recipe.resultItem) && std::all_of(recipe.members.begin(), recipe.members.end(), Linked);
}

// Only called after Usable has passed, so the result and each member are non-null here; true when
// the item is the result or any member.
bool Uses(const ItemCombination& recipe, uint32_t itemId) {
    if (recipe.resultItem->id == itemId) return true;
    return std::any_of(recipe.members.begin(), recipe.members.end(),
                       [&](const CGameDataRecord* m) { return m->id == itemId; });
}

// The icon of an ITEM record with its name as the tooltip; the id it stands for.
uint32_t ShowIcon(CUiStatic* icon, const CGameDataRecord* record) {
    // With no control, the answer is id 0 and nothing else happens.
    if (!icon) return 0;
    // Empty slots and records that are not items hide the icon and answer 0, which IconItem treats
    // as "no item", so clicks on hidden icons are ignored.
    if (!record || record->category != CAT_ITEM) {
        SetShown(icon, false);
        return 0;
    }
    const auto* item = static_cast<const CItemData*>(record);
    // A reference is taken before the resource is handed to SetImage; a null resource is passed on
    // without one.
    if (item->iconResource) item->iconResource->AddRef();
    icon->SetImage(item->iconResource, item->icon);
    icon->CUiObject::SetText(item->text);
    SetShown(icon, true);
    return item->id;
}
}  // namespace

CCombineListWindow::CCombineListWindow(ICombineListHost& play) : m_play(play) { m_recipes.reserve(50); }

// Binds five rows of one result and four ingredient statics each (25 in all), plus the paging,
// close and all controls; it answers 1 only when every bind found its control.
int CCombineListWindow::OnLayoutLoaded() {
    bool ok = true;
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows[static_cast<size_t>(r)];
        // Because ok is tested after the assignment, every Bind still runs and its control is
        // stored after an earlier failure. Names are 1-based: row 0, ingredient index 1 binds
        // ID_STATIC_ITEM_SET1_2.
        ok = (row.result = static_cast<CUiStatic*>(
                  Bind(FormatText("ID_STATIC_ITEM_COMBINATION%d", r + 1).c_str(), UI_TYPE_STATIC))) != nullptr &&
             ok;
        for (int i = 0; i < kIngredients; ++i)
            ok = (row.ingredients[static_cast<size_t>(i)] = static_cast<CUiStatic*>(
                      Bind(FormatText("ID_STATIC_ITEM_SET%d_%d", r + 1, i + 1).c_str(), UI_TYPE_STATIC))) != nullptr &&
                 ok;
    }
    prevPage = static_cast<CUiButton*>(Bind("ID_BUTTON_PREV_PAGE", UI_TYPE_BUTTON));
    nextPage = static_cast<CUiButton*>(Bind("ID_BUTTON_NEXT_PAGE", UI_TYPE_BUTTON));
    pageCount = static_cast<CUiStatic*>(Bind("ID_STATIC_PAGE_COUNT", UI_TYPE_STATIC));
    close = static_cast<CUiButton*>(Bind("ID_BUTTON_CLOSE", UI_TYPE_BUTTON));
    all = static_cast<CUiButton*>(Bind("ID_BUTTON_ALL", UI_TYPE_BUTTON));
    return ok && prevPage && nextPage && pageCount && close && all ? 1 : 0;
}

// Rebuilds the filtered list from the registry on each call, so recipes whose records are no
// longer linked drop out.
void CCombineListWindow::ShowRecipes(const CGameDataRecord* item) {
    m_recipes.clear();
    // Id 0 stands for "every recipe", the same value ShownItem reports.
    const uint32_t itemId = item ? item->id : 0;
    for (const auto& recipe : g_pGameDataRegistry->Combinations())
        if (recipe && Usable(*recipe) && (!item || Uses(*recipe, itemId))) m_recipes.push_back(recipe.get());
    // The page goes back to the first and the page count is recomputed only on the first show, on
    // a change of item, or when the full list is asked for with no pages yet. Otherwise the old
    // page and count are kept. For example, 11 recipes give (11 + 4) / 5 = 3 pages.
    if (!m_shown || itemId != m_shownItem || (!item && m_pageCount == 0)) {
        m_page = 0;
        m_pageCount = static_cast<int>((m_recipes.size() + kRows - 1) / kRows);
    }
    // A list that shrank since (records released) keeps its page in range.
    m_page = std::clamp(m_page, 0, std::max(m_pageCount - 1, 0));
    m_shownItem = itemId;
    m_shown = true;
    ShowRows();
}

// Row r of page p shows m_recipes[p * 5 + r], so page 2, row 3 is index 13. Rows past the end, and
// ingredient slots beyond a recipe's members, are hidden through ShowIcon(null). Each id shown is
// stored for IconItem.
void CCombineListWindow::ShowRows() {
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows[static_cast<size_t>(r)];
        const size_t index = static_cast<size_t>(m_page) * kRows + static_cast<size_t>(r);
        const ItemCombination* recipe = index < m_recipes.size() ? m_recipes[index] : nullptr;
        row.resultId = ShowIcon(row.result, recipe ? recipe->resultItem : nullptr);
        for (size_t i = 0; i < kIngredients; ++i) {
            const CGameDataRecord* member = recipe && i < recipe->members.size() ? recipe->members[i] : nullptr;
            row.ingredientIds[i] = ShowIcon(row.ingredients[i], member);
        }
    }
    // The previous, next and count controls appear only when there are two or more pages.
    const bool paged = m_pageCount >= 2;
    SetShown(prevPage, paged);
    SetShown(nextPage, paged);
    SetShown(pageCount, paged);
    // An empty list reads "0/0"; otherwise the page is shown 1-based, as in "2/3".
    if (pageCount)
        pageCount->SetText(m_recipes.empty() ? std::string("0/0") : FormatText("%d/%d", m_page + 1, m_pageCount));
}

// A control that matches but holds id 0 (a hidden icon) is not reported.
bool CCombineListWindow::IconItem(const CUiObject* control, uint32_t* itemId) const {
    for (const Row& row : rows) {
        if (control == row.result && row.resultId) return *itemId = row.resultId, true;
        for (size_t i = 0; i < kIngredients; ++i)
            if (control == row.ingredients[i] && row.ingredientIds[i]) return *itemId = row.ingredientIds[i], true;
    }
    return false;
}

void CCombineListWindow::OnLButtonClick(CUiObject* control) {
    const int mode = m_play.InputMode();
    // Clicks are ignored while dragging, while an item is in hand, and in UI-only mode.
    if (!control || mode == HudInputMode::DRAG || mode == HudInputMode::ITEM || mode == HudInputMode::UI_ONLY) return;
    // An icon click is checked before the buttons. A click on the item already listed changes
    // nothing, so the page is kept. If the lookup yields null, ShowRecipes lists every recipe.
    if (uint32_t itemId = 0; IconItem(control, &itemId)) {
        if (itemId != m_shownItem) ShowRecipes(FindGameRecord(CAT_ITEM, itemId));
        return;
    }
    if (control == close) {
        m_play.HideCombinationList();
    } else if (control == prevPage && m_page > 0) {
        --m_page;
        ShowRows();
    } else if (control == nextPage && m_page < m_pageCount - 1) {
        ++m_page;
        ShowRows();
    } else if (control == all) {
        // Lists every recipe; if every recipe was already listed and there are pages, the current
        // page is kept.
        ShowRecipes(nullptr);
    }
}
