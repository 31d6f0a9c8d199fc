// Whole runs against real nginx and pyftpdlib on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "patcher/PatchApp.h"
#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "platform/Ini.h"
#include "platform/NameHash.h"
#include "platform/Registry.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tests/servers/LocalFtpServer.h"
#include "tests/servers/LocalHttpServer.h"
#include "tests/servers/RealServer.h"
#include "tools/FileListWriter.h"

namespace fs = std::filesystem;

namespace {

// Registry key where the patcher keeps the installed level (PatchKey) and the PassStop switch;
// tests seed and read it through the in-memory registry that PatchTestEnvironment installs.
const char* const kKey = "SOFTWARE\\Brimholt\\QOR_ENG";

// A key that was never written reads as 0, so a run that stopped before recording a level is seen
// as level 0.
uint32_t InstalledLevel() { return platform::TheRegistry().GetDword(kKey, "PatchKey").value_or(0); }

// Members are built in declaration order: tmp before site, which needs its path, and site before
// http, which serves site.www and logs to site.work.
class HttpPatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed nginx start goes to QOR_NEED_SERVER with the server log; the versions are made
        // only after Start because VAZE.INI must name the port.
        QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
        // false writes CONNECT=HTTP into both versions' VAZE.INI.
        ASSERT_TRUE(site.MakeVersions("127.0.0.1:" + std::to_string(http.Port()), false));
    }

    PatchTestEnvironment env;
    TempFolder tmp;
    CPatchSite site{tmp.path()};
    CLocalHttpServer http{site.www, site.work};
};

// Publishes B at level 2, installs A and runs: the player ends with B's files and level.
void UpdateAToB(CPatchSite& site) {
    // Publish replaces www/patch, so B at level 2 is all the server offers; Install then puts a
    // fresh copy of A in the game folder.
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    CPatchSite::Result r = site.Run();
    // Both flags are masked so that a run that finished but also stopped still fails; the engine's
    // error text is printed on failure.
    EXPECT_EQ(r.flags & (PATCH_FLAG_FINISHED | PATCH_FLAG_STOPPED), PATCH_FLAG_FINISHED) << r.error;
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.b, &diff)) << diff;
    EXPECT_EQ(InstalledLevel(), 2u);
    // Unpacked packages must leave no .DRZ behind, and finished downloads must leave no partial
    // folder.
    EXPECT_TRUE(site.Leftovers().empty());
}

}  // namespace

TEST_F(HttpPatchRun, UpdatesVersionAToB) {
    UpdateAToB(site);
    // The fetched list is not kept in the game folder after the run.
    EXPECT_FALSE(fs::exists(site.game + "/FILELIST.DAT"));
    // Packages travel packed; a lower-case ".drp" is no package.
    EXPECT_EQ(http.CountRequests("GET /patch/DATA/INFO.DRP.DRZ "), 1);
    // A lower-case ".drp" is fetched under its own name, with no .DRZ added. The trailing space
    // ends the path in the access log line, so "X" does not also match "X.DRZ".
    EXPECT_EQ(http.CountRequests("GET /patch/DATA/lower.drp "), 1);
    // The name "A B#1%.DAT" travels percent-encoded: space as %20, # as %23 and % as %25.
    EXPECT_EQ(http.CountRequests("GET /patch/DATA/A%20B%231%25.DAT "), 1);
    // Files that did not change are not fetched.
    EXPECT_EQ(http.CountRequests("GET /patch/DATA/TEXTURE.DRP"), 0);
    // The stop notice is asked for once even though this test publishes none.
    EXPECT_EQ(http.CountRequests("GET /patch/PatchStop.txt "), 1);
}

