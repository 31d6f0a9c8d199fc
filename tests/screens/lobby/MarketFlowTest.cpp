// The market on the real client loop against the fake game server: the shop
// list from the sample cards, a confirmed purchase answered with the new
// inventory, a prize card opened, the player market's list and search, the
// way out to the lobby or back to the room, and refused or hostile replies.
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "net/MessageIds.h"
#include "platform/Input.h"
#include "screens/game/ImageBoxWindow.h"
#include "screens/lobby/CombineWindow.h"
#include "screens/lobby/ConnecterPopup.h"
#include "screens/lobby/CardRecord.h"
#include "screens/lobby/MarketOverlay.h"
#include "screens/lobby/MarketScreen.h"
#include "screens/lobby/MarketWindows.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/servers/LobbyPackets.h"
#include "tests/servers/MarketPackets.h"
#include "tests/servers/RoomPackets.h"
#include "tests/fixtures/WindowDraws.h"
#include "tools/SampleCards.h"
#include "tools/SampleGameData.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/ScreenFade.h"
#include "ui/NextDue.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"

namespace sc = sample_cards;

namespace {

class MarketFlow : public LobbyFixture {
protected:
    static inline int s_lobbies = 0;
    static inline int s_rooms = 0;
    static inline int s_logins = 0;
    void SetUp() override {
        AppFixture::SetUp();
        game.SetExpectTimeout(10000);
        s_lobbies = s_rooms = s_logins = 0;
        StandIn(ScreenId::Login, [](IScreenHost& host) -> CScreen* {
            ++s_logins;
            return new CScriptedScreen(host, "Login", nullptr, {});
        });
        StandIn(ScreenId::Lobby, [](IScreenHost& host) -> CScreen* {
            ++s_lobbies;
            return new CScriptedScreen(host, "Lobby", nullptr, {});
        });
        StandIn(ScreenId::WaitRoom, [](IScreenHost& host) -> CScreen* {
            ++s_rooms;
            return new CScriptedScreen(host, "Room", nullptr, {});
        });
        MakeApp();
        app->SetFirstScreenMaker([this](IScreenHost& host) { return NewMarketScreen(host, app->Match()); });
        ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
        ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        Session().nickname = "me";
        Session().wentToMarket = fromRoom;
        Session().money = 1000;
        Session().inventory[0][0] = {sc::kPrizeCard, 0, 3, 0};
        Session().inventory[0][1] = {sc::kDayCard, 1, 0, 100};
        game.Accept();
        for (uint16_t id : {PK_BACK_TO_LOBBY, PK_CHAT_LINE, PK_SHOP_BUY_CARD, PK_SHOP_OPEN_PRIZE_CARD, PK_MARKET_LIST})
            game.On(id);
        ASSERT_EQ(app->Net().Connect(game.Host(), game.Port()), 1) << ErrorReport().Text();
        ASSERT_TRUE(RunUntil([&] { return Market() && Market()->Phase() == CMarketScreen::PHASE_SHOP; }))
            << ErrorReport().Text();
    }
    CMarketScreen* Market() { return CurrentAs<CMarketScreen>(); }
    CShopWindow& Shop() { return *Market()->Shop(); }
    void Click(CUiWindow* window, const std::string& control) {
        window->OnLButtonClick(window->FindChild(NameHash(control.c_str())));
        Frames(2);
    }
    int Count(uint16_t id) const {
        int n = 0;
        for (const FakePacket& p : game.Received()) n += p.id == id;
        return n;
    }
    std::vector<uint8_t> Last(uint16_t id) const {
        std::vector<uint8_t> last;
        for (const FakePacket& p : game.Received())
            if (p.id == id) last = p.payload;
        return last;
    }
    // Answers the question on screen and runs until the request is out.
    void Confirm() {
        app->MessageBox().SetResult(1);
        Frames(40);
    }
    void NoFailures() {
        for (const std::string& f : game.Failures()) ADD_FAILURE() << f;
    }
    // A right click through the input on the middle of a window's control.
    void RightClick(CUiWindow* window, const std::string& control) {
        ClickControl(window->FindChild(NameHash(control.c_str())), 1);
    }
    std::string InventoryPlace(int n) { return "ID_CHECKBUTTON_INVEN_ITEM" + std::to_string(n); }
    // Points of the two backgrounds that no place or button covers.
    static constexpr int32_t kShopBackX = 300, kShopBackY = 300, kInventoryBackX = 980, kInventoryBackY = 460;

    bool fromRoom = false;
};

class MarketFromRoom : public MarketFlow {
protected:
    void SetUp() override {
        fromRoom = true;
        MarketFlow::SetUp();
    }
};

}  // namespace

