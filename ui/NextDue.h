// The soonest moment something on screen changes by itself: a tooltip's hover
// delay runs out, a held scroll arrow repeats, a caret blinks, a keep-alive or
// a cool-down is due. Every timer that counts frame time tells it in the frame
// it counted (FrameDue(), the one record a frame fills), so a main loop whose
// screen holds still sleeps until that moment or the next input, and wakes
// for nothing in between.
#pragma once

#include <algorithm>
#include <cstdint>

class CNextDue {
public:
    static constexpr uint32_t kNothingDue = 0xFFFFFFFFu;

    // A new frame: nothing told yet.
    void Clear() { m_ms = kNothingDue; }
    // Something changes once `seconds` more of frame time have been counted;
    // none left (or less) means the next frame, at the display's pace. The
    // wait is a millisecond longer than the time left, so the frame after it
    // has counted past the timer's limit whether the timer fires above its
    // limit or at it.
    void InSeconds(float seconds) {
        if (!(seconds > 0.0f)) return InMs(0);
        const float ms = seconds * 1000.0f;
        InMs(ms >= static_cast<float>(kNothingDue - 1) ? kNothingDue - 1 : static_cast<uint32_t>(ms) + 1);
    }
    void InMs(uint32_t ms) { m_ms = std::min(m_ms, ms); }
    // Something that changes every frame it runs (a fade, a pulse).
    void EveryFrame() { InMs(0); }
    // Milliseconds until the soonest told change; kNothingDue when none.
    uint32_t Ms() const { return m_ms; }

private:
    uint32_t m_ms = kNothingDue;
};

// The process's one record: the main loop clears it as a frame begins and
// reads it when the frame is done. It is there whether or not a loop runs, so
// a control or a packet loop tested alone tells it as the client's do.
CNextDue& FrameDue();

inline void NoteDueIn(float seconds) { FrameDue().InSeconds(seconds); }
inline void NoteDueInMs(uint32_t ms) { FrameDue().InMs(ms); }
inline void NoteDueEveryFrame() { FrameDue().EveryFrame(); }
