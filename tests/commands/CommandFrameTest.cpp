// Outgoing frames fill up by bytes and by count, and a received frame is
// checked before any record of it is trusted.
#include <gtest/gtest.h>

#include <vector>

#include "commands/GameCommandManager.h"

namespace {

const std::array<int32_t, 12> kTeams{};

// Each test starts on a manager whose session is already begun, so every frame starts empty with
// only its 8-byte header used.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { m.BeginSession(1, &clock, 0, 0, kTeams); }
    // Pads frame 0 with large records, then small ones, until it has used bytes.
    void FillTo(uint16_t used) {
        // Largest records first: from 8 to 2032 that is 14 chat records (1904 bytes) and then 5
        // unit orders (120 bytes), with no stops needed.
        for (uint8_t type : {CMD_CHAT, CMD_UNIT_ORDER, CMD_UNIT_STOP}) {
            const uint8_t size = GameCommandSize(type);
            while (m.Frame(0).Used() + size <= used) ASSERT_NE(m.PackCommand(size, type), nullptr);
        }
        // The caller's target must be reachable by these sizes, or the fill stops short and this
        // fails.
        ASSERT_EQ(m.Frame(0).Used(), used);
    }
    CGameCommandManager m;
    // Its address is handed to BeginSession, so it lives in the fixture beside m rather than on
    // SetUp's stack.
    float clock = 0;
};

}  // namespace

