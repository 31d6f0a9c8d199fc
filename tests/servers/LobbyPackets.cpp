/*
 * Builds the byte payloads a fake lobby server sends, each sized to its fixed layout and filled
 * field by field through CByteWriter windows at fixed offsets. Answers that open with a result and
 * a reason byte go through ResultThen, which puts the two bytes ahead of a body. The community
 * tables (friends, blocked names, guild roster) are built on their own and then wrapped by
 * CommunityAnswer or NamedListAnswer. Input lists longer than a table are cut to its slot count,
 * unused slots stay zero, and no state is kept between calls.
 */
#include "tests/servers/LobbyPackets.h"

#include <algorithm>
#include <cstring>

#include "net/ByteWriter.h"
#include "net/CommunityLists.h"
#include "net/CommunityMessages.h"
#include "net/RoomRecord.h"

namespace {

// The two result bytes and the body after them. Sized once and copied into:
// GCC 12's -O3 takes an insert after a two-byte list for an overflow.
std::vector<uint8_t> ResultThen(uint8_t result, uint8_t reason, const uint8_t* body, size_t size) {
    std::vector<uint8_t> payload(2 + size);
    payload[0] = result;
    payload[1] = reason;
    // A zero-size body is never handed to memcpy, so a caller may pass an empty vector's data
    // pointer, which can be null.
    if (size) std::memcpy(payload.data() + 2, body, size);
    return payload;
}

}  // namespace

std::vector<uint8_t> LobbyEnterAnswer(uint8_t result, uint8_t reason, const LobbyPlayerSpec& player) {
    // Fields of the record not set below keep PlayerRecord's defaults; each text gets its own
    // writer over its 17-byte window, so one field can never run into the next.
    PlayerRecord record;
    CByteWriter(record.bytes.data() + PlayerRecord::kGuildNameAt, 17).WriteText(player.guildName.c_str(), 17);
    CByteWriter(record.bytes.data() + PlayerRecord::kNicknameAt, 17).WriteText(player.nickname.c_str(), 17);
    // The record opens with the player's member entry, so the rank goes at the member entry's rank
    // offset within the record.
    CByteWriter(record.bytes.data() + MemberEntry::kRankOffset, 4).WriteI32(player.rank);
    record.bytes[PlayerRecord::kTutorialAt] = player.tutorialDone;
    record.SetCra(player.cra);
    CByteWriter(record.bytes.data() + PlayerRecord::kGuildNumberAt, 4).WriteU32(player.guildNumber);
    record.bytes[PlayerRecord::kGuildMasterAt] = player.guildMaster;
    record.bytes[PlayerRecord::kGuildStateAt] = player.guildState;
    // The answer is 2 + the record's size bytes: result, reason, then the whole record.
    return ResultThen(result, reason, record.bytes.data(), record.bytes.size());
}

void WriteRoomListRecord(uint8_t* at, const RoomListRecord& room) {
    CByteWriter w(at, kRoomRecordSize);
    w.WriteU16(room.number);
    w.WriteU16(room.state);
    // WriteBytes copies exactly kRoomTitleField bytes, so a longer title is cut to the field; only
    // shorter titles go through WriteText.
    if (room.title.size() >= kRoomTitleField) {
        w.WriteBytes(room.title.data(), kRoomTitleField);
    } else {
        w.WriteText(room.title.c_str(), kRoomTitleField);
    }
    w.WriteU16(room.players);
    w.WriteU16(room.capacity);
    w.WriteI32(room.lowestRank);
    w.WriteI32(room.highestRank);
    w.WriteU8(room.password);
    w.WriteU8(room.mode);
    // A zero byte sits between the mode and the random-teams flag.
    w.WriteU8(0);
    w.WriteU8(room.randomTeams);
}

std::vector<uint8_t> RoomListPayload(const std::vector<RoomListRecord>& rooms) {
    // The zero-filled page leaves every slot past the given rooms empty; record i starts at i *
    // kRoomRecordSize, so three rooms land at 0, 51 and 102.
    std::vector<uint8_t> payload(kRoomListSize, 0);
    const size_t n = std::min<size_t>(rooms.size(), kRoomsPerPage);
    for (size_t i = 0; i < n; ++i) WriteRoomListRecord(payload.data() + i * kRoomRecordSize, rooms[i]);
    return payload;
}

std::vector<uint8_t> LobbyUserListPayload(uint16_t count, const std::vector<std::string>& names) {
    std::vector<uint8_t> payload(kLobbyUserListSize, 0);
    CByteWriter w(payload.data(), payload.size());
    // The count is sent as given, apart from the names shown: a count of 45 with 40 names sends 45
    // and only the first thirty names.
    w.WriteU8(1);
    w.WriteU8(0);
    w.WriteU16(count);
    const size_t n = std::min<size_t>(names.size(), kLobbyUsersShown);
    for (size_t i = 0; i < n; ++i) w.WriteText(names[i].c_str(), 17);
    return payload;
}

std::vector<uint8_t> LobbyChatPayload(const std::string& sender, const std::string& text) {
    // The sender fills a fixed 17-byte field and the text follows with no limit, then a NUL: "hi"
    // from any sender makes 17 + 2 + 1 = 20 bytes.
    std::vector<uint8_t> payload(17, 0);
    CByteWriter(payload.data(), 17).WriteText(sender.c_str(), 17);
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    return payload;
}

