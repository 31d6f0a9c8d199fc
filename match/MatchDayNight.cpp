/*
 * Counts real seconds through a phase, stops at its end, and starts again only when a turn to the
 * other half arrives.
 */
#include "match/MatchDayNight.h"

#include "commands/GameCommandManager.h"

void CMatchDayNight::Advance(float realDt, bool decides, CGameCommandManager& commands) {
    if (m_phaseOver) return;
    m_elapsed += realDt;
    if (m_elapsed < kPeriod) return;
    m_phaseOver = true;
    // The slot byte carries the half to turn to: ending a day sends 0, which turns night.
    if (decides) commands.Build(PlayerEventView{.kind = kEventKind, .slot = static_cast<uint8_t>(m_day ? 0 : 1)}, 1);
}

void CMatchDayNight::Turn(bool day) {
    if (day == m_day) return;
    m_day = day;
    m_elapsed = 0;
    m_phaseOver = false;
}
