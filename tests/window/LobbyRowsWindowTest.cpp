// The lobby's room list drawn by the whole client in a real window (under the
// test program's own Xvfb) against the fake game server, clicked as a player
// clicks it: anywhere on a room's row, its number and title included, the
// click selects the room, and Join then asks for that room. The chat log,
// which has no line to pick, lights no row under a resting pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/NameHash.h"
#include "screens/lobby/LobbyWindow.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/window/RealWindowFixture.h"
#include "ui/UiListBox.h"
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

// The pointer resting on the lobby's chat log changes nothing drawn there:
// the frame with the pointer on its second row against the frame with the
// pointer away.
TEST_F(LobbyRowsWindow, ThePointerOnTheChatLogLightsNoRow) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    CUiListBox* list = Lobby()->Window()->ChatList();
    ASSERT_NE(list, nullptr);
    const UiPoint at = list->GetAbsolutePos();
    auto shot = [&](int32_t x, int32_t y) {
        input->SetCursor(x, y);
        Frames(3);
        platform::CGfxDevice* device = GetDevice();
        return device ? ReadBackBuffer(*device) : std::vector<uint32_t>();
    };
    const std::vector<uint32_t> away = shot(1010, 10);
    const std::vector<uint32_t> resting =
        shot(static_cast<int32_t>(at.x + list->Size().x / 2), static_cast<int32_t>(at.y + list->RowHeight() * 1.5f));
    const uint32_t width = app->BackBufferWidth();
    ASSERT_EQ(away.size(), static_cast<size_t>(width) * app->BackBufferHeight());
    ASSERT_EQ(resting.size(), away.size());
    int changed = 0;
    for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + list->Size().y); ++y)
        for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + list->Size().x); ++x) {
            const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(static_cast<int>(away[i] >> shift & 0xFF) - static_cast<int>(resting[i] >> shift & 0xFF));
            changed += d > 24;
        }
    // A row band would change a whole row's width; the pointer's own picture is small.
    EXPECT_LT(changed, static_cast<int>(list->Size().x) * 2) << changed << " pixels of the chat log changed";
    NoFailures();
}
