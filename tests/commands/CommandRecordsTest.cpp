// The 34 record layouts byte for byte, the packed fields, the chat text rule,
// the game event's keep flag and the reward emitter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::Vec3;

// Copies exactly Size() bytes of the record. A null record gives an empty vector, so a failed
// build shows up as a mismatch and not a crash.
Bytes Of(const CGameCommand* r) { return r ? Bytes(r->Bytes(), r->Bytes() + r->Size()) : Bytes{}; }

// Builds the 136-byte chat layout: type 0x0F, size 0x88 (136), the slot, the all flag, a 128-byte
// text field at bytes 4 to 131 that is zero after the text, and the color at bytes 132 to 135.
Bytes ChatBytes(uint8_t slot, uint8_t all, const std::string& text, uint32_t color) {
    Bytes b(136, 0);
    b[0] = 0x0F;
    b[1] = 0x88;
    b[2] = slot;
    b[3] = all;
    // Callers pass at most 127 characters, so the last byte of the text field stays zero.
    for (size_t i = 0; i < text.size(); ++i) b[4 + i] = static_cast<uint8_t>(text[i]);
    // Little-endian: the color 0x00FF00FF is written as FF 00 FF 00.
    for (int i = 0; i < 4; ++i) b[132 + i] = static_cast<uint8_t>(color >> (8 * i));
    return b;
}

// One expected record: its type, a builder that takes the manager and the send flag, and its exact
// bytes.
struct Golden {
    uint8_t type;
    std::function<CGameCommand*(CGameCommandManager&, int send)> build;
    Bytes bytes;
};