TEST_F(MarketFlow, BuysFromTheShopAfterTheQuestionsDelay) {
    // Category 1: the day card, the sold-out card, the bundle and the prize card; the hidden one is not listed.
    EXPECT_EQ(Shop().ShopPlace(0).name->GetText(), "Day card x5");
    EXPECT_EQ(Shop().ShopPlace(0).data->GetText(), "100 Cra");
    EXPECT_EQ(Market()->ShopCodes()[3], sc::kShopPrize);
    EXPECT_EQ(Market()->ShopCodes()[4], 0u);
    EXPECT_EQ(Shop().ShopPage()->GetText(), "1 / 1");
    // Category 4 lists category 3's entries too.
    Click(&Shop(), "ID_CHBUTTON_SHOP_CATEGORY4");
    EXPECT_EQ(Shop().ShopPlace(0).data->GetText(), "300 Cra & 30 Cash");
    EXPECT_EQ(Shop().ShopPlace(1).name->GetText(), "Game card x3");
    Click(&Shop(), "ID_CHBUTTON_SHOP_CATEGORY1");

    ItemResultSpec reply;
    reply.inventory = Session().inventory;
    reply.inventory[2][0] = {sc::kDayCard, 0, 0, 0};
    reply.cra = 900;
    game.On(PK_SHOP_BUY_CARD, [reply](const FakePacket&) {
        return std::vector<FakePacket>{{PK_SHOP_BUY_CARD_RESULT, ItemResultPayload(PK_SHOP_BUY_CARD_RESULT, reply)}};
    });
    Click(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM1");
    // The chosen card and its category are drawn checked, nothing else.
    EXPECT_TRUE(ShowsChecked(Shop().ShopPlace(0).button));
    EXPECT_FALSE(ShowsChecked(Shop().ShopPlace(1).button));
    auto category = [&](const char* name) { return dynamic_cast<CUiButton*>(Shop().FindChild(NameHash(name))); };
    EXPECT_TRUE(ShowsChecked(category("ID_CHBUTTON_SHOP_CATEGORY1")));
    EXPECT_FALSE(ShowsChecked(category("ID_CHBUTTON_SHOP_CATEGORY4")));
    Click(&Shop(), "ID_BUTTON_BUY");
    ASSERT_TRUE(app->MessageBox().Visible());
    EXPECT_EQ(Market()->PendingId(), PK_SHOP_BUY_CARD);
    // Answered at once: nothing goes out before the 0.3 s have run.
    app->MessageBox().SetResult(1);
    app->RenderStep();
    EXPECT_EQ(Count(PK_SHOP_BUY_CARD), 0);
    ASSERT_TRUE(RunUntil([&] { return Count(PK_SHOP_BUY_CARD) == 1; }));
    EXPECT_EQ(Last(PK_SHOP_BUY_CARD), (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_TRUE(RunUntil([&] { return Session().money == 900 && !Market()->Waiting(); }));
    EXPECT_EQ(Session().inventory[2][0].cardId, sc::kDayCard);

    // A sold-out entry is refused once confirmed, and nothing is sent.
    Click(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM2");
    Click(&Shop(), "ID_BUTTON_BUY");
    Confirm();
    EXPECT_EQ(Count(PK_SHOP_BUY_CARD), 1);
    EXPECT_TRUE(app->MessageBox().Visible());
    NoFailures();
}

TEST_F(MarketFlow, TheShopPageNumberStandsCentredBetweenItsArrows) {
    // The layout leaves the label's text at its left edge; the shop list
    // centres its page number in the label, on the first list and on a new one.
    EXPECT_EQ(Shop().ShopPage()->GetText(), "1 / 1");
    EXPECT_TRUE(Shop().ShopPage()->HasFlags(CUiStatic::kFlagCentreText));
    Click(&Shop(), "ID_CHBUTTON_SHOP_CATEGORY4");
    EXPECT_EQ(Shop().ShopPage()->GetText(), "1 / 1");
    EXPECT_TRUE(Shop().ShopPage()->HasFlags(CUiStatic::kFlagCentreText));
    NoFailures();
}

TEST_F(MarketFlow, OpensAPrizeCardAndShowsTheWin) {
    ItemResultSpec reply;
    reply.cra = 1000;
    reply.prize = 500;
    game.On(PK_SHOP_OPEN_PRIZE_CARD, [reply](const FakePacket&) {
        return std::vector<FakePacket>{{PK_PRIZE_CARD_RESULT, ItemResultPayload(PK_PRIZE_CARD_RESULT, reply)}};
    });
    // The expired day card cannot be used.
    Click(&Shop(), "ID_CHECKBUTTON_INVEN_ITEM2");
    Click(&Shop(), "ID_BUTTON_USE");
    EXPECT_EQ(Market()->PendingId(), 0);
    EXPECT_TRUE(app->MessageBox().Visible());
    app->MessageBox().SetResult(1);
    Frames(3);
    EXPECT_TRUE(Shop().InventoryPlace(1).data->GetText().empty());

    Click(&Shop(), "ID_CHECKBUTTON_INVEN_ITEM1");
    Click(&Shop(), "ID_BUTTON_USE");
    EXPECT_EQ(Market()->PendingId(), PK_SHOP_OPEN_PRIZE_CARD);
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return Market()->ResultShown(); }));
    EXPECT_EQ(Last(PK_SHOP_OPEN_PRIZE_CARD), (std::vector<uint8_t>{1, 1, 0x04, 0x43, 0x69, 0xb3}));
    EXPECT_EQ(Market()->LastResult().image, "CRA.DDS");
    ASSERT_NE(Market()->ImageBox()->image, nullptr);
    EXPECT_EQ(Market()->ImageBox()->image->ImageName(), "CRA.DDS");
    EXPECT_EQ(Session().money, 1500);
    // The reply's inventory is not taken for an amount won.
    EXPECT_EQ(Session().inventory[0][0].cardId, 0u);
    EXPECT_EQ(Session().inventory[0][1].cardId, sc::kDayCard);
    // Enter closes the box.
    Tap(platform::DIK_RETURN);
    EXPECT_FALSE(Market()->ResultShown());
    NoFailures();
}

TEST_F(MarketFlow, SearchesThePlayerMarketInKorean) {
    MarketSearchPage page{};
    page[0] = {"Seller", sc::kJewel2, 700, 10, 1, 2, 3};
    page[1] = {"Ghost", 0xFFFFFFFFu, 1, 1, 0, 0, 0};
    game.On(PK_MARKET_LIST, [page](const FakePacket&) {
        return std::vector<FakePacket>{{PK_MARKET_LIST_RESULT, MarketListPayload(0, page, {})}};
    });
    Click(&Shop(), "ID_BUTTON_MYMARKET");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1 && !Market()->Waiting(); }));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_MARKET);
    EXPECT_EQ(Shop().ShopPlace(0).name->GetText(), "Jewel II");
    // The unknown card's place stays hidden and the page is marked.
    EXPECT_TRUE(Shop().ShopPlace(1).name->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(Market()->SearchPageValid());

    Click(&Shop(), "ID_BUTTON_SEARCH");
    const std::string jewel = "\xba\xb8\xbc\xae";  // "보석" in code page 949
    Market()->Search()->Edit()->SetText(jewel.c_str());
    Click(Market()->Search(), "ID_BUTTON_SEARCH");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 2; }));
    const std::vector<uint8_t> request = Last(PK_MARKET_LIST);
    ASSERT_EQ(request.size(), 58u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 4)), jewel);

    // A sale notice while the registration window is closed asks for no list.
    game.Send(PK_MARKET_ITEM_SOLD, MarketSoldPayload(sc::kJewel2, 4242));
    ASSERT_TRUE(RunUntil([&] { return Session().money == 4242; }));
    Frames(5);
    EXPECT_EQ(Count(PK_MARKET_LIST), 2);

    Click(&Shop(), "ID_BUTTON_MYMARKET");
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);
    NoFailures();
}

