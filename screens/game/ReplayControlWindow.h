// The bar of a replay ("UI_PLAY_REPLAY.DUI"): elapsed and total match time,
// a progress gauge, the playback speed, the players whose view can be
// followed, and buttons for pause, faster, slower, options, quit and menu.
// It changes only the play screen's own state: the recorded match runs on
// as it was played.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/UiWindow.h"

class CMatch;
class CPlaybackLink;
class CSelectionSet;
class CUiButton;
class CUiComboBox;
class CUiGauge;
class CUiStatic;

// "1:05" or "45 s" style, by the message table's time texts.
std::string FormatMatchTime(float seconds);

// What a replay's control bar asks of the play screen.
class IReplayControlHost {
public:
    virtual ~IReplayControlHost() = default;
    // The match is being left, or its replay-end job has not finished: the
    // recording may be freed on the loader thread.
    virtual bool Leaving() const = 0;
    // The replay's link: how far the recording has run.
    virtual const CPlaybackLink& PlaybackLink() const = 0;
    // HudInputMode.
    virtual int InputMode() const = 0;
    virtual bool Paused() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual float ReplaySpeed() const = 0;
    virtual void ChangeReplaySpeed(float speed) = 0;
    virtual void RequestOptions() = 0;
    virtual void RequestMenu() = 0;
    virtual void CloseApplication() = 0;
    // The view follows a selection the bar makes.
    virtual CSelectionSet& Selection() = 0;
    virtual void RefreshHud() = 0;
    virtual void SetFollowSelected(bool follow) = 0;
};

class CReplayControlWindow : public CUiWindow {
public:
    static constexpr int kButtons = 6;
    static constexpr float kSpeedStep = 0.5f;
    static constexpr float kMaxSpeed = 10.0f;
    static constexpr float kMinSpeed = 0.5f;

    // matchLength: the recorded match's length in seconds, as the replay gave it.
    CReplayControlWindow(CMatch& match, IReplayControlHost* play, float matchLength);

    int OnLayoutLoaded() override;
    CUiObject* ProcessInput(float dt, CZEMDXInput& input) override;
    void Render() override;
    void OnLButtonClick(CUiObject* control) override;

    // The view follows the player of a list entry; nothing without one.
    void SelectPlayer(int32_t position);
    // Home and End: the previous or next entry of the list, wrapping around.
    void StepPlayer(int direction);
    // The texts of this frame: the time line and the speed.
    void RefreshTexts();

    const std::string& TimeLine() const { return m_timeLine; }
    const std::string& TotalText() const { return m_totalText; }
    const std::string& SpeedText() const { return m_speedText; }
    const std::string& FollowedName() const { return m_followed; }
    CUiComboBox* PlayerList() const { return m_players; }
    CUiButton* Button(int number) const { return m_buttons[static_cast<size_t>(number - 1)]; }
    CUiGauge* Gauge() const { return m_gauge; }

private:
    void FillPlayerList();
    bool ReplayEnded() const;

    CMatch& m_match;
    IReplayControlHost* m_play;
    float m_matchLength;
    std::array<CUiButton*, kButtons> m_buttons{};
    CUiStatic* m_time = nullptr;
    CUiStatic* m_speed = nullptr;
    CUiGauge* m_gauge = nullptr;
    CUiComboBox* m_players = nullptr;
    CUiStatic* m_main = nullptr;
    std::string m_timeLine;
    std::string m_totalText;
    std::string m_currentText;
    std::string m_speedText;
    std::string m_followed;
    // The list entry the view follows, to notice the player's choice.
    int32_t m_shownEntry = -1;
};