// Every type built with distinct values; the expected bytes are written from
// the layout table, little-endian.
std::vector<Golden> GoldenRecords() {
    using M = CGameCommandManager;
    // Used for types built without a view. The record comes zeroed from its pool and is queued by
    // hand, so its bytes are just type, 4, 0, 0, and the send flag is ignored.
    auto created = [](uint8_t type) {
        return [type](M& m, int) {
            CGameCommand* r = m.CreateCommand(type);
            m.QueueCommand(r);
            return r;
        };
    };
    // Ids for the group records. The count goes in byte 3 for reward groups and byte 2 for target
    // lists, and unused id slots stay zero.
    const int32_t two[] = {1, 2};
    const int32_t three[] = {1, 2, 3};
    // Each record starts with its type byte and its size byte. Most points keep only x and z, each
    // truncated toward zero into a signed 16-bit field; the UI cue is the exception and keeps
    // three floats.
    return {
        {0,
         [](M& m, int s) {
             // Point x -5.7 becomes FB FF (-5) and z 300.9 becomes 2C 01 (300); the height 9 is
             // not written. Position 1000.2 and -2000.8 become E8 03 and 30 F8, and hitPoints 2.0f
             // is 00 00 00 40.
             return m.Build(UnitOrderView{.kind = OrderKind::Move,
                                          .subKind = 4,
                                          .extraId = -1,
                                          .unitId = 0x0102,
                                          .targetId = 0x0506,
                                          .point = Vec3(-5.7f, 9, 300.9f),
                                          .position = Vec3(1000.2f, 0, -2000.8f),
                                          .hitPoints = 2.0f},
                            s);
         },
         {0x00, 0x18, 0x03, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0x02, 0x01, 0x06, 0x05,
          0xFB, 0xFF, 0x2C, 0x01, 0xE8, 0x03, 0x30, 0xF8, 0x00, 0x00, 0x00, 0x40}},
        {1,
         [](M& m, int s) {
             // The mode is a 16-bit field (01 00) between the sub-kind byte and the unit id. The
             // point 7 and -8 becomes 07 00 F8 FF.
             return m.Build(UnitOrderQueuedView{.kind = OrderKind::Revive,
                                                .subKind = 6,
                                                .mode = 1,
                                                .unitId = 0x0A0B,
                                                .targetId = 0x0C0D,
                                                .point = Vec3(7, 0, -8)},
                            s);
         },
         {0x01, 0x10, 0x05, 0x06, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x0A, 0x0D, 0x0C, 0x07, 0x00, 0xF8, 0xFF}},
        {2, created(2), {0x02, 0x04, 0x00, 0x00}},
        {3,
         [](M& m, int s) { return m.Build(HeroReviveView{.unitId = 0x1112, .baseId = 0x13141516}, s); },
         {0x03, 0x08, 0x12, 0x11, 0x16, 0x15, 0x14, 0x13}},
        {4, created(4), {0x04, 0x04, 0x00, 0x00}},
        {5,
         [](M& m, int s) { return m.Build(UnitKilledView{.victimId = 0x2122, .killerId = -1}, s); },
         {0x05, 0x08, 0x22, 0x21, 0xFF, 0xFF, 0xFF, 0xFF}},
        {6,
         [](M& m, int s) {
             // The amount is a float: -1.5f is 00 00 C0 BF.
             return m.Build(
                 HpChangeView{.kind = 7, .textOnly = 1, .targetId = 0x3132, .sourceId = 0x3334, .amount = -1.5f}, s);
         },
         {0x06, 0x0C, 0x07, 0x01, 0x32, 0x31, 0x34, 0x33, 0x00, 0x00, 0xC0, 0xBF}},
        {7,
         [](M& m, int s) {
             // The point sits between the record id and the object id: -1 and 2 give FF FF 02 00.
             return m.Build(
                 CreateObjectView{
                     .value = 0x4142, .recordId = 0x43444546, .point = Vec3(-1, 0, 2), .objectId = 0x4748494A},
                 s);
         },
         {0x07, 0x10, 0x42, 0x41, 0x46, 0x45, 0x44, 0x43, 0xFF, 0xFF, 0x02, 0x00, 0x4A, 0x49, 0x48, 0x47}},
        {8,
         [](M& m, int s) { return m.Build(TriggerControlView{.operation = 2, .triggerHash = 0x51525354}, s); },
         {0x08, 0x08, 0x02, 0x00, 0x54, 0x53, 0x52, 0x51}},
        {9,
         [](M& m, int s) {
             // 100 and -100 become 64 00 and 9C FF, and owner 13 takes a full 32-bit field.
             return m.Build(SpawnUnitView{.count = 9,
                                          .actionIndex = 3,
                                          .point = Vec3(100, 0, -100),
                                          .triggerHash = 0x61626364,
                                          .lordRecordId = 0x65666768,
                                          .owner = 13},
                            s);
         },
         {0x09, 0x14, 0x09, 0x03, 0x64, 0x00, 0x9C, 0xFF, 0x64, 0x63,
          0x62, 0x61, 0x68, 0x67, 0x66, 0x65, 0x0D, 0x00, 0x00, 0x00}},
        {10,
         [](M& m, int s) { return m.Build(GrantRewardView{.kind = 1, .id = 0x7172, .amount = 500}, s); },
         {0x0A, 0x08, 0x01, 0x00, 0x72, 0x71, 0xF4, 0x01}},
        {11,
         [three](M& m, int s) { return m.Build(GrantRewardGroupView{.amount = 0x0809}.WithIds(three), s); },
         {0x0B, 0x14, 0x00, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x08}},
        {12,
         [](M& m, int s) { return m.Build(SkillSlotActionView{.slot = 11, .unitId = 0x1234, .skillIndex = 2}, s); },
         {0x0C, 0x08, 0x0B, 0x00, 0x34, 0x12, 0x02, 0x00}},
        {13,
         [](M& m, int s) {
             // The count 0xFF is one byte, while objectId -1 takes 16 bits (FF FF), and a 16-bit
             // kind comes before the 32-bit item id.
             return m.Build(BuyItemView{.slot = 3, .count = 0xFF, .objectId = -1, .kind = 2, .itemId = 0xA1A2A3A4}, s);
         },
         {0x0D, 0x0C, 0x03, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0xA4, 0xA3, 0xA2, 0xA1}},
        {14,
         [](M& m, int s) {
             // Here the point keeps all three coordinates as floats, so y 2.0 survives. The values
             // 1.0, 2.0 and -4.0 give 00 00 80 3F, 00 00 00 40 and 00 00 80 C0, followed by 0.5,
             // 200 and 1.0.
             return m.Build(UiCueView{.kind = 1,
                                      .flag = 1,
                                      .point = Vec3(1.0f, 2.0f, -4.0f),
                                      .strength = 0.5f,
                                      .range = 200.0f,
                                      .time = 1.0f},
                            s);
         },
         {0x0E, 0x1C, 0x01, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
          0x80, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x48, 0x43, 0x00, 0x00, 0x80, 0x3F}},
        {15,
         [](M& m, int s) { return m.Build(ChatView{.slot = 2, .allFlag = 1, .text = "hi", .color = 0x00FF00FF}, s); },
         ChatBytes(2, 1, "hi", 0x00FF00FF)},
        {16,
         [](M& m, int s) {
             // The destination -2 is FE FF. sourceIsArmy is a 16-bit field, and the two places are
             // one byte each.
             return m.Build(MoveItemView{.slot = 4,
                                         .sourceId = 0x0102,
                                         .destinationId = -2,
                                         .sourceIsArmy = 1,
                                         .sourcePlace = 5,
                                         .destinationPlace = 6},
                            s);
         },
         {0x10, 0x0C, 0x04, 0x00, 0x02, 0x01, 0xFE, 0xFF, 0x01, 0x00, 0x05, 0x06}},
        {17,
         [](M& m, int s) {
             // -300 and 300.5 become D4 FE and 2C 01; ownerSlot and value are 16 bits each.
             return m.Build(CastSkillView{.casterIndex = 0x0304,
                                          .unitId = 0x0506,
                                          .targetId = -1,
                                          .point = Vec3(-300, 0, 300.5f),
                                          .ownerSlot = 7,
                                          .value = 1},
                            s);
         },
         {0x11, 0x10, 0x04, 0x03, 0x06, 0x05, 0xFF, 0xFF, 0xD4, 0xFE, 0x2C, 0x01, 0x07, 0x00, 0x01, 0x00}},
        {18,
         [](M& m, int s) {
             // The alert packs into one 32-bit word: x in bits 0 to 14, z in bits 15 to 29 and the
             // kind in bits 30 and 31. Here x -1 gives 0x7FFF, z 2 gives 0x10000 and kind 2 gives
             // 0x80000000, for a total of 0x80017FFF, written FF 7F 01 80.
             return m.Build(MapAlertView{.unitId = 0x0708, .alert = MapAlertFields::At(Vec3(-1, 0, 2), 2)}, s);
         },
         {0x12, 0x08, 0x08, 0x07, 0xFF, 0x7F, 0x01, 0x80}},
        {19,
         [](M& m, int s) { return m.Build(UnitFlagsView{.unitId = 0x0910, .set = 1, .mask = 0x80000000u}, s); },
         {0x13, 0x0C, 0x00, 0x00, 0x10, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {20,
         [](M& m, int s) { return m.Build(GameEventView{.kind = 5, .value1 = 0x0102, .value2 = -1}, s); },
         {0x14, 0x08, 0x05, 0x01, 0x02, 0x01, 0xFF, 0xFF}},
        {21, [](M& m, int s) { return m.Build(PlayerEventView{.kind = 11, .slot = 1}, s); }, {0x15, 0x04, 0x0B, 0x01}},
        {22,
         [](M& m, int s) {
             // index -1 is FF FF, and the point 10 and -10 gives 0A 00 F6 FF.
             return m.Build(
                 SkillActionView{.index = -1, .unitId = 0x0203, .casterIndex = 0x0405, .point = Vec3(10, 0, -10)}, s);
         },
         {0x16, 0x0C, 0xFF, 0xFF, 0x03, 0x02, 0x05, 0x04, 0x0A, 0x00, 0xF6, 0xFF}},
        {23,
         [](M& m, int s) { return m.Build(TargetQueryView{.slot = 9, .objectId1 = 0x1112, .objectId2 = 0x1314}, s); },
         {0x17, 0x08, 0x09, 0x00, 0x12, 0x11, 0x14, 0x13}},
        {24,
         [](M& m, int s) {
             // The bytes fit flag in bit 0, storage in bit 1, kind in bits 2 to 5, slot in bits 6
             // to 11 and index in bits 12 to 31. So 0x1 + 0x2 + (0xE << 2) + (0x3D << 6) +
             // (0xFFFFC << 12) = 0xFFFFCF7B, written 7B CF FF FF.
             return m.Build(
                 ItemSlotActionView{.id = 0x0A0B,
                                    .fields = {.flag = 1, .storage = 1, .kind = -2, .slot = -3, .index = -4}},
                 s);
         },
         {0x18, 0x08, 0x0B, 0x0A, 0x7B, 0xCF, 0xFF, 0xFF}},
        {25,
         [](M& m, int s) { return m.Build(UseItemView{.unitId = 0x0C0D, .ownerSlot = 5, .inventorySlot = 7}, s); },
         {0x19, 0x08, 0x00, 0x00, 0x0D, 0x0C, 0x05, 0x07}},
        {26,
         [](M& m, int s) {
             // action and value1 are 16-bit, and value2 is 32-bit.
             return m.Build(FollowerActionView{.action = 1, .unitId = 0x0E0F, .value1 = 0x1011, .value2 = 0x12131415},
                            s);
         },
         {0x1A, 0x0C, 0x01, 0x00, 0x0F, 0x0E, 0x11, 0x10, 0x15, 0x14, 0x13, 0x12}},
        {27,
         [](M& m, int s) {
             // The three fields are 16, 32 and 32 bits wide, written in declared order.
             return m.Build(RunTriggerView{.value1 = 0x2122, .triggerHash = 0x23242526, .value2 = 0x2728292A}, s);
         },
         {0x1B, 0x0C, 0x22, 0x21, 0x26, 0x25, 0x24, 0x23, 0x2A, 0x29, 0x28, 0x27}},
        {28,
         [](M& m, int s) { return m.Build(RestoreUnitView{.unitId = 0x3132, .point = Vec3(-7.9f, 0, 7.9f)}, s); },
         {0x1C, 0x08, 0x32, 0x31, 0xF9, 0xFF, 0x07, 0x00}},
        {29,
         [two](M& m, int s) { return m.Build(UnitTargetListView{.value = 9, .unitId = 0x4142}.WithIds(two), s); },
         {0x1D, 0x14, 0x02, 0x09, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x41, 0x00, 0x00}},
        {30, created(30), {0x1E, 0x04, 0x00, 0x00}},
        {31, created(31), {0x1F, 0x04, 0x00, 0x00}},
        {32,
         [](M& m, int s) {
             // The point -2 and 3 comes after casterId (FE FF 03 00), and newObjectId 0xFFFFFFFF
             // fills all four of its bytes.
             return m.Build(SummonView{.level = 3,
                                       .casterSlot = 4,
                                       .casterId = 0x0506,
                                       .point = Vec3(-2, 0, 3),
                                       .targetId = 0x0708,
                                       .effectRecordId = 0x090A0B0C,
                                       .newObjectId = 0xFFFFFFFF},
                            s);
         },
         {0x20, 0x14, 0x03, 0x04, 0x06, 0x05, 0xFE, 0xFF, 0x03, 0x00,
          0x08, 0x07, 0x0C, 0x0B, 0x0A, 0x09, 0xFF, 0xFF, 0xFF, 0xFF}},
        {33,
         [](M& m, int s) { return m.Build(UnitToAreaView{.unitId = 0x5152, .triggerHash = 0x53545556}, s); },
         {0x21, 0x08, 0x52, 0x51, 0x56, 0x55, 0x54, 0x53}},
    };
}

// Pops every queued record in order, copies its bytes, and releases it before taking the next.
std::vector<Bytes> Drain(CGameCommandManager& m) {
    std::vector<Bytes> out;
    while (CGameCommand* r = m.NextCommand()) {
        out.push_back(Of(r));
        m.ReleaseDispatched(r);
    }
    return out;
}

// All zeros, so every slot is on team 0.
const std::array<int32_t, 12> kTeams{};

}  // namespace

// Thirty-four sizes, one per type; any type outside the table answers with size 0.
TEST(CommandRecords, SizeTableMatchesTheLayouts) {
    const uint8_t sizes[kGameCommandTypes] = {24, 16, 4,  8, 4,  8,   12, 16, 8,  20, 8,  20, 8, 12, 28, 136, 12,
                                              16, 8,  12, 8, 4,  12,  8,  8,  8,  12, 12, 8,  20, 4, 4,  20,  8};
    for (int t = 0; t < kGameCommandTypes; ++t) {
        EXPECT_EQ(kGameCommandTable[t].type, t);
        EXPECT_EQ(kGameCommandTable[t].size, sizes[t]) << kGameCommandTable[t].name;
        EXPECT_EQ(GameCommandSize(t), sizes[t]);
    }
    EXPECT_EQ(GameCommandSize(34), 0);
    EXPECT_EQ(GameCommandSize(0xFFFFFFFFu), 0);
}

TEST(CommandRecords, EveryTypeHasItsGoldenBytesOffline) {
    CGameCommandManager m;
    const std::vector<Golden> golden = GoldenRecords();
    ASSERT_EQ(golden.size(), size_t{kGameCommandTypes});
    for (const Golden& g : golden) {
        SCOPED_TRACE(kGameCommandTable[g.type].name);
        // Offline, the send flag is ignored, so every record lands in the local queue.
        CGameCommand* r = g.build(m, 1);  // offline: the send flag does not pack
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Of(r), g.bytes);
        EXPECT_EQ(g.bytes.size(), kGameCommandTable[g.type].size);
        ASSERT_FALSE(m.Queue().empty());
        EXPECT_EQ(m.Queue().back(), r) << "a created record goes to the back of the queue";
    }
    // Nothing was packed for sending.
    EXPECT_EQ(m.Frame(0).Count(), 0);
}

