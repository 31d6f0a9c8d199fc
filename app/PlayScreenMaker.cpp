// The play screen's maker, installed at start-up.
#include "app/PlayScreenMaker.h"

#include "app/GameApp.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"

CScreen* NewLoadingScreen(IScreenHost& host) { return new CLoadingScreen(host, g_pGameApp->Match()); }

CScreen* NewPlayScreen(IScreenHost& host) {
    CMatch& match = g_pGameApp->Match();
    // The loading job built the world. A match that cannot bind shows its
    // error on the play screen.
    match.Start();
    PlayContext context;
    context.match = &match;
    context.ground = &g_pGameApp->MatchMap();
    context.scripts = &g_pGameApp->Scripts();
    context.camera = g_pGameApp->Cameras().Get(0);
    context.glow = &g_pGameApp->Glow();
    context.lightDirection = g_pGameApp->SceneLight().direction;
    context.colorBits = g_pGameApp->ColorBits();
    return new CPlayScreen(host, context);
}
