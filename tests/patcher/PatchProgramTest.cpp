// The real programs, started as the player's launcher would start them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "patcher/Launcher.h"
#include "platform/Ini.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tests/servers/LocalHttpServer.h"
#include "tests/servers/RealServer.h"
#include "tools/PatchServerFolder.h"
#include "tools/SampleGameFolder.h"

namespace fs = std::filesystem;

TEST(PatchProgramTest, KilledMidTransferLeavesWholeFilesAndTheNextRunCompletes) {
    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), false);
    // BIG.DAT is served at 2 MB per second, so its 6 MiB take about three seconds, time enough to
    // see a part arriving and end the patcher with SIGKILL, which it cannot catch.
    site.http.AddLocation("location = /patch/BIG.DAT { limit_rate 2m; }");
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    ASSERT_TRUE(site.MakeServedVersions());
    ASSERT_TRUE(site.StageBigFileUpdate());

    // Runs the real patcher with the argument QOR in the game folder, its output going to
    // patch1.log.
    int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch1.log");
    ASSERT_GT(pid, 0);
    // The kill comes whether or not a part was seen, so no child outlives the test, and started is
    // asserted only afterwards.
    bool started = PollFor(20000, [&] { return site.PartArriving(); });
    ::kill(pid, SIGKILL);
    WaitChild(pid, 10000);
    ASSERT_TRUE(started) << ReadFileText(site.work + "/patch1.log");
    // The installed BIG.DAT keeps its whole old contents, 6 << 20 = 6291456 bytes of 'a', and no
    // level has been recorded.
    EXPECT_EQ(ReadFileText(site.game + "/BIG.DAT"), std::string(6 << 20, 'a'));
    EXPECT_EQ(platform::CreateFileRegistry()->GetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey"), std::nullopt);

    // The second run must end with 0, match version B, record level 2 and leave nothing of the
    // killed run behind.
    pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch2.log");
    EXPECT_EQ(WaitChild(pid, 120000), 0) << ReadFileText(site.work + "/patch2.log");
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.b, &diff)) << diff;
    EXPECT_EQ(platform::CreateFileRegistry()->GetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey"), 2u);
    EXPECT_TRUE(site.Leftovers().empty());
}

TEST(PatchProgramTest, AKilledPackageDownloadIsClearedByTheNextRunEvenWhenThePackageIsNoLongerDue) {
    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), true);
    // The package is fetched packed as EXTRA.DRP.DRZ at 1 MB per second, which only takes seconds
    // because its bytes do not pack.
    site.http.AddLocation("location = /patch/DATA/EXTRA.DRP.DRZ { limit_rate 1m; }");
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    ASSERT_TRUE(site.MakeServedVersions());
    // Bytes that do not pack, so the packed package takes seconds to arrive.
    const std::string extra = UnpackableBytes(6 << 20);
    // A installs a small package and B publishes a 6 MiB one at level 2.
    tmp.Write("A/DATA/EXTRA.DRP", "the installed package");
    tmp.Write("B/DATA/EXTRA.DRP", extra);
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));

    int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch1.log");
    ASSERT_GT(pid, 0);
    // Killed while the package is on its way, whatever holds its bytes.
    bool started = PollFor(60000, [&] {
        return ReadFileText(site.work + "/patch1.log").find("EXTRA.DRP Downloading") != std::string::npos &&
               !site.Leftovers().empty();
    });
    ::kill(pid, SIGKILL);
    WaitChild(pid, 10000);
    ASSERT_TRUE(started) << ReadFileText(site.work + "/patch1.log");
    // The killed download leaves the installed package untouched.
    EXPECT_EQ(ReadFileText(site.game + "/DATA/EXTRA.DRP"), "the installed package");

    // The update of the package is withdrawn: the next run never fetches it,
    // and still nothing of the killed run stays.
    ASSERT_TRUE(site.Publish(site.a, 3));
    // With A published as level 3 the package is not fetched again, so the leftovers can only go
    // if this run clears the killed run's remains.
    pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch2.log");
    EXPECT_EQ(WaitChild(pid, 120000), 0) << ReadFileText(site.work + "/patch2.log");
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.a, &diff)) << diff;
    EXPECT_TRUE(site.Leftovers().empty()) << ::testing::PrintToString(site.Leftovers());
}