TEST_F(FrameTest, ARecordThatEndsExactlyAtTheCapacityFits) {
    // 2032 plus a 4-byte stop is 2036, the frame's capacity, so the record fits in frame 0.
    FillTo(2032);
    CGameCommand* r = m.PackCommand(4, CMD_UNIT_STOP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(m.CurrentFrameIndex(), 0);
    EXPECT_EQ(m.Frame(0).Used(), CommandFrame::kCapacity);
    EXPECT_EQ(r->Bytes(), m.Frame(0).Data() + 2032);
}

TEST_F(FrameTest, ARecordPastTheCapacityGoesToTheNextFrame) {
    FillTo(2032);
    // 2032 + 8 = 2040 overshoots 2036, so frame 0 is left at 2032 and frame 1 takes the record
    // after its own 8-byte header, giving Used 16.
    CGameCommand* r = m.PackCommand(8, CMD_HERO_REVIVE);  // would make 2040
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(m.CurrentFrameIndex(), 1);
    EXPECT_EQ(m.Frame(0).Used(), 2032);
    EXPECT_EQ(r->Bytes(), m.Frame(1).Data() + 8);
    EXPECT_EQ(m.Frame(1).Count(), 1);
    EXPECT_EQ(m.Frame(1).Used(), 16);
}

TEST_F(FrameTest, The256thRecordGoesToTheNextFrame) {
    for (int i = 0; i < 255; ++i) ASSERT_NE(m.PackCommand(4, CMD_UNIT_STOP), nullptr);
    EXPECT_EQ(m.Frame(0).Count(), 255);
    // Only 1028 bytes are used, so the 255-record count, not the byte capacity, moves the next
    // record on.
    EXPECT_EQ(m.Frame(0).Used(), 8 + 255 * 4);
    CGameCommand* r = m.PackCommand(4, CMD_UNIT_STOP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(m.CurrentFrameIndex(), 1);
    EXPECT_EQ(r->Bytes(), m.Frame(1).Data() + 8);
}

TEST_F(FrameTest, FiveFullFramesRefuseMoreAndStayOnTheLast) {
    // Five frames of 255 records each is 1275; the 1276th has nowhere to go.
    for (int i = 0; i < 5 * 255; ++i) ASSERT_NE(m.PackCommand(4, CMD_UNIT_STOP), nullptr) << i;
    EXPECT_EQ(m.PackCommand(4, CMD_UNIT_STOP), nullptr);
    EXPECT_EQ(m.Build(PlayerEventView{.kind = 1, .slot = 2}, 1), nullptr)
        << "the builder gives nothing when no frame has room";
    EXPECT_EQ(m.CurrentFrameIndex(), 4);
    EXPECT_TRUE(m.Queue().empty());
    for (int f = 0; f < 5; ++f) EXPECT_EQ(m.Frame(f).Count(), 255);
}

TEST_F(FrameTest, AfterAResetTheNextRecordStartsFrameZero) {
    // 300 records put 255 in frame 0 and 45 in frame 1; the reset must clear both counts.
    for (int i = 0; i < 300; ++i) ASSERT_NE(m.PackCommand(4, CMD_UNIT_STOP), nullptr);
    ASSERT_EQ(m.CurrentFrameIndex(), 1);
    m.ResetFrames();
    CGameCommand* r = m.PackCommand(24, CMD_UNIT_ORDER);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(m.CurrentFrameIndex(), 0);
    EXPECT_EQ(r->Bytes(), m.Frame(0).Data() + 8);
    EXPECT_EQ(m.Frame(0).Count(), 1);
    EXPECT_EQ(m.Frame(1).Count(), 0);
}

TEST_F(FrameTest, PackRefusesASizeThatIsNotTheTypes) {
    // A size must equal GameCommandSize of its type and type 34 is not known, so each call fails
    // and the frame keeps just its header.
    EXPECT_EQ(m.PackCommand(8, CMD_UNIT_STOP), nullptr);
    EXPECT_EQ(m.PackCommand(4, 34), nullptr);
    EXPECT_EQ(m.PackCommand(0, CMD_CHAT), nullptr);
    EXPECT_EQ(m.Frame(0).Count(), 0);
    EXPECT_EQ(m.Frame(0).Used(), 8);
}

TEST_F(FrameTest, SealStampsSenderAndClock) {
    ASSERT_NE(m.Build(PlayerEventView{.kind = 3, .slot = 4}, 1), nullptr);
    m.Frame(0).Seal(7, 12.5f);
    EXPECT_EQ(m.Frame(0).Sender(), 7);
    EXPECT_EQ(m.Frame(0).Time(), 12.5f);
    // The clock sits little-endian in header bytes 4 to 7, so its top byte 0x41 lands at index 7.
    EXPECT_EQ(m.Frame(0).Data()[4], 0x00);
    EXPECT_EQ(m.Frame(0).Data()[7], 0x41);  // 12.5f = 0x41480000
}

// A damaged head ends the frame and keeps the good records before it; a
// record of a type this client does not know is passed over by its size.
TEST(FrameUnpack, DamagedFramesKeepOnlyTheGoodRecordsBeforeTheDamage) {
    // A good frame: a unit order (24 bytes), a chat line (136) and a player event (4).
    std::vector<uint8_t> good;
    {
        CGameCommandManager sender;
        float clock = 0;
        sender.BeginSession(1, &clock, 0, 0, kTeams);
        // Built through the same manager as outgoing traffic, so the offsets the cases damage are
        // those a real sender writes.
        sender.Build(UnitOrderView{.kind = OrderKind::Move,
                                   .extraId = -1,
                                   .unitId = 1,
                                   .targetId = -1,
                                   .point = {5, 0, 6},
                                   .position = {7, 0, 8},
                                   .hitPoints = 100.0f},
                     1);
        sender.Build(ChatView{.slot = 2, .allFlag = 1, .text = "gg", .color = 0xFFFFFFFF}, 1);
        sender.Build(PlayerEventView{.kind = 3, .slot = 4}, 1);
        sender.Frame(0).Seal(2, 1.0f);
        good.assign(sender.Frame(0).Data(), sender.Frame(0).Data() + sender.Frame(0).Used());
    }
    // 172 bytes; the chat record starts at 32 and the player event at 168.
    ASSERT_EQ(good.size(), 8u + 24 + 136 + 4);
    const size_t second = 8 + 24, third = 8 + 24 + 136;
    // The used byte count is a little-endian 16-bit value in header bytes 2 and 3.
    auto setUsed = [](std::vector<uint8_t>& f, size_t used) {
        f[2] = static_cast<uint8_t>(used);
        f[3] = static_cast<uint8_t>(used >> 8);
    };

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<int> kept;  // which of the good frame's three records
    };
    // The count byte is ignored in favour of the byte count; an unknown type is skipped by its
    // size byte only if that covers a head and stays inside the used bytes, so 32 + 141 = 173
    // stops, while 32 + 140 = 172 swallows the last record; a used count past the received length
    // or below 8, or a buffer shorter than 8 or longer than 2036, drops the whole frame.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, {0, 1, 2}},
        {"count past the bytes", [](std::vector<uint8_t>& f) { f[0] = 9; }, {0, 1, 2}},
        {"count 255 past the bytes", [](std::vector<uint8_t>& f) { f[0] = 255; }, {0, 1, 2}},
        {"wrong size byte", [&](std::vector<uint8_t>& f) { f[second + 1] = 128; }, {0}},
        {"size byte zero", [&](std::vector<uint8_t>& f) { f[second + 1] = 0; }, {0}},
        {"type 34 between two known ones", [&](std::vector<uint8_t>& f) { f[second] = 34; }, {0, 2}},
        {"type 255 first", [&](std::vector<uint8_t>& f) { f[0 + 8] = 255; }, {1, 2}},
        {"unknown types one after another", [&](std::vector<uint8_t>& f) { f[8] = 40, f[second] = 200; }, {2}},
        {"an unknown type's size past the used bytes",
         [&](std::vector<uint8_t>& f) { f[second] = 34, f[second + 1] = 141; }, {0}},
        {"an unknown type's size to the end of the used bytes takes the last record along",
         [&](std::vector<uint8_t>& f) { f[second] = 34, f[second + 1] = 140; }, {0}},
        {"an unknown type's size byte zero", [&](std::vector<uint8_t>& f) { f[second] = 34, f[second + 1] = 0; }, {0}},
        {"an unknown type's size byte one", [&](std::vector<uint8_t>& f) { f[second] = 34, f[second + 1] = 1; }, {0}},
        {"used past the received length", [&](std::vector<uint8_t>& f) { setUsed(f, f.size() + 4); }, {}},
        {"used below 8", [&](std::vector<uint8_t>& f) { setUsed(f, 4); }, {}},
        {"used cuts the last record", [&](std::vector<uint8_t>& f) { setUsed(f, third + 2); }, {0, 1}},
        {"used cuts a record head", [&](std::vector<uint8_t>& f) { setUsed(f, third + 1); }, {0, 1}},
        {"received length cut", [&](std::vector<uint8_t>& f) { f.resize(third + 2); }, {}},
        {"shorter than the header", [](std::vector<uint8_t>& f) { f.resize(7); }, {}},
        {"longer than a frame", [](std::vector<uint8_t>& f) { f.resize(2037); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> frame = good;
        c.damage(frame);
        // An exact-size copy, so a read past the end is caught by ASan.
        std::vector<uint8_t> exact(frame.begin(), frame.end());
        CGameCommandManager m;
        // The return value and the queue must agree on how many records survived.
        EXPECT_EQ(m.UnpackFrame(exact.data(), exact.size()), static_cast<int>(c.kept.size()));
        ASSERT_EQ(m.QueueSize(), c.kept.size());
        const uint8_t types[] = {CMD_UNIT_ORDER, CMD_CHAT, CMD_PLAYER_EVENT};
        const size_t starts[] = {8, second, third};
        for (size_t i = 0; i < c.kept.size(); ++i) {
            const size_t k = static_cast<size_t>(c.kept[i]);
            EXPECT_EQ(m.Queue()[i]->Type(), types[k]);
            // Each kept record must be byte-for-byte the good frame's record at its original
            // offset, so nothing was read from the damaged region.
            EXPECT_EQ(std::memcmp(m.Queue()[i]->Bytes(), good.data() + starts[k], m.Queue()[i]->Size()), 0);
        }
    }
}
