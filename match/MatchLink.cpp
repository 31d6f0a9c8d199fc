#include "match/MatchLink.h"

#include <algorithm>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "match/Match.h"
#include "world/WorldObjectManager.h"

void CLoopbackHub::EndTurn() {
    m_delivered.swap(m_posted);
    m_posted.clear();
    ++m_turn;
}

int CLoopbackLink::Receive(CMatch& match) {
    CGameCommandManager& commands = match.Commands();
    if (!commands.IsPacking() || m_received == m_hub.Turn()) return 1;
    m_received = m_hub.Turn();
    m_waiting.insert(m_waiting.end(), m_hub.Delivered().begin(), m_hub.Delivered().end());
    if (m_held) return 1;
    for (const std::vector<uint8_t>& frame : m_waiting) commands.UnpackFrame(frame.data(), frame.size());
    m_waiting.clear();
    return 1;
}

int CLoopbackLink::Send(CMatch& match, float) {
    CGameCommandManager& commands = match.Commands();
    if (!commands.IsPacking()) return 1;
    const CWorldObjectManager& world = match.World();
    for (int f = 0; f <= commands.CurrentFrameIndex() && f < CGameCommandManager::kFrames; ++f) {
        CommandFrame& frame = commands.Frame(f);
        if (frame.Empty()) continue;
        frame.Seal(static_cast<uint8_t>(world.localSlot), world.gameClock);
        m_hub.Post(frame.Data(), frame.Used());
    }
    commands.ResetFrames();
    return 1;
}

int CPlaybackLink::Receive(CMatch& match) {
    CGameCommandManager& commands = match.Commands();
    // What this machine made since the last turn goes unrun; from here to
    // the turn's end, what it makes goes nowhere.
    commands.FreeQueuedAfter(m_waiting);
    commands.DropBuilt(true);
    // While the replay's job writes or frees the recording, nothing reads it.
    if (match.RecordsHeld()) return 1;
    const std::vector<CGameCommand*>& recorded = commands.Recorded();
    const std::vector<float>& times = commands.RecordedTimes();
    const float clock = match.World().gameClock;
    for (; m_queued < recorded.size() && times[m_queued] <= clock; ++m_queued) {
        // A copy: the dispatcher frees what it ran, the recording keeps its own.
        const CGameCommand& from = *recorded[m_queued];
        CGameCommand* copy = commands.CreateCommand(from.Type());
        if (!copy) break;
        std::memcpy(copy->Bytes(), from.Bytes(), copy->Size());
        commands.QueueCommand(copy);
    }
    return 1;
}

int CPlaybackLink::Send(CMatch& match, float) {
    CGameCommandManager& commands = match.Commands();
    // Only recorded records were queued this turn: those left wait.
    m_waiting = std::min(commands.QueueSize(), m_queued);
    commands.DropBuilt(false);
    return 1;
}

bool CPlaybackLink::Finished(const CGameCommandManager& commands) const {
    return commands.ReplayLoaded() && Played() >= commands.Recorded().size();
}
