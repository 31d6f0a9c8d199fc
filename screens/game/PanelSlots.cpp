// What the main panel's slots do when the player clicks, right-clicks or
// double-clicks them: skills cast or wait for a target, skill points buy
// levels, items are used, picked up and dropped, storage items combine.
// Every refusal is a notice and changes nothing else.
#include <algorithm>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Random.h"
#include "engine/sound/SoundEffect.h"
#include "match/Match.h"
#include "match/PlayerIntents.h"
#include "net/ClientSession.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/SelectionSet.h"
#include "screens/game/SkillTooltip.h"
#include "ui/UiButton.h"
#include "ui/UiManager.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
// A slot button is usable only when shown and drawn with nonzero alpha; the panel's empty or
// dimmed slots fail here.
bool Usable(const CUiButton* button) { return button && !button->HasFlags(UI_HIDDEN) && button->Colour().a != 0; }

void PlayPanelSound(int which) {
    if (which >= 0) g_pPlayResources->PlaySound(static_cast<size_t>(which));
}

// The record id of an ITEM record (its key in the registry's maps).
uint32_t ItemKey(const CGameDataRecord* record) { return record ? record->id : 0; }
}  // namespace

// Leaves only the held-item and combination modes, releasing a held item first; any other mode,
// such as skill targeting, stays.
void CPlayMainPanel::CancelInputMode() {
    const int mode = m_play.InputMode();
    if (mode == MODE_ITEM_HELD) ClearHeld();
    if (mode == MODE_ITEM_HELD || mode == MODE_COMBINATION) m_play.SetInputMode(MODE_NORMAL);
}

// Tested in this order: UI-only mode, and waiting for players, ignore the press. The list toggle
// comes next. Slot handling is for players only, while storage clicks also reach replays and
// observers, where they can only show recipes.
void CPlayMainPanel::OnLButtonClick(CUiObject* control) {
    if (!control || m_play.InputMode() == MODE_UI_ONLY) return;
    if (m_play.Waiting() && !ReplayOrObserver()) return;
    if (control == combinationList) {
        // The play screen fills the list with the shop's chosen item and shows or hides it.
        m_play.RequestCombinationList();
        return;
    }
    if (!ReplayOrObserver() && ClickSlots(control)) return;
    if (const int i = SlotIndex(storage, control); i >= 0) ClickStorage(i);
}

// The order of tests decides what a press means. Notify, auto-combine, skill points and skills act
// in any mode, and skill-target mode takes army slots and the portrait before held-item and
// ordinary handling. True means the press was taken; false lets storage be tried.
bool CPlayMainPanel::ClickSlots(CUiObject* control) {
    if (control == notify) {
        if (!m_play.Waiting()) {
            m_play.SetInputMode(MODE_MAP_ALERT);
            m_pendingSkill = nullptr;
        }
        return true;
    }
    if (control == autoCombine) {
        AutoCombine();
        return true;
    }
    if (const int i = SlotIndex(skillPoint, control); i >= 0) {
        // In a tutorial only the first four skill-point slots spend; the others still swallow the
        // press.
        if (PlayMode() != GameMode::Tutorial || i < 4) SpendSkillPoint(i);
        return true;
    }
    if (const int i = SlotIndex(skill, control); i >= 0) {
        UseSlot(i, 0);
        return true;
    }
    if (m_play.InputMode() == MODE_SKILL_TARGET) {
        // The picked army unit, or the portrait's object, becomes the target
        // (the target mode reads the pick).
        if (control == viewer) {
            m_hudPickedTarget = m_selectedObject;
            return true;
        }
        const int i = SlotIndex(army, control);
        const std::vector<int32_t>& selected = m_play.Selection().selected;
        // An army slot past the end of the selection is still taken but picks nothing.
        if (i >= 0 && static_cast<size_t>(i) < selected.size()) m_hudPickedTarget = selected[static_cast<size_t>(i)];
        return i >= 0;
    }
    if (m_play.InputMode() == MODE_ITEM_HELD) {
        // With an item held, every press that reaches here goes to the drop, which ignores
        // controls that are not slots.
        DropHeldItem(control);
        return true;
    }
    if (const int i = SlotIndex(item, control); i >= 0) {
        UseSlot(i, 1);
        return true;
    }
    if (const int i = SlotIndex(army, control); i >= 0) {
        ClickArmy(i);
        return true;
    }
    if (control == viewer) {
        m_hudPickedTarget = m_selectedObject;
        return true;
    }
    if (control == combine) {
        // The combine button works in two steps: the first press enters picking mode and the
        // second combines the picks.
        if (m_play.InputMode() == MODE_COMBINATION) {
            Combine();
        } else {
            m_play.SetInputMode(MODE_COMBINATION);
            m_pendingSkill = nullptr;
        }
        return true;
    }
    return false;
}

