// The patch dialog in a real window under Xvfb, patching from nginx on
// loopback: what it shows, real clicks and keys, and the hand-over.
#include <gtest/gtest.h>

#include <FL/Fl_BMP_Image.H>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "patcher/PatchStrings.h"
#include "patcher/SkinnedStatic.h"
#include "patcher/ZEMBitmapButton.h"
#include "patcher/ZEMPatchDlg.h"
#include "patcher/ZEMStaticEx.h"
#include "platform/Dialog.h"
#include "platform/Ini.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tests/patcher_window/PatchWindowSupport.h"
#include "tests/servers/LocalHttpServer.h"
#include "tests/servers/RealServer.h"

namespace fs = std::filesystem;

namespace {

// Questions() counts only boxes that carry exactly this text, have the title "Patch Message" and
// ask a question.
constexpr const char* kQuestion = "Are you sure to cancel the patch?";

// Each test gets its own temporary folder, patch site, nginx server and dialog. Every box the code
// under test raises goes to a hook, which records it and answers with `answer` instead of showing
// it.
class PatchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartDialogs()) << "no display";
        // The hook appends under m_mutex, the same lock Boxes() takes, so reads from the test see
        // a whole vector. With `answer` false, a question is answered No.
        platform::SetDialogHook([this](const platform::DialogBox& box) {
            std::lock_guard<std::mutex> lock(m_mutex);
            boxes.push_back(box);
            return answer;
        });
    }
    void TearDown() override {
        // The dialog is destroyed while the hook is still set.
        dialog.reset();
        // The window's end reaches the X server now, not with some later request.
        Fl::check();
        platform::SetDialogHook(nullptr);
    }

    // Versions A and B on nginx; slow: a 6 MB file of B that arrives at 1 MB/s.
    void StartSite(bool slow) {
        // The location is added before Start so that nginx serves BIG.DAT throttled from its first
        // request.
        if (slow) http.AddLocation("location = /patch/BIG.DAT { limit_rate 1m; }");
        QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
        ASSERT_TRUE(site.MakeVersions(Server(), false));
        // BIG.DAT is written after MakeVersions: 1000 bytes in A and 6 << 20 = 6,291,456 bytes in
        // B. The update must fetch the large file, which takes about six seconds at 1 MB/s and
        // leaves time to act during the download.
        if (slow) {
            tmp.Write("A/BIG.DAT", std::string(1000, 'a'));
            tmp.Write("B/BIG.DAT", std::string(6 << 20, 'b'));
        }
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(http.Port()); }
    // A [PATCH] key of both versions, so that the patch does not replace VAZE.INI.
    void SetPatchKey(const std::string& key, const std::string& value) {
        ASSERT_TRUE(platform::WriteProfileString("PATCH", key, value, site.a + "/VAZE.INI"));
        ASSERT_TRUE(platform::WriteProfileString("PATCH", key, value, site.b + "/VAZE.INI"));
    }
    // Opens the English dialog for "QOR" on the game folder and pumps events for up to 5 s until
    // the window is shown and has an X id. Settle then lets the first paint finish before a test
    // clicks or takes a screenshot.
    void Open() {
        dialog = std::make_unique<CZEMPatchDlg>(kLanguageEnglish);
        ASSERT_TRUE(dialog->LoadPatchConfig("QOR", site.game));
        dialog->OnInitDialog();
        ASSERT_TRUE(PumpUntil(5000, [&] { return dialog->shown() && WindowId(*dialog) != 0; }));
        Settle();
    }
    // The engine's state bits; the tests use FINISHED, CANCEL and WORKER_DONE.
    uint32_t Flags() { return dialog->Engine().Flags(); }
    // The worker has ended and its hand-over ran.
    bool HandedOver() {
        return PumpUntil(60000, [&] {
            // A dialog that has ended counts at once. Otherwise the done flag alone is not enough:
            // the worker thread must also have stopped running. The wait lasts up to 60 s.
            return dialog->Ended() || ((Flags() & PATCH_FLAG_WORKER_DONE) && !dialog->Engine().WorkerRunning());
        });
    }
    // A folder one version behind patched through the dialog, with the real
    // spawn, and its Start clicked until the dialog ends; prepareFolder
    // shapes the game folder before the dialog opens.
    void PatchThenStart(const std::function<void()>& prepareFolder) {
        StartSite(false);
        ASSERT_TRUE(site.Publish(site.b, 2));
        ASSERT_TRUE(site.Install(site.a));
        prepareFolder();
        // With the hook cleared, the client is really spawned rather than recorded.
        platform::SetSpawnHook(nullptr);
        Open();
        ASSERT_TRUE(HandedOver());
        ASSERT_NE(Flags() & PATCH_FLAG_FINISHED, 0u) << dialog->Engine().ErrorText();
        const LayoutRect& s = dialog->Layout().startButton;
        ASSERT_TRUE(ClickAt(*dialog, CenterX(s), CenterY(s)));
        ASSERT_TRUE(PumpUntil(5000, [&] { return dialog->Ended(); }));
    }
    // Waits up to 20 s until a part of a file is arriving. On the slow site this falls inside the
    // BIG.DAT download, so the engine is still busy.
    bool Patching() {
        return PumpUntil(20000, [&] { return site.PartArriving(); });
    }
    // Returns a copy taken under the lock, so callers can iterate without holding it while the
    // hook keeps appending.
    std::vector<platform::DialogBox> Boxes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return boxes;
    }
    int Questions() {
        int n = 0;
        // Each matching box adds a bool, which counts as 1.
        for (const auto& b : Boxes()) n += b.question && b.text == kQuestion && b.title == "Patch Message";
        return n;
    }
    // Uses integer division: a button at x 551 with w 120 gives 551 + 60 = 611.
    int CenterX(const LayoutRect& r) { return r.x + r.w / 2; }
    int CenterY(const LayoutRect& r) { return r.y + r.h / 2; }

    PatchTestEnvironment env;
    TempFolder tmp;
    // The members are initialised in declaration order, so tmp exists before site takes its path,
    // and site before http takes its folders.
    CPatchSite site{tmp.path()};
    CLocalHttpServer http{site.www, site.work};
    std::unique_ptr<CZEMPatchDlg> dialog;
    // Read by the hook on each box. A test may set it before a click to answer the next question
    // Yes.
    bool answer = false;
    std::vector<platform::DialogBox> boxes;
    std::mutex m_mutex;
};

}  // namespace

