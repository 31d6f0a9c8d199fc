// The base of every screen (start-up, login, lobby, room, loading, play,
// result ...): a phase word, a frame timer, a full-screen fade and the
// operations the screen manager calls. The helpers every screen's update
// calls live here too: the common per-frame input step, the error popup that
// leads back to the login screen, and the confirmation of a one-button box.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/FrameTimer.h"
#include "engine/resource/LoaderJob.h"
#include "ui/ScreenFade.h"
#include "platform/Window.h"

class IChatLines;
class IScreenHost;
class CUiButton;
class CUiObject;

// Results of a screen's Update; the manager adds 1 (no screen) and 3 (no successor).
enum ScreenResult : int {
    SCREEN_RUNNING = 0,
    SCREEN_NONE = 1,
    SCREEN_FINISHED = 2,
    SCREEN_NO_SUCCESSOR = 3,
    SCREEN_FATAL = 4,
};

class CScreen : public CLoaderJob {
public:
    // The error-popup phases shared by every screen.
    static constexpr int kPhaseErrorPopup = 10000;
    static constexpr int kPhaseErrorQuit = 10001;
    static constexpr int kPhaseErrorReturn = 10002;
    // Room for one whole network packet, which screens build in place.
    static constexpr size_t kPacketBufferSize = 2048;

    // The host is the application's (a test's fake one in tests of single
    // screens) and outlives the screen.
    explicit CScreen(IScreenHost& host);
    ~CScreen() override;
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // The background job on the loader thread.
    int Job() override { return 1; }
    // Runs when the screen is pushed: the full viewport and the fade start.
    virtual void Enter();
    virtual int Update() { return SCREEN_RUNNING; }
    virtual void Render() {}
    virtual int InitDeviceObjects() { return 1; }
    virtual int RestoreDeviceObjects() { return 1; }
    virtual int InvalidateDeviceObjects() { return 1; }
    virtual void DeleteDeviceObjects() {}
    // 1 when the message was not consumed.
    virtual intptr_t MsgProc(const platform::WindowMessage&) { return 1; }

    // The start of every update: input, UI input, fade; with flags bit 0 the
    // server-shutdown count-down too.
    void UpdateCommon(int inputActive, IChatLines* chat, uint32_t flags);
    // The step of a screen that waits under a box for the player's answer:
    // the input and the box, and the fade; the windows are given no time, so
    // nothing moves behind the box and the loop may rest until input comes.
    // The input and the fade may run on clocks of their own (a match's input
    // on the match's time, its fade on the player's); returns the UI's hit.
    CUiObject* UpdateUnderBox(int inputActive, float inputDt, float fadeDt);
    CUiObject* UpdateUnderBox(int inputActive);
    // For the screen's Render under such a box: true when the frame would
    // show what the last one showed, which then stays on the screen. A
    // screen whose look behind the box has more state gives its bytes.
    bool KeepFrameUnderBox(const void* more = nullptr, size_t moreSize = 0);
    // The error popup's phases; its result is the update's result while the
    // phase is one of them, else 0.
    int UpdateErrorPopup();
    // 1 while a one-button box is up: the screen skips its own interaction.
    int CheckMessageBoxConfirm();
    // Shows the error report's text in the message box (closing the game
    // connection first when closeConnection is set), ends any wait with the
    // normal cursor and enters the popup phase.
    void ShowErrorPopup(int closeConnection);
    // Plays the screen's click sound when it is loaded: the click sound that
    // the layout gives the button that takes the player on (the same sound a
    // click on it plays). A muted sound manager plays nothing.
    static void PlayScreenSound(CUiButton* button);

    // The phase word may be written by the screen's job on the loader thread.
    int Phase() const { return m_phase.load(std::memory_order_acquire); }
    void SetPhase(int phase) { m_phase.store(phase, std::memory_order_release); }
    CFrameTimer& Timer() { return m_timer; }
    float Dt() const { return m_timer.Dt(); }
    CScreenFade& Fade() { return m_fade; }
    unsigned char* PacketBuffer() { return m_packet; }
    IScreenHost& Host() const { return m_host; }

private:
    IScreenHost& m_host;

protected:
    int m_word = 0;
    std::atomic<int> m_phase{0};
    CFrameTimer m_timer;
    CScreenFade m_fade;
    UiColor m_fadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    unsigned char m_packet[kPacketBufferSize] = {};
    // Up while the screen waits (for its load or a server's answer): the
    // screen passes no input on under it. The error popup takes it down, or
    // the player could never answer the popup of a wait the server ended.
    bool m_waitCursor = true;
};