TEST(PatchProgramTest, AStopSignalEndsTheRunWithoutAStrayPart) {
    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), true);
    site.http.AddLocation("location = /patch/BIG.DAT { limit_rate 1m; }");
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    ASSERT_TRUE(site.MakeServedVersions());
    ASSERT_TRUE(site.StageBigFileUpdate());
    // Each signal runs against a fresh install of A, so the second starts from the same state as
    // the first.
    for (int signal : {SIGTERM, SIGINT}) {
        ASSERT_TRUE(site.Install(site.a));
        int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch.log");
        ASSERT_GT(pid, 0);
        bool started = PollFor(60000, [&] { return site.PartArriving(); });
        ::kill(pid, signal);
        // A run stopped by either signal ends with status 1.
        EXPECT_EQ(WaitChild(pid, 60000), 1) << ReadFileText(site.work + "/patch.log");
        ASSERT_TRUE(started) << ReadFileText(site.work + "/patch.log");
        // What it says of the next run is what the next run does.
        EXPECT_NE(ReadFileText(site.work + "/patch.log")
                      .find("stopped by a signal; the files that came are kept, and the next run fetches the file "
                            "that was on its way again from its beginning\n"),
                  std::string::npos)
            << ReadFileText(site.work + "/patch.log");
        // No part file stays, the old BIG.DAT is kept whole and no level is recorded, matching
        // what the log line says of the next run.
        EXPECT_TRUE(site.Leftovers().empty()) << ::testing::PrintToString(site.Leftovers());
        EXPECT_EQ(ReadFileText(site.game + "/BIG.DAT"), std::string(6 << 20, 'a'));
        EXPECT_EQ(platform::CreateFileRegistry()->GetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey"), std::nullopt);
    }
}

// Without a display a script runs "QORPatch.run QOR" and reads its status: a
// key-file update must not end it before the relaunched patch has run.
TEST(PatchProgramTest, AHeadlessRunWaitsForItsRelaunchAndEndsWithItsStatus) {
    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), true);
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    ASSERT_TRUE(site.MakeServedVersions());
    // The real programs in both versions; B's launcher differs by trailing bytes, which its loader ignores.
    for (const std::string& version : {site.a, site.b}) {
        fs::copy_file(QOR_PATCH_PROGRAM, version + "/QORPatch.run", fs::copy_options::overwrite_existing);
        fs::copy_file(QOR_LAUNCHER_PROGRAM, version + "/QOR.exe", fs::copy_options::overwrite_existing);
    }
    std::ofstream(site.b + "/QOR.exe", std::ios::binary | std::ios::app) << "\nlauncher B\n";
    ASSERT_TRUE(site.Publish(site.b, 2));
    ASSERT_TRUE(site.Install(site.a));
    const auto level = [] {
        return platform::CreateFileRegistry()->GetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey");
    };

    // A new launcher: it relaunches the patcher, which brings everything else.
    int pid = StartChild(site.game + "/QORPatch.run", {"QOR"}, site.game, site.work + "/relaunch.log");
    // The first process waits through the relaunch, so it ends with 0 only once level 2 is
    // recorded and the folder matches B.
    EXPECT_EQ(WaitChild(pid, 180000), 0) << ReadFileText(site.work + "/relaunch.log");
    EXPECT_EQ(level(), 2u) << ReadFileText(site.work + "/relaunch.log");
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.b, &diff)) << diff;

    // A new patcher that fails: the first process ends with its status, after it.
    tmp.Write("B/QORPatch.run", "#!/bin/sh\necho ran > ran.txt\nexit 7\n");
    ASSERT_TRUE(site.Publish(site.b, 3));
    pid = StartChild(site.game + "/QORPatch.run", {"QOR"}, site.game, site.work + "/update.log");
    // The first process ends with the relaunched script's status 7, and ran.txt appears in the
    // game folder, the script's working directory.
    EXPECT_EQ(WaitChild(pid, 180000), 7) << ReadFileText(site.work + "/update.log");
    EXPECT_EQ(ReadFileText(site.game + "/ran.txt"), "ran\n");
    EXPECT_EQ(ReadFileText(site.game + "/QORPatch.run"), "#!/bin/sh\necho ran > ran.txt\nexit 7\n");
}

