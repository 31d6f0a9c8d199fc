/*
 * Handles the room messages shared by the room screens. Each case updates the room record in the
 * session first, then tells the optional IRoomPacketScreen, and nickname notices go to the chat
 * list. RoomInfo compares the new record with a copy of the old one to announce newcomers.
 * SlotRemoved and PlayerOut share the screen's skipNextLeave flag, so a removal that already
 * showed a line is not followed by a leave line. Map and guardian-time answers change the record
 * only on success.
 */
#include "net/SharedRoomPackets.h"

#include <cstring>

#include "engine/core/MessageTable.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetErrors.h"
#include "net/NetPacket.h"
#include "ui/Screen.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"

namespace {

constexpr uint32_t kWhite = 0xffffff;
// The slot-state table is the twelve slots' 5-byte entries, back to back, in the order of the
// record.
constexpr size_t kSlotTableBytes = kPlayerSlots * RoomRecord::kSlotBytes;

void NicknameLine(CUiListBox* chatList, int entry, std::string_view nickname) {
    AddChatLineFormat(chatList, GetMessageText(entry), FormatArg(std::string(nickname)), kWhite);
}

bool WasMember(const RoomRecord& previous, std::string_view nickname) {
    // Any of the twelve old nicknames counts, whatever slot it was in.
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        if (previous.MemberNickname(slot) == nickname) return true;
    return false;
}

// The slot named by a u16 at the payload's start, or -1 when cut or out of the room.
int SlotOf(const NetPacket& packet) {
    CByteReader in = packet.Reader();
    const uint16_t slot = in.ReadU16();
    // When the reader fails or the slot is 12 or more, the result is -1 and the callers do
    // nothing.
    return in.Ok() && slot < kPlayerSlots ? slot : -1;
}

void RoomInfo(CClientSession& session, const NetPacket& packet, CUiListBox* chatList, IRoomPacketScreen* room) {
    // The copy is taken before Assign overwrites the session's record; the comparison below needs
    // the old one.
    const RoomRecord previous = session.room;
    // A cut payload changes nothing and calls no callback.
    if (!session.room.Assign(packet.payload.data(), packet.length)) return;
    if (room) room->OnRoomRecord();
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        // Only slots that were not occupied before and are now are looked at: slot 3 open before
        // and occupied now is one.
        if (session.room.SlotState(slot) != RoomRecord::kOccupied || previous.SlotState(slot) == RoomRecord::kOccupied)
            continue;
        const std::string_view nickname = session.room.MemberNickname(slot);
        // A nickname already in the old record, for example a member who moved slot, gives no
        // enter line.
        if (!WasMember(previous, nickname)) NicknameLine(chatList, MSG_WAITROOM_ENTER_PLAYER, nickname);
    }
}

void SlotRemoved(CClientSession& session, const NetPacket& packet, CUiListBox* chatList, IRoomPacketScreen* room) {
    const int slot = SlotOf(packet);
    if (slot < 0) return;
    // The own removal shows no chat line; it only marks the session to go back to the lobby.
    if (slot == FindOwnRoomSlot(session)) {
        session.leaveToLobby = true;
        if (room) room->OnOwnSlotRemoved();
        return;
    }
    // The flag is set before the line, so the leave notice that follows is silent. Without a room
    // screen no flag is set, and the leave line shows as well.
    if (room) room->skipNextLeave = true;
    NicknameLine(chatList, MSG_WAITROOM_EXIT_PLAYER, session.room.MemberNickname(slot));
}

void PlayerOut(const CClientSession& session, const NetPacket& packet, CUiListBox* chatList, IRoomPacketScreen* room) {
    // The flag is used up by the next leave notice, whatever slot it names.
    if (room && room->skipNextLeave) {
        room->skipNextLeave = false;
        return;
    }
    const int slot = SlotOf(packet);
    if (slot >= 0) NicknameLine(chatList, MSG_WAITROOM_LEAVE_PLAYER, session.room.MemberNickname(slot));
}

void ChangeResult(CUiManager& ui, CClientSession& session, const NetPacket& packet, IRoomPacketScreen* room) {
    // The cursor is set before any check, so it changes even for a cut packet.
    ui.SetCursor(0);
    CByteReader in = packet.Reader();
    const uint8_t ok = in.ReadU8();
    const uint8_t code = in.ReadU8();
    const uint16_t value = in.ReadU16();
    // Only a payload shorter than 2 bytes is dropped here. With 2 or 3 bytes, ok and code are read
    // before the u16 fails, so a refusal can still be reported.
    if (!in.Ok() && packet.length < 2) return;
    if (ok != 1) {
        ReportServerResult(code);
        return;
    }
    // Applying a success needs the value too, so all 4 bytes must have been read.
    if (!in.Ok()) return;
    // The packet id alone decides which field the value goes to.
    if (packet.id == PK_ROOM_MAP_CHANGE_RESULT) {
        session.room.SetMapId(value);
        if (room) room->OnMapChanged();
    } else {
        session.room.SetGuardianChoice(value);
        if (room) room->OnGuardianChanged();
    }
}

}  // namespace

int HandleSharedRoomPackets(CScreen& screen, CClientSession& session, const NetPacket& packet, CUiListBox* chatList,
                            IRoomPacketScreen* room) {
    switch (packet.id) {
        case PK_ROOM_INFO:
            RoomInfo(session, packet, chatList, room);
            return 0;
        case PK_ROOM_SLOT_STATES:
            // A shorter table is ignored, yet the packet still counts as handled.
            if (packet.length >= kSlotTableBytes) {
                std::memcpy(session.room.Slot(0), packet.payload.data(), kSlotTableBytes);
                if (room) room->OnSlotStates();
            }
            return 0;
        case PK_ROOM_SLOT_REMOVED:
            SlotRemoved(session, packet, chatList, room);
            return 0;
        case PK_PLAYER_OUT:
            PlayerOut(session, packet, chatList, room);
            return 0;
        case PK_ROOM_MAP_CHANGE_RESULT:
        case PK_ROOM_TIME_CHANGE_RESULT:
            ChangeResult(screen.Host().Ui(), session, packet, room);
            return 0;
        default:
            // Any other id is left for the caller's common handler.
            return 1;
    }
}
