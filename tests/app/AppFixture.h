// A client on test services in a sample game folder: the real application and
// main loop on a test window, the recording device system, scripted input, an
// in-memory registry, a stepped clock and recorded message boxes. With
// realWindow set (the window tests, under their own X server) the client gets
// a real SDL window, the GL device and a scripted input method instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ClientScreens.h"
#include "app/GameApp.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/GfxRecordingDevice.h"
#include "platform/GfxSystem.h"
#include "platform/MessageSink.h"
#include "platform/Registry.h"
#include "platform/ScriptedIme.h"
#include "platform/ScriptedInput.h"
#include "platform/Window.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameFolder.h"
#include "ui/ScreenTable.h"
#include "ui/UiButton.h"

// The application with its waits counted instead of slept.
class CTestGameApp : public CGameApp {
public:
    using CGameApp::CGameApp;
    std::vector<uint32_t> sleeps;
    // The waits for input (or the screen's next change) of a screen at rest,
    // and for each whether it would have ended at once: a message or the
    // server's data waiting as it began. The wait only looks, never sleeps.
    std::vector<uint32_t> inputWaits;
    std::vector<bool> waitsEndedAtOnce;
    // Runs as a wait at rest begins (a server's message sent into it).
    std::function<void()> onWait;
    // When set, the time of every sleep, and of every wait at rest that
    // nothing ends at once, passes on the test's clock as it would in a real
    // sleep (see AppFixture::LetWaitsTakeTheirTime).
    std::function<void(uint32_t ms)> passTime;
    int CountSleeps(uint32_t ms) const {
        int n = 0;
        for (uint32_t s : sleeps) n += s == ms;
        return n;
    }

protected:
    void Sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        if (passTime) passTime(ms);
    }
    void WaitForInput(uint32_t ms) override {
        inputWaits.push_back(ms);
        if (onWait) onWait();
        const bool atOnce = Window() && Window()->WaitForMessage(0, WakeSocket());
        waitsEndedAtOnce.push_back(atOnce);
        if (passTime && !atOnce) passTime(ms);
    }
};

// Whether a check button is drawn with the picture of its checked state, as a
// chosen item shows to the player (a layout without that picture shows none).
inline bool ShowsChecked(const CUiButton* button) {
    return button && button->Image() && button->Image() == button->StateImage(CUiButton::STATE_PRESSED);
}

// A screen that records what the manager and the application do to it and
// follows a script of update results.
struct ScreenLog {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

class CScriptedScreen : public CScreen {
public:
    CScriptedScreen(IScreenHost& host, std::string name, ScreenLog* log, std::vector<int> results = {})
        : CScreen(host), m_name(std::move(name)), m_log(log), m_results(std::move(results)) {}
    ~CScriptedScreen() override { Add("delete"); }

    void Enter() override {
        CScreen::Enter();
        Add("enter");
    }
    int Update() override {
        Add("update");
        m_timer.Update();
        UpdateCommon(1, nullptr, 0);
        ++updates;
        if (onUpdate) onUpdate(*this);
        if (Phase() >= kPhaseErrorPopup) return UpdateErrorPopup();
        if (m_next < m_results.size()) return m_results[m_next++];
        return m_results.empty() ? SCREEN_RUNNING : m_results.back();
    }
    void Render() override {
        Add("render");
        if (platform::CGfxDevice* device = GetDevice()) {
            device->BeginScene();
            device->Clear(0, nullptr, platform::CLEAR_TARGET, clearColor, 1.0f, 0);
            device->EndScene();
        }
    }
    int InitDeviceObjects() override { return Add("init"), initResult; }
    int RestoreDeviceObjects() override { return Add("restore"), 1; }
    int InvalidateDeviceObjects() override { return Add("invalidate"), 1; }
    void DeleteDeviceObjects() override { Add("delete-objects"); }

    std::function<void(CScriptedScreen&)> onUpdate;
    int updates = 0;
    uint32_t clearColor = 0xFF00FF00u;
    int initResult = 1;

private:
public:
    void Add(const std::string& what) {
        if (m_log) m_log->Add(m_name + " " + what);
    }
    std::string m_name;
    ScreenLog* m_log;
    std::vector<int> m_results;
    size_t m_next = 0;
};

class AppFixture : public ::testing::Test {
protected:
    // Each reading on the test's thread is a 60 Hz frame later. Threads of
    // their own (the sound feeder, the network's waits) poll often, and only
    // a millisecond goes by on each of their readings, so that their waits
    // still end without running a frame's time away between two frames.
    static inline std::atomic<uint32_t> s_now{0};
    static inline std::atomic<uint32_t> s_waited{0};
    static inline std::thread::id s_testThread;
    static uint32_t Now() {
        const uint32_t step = std::this_thread::get_id() == s_testThread ? 16 : 1;
        return s_now.fetch_add(step) + step;
    }

