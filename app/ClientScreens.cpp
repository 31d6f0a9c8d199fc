// The client's table of screens: each row is a screen, its maker and the
// screens it hands over to.
#include "app/ClientScreens.h"

#include "app/GameApp.h"
#include "app/PlayScreenMaker.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/ConnectScreen.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/LogoScreen.h"
#include "screens/lobby/MarketScreen.h"
#include "screens/lobby/MyInfoScreen.h"
#include "screens/lobby/NicknameScreen.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "ui/ScreenTable.h"

void FillClientScreens(CScreenTable& table, CGameApp& app) {
    using S = ScreenId;
    CMatch& match = app.Match();
    // Every screen's error popup leads back to the login.
    table.SetRow(S::Base, nullptr, {S::Login});
    table.SetRow(S::Logo, [](IScreenHost& host) { return static_cast<CScreen*>(new CLogoScreen(host)); }, {S::Login});
    // A replay chosen at the login plays through the loading screen.
    table.SetRow(S::Login, [&match](IScreenHost& host) { return NewLoginScreen(host, match); },
                 {S::Connect, S::Loading});
    table.SetRow(S::Connect,
                 [&match](IScreenHost& host) { return static_cast<CScreen*>(new CConnectScreen(host, match)); },
                 {S::Nickname});
    table.SetRow(S::Nickname,
                 [&match](IScreenHost& host) { return static_cast<CScreen*>(new CNicknameScreen(host, match)); },
                 {S::Channel});
    table.SetRow(S::Channel,
                 [&match](IScreenHost& host) { return static_cast<CScreen*>(new CChannelScreen(host, match)); },
                 {S::Nickname, S::Lobby});
    table.SetRow(S::Lobby, [&match](IScreenHost& host) { return NewLobbyScreen(host, match); },
                 {S::Channel, S::Market, S::MyInfo, S::Loading, S::WaitRoom});
    table.SetRow(S::WaitRoom, [&match](IScreenHost& host) { return NewWaitRoomScreen(host, match); },
                 {S::HeroSelect, S::Market, S::Lobby});
    table.SetRow(S::HeroSelect, [&match](IScreenHost& host) { return NewHeroSelectScreen(host, match); },
                 {S::Loading, S::WaitRoom});
    table.SetRow(S::Market, [&match](IScreenHost& host) { return NewMarketScreen(host, match); },
                 {S::MyInfo, S::WaitRoom, S::Lobby});
    table.SetRow(S::MyInfo, [&match](IScreenHost& host) { return NewMyInfoScreen(host, match); },
                 {S::Market, S::Lobby});
    table.SetRow(S::Loading, [&app](IScreenHost& host) { return NewLoadingScreen(host, app); }, {S::Play});
    // The result screen is made by the play screen with the match's winner.
    table.SetRow(S::Play, [&app](IScreenHost& host) { return NewPlayScreen(host, app); },
                 {S::Lobby, S::WaitRoom, S::Login});
    table.SetRow(S::Result, nullptr, {S::Lobby, S::WaitRoom});
}
