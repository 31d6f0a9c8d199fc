// The day and night as the match keeps it, shown in the light: the ambient
// holds one set for a phase, then fades to the other in a second and a half.
// The top bar's bubbles count the minutes of the phase (AdvanceOverlays).
#include "match/Match.h"
#include "screens/game/PlayScreen.h"

void CPlayScreen::StartDayNight() { m_dayNight.SetPhase(CMatchDayNight::kPeriod, Match().DayNight().Day() ? 1u : 0u); }

void CPlayScreen::PresentDayNight() {
    const uint32_t day = Match().DayNight().Day() ? 1u : 0u;
    if (day == m_dayNight.towardsA) return;
    // The new phase starts in the colour of the one that ended and fades from there.
    m_dayNight.SetPhase(CMatchDayNight::kPeriod, m_dayNight.towardsA);
    m_dayNight.towardsA = day;
    m_dayNight.fading = 1;
}
