// The play screen's side of the records: the screen shows what each record's
// rule reports; the match's turn runs them.
#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "screens/game/PlayScreen.h"
#include "match/Match.h"
#include "world/WorldObjectManager.h"

int CPlayScreen::Dispatch(CGameCommand& r) {
    MatchEvents events;
    const int done = Match().RunRecord(r, events);
    PresentEvents(events);
    return done;
}

void CPlayScreen::PresentEvents(const MatchEvents& events) {
    for (const MatchEvent& e : events) Present(e);
}
