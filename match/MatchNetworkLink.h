// The link of a match played through the game server: the play screen's poll
// reads the connection (which carries the room's other messages too) and
// hands each command frame over as it comes; the frames a turn filled go out
// every fifth of a second, with this machine's connection class once a
// second. A frame far behind the own clock counts against its sender: when
// more than half of the players lag that far, the match ends with an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "match/MatchLink.h"

class CNetworkLink : public IMatchLink {
public:
    static constexpr int kSlots = 12;
    static constexpr float kSendInterval = 0.2f;
    static constexpr float kSlotStateInterval = 1.0f;
    // A frame this far behind the own clock counts against its sender.
    static constexpr float kLagSeconds = 120.0f;
    static constexpr int32_t kLagLimit = 5;

    // One frame the poll read, checked whole before any of it runs: its
    // records are queued for the next turn. 0 with the error report set when
    // it is no frame or too many players lag.
    int Accept(CMatch& match, const uint8_t* frame, size_t length);
    // A player who left lags no more.
    void ForgetLag(int slot);
    // The frames were queued as the poll read them.
    int Receive(CMatch&) override { return 1; }
    int Send(CMatch& match, float realDt) override;
    // Nothing more goes out (the match has failed and is being left).
    void Stop() { m_stopped = true; }

    int32_t OwnLatency() const { return m_ownLatency; }
    // Connection class of a latency: 0 below 250 ms, 1 below 500 ms, else 2.
    static uint8_t ConnectionClass(int32_t latencyMs);

private:
    int32_t m_ownLatency = 0;
    std::array<int32_t, kSlots> m_lagCounters{};
    float m_sendTimer = 0;
    float m_slotStateTimer = 0;
    bool m_stopped = false;
};
