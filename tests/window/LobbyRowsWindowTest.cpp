// The lobby's room list drawn by the whole client in a real window (under the
// test program's own Xvfb) against the fake game server, clicked as a player
// clicks it: anywhere on a room's row, its number and title included, the
// click selects the room, and Join then asks for that room.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/NameHash.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/window/RealWindowFixture.h"
#include "ui/UiStatic.h"

namespace {

class LobbyRowsWindow : public LobbyScreenFlow {
protected:
    LobbyRowsWindow() {
        KeepVideoOpen();
        realWindow = true;
    }
};

}  // namespace

TEST_F(LobbyRowsWindow, AClickOnARoomsNumberOrTitleSelectsItAndJoinAsksForIt) {
    ASSERT_NO_FATAL_FAILURE(Enter({}, {Room(4, "Beginners"), Room(7, "Veterans"), Room(9, "Night owls")}));
    CLobbyWindow& w = *Lobby()->Window();
    ASSERT_EQ(w.SelectedRow(), -1);
    using Row = CLobbyWindow::RoomRow;
    const struct {
        const char* what;
        int row;
        CUiStatic* Row::*label;
    } clicks[] = {{"title", 1, &Row::title}, {"number", 2, &Row::number}, {"members", 0, &Row::members}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(ClickControl(w.Row(c.row).*c.label));
        EXPECT_EQ(w.SelectedRow(), c.row);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ShowsChecked(w.Row(i).bar), i == c.row) << "row " << i;
    }

    // Join asks for the room of the last row clicked (room 4 on row 0).
    std::vector<uint8_t> join;
    game.Expect(PK_JOIN_ROOM, [&](const FakePacket& p) { join = p.payload; })
        .Send(PK_JOIN_ROOM_RESULT, {0, 33});  // the room is gone
    ASSERT_NO_FATAL_FAILURE(ClickControl(w.FindChild(NameHash("ID_BUTTON_JOIN"))));
    ASSERT_TRUE(RunUntil([&] { return !join.empty(); }));
    EXPECT_EQ(U16(join, 0), 4);
    ASSERT_TRUE(RunUntil([&] { return Box().Visible(); }));
    Box().SetResult(1);
    Frames(2);
    NoFailures();
}
