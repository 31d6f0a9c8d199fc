// How a match exchanges its command frames with the other machines of the
// match. The turn (CMatch::Tick) asks its link for what arrived before the
// due records run, and hands it what the turn filled once they have run.
// Three kinds: the game server's connection (CNetworkLink), machines of one
// process looped back to each other (CLoopbackLink, the harness), and a
// recording played back (CPlaybackLink).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMatch;

class IMatchLink {
public:
    virtual ~IMatchLink() = default;
    // Before the turn's records: the frames that arrived are queued for them.
    // 0 with the error report set when the link has failed.
    virtual int Receive(CMatch& match) = 0;
    // After the turn's records: the frames the turn filled go out (realDt:
    // the player's own time since the last turn). 0 with the error report set.
    virtual int Send(CMatch& match, float realDt) = 0;
};

// The relay between the machines of one process, as the game server relays
// between players: every frame posted before the turn ends reaches every
// machine, its sender too, in the next turn, in the order posted. A machine
// may tick more than once in a turn (a faster frame rate): it receives the
// turn's frames once.
class CLoopbackHub {
public:
    // The frames posted so far are delivered from now on.
    void EndTurn();
    void Post(const uint8_t* frame, size_t length) { m_posted.emplace_back(frame, frame + length); }
    const std::vector<std::vector<uint8_t>>& Delivered() const { return m_delivered; }
    // Turns ended so far.
    uint64_t Turn() const { return m_turn; }

private:
    std::vector<std::vector<uint8_t>> m_posted;
    std::vector<std::vector<uint8_t>> m_delivered;
    uint64_t m_turn = 0;
};

// One machine's end of the hub. A match that does not pack its records
// (local mode) runs its own queue and exchanges nothing.
class CLoopbackLink : public IMatchLink {
public:
    explicit CLoopbackLink(CLoopbackHub& hub) : m_hub(hub) {}
    int Receive(CMatch& match) override;
    int Send(CMatch& match, float realDt) override;

private:
    CLoopbackHub& m_hub;
    // The last turn whose frames this machine received.
    uint64_t m_received = 0;
};

// A recording played back: the command manager reads the recorded records
// as the match clock reaches their times, so nothing arrives over a link and
// nothing goes out; the player's own records (a chat line, a camera) run
// from the local queue.
class CPlaybackLink : public IMatchLink {
public:
    int Receive(CMatch&) override { return 1; }
    int Send(CMatch&, float) override { return 1; }
};