void CPlayMainPanel::ClickArmy(int index) {
    const std::vector<int32_t>& selected = m_play.Selection().selected;
    if (static_cast<size_t>(index) >= selected.size()) return;
    const int32_t id = selected[static_cast<size_t>(index)];
    if (m_play.InputMode() == MODE_ITEM_HELD) {
        ClearHeld();
        m_play.SetInputMode(MODE_NORMAL);
    }
    if (m_play.InputMode() == MODE_COMBINATION) CancelCombination();
    // A plain click focuses the unit; a shift click drops it from the selection and clears the
    // portrait if it showed that unit.
    if (!ShiftHeld()) {
        Refresh(id);
        return;
    }
    m_play.Selection().RemoveObject(id);
    if (m_selectedObject == id) m_selectedObject = -1;
    Refresh(-1);
}

void CPlayMainPanel::ClickStorage(int index) {
    const CPlayerSlot* player = LocalPlayer();
    const CInventoryItem* entry = player ? player->items[static_cast<size_t>(index)] : nullptr;
    if (!entry) return;
    // In combination mode a click picks or unpicks the slot instead of showing recipes.
    if (m_play.InputMode() == MODE_COMBINATION) {
        TogglePick(index);
        return;
    }
    // An open combination list turns to what the item makes and what makes it.
    CCombineListWindow* list = m_play.CombineList();
    if (list && !list->HasFlags(UI_HIDDEN) && entry->record) list->ShowRecipes(entry->record);
}

// m_combinationSlots and m_combinationItems are parallel, so position k holds a storage index and
// its item key. Clicking a picked slot again removes both at the same position: slots {2, 5} with
// items {a, b} become {5} and {b}.
void CPlayMainPanel::TogglePick(int storageIndex) {
    const CPlayerSlot* player = LocalPlayer();
    if (!player || storageIndex < 0 || storageIndex >= kStorage) return;
    const CInventoryItem* entry = player->items[static_cast<size_t>(storageIndex)];
    if (!entry) return;
    auto at = std::find(m_combinationSlots.begin(), m_combinationSlots.end(), storageIndex);
    if (at != m_combinationSlots.end()) {
        m_combinationItems.erase(m_combinationItems.begin() + (at - m_combinationSlots.begin()));
        m_combinationSlots.erase(at);
        return;
    }
    m_combinationSlots.push_back(storageIndex);
    m_combinationItems.push_back(static_cast<int32_t>(ItemKey(entry->record)));
}

// Returns 1 when the use went on as an aim, a cast or a toggle, and 0 for every refusal and for a
// consumed item.
int CPlayMainPanel::UseSlot(int index, int isItem) {
    if (ReplayOrObserver() || m_play.Waiting()) return 0;
    CUnit* unit = ShownUnit();
    if (!unit) return 0;
    // A slot the panel shows empty or dimmed is not used; the refusal to act comes first.
    const CUiButton* button = !isItem ? (index >= 0 && index < kSkills ? skill[static_cast<size_t>(index)] : nullptr)
                                      : (index >= 0 && index < kItems ? item[static_cast<size_t>(index)] : nullptr);
    if (!IsDisabled(*unit) && !Usable(button)) return 0;
    CSkillInstance* aim = nullptr;
    // Each refusal answer shows its notice line and changes nothing else.
    switch (OrderUse(m_match, m_play.LocalPlayerSlot(), *unit, index, isItem != 0, &aim)) {
        case UseAnswer::CannotAct:
            NoticeLine(kLineCannotAct);
            return 0;
        case UseAnswer::NotLearned:
            NoticeLine(kLineNotLearned);
            return 0;
        case UseAnswer::NoMana:
            NoticeLine(kLineNoMana);
            return 0;
        case UseAnswer::NotReady:
            NoticeLine(kLineNotReady);
            return 0;
        case UseAnswer::Nothing:
            return 0;
        case UseAnswer::Consumed:
            RefreshItems(true);
            return 0;
        case UseAnswer::Aim:
            // The skill waits for a target: the pick is reset to -1, and the skill and whether it
            // came from an item are kept for the target mode.
            m_play.SetInputMode(MODE_SKILL_TARGET);
            m_hudPickedTarget = -1;
            m_pendingSkill = aim;
            m_pendingIsItem = isItem;
            return 1;
        case UseAnswer::Cast:
            RefreshSkills(false);
            if (isItem) RefreshItems(true);
            return 1;
        case UseAnswer::Toggled:
            if (!isItem && skill[static_cast<size_t>(index)]) RefreshSkills(true);
            return 1;
    }
    return 0;
}

