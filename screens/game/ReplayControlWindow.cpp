/*
 * Drives a replay's control bar: OnLayoutLoaded binds the layout's controls, fills the player list
 * and writes the first texts. Each frame ProcessInput rewrites the time and speed texts, then
 * watches the player list, and Render moves the progress gauge from the world clock. Button clicks
 * and view changes all go to the IReplayControlHost, which owns pause, speed, selection and
 * following. m_shownEntry records the list entry last acted on, so a new choice is noticed once.
 */
#include "screens/game/ReplayControlWindow.h"

#include <algorithm>
#include <cstdio>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "match/MatchLink.h"
#include "net/ClientSession.h"
#include "screens/game/HudInputMode.h"
#include "screens/game/SelectionSet.h"
#include "ui/UiButton.h"
#include "ui/UiComboBox.h"
#include "ui/UiGauge.h"
#include "ui/UiStatic.h"
#include "world/WorldObjectManager.h"

// Minutes appear only from 60 s on: 65 s gives the minute-and-second text with 1 and 5, while 45 s
// gives the seconds text with 45.
std::string FormatMatchTime(float seconds) {
    // Whole seconds of any clock value: one past what an int holds (or not a
    // number at all) shows as the largest, never as a wrapped count.
    constexpr float kLongest = 2147483520.0f;  // the largest float below 2^31
    const int32_t s = !(seconds > 0.0f) ? 0 : seconds >= kLongest ? 2147483520 : static_cast<int32_t>(seconds);
    if (s / 60 != 0) return FormatText(GetMessageText(MSG_TIME_MIN_SEC), s / 60, s % 60);
    return FormatText(GetMessageText(MSG_TIME_SEC), s);
}

// The total is formatted once here, because the match length does not change during playback.
CReplayControlWindow::CReplayControlWindow(CMatch& match, IReplayControlHost* play, float matchLength)
    : m_match(match), m_play(play), m_matchLength(matchLength), m_totalText(FormatMatchTime(matchLength)) {}

// Returns 0 as soon as any control is missing, leaving later members unbound. Buttons are bound as
// ID_BUTTON_TYPE_1 to _6, so button i+1 is the number OnLButtonClick switches on.
int CReplayControlWindow::OnLayoutLoaded() {
    for (int i = 0; i < kButtons; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "ID_BUTTON_TYPE_%d", i + 1);
        m_buttons[static_cast<size_t>(i)] = static_cast<CUiButton*>(Bind(name, UI_TYPE_BUTTON));
        if (!m_buttons[static_cast<size_t>(i)]) return 0;
    }
    m_time = static_cast<CUiStatic*>(Bind("ID_STATIC_TIME", UI_TYPE_STATIC));
    m_speed = static_cast<CUiStatic*>(Bind("ID_STATIC_SPEED", UI_TYPE_STATIC));
    m_gauge = static_cast<CUiGauge*>(Bind("ID_PROGRESS_PLAYGAUGE", UI_TYPE_GAUGE));
    m_players = static_cast<CUiComboBox*>(Bind("ID_COMBO_PLAYERLIST", UI_TYPE_COMBOBOX));
    m_main = static_cast<CUiStatic*>(Bind("ID_STATIC_MAIN", UI_TYPE_STATIC));
    if (!m_time || !m_speed || !m_gauge || !m_players || !m_main) return 0;
    FillPlayerList();
    RefreshTexts();
    return 1;
}

void CReplayControlWindow::FillPlayerList() {
    for (const CPlayerSlot& slot : m_match.Session().slots)
        if (slot.heroId != 0) m_players->AddItem(slot.nickname, UiColor(1, 1, 1, 1));
    const int32_t local = m_match.World().localSlot;
    // The local slot number is used as a list position when the list is that long; otherwise the
    // first entry is chosen. m_shownEntry starts equal to the selection, so this choice is not
    // taken as a player's pick.
    m_players->SelectItem(local >= 0 && static_cast<uint32_t>(local) < m_players->ItemCount() ? local : 0);
    m_shownEntry = m_players->Selected();
}

bool CReplayControlWindow::ReplayEnded() const {
    // Once the match is left, the replay-end job frees the recording on the
    // loader thread: the recording is not read from then on.
    if (m_play && m_play->Leaving()) return true;
    // Without a host the replay never counts as ended.
    return m_play && m_play->PlaybackLink().Finished(m_match.Commands());
}