TEST_F(MarketFlow, ADoubleClickOnAShopEntryAsksToBuyIt) {
    // The window's hooks as its input reaches them: a click, then the double click.
    Click(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM1");
    Shop().OnLButtonDoubleClick(Shop().ShopPlace(0).button);
    Frames(2);
    EXPECT_TRUE(Shop().ShopPlace(0).button->Checked());
    ASSERT_TRUE(app->MessageBox().Visible());
    EXPECT_EQ(Market()->PendingId(), PK_SHOP_BUY_CARD);
    NoFailures();
}

TEST_F(MarketFlow, ChatStaysLocalAndExitGoesBackToTheLobby) {
    Shop().ChatEdit()->SetText("hello");
    app->Ui().SetFocus(Shop().ChatEdit());
    Tap(platform::DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Shop().ChatList()->ItemCount() > 0; }));
    EXPECT_EQ(Count(PK_CHAT_LINE), 0);
    // The own line is white.
    const CUiListBox& list = *Shop().ChatList();
    EXPECT_EQ(list.ItemAt(list.ItemCount() - 1).text.rfind("</C=ffffff>", 0), 0u) << list.ItemAt(0).text;
    // Escape in the chat edit empties it and keeps the focus.
    Shop().ChatEdit()->SetText("half a line");
    Tap(platform::DIK_ESCAPE);
    EXPECT_STREQ(Shop().ChatEdit()->GetText(), "");
    EXPECT_EQ(app->Ui().Focus(), Shop().ChatEdit());
    EXPECT_NE(CurrentAs<CMarketScreen>(), nullptr);
    app->Ui().SetFocus(nullptr);
    Click(&Shop(), "ID_BUTTON_SHOP_EXIT");
    ASSERT_TRUE(RunUntil([&] { return s_lobbies == 1; }));
    EXPECT_EQ(Count(PK_BACK_TO_LOBBY), 1);
    EXPECT_TRUE(Session().returnedToLobby);
    NoFailures();
}

// The market reads on only past the room's chat lines: any other message, a
// shared one too, ends its frame's reading, so waiting notices show one a
// frame (the my-info page shows them all at once).
// The server's shut-down count-down is told in the shop's chat, in red, not
// drawn over the market.
TEST_F(MarketFlow, TheServersShutdownCountDownIsToldInTheChat) {
    EXPECT_TRUE(TellsShutdownInChat(*Shop().ChatList()));
    NoFailures();
}

TEST_F(MarketFlow, EachSharedMessageEndsTheFramesReading) {
    constexpr int kNotices = 4;
    const CUiListBox& list = *Shop().ChatList();
    const uint32_t before = list.ItemCount();
    for (int i = 0; i < kNotices; ++i) game.Send(PK_NOTICE, NoticePayload("notice " + std::to_string(i)));
    ASSERT_TRUE(game.WaitIdle());
    for (int frame = 1; frame <= kNotices; ++frame) {
        app->RenderStep();
        EXPECT_EQ(list.ItemCount(), before + static_cast<uint32_t>(frame)) << "frame " << frame;
    }
    NoFailures();
}

TEST_F(MarketFlow, FatalRefusalOpensTheErrorPopup) {
    std::vector<uint8_t> cut(100, 0);
    cut[1] = 28;
    game.Send(PK_SHOP_BUY_CARD_RESULT, cut);
    ASSERT_TRUE(RunUntil([&] { return Market() && Market()->Phase() >= CScreen::kPhaseErrorPopup; }));
}

// A server that goes away while the market waits for its answer: the player
// clicks the disconnection box's OK once and is back at the login.
TEST_F(MarketFlow, ADroppedConnectionWhileWaitingTakesOneOkBackToTheLogin) {
    Click(&Shop(), "ID_BUTTON_MYMARKET");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1 && Market()->Waiting(); }));
    game.Close();
    ASSERT_TRUE(RunUntil([&] { return Market()->Phase() == CScreen::kPhaseErrorPopup; })) << ErrorReport().Text();
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
    CUiWindow* box = app->Ui().MessageBox();
    ASSERT_NE(box, nullptr);
    ClickControl(box->FindChild(NameHash("ID_BTN_OK")));
    ASSERT_TRUE(RunUntil([&] { return s_logins == 1; }));
    EXPECT_FALSE(app->MessageBox().Visible());
}

TEST_F(MarketFromRoom, HidesTheLobbyButtonsAndReturnsToTheRoom) {
    EXPECT_TRUE(Shop().ButtonAt(CShopWindow::BTN_MYMARKET)->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(Shop().ButtonAt(CShopWindow::BTN_SHOP_MYINFO)->HasFlags(UI_HIDDEN));
    Click(&Shop(), "ID_BUTTON_SHOP_EXIT");
    ASSERT_TRUE(RunUntil([&] { return s_rooms == 1; }));
    EXPECT_EQ(Count(PK_BACK_TO_LOBBY), 0);
    EXPECT_TRUE(Session().roomRefresh);
    NoFailures();
}

// The room the player came from goes on while he shops: another player taken
// out shows one line, not two; taken out himself, he leaves for the lobby.
TEST_F(MarketFromRoom, ARemovalFromTheRoomIsShownOnceAndTheOwnOneLeavesForTheLobby) {
    RoomSpec spec;
    spec.Seat(0, "me").Seat(6, "other");
    const std::vector<uint8_t> record = RoomInfoPayload(spec);
    ASSERT_EQ(Session().room.Assign(record.data(), record.size()), 1);
    const CUiListBox& list = *Shop().ChatList();
    const uint32_t before = list.ItemCount();
    auto slot = [](uint16_t n) { return std::vector<uint8_t>{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}; };
    game.Send(PK_ROOM_SLOT_REMOVED, slot(6));
    game.Send(PK_PLAYER_OUT, slot(6));
    ASSERT_TRUE(game.WaitIdle());
    Frames(4);
    ASSERT_EQ(list.ItemCount(), before + 1) << "the removal's line, and no leave line after it";
    EXPECT_NE(list.ItemAt(list.ItemCount() - 1).text.find("other"), std::string::npos);
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);

    game.Send(PK_ROOM_SLOT_REMOVED, slot(0));
    ASSERT_TRUE(RunUntil([&] { return s_lobbies == 1; }));
    EXPECT_EQ(s_rooms, 0);
    EXPECT_EQ(Count(PK_BACK_TO_LOBBY), 0) << "the server already took him out";
    NoFailures();
}