TEST_F(PatchDialogTest, ShowsSkinNoticeButtonsAndFollowsTheEngine) {
    StartSite(false);
    // An empty NOTICE_URL leaves the view on the game folder's DefaultNotice.htm, whose green
    // background is checked below.
    SetPatchKey("NOTICE_URL", "");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    tmp.Write("game/DefaultNotice.htm", "<html><body bgcolor=\"#00FF00\"><p>local</p></body></html>");
    Open();
    EXPECT_STREQ(dialog->label(), "Morvane");
    const DialogLayout& layout = dialog->Layout();
    // The dialog's size matches the skin bitmap, whose width of 691 is asserted below.
    EXPECT_EQ(dialog->w(), 691);
    EXPECT_EQ(dialog->h(), 537);
    ASSERT_TRUE(HandedOver());
    ASSERT_FALSE(dialog->Ended()) << dialog->Engine().ErrorText();
    ASSERT_NE(Flags() & PATCH_FLAG_FINISHED, 0u);
    EXPECT_EQ(dialog->StatusLabel(), "Patch finished");
    EXPECT_GT(dialog->TotalBarMaximum(), 1.0);
    EXPECT_EQ(dialog->TotalBarValue(), dialog->TotalBarMaximum());
    EXPECT_TRUE(dialog->RepatchButton().active());
    EXPECT_EQ(dialog->StartButton().OutId(), 137);
    Settle();

    Screenshot shot = TakeScreenshot(*dialog);
    ASSERT_EQ(shot.width, 691);
    Fl_BMP_Image logo((site.game + "/PATCHLOGO.BMP").c_str());
    ASSERT_EQ(logo.w(), 691);
    // Reads the BMP's decoded pixels as 3 bytes per pixel with rows of 691. For example, (5,5)
    // starts at (5*691+5)*3 = 10380. These are compared with the screenshot wherever only the skin
    // should show.
    auto logoAt = [&](int x, int y) {
        const uchar* p = reinterpret_cast<const uchar*>(logo.data()[0]) + (static_cast<size_t>(y) * 691 + x) * 3;
        return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    };
    // The skin around the controls: the frame's edge, between the bars and the buttons, the far corner.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{680, 450}, std::pair{690, 536}, std::pair{400, 520}})
        EXPECT_TRUE(Near(shot.At(x, y), logoAt(x, y))) << x << "," << y << ": " << std::hex << shot.At(x, y);
    // The notice's background inside WEB's rectangle.
    EXPECT_TRUE(Near(shot.At(layout.web.x + layout.web.w - 40, layout.web.y + layout.web.h - 20), 0x00FF00))
        << std::hex << shot.At(layout.web.x + layout.web.w - 40, layout.web.y + layout.web.h - 20);
    // The finished start button: its white-keyed corners show the skin, its middle the green image.
    const LayoutRect& s = layout.startButton;
    for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{s.x + s.w - 1, s.y + s.h - 1}})
        EXPECT_TRUE(Near(shot.At(x, y), logoAt(x, y)))
            << "corner " << x << "," << y << std::hex << " " << shot.At(x, y);
    // Takes a point 10 px in from the button's left edge at half its height, inside the image
    // rather than at a keyed corner.
    uint32_t middle = shot.At(s.x + 10, s.y + s.h / 2);
    EXPECT_TRUE(Near(middle, 0x209030)) << std::hex << middle;
    // The status line is white text on the skin.
    bool white = false;
    // Scans the first 150 columns of the status line's rectangle for any pixel within 40 of white
    // in each channel, and stops once one is found.
    for (int x = layout.fileStatic.x; x < layout.fileStatic.x + 150 && !white; ++x)
        for (int y = layout.fileStatic.y; y < layout.fileStatic.y + layout.fileStatic.h; ++y)
            if (Near(shot.At(x, y), 0xFFFFFF, 40)) white = true;
    EXPECT_TRUE(white);
}