std::vector<uint8_t> WhisperAnswerPayload(uint8_t result, uint8_t kind, const std::string& nickname,
                                          const std::string& text) {
    // Result, kind, the 17-byte nickname, then the text and its NUL: "hello" makes 2 + 17 + 5 + 1
    // = 25 bytes.
    std::vector<uint8_t> payload(2 + 17, 0);
    payload[0] = result;
    payload[1] = kind;
    CByteWriter(payload.data() + 2, 17).WriteText(nickname.c_str(), 17);
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
    return payload;
}

std::vector<uint8_t> NoticePayload(const std::string& text) {
    // The first four bytes stay zero; the notice text field starts at offset 4, for 133 bytes in
    // all.
    std::vector<uint8_t> payload(4 + 129, 0);
    CByteWriter(payload.data() + 4, 129).WriteText(text.c_str(), 129);
    return payload;
}

std::vector<uint8_t> FriendListBytes(const std::vector<FriendSpec>& friends) {
    std::vector<uint8_t> bytes(CCommunityLists::kFriendListBytes);
    // Friends past CCommunityLists::kFriends are dropped; the vector is value-initialised, so
    // unused entries are all zero.
    for (size_t i = 0; i < friends.size() && i < CCommunityLists::kFriends; ++i) {
        // Entry i starts at i * FriendEntry::kBytes; the state byte follows the name field
        // directly.
        CByteWriter w(bytes.data() + i * FriendEntry::kBytes, FriendEntry::kBytes);
        w.WriteText(friends[i].name.c_str(), kNicknameField);
        w.WriteU8(friends[i].state);
    }
    return bytes;
}

std::vector<uint8_t> BlockListBytes(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes(CCommunityLists::kBlockListBytes);
    // Blocked entries are bare names, packed at a stride of kNicknameField bytes.
    for (size_t i = 0; i < names.size() && i < CCommunityLists::kBlocked; ++i)
        CByteWriter(bytes.data() + i * kNicknameField, kNicknameField).WriteText(names[i].c_str(), kNicknameField);
    return bytes;
}

std::vector<uint8_t> GuildRosterBytes(const std::vector<RosterSpec>& members) {
    std::vector<uint8_t> bytes(CCommunityLists::kGuildListBytes);
    for (size_t i = 0; i < members.size() && i < CCommunityLists::kGuildMembers; ++i) {
        // Each roster entry holds the name field, the online byte and the member number right
        // after it, written in that order by one moving writer.
        CByteWriter w(bytes.data() + i * GuildMemberEntry::kBytes, GuildMemberEntry::kBytes);
        w.WriteText(members[i].name.c_str(), kNicknameField);
        w.WriteU8(members[i].online);
        w.WriteU32(members[i].number);
    }
    return bytes;
}

std::vector<uint8_t> CommunityAnswer(uint8_t result, int8_t reason, const std::vector<uint8_t>& body) {
    // The signed reason is cast to its byte pattern, so -1 goes out as 0xFF.
    return ResultThen(result, static_cast<uint8_t>(reason), body.data(), body.size());
}

std::vector<uint8_t> NamedListAnswer(uint8_t result, int8_t reason, const std::string& name,
                                     const std::vector<uint8_t>& list) {
    // The body is the name field and then the list as given, so the answer is 2 + kNicknameField +
    // list size bytes.
    std::vector<uint8_t> body(kNicknameField);
    CByteWriter(body.data(), kNicknameField).WriteText(name.c_str(), kNicknameField);
    body.insert(body.end(), list.begin(), list.end());
    return CommunityAnswer(result, reason, body);
}

std::vector<uint8_t> GuildInfoPayload(uint8_t result, int8_t reason, uint32_t number, uint8_t state,
                                      const std::string& name, int32_t cra) {
    // One writer walks the fixed-size payload field by field, so the order of these writes sets
    // each field's offset.
    std::vector<uint8_t> payload(kGuildInfoAnswerSize);
    CByteWriter w(payload.data(), payload.size());
    w.WriteU8(result);
    w.WriteU8(static_cast<uint8_t>(reason));
    w.WriteU32(number);
    w.WriteU8(state);
    w.WriteText(name.c_str(), kNicknameField);
    w.WriteI32(cra);
    return payload;
}

std::vector<uint8_t> NameListPayload(uint8_t result, const std::vector<std::string>& names) {
    std::vector<uint8_t> payload(kNameListAnswerSize);
    // Byte 1 stays zero, names begin at offset 2 at kNicknameField stride, and names past
    // kAnswerNames are dropped.
    payload[0] = result;
    for (size_t i = 0; i < names.size() && i < kAnswerNames; ++i)
        CByteWriter(payload.data() + 2 + i * kNicknameField, kNicknameField).WriteText(names[i].c_str(), kNicknameField);
    return payload;
}

std::vector<uint8_t> GuildDataPayload(const GuildDataBlock& block) {
    // The result is 1, byte 1 stays zero, and the block fills everything from offset 2.
    std::vector<uint8_t> payload(2 + GuildDataBlock::kBytes);
    payload[0] = 1;
    WriteGuildDataBlock(block, payload.data() + 2);
    return payload;
}

GuildDataBlock SampleGuildData() {
    // The member count is set above the member limit, so the sample holds a guild that is over its
    // limit.
    GuildDataBlock block;
    block.guildName = "Clan";
    block.masterName = "Hero";
    block.memberLimit = 38;
    block.memberCount = 40;
    block.points = 1234;
    block.notice = "Welcome";
    return block;
}