TEST_F(MarketFlow, DragsStacksAndCombines) {
    for (uint16_t id : {PK_STACK_ITEM, PK_INVENTORY_MOVE, PK_COMBINE_ITEMS}) game.On(id);
    Session().inventory[0][2] = {sc::kCountCard, 1, 1, 4};
    Session().inventory[0][3] = {sc::kCountCard, 0, 1, 6};
    Session().inventory[1][0] = {sc::kBaseCard + 4, 0, 3, 0};
    Session().inventory[1][1] = {sc::kJewel2, 0, 3, sc::kJewelStack};
    Market()->RefreshItemSlots(1);
    auto drag = [&](int place) { RightClick(&Shop(), InventoryPlace(place)); };
    // Two partial stacks of the same count card: a stack request with the held count.
    drag(3);
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    // The card's icon rides on the cursor until it is dropped.
    const CMarketHeldItemWindow& held = *Market()->HeldWindow();
    EXPECT_TRUE(held.Holding());
    ASSERT_NE(held.Image(), nullptr);
    EXPECT_EQ(held.Image()->Name(), card::Icon(*g_pGameDataRegistry->FindItemRecord(sc::kCountCard)));
    Click(&Shop(), "ID_CHECKBUTTON_INVEN_ITEM4");
    EXPECT_FALSE(held.Holding());
    EXPECT_EQ(held.Image(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Count(PK_STACK_ITEM) == 1; }));
    EXPECT_EQ(Last(PK_STACK_ITEM), (std::vector<uint8_t>{1, 3, 4, 0x12, 0xe6, 0x35, 0x77, 1, 4}));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);
    Market()->ClearRequestPending();
    // Onto an empty slot: a move.
    drag(3);
    Click(&Shop(), "ID_CHECKBUTTON_INVEN_ITEM6");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_INVENTORY_MOVE) == 1; }));
    EXPECT_EQ(Last(PK_INVENTORY_MOVE), (std::vector<uint8_t>{1, 3, 1, 6}));
    Market()->ClearRequestPending();

    // The second row: a level-4 base card and the jewel it needs, combined.
    Click(&Shop(), "ID_BUTTON_INVEN_NEXT");
    EXPECT_EQ(Market()->InventoryRow(), 1);
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
    drag(1);
    Click(Market()->Combine(), "ID_CHECKBUTTON_COMBI_ITEM1");
    drag(2);
    Click(Market()->Combine(), "ID_CHECKBUTTON_COMBI_ITEM2");
    EXPECT_FALSE(Market()->Requests().combine.At(1).Empty());
    // A card placed in the combination cannot be picked again from the inventory.
    drag(1);
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
    Click(Market()->Combine(), "ID_BUTTON_COMB");
    EXPECT_EQ(Market()->PendingId(), PK_COMBINE_ITEMS);
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return Count(PK_COMBINE_ITEMS) == 1; }));
    const std::vector<uint8_t> combine = Last(PK_COMBINE_ITEMS);
    ASSERT_EQ(combine.size(), 55u);
    EXPECT_EQ(combine[0], 0);
    EXPECT_EQ(combine[5], 2);  // the base card's row + 1
    EXPECT_EQ(combine[6], 1);
    EXPECT_EQ(combine[11], 2);  // the jewel's row + 1
    EXPECT_EQ(combine[12], 2);
    // The reply's unknown card shows as nothing made, and the places empty.
    ItemResultSpec made;
    made.createdId = 0xFFFFFFFFu;
    game.Send(PK_COMBINE_ITEMS_RESULT, ItemResultPayload(PK_COMBINE_ITEMS_RESULT, made));
    ASSERT_TRUE(RunUntil([&] { return Market()->ResultShown(); }));
    EXPECT_EQ(Market()->LastResult().image, "CRAP.DDS");
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Market()->Requests().combine.At(i).Empty());
    NoFailures();
}

TEST_F(MarketFlow, BuysOnlyAShownListingAndRegistersOnlyAChosenCard) {
    game.On(PK_MARKET_BUY);
    MarketSearchPage page{};
    page[0] = {"Seller", sc::kJewel2, 700, 10, 1, 2, 3};
    page[1] = {"Ghost", 0xFFFFFFFFu, 1, 1, 0, 0, 0};
    page[2] = {"me", sc::kJewel2, 800, 10, 4, 5, 6};
    game.On(PK_MARKET_LIST, [page](const FakePacket&) {
        return std::vector<FakePacket>{{PK_MARKET_LIST_RESULT, MarketListPayload(0, page, {})}};
    });
    Click(&Shop(), "ID_BUTTON_MYMARKET");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1 && !Market()->Waiting(); }));
    auto buyAt = [&](const char* place) {
        Click(&Shop(), place);
        Click(&Shop(), "ID_BUTTON_BUY");
    };
    auto refusedWith = [&](int entry) {
        const bool refused = app->MessageBox().Visible() && app->MessageBox().Text() == GetMessageText(entry) &&
                             Market()->PendingId() == 0;
        app->MessageBox().HideBox();
        return refused;
    };
    // Nothing picked, the unknown card's hidden place, an empty place, and the own listing.
    Click(&Shop(), "ID_BUTTON_BUY");
    EXPECT_TRUE(refusedWith(MSG_OUTSHOP_SELECT_BUY_CARD));
    buyAt("ID_CHECKBUTTON_SHOP_ITEM2");
    EXPECT_TRUE(refusedWith(MSG_OUTSHOP_SELECT_BUY_CARD));
    buyAt("ID_CHECKBUTTON_SHOP_ITEM5");
    EXPECT_TRUE(refusedWith(MSG_OUTSHOP_SELECT_BUY_CARD));
    buyAt("ID_CHECKBUTTON_SHOP_ITEM3");
    EXPECT_TRUE(refusedWith(MSG_MARKET_NOT_BUY_MY_REGISTRATION_ITEM));
    buyAt("ID_CHECKBUTTON_SHOP_ITEM1");
    EXPECT_EQ(Market()->PendingId(), PK_MARKET_BUY);
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_BUY) == 1; }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Last(PK_MARKET_BUY).data())), "Seller");
    Market()->ClearRequestPending();
    // A new page drops the choice: other listings stand under the places now.
    Click(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM1");
    Click(&Shop(), "ID_BUTTON_SHOP_NEXT");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 2 && !Market()->Waiting(); }));
    EXPECT_EQ(Shop().ShopPick(), -1);
    EXPECT_FALSE(Shop().ShopPlace(0).button->Checked());

    // The registration window: Accept before a card is dropped on its icon does nothing.
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 3 && !Market()->Waiting(); }));
    Market()->Market()->PriceEdit()->SetText("500");
    Click(Market()->Market(), "ID_BUTTON_ACCEPT");
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_EQ(Market()->PendingId(), 0);
    // With the prize card dropped there, Accept asks about the fee.
    RightClick(&Shop(), InventoryPlace(1));
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    Click(Market()->Market(), "ID_BUTTON_ICON");
    EXPECT_TRUE(Market()->Requests().registration.Valid());
    Market()->Market()->PriceEdit()->SetText("500");
    Click(Market()->Market(), "ID_BUTTON_ACCEPT");
    EXPECT_EQ(Market()->PendingId(), PK_MARKET_REGISTER);
    NoFailures();
}

