// The screen manager's rules, the error popup's way back to the login screen,
// the client's table of screens, and the client's start (one copy, the start
// word, a table with a successor missing).
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>

#include "app/ClientEntry.h"
#include "engine/core/ErrorReport.h"
#include "platform/Process.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/ConnectScreen.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/LobbyScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/LogoScreen.h"
#include "screens/lobby/MarketScreen.h"
#include "screens/lobby/MyInfoScreen.h"
#include "screens/lobby/NicknameScreen.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/ui/RecordingScreenHost.h"
#include "ui/ScreenTable.h"

using namespace platform;

namespace {

struct ManagerCase {
    const char* name;
    std::vector<std::vector<int>> results;  // per pushed screen
    int pushedByFirst;                      // how many follow-up screens the first one pushes before finishing
    int expected;
};

}  // namespace

TEST(ScreenManager, UpdateResults) {
    {
        CBound<CScreenManager> manager;
        EXPECT_EQ(manager.Update(), SCREEN_NONE);
    }
    const ManagerCase cases[] = {
        {"running", {{0}}, 0, SCREEN_RUNNING},
        {"finished without successor", {{2}}, 0, SCREEN_NO_SUCCESSOR},
        {"successor starts", {{2}, {0}}, 1, SCREEN_RUNNING},
        {"successor fails at once", {{2}, {4}}, 1, SCREEN_FATAL},
        {"fatal", {{4}}, 0, SCREEN_FATAL},
    };
    for (const ManagerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLog log;
        CRecordingScreenHost host;
        CScreenManager& manager = host.screens;
        auto* first = new CScriptedScreen(host, "A", &log, c.results[0]);
        manager.PushScreen(first);
        if (c.pushedByFirst) manager.PushScreen(new CScriptedScreen(host, "B", &log, c.results[1]));
        EXPECT_EQ(manager.Update(), c.expected);
        if (c.results[0][0] == SCREEN_FINISHED) {
            EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "A delete"), log.lines.end());
            if (c.pushedByFirst) {
                EXPECT_EQ(log.lines.back(), "B update");
            }
        }
    }
}

TEST(ScreenManager, OnlyTheLastScreenPushedInAFrameFollows) {
    ScreenLog log;
    CRecordingScreenHost host;
    CScreenManager& manager = host.screens;
    manager.PushScreen(new CScriptedScreen(host, "A", &log, {2}));
    manager.PushScreen(nullptr);
    manager.PushScreen(new CScriptedScreen(host, "B", &log, {0}));
    manager.PushScreen(new CScriptedScreen(host, "C", &log, {0}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A enter", "B enter", "B delete", "C enter"}));
    EXPECT_EQ(manager.Update(), SCREEN_RUNNING);
    EXPECT_EQ(log.lines.back(), "C update");
    manager.ClearScreens();
    EXPECT_EQ(log.lines.back(), "C delete");
    EXPECT_EQ(manager.Current(), nullptr);
}

TEST(ScreenManager, DeviceEventsReachQueuedScreensFirstAndStopAtAFailure) {
    ScreenLog log;
    CRecordingScreenHost host;
    CScreenManager& manager = host.screens;
    EXPECT_EQ(manager.InitDeviceObjects(), 1);
    auto* a = new CScriptedScreen(host, "A", &log);
    manager.PushScreen(a);
    auto* b = new CScriptedScreen(host, "B", &log);
    manager.PushScreen(b);
    log.lines.clear();
    EXPECT_EQ(manager.InitDeviceObjects(), 1);
    manager.InvalidateDeviceObjects();
    manager.DeleteDeviceObjects();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B init", "A init", "B invalidate", "A invalidate",
                                                   "B delete-objects", "A delete-objects"}));
    log.lines.clear();
    b->initResult = 0;
    EXPECT_EQ(manager.InitDeviceObjects(), 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{"B init"});
    log.lines.clear();
    b->initResult = 1;
    a->initResult = 0;
    EXPECT_EQ(manager.InitDeviceObjects(), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B init", "A init"}));
}