void CPlayMainPanel::SpendSkillPoint(int index) {
    if (ReplayOrObserver() || m_play.Waiting() || index < 0 || index >= kSkills) return;
    CUnit* unit = ShownUnit();
    if (!unit) return;
    // A disabled unit refuses with a notice before any other check.
    if (IsDisabled(*unit)) {
        NoticeLine(kLineCannotAct);
        return;
    }
    CUiButton* button = skillPoint[static_cast<size_t>(index)];
    if (!button || button->HasFlags(UI_HIDDEN) || static_cast<size_t>(index) >= unit->skills.size() ||
        unit->levelUps <= 0)
        return;
    if (!OrderSkillPoint(m_match, m_play.LocalPlayerSlot(), *unit, index)) return;
    RefreshSkills(true);
    // Once the last level-up is spent, every point button is hidden.
    if (unit->levelUps <= 0)
        for (CUiButton* b : skillPoint)
            if (b) b->AddFlags(UI_HIDDEN);
}

void CPlayMainPanel::HoldItem(CInventoryItem* held, int32_t index, int32_t holder, int fromStorage) {
    // holder is the player slot for a storage item and the unit id for a carried one; fromStorage
    // tells which.
    dragIcon.Hold({held, index, holder, fromStorage});
    // Shown the manager's way, on top of its layer: a panel or shop clicked
    // since the match began stands above it otherwise, and the icon vanishes
    // just where it is put down.
    g_pUiManager->ShowWindow(&dragIcon, true);
    m_play.SetInputMode(MODE_ITEM_HELD);
    m_pendingSkill = nullptr;
    PlayPanelSound(CPlayResources::SND_PICKUP_ITEM);
}

void CPlayMainPanel::OnRButtonClick(CUiObject* control) {
    if (!control || m_play.InputMode() == MODE_UI_ONLY) return;
    if (ReplayOrObserver() || m_play.Waiting()) return;
    // A pick-up ends the shop's choice, whatever becomes of it: the combination
    // list then follows the picked item, not an item chosen earlier.
    m_play.SetSelectedItemId(0);
    // A handled storage press ends here. Otherwise a held item is released before the item slot is
    // tried, and a running combination is cancelled, with its notice, after any right click that
    // gets this far.
    if (PickUpStorage(control)) return;
    if (m_play.InputMode() == MODE_ITEM_HELD) {
        ClearHeld();
        m_play.SetInputMode(MODE_NORMAL);
    }
    PickUpItem(control);
    if (m_play.InputMode() == MODE_COMBINATION) CancelCombination();
}

int CPlayMainPanel::PickUpStorage(CUiObject* control) {
    const int i = SlotIndex(storage, control);
    if (i < 0) return 0;
    // With an item held, a right click on storage puts it down there.
    if (m_play.InputMode() == MODE_ITEM_HELD) return DropHeldItem(control);
    CPlayerSlot* player = LocalPlayer();
    CInventoryItem* entry = player ? player->items[static_cast<size_t>(i)] : nullptr;
    if (!entry) return 0;
    const int32_t slot = m_play.LocalPlayerSlot();
    // A plain right click picks the item up; a shift click gives it straight to the shown unit.
    if (!ShiftHeld()) {
        HoldItem(entry, i, slot, 1);
        return 1;
    }
    CUnit* unit = ShownUnit();
    if (!unit) return 1;
    if (!m_controlsEnabled) {
        Notice(GetMessageText(MSG_ITEM_CHECK_NOT_GIVE));
        return 1;
    }
    const int32_t answer = m_play.OrderItemMove({slot, true, i}, {unit->id, false, -1}, -1);
    // A positive answer is the id of the refusal's message text. 0 puts input into UI-only mode,
    // and any other answer only refreshes storage.
    if (answer > 0) {
        Notice(GetMessageText(answer));
        return 1;
    }
    if (answer == 0) m_play.SetInputMode(MODE_UI_ONLY);
    RefreshStorage();
    return 1;
}