// Right clicks in the shop window: on an inventory card it takes the card up;
// with a card held, on another inventory entry it puts the card there, on the
// inventory's background it lets the card go, on the shop's background or a
// shop entry it offers the card for sale; anywhere else it is a click.
// The loop at rest runs a frame only for input or for what is due, and the
// screen takes a window's clicks in the frame after they came: a card let go
// over the shop's background, by either button, is offered for sale without
// another touch of the mouse.
TEST_F(MarketFlow, AHeldCardLetGoOverTheShopIsOfferedWithoutAnotherTouch) {
    Session().inventory[0][2] = {sc::kGameCard, 0, 2, 0};
    Market()->RefreshItemSlots(1);
    for (int button : {1, 0}) {
        SCOPED_TRACE(button);
        RightClick(&Shop(), InventoryPlace(3));
        ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
        input->SetCursor(kShopBackX, kShopBackY);
        app->RenderStep();
        input->SetButton(button, true);
        app->RenderStep();
        input->SetButton(button, false);
        app->RenderStep();
        for (int frame = 0; frame < 20 && FrameDue().Ms() == 0 && Market()->PendingId() == 0; ++frame)
            app->RenderStep();
        EXPECT_EQ(Market()->PendingId(), PK_SHOP_SELL_CARD);
        app->MessageBox().SetResult(0);
        Frames(40);
        ASSERT_EQ(Market()->PendingId(), 0);
    }
}

TEST_F(MarketFlow, RightClicksTakeUpPutDownLetGoAndSell) {
    game.On(PK_INVENTORY_MOVE);
    Session().inventory[0][2] = {sc::kGameCard, 0, 2, 0};
    Market()->RefreshItemSlots(1);
    auto holding = [&] { return Market()->Phase() == CMarketScreen::PHASE_HELD; };
    auto takeUp = [&] {
        RightClick(&Shop(), InventoryPlace(3));
        ASSERT_TRUE(holding());
        ASSERT_TRUE(Market()->HeldWindow()->Holding());
    };
    // A right press does not end the hold: the release is the click.
    takeUp();
    input->SetButton(1, true);
    Frames(2);
    EXPECT_TRUE(holding());
    input->SetButton(1, false);
    Frames(2);

    // Let go over the inventory's background: nothing asked, nothing sent.
    takeUp();
    ClickAt(kInventoryBackX, kInventoryBackY, 1);
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);
    EXPECT_FALSE(Market()->HeldWindow()->Holding());
    EXPECT_FALSE(app->MessageBox().Visible());

    // Put down on an empty inventory entry: a move.
    takeUp();
    RightClick(&Shop(), InventoryPlace(6));
    ASSERT_TRUE(RunUntil([&] { return Count(PK_INVENTORY_MOVE) == 1; }));
    EXPECT_EQ(Last(PK_INVENTORY_MOVE), (std::vector<uint8_t>{1, 3, 1, 6}));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);
    Market()->ClearRequestPending();

    // Over the shop's background, and over a shop entry, the held card is offered for sale.
    for (const char* where : {"background", "entry"}) {
        SCOPED_TRACE(where);
        takeUp();
        if (std::string(where) == "entry")
            RightClick(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM2");
        else
            ClickAt(kShopBackX, kShopBackY, 1);
        EXPECT_EQ(Market()->PendingId(), PK_SHOP_SELL_CARD);
        EXPECT_TRUE(app->MessageBox().Visible());
        app->MessageBox().SetResult(0);
        Frames(40);
        EXPECT_EQ(Market()->PendingId(), 0);
    }

    // With nothing held the backgrounds mean nothing, now or for the next
    // card taken up; a shop entry is picked and a button pressed as by a click.
    ClickAt(kShopBackX, kShopBackY, 1);
    ClickAt(kInventoryBackX, kInventoryBackY, 1);
    takeUp();
    Frames(3);
    EXPECT_TRUE(holding());
    EXPECT_EQ(Market()->PendingId(), 0);
    ClickAt(kInventoryBackX, kInventoryBackY, 1);
    RightClick(&Shop(), "ID_CHECKBUTTON_SHOP_ITEM1");
    EXPECT_EQ(Shop().ShopPick(), 0);
    RightClick(&Shop(), "ID_BUTTON_BUY");
    EXPECT_EQ(Market()->PendingId(), PK_SHOP_BUY_CARD);
    EXPECT_EQ(Count(PK_SHOP_SELL_CARD), 0);
    NoFailures();
}