TEST(CommandRecords, PackedThenUnpackedGivesTheSameRecordsInOrder) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(1, &clock, 0, 0, kTeams);
    const std::vector<Golden> golden = GoldenRecords();
    for (const Golden& g : golden) {
        // Types 2, 4, 30 and 31 have no view. Their record is reserved in the frame, and bytes 2
        // and 3 are set directly to the low 16 bits of 0x0102 times the type; type 2 gives 0x0204,
        // written 04 02.
        if (g.type == 2 || g.type == 4 || g.type == 30 || g.type == 31) {
            // Producers of these write their fields into a reserved record.
            CGameCommand* r = m.PackCommand(4, g.type);
            ASSERT_NE(r, nullptr);
            r->Bytes()[2] = static_cast<uint8_t>(0x0102u * g.type);
            r->Bytes()[3] = static_cast<uint8_t>((0x0102u * g.type) >> 8);
        } else {
            // Online, the send flag packs the record into frame 0 instead of queuing it.
            ASSERT_NE(g.build(m, 1), nullptr);
        }
    }
    EXPECT_TRUE(m.Queue().empty()) << "online, sent records run only when they come back";
    const CommandFrame& f = m.Frame(0);
    EXPECT_EQ(f.Count(), kGameCommandTypes);
    // Only the used bytes of frame 0 are taken.
    const std::vector<uint8_t> payload(f.Data(), f.Data() + f.Used());

    // Unpacking returns the number of records it queued, one for each type here.
    EXPECT_EQ(m.UnpackFrame(payload.data(), payload.size()), kGameCommandTypes);
    const std::vector<Bytes> got = Drain(m);
    ASSERT_EQ(got.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        Bytes want = golden[i].bytes;
        const uint8_t t = golden[i].type;
        // The same patched bytes go into the expected copy of each reserved record.
        if (t == 2 || t == 4 || t == 30 || t == 31) {
            want[2] = static_cast<uint8_t>(0x0102u * golden[i].type);
            want[3] = static_cast<uint8_t>((0x0102u * golden[i].type) >> 8);
        }
        EXPECT_EQ(got[i], want) << kGameCommandTable[golden[i].type].name;
    }
}