// After the end both halves show the total, so the line reads total / total instead of a clock
// that may have stopped short.
void CReplayControlWindow::RefreshTexts() {
    if (ReplayEnded()) {
        m_timeLine = FormatText("%s / %s", m_totalText, m_totalText);
    } else {
        m_currentText = FormatMatchTime(m_match.World().gameClock);
        m_timeLine = FormatText("%s / %s", m_currentText, m_totalText);
    }
    m_speedText = FormatText(GetMessageText(MSG_REPLAY_GAMESPEED), m_play ? m_play->ReplaySpeed() : 1.0f);
    if (m_time) m_time->SetText(m_timeLine);
    if (m_speed) m_speed->SetText(m_speedText);
}

CUiObject* CReplayControlWindow::ProcessInput(float dt, CZEMDXInput& input) {
    RefreshTexts();
    CUiObject* took = CUiWindow::ProcessInput(dt, input);
    // A choice in the list makes the view follow that player.
    if (m_players && m_players->Selected() != m_shownEntry && m_play && m_play->InputMode() != HudInputMode::UI_ONLY) {
        m_shownEntry = m_players->Selected();
        SelectPlayer(m_shownEntry);
    }
    return took;
}

void CReplayControlWindow::Render() {
    // A match of no length has no progress to show.
    if (m_gauge && m_matchLength > 0.0f) {
        // For example, a clock of 30 in a match of 120 gives 25. A negative clock leaves the gauge
        // where it was.
        const float percent = m_match.World().gameClock / m_matchLength * 100.0f;
        if (percent >= 0.0f) {
            m_gauge->SetPercent(percent);
            m_gauge->UpdateBar();
        }
    }
    if (!HasFlags(UI_HIDDEN)) CUiWindow::Render();
}

void CReplayControlWindow::OnLButtonClick(CUiObject* control) {
    if (!m_play || !control || m_play->InputMode() == HudInputMode::UI_ONLY) return;
    int number = 0;
    for (int i = 0; i < kButtons; ++i)
        if (control == m_buttons[static_cast<size_t>(i)]) number = i + 1;
    const float speed = m_play->ReplaySpeed();
    switch (number) {
        case 1:
            m_play->SetPaused(!m_play->Paused());
            return;
        case 2:
            // Speed moves in steps of 0.5 and stops at the limits: 9.5 becomes 10, and at 10 the
            // button does nothing. Slower works the same way, so 1.0 becomes 0.5 and then stops.
            if (speed < kMaxSpeed) m_play->ChangeReplaySpeed(speed + kSpeedStep);
            return;
        case 3:
            if (speed > kMinSpeed) m_play->ChangeReplaySpeed(speed - kSpeedStep);
            return;
        case 4:
            m_play->RequestOptions();
            return;
        case 5:
            m_play->CloseApplication();
            return;
        case 6:
            m_play->RequestMenu();
            return;
        default:
            return;
    }
}

void CReplayControlWindow::SelectPlayer(int32_t position) {
    const char* name = m_players ? m_players->List().GetItemText(position) : nullptr;
    if (!name || !m_play) return;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        // The entry's text is matched against the session nicknames, and the first slot with that
        // name is taken. If no slot matches, nothing changes and m_followed keeps the previous
        // name.
        if (m_match.Session().slots[static_cast<size_t>(slot)].nickname != name) continue;
        CSelectionSet& selection = m_play->Selection();
        selection.ClearList(selection.selected);
        selection.selected.push_back(slot);
        selection.focus = slot;
        m_play->RefreshHud();
        m_play->SetFollowSelected(true);
        m_followed = name;
        return;
    }
}

void CReplayControlWindow::StepPlayer(int direction) {
    if (!m_players) return;
    const int32_t count = static_cast<int32_t>(m_players->ItemCount());
    if (count == 0) return;
    const int32_t current = m_players->Selected();
    // With no selection the first entry is taken whatever the direction. With three entries,
    // stepping forward from 2 gives 0 and stepping back from 0 gives 2.
    int32_t next = current < 0 ? 0 : current + direction;
    if (next < 0) next = count - 1;
    if (next >= count) next = 0;
    m_players->SelectItem(next);
    m_shownEntry = next;
    SelectPlayer(next);
}