// In the combination a right click places and takes back cards as a click
// does; a placed card shows its level frame and the texts of its slot.
TEST_F(MarketFlow, RightClicksInTheCombinationAndWhatAPlaceShows) {
    CMessageTable& messages = *g_pMessageTable;
    messages.SetMsg(MSG_OUTSHOP_USE_TIME, "time %s|%s|%s");
    messages.SetMsg(MSG_OUTSHOP_USE_TIME_REMAIN, "left %s|%s|%s");
    Session().inventory[0][2] = {sc::kBaseCard + 4, 0, 3, 0};
    Session().inventory[0][3] = {sc::kJewel2, 0, 3, sc::kJewelStack};
    Market()->RefreshItemSlots(1);
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
    CCombineWindow& comb = *Market()->Combine();
    RightClick(&Shop(), InventoryPlace(3));
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    RightClick(&comb, "ID_CHECKBUTTON_COMBI_ITEM1");
    RightClick(&Shop(), InventoryPlace(4));
    RightClick(&comb, "ID_CHECKBUTTON_COMBI_ITEM2");
    ASSERT_FALSE(Market()->Requests().combine.At(0).Empty());
    ASSERT_FALSE(Market()->Requests().combine.At(1).Empty());
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);

    // The level-4 base card's frame, with its "+4", around its icon; the
    // jewel's level is 0: no frame.
    const UiPoint base = comb.Place(0).icon->GetAbsolutePos();
    const UiPoint jewel = comb.Place(1).icon->GetAbsolutePos();
    const auto draws = DrawUiWindow(comb);
    EXPECT_EQ(QuadsAt(draws, base.x - 3, base.y - 3, PackColor(ItemLevelTint(4))), 1);
    for (int level = 1; level < 20; ++level)
        EXPECT_EQ(QuadsAt(draws, jewel.x - 3, jewel.y - 3, PackColor(ItemLevelTint(level))), 0) << level;

    // What a place shows by the state of its slot, as a reply leaves it: a
    // slot with nothing left, or used up, shows no data text and says it expired.
    const std::string baseTexts = "Base card|Base card of the sample shop|";
    struct Case {
        const char* what;
        InventorySlot slot;
        std::string data, tooltip;
    } cases[] = {
        {"unused, nothing counted", {sc::kBaseCard + 4, 0, 3, 0}, "", "time " + baseTexts + "expired"},
        {"unused with a count", {sc::kBaseCard + 4, 0, 3, 2}, "Unused, for good", "left " + baseTexts + ", for good"},
        {"in use, 99 left", {sc::kBaseCard + 4, 1, 0, 99}, "In use, 99 days", "left " + baseTexts + ", 99 days"},
        {"in use, 100 left", {sc::kBaseCard + 4, 1, 0, 100}, "", "time " + baseTexts + "expired"},
        {"in use for good, 100 left",
         {sc::kBaseCard + 4, 1, 3, 100},
         "In use, for good",
         "left " + baseTexts + ", for good"},
    };
    for (const Case& c : cases) {
        Session().inventory[0][2] = c.slot;
        Market()->RefreshItemSlots(2);
        EXPECT_EQ(comb.Place(0).data->GetText(), c.data) << c.what;
        EXPECT_EQ(comb.Place(0).button->Text(), c.tooltip) << c.what;
    }
    // A count card counts what is left.
    Session().inventory[0][2] = {sc::kCountCard, 0, 1, 6};
    Market()->RefreshItemSlots(2);
    EXPECT_EQ(comb.Place(0).data->GetText(), "Unused, 6 left");
    Session().inventory[0][2] = {sc::kBaseCard + 4, 0, 3, 0};
    Market()->RefreshItemSlots(2);

    // A right click on a placed card takes it back out; let go over the
    // inventory it leaves the combination.
    RightClick(&comb, "ID_CHECKBUTTON_COMBI_ITEM1");
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    ClickAt(kInventoryBackX, kInventoryBackY, 1);
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
    EXPECT_TRUE(Market()->Requests().combine.At(0).Empty());
    EXPECT_FALSE(Market()->Requests().combine.At(1).Empty());
    // Let go on an inventory place, another or its own, it leaves the
    // combination too and stays where it lies: nothing is asked of the server.
    game.On(PK_INVENTORY_MOVE);
    RightClick(&Shop(), InventoryPlace(3));
    RightClick(&comb, "ID_CHECKBUTTON_COMBI_ITEM1");
    ASSERT_FALSE(Market()->Requests().combine.At(0).Empty());
    const struct {
        int place, dropOn;
    } drops[] = {{0, 7}, {1, 4}};
    for (const auto& d : drops) {
        RightClick(&comb, "ID_CHECKBUTTON_COMBI_ITEM" + std::to_string(d.place + 1));
        ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD) << d.place;
        Click(&Shop(), InventoryPlace(d.dropOn));
        EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE) << d.place;
        EXPECT_TRUE(Market()->Requests().combine.At(d.place).Empty()) << d.place;
        EXPECT_EQ(comb.Place(d.place).button->Colour().a, 0.0f) << d.place;
    }
    Frames(5);
    EXPECT_EQ(Count(PK_INVENTORY_MOVE), 0);
    NoFailures();
}

// The registration icon takes a right click as a click: a held card is
// chosen for sale; with nothing held the click is forgotten, not kept for
// the next card taken up.
TEST_F(MarketFlow, ARightClickOnTheRegistrationIconChoosesTheHeldCard) {
    game.On(PK_MARKET_LIST, [](const FakePacket&) {
        return std::vector<FakePacket>{{PK_MARKET_LIST_RESULT, MarketListPayload(0, {}, {})}};
    });
    Session().inventory[0][2] = {sc::kGameCard, 0, 2, 0};
    Market()->RefreshItemSlots(1);
    Click(&Shop(), "ID_BUTTON_MYMARKET");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1 && !Market()->Waiting(); }));
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 2 && !Market()->Waiting(); }));
    // The icon's edge: the chosen card's picture covers its middle.
    CUiObject* icon = Market()->Market()->FindChild(NameHash("ID_BUTTON_ICON"));
    ASSERT_NE(icon, nullptr);
    const UiPoint at = icon->GetAbsolutePos();
    auto rightClickIcon = [&] {
        ClickAt(static_cast<int32_t>(at.x) + 1, static_cast<int32_t>(at.y + icon->Size().y / 2), 1);
    };
    rightClickIcon();
    RightClick(&Shop(), InventoryPlace(3));
    Frames(3);
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    EXPECT_FALSE(Market()->Requests().registration.Valid());
    rightClickIcon();
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_MARKET);
    ASSERT_TRUE(Market()->Requests().registration.Valid());
    EXPECT_EQ(Market()->Requests().registration.column, 2);
    EXPECT_EQ(Market()->Market()->RegisteredName()->GetText(), "Game card");
    NoFailures();
}

