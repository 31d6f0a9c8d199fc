/*
 * Wires the match menu's seven buttons to the play screen host and to the match's command manager.
 * OnLayoutLoaded hides and places the window, finds the buttons by hashed name and disables what
 * the match does not allow. ProcessInput runs each frame: it advances the pause clock and enables
 * the pause pair only once the clock has rested. A click cancels the host's input mode and then
 * goes to the host or to Pause and NoContest, which emit game event records. TakeCloseRequest
 * hands the close flag to the play screen once.
 */
#include "screens/game/GameMenuWindow.h"

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "match/Match.h"
#include "screens/game/HudInputMode.h"
#include "ui/Screen.h"
#include "ui/UiButton.h"
#include "world/WorldObjectManager.h"

namespace {

// The order must match ButtonIndex, because m_buttons[i] is bound from kButtonNames[i].
constexpr const char* kButtonNames[CGameMenuWindow::kButtons] = {
    "ID_BUTTON_GAMECONFIG", "ID_BUTTON_KEYS", "ID_BUTTON_PAUSE",  "ID_BUTTON_PAUSE_CANCEL",
    "ID_BUTTON_NOCONTEST",  "ID_BUTTON_QUIT", "ID_BUTTON_RETURN",
};

// No contest is a vote of the players of an online match; matches of the
// special rule end by their own means.
bool NoContestAllowed(const CWorldObjectManager& world) { return world.IsNetworkGame() && world.matchKind != 1; }

}  // namespace

void EnableControl(CUiObject* control, bool enable) {
    if (control) control->SetEnabled(enable ? 1 : 0);
}

int CGameMenuWindow::OnLayoutLoaded() {
    AddFlags(UI_HIDDEN);
    SetPosition(kLeft, kTop);
    for (int i = 0; i < kButtons; ++i) {
        CUiObject* control = FindChild(NameHash(kButtonNames[i]));
        // A name that is not found, or is not a button, leaves a null entry, which EnableControl
        // ignores.
        m_buttons[i] = control && control->TypeId() == UI_TYPE_BUTTON ? static_cast<CUiButton*>(control) : nullptr;
    }
    // The pause pair is synced before the match checks, so the replay disabling below overrides
    // any enable that the sync does.
    SyncPauseButtons();
    m_closeRequest = 0;
    const CWorldObjectManager& world = m_match.World();
    if (!NoContestAllowed(world)) EnableControl(m_buttons[BUTTON_NOCONTEST], false);
    if (world.gameMode == GameMode::Replay) {
        EnableControl(m_buttons[BUTTON_PAUSE], false);
        EnableControl(m_buttons[BUTTON_PAUSE_CANCEL], false);
    }
    return 1;
}

CUiObject* CGameMenuWindow::ProcessInput(float dt, CZEMDXInput& input) {
    m_pauseClock += dt;
    // Without a host, no pauses are left.
    const int left = m_play ? m_play->PausesLeft() : 0;
    const bool rested = m_pauseClock >= kPauseRest;
    // Pause needs the rest and at least one pause left; cancel needs only the rest. These states
    // are set again every frame.
    EnableControl(m_buttons[BUTTON_PAUSE], rested && left > 0);
    EnableControl(m_buttons[BUTTON_PAUSE_CANCEL], rested && left >= 0);
    return CUiWindow::ProcessInput(dt, input);
}

void CGameMenuWindow::SyncPauseButtons() {
    // While paused, only cancel is visible; pause is enabled though hidden, so it works as soon as
    // it is shown again.
    if (m_play && m_play->Paused()) {
        SetShown(m_buttons[BUTTON_PAUSE], false);
        EnableControl(m_buttons[BUTTON_PAUSE], true);
        SetShown(m_buttons[BUTTON_PAUSE_CANCEL], true);
        return;
    }
    SetShown(m_buttons[BUTTON_PAUSE_CANCEL], false);
    SetShown(m_buttons[BUTTON_PAUSE], true);
    // With no pauses left, pause stays visible but disabled.
    if (!m_play || m_play->PausesLeft() < 1) EnableControl(m_buttons[BUTTON_PAUSE], false);
}

int CGameMenuWindow::TakeCloseRequest() {
    // Reads and clears the flag, so a second call answers 0.
    const int request = m_closeRequest ? 1 : 0;
    m_closeRequest = 0;
    return request;
}

void CGameMenuWindow::OnLButtonClick(CUiObject* control) {
    // Without a host, or in UI-only mode, every click is ignored.
    if (!m_play || !control || m_play->InputMode() == HudInputMode::UI_ONLY) return;
    int index = 0;
    while (index < kButtons && control != m_buttons[index]) ++index;
    // Controls that are not menu buttons return before the host's input mode is cancelled.
    if (index == kButtons) return;
    // A held item or a half-made combination ends with any menu action.
    m_play->CancelInputMode();
    switch (index) {
        case BUTTON_GAMECONFIG:
            m_play->RequestOptions();
            return;
        case BUTTON_KEYS:
            m_play->RequestHelp();
            return;
        case BUTTON_PAUSE:
        case BUTTON_PAUSE_CANCEL:
            Pause();
            return;
        case BUTTON_NOCONTEST:
            NoContest();
            return;
        case BUTTON_QUIT: {
            // The play screen asks whether to leave; where it does not
            // answer, the application closes as for its window's close box.
            if (m_play->AskToLeave()) return;
            m_play->CloseApplication();
            return;
        }
        // Only BUTTON_RETURN reaches this branch, and it asks for the menu to close.
        default:
            m_closeRequest = 1;
            return;
    }
}

void CGameMenuWindow::Pause() {
    const CWorldObjectManager& world = m_match.World();
    // Pausing is refused from the error-popup phase on, in a replay, and within kPauseRest (1 s)
    // of the last pause action. The initial clock of 2 s lets the first pause through.
    if (m_play->Phase() >= CScreen::kPhaseErrorPopup || world.gameMode == GameMode::Replay ||
        m_pauseClock <= kPauseRest)
        return;
    CGameCommandManager& commands = m_match.Commands();
    // The state before the click decides the action: when paused, the record asks to resume
    // (value2 1) and costs nothing; otherwise it pauses (value2 0) and uses up one pause.
    const bool resume = m_play->Paused();
    commands.Build(GameEventView{.kind = 7, .value1 = world.localSlot, .value2 = resume ? 1 : 0}, 1);
    if (!resume) m_play->SetPausesLeft(m_play->PausesLeft() - 1);
    // The pair swaps at once, before the record has run on every machine; SyncPauseButtons can
    // restore the pair from the host's real state.
    SetShown(m_buttons[BUTTON_PAUSE], resume);
    SetShown(m_buttons[BUTTON_PAUSE_CANCEL], !resume);
    m_closeRequest = 1;
    // Resetting the clock makes ProcessInput disable both buttons for the next second.
    m_pauseClock = 0;
}

void CGameMenuWindow::NoContest() {
    const CWorldObjectManager& world = m_match.World();
    // The same limits are checked here as well as at layout time, because the phase can change
    // after the menu was loaded.
    if (m_play->Phase() >= CScreen::kPhaseErrorPopup || !NoContestAllowed(world)) return;
    // Asks this player first; the vote starts when the player confirms.
    m_match.Commands().Build(GameEventView{.kind = 9, .value2 = world.localSlot}, 0);
}