namespace {
ScreenLog* g_loginLog = nullptr;
CScreen* MakeTestLogin(IScreenHost& host) { return new CScriptedScreen(host, "Login", g_loginLog, {0, 2}); }
}  // namespace

class ErrorPopup : public AppFixture {};

TEST_F(ErrorPopup, EscapeOrOkLeadsBackToTheLoginScreen) {
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape);
        ScreenLog log;
        g_loginLog = &log;
        StandIn(ScreenId::Login, &MakeTestLogin);
        MakeApp();
        CScriptedScreen* screen = nullptr;
        app->SetFirstScreenMaker([&](IScreenHost& host) { return screen = new CScriptedScreen(host, "A", &log, {0}); });
        ASSERT_EQ(app->CreateApp(), 1);
        // What the start-up job does: the real message box.
        ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
        screen->onUpdate = [&](CScriptedScreen& s) {
            if (s.updates == 2) {
                ErrorReport().SetError(28, "%s", "connection lost");
                s.ShowErrorPopup(1);
                const IMessageBoxHost& box = app->MessageBox();
                EXPECT_TRUE(box.Visible());
                EXPECT_EQ(box.Text(), "connection lost");
                EXPECT_EQ(box.Mode(), 1);
                EXPECT_FLOAT_EQ(app->Ui().MessageBoxDim(), 0.4f);
                EXPECT_TRUE(window->CursorShown());
            }
            if (s.updates == 4) {
                if (byEscape)
                    input->SetKey(DIK_ESCAPE, true);
                else
                    app->MessageBox().SetResult(1);
            }
            if (s.updates == 5) input->SetKey(DIK_ESCAPE, false);
        };
        EXPECT_EQ(app->RunMessageLoop(), 1);
        EXPECT_FALSE(app->MessageBox().Visible());
        // The screen darkened for 1 / 0.8 s of 16 ms frames before the login screen came.
        const auto enter = std::find(log.lines.begin(), log.lines.end(), "Login enter");
        ASSERT_NE(enter, log.lines.end());
        EXPECT_GT(std::count(log.lines.begin(), enter, std::string("A update")), 70);
        EXPECT_EQ(log.lines.back(), "Login delete");
        app.reset();
    }
}

class ClientStart : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetSpawnHook([this](const std::string& program, const std::vector<std::string>& args) {
            std::string line = program;
            for (const std::string& a : args) line += " " + a;
            spawned.push_back(line);
            return spawnWorks;
        });
        hooks.installCrashHandler = false;
        hooks.makeApp = [this](const std::string& commandLine) {
            made.push_back(commandLine);
            return std::unique_ptr<CGameApp>();
        };
    }
    void TearDown() override {
        SetSpawnHook(nullptr);
        AppFixture::TearDown();
    }
    std::vector<std::string> spawned, made;
    bool spawnWorks = true;
    ClientEntryHooks hooks;
};

// A home where no lock file can be made (read-only, or not a folder at all;
// here a file, as root may write any folder).
class ClientStartLocklessHome : public ClientStart {
protected:
    TempFolder temporary;
    const std::string home = temporary.Write("home", "a file: nothing can be made under it");
    ScopedEnv homeEnv{"HOME", home.c_str()};
};

// ... and a first copy that took its lock in the test's temporary folder.
class ClientStartFirstCopyInTemporary : public ClientStartLocklessHome {
protected:
    void SetUp() override {
        ClientStartLocklessHome::SetUp();
        first = std::make_unique<InstanceLock>("-Morvane-");
        ASSERT_FALSE(first->HeldElsewhere());
        ASSERT_EQ(first->Failure(), "");
    }
    void TearDown() override {
        first.reset();
        ClientStartLocklessHome::TearDown();
    }
    ScopedEnv tmpEnv{"TMPDIR", temporary.path().c_str()};
    std::unique_ptr<InstanceLock> first;
};

