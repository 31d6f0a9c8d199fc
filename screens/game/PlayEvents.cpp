// What the match's player and game events show: the end of the match, a
// player leaving, the view following a slot, the pause, the alerts, the
// guardians' arrival, the no-contest vote and the loading handshake. The
// match's rules changed the world; this file shows it.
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
#include "screens/game/PlayScreen.h"
#include "screens/game/TopBarPanel.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

// The no-contest question counts down from here; its text takes the seconds as a double.
constexpr double kVoteSeconds = 30.0;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlots; }

}  // namespace

const char* CPlayScreen::Nickname(int32_t slot) {
    return ValidSlot(slot) ? Match().Session().slots[static_cast<size_t>(slot)].GetNickname() : "";
}

void CPlayScreen::SetGameOver(int32_t team, int flag) {
    Match().SetGameOver(team, flag);
    m_gameOverTimer = 0;
}

void CPlayScreen::OnPlayerEvent(CGameCommand& r) { Dispatch(r); }

void CPlayScreen::OnMatchGameEvent(CGameCommand& r) { Dispatch(r); }

void CPlayScreen::PresentPlayerLeft(int32_t slot) {
    CWorldObjectManager& world = Match().World();
    const CWorldObject* hero = world.GetObjectById(slot);
    if (world.localSlot == slot || (hero && hero->owner == world.localSlot)) CleanSelection();
    if (Phase() == PHASE_WAITING) {
        // The leaver will never report ready: count them as ready here, on
        // this machine alone.
        Match().Commands().BuildGameEvent(10, 0, slot, 0);
    }
}

void CPlayScreen::PresentLoadingSync(int32_t a, int32_t b) {
    CWorldObjectManager& world = Match().World();
    if (a == 1) {
        // Every player has loaded: the match starts for everyone at once.
        if (Phase() == PHASE_WAITING) {
            m_waiting = false;
            if (IMessageBoxHost* box = MessageBox()) box->HideBox();
            SetPhase(PHASE_PLAY);
            SetMenuLeaveButtonsEnabled(true);
        }
        return;
    }
    const int32_t slot = b;
    if (!ValidSlot(slot)) return;
    m_ready[static_cast<size_t>(slot)] = 1;
    if (world.IsNetworkGame() && !world.host) return;
    for (int s = 0; s < kPlayerSlots; ++s)
        if (world.slotOccupied[s] && !world.slotGone[s] && !m_ready[static_cast<size_t>(s)]) return;
    if (!m_readySent) {
        m_readySent = true;
        Match().Commands().BuildGameEvent(10, 1, -1, 1);
    }
}

void CPlayScreen::PresentGuardians() {
    // The guardians' faces, gauges and levels fade in at the top as they come.
    if (m_topBar) m_topBar->guardianFadeIn = true;
    StopStreams();
    if (m_guardianMusic) m_guardianMusic->Play(true);
}

void CPlayScreen::PresentNoContestVote(int32_t a, int32_t b) {
    CWorldObjectManager& world = Match().World();
    // The no-contest vote.
    IMessageBoxHost* box = MessageBox();
    if (a == 0) {
        if (box) ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_BOX), 2, 0);
        m_voteState = 0;
        return;
    }
    if (!ValidSlot(b)) return;
    const size_t voter = static_cast<size_t>(b);
    if (a == 1) {
        if (m_voteState != 0 && m_voteState != -1) return;
        if (b == world.localSlot) {
            if (box) ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_THIS), 0, 0);
            m_voteState = 2;
        } else {
            if (box)
                ShowMessageBox(*box, FormatText(GetMessageText(MSG_GAMEPLAY_CANCEL_START_OTHER), Nickname(b), kVoteSeconds).c_str(), 2, 0);
            m_voteState = 1;
            m_voteElapsed = 0;
            m_voteTick = 0;
        }
        m_votes[voter] = 1;
        m_voteRequester = b;
        m_voteBox = true;
    } else if (a == 2) {
        if (m_voteState == -1) return;
        m_votes[voter] = 1;
        if (CountNoContestVotes()) {
            if (box) box->SetResult(-1);
        } else if (b == world.localSlot) {
            if (box) ShowMessageBox(*box, GetMessageText(MSG_GAMEPLAY_CANCEL_START_THIS), 0, 0);
            m_voteState = 2;
        }
    } else if (a == 3) {
        if (box) {
            box->HideBox();
            box->SetResult(-1);
        }
        m_voteState = -1;
        m_inputMode = 0;
        m_votes.fill(0);
        AddPlayChatLine(FormatText(GetMessageText(MSG_GAMEPLAY_CANCEL_NO), Nickname(b)));
        m_voteBox = false;
    }
}