TEST(CommandRecords, ChatTextKeepsAtMost127Characters) {
    CGameCommandManager m;
    // The text field is 128 bytes, so these lengths fall just under, at, and far past it.
    const std::string t127(127, 'a'), t128(128, 'b'), t300(300, 'c');
    EXPECT_EQ(Of(m.Build(ChatView{.slot = 1, .text = t127, .color = 7}, 0)), ChatBytes(1, 0, t127, 7));
    // Both 128 and 300 characters are cut to 127, which keeps a zero at the end of the field.
    EXPECT_EQ(Of(m.Build(ChatView{.slot = 1, .text = t128, .color = 7}, 0)), ChatBytes(1, 0, t128.substr(0, 127), 7));
    EXPECT_EQ(Of(m.Build(ChatView{.slot = 1, .text = t300, .color = 7}, 0)), ChatBytes(1, 0, t300.substr(0, 127), 7));
    // A double-byte character is never cut in half at the end of the field.
    const std::string korean = std::string(126, 'x') + "\xB0\xA1";
    // The last two bytes form one character. Keeping both would make 128 bytes, so both are cut
    // and 126 remain.
    EXPECT_EQ(Of(m.Build(ChatView{.slot = 1, .text = korean, .color = 7}, 0)),
              ChatBytes(1, 0, std::string(126, 'x'), 7));
    // An empty text leaves the whole field zero.
    EXPECT_EQ(Of(m.Build(ChatView{.slot = 1, .text = "", .color = 7}, 0)), ChatBytes(1, 0, "", 7));
}

