// The screen that ends the program after a fatal error while the game's own
// window is up: the error shows in the game's message box over a dark
// screen, and OK, Enter, Escape or the window's close button end the program.
// The main loop keeps running under it, so the window stays drawn and a stop
// signal still ends the program (a system message box would wait outside the
// loop, and may never show at all without a window manager).
#pragma once

#include <string>

#include "ui/Screen.h"

class CFatalErrorScreen : public CScreen {
public:
    static constexpr uint32_t kClearColor = 0xFF000000u;

    CFatalErrorScreen(IScreenHost& host, std::string text) : CScreen(host), m_text(std::move(text)) {}
    // Shows the text in the host's message box and on the standard error.
    void Enter() override;
    // SCREEN_NO_SUCCESSOR once the player has closed the box or the window.
    int Update() override;
    void Render() override;
    intptr_t MsgProc(const platform::WindowMessage& message) override;

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_closeAsked = false;
};
