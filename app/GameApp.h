// The game application: owns every long-lived service of the client as a
// member, loads the start-up data when constructed and fills in the
// framework's steps (system check, post-window start-up, device-object
// events, frame update and render, message chain, final clean-up).
// Screens reach it only as their screen host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/PlayerSlots.h"
#include "engine/core/Service.h"
#include "app/AppCursors.h"
#include "app/AppOptionsTarget.h"
#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/text/FontList.h"
#include "engine/core/IniFile.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Options.h"
#include "engine/resource/ResourceManager.h"
#include "engine/core/ShutdownCountdown.h"
#include "engine/render/CameraRegistry.h"
#include "engine/render/ShaderSet.h"
#include "engine/render/ZEMD3DApp.h"
#include "engine/render/ZEMGauss.h"
#include "engine/input/ZEMDXInput.h"
#include "match/Match.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "net/NetClient.h"
#include "net/ProtocolTables.h"
#include "net/ClientSession.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayResources.h"
#include "platform/GfxTypes.h"
#include "platform/Ime.h"
#include "ui/MapListEntry.h"
#include "ui/NextDue.h"
#include "world/ZEMMap.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenManager.h"
#include "ui/ScreenTable.h"
#include "ui/UiFreeTypeFont.h"
#include "ui/UiManager.h"
#include "world/GameDataRegistry.h"
#include "world/ScriptManager.h"

// The memory, processor and video figures of the machine.
struct SystemFigures {
    uint32_t memoryKb = 0;
    uint32_t mhz = 0;      // clock speed times processor count; 0 when the system does not say
    uint32_t videoKb = 0;  // 0 when the driver does not say
};

class CGameApp : public CZEMD3DApp, public IScreenHost {
public:
    enum MapList { MAP_LIST_LOAD, MAP_LIST_PVM, MAP_LIST_TUTORIAL, MAP_LIST_COUNT };
    static constexpr float kVersionValue = 1.00441f;

    using ScreenMaker = std::function<CScreen*(IScreenHost& host)>;
    using InputMaker = std::function<std::unique_ptr<platform::InputSystem>(platform::CWindow* window)>;
    // Writes a frame (0xAARRGGBB, top row first) as a JPG file; false when it could not.
    using JpegWriter = std::function<bool(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width,
                                          uint32_t height)>;

    explicit CGameApp(const std::string& commandLine);
    ~CGameApp() override;

    // Hooks the program and the tests set before CreateApp.
    void SetFirstScreenMaker(ScreenMaker maker) { m_firstScreenMaker = std::move(maker); }
    void SetInputMaker(InputMaker maker) { m_inputMaker = std::move(maker); }
    // The input method the UI manager's edit boxes type through (the SDL one by default).
    using ImeMaker = std::function<std::unique_ptr<platform::ImeContext>(platform::CWindow* window)>;
    void SetImeMaker(ImeMaker maker) { m_imeMaker = std::move(maker); }
    // Tests give the machine's figures instead of measuring them.
    void SetSystemFigures(const SystemFigures& figures) {
        m_figures = figures;
        m_figuresGiven = true;
    }

    // The framework's steps.
    intptr_t MsgProc(const platform::WindowMessage& message) override;
    int OneTimeInit() override;
    void ModifyWindowClass() override;
    int PostWindowInit() override;
    int InitDeviceObjects() override;
    int RestoreDeviceObjects() override;
    void FrameMove() override;
    void Render() override;
    int InvalidateDeviceObjects() override;
    void DeleteDeviceObjects() override;
    void FinalCleanup() override;

    int LoadStartupData();
    int MeasureSystem();
    int CheckMinimumSpec(uint32_t memoryMb, uint32_t mhz, const char* speedText, uint32_t videoMb,
                         int pvmWording) override;
    int GetSystemGrade() const;
    // Fills the screenshot and replay folders and makes the missing ones.
    void CreateUserFolders();
    // 1 when the last presented frame was written as a JPG into folder; 0
    // with no file of its name left and the player told why.
    int SaveScreenshot(const std::string& folder);
    // The screenshot name for a local time.
    static std::string ScreenshotName(const std::string& folder, int year, int month, int day, int hour, int minute,
                                      int second);

