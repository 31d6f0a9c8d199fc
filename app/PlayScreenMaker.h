// The loading and play screens of the application's match.
#pragma once

class CScreen;

// Null without an application.
CScreen* NewLoadingScreen();
CScreen* NewPlayScreen();