TEST_F(HttpPatchRun, EqualLevelsFetchOnlyMissingFilesUntilRecheck) {
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    // Recording the published level as installed makes the run skip the digest of files that
    // exist, so only missing ones are fetched.
    platform::TheRegistry().SetDword(kKey, "PatchKey", 2);
    CPatchSite::Result r = site.Run();
    EXPECT_NE(r.flags & PATCH_FLAG_FINISHED, 0u) << r.error;
    // NOTICE.TXT differs in B but exists in A, so it stays; NEW.DAT is missing from A, so it is
    // fetched.
    EXPECT_EQ(ReadFileText(site.game + "/NOTICE.TXT"), "old notice\n");  // changed, but not looked at
    EXPECT_EQ(ReadFileText(site.game + "/DATA/MAP/DEEP/NEW.DAT"), ReadFileText(site.b + "/DATA/MAP/DEEP/NEW.DAT"));
    // Re-patch digests every file.
    r = site.Run(true);
    EXPECT_NE(r.flags & PATCH_FLAG_FINISHED, 0u) << r.error;
    EXPECT_EQ(r.flags & PATCH_FLAG_RECHECK, 0u);
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.b, &diff)) << diff;
}

TEST_F(HttpPatchRun, StopNoticeAndPassStop) {
    ASSERT_TRUE(site.Publish(site.b, 2));
    struct Case {
        bool notice;
        bool passStop;
        bool stops;
    };
    // The cases are: a notice with PassStop off stops the run; PassStop set runs past a notice; no
    // notice lets the run go on. A is reinstalled and level 1 is set each time, because a finished
    // case raises the level to 2.
    for (Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        ASSERT_TRUE(site.Install(site.a));
        platform::TheRegistry().SetDword(kKey, "PatchKey", 1);
        platform::TheRegistry().SetDword(kKey, "PassStop", c.passStop ? 1 : 0);
        // The previous case's notice is removed so it cannot carry over into this case.
        fs::remove(site.www + "/patch/PatchStop.txt");
        if (c.notice) tmp.Write("www/patch/PatchStop.txt", "Closed for maintenance\r\nback at 10\r\n");
        CPatchSite::Result r = site.Run();
        if (c.stops) {
            EXPECT_EQ(r.flags & (PATCH_FLAG_STOPPED | PATCH_FLAG_FINISHED), PATCH_FLAG_STOPPED);
            // The notice's CRLF line endings come back as LF in the error text.
            EXPECT_EQ(r.error, "Closed for maintenance\nback at 10\n");
            EXPECT_EQ(InstalledLevel(), 1u);
        } else {
            EXPECT_NE(r.flags & PATCH_FLAG_FINISHED, 0u) << r.error << c.notice << c.passStop;
            EXPECT_EQ(InstalledLevel(), 2u);
        }
    }
}

TEST_F(HttpPatchRun, TestReportIsOpened) {
    ASSERT_TRUE(site.Publish(site.b, 2));
    tmp.Write("www/patch/TestReport.txt", "report");
    ASSERT_TRUE(site.Install(site.a));
    CPatchSite::Result r = site.Run();
    EXPECT_NE(r.flags & PATCH_FLAG_FINISHED, 0u) << r.error;
    // The published report is copied into the game folder and opened with xdg-open, which the
    // spawn hook records instead of running.
    ASSERT_EQ(env.spawns.size(), 1u);
    EXPECT_EQ(env.spawns[0], "xdg-open " + site.game + "/TestReport.txt");
    EXPECT_EQ(ReadFileText(site.game + "/TestReport.txt"), "report");
}

