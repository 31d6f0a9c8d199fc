// The server messages any screen may receive: relayed guild chat, notices,
// guild and friend updates, operators' command replies and the duplicate-login
// notice. Every field is read through the bounded reader within the received
// length; a packet cut short changes nothing.
#include <cstring>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/ByteReader.h"
#include "net/ByteWriter.h"
#include "net/ChatInputProcess.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/CommunityRequests.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/NetPacket.h"
#include "platform/CodePage.h"
#include "ui/Screen.h"
#include "ui/ScreenHost.h"
#include "world/GameDataRegistry.h"

namespace {

// Colours are passed to AddChatLine as they stand: red for refusals and most operator replies,
// green for success, magenta for room and chat operator lines, orange for a new guild master, and
// kNoticeColour for server notices and market sales.
constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kGreen = 0x00ff00;
constexpr uint32_t kMagenta = 0xff00ff;
constexpr uint32_t kOrange = 0xff8800;
constexpr uint32_t kNoticeColour = 0x31f1ff;

// Ids used here that have no PK_ name: 3027, 1061 and 1059 are received, while 2025 and 2027 are
// sent back to the server.
constexpr uint16_t kGuildInfoRequest = 2025;
constexpr uint16_t kGuildMasterRequest = 2027;
constexpr uint16_t kGuildRosterInfo = 3027;
constexpr uint16_t kFriendStateNotice = 1061;
constexpr uint16_t kGuildMasterQuery = 1059;

// Operators' replies: an account field, a nickname field and a 129-byte text.
constexpr size_t kAccountField = 51;
// The guild name read from a 3027 reply spans offsets 7 to 23, and the money follows at 24.
constexpr size_t kTextField = 129;
constexpr size_t kGuildNameField = 17;
// For five operator replies, this result code opens the error popup instead of writing a chat
// line.
constexpr uint8_t kCodePopup = 50;

// A fixed text field at the offset, bounded by the payload and the field.
std::string FieldAt(const NetPacket& packet, size_t offset, size_t field) {
    // An offset at or past the received length gives an empty string, so a field is never read
    // beyond the payload.
    if (offset >= packet.length) return std::string();
    const char* start = reinterpret_cast<const char*>(packet.payload.data()) + offset;
    size_t n = packet.length - offset;
    // The span is clamped to the field width, so a field with no NUL stops at its end; for
    // example, 10 bytes left before a 17-byte field reads those 10.
    if (n > field) n = field;
    const void* nul = std::memchr(start, 0, n);
    if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - start);
    // A field that fills its bytes still ends before a cut double-byte character.
    return platform::Cp949Cut(std::string_view(start, n), field - 1);
}

// Both helpers look up the message-table entry; LineWith also fills in one value through
// FormatText before the line is added.
void Line(CUiListBox* list, int entry, uint32_t colour) { AddChatLine(list, GetMessageText(entry), colour); }
template <typename T>
void LineWith(CUiListBox* list, int entry, const T& value, uint32_t colour) {
    AddChatLine(list, FormatText(GetMessageText(entry), value), colour);
}

// The report of a refused request: the code's text in the error report and
// the message box.
void Report(IMessageBoxHost& box, uint8_t code) {
    // ReportServerResult must run first, because the message box shows the shared error report's
    // text for this code.
    ReportServerResult(code);
    ShowMessageBox(box, ErrorReport().GetText(), 1, 1);
}
// The report's text as a red line.
void ReportLine(CUiListBox* list, uint8_t code) {
    ReportServerResult(code);
    AddChatLine(list, ErrorReport().GetText(), kRed);
}

// 0 after a failed send: the popup closes the connection.
int SendOrPopup(CScreen& screen, CClientSession& session, uint16_t id, const uint8_t* data, int size) {
    // A session with no connection takes the same popup path as a send that fails.
    if (session.net && session.net->SendPacket(id, data, size)) return 1;
    screen.ShowErrorPopup(1);
    return 0;
}

int SendOwnNickname(CScreen& screen, CClientSession& session) {
    // The whole nickname-field buffer is sent as 2027, whatever the nickname's length; it answers
    // 1059 and follows a guild-master change that names the player.
    uint8_t data[kNicknameField];
    CByteWriter w(data, sizeof(data));
    w.WriteText(session.nickname.c_str(), kNicknameField);
    return SendOrPopup(screen, session, kGuildMasterRequest, data, sizeof(data));
}

