/*
 * Implements the script host by forwarding each request to the part of the play screen that
 * handles it: the selection, the fade, the input locks, the match's pause, the main panel, the
 * shop, the screen host's input and the message box. All state lives in the Parts references given
 * at construction, so every call acts on the live screen objects. CountItems is the one method
 * that gathers data itself, from the mission hero's inventory and the local player's stash.
 */
#include "screens/game/PlayScriptHost.h"

#include "commands/PlayerSlots.h"
#include "engine/input/ZEMDXInput.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayInput.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/SelectionSet.h"
#include "ui/ScreenFade.h"
#include "ui/ScreenHost.h"
#include "ui/UiTypes.h"
#include "world/InventoryItem.h"
#include "world/ScriptManager.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

// The hero is found by using the world's local slot as an object id; a missing or dead hero leaves
// the selection and focus untouched.
void CPlayScriptHost::SelectOwnHero() {
    CWorldObjectManager& world = m_parts.match.World();
    CWorldObject* hero = world.GetObjectById(world.localSlot);
    if (!hero || !hero->alive) return;
    // Replaces the whole selection with this single id rather than adding to it.
    m_parts.selection.selected.assign(1, hero->id);
    m_parts.selection.focus = hero->id;
}

void CPlayScriptHost::StartScreenFade(bool fadeIn) { m_parts.fade.Start(UiColor(0, 0, 0, 0), fadeIn ? 1 : 0, 0.8f); }

void CPlayScriptHost::SetScriptedMove(bool moving) { m_parts.input.SetCameraLocked(moving); }

void CPlayScriptHost::SetInputLocked(bool locked) { m_parts.input.SetHotkeysLocked(locked); }

void CPlayScriptHost::SetPaused(bool paused) {
    // Only the match stops (its turns get no time); the screen's own clock
    // keeps the menu, the camera and the input running.
    m_parts.match.SetPaused(paused);
}

void CPlayScriptHost::SetControlsEnabled(bool enabled) { m_parts.mainPanel.SetControlsEnabled(enabled ? 1 : 0); }

bool CPlayScriptHost::HasStorageItem(uint32_t recordId) {
    return m_parts.mainPanel.GetStorageButton(recordId) != nullptr;
}

bool CPlayScriptHost::HasInventoryItem(uint32_t recordId) {
    return m_parts.mainPanel.GetInventoryButton(recordId) != nullptr;
}

int32_t CPlayScriptHost::CountItems(uint32_t recordId) {
    int32_t count = 0;
    // Null inventory entries are skipped, so empty slots never count.
    auto count1 = [&](const CInventoryItem* item) { count += item && item->recordId == recordId ? 1 : 0; };
    // The mission's hero, wherever the panel's selection stands.
    CWorldObject* hero = m_parts.scripts.Hero();
    if (hero && hero->IsUnit())
        for (const CInventoryItem* item : static_cast<const CUnit*>(hero)->Inventory()) count1(item);
    // Of the stash, the first eight entries count: as many as the hero carries.
    const int32_t slot = m_parts.match.World().localSlot;
    // Guards the index into the session's slot array; a local slot of -1, or one past
    // kPlayerSlots, skips the stash and counts the hero alone.
    if (slot >= 0 && slot < kPlayerSlots) {
        const CPlayerSlot& player = m_parts.match.Session().slots[static_cast<size_t>(slot)];
        // Only the first kInventorySlots stash entries are read, even if the slot holds more.
        for (size_t i = 0; i < static_cast<size_t>(CUnit::kInventorySlots); ++i) count1(player.items[i]);
    }
    return count;
}

void CPlayScriptHost::RestockShopItem(uint32_t itemId) { m_parts.shop.RestockShopItem(itemId); }

bool CPlayScriptHost::MouseClicked(int32_t button) { return m_parts.screenHost.Input().MouseReleased(button); }

IMessageBoxHost* CPlayScriptHost::MessageBox() {
    IScreenHost& host = m_parts.screenHost;
    return host.HasMessageBox() ? &host.MessageBox() : nullptr;
}