TEST_F(PatchDialogTest, WhilePatchingTheButtonsAreKeyedAndStartAsksFirst) {
    StartSite(true);
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    Open();
    ASSERT_TRUE(Patching());
    Settle();
    Screenshot shot = TakeScreenshot(*dialog);
    const LayoutRect& s = dialog->Layout().startButton;
    const LayoutRect& r = dialog->Layout().repatchButton;
    // The button's top corners and the repatch button's top-left corner must not show the magenta
    // key colour. Each must match the pixel 2 px up and left, which lies outside the button on the
    // skin, within 12 per channel.
    for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{s.x + s.w - 1, s.y}, std::pair{r.x, r.y}}) {
        EXPECT_FALSE(Near(shot.At(x, y), 0xFF00FF, 40)) << x << "," << y;
        EXPECT_TRUE(Near(shot.At(x, y), shot.At(x - 2, y - 2), 12)) << x << "," << y;
    }
    // While patching, the Start button shows its blue image, unlike the green one shown after a
    // finish.
    EXPECT_TRUE(Near(shot.At(s.x + 10, s.y + s.h / 2), 0x2040A0)) << std::hex << shot.At(s.x + 10, s.y + s.h / 2);
    EXPECT_FALSE(dialog->RepatchButton().active());

    // Enter and Escape change nothing.
    FocusWindow(*dialog);
    // No key may raise a box or close the dialog while patching.
    ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Return", "Escape", "KP_Enter"}));
    EXPECT_EQ(Boxes().size(), 0u);
    EXPECT_FALSE(dialog->Ended());
    EXPECT_TRUE(dialog->shown());

    // The window manager's close asks; No goes on.
    SendDeleteWindow(*dialog);
    // The hook answers No, so the engine gets no cancel request.
    ASSERT_TRUE(PumpUntil(5000, [&] { return Questions() == 1; }));
    EXPECT_EQ(Flags() & PATCH_FLAG_CANCEL, 0u);

    // Start asks too; a double click is two clicks.
    ASSERT_TRUE(ClickAt(*dialog, CenterX(s), CenterY(s), 2));
    // Two clicks give two more questions, three in all. Both are answered No, so nothing is
    // cancelled.
    ASSERT_TRUE(PumpUntil(5000, [&] { return Questions() == 3; })) << Questions();
    EXPECT_EQ(Flags() & PATCH_FLAG_CANCEL, 0u);
    EXPECT_FALSE(dialog->Ended());

    // Yes cancels: the dialog ends and nothing is started.
    answer = true;
    ASSERT_TRUE(ClickAt(*dialog, CenterX(s), CenterY(s)));
    // Waits for the worker to end after the cancel. No client may be spawned, and the window must
    // be hidden.
    ASSERT_TRUE(HandedOver());
    EXPECT_TRUE(dialog->Ended());
    EXPECT_NE(Flags() & PATCH_FLAG_CANCEL, 0u);
    EXPECT_TRUE(env.spawns.empty());
    EXPECT_FALSE(dialog->shown());
}

