// The room record's fields at their offsets, the practice room, and the room
// updates the waiting room and the market share.
#include <cstring>
#include <vector>

#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetPacket.h"
#include "net/SharedRoomPackets.h"
#include "tests/net/ChatFixture.h"
#include "tests/servers/RoomPackets.h"
#include "tests/ui/RecordingScreenHost.h"
#include "ui/Screen.h"

namespace {

NetPacket Packet(uint16_t id, const std::vector<uint8_t>& payload) {
    NetPacket packet;
    packet.id = id;
    // The length is the payload size cut to 16 bits, and the bytes go straight into the packet's
    // payload buffer.
    packet.length = static_cast<uint16_t>(payload.size());
    if (!payload.empty()) std::memcpy(packet.payload.data(), payload.data(), payload.size());
    return packet;
}

// Little-endian: 6 becomes {6, 0}, the form slot numbers take in these payloads.
std::vector<uint8_t> U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Each slot gets values that differ by index, so a field read at the wrong offset or from the
// wrong slot fails its own check.
TEST(RoomRecordTest, ReadsEveryFieldTheBuilderWrites) {
    RoomSpec spec;
    spec.number = 0x1234;
    spec.title = "a room title";
    spec.password = "pw";
    spec.lowerRank = 7;
    spec.upperRank = 93;
    spec.mode = 1;
    spec.mapId = 0xBEEF;
    spec.memberLimit = 9;
    spec.teamChange = 2;
    spec.guardianChoice = 3;
    spec.hostSlot = 11;
    for (int i = 0; i < 12; ++i) {
        // A slot is {shown state 2, team i % 2, ready when i % 3 == 0, changing team only at slot
        // 4, 0}.
        spec.slots[static_cast<size_t>(i)] = {2, static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i % 3 == 0),
                                              static_cast<uint8_t>(i == 4), 0};
        spec.members[static_cast<size_t>(i)] = {
            "nick" + std::to_string(i),    "guild" + std::to_string(i), 10 + i, 1000 + i,
            static_cast<uint16_t>(30 * i), static_cast<uint8_t>(i == 5)};
    }
    const std::vector<uint8_t> bytes = RoomInfoPayload(spec);
    // The builder's payload is exactly kBytes long. At 284, one byte less is refused by Assign
    // returning 0.
    ASSERT_EQ(bytes.size(), RoomRecord::kBytes);
    RoomRecord room;
    ASSERT_EQ(room.Assign(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(room.Number(), 0x1234);
    EXPECT_EQ(room.Title(), "a room title");
    EXPECT_EQ(room.Password(), "pw");
    EXPECT_EQ(room.LowerRank(), 7);
    EXPECT_EQ(room.UpperRank(), 93);
    EXPECT_EQ(room.Mode(), 1);
    EXPECT_EQ(room.MapId(), 0xBEEF);
    EXPECT_EQ(room.MemberLimit(), 9);
    EXPECT_EQ(room.TeamChange(), 2);
    EXPECT_EQ(room.GuardianChoice(), 3);
    EXPECT_EQ(room.HostSlotIndex(), 11);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(room.SlotShownState(i), 2);
        EXPECT_EQ(room.SlotTeam(i), i % 2);
        EXPECT_EQ(room.SlotReady(i), i % 3 == 0);
        EXPECT_EQ(room.SlotChangingTeam(i), i == 4);
        EXPECT_EQ(room.MemberNickname(i), "nick" + std::to_string(i));
        EXPECT_EQ(room.MemberGuild(i), "guild" + std::to_string(i));
        EXPECT_EQ(room.MemberRank(i), 10 + i);
        EXPECT_EQ(room.MemberRankPoints(i), 1000 + i);
        EXPECT_EQ(room.MemberDisconnectPoints(i), 30 * i);
        EXPECT_EQ(room.MemberNoPenalty(i), i == 5);
    }
    EXPECT_EQ(room.Assign(bytes.data(), bytes.size() - 1), 0);
}

// Out-of-range values come back within range: host slot 200 gives -1, a member limit of -5 gives
// 0, and ranks 0 and 1000 give 1 and 100.
TEST(RoomRecordTest, HostileValuesAreReadSafely) {
    RoomSpec spec;
    spec.hostSlot = 200;
    spec.memberLimit = -5;
    spec.slots[0] = {9, 0, 0, 0, 0};
    // State 2 with team 7 is shown as open, just like the unknown state 9 in slot 0.
    spec.slots[1] = {2, 7, 0, 0, 0};
    spec.Seat(2, "low", false, 0).Seat(3, "high", false, 1000);
    const std::vector<uint8_t> bytes = RoomInfoPayload(spec);
    RoomRecord room;
    ASSERT_EQ(room.Assign(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(room.HostSlotIndex(), -1);
    EXPECT_EQ(room.MemberLimit(), 0);
    EXPECT_EQ(room.SlotShownState(0), RoomRecord::kOpen);
    EXPECT_EQ(room.SlotShownState(1), RoomRecord::kOpen);
    EXPECT_EQ(room.MemberRank(2), 1);
    EXPECT_EQ(room.MemberRank(3), 100);
    EXPECT_EQ(GuardianSeconds(99), 0);
}

TEST(RoomRecordTest, PracticeRoomHoldsOnlyTheOwnPlayer) {
    MemberEntry own;
    own.SetNickname("me");
    RoomRecord room;
    // Filling with 0xAB first shows that BuildPracticeRoom writes every field checked below, so
    // number 0 and an empty title come from the builder.
    room.bytes.fill(0xAB);
    BuildPracticeRoom(room, 6, own, 0x0102, 2);
    EXPECT_EQ(room.HostSlotIndex(), 6);
    EXPECT_EQ(room.MapId(), 0x0102);
    EXPECT_EQ(room.GuardianChoice(), 2);
    EXPECT_EQ(room.Number(), 0);
    EXPECT_EQ(room.Title(), "");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Slots 0 to 5 are team 0 and 6 to 11 team 1. Only the host slot 6 is occupied and holds
        // the own nickname, and no slot is ready.
        EXPECT_EQ(room.SlotTeam(i), i < 6 ? 0 : 1);
        EXPECT_EQ(room.SlotState(i), i == 6 ? RoomRecord::kOccupied : RoomRecord::kOpen);
        EXPECT_FALSE(room.SlotReady(i));
        EXPECT_EQ(room.MemberNickname(i), i == 6 ? "me" : "");
    }
}

TEST(RoomRecordTest, GuardianChoicesGiveTheirSeconds) {
    // Choices 1 to 4 give 1800 to 3600 seconds in steps of 600. Choice 0, choice 5 and choice -1
    // give 0.
    const int expected[] = {0, 1800, 2400, 3000, 3600, 0};
    for (int choice = 0; choice < 6; ++choice) EXPECT_EQ(GuardianSeconds(choice), expected[choice]) << choice;
    EXPECT_EQ(GuardianSeconds(-1), 0);
}

// Records which screen callback each packet set off, in order, so a test can tell a stored record
// from a slot, map or guardian update.
class RecordingRoom : public IRoomPacketScreen {
public:
    void OnRoomRecord() override { calls.push_back("record"); }
    void OnSlotStates() override { calls.push_back("slots"); }
    void OnOwnSlotRemoved() override { calls.push_back("removed"); }
    void OnMapChanged() override { calls.push_back("map"); }
    void OnGuardianChanged() override { calls.push_back("guardian"); }
    std::vector<std::string> calls;
};

class SharedRoomPacketsTest : private HostedUi, public ChatTest {
protected:
    SharedRoomPacketsTest() : ChatTest(false) {}
    void SetUp() override {
        ChatTest::SetUp();
        // Each text shows its message number ("m139 %s"), so an expected line tells which message
        // was chosen for which player.
        for (int n : {MSG_WAITROOM_ENTER_PLAYER, MSG_WAITROOM_EXIT_PLAYER, MSG_WAITROOM_LEAVE_PLAYER})
            messages.SetMsg(n, "m" + std::to_string(n) + " %s");
        session.nickname = "me";
        // "me" sits in slot 0 and "other" in slot 6. The first room record is taken in SetUp, then
        // its chat lines and calls are cleared, so each test sees only its own packets.
        spec.Seat(0, "me", false).Seat(6, "other", true);
        Handle(PK_ROOM_INFO, RoomInfoPayload(spec));
        list.ClearItems();
        room.calls.clear();
    }
    int Handle(uint16_t id, const std::vector<uint8_t>& payload) {
        // Returns 0 for the shared room packets. At 430, other ids give nonzero.
        return HandleSharedRoomPackets(screen, session, Packet(id, payload), &list, &room);
    }

    CScreen screen{host};
    RecordingRoom room;
    RoomSpec spec;
};

// Players seated at 1 and 7 are new and each get an m139 line. "other" is seated again at 8, but
// its nickname was already in the room, so it is not announced.
TEST_F(SharedRoomPacketsTest, RoomInfoNamesOnlyNewOccupants) {
    spec.Seat(1, "newcomer").Seat(7, "moved");
    // "other" changes slot: occupied again, but was in the room before.
    spec.slots[6] = {};
    spec.members[6] = {};
    spec.Seat(8, "other");
    EXPECT_EQ(Handle(PK_ROOM_INFO, RoomInfoPayload(spec)), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"</C=ffffff>m139 newcomer", "</C=ffffff>m139 moved"}));
    EXPECT_EQ(room.calls, std::vector<std::string>{"record"});
    EXPECT_EQ(session.room.MemberNickname(8), "other");
}