TEST_F(HttpPatchRun, KeyFilesAreReplacedFirst) {
    // A new VAZE.INI: replaced, then the launcher starts the patcher again.
    platform::WriteProfileString("PATCH", "NOTICE_URL", "http://127.0.0.1/new", site.b + "/VAZE.INI");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    CPatchSite::Result r = site.Run();
    // SELF_UPDATE is in the mask to show that only the INI changed, not the patcher.
    EXPECT_EQ(r.flags & (PATCH_FLAG_STOPPED | PATCH_FLAG_RELAUNCH | PATCH_FLAG_SELF_UPDATE),
              PATCH_FLAG_STOPPED | PATCH_FLAG_RELAUNCH)
        << r.error;
    EXPECT_EQ(ReadFileText(site.game + "/VAZE.INI"), ReadFileText(site.b + "/VAZE.INI"));
    EXPECT_EQ(ReadFileText(site.game + "/NOTICE.TXT"), "old notice\n");  // nothing else yet
    // No level is written, because the run stopped before anything but the key file.
    EXPECT_EQ(InstalledLevel(), 0u);

    // A new patcher: saved beside the old one, executable, equal to B's.
    tmp.Write("B/QORPatch.run", "#!/bin/sh\n# patcher B\n");
    // The game folder is not reinstalled: it already holds B's VAZE.INI, so only the patcher
    // differs at level 3.
    ASSERT_TRUE(site.Publish(site.b, 3));
    CPatchSite::Result s = site.Run();
    EXPECT_EQ(s.flags & (PATCH_FLAG_STOPPED | PATCH_FLAG_SELF_UPDATE), PATCH_FLAG_STOPPED | PATCH_FLAG_SELF_UPDATE)
        << s.error;
    EXPECT_EQ(ReadFileText(site.game + "/QORPatchTemp.tmp"), "#!/bin/sh\n# patcher B\n");
    // The running patcher keeps A's bytes; B's is written beside it as QORPatchTemp.tmp.
    EXPECT_EQ(ReadFileText(site.game + "/QORPatch.run"), "#!/bin/sh\n# patcher A\n");
    struct stat st;
    ASSERT_EQ(::stat((site.game + "/QORPatchTemp.tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The patcher is fetched unpacked, exactly once.
    EXPECT_EQ(http.CountRequests("GET /patch/QORPatch.run "), 1);
    EXPECT_TRUE(site.Leftovers().empty());
}

// Overwrites NOTICE.TXT once, as soon as the run has put B's version in place:
// what a second name of the same file would do later in the run.
class CTamperingView : public CRecordingPatchView {
public:
    explicit CTamperingView(std::string path) : m_path(std::move(path)) {}
    // The base class records the update first; the check then runs on each total-progress report
    // from the engine.
    void TotalProgress(uint32_t position, uint32_t range) override {
        CRecordingPatchView::TotalProgress(position, range);
        // Waiting for B's text means the overwrite lands only after the engine has installed
        // NOTICE.TXT, and tampered keeps it to one write.
        if (!tampered && ReadFileText(m_path) == "new notice\n") {
            std::ofstream(m_path, std::ios::binary) << "old notice\n";
            tampered = true;
        }
    }
    bool tampered = false;

private:
    std::string m_path;
};

TEST_F(HttpPatchRun, AFileOverwrittenLaterInTheRunIsCaughtBeforeTheLevel) {
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    CTamperingView view(site.game + "/NOTICE.TXT");
    // The engine is driven by hand, rather than through site.Run, so the tampering view can be
    // passed in; the calls follow the same order as CPatchSite::Run.
    CPatchEngine engine(kLanguageEnglish, view);
    ASSERT_EQ(engine.LoadPatchConfig("QOR", site.game), 1);
    engine.SetReady();
    engine.StartWorker();
    engine.WaitWorker();
    ASSERT_TRUE(view.tampered);
    EXPECT_EQ(engine.Flags() & (PATCH_FLAG_STOPPED | PATCH_FLAG_FINISHED), PATCH_FLAG_STOPPED);
    // The final checksum pass names the full path of the file whose bytes no longer match.
    EXPECT_EQ(engine.ErrorText(), "CheckSum Failed! [" + site.game + "/NOTICE.TXT]");
    EXPECT_EQ(InstalledLevel(), 0u);
}

TEST_F(HttpPatchRun, DbghelpIsNeverRequested) {
    // Because dbghelp.dll is written into B before Publish, it is part of what the server offers.
    tmp.Write("B/dbghelp.dll", "not ours");
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    CPatchSite::Result r = site.Run();
    EXPECT_NE(r.flags & PATCH_FLAG_FINISHED, 0u) << r.error;
    EXPECT_FALSE(fs::exists(site.game + "/dbghelp.dll"));
    // No trailing space and no path prefix: no request may mention dbghelp at all.
    EXPECT_EQ(http.CountRequests("dbghelp"), 0);
}

TEST_F(HttpPatchRun, DamagedListsChangeNothing) {
    ASSERT_TRUE(site.Install(site.a));
    const uint8_t md5[16] = {};
    std::vector<std::pair<CFileListWriter, std::string>> lists;
    // Each writer below builds a list with one fault and is paired with the exact error the run
    // must stop with.
    CFileListWriter escaping(2);
    escaping.AddFile(".\\NOTICE.TXT", {'x'});
    // ".\..\EVIL" would climb out of the game folder.
    escaping.AddRecord(1, md5, 1, 9, ".\\..\\EVIL");
    lists.emplace_back(escaping, "The patch list names a file refused as unsafe [.\\..\\EVIL]");
    // A name that would drive the terminal is refused and shown escaped.
    CFileListWriter control(2);
    control.AddFile(".\\NOTICE.TXT", {'x'});
    control.AddFile(".\\\x1b]0;pwned\a\x1b[2J.DAT", {'x'});
    // In the expected text the backslash is doubled and the control bytes are escaped: ESC as
    // \x1B, BEL as \x07.
    lists.emplace_back(control, "The patch list names a file refused as unsafe [.\\\\x1B]0;pwned\\x07\\x1B[2J.DAT]");
    // Two names of one local file: each would overwrite the other.
    CFileListWriter twins(2);
    const std::string lower = ".\\saMPLe.srd", upper = ".\\SAMPLE.SRD";
    twins.AddFile(lower, {'a'});
    twins.AddFile(upper, {'b'});
    // The error names the two files in NameHash order, so that order is computed here instead of
    // hard-coded.
    const bool lowerFirst = platform::NameHash(lower) < platform::NameHash(upper);
    lists.emplace_back(twins, "Failed to bring the file [" + (lowerFirst ? lower : upper) + "] [" +
                                  (lowerFirst ? upper : lower) + "]: two names of one file");
    CFileListWriter version(2);
    version.SetVersion(3);
    lists.emplace_back(version, "Download and install the set-up file");
    CFileListWriter huge(2);
    huge.AddFile(".\\NOTICE.TXT", {'x'});
    // The declared count is far larger than the one record written, and the list is refused as a
    // failed fetch of FILELIST.DAT.
    huge.SetCount(0x10000000);
    lists.emplace_back(huge, "Failed to bring the file [FILELIST.DAT]");
    // A list without the key files parses but cannot run.
    lists.emplace_back(CFileListWriter(5), "Not Found VAZE.INI [ServerList]");
    // The game folder is not reinstalled between lists, because each refused list must leave it
    // equal to A, and SameFiles checks that every time.
    for (auto& [list, error] : lists) {
        // Nothing was published in this test, so www/patch may not exist yet.
        fs::create_directories(site.www + "/patch");
        ASSERT_TRUE(list.Write(site.www + "/patch/FILELIST.DAT"));
        CPatchSite::Result r = site.Run();
        EXPECT_NE(r.flags & PATCH_FLAG_STOPPED, 0u);
        EXPECT_EQ(r.error, error);
        std::string diff;
        EXPECT_TRUE(site.SameFiles(site.a, &diff)) << diff;
        EXPECT_EQ(InstalledLevel(), 0u);
    }
    // Only the stop notice and the list were asked for.
    EXPECT_EQ(CountLinesWith(http.AccessLog(), "GET"), 2 * static_cast<int>(lists.size()));
}

TEST(FtpPatchRun, UpdatesVersionAToB) {
    PatchTestEnvironment env;
    TempFolder tmp;
    CPatchSite site(tmp.path());
    // The user and password match what MakeVersions writes into VAZE.INI.
    CLocalFtpServer ftp(site.www, site.work, "qor", "secret");
    QOR_NEED_SERVER(ftp.Start(), "pyftpdlib", ftp.Log());
    ASSERT_TRUE(site.MakeVersions("127.0.0.1:" + std::to_string(ftp.Port()), true));
    UpdateAToB(site);
    // EPRT shows that active-mode data connections were used.
    EXPECT_GT(ftp.CountCommands("EPRT"), 0);
    // Packages travel packed over FTP as they do over HTTP.
    EXPECT_GT(ftp.CountCommands("RETR patch/DATA/INFO.DRP.DRZ"), 0);

    // A wrong password never gets in.
    site.SetIni("PASS", "wrong");
    // SetIni changed both versions' INIs, so installing A puts the wrong password in the game
    // folder.
    ASSERT_TRUE(site.Install(site.a));
    CPatchSite::Result w = site.Run();
    EXPECT_NE(w.flags & PATCH_FLAG_STOPPED, 0u);
    EXPECT_FALSE(w.error.empty());
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.a, &diff)) << diff;
}

TEST_F(HttpPatchRun, ThePatcherHandsOverToTheLauncher) {
    struct Case {
        const char* file;
        const char* content;
        const char* argument;
    };
    // After a new launcher, RunPatchApp starts the game's QOR.exe with "QOR"; after a new patcher,
    // it starts it with "QORPatchTemp.tmp".
    const Case cases[] = {{"B/QOR.exe", "#!/bin/sh\n# launcher B\n", "QOR"},
                          {"B/QORPatch.run", "#!/bin/sh\n# patcher B\n", "QORPatchTemp.tmp"}};
    for (const Case& c : cases) {
        tmp.Write(c.file, c.content);
        ASSERT_TRUE(site.Publish(site.b, 2));
        ASSERT_TRUE(site.Install(site.a));
        // env records every spawn of the test, so the list is cleared before each case.
        env.spawns.clear();
        EXPECT_EQ(RunPatchApp("QOR", site.game), 0);
        EXPECT_EQ(env.spawns, std::vector<std::string>{site.game + "/QOR.exe " + c.argument});
        EXPECT_TRUE(env.messages.empty());
    }
    // A finished run starts nothing; a failed one shows its error.
    ASSERT_TRUE(site.Install(site.b));
    env.spawns.clear();
    EXPECT_EQ(RunPatchApp("QOR", site.game), 0);
    EXPECT_TRUE(env.spawns.empty());
    // Without a list on the server the run fails, RunPatchApp returns 1 and the error appears as a
    // message box.
    fs::remove(site.www + "/patch/FILELIST.DAT");
    EXPECT_EQ(RunPatchApp("QOR", site.game), 1);
    EXPECT_EQ(env.messages, std::vector<std::string>{"Unable to find the requested file patch/FILELIST.DAT"});
}

TEST_F(HttpPatchRun, AListedFileNamedLikeAPartialDownloadIsKept) {
    // A listed "X.part" that arrives before "X" (the map runs in key order):
    // the download of X must not write over it.
    std::string name;
    // Tries F0, F1, ... until the hash of ".\X" is larger than that of ".\X.part", so X.part comes
    // first in the list's key order.
    for (int i = 0; name.empty(); ++i) {
        std::string candidate = "DATA\\F" + std::to_string(i);
        if (platform::NameHash(".\\" + candidate) > platform::NameHash(".\\" + candidate + ".part")) name = candidate;
    }
    // substr(5) drops the "DATA\" prefix and leaves "F<i>".
    std::string host = name.substr(5);
    tmp.Write("B/DATA/" + host + ".part", "a game file whose name ends in .part");
    tmp.Write("B/DATA/" + host, "the file it sits beside");
    UpdateAToB(site);
    // The .part file that the list names keeps its own bytes after X has been downloaded beside
    // it.
    EXPECT_EQ(ReadFileText(site.game + "/DATA/" + host + ".part"), "a game file whose name ends in .part");
}
