// The link of a match played through the game server. The play screen's poll
// reads the connection (which carries the room's other messages too) and
// hands the match's own messages over as they come: the command frames, a
// player leaving and the host slot. Each is checked whole as it comes and
// kept; the turn's Receive applies them in the order they came. The frames a
// turn filled go out every fifth of a second, with this machine's connection
// class once a second. A frame far behind the own clock counts against its
// sender as it comes: when more than half of the players lag that far, the
// match ends with an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "commands/PlayerSlots.h"
#include "match/MatchLink.h"

class CNetworkLink : public IMatchLink {
public:
    static constexpr float kSendInterval = 0.2f;
    static constexpr float kSlotStateInterval = 1.0f;
    // A frame this far behind the own clock counts against its sender.
    static constexpr float kLagSeconds = 120.0f;
    static constexpr int32_t kLagLimit = 5;

    // Whether a message of this id is the link's: a command frame, a player
    // leaving or the host slot.
    static bool Carries(uint16_t id);
    // One message of the link's the poll read, checked whole and kept for
    // the turn. 0 with the error report set (nothing kept) when it is no
    // frame, or a player-out or host-slot message without its slot, or when
    // too many players lag; a slot past the last is passed over.
    int Take(const CMatch& match, uint16_t id, const uint8_t* payload, size_t length);
    // What was taken, in the order it came: a frame's records queued for
    // the turn's records, a player who left marked gone with the player
    // event that tells the match, the host slot set.
    int Receive(CMatch& match) override;
    int Send(CMatch& match, float realDt) override;
    // Nothing more goes out (the match has failed and is being left).
    void Stop() { m_stopped = true; }

    int32_t OwnLatency() const { return m_ownLatency; }
    // The slot the server last named the host's; -1 before it did.
    int32_t HostSlot() const { return m_hostSlot; }
    // Connection class of a latency: 0 below 250 ms, 1 below 500 ms, else 2.
    static uint8_t ConnectionClass(int32_t latencyMs);

private:
    struct Message {
        uint16_t id = 0;
        std::vector<uint8_t> bytes;
    };

    // A frame's head as it comes: its sender's lag, or the own latency.
    int CountLag(const CMatch& match, const uint8_t* frame, size_t length);

    std::vector<Message> m_taken;
    // Players whose leaving was taken but not yet received: they count as
    // gone for the lag of the frames behind it.
    std::array<bool, kPlayerSlots> m_leaving{};
    int32_t m_hostSlot = -1;
    int32_t m_ownLatency = 0;
    std::array<int32_t, kPlayerSlots> m_lagCounters{};
    float m_sendTimer = 0;
    float m_slotStateTimer = 0;
    bool m_stopped = false;
};