// Removing another player's slot shows m140 and sets skipNextLeave. The PK_PLAYER_OUT that follows
// for that slot adds no line and clears the flag, and only a second one shows m141.
TEST_F(SharedRoomPacketsTest, RemovalOfAnotherSlotSilencesTheNextLeave) {
    EXPECT_EQ(Handle(PK_ROOM_SLOT_REMOVED, U16(6)), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"</C=ffffff>m140 other"});
    EXPECT_TRUE(room.skipNextLeave);
    EXPECT_EQ(Handle(PK_PLAYER_OUT, U16(6)), 0);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(room.skipNextLeave);
    EXPECT_EQ(Handle(PK_PLAYER_OUT, U16(6)), 0);
    EXPECT_EQ(LastLine(), "</C=ffffff>m141 other");
}

// Removing slot 0, the own slot, calls OnOwnSlotRemoved and sets leaveToLobby without writing a
// chat line.
TEST_F(SharedRoomPacketsTest, RemovalOfTheOwnSlotLeaves) {
    EXPECT_EQ(Handle(PK_ROOM_SLOT_REMOVED, U16(0)), 0);
    EXPECT_EQ(room.calls, std::vector<std::string>{"removed"});
    EXPECT_TRUE(session.leaveToLobby);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SharedRoomPacketsTest, ChangeAnswersStoreTheirValue) {
    struct Case {
        uint16_t id;
        std::vector<uint8_t> payload;
        uint16_t mapId, guardian;
        // The payload is {accepted, 0, value low byte, value high byte}. The cases run in order on
        // one session, so the map 0x1234 set by the first case is still expected in every later
        // one.
        std::vector<std::string> calls;
    } cases[] = {
        {PK_ROOM_MAP_CHANGE_RESULT, {1, 0, 0x34, 0x12}, 0x1234, 0, {"map"}},
        {PK_ROOM_TIME_CHANGE_RESULT, {1, 0, 3, 0}, 0x1234, 3, {"guardian"}},
        {PK_ROOM_TIME_CHANGE_RESULT, {0, 5, 4, 0}, 0x1234, 3, {}},
        {PK_ROOM_MAP_CHANGE_RESULT, {1, 0, 9}, 0x1234, 3, {}},
    };
    for (const Case& c : cases) {
        room.calls.clear();
        EXPECT_EQ(Handle(c.id, c.payload), 0);
        EXPECT_EQ(session.room.MapId(), c.mapId);
        EXPECT_EQ(session.room.GuardianChoice(), c.guardian);
        EXPECT_EQ(room.calls, c.calls);
    }
}