void CPlayMainPanel::PickUpItem(CUiObject* control) {
    const int i = SlotIndex(item, control);
    CUnit* unit = ShownUnit();
    if (i < 0 || !unit || IsDisabled(*unit) || !unit->record || !(unit->record->flags & UF_HERO)) return;
    CInventoryItem* entry = unit->Item(i);
    if (!entry) return;
    // An item whose use skill the unit is casting now cannot be moved.
    if (entry->useSkill && unit->order.kind == OrderKind::Skill && unit->order.skillId == entry->useSkill->id) {
        Notice(GetMessageText(MSG_ITEM_USE_ITEM_SKILL));
        return;
    }
    if (!ShiftHeld()) {
        HoldItem(entry, i, unit->id, 0);
        return;
    }
    const CPlayerSlot* player = LocalPlayer();
    // A shift click sends the item to the first free storage slot, and refuses with a notice when
    // storage is full.
    const int free = player ? player->FirstFreeItemSlot() : -1;
    if (free < 0) {
        Notice(GetMessageText(MSG_ITEM_BUY_FULL_INVENTORY));
        return;
    }
    const int32_t slot = m_play.LocalPlayerSlot();
    if (m_play.OrderItemMove({unit->id, false, i}, {slot, true, free}, -1) == 0) m_play.SetInputMode(MODE_UI_ONLY);
}

// Returns 1 when the press landed on a storage or item slot, whatever became of the drop, so
// callers stop there. Returns 0 with nothing held or on any other control.
int CPlayMainPanel::DropHeldItem(CUiObject* control) {
    if (!Held().item) return 0;
    const int32_t slot = m_play.LocalPlayerSlot();
    if (const int j = SlotIndex(storage, control); j >= 0) {
        // Dropping the item on the slot it came from keeps it held and does nothing else.
        if (Held().fromStorage && Held().index == j) return 1;
        if (!Held().fromStorage) {
            CWorldObject* holder = m_match.World().GetObjectById(Held().holder);
            // An item taken from a unit that is gone, or is no longer a unit, stays held and is
            // not moved.
            if (!holder || !holder->IsUnit()) return 1;
        }
        PlayPanelSound(CPlayResources::SND_PUTDOWN_ITEM);
        // Only an answer of 0 releases the held item; otherwise it stays on the pointer.
        if (m_play.OrderItemMove(HeldPlace(), {slot, true, j}, -1) == 0) {
            m_play.SetInputMode(MODE_UI_ONLY);
            ClearHeld();
        }
        RefreshStorage();
        return 1;
    }
    if (const int j = SlotIndex(item, control); j >= 0) {
        CUnit* unit = ShownUnit();
        if (!unit) return 1;
        PlayPanelSound(CPlayResources::SND_PUTDOWN_ITEM);
        // The last argument is the target slot for a unit-to-unit move and -1 for an item coming
        // from storage.
        const int32_t answer = m_play.OrderItemMove(HeldPlace(), {unit->id, false, j}, Held().fromStorage ? -1 : j);
        if (answer > 0) {
            Notice(GetMessageText(answer));
            return 1;
        }
        if (answer == 0) {
            m_play.SetInputMode(MODE_UI_ONLY);
            ClearHeld();
        }
        return 1;
    }
    return 0;
}

