// The first screen: the start-up logos of "GAMEINFO.DAT", one screen object
// per logo, each coming out of black and going back into it over a 4-second
// showing, with an optional sound. The first logo fixes the option defaults
// for the machine and runs the start-up data job on the loader thread while it
// shows: the data file's digest, the game data block, its preloaded sounds,
// the map lists' data stamps and the play resources. A failed job shows its
// text and ends the program; after the last logo comes the login screen.
//
// Phases: 0 set up, 1 loading (the job runs), 2 load failed, 3 showing,
// 4 going out. The job moves the phase from 1 to 2 or 3; the phase word and
// the progress are atomics, written by the loader thread and polled here.
#pragma once

#include <atomic>

#include "engine/resource/Resource.h"
#include "ui/FadedPicture.h"
#include "ui/Screen.h"
#include "ui/ScreenFade.h"

class CLogoScreen : public CScreen {
public:
    enum LogoPhase { PHASE_SETUP, PHASE_LOADING, PHASE_FAILED, PHASE_SHOWING, PHASE_OUT };
    static constexpr float kShowSeconds = 4.0f;
    static constexpr float kInRate = 0.5f;
    static constexpr float kOutRate = 0.8f;
    static constexpr uint32_t kClearColor = 0xFFFFFFFFu;

    explicit CLogoScreen(IScreenHost& host);
    ~CLogoScreen() override;

    int Job() override { return LoadDataJob(); }
    int Update() override;
    void Render() override;
    int InvalidateDeviceObjects() override;
    // The frame as its layers, each over the whole screen: the white, the
    // logo and the fade. Render shows the same pixels from the still picture
    // where it can.
    void RenderLayers() { DrawFrame(); }

    // The start-up data load; runs on the loader thread.
    int LoadDataJob();

    float Progress() const { return m_progress.load(std::memory_order_acquire); }
    CResource* Sound() const { return m_sound; }
    const CFadedPicture& Picture() const { return m_picture; }

private:
    int SetUp();
    // The job's failure: the error report is set; the main thread shows it.
    int Fail();
    void SetProgress(float value) { m_progress.store(value, std::memory_order_release); }
    bool Stopping() const { return m_stop.load(std::memory_order_acquire); }
    // The logo and/or the fade, in that order, over what the target holds.
    void DrawQuads(bool logo, bool fade);
    void DrawFrame();

    // The logo image under the screen's fade, which is the black cover.
    CScreenFade m_logo;
    // The white and the logo, which stay still while the fade moves.
    CFadedPicture m_picture;
    std::atomic<float> m_progress{0.0f};
    // Set when the screen goes (the program ends, a stop signal among the
    // causes): the data job gives up at its next step instead of loading on.
    std::atomic<bool> m_stop{false};
    CResource* m_sound = nullptr;
};