// A chat whose 128-byte text field holds no zero is rejected on unpack, while the valid chat
// packed after it in the same frame is still queued.
TEST(CommandRecords, ReceivedChatWithoutItsEndIsDroppedAlone) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(1, &clock, 0, 0, kTeams);
    // Reserves a chat record in frame 0 whose bytes no view writes.
    CGameCommand* r = m.PackCommand(136, CMD_CHAT);
    ASSERT_NE(r, nullptr);
    std::memset(r->Bytes() + 4, 'z', 128);  // a sender that filled the field
    ASSERT_NE(m.Build(ChatView{.slot = 1, .allFlag = 1, .text = "after", .color = 3}, 1), nullptr);
    const CommandFrame& f = m.Frame(0);
    // One record out of two is queued, and the count of rejected records becomes one.
    ASSERT_EQ(m.UnpackFrame(f.Data(), f.Used()), 1);
    EXPECT_EQ(m.RejectedRecords(), 1u);
    CGameCommand* got = m.NextCommand();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Of(got), ChatBytes(1, 1, "after", 3)) << "the record behind the damaged one still runs";
    m.ReleaseDispatched(got);
    EXPECT_EQ(m.NextCommand(), nullptr);
}

// The bytes a view writes back from what it read.
Bytes ThroughView(const CGameCommand& r) {
    Bytes out;
    // VisitRecord calls the lambda with the view of the record's own type, or not at all if the
    // record is refused.
    VisitRecord(r, [&](const auto& view) {
        // The buffer starts zeroed with the type and size bytes in place, and the view is then
        // written over it. A byte no view field covers stays zero, so a match with the golden
        // bytes shows the view names every byte the builder set.
        out.assign(r.Size(), 0);
        out[0] = r.Type();
        out[1] = r.Size();
        WriteRecord(*reinterpret_cast<CGameCommand*>(out.data()), view);
    });
    return out;
}

