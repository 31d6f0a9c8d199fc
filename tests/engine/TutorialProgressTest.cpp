/*
 * Tests CTutorialProgress, which writes one INI file per nickname under a save folder, holding a
 * TUTORIAL_CANCEL flag, and reads it back. It also refuses nicknames that could reach outside that
 * folder.
 */
#include "engine/core/ErrorReport.h"
#include "engine/core/TutorialProgress.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "tests/fixtures/TempFolder.h"

TEST(TutorialProgress, SaveAndLoadTheCancelFlag) {
    CBound<CErrorReport> report;
    TempFolder tmp;
    CTutorialProgress progress(tmp.path() + "\\SAVE");
    // With no file yet, Load returns 0, leaves the flag at 0 and creates the SAVE folder.
    EXPECT_EQ(progress.LoadTutorialCancel("Alice"), 0);  // no file yet: not cancelled
    EXPECT_EQ(progress.TutorialCancel(), 0);
    EXPECT_TRUE(platform::FolderExists(tmp.Path("SAVE")));

    progress.SetTutorialCancel(1);
    ASSERT_EQ(progress.SaveTutorialCancel("Alice"), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(tmp.Path("SAVE/Alice.INI"), bytes));
    // The file is exactly one INFO section with CRLF line ends.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[INFO]\r\nTUTORIAL_CANCEL = TRUE\r\n");

    CTutorialProgress again(tmp.path() + "\\SAVE");
    EXPECT_EQ(again.LoadTutorialCancel("Alice"), 1);
    EXPECT_EQ(again.TutorialCancel(), 1);

    struct Case {
        const char* text;
        int flag;
    } cases[] = {{"TRUE", 1}, {"true", 0}, {"FALSE", 0}, {"", 0}, {"TRUE1", 0}};
    for (const Case& c : cases) {
        tmp.Write("SAVE/Bob.INI", std::string("[INFO]\r\nTUTORIAL_CANCEL = ") + c.text + "\r\n");
        EXPECT_EQ(again.LoadTutorialCancel("Bob"), 1);
        EXPECT_EQ(again.TutorialCancel(), c.flag) << c.text;
    }
}

TEST(TutorialProgress, NicknamesThatLeaveTheFolderAreRefused) {
    CBound<CErrorReport> report;
    TempFolder tmp;
    CTutorialProgress progress(tmp.path() + "\\SAVE");
    progress.SetTutorialCancel(1);
    // The refused names include empty, "..", path separators, "..", an embedded NUL, and control
    // bytes including tab and 0x7F.
    const std::string refused[] = {"",          "..",       "../evil", "a/b", "a\\b", "x..y", std::string("a\0b", 3),
                                   "tab\there", "bell\x07", "del\x7f"};
    for (const std::string& name : refused) {
        EXPECT_FALSE(CTutorialProgress::IsSafeNickname(name)) << name;
        EXPECT_EQ(progress.SaveTutorialCancel(name), 0) << name;
        // The flag is set back to 1 before each Load, so a 0 afterwards shows that Load cleared
        // it.
        progress.SetTutorialCancel(1);
        EXPECT_EQ(progress.LoadTutorialCancel(name), 0) << name;
        EXPECT_EQ(progress.TutorialCancel(), 0) << name;
        progress.SetTutorialCancel(1);
    }
    // No refused name may create a file, either in SAVE or beside it.
    EXPECT_TRUE(platform::ListFolder(tmp.path() + "\\SAVE").empty());
    EXPECT_EQ(platform::ListFolder(tmp.path()).size(), 1u);  // only SAVE

    // Korean nicknames (double-byte characters) are fine.
    const std::string korean = "\xB0\xA1\xB3\xAA";
    EXPECT_EQ(progress.SaveTutorialCancel(korean), 1);
    EXPECT_TRUE(platform::FileExists(tmp.Path("SAVE/" + korean + ".INI")));
}