void CPlayMainPanel::OnLButtonDoubleClick(CUiObject* control) {
    // A double click with shift held, or while waiting, does nothing.
    if (!control || m_play.InputMode() == MODE_UI_ONLY || m_play.Waiting() || ShiftHeld()) return;
    if (const int i = SlotIndex(army, control); i >= 0) {
        const std::vector<int32_t>& selected = m_play.Selection().selected;
        if (static_cast<size_t>(i) >= selected.size()) return;
        const int32_t id = selected[static_cast<size_t>(i)];
        // A held item or combination picking is dropped before the selection shrinks to this one
        // unit.
        CancelInputMode();
        m_play.Selection().selected.assign(1, id);
        m_play.Selection().focus = id;
        Refresh(id);
        m_portrait.PlayAction(m_portrait.NextActionKind());
        return;
    }
    // The portrait's object becomes the only selection, and the camera jumps to it.
    if (control == viewer && GetActiveSelection()) {
        CancelInputMode();
        m_play.Selection().selected.assign(1, m_selectedObject);
        m_play.Selection().focus = m_selectedObject;
        m_portrait.PlayAction(m_portrait.NextActionKind());
        // The camera goes to the portrait's object at once.
        if (CWorldObject* shown = GetActiveSelection()) MoveCameraTo(shown->position.x, shown->position.z);
    }
}

// Combinations ------------------------------------------------------------

void CPlayMainPanel::CancelCombination() {
    // Both pick lists are cleared together so they stay parallel.
    m_combinationItems.clear();
    m_combinationSlots.clear();
    RefreshStorage();
    // The cancel is told like a refused order: the notice and its sound.
    Notice(GetMessageText(MSG_COMBINATION_CANCEL));
    PlayPanelSound(CPlayResources::SND_ERROR);
    // The mode is left only if it is still active, so the cancel also works when called from other
    // modes.
    if (m_play.InputMode() == MODE_COMBINATION) m_play.SetInputMode(MODE_NORMAL);
}

