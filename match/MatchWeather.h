// The map's weather as the match decides it (rain or snow): at the end of
// every period the machine with authority either switches the weather off
// or, while it is off, turns it on as one of two variants by chance. So that
// every machine sees the same weather, a change is not applied where it is
// decided: it goes out as a player-event record, and the state changes on
// every machine when the record runs. The play screen shows the state.
#pragma once

#include <cstdint>

class CGameCommandManager;
namespace platform {
class CCrtRandom;
}

class CMatchWeather {
public:
    static constexpr int32_t kVariantA = 0;
    static constexpr int32_t kVariantB = 1;
    static constexpr int32_t kOff = 2;
    // The player-event kind of a weather change; its value byte is the new state.
    static constexpr uint32_t kEventKind = 3;

    // Chances in percent (the map's ambient event); a period of 0, or no
    // chance at all, leaves the weather off for good.
    void Init(float chanceA, float chanceB, float period);
    // The draw at the end of each period, from the match's generator, sent as a record.
    void Draw(float dt, CGameCommandManager& commands, platform::CCrtRandom& random);
    // A change whose record ran.
    void SetState(int32_t newState) { m_state = newState; }

    bool Active() const { return m_period != 0; }
    int32_t State() const { return m_state; }

private:
    float m_chanceA = 0;
    float m_chanceB = 0;
    float m_period = 0;
    float m_timer = 0;
    int32_t m_state = kOff;
};
