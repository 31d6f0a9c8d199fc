// The match's menu ("PLAY_MENU.DUI"): back to the game, quit, no contest,
// pause and cancel pause, key help and the options. The buttons only raise
// the play screen's requests or emit the match's records; the play screen
// shows and hides the windows.
//
// Pauses are shared by all players: each pause or resume is a game event
// record that every machine runs, and the visible button of the pair decides
// which of the two it is. A player has a few pauses for the match, and after
// any pause action both buttons rest for a second so that a double click
// cannot pause and resume at once.
#pragma once

#include <cstdint>

#include "ui/UiWindow.h"

class CMatch;
class CUiButton;

// What the game menu asks of the play screen.
class IGameMenuHost {
public:
    virtual ~IGameMenuHost() = default;
    // The screen's phase (CScreen's): no pause or vote behind the error box.
    virtual int Phase() const = 0;
    // HudInputMode.
    virtual int InputMode() const = 0;
    // A held item or a half-made combination ends.
    virtual void CancelInputMode() = 0;
    virtual bool Paused() const = 0;
    // The local player's pauses left for the match.
    virtual int PausesLeft() const = 0;
    virtual void SetPausesLeft(int left) = 0;
    virtual void RequestOptions() = 0;
    virtual void RequestHelp() = 0;
    // The screen's question on leaving; false when it does not ask, and the
    // application is to close as for its window's close box.
    virtual bool AskToLeave() = 0;
    virtual void CloseApplication() = 0;
};

class CGameMenuWindow : public CUiWindow {
public:
    enum ButtonIndex : int {
        BUTTON_GAMECONFIG,
        BUTTON_KEYS,
        BUTTON_PAUSE,
        BUTTON_PAUSE_CANCEL,
        BUTTON_NOCONTEST,
        BUTTON_QUIT,
        BUTTON_RETURN,
        kButtons,
    };
    static constexpr float kPauseRest = 1.0f;
    // The menu stands centred on the 1024 x 768 screen.
    static constexpr float kLeft = 351.0f, kTop = 177.0f;

    CGameMenuWindow(CMatch& match, IGameMenuHost* play) : m_match(match), m_play(play) {}

    int OnLayoutLoaded() override;
    CUiObject* ProcessInput(float dt, CZEMDXInput& input) override;
    void OnLButtonClick(CUiObject* control) override;

    // The pause pair shows the button that the pause state calls for.
    void SyncPauseButtons();
    // 1 once after a button asked for the menu to close.
    int TakeCloseRequest();

    // A missing control stays null.
    CUiButton* Button(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    void SetPauseClock(float seconds) { m_pauseClock = seconds; }

private:
    void Pause();
    void NoContest();

    CMatch& m_match;
    IGameMenuHost* m_play;
    CUiButton* m_buttons[kButtons] = {};
    uint32_t m_closeRequest = 0;
    // Starts rested, so the first pause need not wait.
    float m_pauseClock = 2.0f;
};

// Enables or disables a control (a missing one is ignored).
void EnableControl(CUiObject* control, bool enable);
