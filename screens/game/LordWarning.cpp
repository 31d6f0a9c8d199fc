/*
 * Moves the guardian warning from waiting to shown, faded and done. Update plays the gong and
 * later the shake, and UpdateTopBar starts the top bar's warning and notices its end, so both must
 * run each frame to reach done.
 */
#include "screens/game/LordWarning.h"

#include "match/Match.h"
#include "screens/game/PlayResources.h"
#include "screens/game/TopBarPanel.h"
#include "ui/UiStatic.h"
#include "world/MapScenario.h"
#include "world/WorldObjectManager.h"

void CLordWarning::Update(CMatch& match, const platform::Vec3* viewCentre) {
    const float lordTime = match.Scenario().Lords().lordTime;
    // A lord time of zero or less leaves the warning waiting for good. With 600, the gong sounds
    // once the clock reaches 420.
    if (lordTime <= 0) return;
    if (m_state == kWaiting && lordTime - match.World().gameClock <= kLead) {
        g_pPlayResources->PlaySound(CPlayResources::SND_GONG);
        m_state = kShown;
    }
    if (m_state == kFaded) {
        // The state moves on even with no view centre, so that warning never shakes.
        if (viewCentre) match.Shakes().Add(*viewCentre, kShakeSeconds, kShakeRange, kShakeStrength);
        m_state = kDone;
    }
}

void CLordWarning::UpdateTopBar(CTopBarPanel& topBar) {
    // Starts the top bar only once: not while it is switching, and not after it is done.
    if (m_state == kShown && !topBar.warningSwitch && !topBar.warningDone) {
        topBar.warningSwitch = true;
        topBar.warningIndex = 0;
        if (CUiStatic* warning = topBar.warnings[0]) warning->ClearFlags(UI_HIDDEN);
    }
    if (topBar.warningDone && m_state == kShown) m_state = kFaded;
}