TEST_F(ClientStart, OnlyGoStartsTheGameOtherWordsStartTheLauncher) {
    struct Row {
        const char* argument;
        const char* whole;
        bool game;
    } rows[] = {{"go", "", true},   {"", "go", true},   {"", "", false},       {"GO", "", false},
                {"go ", "", false}, {"x", "go", false}, {"Morvane", "", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.argument) + "|" + row.whole);
        spawned.clear();
        made.clear();
        // The test's maker makes no application: that start fails.
        EXPECT_EQ(ClientMain(row.argument, row.whole, hooks), row.game ? 1 : 0);
        EXPECT_EQ(made.size(), row.game ? 1u : 0u);
        EXPECT_EQ(spawned, row.game ? std::vector<std::string>{} : std::vector<std::string>{"QOR.exe Morvane"});
    }
    EXPECT_TRUE(messages.empty());
    spawnWorks = false;
    EXPECT_EQ(ClientMain("", "", hooks), 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Morvane|Cannot execute the file.!"});
}

TEST_F(ClientStart, ASecondCopyEndsBeforeAnything) {
    InstanceLock first("-Morvane-");
    ASSERT_FALSE(first.HeldElsewhere());
    for (const char* word : {"go", "x"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientMain(word, "", hooks), 1);
        // The player learns why nothing opened, in the line every other end writes.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("QOR: the game ends: ", 0), 0u) << said;
        EXPECT_NE(said.find("another copy already runs"), std::string::npos) << said;
    }
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(messages.empty());
}

// A home where no lock file can be made: the copies of the user meet in
// their own folder of the temporary folder, and where even that is not the
// user's own, a copy refuses to run rather than run beside another.
TEST_F(ClientStartFirstCopyInTemporary, AHomeThatTakesNoLockStillKeepsOneCopyPerUser) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another copy already runs"), std::string::npos);
    EXPECT_TRUE(made.empty());
    first.reset();
    // The user's folder there taken by someone else (here: one anyone may write).
    const std::string folder = temporary.Path("qor-" + std::to_string(getuid()));
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("one copy of the game per user cannot be made"), std::string::npos) << said;
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(spawned.empty());
}

// A home that takes no lock file for a while (out of inodes): the copy
// started then holds the temporary folder's lock only; a copy started once
// the home takes files again still meets it and ends.
TEST_F(ClientStartFirstCopyInTemporary, TwoPlacesOfTheLockStillKeepOneCopy) {
    ASSERT_EQ(unlink(home.c_str()), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("another copy already runs"), std::string::npos) << said;
    EXPECT_TRUE(made.empty());
}

