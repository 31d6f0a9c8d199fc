/*
 * Keeps one agreement mark per player slot for the vote and drives the local player's message box.
 * Begin sets the state from who asked and marks the asker as agreed. AgreedByAll compares the
 * marks with the players still present, and Refuse clears everything. Answer runs each frame and
 * turns the box's result into vote records built through the match's command manager.
 */
#include "screens/game/NoContestVote.h"

#include <cmath>
#include <string>

#include "commands/GameCommandManager.h"
#include "commands/RecordViews.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "world/WorldObjectManager.h"

namespace {
// The game event of the vote, and what its first value says.
constexpr uint8_t kVoteEvent = 9;
constexpr int32_t kAsked = 1, kAgreed = 2, kRefused = 3;
}  // namespace

void CNoContestVote::Begin(int32_t requester, bool local) {
    // A local request goes straight to waiting; a remote one also restarts the thirty-second
    // answer clock and the one-second repeat.
    m_state = local ? kWaiting : kAnswering;
    if (!local) {
        m_elapsed = 0;
        m_tick = 0;
    }
    Agree(requester);
    m_requester = requester;
}

// Counts marked slots against slots that are occupied and not gone; a lone present player who
// asked already gives 1 >= 1.
bool CNoContestVote::AgreedByAll(const CWorldObjectManager& world) const {
    int agreed = 0, present = 0;
    for (int s = 0; s < kPlayerSlots; ++s) {
        agreed += m_votes[static_cast<size_t>(s)] == 1;
        present += world.slotOccupied[s] && !world.slotGone[s];
    }
    return agreed >= present;
}

void CNoContestVote::Refuse() {
    m_state = kNone;
    m_votes.fill(0);
}

bool CNoContestVote::Answer(float gameDt, CMatch& match, IMessageBoxHost& box) {
    CGameCommandManager& commands = match.Commands();
    const int32_t local = match.World().localSlot;
    // In both active states the result is reset to -1 once read, so an answer is acted on once; 1
    // is yes and 0 is no.
    const int result = box.Result();
    bool asked = false;
    if (m_state == kOffered) {
        if (result == 1) {
            commands.Build(GameEventView{.kind = kVoteEvent, .value1 = kAsked, .value2 = local}, 1);
            asked = true;
            box.HideBox();
        } else if (result == 0) {
            m_state = kNone;
            box.HideBox();
        }
        box.SetResult(-1);
    } else if (m_state == kAnswering) {
        m_elapsed += gameDt;
        m_tick += gameDt;
        // The box text is rewritten once a second of game time has gathered; at m_elapsed 12.4 it
        // shows trunc(30 - 12.4) = 17.
        if (m_tick >= 1.0f) {
            m_tick = 0;
            const char* nick = m_requester >= 0 && m_requester < kPlayerSlots
                                   ? match.Session().slots[static_cast<size_t>(m_requester)].GetNickname()
                                   : "";
            // Whole seconds, as the double the question's text takes from its first showing on.
            const std::string text = FormatText(GetMessageText(MSG_GAMEPLAY_CANCEL_START_OTHER), nick,
                                                std::trunc(kSeconds - static_cast<double>(m_elapsed)));
            ShowMessageBox(box, text.c_str(), 2, 1);
        }
        // Running out of time counts as a refusal sent for the local slot; a yes sends an
        // agreement and leaves the state as it is.
        if (m_elapsed >= kSeconds || result == 0) {
            commands.Build(GameEventView{.kind = kVoteEvent, .value1 = kRefused, .value2 = local}, 1);
            m_state = kNone;
            m_elapsed = 0;
            box.HideBox();
        } else if (result == 1) {
            commands.Build(GameEventView{.kind = kVoteEvent, .value1 = kAgreed, .value2 = local}, 1);
            box.HideBox();
        }
        box.SetResult(-1);
    }
    return asked;
}