// Every category button, the second group's and the inventory's too, is the
// only one drawn checked once clicked, drops the picks and lists the shop
// from its first page; the second group's tab last clicked is the kind of
// the combination opened next.
TEST_F(MarketFlow, EveryCategoryButtonAnswersAndTheSecondGroupChoosesTheCombination) {
    const char* buttons[] = {"ID_CHBUTTON_SHOP_CATEGORY1", "ID_CHBUTTON_SHOP_CATEGORY2", "ID_CHBUTTON_SHOP_CATEGORY3",
                             "ID_CHBUTTON_SHOP_CATEGORY4", "ID_CHBUTTON_SHOP_CATEGORY5", "ID_CHBUTTON_SHOP_CATEGORY6",
                             "ID_CHBUTTON_INVEN_CATEGORY1"};
    auto button = [&](const char* name) { return dynamic_cast<CUiButton*>(Shop().FindChild(NameHash(name))); };
    for (const char* clicked : {"ID_CHBUTTON_SHOP_CATEGORY6", "ID_CHBUTTON_INVEN_CATEGORY1",
                                "ID_CHBUTTON_SHOP_CATEGORY5", "ID_CHBUTTON_SHOP_CATEGORY2"}) {
        SCOPED_TRACE(clicked);
        Click(&Shop(), "ID_CHBUTTON_SHOP_CATEGORY1");
        ClickControl(Shop().ShopPlace(0).button);
        ClickControl(Shop().InventoryPlace(0).button);
        ASSERT_EQ(Shop().InventoryPick(), 0);
        ClickControl(button(clicked));
        for (const char* name : buttons) EXPECT_EQ(ShowsChecked(button(name)), name == clicked) << name;
        EXPECT_EQ(Shop().InventoryPick(), -1);
        EXPECT_FALSE(ShowsChecked(Shop().InventoryPlace(0).button));
        EXPECT_EQ(Shop().ShopPage()->GetText(), "1 / 1");
    }
    // The shop list keeps to the shop category last chosen.
    EXPECT_EQ(Shop().ShopPlace(0).data->GetText(), "50 Cash");

    // The jewel tab: a jewel combination, which takes jewels only.
    Session().inventory[0][2] = {sc::kBaseCard + 4, 0, 3, 0};
    Session().inventory[0][3] = {sc::kJewel2, 0, 3, sc::kJewelStack};
    Market()->RefreshItemSlots(1);
    CCombineWindow& comb = *Market()->Combine();
    auto title = [&] { return dynamic_cast<CUiStatic*>(comb.FindChild(NameHash("ID_STATIC_TITLE")))->GetText(); };
    auto place = [&](int inventoryPlace, const char* combinePlace) {
        RightClick(&Shop(), InventoryPlace(inventoryPlace));
        ClickControl(comb.FindChild(NameHash(combinePlace)));
    };
    auto openWithTab = [&](const char* tab, int titleEntry) {
        ClickControl(button(tab));
        ClickControl(Shop().ButtonAt(CShopWindow::BTN_COMB));
        ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
        EXPECT_EQ(title(), GetMessageText(titleEntry));
    };
    openWithTab("ID_CHBUTTON_SHOP_CATEGORY6", MSG_COMBINATION_JEWEL_COMBINATION);
    place(3, "ID_CHECKBUTTON_COMBI_ITEM1");
    EXPECT_TRUE(app->MessageBox().Visible());
    EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_COMBINATION_JEWEL_COMBINATION_ONLY_ATTR));
    app->MessageBox().HideBox();
    EXPECT_TRUE(Market()->Requests().combine.At(0).Empty());
    place(4, "ID_CHECKBUTTON_COMBI_ITEM1");
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_FALSE(Market()->Requests().combine.At(0).Empty());
    ClickControl(comb.FindChild(NameHash("ID_BUTTON_CLOSE")));
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);

    // The first tab: a card combination again, where the base card goes first.
    openWithTab("ID_CHBUTTON_SHOP_CATEGORY5", MSG_COMBINATION_CHAR_COMBINATION);
    place(3, "ID_CHECKBUTTON_COMBI_ITEM1");
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_FALSE(Market()->Requests().combine.At(0).Empty());
    NoFailures();
}

// The combination keeps to its own rules: the buttons that leave the screen
// or change cards, the market's too, are dead while it is open; a shop
// button clicked meanwhile does nothing then or later; its Close returns to
// the shop with those buttons live again.
TEST_F(MarketFlow, TheCombinationKeepsToItsOwnButtonsUntilClosed) {
    CCombineWindow& comb = *Market()->Combine();
    ClickControl(Shop().ButtonAt(CShopWindow::BTN_COMB));
    ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE);
    for (CShopWindow::Button b : {CShopWindow::BTN_MYMARKET, CShopWindow::BTN_MYMARKET, CShopWindow::BTN_SELL,
                                  CShopWindow::BTN_USE, CShopWindow::BTN_DELETE, CShopWindow::BTN_SHOP_MYINFO,
                                  CShopWindow::BTN_SHOP_EXIT}) {
        ClickControl(Shop().ButtonAt(b));
        EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_COMBINE) << b;
        EXPECT_FALSE(app->MessageBox().Visible()) << b;
    }
    // Bought in the combination: nothing asked, now or once it is closed.
    ClickControl(Shop().ShopPlace(0).button);
    ClickControl(Shop().ButtonAt(CShopWindow::BTN_BUY));
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_EQ(Count(PK_MARKET_LIST), 0);
    EXPECT_FALSE(comb.HasFlags(UI_HIDDEN));

    ClickControl(comb.FindChild(NameHash("ID_BUTTON_CLOSE")));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);
    EXPECT_TRUE(comb.HasFlags(UI_HIDDEN));
    Frames(3);
    EXPECT_FALSE(app->MessageBox().Visible());
    EXPECT_EQ(Market()->PendingId(), 0);
    ClickControl(Shop().ButtonAt(CShopWindow::BTN_MYMARKET));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_MARKET);
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1; }));
    NoFailures();
}

