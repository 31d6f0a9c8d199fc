// The match's day and night: a phase of six minutes by the player's own
// clock, day or night. At the end of a phase the machine with authority asks
// every machine to turn with a player-event record; the others wait for it,
// so that every machine (and a replay) turns on the same record, and units
// see by the same light everywhere. The play screen shows the hour.
#pragma once

#include <cstdint>

class CGameCommandManager;

class CMatchDayNight {
public:
    static constexpr float kPeriod = 360.0f;
    // The player-event kind of a turn; its value byte is 1 for the day.
    static constexpr uint32_t kEventKind = 11;

    // A new match: the first phase is a day, just begun.
    void Reset() { *this = CMatchDayNight{}; }
    // The clock by the player's own time; once at the end of a phase, where
    // this machine decides, the turn goes out as a record. The clock stops
    // there until the record turns the day.
    void Advance(float realDt, bool decides, CGameCommandManager& commands);
    // A turn whose record ran: the other half begins. The same half as now
    // changes nothing (the clock goes on).
    void Turn(bool day);

    bool Day() const { return m_day; }
    // Seconds into the present phase.
    float Elapsed() const { return m_elapsed; }

private:
    bool m_day = true;
    bool m_phaseOver = false;
    float m_elapsed = 0;
};
