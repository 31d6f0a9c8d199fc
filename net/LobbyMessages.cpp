/*
 * Builds the lobby's request payloads and takes its answers apart over fixed byte offsets. Readers
 * check the payload's size first, then read through CByteReader and report failure when Ok() is
 * false; writers fill the caller's buffer through CByteWriter, and Finish turns any overrun into a
 * length of 0. Texts are read only up to their field's end or first NUL, and written from the text
 * up to its first NUL.
 */
#include "net/LobbyMessages.h"

#include <cstring>

#include "net/ByteReader.h"
#include "net/ByteWriter.h"
#include "net/ChatInput.h"

namespace {

// Stops at the first NUL or the field's end, so a field with no NUL gives all fieldSize bytes and
// nothing past it is read.
std::string FieldText(const uint8_t* field, size_t fieldSize) {
    size_t n = 0;
    while (n < fieldSize && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::string ReadField(CByteReader& reader, size_t fieldSize) {
    // Texts read this way come back from a 64-byte stack buffer, up to its first NUL.
    char text[64];
    reader.ReadText(text, sizeof(text), fieldSize);
    return text;
}

bool WriteField(CByteWriter& writer, std::string_view text, size_t fieldSize) {
    // Cut at the first embedded NUL so the copy can be passed as a C string.
    const std::string copy(text.substr(0, text.find('\0')));
    return writer.WriteText(copy.c_str(), fieldSize);
}

// A single overrunning write anywhere makes the whole payload's length 0.
size_t Finish(const CByteWriter& writer) { return writer.Ok() ? writer.Position() : 0; }

}  // namespace

// Both texts are bounded by kNicknameField; the guild name starts at 2 and the nickname at 19.
std::string PlayerRecord::GuildName() const { return FieldText(bytes.data() + kGuildNameAt, kNicknameField); }
std::string PlayerRecord::Nickname() const { return FieldText(bytes.data() + kNicknameAt, kNicknameField); }

int64_t PlayerRecord::Cra() const {
    // Each reader covers only its own field's bytes in the record.
    CByteReader reader(bytes.data() + kCraAt, 8);
    return static_cast<int64_t>(reader.ReadU64());
}

uint16_t PlayerRecord::Wins() const {
    CByteReader reader(bytes.data() + kWinsAt, 2);
    return reader.ReadU16();
}

uint16_t PlayerRecord::Losses() const {
    CByteReader reader(bytes.data() + kLossesAt, 2);
    return reader.ReadU16();
}

void PlayerRecord::SetCra(int64_t cra) {
    CByteWriter writer(bytes.data() + kCraAt, 8);
    writer.WriteU64(static_cast<uint64_t>(cra));
}

uint32_t PlayerRecord::GuildNumber() const {
    CByteReader reader(bytes.data() + kGuildNumberAt, 4);
    return reader.ReadU32();
}

// The result is built locally, so *out is written only when all 2 + 451 = 453 bytes were there;
// any bytes after them are ignored.
int ReadLobbyEnterResult(const uint8_t* payload, size_t size, LobbyEnterResult* out) {
    CByteReader reader(payload, size);
    LobbyEnterResult result;
    result.result = reader.ReadU8();
    result.reason = reader.ReadU8();
    reader.ReadBytes(result.record.bytes.data(), result.record.bytes.size());
    if (!reader.Ok()) return 0;
    *out = result;
    return 1;
}

// Nine codes: 58 to 67 is ten values, less 65.
bool IsPendingLobbyNotice(uint8_t code) { return code >= 58 && code <= 67 && code != 65; }

int ReadRoomList(const uint8_t* payload, size_t size, RoomPage* out) {
    // A page is 10 records of 51 bytes, 510 in all.
    if (size < kRoomListSize) return 0;
    CByteReader reader(payload, size);
    // 2 + 2 + 31 + 2 + 2 + 4 + 4 + 1 + 1 + 1 skipped + 1 = 51 bytes per record, read in order into
    // each of the ten slots.
    for (RoomListRecord& room : *out) {
        room.number = reader.ReadU16();
        room.state = reader.ReadU16();
        room.title = ReadField(reader, kRoomTitleField);
        room.players = reader.ReadU16();
        room.capacity = reader.ReadU16();
        room.lowestRank = reader.ReadI32();
        room.highestRank = reader.ReadI32();
        room.password = reader.ReadU8();
        room.mode = reader.ReadU8();
        reader.Skip(1);
        room.randomTeams = reader.ReadU8();
    }
    return reader.Ok() ? 1 : 0;
}

int ReadLobbyUserList(const uint8_t* payload, size_t size, LobbyUserList* out) {
    if (size < kLobbyUserListSize) return 0;
    CByteReader reader(payload, size);
    // The first two bytes are skipped and the count follows.
    reader.Skip(2);
    out->count = reader.ReadU16();
    // Cleared first so that a page's names never mix with the last list's.
    out->names.clear();
    for (int i = 0; i < kLobbyUsersShown; ++i) {
        std::string name = ReadField(reader, kNicknameField);
        // Empty slots are dropped, so names can hold fewer than 30 entries and fewer than count.
        if (!name.empty()) out->names.push_back(std::move(name));
    }
    return reader.Ok() ? 1 : 0;
}

int ReadLobbyChat(const uint8_t* payload, size_t size, std::string* sender, std::string* text) {
    // A payload of exactly kNicknameField bytes gives an empty text.
    if (size < kNicknameField) return 0;
    *sender = FieldText(payload, kNicknameField);
    *text = FieldText(payload + kNicknameField, size - kNicknameField);
    return 1;
}

size_t WriteLobbyEnter(uint8_t* out, size_t capacity, std::string_view accountId, std::string_view nickname) {
    CByteWriter writer(out, capacity);
    // With kLobbyEnterSize at 70, the three fields total 51 + the nickname field + 2.
    WriteField(writer, accountId, kAccountIdField);
    WriteField(writer, nickname, kNicknameField);
    writer.WriteU16(0);
    return Finish(writer);
}

size_t WriteRoomListRequest(uint8_t* out, size_t capacity, uint16_t kind, uint16_t page) {
    CByteWriter writer(out, capacity);
    writer.WriteU16(kind);
    writer.WriteU16(page);
    return Finish(writer);
}

size_t WriteKeepAlive(uint8_t* out, size_t capacity) {
    CByteWriter writer(out, capacity);
    writer.WriteU16(0);
    return Finish(writer);
}

size_t WriteLobbyQuit(uint8_t* out, size_t capacity, std::string_view accountId) {
    CByteWriter writer(out, capacity);
    WriteField(writer, accountId, kAccountIdField);
    return Finish(writer);
}

size_t WriteLobbyChat(uint8_t* out, size_t capacity, std::string_view nickname, std::string_view text) {
    // Cut at the first NUL so the one WriteU8(0) is the text's only terminator.
    text = text.substr(0, text.find('\0'));
    CByteWriter writer(out, capacity);
    WriteField(writer, nickname, kNicknameField);
    writer.WriteBytes(text.data(), text.size());
    writer.WriteU8(0);
    return Finish(writer);
}

size_t WriteMakeRoom(uint8_t* out, size_t capacity, const MakeRoomRequest& request) {
    CByteWriter writer(out, capacity);
    // 31 + 13 + 2 + 2 + 4 + 4 + 1 + 1 = 58 bytes, kMakeRoomSize.
    WriteField(writer, request.title, kRoomTitleField);
    WriteField(writer, request.password, kRoomPasswordField);
    writer.WriteU16(request.lowestRank);
    writer.WriteU16(request.highestRank);
    writer.WriteU32(kClientVersionBits);
    writer.WriteU32(request.mapSum);
    writer.WriteU8(request.mode);
    // randomTeams goes out only in mode 0; other modes send 0.
    writer.WriteU8(request.mode == 0 ? request.randomTeams : 0);
    return Finish(writer);
}

size_t WriteJoinRoom(uint8_t* out, size_t capacity, uint16_t room, std::string_view password, uint32_t mapSum) {
    CByteWriter writer(out, capacity);
    // 2 + 13 + 4 + 4 = 23 bytes, kJoinRoomSize.
    writer.WriteU16(room);
    WriteField(writer, password, kRoomPasswordField);
    writer.WriteU32(kClientVersionBits);
    writer.WriteU32(mapSum);
    return Finish(writer);
}

size_t WriteQuickJoin(uint8_t* out, size_t capacity, bool nearMyRank, uint32_t mapSum, uint8_t mode,
                      uint8_t randomTeams) {
    CByteWriter writer(out, capacity);
    writer.WriteU16(nearMyRank ? 1 : 0);
    // 1 and 100 are MakeRoomRequest's default rank bounds; the whole payload is 2 + 2 + 2 + 4 + 4
    // + 1 + 1 = 16 bytes, kQuickJoinSize.
    writer.WriteU16(1);
    writer.WriteU16(100);
    writer.WriteU32(kClientVersionBits);
    writer.WriteU32(mapSum);
    writer.WriteU8(mode);
    writer.WriteU8(mode == 0 ? randomTeams : 0);
    return Finish(writer);
}
