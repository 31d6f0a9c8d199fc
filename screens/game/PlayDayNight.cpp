// The day and night of a match. The ambient light holds one set for a phase
// of six minutes, then fades to the other in a second and a half; the top
// bar's bubbles count the minutes of the phase.
#include "commands/GameCommandManager.h"
#include "screens/game/PlayScreen.h"
#include "match/Match.h"
#include "world/BoundServices.h"
#include "world/WorldObjectManager.h"

void CPlayScreen::StartDayNight() {
    m_dayNight.SetPhase(kDayPeriod, m_day ? 1u : 0u);
    MirrorDay();
}

// The world sees by day or by night with the light.
void CPlayScreen::MirrorDay() {
    CWorldObjectManager& world = BoundWorld();
    const uint32_t day = m_day ? 1u : 0u;
    world.dayChanged = world.day != day ? 1u : 0u;
    world.day = day;
}

void CPlayScreen::AdvanceDayNight(float realDt, bool replay) {
    // Only the record turns the day, so that every machine turns on the same
    // frame: a machine without authority waits for it at the phase's end.
    if (m_dayNight.Update(realDt) != 0 && !replay) {
        const CWorldObjectManager& world = Match().World();
        if (!world.online || world.host) Match().Commands().BuildPlayerEvent(11, m_day ? 0 : 1, 1);
    }
    MirrorDay();
}

void CPlayScreen::TurnDay(bool day) {
    if (day == m_day) return;
    // The new phase starts in the colour of the one that ended and fades from there.
    const uint32_t endedSet = m_day ? 1u : 0u;
    m_day = day;
    m_dayNight.SetPhase(kDayPeriod, endedSet);
    m_dayNight.towardsA = m_day ? 1u : 0u;
    m_dayNight.fading = 1;
}
