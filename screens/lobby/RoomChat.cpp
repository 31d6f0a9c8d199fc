/*
 * Turns a typed line into a local display or a record to send, and shows received room chat lines
 * coloured by sender. Both paths run text through the session's word filter.
 */
#include "screens/lobby/RoomChat.h"

#include <string>

#include "engine/core/TextFormat.h"
#include "net/ChatCommand.h"
#include "net/ChatInputProcess.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/RoomSenders.h"
#include "ui/UiEditBox.h"

namespace room_chat {

namespace {
constexpr uint32_t kWhite = 0xffffff;
}

int TakeTypedLine(IMessageBoxHost& box, CUiEditBox* edit, CUiStatic* modeLabel, CUiListBox* list,
                  CClientSession& session, bool local, const ChatRecord** record, LocalLine look) {
    const std::string typed = edit->GetText();
    // The edit is emptied before any check, so a blank or refused line also clears it; only a
    // dropped local line can be put back below.
    edit->SetText("");
    if (!IsNonBlankText(typed)) return TYPED_NOTHING;
    const ChatRecord* taken = ProcessChatInput(box, modeLabel, session, typed, list);
    if (!taken) return TYPED_NOTHING;
    // The chat layer marks a failed send by text that begins with "CHAT_SEND_ERROR"; the
    // 15-character compare matches only that prefix.
    if (taken->text.compare(0, 15, "CHAT_SEND_ERROR") == 0) return TYPED_ERROR;
    if (local) {
        std::string shown;
        // When the filter drops the line, a local room either loses it or puts the typed text
        // back, per look.keepDropped; it reports TYPED_SHOWN in both cases.
        if (session.words.FilterChatWords(taken->text, session.nickname, nullptr, shown))
            AddChatLine(list, FormatText("%s : %s", session.nickname, shown), look.colour);
        else if (look.keepDropped)
            edit->SetText(typed.c_str());
        return TYPED_SHOWN;
    }
    // record may be null when the caller needs only the result.
    if (record) *record = taken;
    return TYPED_SEND;
}

void ShowReceivedLine(const NetPacket& packet, CUiListBox* list, const CClientSession& session, int ownSide) {
    RoomChatLine line;
    if (!ReadRoomChatLine(packet, &line) || IsBlockedSender(session, line.nickname.c_str())) return;
    std::string shown;
    if (!session.words.FilterChatWords(line.text, session.nickname, line.nickname.c_str(), shown)) return;
    // A '[' in the sender's name picks the operator colour before the side check, so an operator
    // on the own side still shows as an operator.
    const uint32_t colour = line.nickname.find('[') != std::string::npos ? chat_colour::kOperator
                            : ownSide >= 0 && line.audience == ownSide   ? chat_colour::kTeam
                                                                         : kWhite;
    AddChatLine(list, FormatText("%s : %s", line.nickname, shown), colour);
}

}  // namespace room_chat