// 3027: the guild information of the player.
int HandleGuildInfo(CScreen& screen, CClientSession& session, const NetPacket& packet) {
    CByteReader in = packet.Reader();
    const uint8_t ok = in.ReadU8();
    const uint8_t code = in.ReadU8();
    // A payload too short for the ok byte and the code is ignored, and handling goes on.
    if (!in.Ok()) return 1;
    if (ok != 1) {
        Report(screen.Host().MessageBox(), code);
        return 1;
    }
    const uint32_t guildId = in.ReadU32();
    const uint8_t rank = in.ReadU8();
    // After ok (0), code (1), guild id (2 to 5) and rank (6), the seek skips the name at 7 so the
    // money is read at 24.
    in.Seek(24);
    const int32_t money = in.ReadI32();
    if (!in.Ok()) return 1;
    // The session is left untouched until every numeric field has been read in full.
    session.money = money;
    session.guildId = guildId;
    session.guildRank = rank;
    session.guildState = rank;
    session.guildName = FieldAt(packet, 7, kGuildNameField);
    // Rank 0 clears the guild roster.
    if (rank == 0) session.community.ClearGuildRoster();
    // Only the member rank asks for more, sending the guild id as 2025; a failed send returns 0
    // through the popup.
    if (rank == CClientSession::kGuildMember) {
        uint8_t data[4];
        CByteWriter w(data, sizeof(data));
        w.WriteU32(guildId);
        return SendOrPopup(screen, session, kGuildInfoRequest, data, sizeof(data));
    }
    return 1;
}

// 3043 and 3047: a friend or a blocked user added.
void HandleCommunityAdd(IMessageBoxHost& box, CClientSession& session, const NetPacket& packet, CUiListBox* list,
                        bool isFriend) {
    CByteReader in = packet.Reader();
    const uint8_t ok = in.ReadU8();
    const uint8_t code = in.ReadU8();
    if (!in.Ok()) return;
    if (ok == 1) {
        // On success the whole result packet replaces the friend or block table, and the added
        // nickname at offset 2 is then shown in green.
        HandleCommunityListPacket(session, packet.id, packet.payload.data(), packet.length);
        LineWith(list, isFriend ? MSG_FRIEND_ADD : MSG_OUTSIDE_ADD, FieldAt(packet, 2, kNicknameField), kGreen);
    } else if (code == (isFriend ? 41 : 42)) {
        Line(list, MSG_NOT_ADD_MEMBER, kRed);
    } else {
        Report(box, code);
    }
}

