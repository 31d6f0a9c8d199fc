// The make-room and quick-join choices: their bounds, the level texts and the
// checks of a new room's title and password.
#include <gtest/gtest.h>

#include "engine/core/MessageTable.h"
#include "screens/lobby/RoomSettings.h"

namespace {

// Sets the texts the room settings format and the room checks report, so each test can compare
// against known strings; each test builds one before calling them.
struct Texts {
    Texts() {
        messages.SetMsg(MSG_LOBBY_NO_LIMIT_LEVEL, "no limit");
        messages.SetMsg(MSG_LOBBY_NO_LIMIT_LEVEL_MESSAGE, "anyone");
        messages.SetMsg(MSG_LOBBY_LIMIT_LEVEL_MESSAGE2, "%s to %s");
        messages.SetMsg(MSG_LOBBY_MAX_ROOMNAME, "title over %d");
        messages.SetMsg(MSG_LOBBY_MAX_ROOMPASS, "password over %d");
    }
    CBound<CMessageTable> messages;
};

TEST(RoomSettings, ChoicesStayWithinTheirBounds) {
    // The constructor's number is the top choice: ten raises stop make at 4 and quick at 0.
    CRoomSettings make(4), quick(0);
    for (int i = 0; i < 10; ++i) {
        make.RaiseChoice();
        quick.RaiseChoice();
        make.RaiseMode();
    }
    EXPECT_EQ(make.Choice(), 4);
    EXPECT_EQ(quick.Choice(), 0);
    EXPECT_EQ(make.Mode(), 1);
    // Mode runs from 0 to 1; random teams are on at mode 0 and off at mode 1.
    EXPECT_FALSE(make.RandomTeamEnabled());
    for (int i = 0; i < 10; ++i) {
        make.LowerChoice();
        quick.LowerChoice();
        make.LowerMode();
    }
    // Ten lowerings stop both at -1, whatever their top.
    EXPECT_EQ(make.Choice(), -1);
    EXPECT_EQ(quick.Choice(), -1);
    EXPECT_EQ(make.Mode(), 0);
    EXPECT_TRUE(make.RandomTeamEnabled());
}

TEST(RoomSettings, LevelTextsNameTheRanksOfTheRange) {
    Texts texts;
    std::vector<std::string> names;
    for (int i = 1; i <= 100; ++i) names.push_back("R" + std::to_string(i));
    CRoomSettings make(4);
    std::string range, info;
    make.LevelTexts(98, names, &range, &info);
    // Choice -1 is the unlimited level.
    EXPECT_EQ(range, "no limit");
    EXPECT_EQ(info, "anyone");
    // Five raises take the choice from -1 to its top, 4.
    for (int i = 0; i < 5; ++i) make.RaiseChoice();
    make.LevelTexts(98, names, &range, &info);
    EXPECT_EQ(range, "Rk.93 ~ Rk.100");
    EXPECT_EQ(info, "R93 to R100");
    // A short name list and a hostile rank give empty names, never a read past the list.
    make.LevelTexts(500, {"only"}, &range, &info);
    // A rank of 500 still ends the range at 100, giving Rk.95 ~ Rk.100.
    EXPECT_EQ(range, "Rk.95 ~ Rk.100");
    EXPECT_EQ(info, " to ");
}

TEST(RoomSettings, TitleAndPasswordChecks) {
    Texts texts;
    std::string message;
    // An empty title is refused before the password is looked at, and leaves the message empty.
    EXPECT_EQ(CheckRoomInput("", "", &message), ROOM_INPUT_NO_TITLE);
    EXPECT_EQ(message, "");
    // Thirty and twelve characters are the longest title and password accepted; one more fills the
    // limit into the message.
    EXPECT_EQ(CheckRoomInput(std::string(30, 't'), std::string(12, 'p'), &message), ROOM_INPUT_OK);
    EXPECT_EQ(CheckRoomInput(std::string(31, 't'), "", &message), ROOM_INPUT_TITLE_TOO_LONG);
    EXPECT_EQ(message, "title over 30");
    EXPECT_EQ(CheckRoomInput("room", std::string(13, 'p'), &message), ROOM_INPUT_PASSWORD_TOO_LONG);
    EXPECT_EQ(message, "password over 12");
}

}  // namespace