TEST(PatchProgramTest, LauncherSwapsInTheNewPatcherAndStartsIt) {
    TempFolder tmp;
    ScopedEnv runtime("HOME", tmp.path().c_str());
    fs::copy_file(QOR_LAUNCHER_PROGRAM, tmp.Path("QOR.exe"));
    // The stub writes its arguments to ran.txt, showing whether and how the launcher started it.
    const std::string stub = "#!/bin/sh\necho \"$@\" > ran.txt\n";
    tmp.Write("QORPatch.run", "old patcher");
    tmp.Write("QORPatchTemp.tmp", stub);

    {
        // While a patcher still runs, the swap waits; here it gives up.
        platform::InstanceLock running("Morvane");
        // While the lock is held, RunLauncher returns 1 and leaves the old patcher in place.
        EXPECT_EQ(RunLauncher("QORPatchTemp.tmp", tmp.path(), 50), 1);
        EXPECT_EQ(ReadFileText(tmp.Path("QORPatch.run")), "old patcher");
    }

    // The lock is released at the end of the block, so the real launcher can now move
    // QORPatchTemp.tmp over QORPatch.run.
    int pid = StartChild(tmp.Path("QOR.exe"), {"QORPatchTemp.tmp"}, tmp.path(), tmp.Path("launcher.log"));
    EXPECT_EQ(WaitChild(pid, 40000), 0) << ReadFileText(tmp.Path("launcher.log"));
    EXPECT_EQ(ReadFileText(tmp.Path("QORPatch.run")), stub);
    EXPECT_FALSE(fs::exists(tmp.Path("QORPatchTemp.tmp")));
    struct stat st;
    ASSERT_EQ(::stat(tmp.Path("QORPatch.run").c_str(), &st), 0);
    // The swapped-in patcher gets mode 0755, so it can be run.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Polled because the stub may finish after the launcher has ended; "QOR\n" shows it received
    // the argument QOR.
    EXPECT_TRUE(PollFor(10000, [&] { return ReadFileText(tmp.Path("ran.txt")) == "QOR\n"; }));

    // "QOR" starts the patcher the same way.
    fs::remove(tmp.Path("ran.txt"));
    pid = StartChild(tmp.Path("QOR.exe"), {"QOR"}, tmp.path(), tmp.Path("launcher.log"));
    EXPECT_EQ(WaitChild(pid, 40000), 0);
    EXPECT_TRUE(PollFor(10000, [&] { return ReadFileText(tmp.Path("ran.txt")) == "QOR\n"; }));
}

TEST(PatchProgramTest, ASecondRunSaysWhyItEndsAndFails) {
    TempFolder tmp;
    ScopedEnv runtime("HOME", tmp.path().c_str());
    ScopedEnv noDisplay("DISPLAY", nullptr);
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    tmp.Write("MSG.DAT", "x");
    // The test holds the instance lock, so the real patcher must exit 1, and with DISPLAY unset
    // its reason is read back from its log.
    platform::InstanceLock running("Morvane");
    ASSERT_FALSE(running.HeldElsewhere());
    int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, tmp.path(), tmp.Path("patch.log"));
    EXPECT_EQ(WaitChild(pid, 60000), 1);
    EXPECT_NE(ReadFileText(tmp.Path("patch.log")).find("already running"), std::string::npos)
        << ReadFileText(tmp.Path("patch.log"));
}