TEST_F(PatchDialogTest, HoverShowsTheInImageAndTheLinkOpensTheHomePage) {
    StartSite(true);
    // The URL contains a space, and the expected spawn below shows it passed on unchanged after
    // xdg-open.
    SetPatchKey("HOMEPAGE_URL", "http://127.0.0.1:9/home page");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    Open();
    ASSERT_TRUE(Patching());
    FocusWindow(*dialog);
    const LayoutRect& s = dialog->Layout().startButton;
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(WindowId(*dialog)), std::to_string(CenterX(s)),
                         std::to_string(CenterY(s))}));
    // Waits up to 3 s until the button sees the pointer, then settles so the screenshot shows the
    // hover image.
    ASSERT_TRUE(PumpUntil(3000, [&] { return dialog->StartButton().Hover(); }));
    Settle();
    Screenshot shot = TakeScreenshot(*dialog);
    EXPECT_TRUE(Near(shot.At(s.x + 10, s.y + s.h / 2), 0x3070E0)) << std::hex << shot.At(s.x + 10, s.y + s.h / 2);

    const LayoutRect& link = dialog->Layout().homepageStatic;
    // Clicks 5 px in from the link's left edge so the click lands on its text, at the link's
    // vertical centre.
    ASSERT_TRUE(ClickAt(*dialog, link.x + 5, CenterY(link)));
    ASSERT_FALSE(env.spawns.empty());
    EXPECT_EQ(env.spawns.back(), "xdg-open http://127.0.0.1:9/home page");
}

TEST_F(PatchDialogTest, StartAfterAFinishedPatchStartsTheClientWithGo) {
    // A real stub client that writes down its arguments.
    const std::string record = tmp.Path("client-args");
    ASSERT_NO_FATAL_FAILURE(PatchThenStart([&] {
        // The stub writes its arguments into `record`. The chmod makes it executable so it can
        // really be spawned.
        tmp.Write("game/QOR.run", "#!/bin/sh\necho \"$@\" > '" + record + "'\n");
        ::chmod((site.game + "/QOR.run").c_str(), 0755);
    }));
    EXPECT_EQ(dialog->ExitStatus(), 0);
    // The client runs on its own, so its record is polled for up to 5 s.
    ASSERT_TRUE(PumpUntil(5000, [&] { return ReadFileText(record) == "go\n"; })) << ReadFileText(record);
    // Start after a finished patch asks no question.
    EXPECT_EQ(Questions(), 0);
}

// Start where the folder has no client: a failure that names the file, not
// a quiet end as if the game had started.
TEST_F(PatchDialogTest, StartWithoutTheClientFailsNamingIt) {
    ASSERT_NO_FATAL_FAILURE(PatchThenStart([&] { fs::remove(site.game + "/QOR.run"); }));
    // A missing client gives exit status 1 and exactly one box.
    EXPECT_EQ(dialog->ExitStatus(), 1);
    const std::vector<platform::DialogBox> shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Download and install the set-up file [QOR.run is missing]");
}

