// The client's table of screens: each row is a screen, its maker and the
// screens it hands over to.
#include "app/ClientScreens.h"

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

void FillClientScreens(CScreenTable& table) {
    using S = ScreenId;
    // Every screen's error popup leads back to the login.
    table.SetRow(S::Base, nullptr, {S::Login});
    table.SetRow(S::Logo, [](IScreenHost& host) { return static_cast<CScreen*>(new CLogoScreen(host)); }, {S::Login});
    // A replay chosen at the login plays through the loading screen.
    table.SetRow(S::Login, &NewLoginScreen, {S::Connect, S::Loading});
    table.SetRow(S::Connect, [](IScreenHost& host) { return static_cast<CScreen*>(new CConnectScreen(host)); },
                 {S::Nickname});
    table.SetRow(S::Nickname, [](IScreenHost& host) { return static_cast<CScreen*>(new CNicknameScreen(host)); },
                 {S::Channel});
    table.SetRow(S::Channel, [](IScreenHost& host) { return static_cast<CScreen*>(new CChannelScreen(host)); },
                 {S::Nickname, S::Lobby});
    table.SetRow(S::Lobby, &NewLobbyScreen, {S::Channel, S::Market, S::MyInfo, S::Loading, S::WaitRoom});
    table.SetRow(S::WaitRoom, &NewWaitRoomScreen, {S::HeroSelect, S::Market, S::Lobby});
    table.SetRow(S::HeroSelect, &NewHeroSelectScreen, {S::Loading, S::WaitRoom});
    table.SetRow(S::Market, &NewMarketScreen, {S::MyInfo, S::WaitRoom, S::Lobby});
    table.SetRow(S::MyInfo, &NewMyInfoScreen, {S::Market, S::Lobby});
    table.SetRow(S::Loading, &NewLoadingScreen, {S::Play});
    // The result screen is made by the play screen with the match's winner.
    table.SetRow(S::Play, &NewPlayScreen, {S::Lobby, S::WaitRoom, S::Login});
    table.SetRow(S::Result, nullptr, {S::Lobby, S::WaitRoom});
}