// A home that never held a lock file and takes none, each copy started with
// a temporary folder of its own: the second copy still meets the first and
// ends.
TEST_F(ClientStartLocklessHome, AHomeThatTakesNoLockKeepsOneCopyWhateverTheTemporaryFolders) {
    const std::string firstTmp = temporary.Path("a"), secondTmp = temporary.Path("b");
    ASSERT_EQ(mkdir(firstTmp.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(secondTmp.c_str(), 0700), 0);
    std::unique_ptr<InstanceLock> first;
    {
        ScopedEnv tmpEnv{"TMPDIR", firstTmp.c_str()};
        first = std::make_unique<InstanceLock>("-Morvane-");
    }
    ASSERT_FALSE(first->HeldElsewhere());
    ScopedEnv tmpEnv{"TMPDIR", secondTmp.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("another copy already runs"), std::string::npos) << said;
    // The line names where the first copy holds its lock (a maintainer looks
    // there for it), not a file under a home that can hold none.
    const size_t lock = said.find("(lock ");
    ASSERT_NE(lock, std::string::npos) << said;
    const std::string named = said.substr(lock + 6, said.rfind(')') - lock - 6);
    EXPECT_TRUE(named.rfind("@qor-", 0) == 0 || access(named.c_str(), F_OK) == 0) << named;
    EXPECT_TRUE(made.empty());
    // Once the first has ended, a copy starts.
    first.reset();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);  // the test's maker makes no application
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(ClientStart, AClientRunningOutsideTheTestChangesNothing) {
    // A client of the machine's own runtime folder holds its lock.
    TempFolder machine;
    std::unique_ptr<InstanceLock> running;
    {
        ScopedEnv elsewhere{"HOME", machine.path().c_str()};
        running = std::make_unique<InstanceLock>("-Morvane-");
    }
    ASSERT_FALSE(running->HeldElsewhere());
    EXPECT_EQ(InstanceLock::LockPath("-Morvane-").rfind(runtime.path() + "/", 0), 0u);
    EXPECT_EQ(ClientMain("go", "", hooks), 1);  // the test's maker makes no application
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(ClientStart, SigtermAndSigintEndTheLoopAndTheCleanUpRuns) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        int updates = 0;
        hooks.makeApp = [this, sig, &updates](const std::string&) {
            MakeApp();
            app->SetFirstScreenMaker([this, sig, &updates](IScreenHost& host) {
                auto* screen = new CScriptedScreen(host, "A", nullptr, {});
                screen->onUpdate = [this, sig, &updates](CScriptedScreen& s) {
                    updates = s.updates;
                    if (s.updates == 3) {
                        // Saved again at the end of a normal run.
                        TheRegistry().DeleteValue(kOptionsKeyPath, "WindowMode");
                        raise(sig);
                    }
                    if (s.updates == 100) window->PostQuitMessage(0);
                };
                return screen;
            });
            return std::unique_ptr<CGameApp>(std::move(app));
        };
        // What the run found (a shell's background job finds SIGINT ignored).
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        EXPECT_EQ(ClientMain("go", "", hooks), 0);
        EXPECT_EQ(updates, 3);
        EXPECT_TRUE(TheRegistry().GetDword(kOptionsKeyPath, "WindowMode").has_value());
        EXPECT_TRUE(messages.empty());
        // The handlers are gone with the run: what was there before is back.
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
}

// A stop signal that comes while the start-up is under way ends it between
// its steps: no window, device or first screen (made after the window) is
// made only to be closed, and the end is a stop's, not a failed start's.
TEST_F(ClientStart, AStopSignalDuringTheStartUpEndsItBeforeTheWindow) {
    int screensMade = 0;
    hooks.makeApp = [this, &screensMade](const std::string&) {
        MakeApp();
        // The graphics system is made with the start-up's data, before the window.
        configureSystem = [](platform::CGfxRecordingSystem&) { raise(SIGTERM); };
        app->SetFirstScreenMaker([&screensMade](IScreenHost& host) {
            ++screensMade;
            return new CScriptedScreen(host, "A", nullptr, {});
        });
        return std::unique_ptr<CGameApp>(std::move(app));
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    configureSystem = nullptr;
    EXPECT_EQ(screensMade, 0) << "the start-up went on past its window";
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_NE(said.find("QOR: the game ends: a stop signal (SIGTERM).\n"), std::string::npos) << said;
}

// The options store the client makes at its start (the real one, under the
// user's config folder) clears what killed saves left beside it, and leaves
// every other file of that folder alone.
TEST_F(ClientStart, TheStartRemovesOnlyTheLeftoversOfTheStoresOwnSaves) {
    SetRegistry(nullptr);  // the client makes its own, as a player's start does
    const std::string folder = config.path() + "/qor";
    ASSERT_TRUE(CreateFolders(folder));
    const std::string ours(kTemporaryPrefix);
    struct Row {
        std::string name;
        bool removed;
    } rows[] = {
        {ours + "registry.txt.Q1w2E3", true}, {"registry.txt.backup", false}, {"registry.txt.old123", false},
        {"registry.txt.9f8e7d", false},       {ours + "registry.txt.bak", false}, {"notes.txt", false},
    };
    for (const Row& row : rows) ASSERT_TRUE(WriteWholeFile(folder + "/" + row.name, "mine", 4));
    hooks.makeApp = [this](const std::string&) {
        MakeApp();
        app->SetFirstScreenMaker([this](IScreenHost& host) {
            auto* screen = new CScriptedScreen(host, "A", nullptr, {});
            screen->onUpdate = [this](CScriptedScreen&) { window->PostQuitMessage(0); };
            return screen;
        });
        return std::unique_ptr<CGameApp>(std::move(app));
    };
    EXPECT_EQ(ClientMain("go", "", hooks), 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (const Row& row : rows) EXPECT_EQ(FileExists(folder + "/" + row.name), !row.removed) << row.name;
    // The run saved its options into the store beside them.
    EXPECT_TRUE(FileExists(folder + "/registry.txt"));
    SetRegistry(CreateMemoryRegistry());
}

TEST_F(ClientStart, AFailedStartShowsTheErrorTitledWithTheWindowTitle) {
    ASSERT_TRUE(DeleteFile(tmp.path() + "\\PACKAGELIST.DRL"));
    ASSERT_TRUE(DeleteFile(tmp.path() + "\\MSG.DAT"));  // the patcher's loose copy
    hooks.makeApp = [this](const std::string&) {
        MakeApp();
        return std::unique_ptr<CGameApp>(std::move(app));
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientMain("go", "", hooks), 1);
    EXPECT_EQ(messages, std::vector<std::string>{"-Morvane-|not found file!!! (MSG.DAT)"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("QOR: the game ends: the start failed: not found file!!! "
                                                          "(MSG.DAT).\n"),
              std::string::npos);
}

class SystemCheck : public AppFixture {};

TEST_F(SystemCheck, MinimumsAndGrades) {
    MakeApp();
    struct Row {
        SystemFigures figures;
        int passes;
        int message;  // the failing check's message
        int grade;
    } rows[] = {
        {{1u << 20, 3000, 1u << 18}, 1, -1, 0},
        {{220201, 3000, 1u << 18}, 1, -1, 3},  // 256 MB less 16 %
        {{220200, 3000, 1u << 18}, 0, MSG_APP_ERROR_MEMORY_FALIED, 3},
        {{1u << 20, 999, 1u << 18}, 0, MSG_APP_ERROR_CPU_SPEED_FAILED, 3},
        {{1u << 20, 0, 1u << 18}, 1, -1, 3},  // no clock speed told
        {{1u << 20, 3000, 31999}, 0, MSG_APP_ERROR_VIDEO_MEM_FAILED, 3},
        {{1u << 20, 3000, 0}, 1, -1, 0},  // a driver that tells no video memory: the other figures grade
        {{450000, 3000, 0}, 1, -1, 2},
        {{450000, 3000, 1u << 18}, 1, -1, 2},
        {{1u << 20, 2000, 150000}, 1, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.figures.memoryKb);
        app->SetSystemFigures(row.figures);
        ErrorReport().Set(0, "");
        EXPECT_EQ(app->CheckMinimumSpec(256, 1000, "1 GHz", 32, 0), row.passes);
        if (row.message >= 0) {
            EXPECT_EQ(ErrorReport().GetCode(), 0u);
            EXPECT_FALSE(ErrorReport().Text().empty());
        }
        EXPECT_EQ(app->GetSystemGrade(), row.grade);
    }
}

TEST_F(SystemCheck, TheVideoMemoryIsTheGraphicsSystems) {
    MakeApp(true, false);
    configureSystem = [](CGfxRecordingSystem& made) { made.videoMemoryKb = 262144; };
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    EXPECT_EQ(app->Figures().videoKb, 262144u);
    EXPECT_GT(app->Figures().memoryKb, 0u);
}

TEST_F(SystemCheck, UserFoldersAreMadeWhereMissing) {
    MakeApp();
    ASSERT_TRUE(CreateFolders(documents.path() + "\\QOR\\SCREENSHOT"));
    ASSERT_TRUE(WriteWholeFile(documents.path() + "\\QOR\\SCREENSHOT\\keep.jpg", "x", 1));
    app->CreateUserFolders();
    EXPECT_EQ(app->ScreenshotFolder(), documents.path() + "\\QOR\\SCREENSHOT");
    EXPECT_EQ(app->ReplayFolder(), documents.path() + "\\QOR\\REPLAY");
    EXPECT_TRUE(FolderExists(app->ReplayFolder()));
    EXPECT_TRUE(FileExists(documents.path() + "\\QOR\\SCREENSHOT\\keep.jpg"));
}

// A copy killed while it wrote a screenshot or a replay left the part it had
// under the hidden temporary name; the next start clears those away, and
// nothing else in the folders, whatever it is called.
TEST_F(SystemCheck, AStartClearsThePartsOfWritesAKilledCopyLeft) {
    const std::string shots = documents.path() + "\\QOR\\SCREENSHOT";
    const std::string replays = documents.path() + "\\QOR\\REPLAY";
    ASSERT_TRUE(CreateFolders(shots));
    ASSERT_TRUE(CreateFolders(replays));
    const struct {
        std::string path;
        bool stays;
    } files[] = {
        {shots + "\\.qor-partial-QOR_20261216040000.JPG.a1B2c3", false},
        {replays + "\\.qor-partial-REPLAY_20261216040000.SRD.Zz9999", false},
        {shots + "\\QOR_20261216040000.JPG", true},
        {shots + "\\.qor-partial-notes.txt", true},
        {replays + "\\.qor-partial-REPLAY.SRD.abc", true},
        {replays + "\\.qor-partial-x.y.ab-def", true},
    };
    for (const auto& f : files) ASSERT_TRUE(WriteWholeFile(f.path, "x", 1)) << f.path;
    MakeApp();
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    for (const auto& f : files) EXPECT_EQ(FileExists(f.path), f.stays) << f.path;
}

TEST_F(SystemCheck, OptionsAreSavedAtTheEndOnlyWhenTheyWereLoaded) {
    MakeApp();
    app->Options().gammaValue = 1.5f;
    app.reset();
    EXPECT_TRUE(TheRegistry().GetString(kOptionsKeyPath, "GammaValue").has_value());
    SetRegistry(CreateMemoryRegistry());
    ASSERT_TRUE(DeleteFile(tmp.path() + "\\VAZE.INI"));
    MakeApp();
    ASSERT_TRUE(app->LoaderFailed());
    TheRegistry().DeleteValue(kOptionsKeyPath, "WindowMode");
    app.reset();
    EXPECT_FALSE(TheRegistry().GetDword(kOptionsKeyPath, "WindowMode").has_value());
}

TEST_F(ErrorPopup, AOneButtonBoxHoldsTheScreenUntilConfirmed) {
    MakeApp();
    CScriptedScreen* screen = nullptr;
    app->SetFirstScreenMaker([&](IScreenHost& host) { return screen = new CScriptedScreen(host, "A", nullptr, {0}); });
    ASSERT_EQ(app->CreateApp(), 1);
    ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
    IMessageBoxHost& box = app->MessageBox();
    std::vector<int> held;
    screen->onUpdate = [&](CScriptedScreen& s) {
        held.push_back(s.CheckMessageBoxConfirm());
        switch (s.updates) {
            case 1:
                ShowMessageBox(box, "two buttons", 2, 0);
                break;
            case 2:
                ShowMessageBox(box, "one button", 1, 0);
                break;
            case 3:
                input->SetKey(DIK_RETURN, true);
                break;  // Enter confirms a one-button box like OK: the next check hides it
            case 4:
                input->SetKey(DIK_RETURN, false);
                break;
            case 5:
                ShowMessageBox(box, "again", 1, 0);
                break;
            case 6:
                input->SetKey(DIK_ESCAPE, true);
                break;
            case 7:
                input->SetKey(DIK_ESCAPE, false);
                break;
            case 9:
                window->PostQuitMessage(0);
                break;
        }
    };
    EXPECT_EQ(app->RunMessageLoop(), 1);
    // Update 4 confirms by Enter, update 8 by Escape released; both still hold their frame.
    EXPECT_EQ(held, (std::vector<int>{0, 0, 1, 1, 0, 1, 1, 1, 0}));
    EXPECT_FALSE(box.Visible());
}

// The client's screen table: every screen a row makes is the screen of that
// row, and every successor a row names can be made.
class ClientScreenTable : public AppFixture {};

TEST_F(ClientScreenTable, EveryRowMakesItsScreenAndEverySuccessorCanBeMade) {
    MakeApp();
    app->SetFirstScreenMaker([](IScreenHost& host) { return new CScriptedScreen(host, "A", nullptr, {}); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    const std::map<ScreenId, std::function<bool(CScreen*)>> kinds = {
        {ScreenId::Logo, [](CScreen* s) { return dynamic_cast<CLogoScreen*>(s) != nullptr; }},
        {ScreenId::Login, [](CScreen* s) { return dynamic_cast<CLoginScreen*>(s) != nullptr; }},
        {ScreenId::Connect, [](CScreen* s) { return dynamic_cast<CConnectScreen*>(s) != nullptr; }},
        {ScreenId::Nickname, [](CScreen* s) { return dynamic_cast<CNicknameScreen*>(s) != nullptr; }},
        {ScreenId::Channel, [](CScreen* s) { return dynamic_cast<CChannelScreen*>(s) != nullptr; }},
        {ScreenId::Lobby, [](CScreen* s) { return dynamic_cast<CLobbyScreen*>(s) != nullptr; }},
        {ScreenId::HeroSelect, [](CScreen* s) { return dynamic_cast<CHeroSelectScreen*>(s) != nullptr; }},
        {ScreenId::WaitRoom, [](CScreen* s) { return dynamic_cast<CWaitRoomScreen*>(s) != nullptr; }},
        {ScreenId::Market, [](CScreen* s) { return dynamic_cast<CMarketScreen*>(s) != nullptr; }},
        {ScreenId::MyInfo, [](CScreen* s) { return dynamic_cast<CMyInfoScreen*>(s) != nullptr; }},
        {ScreenId::Loading, [](CScreen* s) { return dynamic_cast<CLoadingScreen*>(s) != nullptr; }},
        {ScreenId::Play, [](CScreen* s) { return dynamic_cast<CPlayScreen*>(s) != nullptr; }},
    };
    const CScreenTable& table = app->ScreenTable();
    for (size_t i = 0; i < CScreenTable::kCount; ++i) {
        const ScreenId id = static_cast<ScreenId>(i);
        SCOPED_TRACE(ScreenName(id));
        const auto kind = kinds.find(id);
        EXPECT_EQ(table.HasMaker(id), kind != kinds.end());
        if (kind != kinds.end()) {
            std::unique_ptr<CScreen> made(table.Make(id, *app));
            EXPECT_TRUE(kind->second(made.get()));
            // The screen runs on the application it was made for.
            if (made) {
                EXPECT_EQ(&made->Host(), static_cast<IScreenHost*>(app.get()));
            }
        }
        for (ScreenId next : table.Successors(id)) EXPECT_TRUE(table.HasMaker(next)) << ScreenName(next);
    }
    // Every screen's error popup returns to the login.
    EXPECT_EQ(table.Successors(ScreenId::Base), std::vector<ScreenId>{ScreenId::Login});
}

// A screen that could not be made when its turn came: the client does not
// start, and the player reads which screen lacks which.
TEST_F(ClientStart, ASuccessorWithoutAMakerFailsTheStartNamingTheScreen) {
    struct Row {
        ScreenId missing;
        const char* text;
    } rows[] = {
        {ScreenId::Login, "the screen base hands over to the login screen, which the screen table cannot make"},
        {ScreenId::Market, "the lobby screen hands over to the market screen, which the screen table cannot make"},
        {ScreenId::Play, "the loading screen hands over to the play screen, which the screen table cannot make"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ScreenName(row.missing));
        messages.clear();
        bool firstScreenMade = false;
        hooks.makeApp = [&](const std::string&) {
            MakeApp();
            app->ScreenTable().SetMaker(row.missing, nullptr);
            app->SetFirstScreenMaker([&](IScreenHost& host) {
                firstScreenMade = true;
                return new CScriptedScreen(host, "A", nullptr, {});
            });
            return std::unique_ptr<CGameApp>(std::move(app));
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientMain("go", "", hooks), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages, std::vector<std::string>{std::string("-Morvane-|") + row.text});
        EXPECT_FALSE(firstScreenMade);
    }
}
