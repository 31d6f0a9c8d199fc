// The screen between the lobby side and a match. It shows the map's loading
// picture, a game tip, the overall progress and, in a network match, every
// player's progress and a chat; on the loader thread it runs the match's
// loading job (map digest, HUD textures, water, map, the twelve heroes with
// their starting items); when every player has loaded it pushes the play
// screen.
//
// Phases: 0 set-up (over the first three frames) -> 1 loading -> (the job) 4 loaded, 3 start or 2 failed;
// 4 -> 3 by message 1012 or Space; 3 -> 6 fade-out -> play screen; 2 and the
// error popup end the program with the error text.
//
// Threads: the job writes the phase, the job progress and the done flag; the
// main thread writes the received-data flags, the gone flags and the other
// players' progress; all of them are atomics. The job never touches the
// connection or the UI: it raises a request (send the loading header, send
// the 100 % report, send 1011) that the main thread serves in its update and
// answers through a flag the job waits on. The job's waits end as soon as
// the stop flag is set (error popup, disconnection, the screen going away).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "commands/PlayerSlots.h"
#include "engine/resource/TextureUploadFeed.h"
#include "net/PacketPump.h"
#include "ui/Screen.h"
#include "ui/ScreenFade.h"
#include "world/GameMode.h"

class CGameDataRecord;
class CLoadingWindow;
class CResource;
class CMatch;
class CZEMMap;
struct NetPacket;
namespace platform {
class CGfxDevice;
}

class CLoadingScreen : public CScreen, private IPacketHandler {
public:
    enum LoadingPhase {
        PHASE_SETUP = 0,
        PHASE_LOADING = 1,
        PHASE_FAILED = 2,
        PHASE_START = 3,
        PHASE_LOADED = 4,
        PHASE_FADE_OUT = 6,
    };
    static constexpr uint32_t kClearColor = 0xFF0000FFu;
    static constexpr float kFadeRate = 0.8f;
    static constexpr float kRefreshSeconds = 0.5f;
    static constexpr float kReportSeconds = 0.5f;
    // The water's frames go round once in this many seconds.
    static constexpr int32_t kWaterFrames = 45;
    static constexpr float kWaterPeriod = 3.0f;
    static constexpr uint32_t kLocalGaugeColour = 0xFFFFFF00u;
    static constexpr uint32_t kOtherGaugeColour = 0xFF00FF00u;
    static constexpr const char* kLayout = "LOADING.DUI";
    // Black frames the end of the fade-out may stand for the match's last
    // textures to go up before the play screen, when the fade was quicker
    // than the feed (a slow machine's frames are few); the sample match's
    // textures take five.
    static constexpr int kMaxHeldFrames = 30;

    // The match whose world the job builds.
    CLoadingScreen(IScreenHost& host, CMatch& match);
    ~CLoadingScreen() override;

    int Job() override { return RunLoadingJob(); }
    int Update() override;
    void Render() override;
    // The map the job fills goes with the device: the job ends first.
    void DeleteDeviceObjects() override;

    // The match's loading job; runs on the loader thread. 1 when loaded.
    int RunLoadingJob();
    // The progress report of the local position (1015 kind 2); 0 when the send failed.
    int SendProgress(float percent);
    // Adds an ITEM record to a position's record list unless the record is
    // kept out of matches (flag 0x40000000) or already listed. 1 when added.
    int AddLocalRecord(int32_t position, CGameDataRecord* record);

    // The picture a map shows while it loads: its file name without folder
    // and extension, with "_LOADING.DDS".
    static std::string LoadingPictureName(const std::string& mapFile);

    float JobProgress() const { return m_progress.load(std::memory_order_acquire); }
    bool JobDone() const { return m_jobDone.load(std::memory_order_acquire); }
    float PlayerProgress(int position) const;
    bool DataReceived(int position) const;
    bool PlayerGone(int position) const;
    int RowOf(int position) const;
    int ChatMode() const { return m_chatMode; }
    CLoadingWindow* Window() const { return m_window; }
    const CScreenFade& Picture() const { return m_picture; }

protected:
    // Every change of the job progress, on the loader thread (tests record it).
    virtual void OnProgress(float) {}
    // Asks the job to end and waits for it (a job may be waiting for players).
    void StopJob();

private:
    enum Request { REQUEST_NONE, REQUEST_HEADER, REQUEST_FULL_PROGRESS, REQUEST_LOADING_DONE };

    int SetUp();
    // The set-up's steps, one a frame: the window and the fade, what the
    // player sees, what the job needs.
    int MakeWindow();
    void ShowMatch();
    void PrepareMatch();
    void MarkPresentPositions();
    void FillLocalRecords();
    void StartJob();
    int Failed();
    int EndWithPopupText();
    int PushPlayScreen();
    void UpdateCommonPart();
    void RefreshRows();
    void ServeRequest();
    void HandleChatInput();
    void ToggleChatMode();
    void ShowChatMode();
    // The players' loading messages, the match's start, a player leaving and
    // the host slot while the job loads; a shared message ends the frame's reading.
    bool ReadsPackets() override;
    int OnPacket(const NetPacket& packet) override;
    CScreen* SharedScreen() override { return this; }
    CUiListBox* SharedChatList() override;
    int AfterShared(const NetPacket&, int handled) override { return handled ? 1 : 0; }
    // The job must not wait for players it will never hear from.
    void OnReceiveFailed() override;
    void HandleLoadingMessage(const NetPacket& packet);
    void ShowPlayerChat(uint32_t position, uint32_t mode, const std::string& text);
    int SendLoadingHeader();
    int SendLoadingDone();

    // The job's own steps (loader thread).
    int Fail();
    void SetProgress(float value);
    int AskMainThread(Request request);
    int WaitForPlayers();
    int LoadWaterEffects(CZEMMap& map);
    // Sends a share of the loaded match's textures to the device while the
    // screen waits for the start or fades out.
    void SendTexturesAhead(platform::CGfxDevice& device);

    CLoadingWindow* m_window = nullptr;
    CResource* m_layout = nullptr;
    CScreenFade m_picture;
    CTextureUploadFeed m_uploads;
    std::atomic<float> m_progress{0.0f};
    float m_shown = 0;
    float m_reportTimer = 0;
    float m_refreshTimer = kRefreshSeconds;
    std::array<std::atomic<float>, kPlayerSlots> m_playerProgress{};
    std::array<std::atomic<bool>, kPlayerSlots> m_received{};
    std::array<std::atomic<bool>, kPlayerSlots> m_gone{};
    std::array<int, kPlayerSlots> m_rows{};
    std::atomic<bool> m_jobDone{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_request{REQUEST_NONE};
    std::atomic<int> m_answer{-1};
    bool m_jobStarted = false;
    int m_setUpStep = 0;
    int m_heldFrames = 0;
    bool m_pressKeyShown = false;
    int m_chatMode = 1;
    // Read by the job: fixed before it starts.
    CMatch& m_match;
    bool m_network = false;
    // Return last went down with Alt held (a window switch, no chat).
    bool m_returnWithAlt = false;
    GameMode m_gameMode = GameMode::Online;
    int32_t m_local = 0;
};