TEST_F(PatchDialogTest, HandOverRows) {
    StartSite(false);
    struct Row {
        const char* name;
        std::function<void()> prepare;
        bool afterPublish;
        std::string spawn;    // "" : nothing started
        std::string message;  // "" : no box
        int exitStatus;
    };
    // Each row starts from fresh versions. prepare runs before Publish when it changes B's files,
    // and after it when it changes what the server holds: PatchStop.txt is written straight into
    // the served patch folder.
    std::vector<Row> rows = {
        {"new patcher", [&] { tmp.Write("B/QORPatch.run", "#!/bin/sh\n# patcher B\n"); }, false,
         "QOR.exe QORPatchTemp.tmp", "", 0},
        {"new VAZE.INI", [&] { platform::WriteProfileString("INFO", "JOIN", "yes", site.b + "/VAZE.INI"); }, false,
         "QOR.exe QOR", "", 0},
        {"stop notice", [&] { tmp.Write("www/patch/PatchStop.txt", "Closed for maintenance."); }, true, "",
         "Closed for maintenance.", 1},
        {"failed run", [&] { site.SetIni("PATCH_SERVER", "127.0.0.1:" + std::to_string(FreeLoopbackPort())); }, false,
         "", "No response from the server", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Versions from the previous row are removed before they are made again.
        fs::remove_all(site.a);
        fs::remove_all(site.b);
        ASSERT_TRUE(site.MakeVersions(Server(), false));
        if (!row.afterPublish) row.prepare();
        ASSERT_TRUE(site.Publish(site.b, 2));
        if (row.afterPublish) row.prepare();
        ASSERT_TRUE(site.Install(site.a));
        // The spawns and boxes of the previous row are cleared, so the checks below see only this
        // row's.
        env.spawns.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            boxes.clear();
        }
        Open();
        ASSERT_TRUE(HandedOver());
        EXPECT_TRUE(dialog->Ended());
        EXPECT_EQ(dialog->ExitStatus(), row.exitStatus);
        // Keeps the text after the last '/': "/tmp/x/game/QOR.exe QOR" becomes "QOR.exe QOR".
        // Without a '/', rfind gives npos, +1 wraps to 0 and the whole string is kept.
        std::string spawned = env.spawns.empty() ? "" : env.spawns.back().substr(env.spawns.back().rfind('/') + 1);
        EXPECT_EQ(spawned, row.spawn);
        std::vector<platform::DialogBox> shown = Boxes();
        if (row.message.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Patch Message");
            EXPECT_NE(shown[0].text.find(row.message), std::string::npos) << shown[0].text;
            EXPECT_FALSE(shown[0].question);
        }
        // Closes this row's dialog and removes everything the row built, so the next row publishes
        // and installs from nothing.
        dialog.reset();
        fs::remove_all(site.a);
        fs::remove_all(site.b);
        fs::remove_all(site.game);
        fs::remove_all(site.www + "/patch");
        // Puts the recorded PatchKey back to 1 so that the next row starts again from level 1.
        platform::TheRegistry().SetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey", 1);
    }
}

TEST_F(PatchDialogTest, RepatchFetchesAChangedLocalFileAgain) {
    StartSite(false);
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    Open();
    ASSERT_TRUE(HandedOver());
    ASSERT_NE(Flags() & PATCH_FLAG_FINISHED, 0u) << dialog->Engine().ErrorText();
    // Counts the requests for NOTICE.TXT so far, so the repatch must add exactly one.
    int before = http.CountRequests("GET /patch/NOTICE.TXT ");
    tmp.Write("game/NOTICE.TXT", "changed by the player\n");
    const LayoutRect& r = dialog->Layout().repatchButton;
    ASSERT_TRUE(ClickAt(*dialog, CenterX(r), CenterY(r)));
    ASSERT_TRUE(PumpUntil(10000, [&] { return http.CountRequests("GET /patch/NOTICE.TXT ") == before + 1; }));
    ASSERT_TRUE(HandedOver());
    // The repatch button comes back once the second run has ended, and by then the local file
    // holds the server's text again.
    ASSERT_TRUE(PumpUntil(30000, [&] { return dialog->RepatchButton().active(); }));
    EXPECT_EQ(ReadFileText(site.game + "/NOTICE.TXT"), "new notice\n");
    EXPECT_FALSE(dialog->Ended());
}

