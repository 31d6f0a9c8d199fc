// The play screen's command dispatcher: every record that is due runs through
// the match's rule of its type, the screen shows what the rule reports, then
// the frames the frame filled go to the server.
#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "screens/game/PlayScreen.h"
#include "match/Match.h"
#include "world/WorldObjectManager.h"

int CPlayScreen::DispatchGameCommands(float realDt) {
    Match().RunDueRecords([this](const CGameCommand&, const MatchEvents& events, int) { PresentEvents(events); });
    return SendFrames(realDt);
}

int CPlayScreen::SendFrames(float realDt) {
    CGameCommandManager* commands = &Match().Commands();
    CWorldObjectManager* world = &Match().World();
    if (!world->IsNetworkGame() || Phase() == kPhaseErrorPopup) return 1;
    m_sendTimer += realDt;
    m_slotStateTimer += realDt;
    if (m_sendTimer <= kSendInterval) return 1;
    if (!commands->Frame(0).Empty() && m_slotStateTimer > kSlotStateInterval) {
        if (CGameCommand* r = commands->IsPacking()
                                  ? commands->PackCommand(GameCommandSize(CMD_PLAYER_SLOT_STATE), CMD_PLAYER_SLOT_STATE)
                                  : commands->CreateCommand(CMD_PLAYER_SLOT_STATE)) {
            r->SetU8(2, static_cast<uint32_t>(LocalSlot()));
            r->SetU8(3, ConnectionClass(m_ownLatency));
            if (!commands->IsPacking()) commands->QueueCommand(r);
        }
        m_slotStateTimer = 0;
    }
    CNetClient* net = Match().Session().net;
    bool sent = false;
    for (int f = 0; f <= commands->CurrentFrameIndex() && f < CGameCommandManager::kFrames; ++f) {
        CommandFrame& frame = commands->Frame(f);
        if (frame.Empty()) continue;
        frame.Seal(static_cast<uint8_t>(LocalSlot()), world->gameClock);
        if (!net || !net->SendPacket(PK_GAME_COMMANDS, frame.Data(), frame.Used())) {
            // The frames sent before this one must not go out a second time.
            if (sent) {
                for (int done = 0; done < f; ++done) commands->Frame(done).Reset();
            }
            if (!net) ErrorReport().SetError(10000, "%s", "The match has no game connection");
            return 0;
        }
        sent = true;
    }
    if (sent) {
        m_sendTimer = 0;
        commands->ResetFrames();
    }
    return 1;
}

int CPlayScreen::Dispatch(CGameCommand& r) {
    MatchEvents events;
    const int done = Match().RunRecord(r, events);
    PresentEvents(events);
    return done;
}

void CPlayScreen::PresentEvents(const MatchEvents& events) {
    for (const MatchEvent& e : events) Present(e);
}
