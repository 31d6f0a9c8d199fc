// Ends the main loop's wait at rest from outside it: a stop signal's handler,
// the loader thread at its job's end. The loop sleeps without a timeout of
// its own while nothing is due, so whatever wants it awake says so here,
// whichever thread it runs on.
#pragma once

namespace platform {

class CWakeEvent {
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    // Readable from the first Wake until Clear; -1 when none could be made.
    int Fd() const { return m_fd; }
    // Safe in a signal handler and from any thread.
    void Wake() const;
    // Forgets the wake-ups told so far; the waiter does this before it looks
    // at what woke it, so none told after the look is lost.
    void Clear() const;

private:
    int m_fd = -1;
};

// The process's one: the stop signals and the loader thread wake it, the
// window's wait watches it.
CWakeEvent& LoopWake();

}  // namespace platform