TEST_F(PatchDialogTest, NoticeShowsTheLocalPageThenTheServersPage) {
    StartSite(false);
    // The notice URL points at this test's nginx, so the page request can be counted in its access
    // log.
    SetPatchKey("NOTICE_URL", "http://" + Server() + "/notice.htm");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    tmp.Write("game/DefaultNotice.htm", "<html><body bgcolor=\"#00FF00\">local page</body></html>");
    // The server's page in code page 949: "공지" (notice).
    tmp.Write("www/notice.htm",
              std::string("<html><body bgcolor=\"#0000FF\">server page \xB0\xF8\xC1\xF6</body></html>"));
    Open();
    // The local page shows first, and the server's page replaces it within 10 s.
    ASSERT_TRUE(PumpUntil(10000, [&] { return dialog->NoticeHtml().find("server page") != std::string::npos; }))
        << dialog->NoticeHtml();
    // The bytes the server sent in code page 949 appear in NoticeHtml as their UTF-8 form.
    EXPECT_NE(dialog->NoticeHtml().find("server page \xEA\xB3\xB5\xEC\xA7\x80"), std::string::npos);
    // The page is requested exactly once, with this method, protocol and content type as the log
    // records them.
    EXPECT_EQ(http.CountRequests("GET /notice.htm HTTP/1.1 [application/x-www-form-urlencoded]"), 1)
        << http.AccessLog();
    Settle();
    const LayoutRect& web = dialog->Layout().web;
    Screenshot shot = TakeScreenshot(*dialog);
    EXPECT_TRUE(Near(shot.At(web.x + web.w - 40, web.y + web.h - 20), 0x0000FF));
}

TEST_F(PatchDialogTest, AnUnreachableNoticeKeepsTheLocalPage) {
    StartSite(false);
    // Nothing listens on a free loopback port, so the fetch fails.
    SetPatchKey("NOTICE_URL", "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/notice.htm");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    tmp.Write("game/DefaultNotice.htm",
              "<html><body bgcolor=\"#00FF00\"><h1><a href=\"http://127.0.0.1:9/news\">NEWS NEWS NEWS NEWS</a></h1>"
              "local page</body></html>");
    Open();
    EXPECT_NE(dialog->NoticeHtml().find("local page"), std::string::npos);
    // Waits up to 15 s for the failed fetch to end. The view must still hold the local page
    // afterwards.
    ASSERT_TRUE(PumpUntil(15000, [&] { return !dialog->NoticeFetching(); }));
    EXPECT_NE(dialog->NoticeHtml().find("local page"), std::string::npos);

    // A link of the page opens in the desktop's browser; the view stays.
    const LayoutRect& web = dialog->Layout().web;
    // Clicks 40, 20 inside the view, which lands on the large heading link at the top of the local
    // page.
    ASSERT_TRUE(ClickAt(*dialog, web.x + 40, web.y + 20));
    ASSERT_FALSE(env.spawns.empty());
    EXPECT_EQ(env.spawns.back(), "xdg-open http://127.0.0.1:9/news");
    EXPECT_NE(dialog->NoticeHtml().find("local page"), std::string::npos);
}

TEST_F(PatchDialogTest, TheStatusAndTheLinkShowNamesWithAnAtWhole) {
    StartSite(false);
    SetPatchKey("HOMEPAGE_URL", "mailto:help@morvane.test");
    // A listed file the server does not have: the run stops on it, its name in the status line.
    tmp.Write("B/DATA/player@home.cfg", "the player's own settings");
    ASSERT_TRUE(site.Publish(site.b, 2));
    // The file stays in the published list but is removed from the server, so the download fails
    // on it.
    fs::remove(site.www + "/patch/DATA/player@home.cfg");
    ASSERT_TRUE(site.Install(site.a));
    Open();
    ASSERT_TRUE(HandedOver());
    std::vector<platform::DialogBox> shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to find the requested file patch/DATA/player@home.cfg");

    CSkinnedStatic* status = nullptr;
    // Takes the last skinned static among the dialog's children that is not the homepage link, as
    // the status line.
    for (int i = 0; i < dialog->children(); ++i) {
        auto* text = dynamic_cast<CSkinnedStatic*>(dialog->child(i));
        if (text && text != &dialog->HomepageLink()) status = text;
    }
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(dialog->StatusLabel(), "player@home.cfg Downloading files..");
    std::string why;
    // LabelShowsText compares pixels, so a label cut at "@" fails even when its stored text is
    // right.
    EXPECT_TRUE(LabelShowsText(*status, "player@home.cfg Downloading files..", &why)) << why;
    EXPECT_TRUE(LabelShowsText(dialog->HomepageLink(), "mailto:help@morvane.test", &why)) << why;
}
