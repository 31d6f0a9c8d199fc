/*
 * Builds the room and hero-select payloads, each in a zero-filled vector of fixed size written in
 * order through a CByteWriter, so bytes never written stay zero. RoomInfoPayload writes the room's
 * fields, then the slot table that WriteSlots also gives SlotStatesPayload, then the members.
 */
#include "tests/servers/RoomPackets.h"

#include "commands/PlayerSlots.h"
#include "net/ByteWriter.h"

namespace {
// The room record is 61 bytes of fields, twelve 5-byte slots (60) and twelve 71-byte members
// (852): 61 + 60 + 852 = 973.
constexpr size_t kRoomBytes = 973;
constexpr size_t kMemberBytes = 71;

void WriteSlots(CByteWriter& w, const RoomSpec& room) {
    for (const RoomSlotSpec& slot : room.slots) {
        w.WriteU8(slot.state);
        w.WriteU8(slot.team);
        w.WriteU8(slot.ready);
        w.WriteU8(slot.changingTeam);
        w.WriteU8(slot.unused);
    }
}

// Each member fills exactly kMemberBytes: the last field ends at offset 69, and two zero bytes
// follow.
void WriteMember(CByteWriter& w, const RoomMemberSpec& m) {
    w.WriteZeros(2);
    w.WriteText(m.guild.c_str(), 17);
    w.WriteText(m.nickname.c_str(), 17);
    w.WriteZeros(12);  // 36..47
    w.WriteI32(m.rank);
    w.WriteI32(m.rankPoints);
    w.WriteZeros(6);  // 56..61
    w.WriteU16(m.disconnectPoints);
    w.WriteZeros(4);  // 64..67
    w.WriteU8(m.noPenalty);
    w.WriteZeros(kMemberBytes - 69);
}
}  // namespace

RoomSpec::RoomSpec() {
    // Slots below kSlotsPerTeam start on team 0 and the rest on team 1; Seat keeps the slot's
    // team.
    for (size_t i = 0; i < slots.size(); ++i) slots[i].team = i < kSlotsPerTeam ? 0 : 1;
}

// slot must be 0 to 11; the spec is returned so that seats can be chained.
RoomSpec& RoomSpec::Seat(int slot, const std::string& nickname, bool ready, int32_t rank) {
    RoomSlotSpec& s = slots[static_cast<size_t>(slot)];
    s.state = 2;
    s.ready = ready ? 1 : 0;
    members[static_cast<size_t>(slot)].nickname = nickname;
    members[static_cast<size_t>(slot)].rank = rank;
    return *this;
}

std::vector<uint8_t> RoomInfoPayload(const RoomSpec& room) {
    std::vector<uint8_t> out(kRoomBytes);
    CByteWriter w(out.data(), out.size());
    w.WriteU16(room.number);
    w.WriteU16(room.unused2);
    w.WriteText(room.title.c_str(), 31);
    w.WriteText(room.password.c_str(), 13);
    w.WriteU16(room.lowerRank);
    w.WriteU16(room.upperRank);
    w.WriteU8(room.mode);
    w.WriteU16(room.mapId);
    w.WriteU8(room.unused55);
    w.WriteU8(static_cast<uint8_t>(room.memberLimit));
    w.WriteU8(room.teamChange);
    w.WriteU16(room.guardianChoice);
    w.WriteU8(room.hostSlot);
    WriteSlots(w, room);
    for (const RoomMemberSpec& m : room.members) WriteMember(w, m);
    return out;
}

std::vector<uint8_t> SlotStatesPayload(const RoomSpec& room) {
    // Twelve slots of 5 bytes.
    std::vector<uint8_t> out(60);
    CByteWriter w(out.data(), out.size());
    WriteSlots(w, room);
    return out;
}

std::vector<uint8_t> HeroChoicesPayload(const std::array<uint32_t, 12>& choices,
                                        const std::array<uint8_t, 12>& levels) {
    // Twelve u32 choices (48 bytes) and twelve level bytes fill the 60 exactly.
    std::vector<uint8_t> out(60);
    CByteWriter w(out.data(), out.size());
    for (uint32_t c : choices) w.WriteU32(c);
    for (uint8_t l : levels) w.WriteU8(l);
    return out;
}

std::vector<uint8_t> GameResultPayload(const std::vector<uint8_t>& profileHead, int64_t cra,
                                       const std::array<MatchMoneySpec, 12>& money) {
    // Only 277 of the 637 bytes are written (2 + 71 + 8 + 12 × 16 + 4); the rest stay zero.
    constexpr size_t kResultBytes = 637, kHeadBytes = 71, kNoReward = 1;
    std::vector<uint8_t> out(kResultBytes);
    CByteWriter w(out.data(), out.size());
    w.WriteU16(0);
    // A shorter head is padded with zeros and a longer one is cut at 71 bytes.
    for (size_t i = 0; i < kHeadBytes; ++i) w.WriteU8(i < profileHead.size() ? profileHead[i] : 0);
    // The lobby's Cra is the first of the two money values; the twelve positions' money follows.
    w.WriteU32(static_cast<uint32_t>(cra));
    w.WriteU32(0);
    for (const MatchMoneySpec& m : money) {
        w.WriteI32(m.base);
        w.WriteI32(m.gain);
        w.WriteI32(m.loss);
        w.WriteI32(m.bonus);
    }
    w.WriteU32(kNoReward);
    return out;
}
