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

class CGameCommandManager;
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
    // A machine that lags: while held, the frames that reach it wait, and
    // the turn after the hold ends runs them all at once, as a client runs
    // the burst that comes after a stall of its connection.
    void Hold(bool held) { m_held = held; }

private:
    CLoopbackHub& m_hub;
    // The last turn whose frames this machine received.
    uint64_t m_received = 0;
    bool m_held = false;
    std::vector<std::vector<uint8_t>> m_waiting;
};

// A recording played back (the replay the command manager read): as the
// match clock reaches the times of the recorded records, the link queues
// copies of them in recorded order, as the network link queues the records
// of a frame that came. A record whose unit cannot take it yet goes back to
// the front of the queue and waits there, so no record recorded after it
// overtakes it. Nothing goes out, and nothing this machine makes while it
// plays back runs (its rules' answers to the recorded records, its units'
// cues, its player's lines): the recording holds what the match made when it
// ran, and running it again would run it twice. The match records nothing
// while it plays back (CMatch::BeginSession). One link per playback.
class CPlaybackLink : public IMatchLink {
public:
    int Receive(CMatch& match) override;
    int Send(CMatch& match, float realDt) override;
    // The recorded records that have run: queued, and not waiting.
    size_t Played() const { return m_queued - m_waiting; }
    // Whether a loaded replay has run to its last record.
    bool Finished(const CGameCommandManager& commands) const;

private:
    // Recorded records queued so far, from the first.
    size_t m_queued = 0;
    // Of them, still queued when the last turn ended: they stand at the
    // front of the queue.
    size_t m_waiting = 0;
};