// The operators' command replies (3057-3065). 0 when the popup was opened.
int HandleOperatorReply(CScreen& screen, const NetPacket& packet, CUiListBox* list) {
    CByteReader in = packet.Reader();
    const uint8_t ok = in.ReadU8();
    const uint8_t code = in.ReadU8();
    if (!in.Ok()) return 1;
    const uint16_t id = packet.id;
    if (ok != 1) {
        // For these five ids, code 50 writes the report, opens ShowErrorPopup(0) and returns 0 so
        // the caller stops.
        const bool popupOnCode = id == PK_KILLGAME_RESULT || id == PK_BAN_RESULT || id == PK_USERSEARCH_RESULT ||
                                 id == PK_REPORT_RESULT || id == PK_BANOFF_RESULT;
        if (popupOnCode && code == kCodePopup) {
            ReportServerResult(code);
            screen.ShowErrorPopup(0);
            return 0;
        }
        // A user-search refusal never reaches the error report: code 38 gives a line, and other
        // codes give nothing.
        if (id == PK_USERSEARCH_RESULT) {
            // The reply names nobody: the text's name is left empty.
            if (code == 38) LineWith(list, MSG_CHAT_NOT_CONNECTED_NICK, std::string(), kRed);
            return 1;
        }
        // The remaining refusals all end as a red line carrying the code's report text.
        if (id == PK_ROOMCRY || id == PK_CURRENTUSER_RESULT || id == PK_BANOFF_RESULT) {
            ReportServerResult(code);
            AddChatLine(list, ErrorReport().GetText(), kRed);
        } else {
            ReportLine(list, code);
        }
        return 1;
    }
    // The account field starts at 2, after ok and code, so the nickname starts at 53 and the next
    // field starts at 53 plus the nickname width.
    const size_t nameAt = 2 + kAccountField;
    const size_t afterName = nameAt + kNicknameField;
    switch (id) {
        case PK_KILLGAME_RESULT: {
            // The room number is a 16-bit value at offset 2, and the reason text follows at 4.
            const uint16_t room = in.ReadU16();
            if (!in.Ok()) return 1;
            LineWith(list, MSG_CHAT_MGR_KILLGAME_DESTROY, room, kRed);
            LineWith(list, MSG_CHAT_MGR_REASON, FieldAt(packet, 4, kTextField), kRed);
            break;
        }
        case PK_BAN_RESULT:
        case PK_REPORT_RESULT: {
            // The reader skips the account and nickname fields. A ban then carries a 16-bit day
            // count and a report a 32-bit index, and the reason starts right after, at the
            // reader's position.
            in.Seek(afterName);
            const uint32_t value = id == PK_BAN_RESULT ? in.ReadU16() : in.ReadU32();
            if (!in.Ok()) return 1;
            LineWith(list, MSG_CHAT_MGR_USER_ACCOUNT, FieldAt(packet, 2, kAccountField), kRed);
            LineWith(list, MSG_CHAT_MGR_USER_CHAR_NAME, FieldAt(packet, nameAt, kNicknameField), kRed);
            LineWith(list, id == PK_BAN_RESULT ? MSG_CHAT_MGR_USER_BLOCK_DAY : MSG_CHAT_MGR_USER_REPORT_INDEX, value,
                     kRed);
            LineWith(list, MSG_CHAT_MGR_REASON, FieldAt(packet, in.Position(), kTextField), kRed);
            break;
        }
        case PK_USERSEARCH_RESULT: {
            // Layout: state at 2, one byte skipped, room at 4. Only state 3, the game-room entry
            // of GetUserStateName, adds the room line before the state name.
            const uint8_t state = in.ReadU8();
            in.Skip(1);
            const uint16_t room = in.ReadU16();
            if (!in.Ok()) return 1;
            if (state == 3) LineWith(list, MSG_CHAT_MGR_USERSEARCH_NUM, room, kRed);
            AddChatLine(list, GetUserStateName(state), kRed);
            break;
        }
        case PK_ROOMCRY:
            // No length check is needed here, because FieldAt gives an empty text past the
            // payload.
            LineWith(list, MSG_CHAT_MGR_ROOM_CRY, FieldAt(packet, 4, kTextField), kMagenta);
            break;
        case PK_CHATOFF_RESULT:
        case PK_CHATON_RESULT:
            // The reason begins 129 bytes past the nickname's offset, at 131; a shorter payload is
            // dropped whole.
            if (packet.length < 2 + kTextField) return 1;
            LineWith(list, id == PK_CHATOFF_RESULT ? MSG_CHAT_MGR_CHAT_USER_OFF : MSG_CHAT_MGR_CHAT_USER_ON,
                     FieldAt(packet, 2, kNicknameField), kMagenta);
            LineWith(list, MSG_CHAT_MGR_REASON, FieldAt(packet, 2 + kTextField, kTextField), kMagenta);
            break;
        case PK_CURRENTUSER_RESULT: {
            const uint32_t count = in.ReadU32();
            if (!in.Ok()) return 1;
            LineWith(list, MSG_CHAT_MGR_CURRENT_USER, count, kMagenta);
            break;
        }
        case PK_BANOFF_RESULT:
            // The account and nickname must be complete, while the reason may be cut short or
            // empty.
            if (packet.length < afterName) return 1;
            LineWith(list, MSG_CHAT_MGR_USER_ACCOUNT, FieldAt(packet, 2, kAccountField), kGreen);
            LineWith(list, MSG_CHAT_MGR_USER_CHAR_NAME, FieldAt(packet, nameAt, kNicknameField), kGreen);
            LineWith(list, MSG_CHAT_MGR_REASON, FieldAt(packet, afterName, kTextField), kGreen);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace

// Returns 0 after the duplicate-login notice, a failed send or an error popup, and 1 otherwise,
// including for ids it does not handle.
int HandleCommonMessage(CScreen& screen, CClientSession& session, const NetPacket& packet, CUiListBox* chatList) {
    const uint16_t id = packet.id;
    if (id == PK_DUPLICATE_LOGIN) {
        ReportNetError(MSG_LOGIN_SAME_ID);
        return 0;
    }
    CByteReader in = packet.Reader();
    if (id == PK_SHUTDOWN_COUNTDOWN) {
        // The seconds value is read at offset 4; a shorter payload leaves the countdown unstarted.
        in.Seek(4);
        const uint32_t seconds = in.ReadU32();
        if (in.Ok()) screen.Host().StartShutdownCountdown(static_cast<float>(seconds));
        return 1;
    }
    const uint8_t* payload = packet.payload.data();
    const size_t size = packet.length;
    switch (id) {
        case PK_GUILD_CHAT:
            // The sender is read with the same 34-byte field at offset 10 that ShowGuildChatLine
            // uses, so a blocked sender's line is dropped before it is filtered.
            if (chatList && !IsBlockedSender(session, FieldAt(packet, 10, 34).c_str()))
                ShowGuildChatLine(session, chatList, payload, size);
            return 1;
        case PK_NOTICE:
            // The notice text starts at 4, so at least one byte must follow it.
            if (chatList && size > 4) AddChatLine(chatList, FieldAt(packet, 4, kTextField), kNoticeColour);
            return 1;
        case PK_GUILD_MEMBER_ONLINE:
        case PK_GUILD_MEMBER_OFFLINE:
            // Without a chat list the member's online flag is left unchanged as well.
            if (chatList) SetGuildMemberOnline(session, payload, size, id == PK_GUILD_MEMBER_ONLINE, chatList);
            return 1;
        case PK_GUILD_ONLINE_LIST:
            HandleCommunityListPacket(session, id, payload, size);
            return 1;
        case PK_GUILD_ACCEPT_NOTICE:
        case PK_GUILD_BANISH_NOTICE:
        case PK_GUILD_LEAVE_NOTICE:
            if (chatList && size > 0) HandleGuildNotice(session, id, FieldAt(packet, 0, kNicknameField), chatList);
            return 1;
        case kGuildMasterQuery:
            return SendOwnNickname(screen, session);
        case PK_GUILD_MASTER_CHANGED: {
            // The new master's nickname is at 25, so at least one byte of it must be present.
            if (size < 25 + 1) return 1;
            const std::string master = FieldAt(packet, 25, kNicknameField);
            LineWith(chatList, MSG_GUILD_NEW_GUILDMASTER, master, kOrange);
            session.guildMaster = master;
            // When the nickname at offset 8 matches the new master, the session is marked master
            // and the own nickname is sent as 2027.
            if (FieldAt(packet, 8, kNicknameField) == master) {
                session.isGuildMaster = true;
                return SendOwnNickname(screen, session);
            }
            return 1;
        }
        case kFriendStateNotice: {
            // The state is a 32-bit value after the nickname field at 0, and only its low byte is
            // stored.
            in.Seek(kNicknameField);
            const uint32_t state = in.ReadU32();
            if (in.Ok())
                session.community.SetFriendState(FieldAt(packet, 0, kNicknameField), static_cast<uint8_t>(state));
            return 1;
        }
        case PK_BLOCKED_BY_USER:
            if (chatList && size > 0)
                LineWith(chatList, MSG_OUTSIDE_IS_BLOCK_MEMBER, FieldAt(packet, 0, kNicknameField), kRed);
            return 1;
        case PK_CHAT_OFF_NOTICE:
            session.chat.chatOff = true;
            Line(chatList, MSG_CHAT_MGR_CHAT_OFF, kRed);
            return 1;
        case PK_CHAT_ON_NOTICE:
            session.chat.chatOff = false;
            Line(chatList, MSG_CHAT_MGR_CHAT_ON, kGreen);
            return 1;
        case PK_MARKET_ITEM_SOLD: {
            // The item id is at 17 and the 64-bit money at 21; the money replaces the session's
            // amount before the item is looked up.
            in.Seek(17);
            const uint32_t itemId = in.ReadU32();
            const uint64_t money = in.ReadU64();
            if (!in.Ok()) return 1;
            session.money = static_cast<int64_t>(money);
            // An item missing from the registry still gives the sale line, with an empty name.
            const ItemCatalogueEntry* item =
                g_pGameDataRegistry->FindItemRecord(itemId);
            LineWith(chatList, MSG_MARKET_REGISTRATION_ITEM_SELL, item ? item->texts[0] : std::string(), kNoticeColour);
            return 1;
        }
        case PK_GUILD_MEMBER_LIST: {
            // The ok byte is checked here, and HandleCommunityListPacket then reads the packet
            // again from its start.
            const uint8_t ok = in.ReadU8();
            const uint8_t code = in.ReadU8();
            if (!in.Ok()) return 1;
            if (ok == 1)
                HandleCommunityListPacket(session, id, payload, size);
            else
                Report(screen.Host().MessageBox(), code);
            return 1;
        }
        case PK_WHISPER_RECV:
            if (chatList) HandleWhisperPacket(payload, size, chatList, session);
            return 1;
        case kGuildRosterInfo:
            return HandleGuildInfo(screen, session, packet);
        case PK_FRIEND_ADD_RESULT:
        case PK_BLOCK_ADD_RESULT:
            if (chatList)
                HandleCommunityAdd(screen.Host().MessageBox(), session, packet, chatList, id == PK_FRIEND_ADD_RESULT);
            return 1;
        case PK_KILLGAME_RESULT:
        case PK_BAN_RESULT:
        case PK_USERSEARCH_RESULT:
        case PK_REPORT_RESULT:
        case PK_ROOMCRY:
        case PK_CHATOFF_RESULT:
        case PK_CHATON_RESULT:
        case PK_CURRENTUSER_RESULT:
        case PK_BANOFF_RESULT:
            // The operator replies are handled with the packet as a whole, since their layouts
            // differ by id.
            return HandleOperatorReply(screen, packet, chatList);
        default:
            return 1;
    }
}

std::string GetUserStateName(int state) {
    static constexpr int kStates[] = {MSG_CHAT_USER_STAGE_EMPTY,   MSG_CHAT_USER_STAGE_INBOUND,
                                      MSG_CHAT_USER_STAGE_LOBBY,   MSG_CHAT_USER_STAGE_GAMEROOM,
                                      MSG_CHAT_USER_STAGE_SHOP,    MSG_CHAT_USER_STAGE_SINGLE_PLAY,
                                      MSG_CHAT_USER_STAGE_TUTORIAL};
    // Valid states are 0 to 6; for example, 3 gives the game-room text, and 7 or -1 give
    // "NoState".
    if (state < 0 || state >= static_cast<int>(std::size(kStates))) return "NoState";
    return GetMessageText(kStates[state]);
}

int StartWhisperTo(IMessageBoxHost& box, CClientSession& session, const char* nickname, CUiListBox* chatList) {
    // A null or empty nickname returns 1 without anything being sent.
    if (!nickname || !*nickname) return 1;
    // The nickname is cut at kNicknameMax bytes or at its first NUL, whichever comes first, before
    // it is passed to ProcessChatInput as a "/w" command.
    const std::string command = "/w " + std::string(nickname, strnlen(nickname, kNicknameMax));
    const ChatRecord* record = ProcessChatInput(box, nullptr, session, command, chatList);
    // Returns 0 only when the returned record's text is CHAT_SEND_ERROR; no record at all counts
    // as 1.
    return record && record->text.compare(0, 16, "CHAT_SEND_ERROR") == 0 ? 0 : 1;
}

// Returns 1 for codes 18, 19, 20, 22 and 28, and 0 for any other code.
int IsChatErrorClass(int code) { return code == 18 || code == 19 || code == 20 || code == 22 || code == 28 ? 1 : 0; }

int FindOwnRoomSlot(const CClientSession& session) {
    // An empty own nickname returns -1 at once, so it is never matched against empty slots.
    if (session.nickname.empty()) return -1;
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        if (session.room.MemberNickname(slot) == session.nickname) return slot;
    return -1;
}
