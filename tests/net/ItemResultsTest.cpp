// The item and money results without a market screen (the lobby's call): each
// id takes the inventory, the 64-bit money and the second amount from its own
// offsets; refusals of the chat-error class stop the poll.
#include <gtest/gtest.h>

#include <cstring>

#include "net/ByteWriter.h"
#include "net/ClientSession.h"
#include "net/ItemResults.h"
#include "net/NetPacket.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/net/NetFixture.h"
#include "tests/ui/RecordingScreenHost.h"

namespace {

// Marks a field the id's result does not carry; SIZE_MAX can never be a payload offset.
constexpr size_t kNone = SIZE_MAX;

// Sets only the first two payload bytes: the ok flag at 0 and the refusal code at 1.
NetPacket Packet(uint16_t id, uint16_t length, uint8_t ok, uint8_t code) {
    NetPacket p;
    p.id = id;
    p.length = length;
    p.payload[0] = ok;
    p.payload[1] = code;
    return p;
}

// The host whose box and cursor the results use.
struct ItemResultsTest : NetTest {
    CRecordingScreenHost host;
};

// Each case writes 123456, the 64-bit money and 77 at its own offsets in a 400-byte success
// payload. Money starts at -1 and the second amount at 9, so a field the id does not carry must
// keep its start value. The money value's two 32-bit halves differ, so a 32-bit read would show.
TEST_F(ItemResultsTest, EachIdTakesItsOwnOffsets) {
    struct Case {
        uint16_t id;
        size_t inventoryAt, moneyAt, secondAt;
    } cases[] = {
        {3019, 2, 362, 370}, {3020, 2, 362, 370}, {3021, 2, 362, 370},     {3024, 2, 362, 370},
        {3050, 2, 362, 370}, {3022, 4, 364, 372}, {3045, kNone, 362, 370}, {3049, 6, 366, 374},
        {3052, 14, 2, 10},   {3053, 2, 364, kNone}, {3055, 2, 362, kNone}, {3056, 2, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestMatch scope;
        scope.session.money = -1;
        scope.session.secondMoney = 9;
        NetPacket p = Packet(c.id, 400, 1, 0);
        if (c.inventoryAt != kNone) CByteWriter(p.payload.data() + c.inventoryAt, 4).WriteU32(123456);
        if (c.moneyAt != kNone) CByteWriter(p.payload.data() + c.moneyAt, 8).WriteU64(0x0000000700000005ull);
        if (c.secondAt != kNone) CByteWriter(p.payload.data() + c.secondAt, 4).WriteU32(77);
        // 3022 also carries a 16-bit value at offset 2, which moves its inventory to offset 4. The
        // value must land in useCardValue.
        if (c.id == 3022) CByteWriter(p.payload.data() + 2, 2).WriteU16(3);
        EXPECT_EQ(HandleItemResultPackets(host, scope.session, nullptr, p), 1);
        EXPECT_EQ(scope.session.inventory[0][0].cardId, c.inventoryAt != kNone ? 123456u : 0u);
        EXPECT_EQ(scope.session.money, c.moneyAt != kNone ? 0x0000000700000005ll : -1);
        EXPECT_EQ(scope.session.secondMoney, c.secondAt != kNone ? 77u : 9u);
        if (c.id == 3022) {
            EXPECT_EQ(scope.session.useCardValue, 3);
        }
        // Cut before its last field, the result changes nothing.
        scope.session.money = -1;
        // At length 300 every money offset above 300 lies past the end. Those results must still
        // return 1 and leave money at -1, while ids with money at offset 2 are not rechecked.
        p.length = 300;
        if (c.moneyAt != kNone && c.moneyAt > 300) {
            EXPECT_EQ(HandleItemResultPackets(host, scope.session, nullptr, p), 1);
            EXPECT_EQ(scope.session.money, -1);
        }
    }
    TestMatch scope;
    NetPacket sold;
    // The sale notice's money takes bytes 21 to 28, ending exactly at length 29, and -5 must come
    // back signed.
    sold.id = 1073;
    sold.length = 29;
    CByteWriter(sold.payload.data() + 21, 8).WriteU64(static_cast<uint64_t>(-5ll));
    EXPECT_EQ(HandleItemResultPackets(host, scope.session, nullptr, sold), 1);
    EXPECT_EQ(scope.session.money, -5);
    // Id 3005 gives -1, an outcome apart from 1 and the 0 that stops the poll.
    EXPECT_EQ(HandleItemResultPackets(host, scope.session, nullptr, Packet(3005, 2, 1, 0)), -1);
}

TEST_F(ItemResultsTest, RefusalsOfTheChatErrorClassStopThePoll) {
    TestMatch scope;
    // A refusal (ok 0) with any of these codes must return 0. A refusal with other codes, such as
    // those tried below, returns 1 and leaves money at its start of 0.
    for (int code : {18, 19, 20, 22, 28}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(
            HandleItemResultPackets(host, scope.session, nullptr, Packet(3019, 400, 0, static_cast<uint8_t>(code))), 0);
    }
    for (int code : {1, 5, 48, 52, 200}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(
            HandleItemResultPackets(host, scope.session, nullptr, Packet(3053, 400, 0, static_cast<uint8_t>(code))), 1);
    }
    EXPECT_EQ(scope.session.money, 0);
}

}  // namespace
