// The loading and play screens of the application's match.
#pragma once

class CGameApp;
class CScreen;
class IScreenHost;

// On the host, with the application's match.
CScreen* NewLoadingScreen(IScreenHost& host, CGameApp& app);
CScreen* NewPlayScreen(IScreenHost& host, CGameApp& app);