    // The screen host.
    CZEMDXInput& Input() override { return m_input; }
    CUiManager& Ui() override { return m_ui; }
    IMessageBoxHost& MessageBox() override;
    bool HasMessageBox() const override { return m_playResources.MessageBox() != nullptr; }
    CScreenManager& Screens() override { return m_screens; }
    CScreenTable& ScreenTable() override { return m_screenTable; }
    platform::CWindow* Window() const override { return CZEMD3DApp::Window(); }
    bool HasWindowFocus() const override { return CZEMD3DApp::HasWindowFocus(); }
    std::string WindowTitle() const override { return CZEMD3DApp::WindowTitle(); }
    uint32_t BackBufferWidth() const override { return CZEMD3DApp::BackBufferWidth(); }
    uint32_t BackBufferHeight() const override { return CZEMD3DApp::BackBufferHeight(); }
    int TickShutdownCountdown(IChatLines* chat, float dt) override {
        const int running = m_shutdown.TickShutdownCountdown(chat, dt);
        if (m_shutdown.SecondsLeft() > 0.0f) NoteDueIn(m_shutdown.UntilNextStep());
        return running;
    }
    bool ShutdownNoticeShown() const override { return m_shutdown.GetNotice(nullptr, nullptr, nullptr); }
    void CloseConnection() override { m_net.Disconnect(); }
    CZEMSound* Bgm() const override { return m_bgm; }
    void StopBgm() override;
    void PlayBgm(CZEMSound* sound) override;
    int PlayBgmByName(const char* name) override;
    uint32_t SumMapChecks() const override;
    const MapListEntry* FindMapInfo(int id) const override;
    int FindMapByName(const char* name, int* list) const override;
    int LogoCount() const override { return m_logoCount; }
    int LogoIndex() const override { return m_logoIndex; }
    void SetLogoIndex(int index) override { m_logoIndex = index; }
    std::string LogoTexture(int index) const override { return ListedName(m_logoTextures, index); }
    std::string LogoSound(int index) const override { return ListedName(m_logoSounds, index); }
    size_t MapCount(int list) const override;
    const MapListEntry& Map(int list, size_t index) const override;
    int SystemGrade() const override { return GetSystemGrade(); }
    COptions& Options() override { return m_options; }
    void ApplyOptions() override;
    IOptionsTarget* OptionsTarget() override { return &m_optionsTarget; }
    std::string HomepageAddress() const override { return m_homepageUrl; }
    std::string JoinAddress() const override { return m_joinUrl; }
    std::string ReplayFolderPath() const override { return m_replayFolder; }
    void SetAltEnterAllowed(bool allowed) override { m_altEnterAllowed = allowed; }
    void SetSwallowSystemKeys(bool swallow) override { swallowSystemKeys = swallow; }
    void StartShutdownCountdown(float seconds) override { m_shutdown.StartCountdown(seconds); }
    void Sleep(uint32_t ms) override;
    bool KeepShownFrame(uint64_t digest) override { return KeepLastFrame(digest); }
    size_t GameTipCount() const override { return m_gameTips.size(); }
    std::string GameTip(size_t index) const override {
        return index < m_gameTips.size() ? m_gameTips[index] : std::string();
    }
    int StartMissionScript() override { return m_scripts.Start(); }

    // Services.
    CCameraRegistry& Cameras() { return m_cameras; }
    CShaderSet& Shaders() { return m_shaders; }
    CZEMGauss& Glow() { return m_glow; }
    // The glow's targets made while the blur option has the glow on (and the
    // device is there), let go while it is off.
    void UpdateGlowTargets();
    CZEMSoundManager& Sound() { return m_sound; }
    CResourceManager& Resources() { return m_resources; }
    CFontList& Fonts() { return m_fonts; }
    CNetClient& Net() { return m_net; }
    CScriptManager& Scripts() { return m_scripts; }
    CZEMMap& MatchMap() { return m_map; }
    // The match played on the map, with its shop, shots and tally.
    CMatch& Match() { return m_match; }
    CMessageTable& Messages() { return m_messages; }
    CShutdownCountdown& ShutdownCountdown() { return m_shutdown; }

