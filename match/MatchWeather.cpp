/*
 * Times the weather draw and sends its result as a player-event record; m_state is changed only by
 * SetState, when that record runs.
 */
#include "match/MatchWeather.h"

#include "commands/GameCommandManager.h"
#include "engine/core/Random.h"

void CMatchWeather::Init(float chanceA, float chanceB, float period) {
    m_chanceA = chanceA;
    m_chanceB = chanceB;
    m_period = period == 0 || (chanceA == 0 && chanceB == 0) ? 0 : period;
    m_timer = 0;
    m_state = kOff;
}

void CMatchWeather::Draw(float dt, CGameCommandManager& commands, platform::CCrtRandom& random) {
    if (m_period == 0) return;
    m_timer += dt;
    // The timer must pass the period strictly, and it restarts at 0, so any surplus seconds are
    // dropped.
    if (!(m_timer > m_period)) return;
    m_timer = 0;
    // While the weather is on, every period's end sends kOff; while it is off and both rolls fail,
    // nothing is sent.
    int32_t next = kOff;
    if (m_state == kOff) {
        if (RollPercent(random, m_chanceA))
            next = kVariantA;
        else if (RollPercent(random, m_chanceB))
            next = kVariantB;
        else
            return;
    }
    commands.Build(PlayerEventView{.kind = kEventKind, .slot = static_cast<uint8_t>(next)}, 1);
}