// Each recipe member must match a storage slot not already matched, so duplicates need as many
// copies: {A, A, B} fails with one A in storage. An empty recipe, a null member or no player gives
// false.
bool CPlayMainPanel::HasIngredients(const ItemCombination& recipe) const {
    const CPlayerSlot* player = LocalPlayer();
    if (!player || recipe.members.empty()) return false;
    std::array<bool, kStorage> used{};
    for (const CGameDataRecord* member : recipe.members) {
        bool found = false;
        for (size_t i = 0; i < used.size() && !found; ++i) {
            const CInventoryItem* entry = player->items[i];
            if (used[i] || !entry || !member || entry->recordId != member->id) continue;
            used[i] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

void CPlayMainPanel::Combine() {
    // Fewer than two picks refuse with a notice and keep both the picks and the mode.
    if (m_combinationItems.size() < 2) {
        Notice(GetMessageText(MSG_COMBINATION_NOT_2ITEM));
        return;
    }
    std::vector<CGameDataRecord*> members;
    const CPlayerSlot* player = LocalPlayer();
    for (int32_t index : m_combinationSlots) {
        const CInventoryItem* entry = player ? player->items[static_cast<size_t>(index)] : nullptr;
        if (entry && entry->record) members.push_back(entry->record);
    }
    const ItemCombination* recipe = g_pGameDataRegistry->FindCombination(CGameDataRegistry::CombinationKey(members));
    const int result = PerformCombination(recipe);
    m_combinationItems.clear();
    m_combinationSlots.clear();
    RefreshStorage();
    // Only when no recipe matched does the mode fall back to normal; after any attempt it stays in
    // combination mode with the picks cleared.
    if (!result) m_play.SetInputMode(MODE_NORMAL);
}

void CPlayMainPanel::AutoCombine() {
    const CPlayerSlot* player = LocalPlayer();
    if (!player) return;
    const ItemCombination* chosen = nullptr;
    // Every storage item is checked against every recipe that uses it and can be made now. The
    // same recipe reached through several items counts once; a second, different makeable recipe
    // clears the picks and asks the player to choose.
    for (const CInventoryItem* entry : player->items) {
        if (!entry) continue;
        for (const auto& recipe : g_pGameDataRegistry->Combinations()) {
            const bool uses = std::any_of(recipe->members.begin(), recipe->members.end(),
                                          [&](const CGameDataRecord* m) { return m && m->id == entry->recordId; });
            if (!uses || !HasIngredients(*recipe)) continue;
            if (!chosen) {
                chosen = recipe.get();
            } else if (chosen != recipe.get()) {
                m_combinationItems.clear();
                m_combinationSlots.clear();
                Notice(GetMessageText(MSG_COMBINATION_USE_SELECT));
                return;
            }
        }
    }
    if (!chosen) return;
    // The pick is the first storage slot of each ingredient.
    m_combinationItems.clear();
    m_combinationSlots.clear();
    std::array<bool, kStorage> used{};
    // Picks follow member order, each taking the lowest storage slot not yet used, so a recipe {A,
    // A} takes the first two A slots.
    for (const CGameDataRecord* member : chosen->members)
        for (size_t i = 0; i < used.size(); ++i)
            if (!used[i] && player->items[i] && member && player->items[i]->recordId == member->id) {
                used[i] = true;
                m_combinationSlots.push_back(static_cast<int32_t>(i));
                m_combinationItems.push_back(static_cast<int32_t>(member->id));
                break;
            }
    PerformCombination(chosen);
    m_combinationItems.clear();
    m_combinationSlots.clear();
    RefreshStorage();
}

// Issues the slot action for each picked slot that still holds an item; with onlyLost, only for
// items whose record says they are lost on a failed combination.
void CPlayMainPanel::RemovePicked(bool onlyLost) {
    const CPlayerSlot* player = LocalPlayer();
    const int32_t slot = m_play.LocalPlayerSlot();
    for (int32_t index : m_combinationSlots) {
        const CInventoryItem* entry = player ? player->items[static_cast<size_t>(index)] : nullptr;
        if (!entry || (onlyLost && !(entry->record && entry->record->LostOnFailedCombination()))) continue;
        m_play.ItemSlotAction(slot, slot, 1, index, 1, 1);
    }
}

int CPlayMainPanel::PerformCombination(const ItemCombination* recipe) {
    if (!recipe) {
        Notice(GetMessageText(MSG_COMBINATION_WRONG_ITEM));
        return 0;
    }
    const int32_t slot = m_play.LocalPlayerSlot();
    CWorldObject* own = m_match.World().GetObjectById(slot);
    // The chance is the recipe's value plus the combination bonus stat of the object whose id is
    // the local slot: 60 + 15 gives 75 percent.
    const float chance = static_cast<float>(recipe->value) + (own ? own->GetStat(STAT_COMBINATION_BONUS) : 0.0f);
    CGameCommandManager& commands = m_match.Commands();
    auto buy = [&](uint32_t itemId) {
        commands.Build(
            BuyItemView{
                .slot = static_cast<uint8_t>(slot), .count = 0xFF, .objectId = 0xFFFF, .kind = 1, .itemId = itemId},
            1);
    };
    // Above 100, or for a recipe of value 0, there is no roll: every pick goes, the result is
    // bought and its name is the notice. At exactly 100 the roll still runs.
    if (chance > 100.0f || recipe->value == 0) {
        RemovePicked(false);
        if (ReplayOrObserver()) RefreshStorage();
        buy(ItemKey(recipe->resultItem));
        Notice(recipe->resultItem ? recipe->resultItem->name : std::string(), kMadeColour);
        return 1;
    }
    // The player's own machine rolls, as for the units it decides for, and the
    // outcome travels as the purchase: the roll is the match's.
    if (RollPercent(m_match.Random(), chance) && recipe->resultItem) {
        // A rolled success removes every pick and buys the result without a notice.
        RemovePicked(false);
        buy(ItemKey(recipe->resultItem));
        return 1;
    }
    // On failure, a recipe with an extra item uses up every pick and gives that item. Without one,
    // only the items marked lost go, and a purchase of item 0 is sent only if any were lost.
    if (recipe->extraItem) {
        RemovePicked(false);
        buy(ItemKey(recipe->extraItem));
    } else {
        const CPlayerSlot* player = LocalPlayer();
        // Checked before the removal is issued, so the answer does not rest on what the removal
        // leaves in the slots.
        const bool anyLost = player && std::any_of(m_combinationSlots.begin(), m_combinationSlots.end(), [&](int32_t i) {
                                 const CInventoryItem* e = player->items[static_cast<size_t>(i)];
                                 return e && e->record && e->record->LostOnFailedCombination();
                             });
        RemovePicked(true);
        if (anyLost) buy(0);
    }
    Notice(GetMessageText(MSG_COMBINATION_FAILED));
    // Every found recipe returns 1, whether it succeeded or failed; only a missing recipe returns
    // 0.
    return 1;
}