    bool LoaderFailed() const { return m_loaderFailed; }
    bool IsQuitting() const { return m_quitting; }
    const SystemFigures& Figures() const { return m_figures; }
    const std::vector<std::unique_ptr<MapListEntry>>& Maps(MapList list) const { return m_mapLists[list]; }
    const std::vector<std::string>& LogoTextures() const { return m_logoTextures; }
    const std::vector<std::string>& LogoSounds() const { return m_logoSounds; }
    const std::vector<std::string>& GameTips() const { return m_gameTips; }
    const std::vector<std::string>& FilterWords() const { return m_filterWords; }
    const std::string& ScreenshotFolder() const { return m_screenshotFolder; }
    const std::string& ReplayFolder() const { return m_replayFolder; }
    const std::string& LoginServer() const { return m_loginServer; }
    const std::string& JoinUrl() const { return m_joinUrl; }
    const platform::GfxLight& SceneLight() const { return m_light.light; }
    void SetSceneLight(const platform::GfxLight& light) override;
    const platform::Viewport& SavedViewport() const { return m_viewport; }
    int PlayerSlotIndex(int slot) const { return static_cast<int>(m_session.slots[static_cast<size_t>(slot)].position); }
    CClientSession& Session() { return m_session; }
    std::string nickname;
    int tutorialCancel = 0;

protected:
    // A screen at rest wakes for input, a server message (the connection's
    // data ends the wait), the soonest timer that counted in its frame (a
    // caret's blink, a tooltip's hover delay, a held scroll arrow's repeat, a
    // cool-down, the keep-alive: CNextDue), and the loop's wake event (a stop
    // signal, a loader job's end); nothing else.
    uint32_t IdleWaitMs() override;
    platform::SocketHandle WakeSocket() const override;

private:
    int LoadMapLists();
    int LoadFonts();
    // The server's shutdown notice over the screen, on screens that keep no
    // chat list for it.
    void ShowShutdownCountdown();
    // A data file's path: package, loose file, then the working folder; empty when none.
    std::string_view FindDataFile(const char* name, uint32_t* offset, uint32_t* size);
    const char* Info(const char* key) const;
    static std::string ListedName(const std::vector<std::string>& names, int index);
    int InfoInt(const char* key) const;

    struct SceneLightRecord {
        SceneLightRecord();
        ~SceneLightRecord();
        uint32_t number;
        platform::GfxLight light;
    };

    // Members in construction order; destruction runs the other way.
    // The device holder is bound from the first member to the last; each
    // other service is bound for exactly its own lifetime (CBound), so a
    // service's destructor still reads the ones made before it.
    CServiceBinding<CRenderStateCache> m_deviceHolderBound{*this};
    CGameCommandManager m_commandManager;
    CBound<CGameDataRegistry> m_gameData;
    CBound<CCameraRegistry> m_cameras{nullptr};
    CBound<CEffectManager> m_effects;
    CBound<CZEMSoundManager> m_sound;
    CBound<CShaderSet> m_shaders{nullptr};
    CBound<CRibbonManager> m_ribbons;
    CBound<CScreenManager> m_screens;
    const CScreen* m_renderedScreen = nullptr;
    CBound<CErrorReport> m_errorReport;
    CBound<CResourceManager> m_resources;
    CBound<CUiManager> m_ui;
    CBound<CFontList> m_fonts;
    std::vector<std::unique_ptr<CUiFreeTypeFont>> m_uiFonts;  // the UI manager's view of m_fonts, same order
    CZEMDXInput m_input;
    CNetClient m_net;
    CZEMMap m_map;
    CClientSession m_session;
    // Refers to the map, commands and session above and goes before them;
    // the clean-up has closed it (their last steps ran while it was bound).
    CMatch m_match{m_map, m_commandManager, m_session};
    CBound<CProtocolTables> m_protocolTables;
    COptions m_options;
    CBound<CMessageTable> m_messages;
    CZEMGauss m_glow{nullptr};
    // Between a restore of the device's objects and their invalidation.
    bool m_deviceObjectsRestored = false;
    std::array<std::vector<std::unique_ptr<MapListEntry>>, MAP_LIST_COUNT> m_mapLists;
    SceneLightRecord m_light;
    CBound<CPlayResources> m_playResources;
    // The music that plays now: a resource reference the application holds.
    CZEMSound* m_bgm = nullptr;
    std::string m_screenshotFolder, m_replayFolder;
    // A failure shown in the message box by the application itself, which
    // also takes its confirmation: not every screen looks at the box.
    std::string m_toldText;
    void TellPlayer(const std::string& text);
    std::vector<std::string> m_gameTips, m_filterWords, m_changeFilterWords;
    CShutdownCountdown m_shutdown;
    std::string m_loginServer, m_homepageUrl, m_joinUrl;
    int m_logoCount = 0;
    int m_logoIndex = 0;
    std::vector<std::string> m_logoTextures, m_logoSounds;
    CBound<CScriptManager> m_scripts;
    CIniFile m_tutorialFile;

    SystemFigures m_figures;
    bool m_figuresGiven = false;
    CNoMessageBox m_noMessageBox;
    CAppOptionsTarget m_optionsTarget{*this};
    bool m_loaderFailed = false;
    bool m_quitting = false;
    bool m_altEnterAllowed = false;
    // Whether Alt was down when Enter last went down: Alt let go before Enter
    // still makes Alt+Enter.
    bool m_altWithEnter = false;
    bool m_netStarted = false;
    platform::Viewport m_viewport;
    CScreenTable m_screenTable;
    ScreenMaker m_firstScreenMaker;
    InputMaker m_inputMaker;
    ImeMaker m_imeMaker;
    std::unique_ptr<platform::ImeContext> m_imeContext;
    CAppCursorHost m_cursorHost{*this};
};

