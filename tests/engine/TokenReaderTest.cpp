/*
 * Tests CTokenReader through ScriptReader. ScriptReader registers six words with ids, and its Load
 * records each statement as "id:" followed by the statement's words, each with a trailing comma.
 * The tables compare those strings for comments, blocks, quotes, separators, line ends and
 * overlong lines, then for opening a script stored in a package or missing altogether.
 */
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TokenReader.h"

#include <gtest/gtest.h>

#include "tests/fixtures/IndexedFolder.h"

namespace {

// These ids are what the recorded statements start with, e.g. "102:" for MISSION.
enum { MAPFILE = 100, HERO = 101, MISSION = 102, OP = 110, CHECK_TIMER = 202, MESSAGE = 309 };

class ScriptReader : public CTokenReader {
public:
    ScriptReader() {
        AddToken("MAPFILE", MAPFILE);
        AddToken("HERO", HERO);
        AddToken("MISSION", MISSION);
        AddToken("OP", OP);
        AddToken("CHECK_TIMER", CHECK_TIMER);
        AddToken("MESSAGE", MESSAGE);
    }
    // Reads every statement as "id:word,word,..." until the end.
    std::vector<std::string> statements;
    // Load returns this value, and Open passes it on to the caller.
    int loadResult = 1;

protected:
    int Load() override {
        // The guard stops after 100 statements, so a reader that never yields TOKEN_END cannot
        // loop forever.
        for (int guard = 0; guard < 100; ++guard) {
            int id = ReadWord();
            std::string s = std::to_string(id) + ":";
            // NextWord gives an empty string at the end of the statement.
            for (const char* w = NextWord(); *w; w = NextWord()) s += std::string(w) + ",";
            statements.push_back(s);
            // The TOKEN_END statement is recorded before the loop stops, so each list ends with
            // it.
            if (id == TOKEN_END) break;
        }
        return loadResult;
    }
};

}  // namespace

TEST(TokenReader, StatementTable) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> statements;
    } cases[] = {
        {"comments, blocks and blank lines",
         "; a comment\n// another\n\t\n{\nMISSION\n  HERO\thero1\n}\n[END]\nHERO never\n",
         {"102:", "101:hero1,", "5:", "1:"}},
        {"quotes and separators",
         "MAPFILE = \"a map.DRM\"\nOP=AND\nCHECK_TIMER 1 = 2.5\tIN\nMESSAGE \"one\\ntwo\" tail\n",
         {"100:a map.DRM,", "0:", "202:1,2.5,IN,", "309:one\r\ntwo,tail,", "1:"}},
        {"end of file without [END]", "HERO h", {"101:h,", "1:"}},
        {"unknown words and [END] inside a word", "WHATEVER x\nxx[END]yy\n", {"0:x,", "1:"}},
        {"windows line ends", "HERO h\r\n[END]\r\n", {"101:h,", "1:"}},
        {"empty script", "", {"1:"}},
    };
    for (const Case& c : cases) {
        CBound<CErrorReport> report;
        ScriptReader reader;
        EXPECT_EQ(reader.OpenText("S.DAT", c.script), 1) << c.what;
        EXPECT_EQ(reader.statements, c.statements) << c.what;
    }
}

TEST(TokenReader, OverlongLineIsAnErrorAndReadingGoesOn) {
    CBound<CErrorReport> report;
    ScriptReader reader;
    // The 600-character line is over the limit: it is recorded as one statement with id 3, and
    // reading goes on with "HERO b".
    std::string script = "HERO a\nMESSAGE " + std::string(600, 'x') + "\nHERO b\n";
    reader.OpenText("LONG.DAT", script);
    EXPECT_EQ(reader.statements, (std::vector<std::string>{"101:a,", "3:", "101:b,", "1:"}));
    EXPECT_EQ(report.GetCode(), ERR_DATA);
    EXPECT_NE(report.Text().find("Word length exceeds 511 bytes"), std::string::npos) << report.Text();
    EXPECT_NE(report.Text().find("LONG.DAT(2)"), std::string::npos) << report.Text();
    // Exactly 511 bytes is still a line.
    ScriptReader edge;
    // "HERO " is 5 bytes, and 5 + 506 = 511, which is the largest line still accepted whole.
    edge.OpenText("EDGE.DAT", "HERO " + std::string(506, 'y'));
    EXPECT_EQ(edge.statements[0], "101:" + std::string(506, 'y') + ",");
}

TEST(TokenReader, OpenFindsPackedScriptsAndReturnsTheLoadResult) {
    CBound<CErrorReport> report;
    CBound<CMessageTable> table;
    table.SetMsg(MSG_ERROR_FILE_NOT_FOUND, "Cannot find the file %s.");
    IndexedFolder folder;
    CPackageWriter package("SCRIPT.DRP");
    package.Add("TUTORIAL.DAT", std::string("HERO h\n"), false);
    package.Add("OTHER.DAT", std::string("MISSION\n[END]\n"), false);
    ASSERT_TRUE(folder.WritePackage(package));
    ASSERT_TRUE(folder.Index());

    ScriptReader reader;
    reader.loadResult = 7;
    // Open finds the script inside the package, runs Load and returns its result, here 7.
    EXPECT_EQ(reader.Open("TUTORIAL.DAT"), 7);
    EXPECT_EQ(reader.statements, (std::vector<std::string>{"101:h,", "1:"}));
    EXPECT_EQ(reader.LineNumber(), 1);

    ScriptReader missing;
    // A missing file returns 0 without running Load, and the report uses the registered message.
    EXPECT_EQ(missing.Open("NOWHERE.DAT"), 0);
    EXPECT_TRUE(missing.statements.empty());
    EXPECT_EQ(report.GetCode(), ERR_FILE_NOT_FOUND);
    EXPECT_STREQ(report.GetText(), "Cannot find the file NOWHERE.DAT.");
}