// Runs that must not pass for a success: a folder without its message file,
// and a patch whose level cannot be recorded (an options file too large to
// read). Each ends with a status other than 0 and says why.
TEST(PatchProgramTest, ARunThatCannotFinishItsWorkFailsAndSaysWhy) {
    {
        SCOPED_TRACE("no MSG.DAT");
        TempFolder tmp;
        ScopedEnv runtime("HOME", tmp.path().c_str());
        ScopedEnv noDisplay("DISPLAY", nullptr);
        tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
        // Without MSG.DAT the real program exits 1, and its log names the missing file.
        const int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, tmp.path(), tmp.Path("patch.log"));
        EXPECT_EQ(WaitChild(pid, 60000), 1);
        EXPECT_NE(ReadFileText(tmp.Path("patch.log")).find("MSG.DAT is missing"), std::string::npos)
            << ReadFileText(tmp.Path("patch.log"));
    }
    {
        SCOPED_TRACE("an options file too large to read");
        TempFolder tmp;
        CServedPatchSite site(tmp, tmp.path(), true);
        QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
        ASSERT_TRUE(site.MakeServedVersions());
        ASSERT_TRUE(site.Publish(site.b, 2));
        ASSERT_TRUE(site.Install(site.a));
        // truncate grows registry.txt to 2^40 bytes, 1 TiB, so the store cannot be read and the
        // finished patch cannot record its level.
        const std::string store = tmp.Write("config/qor/registry.txt", "qor-registry 1\n");
        ASSERT_EQ(::truncate(store.c_str(), off_t{1} << 40), 0);
        const int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch.log");
        const int status = WaitChild(pid, 120000);
        const std::string log = ReadFileText(site.work + "/patch.log");
        // The status must be a failure, neither 0 nor -1.
        EXPECT_NE(status, 0) << log;
        EXPECT_NE(status, -1) << log;
        EXPECT_NE(log.find("could not be recorded"), std::string::npos) << log;
    }
}

// The README's way to patch the sample folder: it lacks the patcher's key
// files until the build's programs are copied in.
TEST(PatchProgramTest, TheSampleFolderPatchesOnceItCarriesTheKeyFiles) {
    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), true);
    ASSERT_TRUE(MakeSampleGameFolder(site.a));
    // Until the programs are copied in, the sample folder reports QORPatch.run and QOR.exe
    // missing, in that order.
    EXPECT_EQ(MissingKeyFiles(site.a), (std::vector<std::string>{"QORPatch.run", "QOR.exe"}));
    fs::copy_file(QOR_PATCH_PROGRAM, site.a + "/QORPatch.run");
    fs::copy_file(QOR_LAUNCHER_PROGRAM, site.a + "/QOR.exe");
    EXPECT_TRUE(MissingKeyFiles(site.a).empty());
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    // VAZE.INI is pointed at the local server's port with root path patch, so the real patcher
    // fetches from this test's server.
    platform::WriteProfileString("INFO", "PATCH_SERVER", "127.0.0.1:" + std::to_string(site.http.Port()),
                                 site.a + "/VAZE.INI");
    platform::WriteProfileString("INFO", "ROOT_PATH", "patch", site.a + "/VAZE.INI");
    ASSERT_TRUE(site.Publish(site.a, 2));
    ASSERT_TRUE(site.Install(site.a));
    // Removing INFO.DRP after the install leaves the run a missing file to bring back from version
    // A.
    ASSERT_TRUE(fs::remove(site.game + "/DATA/INFO.DRP"));

    int pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, site.work + "/patch.log");
    // The run must end with 0, log "Patch finished", restore the folder to A and record level 2.
    EXPECT_EQ(WaitChild(pid, 120000), 0) << ReadFileText(site.work + "/patch.log");
    EXPECT_NE(ReadFileText(site.work + "/patch.log").find("Patch finished"), std::string::npos)
        << ReadFileText(site.work + "/patch.log");
    std::string diff;
    EXPECT_TRUE(site.SameFiles(site.a, &diff)) << diff;
    EXPECT_EQ(platform::CreateFileRegistry()->GetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey"), 2u);
}
