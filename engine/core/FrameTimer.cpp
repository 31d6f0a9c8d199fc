/*
 * Turns clock readings into scaled frame seconds that feed an optional running total and a
 * count-down, and counts frames per sampled second from readings the caller passes in.
 */
#include "engine/core/FrameTimer.h"

#include "platform/Clock.h"

void CFrameTimer::Update() {
    uint32_t now = platform::TimeGetTime();
    if (!m_started) {
        m_started = true;
        m_lastTime = now;
        m_dt = 0.0f;
        return;
    }
    uint32_t elapsedMs = now - m_lastTime;  // unsigned: right across the wrap
    // 33 ms at speed scale 2 gives dt 0.066 s; a paused timer gives dt 0, but m_lastTime still
    // advances below, so resuming adds no jump.
    m_dt = m_paused ? 0.0f : static_cast<float>(elapsedMs) * m_speedScale * 0.001f;
    if (m_totalEnabled) m_total += m_dt;
    if (m_countdownOn && !m_countdownDone) {
        m_countdownElapsed += m_dt;
        if (m_countdownElapsed >= m_countdownLimit) m_countdownDone = true;
    }
    m_lastTime = now;
}

void CFrameTimer::StartCountdown(float limit) {
    m_countdownLimit = limit;
    m_countdownElapsed = 0.0f;
    m_countdownOn = true;
    m_countdownDone = false;
}

void CFpsCounter::Tick(uint32_t now) {
    ++m_frames;
    uint32_t elapsedMs = now - m_lastSample;
    // The sample is taken only strictly past a second: 61 frames in 1016 ms give about 60.04.
    if (elapsedMs > 1000u) {
        m_fps = static_cast<float>(m_frames) / (static_cast<float>(elapsedMs) * 0.001f);
        m_frames = 0;
        m_lastSample = now;
    }
}