TEST(RecordViews, EveryTypeRoundTripsThroughItsView) {
    CGameCommandManager m;
    for (const Golden& g : GoldenRecords()) {
        SCOPED_TRACE(kGameCommandTable[g.type].name);
        // With send flag 0 the record is queued locally.
        const CGameCommand* r = g.build(m, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(ValidRecord(*r));
        EXPECT_EQ(ThroughView(*r), g.bytes);
    }
}

TEST(RecordViews, ViewsNameTheFieldsOfTheLayout) {
    CGameCommandManager m;
    UnitOrderView order;
    ASSERT_TRUE(ReadRecord(*m.Build(UnitOrderView{.kind = OrderKind::Move,
                                                  .subKind = 4,
                                                  .extraId = -1,
                                                  .unitId = 0x0102,
                                                  .targetId = 0x0506,
                                                  .point = Vec3(-5.7f, 9, 300.9f),
                                                  .position = Vec3(1000.2f, 0, -2000.8f),
                                                  .hitPoints = 2.0f},
                                    0),
                           order));
    EXPECT_EQ(order.unitId, 0x0102);
    EXPECT_EQ(order.kind, OrderKind::Move);
    EXPECT_EQ(order.subKind, 4);
    EXPECT_EQ(order.targetId, 0x0506);
    EXPECT_EQ(order.extraId, -1);
    // -5.7 truncates toward zero to -5, and 300.9 truncates to 300.
    EXPECT_EQ(order.point.x, -5.0f);
    EXPECT_EQ(order.point.y, 0.0f) << "the height is not sent";
    EXPECT_EQ(order.point.z, 300.0f);
    EXPECT_EQ(order.position.z, -2000.0f);
    EXPECT_EQ(order.hitPoints, 2.0f);

    ChatView chat;
    ASSERT_TRUE(ReadRecord(*m.Build(ChatView{.slot = 3, .text = "gg", .color = 0xABCDEF}, 0), chat));
    EXPECT_EQ(chat.text, "gg");
    EXPECT_EQ(chat.slot, 3);
    EXPECT_EQ(chat.color, 0xABCDEFu);

    const int32_t ids[] = {-1, 7, 300};
    GrantRewardGroupView group;
    ASSERT_TRUE(ReadRecord(*m.Build(GrantRewardGroupView{.kind = 1, .amount = 40000}.WithIds(ids), 0), group));
    EXPECT_EQ(group.count, 3);
    EXPECT_EQ(group.ids[0], -1);
    EXPECT_EQ(group.ids[2], 300);
    // 40000 is above 32767, so it reads back only because the field is unsigned.
    EXPECT_EQ(group.amount, 40000) << "an unsigned 16-bit field";

    MapAlertView alert;
    ASSERT_TRUE(ReadRecord(
        *m.Build(MapAlertView{.unitId = 4, .alert = MapAlertFields::At(Vec3(-250.5f, 0, 4000.9f), 1)}, 0), alert));
    // -250.5 and 4000.9 truncate toward zero.
    EXPECT_EQ(alert.alert.x, -250);
    EXPECT_EQ(alert.alert.z, 4000);
    EXPECT_EQ(alert.alert.kind, 1u);
}

TEST(RecordViews, DamagedRecordsAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool (*read)(const CGameCommand&);
        bool soundAsItsOwnType = false;
    };
    // Turns a view type into a plain function pointer. The lambda captures nothing, so unary +
    // converts it, and each call reads the record into a fresh view of that type.
    const auto as = [](auto view) {
        return +[](const CGameCommand& r) {
            decltype(view) v;
            return ReadRecord(r, v);
        };
    };
    // An all-flag chat whose whole text field is filled with 'z', leaving no zero.
    Bytes noEnd = ChatBytes(0, 1, "", 0);
    std::fill(noEnd.begin() + 4, noEnd.begin() + 132, 'z');
    Bytes group(20, 0), targets(20, 0);
    // Byte 3 holds the count, set one above the number of id slots the group has.
    group[0] = CMD_GRANT_REWARD_GROUP, group[1] = 20, group[3] = kRewardGroupIds + 1;
    // Byte 2 holds the target count, set one above the number of slots.
    targets[0] = CMD_UNIT_TARGET_LIST, targets[1] = 20, targets[2] = kTargetListIds + 1;
    // soundAsItsOwnType marks a record that is valid for the type it carries but is read through
    // another type's view. The read fails, while ValidRecord and VisitRecord accept it.
    const Case cases[] = {
        {"short size byte", {CMD_HERO_REVIVE, 4, 1, 0, 0, 0, 0, 0}, as(HeroReviveView{})},
        {"long size byte", {CMD_UNIT_STOP, 8, 1, 0, 0, 0, 0, 0}, as(UnitStopView{})},
        {"another type", {CMD_UNIT_STOP, 4, 1, 0}, as(UnitNextOrderView{}), true},
        {"another type of the same size", {CMD_UNIT_KILLED, 8, 1, 0, 0, 0, 0, 0}, as(HeroReviveView{}), true},
        {"a type the game does not have", {34, 4, 0, 0}, as(UnitStopView{})},
        {"more reward ids than the record holds", group, as(GrantRewardGroupView{})},
        {"more targets than the record holds", targets, as(UnitTargetListView{})},
        {"chat text without its end", noEnd, as(ChatView{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes padded = c.bytes;
        // Padding to the largest record size keeps every view's read inside the buffer, even when
        // the size byte is wrong.
        padded.resize(kMaxGameCommandSize, 0);  // a view never reads past its own type's size
        const CGameCommand& r = *reinterpret_cast<const CGameCommand*>(padded.data());
        EXPECT_FALSE(c.read(r));
        EXPECT_EQ(ValidRecord(r), c.soundAsItsOwnType);
        int visits = 0;
        // VisitRecord returns whether it visited, and it visits at most once.
        EXPECT_EQ(VisitRecord(r, [&](const auto&) { ++visits; }), c.soundAsItsOwnType);
        EXPECT_EQ(visits, c.soundAsItsOwnType ? 1 : 0);
    }
}

// A target list whose count byte is 200 sits between two unit-killed records. Unpacking queues the
// two good records in order and rejects only the middle one.
TEST(RecordViews, AFrameDropsARecordItsViewRefusesAndRunsTheRest) {
    CGameCommandManager m;
    float clock = 0;
    m.BeginSession(1, &clock, 0, 0, kTeams);
    ASSERT_NE(m.Build(UnitKilledView{.victimId = 5, .killerId = 6}, 1), nullptr);
    CGameCommand* bad = m.PackCommand(20, CMD_UNIT_TARGET_LIST);
    ASSERT_NE(bad, nullptr);
    bad->Bytes()[2] = 200;  // a count far past the six ids
    ASSERT_NE(m.Build(UnitKilledView{.victimId = 7, .killerId = 8}, 1), nullptr);
    const CommandFrame& f = m.Frame(0);
    EXPECT_EQ(m.UnpackFrame(f.Data(), f.Used()), 2);
    EXPECT_EQ(m.RejectedRecords(), 1u);
    std::vector<int32_t> victims;
    while (CGameCommand* r = m.NextCommand()) {
        UnitKilledView v;
        EXPECT_TRUE(ReadRecord(*r, v));
        victims.push_back(v.victimId);
        m.ReleaseDispatched(r);
    }
    EXPECT_EQ(victims, (std::vector<int32_t>{5, 7}));
}

// Each coordinate truncates toward zero and then clamps to the signed 16-bit range: -1.9 gives -1,
// -0.5 gives 0, and -40000 and 40000 clamp to -32768 and 32767.
TEST(CommandRecords, NegativePointsKeepTheirSign) {
    struct Case {
        float x, z;
        int16_t wx, wz;
    };
    const Case cases[] = {{-1.9f, -0.5f, -1, 0}, {-32768.0f, 32767.0f, -32768, 32767}, {-40000.0f, 40000.0f, -32768, 32767},
                          {123.99f, -123.99f, 123, -123}};
    CGameCommandManager m;
    for (const Case& c : cases) {
        // The height 55 is dropped and reads back as 0.
        CGameCommand* r = m.Build(RestoreUnitView{.unitId = 1, .point = Vec3(c.x, 55.0f, c.z)}, 0);
        ASSERT_NE(r, nullptr);
        RestoreUnitView v;
        ASSERT_TRUE(ReadRecord(*r, v));
        EXPECT_EQ(v.point.x, float(c.wx));
        EXPECT_EQ(v.point.y, 0.0f);
        EXPECT_EQ(v.point.z, float(c.wz));
    }
}

// Each field holds -16384 to 16383, and fractions truncate toward zero, so -16384.7 gives -16384
// and 16383.2 gives 16383.
TEST(CommandRecords, MapAlertFifteenBitFieldsSignExtend) {
    struct Case {
        float x, z;
        uint32_t kind;
        int32_t wx, wz;
    };
    const Case cases[] = {{-1, -1, 0, -1, -1},           {16383, -16384, 1, 16383, -16384},
                          {-16384.7f, 16383.2f, 3, -16384, 16383}, {0, 0, 2, 0, 0},
                          {-250.5f, 4000.9f, 1, -250, 4000}};
    CGameCommandManager m;
    for (const Case& c : cases) {
        CGameCommand* r = m.Build(MapAlertView{.unitId = 3, .alert = MapAlertFields::At(Vec3(c.x, 0, c.z), c.kind)}, 0);
        ASSERT_NE(r, nullptr);
        MapAlertView v;
        ASSERT_TRUE(ReadRecord(*r, v));
        EXPECT_EQ(v.alert.x, c.wx);
        EXPECT_EQ(v.alert.z, c.wz);
        EXPECT_EQ(v.alert.kind, c.kind);
    }
}

// The cases hit each field's limits (kind -8 to 7, slot -32 to 31, index -524288 to 524287) and
// set -1 in every signed field.
TEST(CommandRecords, ItemSlotSignedFieldsRoundTrip) {
    const ItemSlotFields cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, -8, -32, -524288}, {0, 1, 7, 31, 524287}, {1, 1, -1, -1, -1}, {0, 1, 3, 11, 45}};
    for (const ItemSlotFields& c : cases) {
        const ItemSlotFields f = UnpackItemSlot(PackItemSlot(c));
        EXPECT_EQ(f.flag, c.flag);
        EXPECT_EQ(f.storage, c.storage);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.slot, c.slot);
        EXPECT_EQ(f.index, c.index);
    }
}

