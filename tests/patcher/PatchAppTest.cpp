/*
 * Tests the patcher's mode choice from the command line, language ids, integer-list parsing,
 * hand-over choice and string tables as plain functions. It then drives
 * CPatchEngine::LoadPatchConfig and RunPatchApp against a temporary folder holding VAZE.INI and
 * MSG.DAT. PatchTestEnvironment gathers the programs a run would start in spawns and the texts it
 * would show in messages. Each run is judged by those two lists and its return value. Registry
 * values set through platform::TheRegistry supply the installed level and the PassStop flag that
 * the config reads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "patcher/PatchApp.h"
#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "platform/CodePage.h"
#include "platform/Ini.h"
#include "platform/MessageSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/patcher/PatchTestSupport.h"

// From the cases, a line ending in lowercase ".dmp" is a crash report. Its dump name follows a
// leading token when there is one and keeps inner spaces. "QOR" or an empty line patches. Matching
// is exact, so "qor", "QOR " and ".DMP" are Unknown.
TEST(PatchAppTest, ChoosesTheJobFromTheCommandLine) {
    struct Case {
        const char* line;
        PatchAppMode mode;
        const char* dump;
    };
    const Case cases[] = {
        {"1.004410 a b.dmp", PatchAppMode::CrashReport, "a b.dmp"},
        {"x.dmp", PatchAppMode::CrashReport, "x.dmp"},
        {"QOR", PatchAppMode::Patch, ""},
        {"", PatchAppMode::Patch, ""},
        {"qor", PatchAppMode::Unknown, ""},
        {"QOR ", PatchAppMode::Unknown, ""},
        {"a.DMP", PatchAppMode::Unknown, ""},
    };
    for (const Case& c : cases) {
        std::string dump;
        EXPECT_EQ(ChooseMode(c.line, &dump), c.mode) << c.line;
        EXPECT_EQ(dump, c.dump) << c.line;
    }
    // Arguments join with single spaces, and no arguments give the empty line that ChooseMode
    // treats as a patch run.
    EXPECT_EQ(JoinCommandLine({"1.004410", "a", "b.dmp"}), "1.004410 a b.dmp");
    EXPECT_EQ(JoinCommandLine({}), "");
}

TEST(PatchAppTest, LanguageIds) {
    struct Case {
        const char* value;
        uint16_t id;
        const char* error;
    };
    // Matching is case-sensitive. An empty value and an unknown value produce different texts,
    // ending in one and two exclamation marks.
    const Case cases[] = {{"KOR", 1042, ""},
                          {"ENG", 1033, ""},
                          {"USA", 1033, ""},
                          {"SG", 1033, ""},
                          {"", 0, "Unknown LanguageID!"},
                          {"kor", 0, "Unknown LanguageID!!"},
                          {"JPN", 0, "Unknown LanguageID!!"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(LanguageIdOf(c.value, &error), c.id) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
}

TEST(PatchAppTest, ParseIntList) {
    struct Case {
        const char* text;
        int v[4];
    };
    // Four slots are filled: missing or non-numeric fields give 0, fields past the fourth are
    // dropped, spaces around numbers are skipped and a number too large clamps to INT_MAX. Empty
    // fields still take their slot, so ",,,5" puts 5 in the last one.
    const Case cases[] = {{"1, 2, 3, 4", {1, 2, 3, 4}},
                          {"10, 20", {10, 20, 0, 0}},
                          {"", {0, 0, 0, 0}},
                          {"1,2,3,4,5,6", {1, 2, 3, 4}},
                          {" 7 , x9, -3", {7, 0, -3, 0}},
                          {"99999999999999999999, 1", {INT_MAX, 1, 0, 0}},
                          {",,,5", {0, 0, 0, 5}}};
    for (const Case& c : cases) {
        int v[4];
        ParseIntList(c.text, v);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " " << i;
    }
}

TEST(PatchAppTest, HandOverChoices) {
    struct Case {
        uint32_t flags;
        const char* launcher;
        bool close;
    };
    // Every case carries the worker-done bit; a null launcher argument, meaning no launcher, is
    // printed as "-" so it compares as a string.
    const uint32_t done = PATCH_FLAG_WORKER_DONE;
    // With relaunch, the launcher argument is the temporary patcher file when self-update is set
    // and "QOR" otherwise; cancel drops the relaunch and sets close even after a finished run.
    const Case cases[] = {
        {done | PATCH_FLAG_FINISHED, nullptr, false},
        {done | PATCH_FLAG_STOPPED, nullptr, true},
        {done | PATCH_FLAG_STOPPED | PATCH_FLAG_SELF_UPDATE | PATCH_FLAG_RELAUNCH, "QORPatchTemp.tmp", true},
        {done | PATCH_FLAG_STOPPED | PATCH_FLAG_RELAUNCH, "QOR", true},
        {done | PATCH_FLAG_STOPPED | PATCH_FLAG_RELAUNCH | PATCH_FLAG_CANCEL, nullptr, true},
        {done | PATCH_FLAG_FINISHED | PATCH_FLAG_CANCEL, nullptr, true},
    };
    for (const Case& c : cases) {
        PatchHandOverChoice h = PatchHandOver(c.flags);
        EXPECT_EQ(std::string(h.launcherArgument ? h.launcherArgument : "-"), c.launcher ? c.launcher : "-")
            << c.flags;
        EXPECT_EQ(h.close, c.close) << c.flags;
    }
}

TEST(PatchAppTest, StringTables) {
    EXPECT_EQ(LoadPatchString(kLanguageEnglish, 129), "Unable to find the requested file");
    // English id 102 comes back as an empty string.
    EXPECT_EQ(LoadPatchString(kLanguageEnglish, 102), "");
    // Korean texts are code page 949 inside, converted back only at the edges.
    EXPECT_EQ(platform::Cp949ToUtf8(LoadPatchString(kLanguageKorean, 119)), "패치 완료.");
}

// PATCH_SERVER is split at the colon into host and port, and the registry key is built from the
// program name and the language. Each engine sits in its own block, so the second one reads the
// config afresh after the registry and CONNECT change.
TEST(PatchConfigTest, ReadsTheFolderAndTheRegistry) {
    PatchTestEnvironment env;
    TempFolder tmp;
    tmp.Write("MSG.DAT", "x");
    std::string ini = tmp.Path("VAZE.INI");
    platform::WriteProfileString("INFO", "PATCH_SERVER", "example.test:8080", ini);
    platform::WriteProfileString("INFO", "ROOT_PATH", "patch", ini);
    platform::WriteProfileString("INFO", "CONNECT", "ftp", ini);
    platform::WriteProfileString("INFO", "LANGUAGE", "ENG", ini);

    {
        CRecordingPatchView view;
        CPatchEngine engine(kLanguageEnglish, view);
        ASSERT_EQ(engine.LoadPatchConfig("QOR", tmp.path()), 1);
        EXPECT_EQ(engine.Config().host, "example.test");
        EXPECT_EQ(engine.Config().port, 8080);
        EXPECT_FALSE(engine.Config().ftp);  // only "FTP" selects FTP
        EXPECT_EQ(engine.Config().registryKey, "SOFTWARE\\Brimholt\\QOR_ENG");
        EXPECT_EQ(engine.Config().installedLevel, 1u);  // no registry value yet
        EXPECT_EQ(engine.Flags() & PATCH_FLAG_PASS_STOP, 0u);
    }
    // PatchKey becomes the installed level, and a PassStop of 1 sets PATCH_FLAG_PASS_STOP.
    platform::TheRegistry().SetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey", 9);
    platform::TheRegistry().SetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PassStop", 1);
    platform::WriteProfileString("INFO", "CONNECT", "FTP", ini);
    {
        CRecordingPatchView view;
        CPatchEngine engine(kLanguageEnglish, view);
        ASSERT_EQ(engine.LoadPatchConfig("QOR", tmp.path()), 1);
        EXPECT_TRUE(engine.Config().ftp);
        EXPECT_EQ(engine.Config().installedLevel, 9u);
        EXPECT_NE(engine.Flags() & PATCH_FLAG_PASS_STOP, 0u);
    }
    // Loading the config neither starts a program nor shows a message.
    EXPECT_TRUE(env.spawns.empty());
    EXPECT_TRUE(env.messages.empty());
}

TEST(PatchConfigTest, EmptyCommandLineStartsTheLauncherOnly) {
    PatchTestEnvironment env;
    TempFolder tmp;
    tmp.Write("MSG.DAT", "x");
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    // An empty command line starts only the launcher in the same folder, with the argument QOR,
    // and returns 0 without showing anything.
    EXPECT_EQ(RunPatchApp("", tmp.path()), 0);
    ASSERT_EQ(env.spawns.size(), 1u);
    EXPECT_EQ(env.spawns[0], tmp.Path("QOR.exe") + " QOR");
    EXPECT_TRUE(env.messages.empty());
}

TEST(PatchConfigTest, MissingFilesStopBeforeAnything) {
    PatchTestEnvironment env;
    TempFolder tmp;
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    // A failure, naming the file.
    EXPECT_EQ(RunPatchApp("QOR", tmp.path()), 1);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0], "Download and install the set-up file [MSG.DAT is missing]");
    EXPECT_TRUE(env.spawns.empty());

    env.messages.clear();
    // With MSG.DAT present, the lowercase language is the next check to fail, with the same text
    // LanguageIdOf gives for an unknown value.
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=kor\r\n");
    tmp.Write("MSG.DAT", "x");
    EXPECT_EQ(RunPatchApp("QOR", tmp.path()), 1);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0], "Unknown LanguageID!!");
}

TEST(PatchConfigTest, SecondInstanceEndsAtOnceWithItsReason) {
    PatchTestEnvironment env;
    TempFolder tmp;
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    tmp.Write("MSG.DAT", "x");
    // The test takes the "Morvane" lock itself, and HeldElsewhere being false shows that it got
    // it, so RunPatchApp finds the lock taken, returns 1 and starts nothing.
    platform::InstanceLock first("Morvane");
    ASSERT_FALSE(first.HeldElsewhere());
    EXPECT_EQ(RunPatchApp("", tmp.path()), 1);
    EXPECT_TRUE(env.spawns.empty());
    EXPECT_EQ(env.messages, std::vector<std::string>{"QORPatch is already running; this one ends without patching."});
}

TEST(PatchConfigTest, WithoutADisplayTheCrashReportKeepsTheDump) {
    PatchTestEnvironment env;
    ScopedEnv noDisplay("DISPLAY", nullptr);
    TempFolder tmp;
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    tmp.Write("MSG.DAT", "x");
    tmp.Write("QOR_1.dmp", "QORDUMP1 and the rest");
    // With DISPLAY unset the crash report returns 1 and must leave the dump file byte for byte as
    // it was.
    EXPECT_EQ(RunPatchApp("1.004410 QOR_1.dmp", tmp.path()), 1);
    EXPECT_EQ(ReadFileText(tmp.Path("QOR_1.dmp")), "QORDUMP1 and the rest");
}

TEST(PatchConfigTest, ABadPortIsRefusedNotReplaced) {
    PatchTestEnvironment env;
    TempFolder tmp;
    tmp.Write("MSG.DAT", "x");
    // Ports of 471820 (above 65535), 0, trailing text and an empty port are each refused with a
    // message quoting the whole PATCH_SERVER value, and the run stops instead of using some other
    // port.
    for (const char* server : {"127.0.0.1:471820", "127.0.0.1:0", "127.0.0.1:80x", "127.0.0.1:"}) {
        env.messages.clear();
        tmp.Write("VAZE.INI", std::string("[INFO]\r\nLANGUAGE=ENG\r\nPATCH_SERVER=") + server + "\r\n");
        EXPECT_EQ(RunPatchApp("QOR", tmp.path()), 1) << server;
        EXPECT_EQ(env.messages,
                  std::vector<std::string>{std::string("PATCH_SERVER of VAZE.INI has no valid port (1 to 65535): ") +
                                           server});
        EXPECT_TRUE(env.spawns.empty());
    }
}

TEST(PatchConfigTest, AnUnknownCommandLineIsShownThenOpensTheCrashReportWithoutADump) {
    PatchTestEnvironment env;
    ScopedEnv noDisplay("DISPLAY", nullptr);
    TempFolder tmp;
    tmp.Write("VAZE.INI", "[INFO]\r\nLANGUAGE=ENG\r\n");
    tmp.Write("MSG.DAT", "x");
    testing::internal::CaptureStderr();
    // Without a display the report cannot open, and says so.
    EXPECT_EQ(RunPatchApp("something else", tmp.path()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no display for the crash report."), std::string::npos);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0], "something else");
    EXPECT_TRUE(env.spawns.empty());
}