TEST_F(SharedRoomPacketsTest, HostileAndForeignPackets) {
    // Slots out of the room, cut packets: nothing shown, nothing stored.
    EXPECT_EQ(Handle(PK_PLAYER_OUT, U16(40)), 0);
    EXPECT_EQ(Handle(PK_ROOM_SLOT_REMOVED, U16(12)), 0);
    EXPECT_EQ(Handle(PK_ROOM_SLOT_REMOVED, {1}), 0);
    EXPECT_EQ(Handle(PK_ROOM_INFO, std::vector<uint8_t>(500, 2)), 0);
    EXPECT_EQ(Handle(PK_ROOM_SLOT_STATES, std::vector<uint8_t>(59, 2)), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(room.calls.empty());
    EXPECT_EQ(session.room.MemberNickname(0), "me");
    RoomSpec states = spec;
    states.slots[3].state = 1;
    // A well-formed slot-state packet with state 1 for slot 3 stores it as kClosed and calls
    // OnSlotStates.
    EXPECT_EQ(Handle(PK_ROOM_SLOT_STATES, SlotStatesPayload(states)), 0);
    EXPECT_EQ(session.room.SlotState(3), RoomRecord::kClosed);
    EXPECT_EQ(room.calls, std::vector<std::string>{"slots"});
    for (uint16_t id : {uint16_t{PK_CHAT_LINE}, uint16_t{PK_NOTICE}, uint16_t{PK_HERO_CHOICES}, uint16_t{0}})
        EXPECT_NE(Handle(id, {1, 0}), 0) << id;
}

}  // namespace