// Kinds 7, 9 and 10 read back with keep 0, and every other kind up to 10 reads back with keep 1.
TEST(CommandRecords, GameEventKeepFlagByKind) {
    CGameCommandManager m;
    for (uint8_t kind = 0; kind <= 10; ++kind) {
        const bool dropped = kind == 7 || kind == 9 || kind == 10;
        // The flag follows the kind, whatever the view written says.
        for (uint8_t said : {0, 1}) {
            CGameCommand* r = m.Build(GameEventView{.kind = kind, .keep = said}, 0);
            ASSERT_NE(r, nullptr);
            GameEventView v;
            ASSERT_TRUE(ReadRecord(*r, v));
            EXPECT_EQ(v.keep, dropped ? 0 : 1) << "kind " << int{kind};
        }
    }
}

// One or two ids give one single reward record each. Three or more go into group records of at
// most seven ids, so fifteen ids give groups of 7, 7 and 1.
TEST(CommandRecords, RewardCommandsGroupSevenIdsAtATime) {
    struct Case {
        int ids;
        std::vector<std::pair<uint8_t, uint8_t>> records;  // type and count
    };
    // A single record's count is unused and listed as 0.
    const Case cases[] = {{1, {{10, 0}}},
                          {2, {{10, 0}, {10, 0}}},
                          {3, {{11, 3}}},
                          {7, {{11, 7}}},
                          {15, {{11, 7}, {11, 7}, {11, 1}}}};
    for (const Case& c : cases) {
        CGameCommandManager m;
        std::vector<int32_t> ids;
        for (int i = 0; i < c.ids; ++i) ids.push_back(100 + i);
        // Kind 1 and amount 250 must reappear in every record. With no session begun, every record
        // lands in the queue.
        m.EmitRewardCommands(ids, 1, 250, 0);
        ASSERT_EQ(m.QueueSize(), c.records.size()) << c.ids << " ids";
        int next = 100;
        for (size_t i = 0; i < c.records.size(); ++i) {
            CGameCommand* r = m.Queue()[i];
            EXPECT_EQ(r->Type(), c.records[i].first);
            GrantRewardView one;
            // A group record fails the single view's read, and that failure picks the branch.
            if (ReadRecord(*r, one)) {
                EXPECT_EQ(one.kind, 1u);
                EXPECT_EQ(one.id, next++);
                EXPECT_EQ(one.amount, 250);
            } else {
                GrantRewardGroupView group;
                ASSERT_TRUE(ReadRecord(*r, group));
                EXPECT_EQ(group.kind, 1);
                EXPECT_EQ(group.count, c.records[i].second);
                for (int k = 0; k < group.count; ++k) EXPECT_EQ(group.ids[static_cast<size_t>(k)], next++);
                EXPECT_EQ(group.amount, 250);
            }
        }
        // next advances once per id read, so it ends at 100 plus the number of ids.
        EXPECT_EQ(next, 100 + c.ids) << "every id once, in list order";
    }
}
