#include "match/MatchDayNight.h"

#include "commands/GameCommandManager.h"

void CMatchDayNight::Advance(float realDt, bool decides, CGameCommandManager& commands) {
    if (m_phaseOver) return;
    m_elapsed += realDt;
    if (m_elapsed < kPeriod) return;
    m_phaseOver = true;
    if (decides) commands.BuildPlayerEvent(kEventKind, m_day ? 0u : 1u, 1);
}

void CMatchDayNight::Turn(bool day) {
    if (day == m_day) return;
    m_day = day;
    m_elapsed = 0;
    m_phaseOver = false;
}
