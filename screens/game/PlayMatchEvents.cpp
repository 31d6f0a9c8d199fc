// How the play screen shows what the match's rules report: one case per
// event. Local-player effects (camera, input mode, HUD, sounds) live here;
// the world itself was changed by the rule on every machine alike.
#include "commands/CommandRecords.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/effects/EffectManager.h"
#include "match/Match.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/UnitMarkers.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

// Each case returns at once, and a kind with no case falls out of the switch and does nothing. The
// fields of MatchEvent mean something different for each kind: value, other, object, at, text,
// argb and ids are read only where a case uses them.
void CPlayScreen::Present(const MatchEvent& e) {
    CWorldObjectManager& world = Match().World();
    switch (e.kind) {
        case MatchEventKind::InputModeReset:
            // A value of zero or below resets whatever mode is active. A positive value resets
            // only when it names the current mode, so an event meant for one mode leaves alone a
            // mode the player has entered since.
            if (e.value <= 0 || m_inputMode == e.value) m_inputMode = INPUT_NORMAL;
            return;
        case MatchEventKind::FocusCamera:
            FocusCamera(e.at);
            return;
        case MatchEventKind::RankBoardRefresh:
            RefreshRankBoard();
            return;
        case MatchEventKind::DamageNumber:
            // The object may already be gone from the world, and then no number is shown.
            if (const CWorldObject* o = world.GetObjectById(e.object)) ShowDamageNumber(*o, e.value, e.amount);
            return;
        case MatchEventKind::ChatLine:
            ShowChatLine(e.text, e.argb);
            return;
        case MatchEventKind::EventNotice:
            ShowEventNotice(e.text, e.argb);
            return;
        case MatchEventKind::FirstKill:
            g_pPlayResources->PlaySound(CPlayResources::SND_FIRST_BLOOD);
            return;
        case MatchEventKind::LocalUnitDied:
            AfterLocalUnitDeath();
            return;
        case MatchEventKind::UnitSummoned:
            if (CWorldObject* unit = world.GetObjectById(e.object)) AttachUnitMarker(*unit, world);
            return;
        case MatchEventKind::SummonGroup: {
            // A value of 1 starts the group afresh; any other value appends to the ids already
            // there, so one group can arrive over several events. Duplicate ids are not filtered
            // out.
            std::vector<int32_t>& group = m_unitGroups[kSummonGroup];
            if (e.value == 1) group.clear();
            group.insert(group.end(), e.ids.begin(), e.ids.end());
            return;
        }
        case MatchEventKind::GameOver:
            m_gameOverTimer = 0;
            return;
        case MatchEventKind::PlayerLeft:
            PresentPlayerLeft(e.value);
            return;
        case MatchEventKind::EnemyGone:
            if (IMessageBoxHost* box = MessageBox())
                ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_OUT_ENEMY_PLAYER), 0, 0);
            return;
        case MatchEventKind::DayNight:
            PresentDayNight();
            return;
        case MatchEventKind::Pause:
            // No skill or item is used while the match stands still.
            if (m_mainPanel) m_mainPanel->SetControlsEnabled(e.other != 0 ? 1 : 0);
            SyncMenuPauseButtons();
            return;
        case MatchEventKind::Weather:
            m_weather.SetState(e.value);
            return;
        case MatchEventKind::AlertObject:
            m_alertObject = e.value;
            return;
        case MatchEventKind::NoContestVote:
            PresentNoContestVote(e.value, e.other);
            return;
        case MatchEventKind::LoadingSync:
            PresentLoadingSync(e.value, e.other);
            return;
        case MatchEventKind::GuardiansCome:
            PresentGuardians();
            return;
        case MatchEventKind::MapAlert:
            PresentMapAlert(e.object, e.at, e.value);
            return;
        case MatchEventKind::SlotState:
            // An index outside m_slotStates, including a negative one, is dropped. The state is
            // cut to 8 bits, so an other of 300 is stored as 44.
            if (e.value >= 0 && e.value < static_cast<int32_t>(m_slotStates.size()))
                m_slotStates[static_cast<size_t>(e.value)] = static_cast<uint8_t>(e.other);
            return;
        case MatchEventKind::PanelRefresh:
            if (!m_mainPanel) return;
            if (e.other) m_mainPanel->RefreshStorage();
            // The storage refresh comes first and is independent of the selection check. An object
            // below zero refreshes whatever the panel shows; otherwise the panel is refreshed only
            // when it shows that object.
            if (e.object < 0 || m_mainPanel->SelectedIndex() == e.object) m_mainPanel->Refresh(-1);
            return;
        case MatchEventKind::ShopNotice:
            ShopNotice(e.value);
            return;
        case MatchEventKind::LevelUp:
            PresentLevelUp(e.object);
            return;
        case MatchEventKind::LocalRevived:
            PresentRevived(e.object, e.at);
            return;
        case MatchEventKind::ShopPageRefresh:
            // A shop window that is missing or hidden is not redrawn.
            if (m_shopWindow && !m_shopWindow->HasFlags(UI_HIDDEN)) m_shopWindow->ShowCategoryPage(-1, 0);
            return;
    }
}

void CPlayScreen::PresentRevived(int32_t objectId, const platform::Vec3& at) {
    // Only drag mode is dropped on revival; a target mode the player entered while waiting stays.
    if (m_inputMode == INPUT_DRAG) m_inputMode = INPUT_NORMAL;
    // Its death emptied the selection: the player's own unit is the one to
    // hold and show again, as at the match's start. A choice made while it
    // waited stays. It lives again when the world moves, later this turn.
    CWorldObject* unit = Match().World().GetObjectById(objectId);
    if (unit && m_selection.selected.empty()) {
        // assign(1, id) replaces the empty list with a single entry, and focus follows it.
        m_selection.selected.assign(1, unit->id);
        m_selection.focus = unit->id;
    }
    // The HUD and camera are updated even when the unit could not be found.
    RefreshHud();
    // The camera goes to the event's point rather than unit->position, because the unit only comes
    // back when the world moves.
    FocusCamera(at);
    EndRevivalTip();
}

void CPlayScreen::PresentLevelUp(int32_t objectId) {
    CWorldObject* unit = Match().World().GetObjectById(objectId);
    if (!unit) return;
    // Slot 6: the effect stands on the unit and follows it.
    if (g_pPlayResources->levelUpEffect)
        g_pEffectManager->AttachEffectsToUnit(unit, 6, g_pPlayResources->levelUpEffect, nullptr, nullptr);
    // The panel's selected index is compared with the object id, as in the PanelRefresh case, so
    // only a panel showing this unit is refreshed.
    if (m_mainPanel && m_mainPanel->SelectedIndex() == objectId) RefreshHud();
}
