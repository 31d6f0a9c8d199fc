#include "match/MatchLink.h"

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
    for (const std::vector<uint8_t>& frame : m_hub.Delivered()) commands.UnpackFrame(frame.data(), frame.size());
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
