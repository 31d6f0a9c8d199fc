/*
 * Reads and writes the fields of a raw room record and of a member entry at fixed offsets. Numbers
 * are little-endian, and text fields end at their first NUL or at the field's end.
 * BuildPracticeRoom fills a record from zero for a practice start. ReadInventory and
 * WriteInventory turn the inventory table into its fixed block and back, row by row, in the same
 * field order.
 */
#include "net/RoomRecord.h"

#include <cstring>

#include "net/ByteReader.h"
#include "net/ByteWriter.h"

namespace {
std::string_view FieldText(const uint8_t* field, size_t size) {
    // The search is bounded by the field size, so a field without a NUL is taken whole and the
    // view never runs past it: "ABC" followed by a NUL gives 3 characters.
    const void* end = std::memchr(field, 0, size);
    size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field) : size;
    return std::string_view(reinterpret_cast<const char*>(field), n);
}
}  // namespace

std::string_view MemberEntry::Nickname() const { return FieldText(&bytes[kNicknameOffset], kNicknameField); }

void MemberEntry::SetNickname(std::string_view nickname) {
    uint8_t* field = &bytes[kNicknameOffset];
    // The field is zeroed first so bytes left over from a longer nickname do not remain. A
    // nickname longer than kNicknameMax is cut.
    std::memset(field, 0, kNicknameField);
    std::memcpy(field, nickname.data(), nickname.size() < kNicknameMax ? nickname.size() : kNicknameMax);
}

int MemberEntry::Rank() const { return BoundedRank(RoomRecord::I32(&bytes[kRankOffset])); }

// Worked examples: 0 gives 1 and 250 gives 100.
int BoundedRank(int64_t rank) { return rank < 1 ? 1 : rank > 100 ? 100 : static_cast<int>(rank); }

int RoomRecord::Assign(const uint8_t* data, size_t size) {
    // A shorter payload leaves the record unchanged. A longer one has only its first 973 bytes
    // used.
    if (!data || size < kBytes) return 0;
    std::memcpy(bytes.data(), data, kBytes);
    return 1;
}

uint16_t RoomRecord::MapId() const {
    // The low byte comes first.
    return static_cast<uint16_t>(bytes[kMapIdOffset] | (bytes[kMapIdOffset + 1] << 8));
}

std::string_view RoomRecord::MemberNickname(int slot) const {
    return FieldText(Member(slot) + MemberEntry::kNicknameOffset, kNicknameField);
}

std::string_view RoomRecord::Title() const { return FieldText(&bytes[kTitleOffset], kTitleField); }
std::string_view RoomRecord::Password() const { return FieldText(&bytes[kPasswordOffset], kPasswordField); }

int RoomRecord::MemberLimit() const {
    // The byte is read as signed, so any value above 127 is negative and counts as 0.
    const int limit = static_cast<int8_t>(bytes[kMemberLimitOffset]);
    return limit < 0 ? 0 : limit;
}

uint8_t RoomRecord::SlotShownState(int slot) const {
    const uint8_t state = SlotByte(slot, 0);
    // A state above kOccupied, or a team byte above 1, shows as open: state 2 with team 3 gives
    // kOpen.
    return state > kOccupied || SlotByte(slot, 1) > 1 ? kOpen : state;
}

int32_t RoomRecord::I32(const uint8_t* at) {
    // The bytes are assembled as unsigned, so shifting the top byte into bit 31 does not go
    // through a signed int, and the result is then read as signed.
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

int RoomRecord::MemberRank(int slot) const { return BoundedRank(I32(Member(slot) + MemberEntry::kRankOffset)); }

uint16_t RoomRecord::MemberDisconnectPoints(int slot) const {
    const uint8_t* at = Member(slot) + MemberEntry::kDisconnectOffset;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

std::string_view RoomRecord::MemberGuild(int slot) const {
    return FieldText(Member(slot) + MemberEntry::kGuildOffset, kNicknameField);
}

void BuildPracticeRoom(RoomRecord& room, int ownSlot, const MemberEntry& own, uint16_t mapId,
                       uint16_t guardianChoice) {
    // Zeroing the whole record leaves every slot not set below open (0), with no member.
    room.bytes.fill(0);
    room.SetMapId(mapId);
    room.SetGuardianChoice(guardianChoice);
    // An out-of-range own slot falls back to 0, so the writes below stay inside the record.
    if (ownSlot < 0 || ownSlot >= kPlayerSlots) ownSlot = 0;
    room.SetHostSlot(static_cast<uint8_t>(ownSlot));
    // Byte 1 of each slot is its team: slots below kSlotsPerTeam are team 0 and the rest are team
    // 1.
    for (int slot = 0; slot < kPlayerSlots; ++slot) room.Slot(slot)[1] = slot < kSlotsPerTeam ? 0 : 1;
    room.Slot(ownSlot)[0] = RoomRecord::kOccupied;
    room.SetMember(ownSlot, own);
}

// Worked example: choice 2 gives 1200 + 1200 = 2400 seconds.
int GuardianSeconds(int choice) { return choice >= 1 && choice <= 4 ? 1200 + 600 * choice : 0; }

void RoomRecord::SetMember(int slot, const MemberEntry& entry) {
    std::memcpy(Member(slot), entry.bytes.data(), MemberEntry::kBytes);
}

int ReadInventory(InventoryTable& inventory, const uint8_t* data, size_t size) {
    if (!data || size < kInventoryBlockBytes) return 0;
    // The reader is limited to the block size even when more bytes are given.
    CByteReader in(data, kInventoryBlockBytes);
    // The field order and sizes (u32, u8, u8, u16) must match WriteInventory.
    for (auto& row : inventory) {
        for (InventorySlot& slot : row) {
            slot.cardId = in.ReadU32();
            slot.inUse = in.ReadU8();
            slot.useType = in.ReadU8();
            slot.remaining = in.ReadU16();
        }
    }
    return 1;
}

void WriteInventory(const InventoryTable& inventory, uint8_t* out) {
    CByteWriter writer(out, kInventoryBlockBytes);
    for (const auto& row : inventory) {
        for (const InventorySlot& slot : row) {
            writer.WriteU32(slot.cardId);
            writer.WriteU8(slot.inUse);
            writer.WriteU8(slot.useType);
            writer.WriteU16(slot.remaining);
        }
    }
}
