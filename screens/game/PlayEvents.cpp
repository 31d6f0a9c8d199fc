// What the match's player and game events show: a player leaving, the map
// alerts, the guardians' arrival, the no-contest vote and the loading
// handshake. The match's rules changed the world; this file shows it.
#include <algorithm>
#include <cstdint>

#include "commands/GameCommandManager.h"
#include "commands/PlayerSlots.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/sound/ZEMSound.h"
#include "match/Match.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "screens/game/MatchPresenter.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/SelectionSet.h"
#include "screens/game/TopBarPanel.h"
#include "world/SightGrid.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

// The no-contest question counts down from here; its text takes the seconds as a double.
constexpr double kVoteSeconds = CNoContestVote::kSeconds;

// Slots run from 0 up to but not including kPlayerSlots; negative or larger values read no slot
// data.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlots; }

// Whether the local side sees the point now; without fog everything is seen.
bool PointSeen(const CWorldObjectManager& world, const platform::Vec3& point) {
    // With fog of war off, or with no sight grid, every point counts as seen.
    if (!world.fogOfWar || !world.sightGrid) return true;
    // A cell value of at least 1 counts as seen by the local side.
    return world.sightGrid->GetCell(point, -1) >= 1;
}

}  // namespace

// An out-of-range slot returns an empty name without touching the session's slot array.
const char* CMatchPresenter::Nickname(int32_t slot) {
    return ValidSlot(slot) ? Match().Session().slots[static_cast<size_t>(slot)].GetNickname() : "";
}

void CMatchPresenter::OnPlayerEvent(CGameCommand& r) { Dispatch(r); }

void CMatchPresenter::OnMatchGameEvent(CGameCommand& r) { Dispatch(r); }

void CMatchPresenter::PresentPlayerLeft(int32_t slot) {
    CWorldObjectManager& world = Match().World();
    const CWorldObject* hero = world.GetObjectById(slot);
    // The selection is pruned when the leaver is the local player or when the object whose id
    // equals the slot belongs to the local player.
    if (world.localSlot == slot || (hero && hero->owner == world.localSlot)) m_parts.selection.Prune();
    if (m_parts.screen.Phase() == CPlayScreen::PHASE_WAITING) {
        // The leaver will never report ready: count them as ready here, on
        // this machine alone.
        Match().Commands().Build(GameEventView{.kind = 10, .value2 = slot}, 0);
    }
}

// When a is 1, every player has loaded; any other a means slot b reports ready.
void CMatchPresenter::PresentLoadingSync(int32_t a, int32_t b) {
    CPlayScreen& screen = m_parts.screen;
    CWorldObjectManager& world = Match().World();
    if (a == 1) {
        // Every player has loaded: the match starts for everyone at once.
        screen.EndWaiting();
        return;
    }
    const int32_t slot = b;
    if (!ValidSlot(slot)) return;
    m_ready[static_cast<size_t>(slot)] = 1;
    // In a network game only the host checks for the full set; other clients just mark the slot
    // ready.
    if (world.IsNetworkGame() && !world.host) return;
    // Only occupied slots that have not left must be ready: with slots 0 and 2 occupied and slot 2
    // gone, slot 0's report alone completes the set.
    for (int s = 0; s < kPlayerSlots; ++s)
        if (world.slotOccupied[s] && !world.slotGone[s] && !m_ready[static_cast<size_t>(s)]) return;
    // m_readySent keeps later reports, such as a leaver counted as ready, from building the
    // all-ready record a second time.
    if (!m_readySent) {
        m_readySent = true;
        Match().Commands().Build(GameEventView{.kind = 10, .value1 = 1, .value2 = -1}, 1);
    }
}

void CMatchPresenter::PresentGuardians() {
    CPlayScreen& screen = m_parts.screen;
    // The guardians' faces, gauges and levels fade in at the top as they come.
    if (CTopBarPanel* topBar = screen.Hud().TopBar()) topBar->guardianFadeIn = true;
    screen.Music().StartGuardianTheme();
}

// a selects the step: 0 offers the vote, 1 starts it for slot b, 2 records b's agreement, 3
// records b's refusal.
void CMatchPresenter::PresentNoContestVote(int32_t a, int32_t b) {
    CPlayScreen& screen = m_parts.screen;
    CNoContestVote& vote = screen.Vote();
    CWorldObjectManager& world = Match().World();
    IMessageBoxHost* box = screen.MessageBox();
    if (a == 0) {
        if (box) ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_BOX), 2, 0);
        vote.Offer();
        return;
    }
    if (!ValidSlot(b)) return;
    if (a == 1) {
        // A start is ignored while a vote is already running, unless that vote is still in the
        // offered state.
        if (vote.State() != CNoContestVote::kOffered && vote.Running()) return;
        const bool local = b == world.localSlot;
        if (box) {
            if (local)
                ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_THIS), 0, 0);
            else
                ShowMessageBox(*box, FormatText(GetMessageText(MSG_GAMEPLAY_CANCEL_START_OTHER), Nickname(b), kVoteSeconds).c_str(), 2, 0);
        }
        vote.Begin(b, local);
        m_voteBox = true;
    } else if (a == 2) {
        if (!vote.Running()) return;
        vote.Agree(b);
        // When CountNoContestVotes returns nonzero, the open box gets the result -1; otherwise an
        // agreeing local player is shown the waiting text and the vote waits.
        if (screen.CountNoContestVotes()) {
            if (box) box->SetResult(-1);
        } else if (b == world.localSlot) {
            if (box) ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_THIS), 0, 0);
            vote.Wait();
        }
    } else if (a == 3) {
        // A refusal hides the box, returns input to normal and posts a chat line naming the player
        // who refused.
        if (box) {
            box->HideBox();
            box->SetResult(-1);
        }
        vote.Refuse();
        screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
        AddPlayChatLine(FormatText(GetMessageText(MSG_GAMEPLAY_CANCEL_NO), Nickname(b)));
        m_voteBox = false;
    }
}

void CMatchPresenter::PresentMapAlert(int32_t unitId, const platform::Vec3& point, int32_t kind) {
    CWorldObjectManager* world = &Match().World();
    CWorldObject* unit = world->GetObjectById(unitId);
    if (!unit) return;
    const bool ownTeam = unit->team == world->localTeam;
    const bool seen = PointSeen(*world, point);
    float color[4] = {1, 0, 0, 1};
    bool sound = false;
    // Kind 0 shows an enemy unit at a seen point in red; kind 1 shows an own-team unit in red even
    // where the point is unseen and plays the alarm; kind 2 shows an own-team unit at a seen point
    // in yellow.
    switch (kind) {
        case 0:
            if (ownTeam || !seen) return;
            break;
        case 1:
            if (!ownTeam) return;
            sound = true;
            break;
        case 2:
            if (!ownTeam || !seen) return;
            color[1] = 1;
            break;
        default:
            return;
    }
    int32_t x = 0, y = 0;
    // The marker is placed at the minimap's screen position for the point's x and z.
    CMiniMap(Match().Map().minimapRect()).MapToScreen(point.x, point.z, &x, &y);
    m_parts.screen.Input().AddMapAlertMarker(static_cast<float>(x), static_cast<float>(y), color[0], color[1], color[2],
                                             color[3]);
    if (sound) g_pPlayResources->PlaySound(CPlayResources::SND_MAP_ALARM);
}
