// The play screen's maker, installed at start-up.
#include "app/PlayScreenMaker.h"

#include "app/GameApp.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"

CScreen* NewLoadingScreen(IScreenHost& host, CGameApp& app) { return new CLoadingScreen(host, app.Match()); }

CScreen* NewPlayScreen(IScreenHost& host, CGameApp& app) {
    CMatch& match = app.Match();
    // The loading job built the world. A match that cannot bind shows its
    // error on the play screen.
    match.Start();
    PlayContext context;
    context.match = &match;
    context.ground = &app.MatchMap();
    context.scripts = &app.Scripts();
    context.camera = app.Cameras().Get(0);
    context.glow = &app.Glow();
    context.lightDirection = app.SceneLight().direction;
    context.colorBits = app.ColorBits();
    return new CPlayScreen(host, context);
}