    void SetUp() override {
        ASSERT_EQ(MakeGameFolder(tmp.path()), 1);
        m_oldFolder = platform::WorkingFolder();
        ASSERT_TRUE(platform::SetWorkingFolder(tmp.path()));
        platform::SetRegistry(platform::CreateMemoryRegistry());
        s_testThread = std::this_thread::get_id();
        platform::SetClockSource(&AppFixture::Now);
        platform::SetMessageHook(
            [this](const std::string& title, const std::string& text) { messages.push_back(title + "|" + text); });
    }
    void TearDown() override {
        app.reset();
        m_pendingWindow.reset();
        platform::SetMessageHook(nullptr);
        platform::SetClockSource(nullptr);
        platform::SetWorkingFolder(m_oldFolder);
    }

    // From here on the loop's sleeps and its waits at rest take their time on
    // the stepped clock, so a test counts the loop's wake-ups per second of
    // that clock and sees what its timers do while it sleeps.
    // A wait with nothing due (until the next input) takes an hour.
    void LetWaitsTakeTheirTime() {
        app->passTime = [](uint32_t ms) {
            const uint32_t passed = std::min(ms, kHourMs);
            s_waited.fetch_add(passed);
            s_now.fetch_add(passed);
        };
    }
    static constexpr uint32_t kHourMs = 3600000;
    static uint32_t ClockNow() { return s_now.load(); }
    // The clock's time that went by in the loop's sleeps and waits alone.
    // How often a frame reads the clock depends on the machine (a worker
    // thread's pace), so a test that bounds whether the loop slept past a
    // timer's moment measures here: the waits never add up past it.
    static uint32_t WaitedMs() { return s_waited.load(); }
    // Runs the loop over `ms` of the stepped clock (at most maxSteps steps):
    // the steps it took, each one wake-up of the loop.
    int StepsOver(uint32_t ms, int maxSteps = 100000) {
        const uint32_t end = s_now.load() + ms;
        int steps = 0;
        while (static_cast<int32_t>(s_now.load() - end) < 0 && steps < maxSteps) {
            app->RenderStep();
            ++steps;
        }
        return steps;
    }

    // The game folder the client starts in: the sample one unless a test needs other data.
    virtual int MakeGameFolder(const std::string& folder) { return MakeSampleGameFolder(folder); }

    // Makes the application on test services; windowed unless told otherwise,
    // and with a fast machine's figures unless the figures are to be measured.
    CTestGameApp& MakeApp(bool windowed = true, bool giveFigures = true) {
        platform::TheRegistry().SetDword(kOptionsKeyPath, "WindowMode", windowed ? 1 : 0);
        platform::TheRegistry().SetDword(kOptionsKeyPath, "Color32Bit", 1);
        app = std::make_unique<CTestGameApp>("go");
        if (giveFigures) app->SetSystemFigures({1u << 20, 3000, 1u << 18});
        m_pendingWindow = std::make_unique<platform::CTestWindow>(1024, 768, windowed);
        window = m_pendingWindow.get();
        app->SetWindowMaker([this](const std::string& title, int, int, bool, std::string*) {
            window->SetTitle(title);
            return std::unique_ptr<platform::CWindow>(std::move(m_pendingWindow));
        });
        app->SetSystemMaker([this] {
            auto made = std::make_unique<platform::CGfxRecordingSystem>();
            system = made.get();
            if (configureSystem) configureSystem(*made);
            return made;
        });
        // Typed text comes through a scripted input method (the real window's too).
        app->SetImeMaker([this](platform::CWindow*) {
            auto made = std::make_unique<platform::ScriptedIme>();
            ime = made.get();
            return made;
        });
        if (realWindow) UseRealWindow();
        PutStandInsIn();
        app->SetInputMaker([this](platform::CWindow*) {
            auto made = std::make_unique<platform::ScriptedInput>();
            input = made.get();
            ++inputsMade;
            return made;
        });
        return *app;
    }

    // A test's screen in place of the client's own, in the application made
    // now and in those made later in the test.
    void StandIn(ScreenId id, CScreenTable::Maker maker) {
        m_standIns[static_cast<size_t>(id)] = std::move(maker);
        PutStandInsIn();
    }
    // The client's own screen again.
    void UseOwnScreen(ScreenId id) {
        m_standIns[static_cast<size_t>(id)] = nullptr;
        PutStandInsIn();
    }
    void PutStandInsIn() {
        if (!app) return;
        FillClientScreens(app->ScreenTable(), *app);
        for (size_t i = 0; i < CScreenTable::kCount; ++i)
            if (m_standIns[i]) app->ScreenTable().SetMaker(static_cast<ScreenId>(i), m_standIns[i]);
    }

