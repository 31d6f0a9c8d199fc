// The vote to end a match without a result. A player asks; every other
// player is asked in the message box and has half a minute to answer; once
// every player still in the match has agreed, the match ends with no
// contest. Each answer goes out as a game-event record, so every machine
// counts the same votes; this object keeps the count and the local
// player's side of the box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "commands/PlayerSlots.h"

class CMatch;
class CWorldObjectManager;
class IMessageBoxHost;

class CNoContestVote {
public:
    static constexpr int kSeconds = 30;
    enum : int {
        kNone = -1,
        // The local player is asked whether to ask the others.
        kOffered = 0,
        // Another player asked: the local player answers.
        kAnswering = 1,
        // The local player agreed and waits for the others.
        kWaiting = 2,
    };

    int State() const { return m_state; }
    bool Running() const { return m_state != kNone; }
    void Offer() { m_state = kOffered; }
    // A player asked, and agreed by asking.
    void Begin(int32_t requester, bool local);
    void Agree(int32_t slot) { m_votes[static_cast<size_t>(slot)] = 1; }
    void Wait() { m_state = kWaiting; }
    bool Agreed(int32_t slot) const { return m_votes[static_cast<size_t>(slot)] != 0; }
    // Every player still in the match has agreed.
    bool AgreedByAll(const CWorldObjectManager& world) const;
    void End() { m_state = kNone; }
    // A refusal ends the vote and clears every mark.
    void Refuse();

    // One frame of the local player's answer in the box: the answer goes
    // out as a record, and the question repeats each second with the time
    // left. True when the local player has just asked the others.
    bool Answer(float gameDt, CMatch& match, IMessageBoxHost& box);

private:
    std::array<uint8_t, kPlayerSlots> m_votes{};
    int m_state = kNone;
    int32_t m_requester = -1;
    float m_elapsed = 0;
    float m_tick = 0;
};