// The split window closes at a press away from it, which takes the typing
// away from its count; a press in the count or on its own buttons keeps it.
TEST_F(MarketFlow, APressAwayClosesTheSplitWindow) {
    CIsolationWindow& split = *Market()->Isolation();
    auto openSplit = [&] {
        input->SetKey(platform::DIK_LSHIFT, true);
        ClickControl(Shop().InventoryPlace(1).button);
        input->SetKey(platform::DIK_LSHIFT, false);
        CConnecterPopup& popup = *Market()->Popup();
        ASSERT_FALSE(popup.HasFlags(UI_HIDDEN));
        popup.List().SetSelected(0);
        popup.OnLButtonClick(&popup.List());
        ClickAt(kShopBackX, kShopBackY);
        ASSERT_FALSE(split.HasFlags(UI_HIDDEN));
        ASSERT_EQ(app->Ui().Focus(), split.Edit());
    };
    openSplit();
    ClickControl(split.Edit());
    EXPECT_FALSE(split.HasFlags(UI_HIDDEN));
    ClickAt(kShopBackX, kShopBackY);
    EXPECT_TRUE(split.HasFlags(UI_HIDDEN));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_SHOP);

    // Its OK takes the count.
    openSplit();
    split.Edit()->SetText("1");
    ClickControl(split.FindChild(NameHash("ID_BUTTON_ITEM_ISOLATION_OK")));
    EXPECT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
    EXPECT_EQ(Market()->Requests().heldCount, 1u);
    EXPECT_TRUE(split.HasFlags(UI_HIDDEN));
    NoFailures();
}

// While a card's popup menu is open, Enter in the chat edit sends nothing:
// the typed line waits in the edit until the menu is closed.
TEST_F(MarketFlow, EnterInTheChatWaitsWhileACardsMenuIsOpen) {
    input->SetKey(platform::DIK_LSHIFT, true);
    ClickControl(Shop().InventoryPlace(1).button);
    input->SetKey(platform::DIK_LSHIFT, false);
    ASSERT_FALSE(Market()->Popup()->HasFlags(UI_HIDDEN));
    Shop().ChatEdit()->SetText("hello");
    app->Ui().SetFocus(Shop().ChatEdit());
    Tap(platform::DIK_RETURN);
    Frames(3);
    EXPECT_EQ(Shop().ChatList()->ItemCount(), 0);
    EXPECT_STREQ(Shop().ChatEdit()->GetText(), "hello");

    ClickAt(kShopBackX, kShopBackY);
    ASSERT_TRUE(Market()->Popup()->HasFlags(UI_HIDDEN));
    app->Ui().SetFocus(Shop().ChatEdit());
    Tap(platform::DIK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return Shop().ChatList()->ItemCount() > 0; }));
    EXPECT_STREQ(Shop().ChatEdit()->GetText(), "");
    NoFailures();
}

// The card chosen for sale shows on the registration icon, with its tooltip,
// and its level beside it; a card of level 0 shows no level.
TEST_F(MarketFlow, TheCardChosenForSaleShowsItsPictureAndLevel) {
    game.On(PK_MARKET_LIST, [](const FakePacket&) {
        return std::vector<FakePacket>{{PK_MARKET_LIST_RESULT, MarketListPayload(0, {}, {})}};
    });
    Session().inventory[0][2] = {sc::kBaseCard + 5, 0, 3, 0};
    Session().inventory[0][3] = {sc::kBaseCard, 0, 3, 0};
    Market()->RefreshItemSlots(1);
    Click(&Shop(), "ID_BUTTON_MYMARKET");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 1 && !Market()->Waiting(); }));
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 2 && !Market()->Waiting(); }));
    CMarketWindow& market = *Market()->Market();
    CUiButton& icon = *market.IconButton();
    // The level lies over the icon's middle: a card is let go at its edge.
    const UiPoint at = icon.GetAbsolutePos();
    auto letGoOnIcon = [&] { ClickAt(static_cast<int32_t>(at.x) + 1, static_cast<int32_t>(at.y + icon.Size().y / 2)); };
    const std::string picture = card::Icon(*g_pGameDataRegistry->FindItemRecord(sc::kBaseCard));
    struct Case {
        int place;
        const char* level;
        bool levelShown;
    } cases[] = {{3, "+5", true}, {4, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        RightClick(&Shop(), InventoryPlace(c.place));
        ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_HELD);
        letGoOnIcon();
        ASSERT_EQ(Market()->Phase(), CMarketScreen::PHASE_MARKET);
        EXPECT_EQ(market.RegisteredName()->GetText(), "Base card");
        ASSERT_NE(icon.Image(), nullptr);
        EXPECT_EQ(icon.Image()->Name(), picture);
        EXPECT_NE(icon.Text().find("Base card"), std::string::npos);
        EXPECT_EQ(market.LevelIcon()->GetText(), c.level);
        EXPECT_EQ(!market.LevelIcon()->HasFlags(UI_HIDDEN), c.levelShown);
    }
    // Closed and opened again: nothing chosen, an empty icon still there to let a card go on.
    Click(&market, "ID_BUTTON_QUIT");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 3 && !Market()->Waiting(); }));
    Click(&Shop(), "ID_BUTTON_COMB");
    ASSERT_TRUE(RunUntil([&] { return Count(PK_MARKET_LIST) == 4 && !Market()->Waiting(); }));
    EXPECT_EQ(icon.Image(), nullptr);
    EXPECT_EQ(icon.Text(), "");
    EXPECT_FALSE(icon.HasFlags(UI_HIDDEN));
    EXPECT_TRUE(market.LevelIcon()->HasFlags(UI_HIDDEN));
    NoFailures();
}