    // The SDL window and the GL device system.
    void UseRealWindow() {
        window = nullptr;
        m_pendingWindow.reset();
        app->SetWindowMaker([](const std::string& title, int width, int height, bool windowed, std::string* error) {
            return platform::CreateSdlWindow(title, width, height, windowed, true, error);
        });
        app->SetSystemMaker([] { return std::make_unique<platform::CGfxGlSystem>(); });
    }

    // A pointer the player can see on the test window: the cursor is shown and
    // the selected one is a picture with opaque pixels, not the empty system one.
    bool PointerVisible() const {
        if (!window || !window->CursorShown()) return false;
        const platform::CTestWindow::CursorPicture* picture = window->SelectedCursor();
        if (!picture) return false;
        for (uint32_t pixel : picture->argb)
            if (pixel >> 24) return true;
        return false;
    }

    // A click on the middle of a control through the input, as the player
    // makes it: pressed for a frame, then released. Button 0 is the left one,
    // 1 the right one.
    void ClickControl(CUiObject* control, int button = 0) {
        ASSERT_NE(control, nullptr);
        const UiPoint at = control->GetAbsolutePos();
        ClickAt(static_cast<int32_t>(at.x + control->Size().x / 2), static_cast<int32_t>(at.y + control->Size().y / 2),
                button);
    }
    // The same click on a point of the screen.
    void ClickAt(int32_t x, int32_t y, int button = 0) {
        input->SetCursor(x, y);
        app->RenderStep();
        input->SetButton(button, true);
        app->RenderStep();
        input->SetButton(button, false);
        app->RenderStep();
        app->RenderStep();
    }

    // One step of the loop; true when it presented no frame (the screen
    // shows what it showed).
    bool StepWithoutPresent() {
        const uint64_t presents = app->PresentCount();
        app->RenderStep();
        return app->PresentCount() == presents;
    }
    // A screen that waits for the player at rest: once its frame is shown,
    // the loop draws nothing more and sleeps until input comes, at each of
    // `steps` steps.
    void WaitsAtRest(int steps = 30) {
        bool still = false;
        for (int i = 0; i < 60 && !still; ++i) still = StepWithoutPresent();
        ASSERT_TRUE(still) << "a frame is drawn at every step";
        const uint64_t presents = app->PresentCount();
        const size_t waits = app->inputWaits.size();
        for (int i = 0; i < steps; ++i) app->RenderStep();
        EXPECT_EQ(app->PresentCount(), presents) << "frames drawn while nothing changed";
        EXPECT_EQ(app->inputWaits.size(), waits + static_cast<size_t>(steps)) << "the loop did not rest at every step";
    }

    // Whether the program was asked to end (the messages before it are taken).
    bool QuitPosted() {
        platform::WindowMessage m;
        while (window->PeekMessage(&m, true))
            if (m.message == platform::WM_QUIT) return true;
        return false;
    }
    // The window's close button, as the platform delivers it.
    void PressCloseButton() {
        platform::WindowMessage close{};
        close.message = platform::WM_CLOSE;
        app->MsgProc(close);
    }

    // The application's device while it has one.
    platform::CGfxRecordingDevice* Device() const { return dynamic_cast<platform::CGfxRecordingDevice*>(GetDevice()); }

    TempFolder tmp;
    TempFolder documents;
    ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", documents.path().c_str()};
    // The single-instance lock and the options store are this test's own: a
    // running client or a second test run changes no result.
    TempFolder runtime;
    TempFolder config;
    ScopedEnv runtimeEnv{"HOME", runtime.path().c_str()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
    // Sound plays into OpenAL Soft's silent output: no sound card is needed.
    ScopedEnv soundEnv{"ALSOFT_DRIVERS", "null"};
    std::unique_ptr<CTestGameApp> app;
    platform::CTestWindow* window = nullptr;  // owned by the application
    platform::CGfxRecordingSystem* system = nullptr;
    platform::ScriptedInput* input = nullptr;
    bool realWindow = false;
    platform::ScriptedIme* ime = nullptr;  // owned by the application
    std::function<void(platform::CGfxRecordingSystem&)> configureSystem;
    std::vector<std::string> messages;
    int inputsMade = 0;

private:
    std::string m_oldFolder;
    std::unique_ptr<platform::CTestWindow> m_pendingWindow;
    std::array<CScreenTable::Maker, CScreenTable::kCount> m_standIns;
};
