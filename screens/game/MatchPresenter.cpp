// How the play screen shows what the match's rules report: one case per
// event. Local-player effects (camera, input mode, HUD, sounds) live here;
// the world itself was changed by the rule on every machine alike.
#include "screens/game/MatchPresenter.h"

#include "commands/CommandRecords.h"
#include "commands/GameCommandManager.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/effects/EffectManager.h"
#include "engine/render/DayNightAmbient.h"
#include "match/Match.h"
#include "net/ChatLines.h"
#include "screens/game/CameraJump.h"
#include "screens/game/EffectSoundSlot.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/SelectionSet.h"
#include "screens/game/UnitMarkers.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

CMatch& CMatchPresenter::Match() const { return m_parts.screen.Match(); }

int CMatchPresenter::PlayTurn(float matchDt, float realDt) {
    CMatch::TurnSeen seen;
    seen.record = [this](const CGameCommand&, const MatchEvents& events, int) { PresentEvents(events); };
    seen.events = [this](const MatchEvents& events) { PresentEvents(events); };
    const int running = Match().Tick(matchDt, realDt, seen);
    if (m_revivedThisTurn) {
        m_revivedThisTurn = false;
        if (CPlayMainPanel* panel = m_parts.screen.Hud().MainPanel()) panel->Refresh(-1);
    }
    return running;
}

int CMatchPresenter::Dispatch(CGameCommand& r) {
    MatchEvents events;
    const int done = Match().RunRecord(r, events);
    PresentEvents(events);
    return done;
}

void CMatchPresenter::PresentEvents(const MatchEvents& events) {
    for (const MatchEvent& e : events) Present(e);
}

void CMatchPresenter::Present(const MatchEvent& e) {
    CPlayScreen& screen = m_parts.screen;
    CWorldObjectManager& world = Match().World();
    switch (e.kind) {
        case MatchEventKind::InputModeReset:
            if (e.value <= 0 || screen.Input().InputMode() == e.value)
                screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
            return;
        case MatchEventKind::FocusCamera:
            MoveCamera(screen.CameraControl(), Match(), e.at, e.value);
            return;
        case MatchEventKind::RankBoardRefresh:
            screen.Hud().RefreshRankBoard();
            return;
        case MatchEventKind::DamageNumber:
            if (const CWorldObject* o = world.GetObjectById(e.object)) ShowDamageNumber(*o, e.value, e.amount);
            return;
        case MatchEventKind::ChatLine:
            m_parts.screen.Hud().ShowChatLine(e.text, e.argb);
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
            std::vector<int32_t>& group = screen.Input().UnitGroup(CPlayInput::kSummonGroup);
            if (e.value == 1) group.clear();
            group.insert(group.end(), e.ids.begin(), e.ids.end());
            return;
        }
        case MatchEventKind::GameOver:
            screen.StartGameOverDelay();
            return;
        case MatchEventKind::PlayerLeft:
            PresentPlayerLeft(e.value);
            return;
        case MatchEventKind::EnemyGone:
            if (IMessageBoxHost* box = screen.MessageBox())
                ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_OUT_ENEMY_PLAYER), 0, 0);
            return;
        case MatchEventKind::DayNight:
            PresentDayNight();
            return;
        case MatchEventKind::Pause:
            // No skill or item is used while the match stands still.
            if (CPlayMainPanel* panel = screen.Hud().MainPanel()) panel->SetControlsEnabled(e.other != 0 ? 1 : 0);
            screen.Hud().SyncMenuPauseButtons();
            return;
        case MatchEventKind::Weather:
            m_weather.SetState(e.value);
            return;
        case MatchEventKind::AlertObject:
            screen.Input().NameAlertObject(e.value);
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
            if (e.value >= 0 && e.value < static_cast<int32_t>(m_parts.slotStates.size()))
                m_parts.slotStates[static_cast<size_t>(e.value)] = static_cast<uint8_t>(e.other);
            return;
        case MatchEventKind::PanelRefresh: {
            CPlayMainPanel* panel = screen.Hud().MainPanel();
            if (!panel) return;
            if (e.other) panel->RefreshStorage();
            if (e.object < 0 || panel->SelectedIndex() == e.object) panel->Refresh(-1);
            return;
        }
        case MatchEventKind::ShopNotice:
            screen.Hud().ShopNotice(e.value);
            return;
        case MatchEventKind::LevelUp:
            PresentLevelUp(e.object);
            return;
        case MatchEventKind::LocalRevived:
            PresentRevived(e.object, e.at);
            return;
        case MatchEventKind::ShopPageRefresh:
            if (CItemShopWindow* shop = screen.Hud().ShopWindow(); shop && !shop->HasFlags(UI_HIDDEN))
                shop->ShowCategoryPage(-1, 0);
            return;
    }
}

void CMatchPresenter::PresentRevived(int32_t objectId, const platform::Vec3& at) {
    CPlayScreen& screen = m_parts.screen;
    if (screen.Input().InputMode() == CPlayInput::INPUT_DRAG) screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
    // Its death emptied the selection: the player's own unit is the one to
    // hold and show again, as at the match's start. A choice made while it
    // waited stays. It lives again when the world moves, later this turn.
    CSelectionSet& selection = m_parts.selection;
    CWorldObject* unit = Match().World().GetObjectById(objectId);
    if (unit && selection.selected.empty()) {
        selection.selected.assign(1, unit->id);
        selection.focus = unit->id;
    }
    screen.Input().RefreshHud();
    m_revivedThisTurn = true;
    JumpCamera(screen.CameraControl(), Match(), at);
    EndRevivalTip();
}

void CMatchPresenter::PresentLevelUp(int32_t objectId) {
    CWorldObject* unit = Match().World().GetObjectById(objectId);
    if (!unit) return;
    // Slot 6: the effect stands on the unit and follows it.
    if (g_pPlayResources->levelUpEffect)
        g_pEffectManager->AttachEffectsToUnit(unit, 6, g_pPlayResources->levelUpEffect, nullptr, nullptr);
    CPlayMainPanel* panel = m_parts.screen.Hud().MainPanel();
    if (panel && panel->SelectedIndex() == objectId) m_parts.screen.Input().RefreshHud();
}

int32_t CMatchPresenter::TeamScore(int team) const { return Match().Tally().teamScores[static_cast<size_t>(team & 1)]; }

void CMatchPresenter::SetTeamScore(int team, int32_t score) {
    Match().Tally().teamScores[static_cast<size_t>(team & 1)] = score;
}

bool CMatchPresenter::FirstKillDone() const { return Match().Tally().firstKill; }

// The day and night as the match keeps it, shown in the light: the ambient
// holds one set for a phase, then fades to the other in a second and a half.
// The top bar's bubbles count the minutes of the phase (AdvanceOverlays).
void CMatchPresenter::StartDayNight() {
    m_parts.dayNight.SetPhase(CMatchDayNight::kPeriod, Match().DayNight().Day() ? 1u : 0u);
}

void CMatchPresenter::PresentDayNight() {
    CDayNightAmbient& dayNight = m_parts.dayNight;
    const uint32_t day = Match().DayNight().Day() ? 1u : 0u;
    if (day == dayNight.towardsA) return;
    // The new phase starts in the colour of the one that ended and fades from there.
    dayNight.SetPhase(CMatchDayNight::kPeriod, dayNight.towardsA);
    dayNight.towardsA = day;
    dayNight.fading = 1;
}
