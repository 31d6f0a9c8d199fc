// The loading and play screens of the application's match.
#pragma once

class CScreen;
class IScreenHost;

// On the host, with the application's match.
CScreen* NewLoadingScreen(IScreenHost& host);
CScreen* NewPlayScreen(IScreenHost& host);
