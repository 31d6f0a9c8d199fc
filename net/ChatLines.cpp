/*
 * Adds chat text to list controls and shows whisper answers. AddChatLine measures each character
 * with the list's font and starts a new piece once the width reaches the row's room. It keeps tags
 * zero-width and notes the colour tag open at each break, so the next piece can start with it.
 * Every piece goes through AddLine, which caps the list. HandleWhisperPacket reads a whisper
 * answer and shows it through the same path.
 */
#include "net/ChatLines.h"

#include <cstdio>

#include "engine/core/MessageTable.h"
#include "engine/text/ColorMarkup.h"
#include "net/ByteReader.h"
#include "net/ClientSession.h"
#include "platform/CodePage.h"
#include "ui/UiListBox.h"

namespace {

const UiColor kLineColour{1.0f, 1.0f, 1.0f, CUiListBox::kDefaultColourAlpha};
constexpr size_t kFormatBuffer = 255;
// Room the list's row keeps free beside the text.
constexpr float kWrapMargin = 10.0f;

void AddLine(CUiListBox* list, const std::string& line) {
    list->AddItem(line, kLineColour);
    // Counting after the add keeps at most 99 lines: at 99, adding makes 100, which removes the
    // oldest.
    if (list->ItemCount() >= kChatListCap) list->RemoveItem(0);
}

std::string ColourTag(uint32_t colour) {
    char tag[16];
    // The colour is masked to 24 bits; 0xff0000 gives the 11-byte tag "</C=ff0000>", which
    // IsColourTag accepts.
    std::snprintf(tag, sizeof(tag), "</C=%06x>", colour & 0xffffffu);
    return tag;
}

bool IsColourTag(std::string_view tag) {
    // Only the length, the prefix and the closing '>' are checked, not the hex digits.
    return tag.size() == 11 && tag.compare(0, 4, "</C=") == 0 && tag[10] == '>';
}

int32_t CharWidth(IUiFont* font, std::string_view ch) {
    // Without a font every width is 0, so nothing wraps.
    if (!font) return 0;
    int32_t width = 0, height = 0;
    font->Measure(ch, &width, &height);
    return width;
}

}  // namespace

void AddChatLine(CUiListBox* list, std::string_view text, uint32_t colour) {
    if (!list) return;
    text = text.substr(0, text.find('\0'));
    // The width the list gives a line's text is its row's, beside the scroll
    // bar: measured on the whole list, every piece of a wrapped line came out
    // wider than its row and was drawn cut with "...".
    const float room =
        static_cast<float>(static_cast<int32_t>(list->RowWidth() - CUiListBox::kTextRoom)) - kWrapMargin;
    IUiFont* font = list->Font();

    std::vector<std::string> pieces(1);
    std::string openTag;  // the line's own colour tag that is open at the break
    std::vector<std::string> carried(1);
    float width = 0.0f;
    size_t pos = 0;
    while (pos < text.size()) {
        // A tag runs to its '>' or to the text's end, costs no width and stays in the piece. Only
        // colour tags and "</>" change the open tag.
        if (text.compare(pos, 2, "</") == 0) {
            size_t end = text.find('>', pos + 2);
            end = end == std::string_view::npos ? text.size() : end + 1;
            const std::string_view tag = text.substr(pos, end - pos);
            if (IsColourTag(tag))
                openTag.assign(tag);
            else if (tag == "</>")
                openTag.clear();
            pieces.back().append(tag);
            pos = end;
            continue;
        }
        const size_t length = CharLengthAt(text, pos);
        // A zero length stops the loop and drops the rest of the text.
        if (length == 0) break;
        const std::string_view ch = text.substr(pos, length);
        pieces.back().append(ch);
        width += static_cast<float>(CharWidth(font, ch));
        pos += length;
        // The break comes after the character that reached the room, so a piece can pass it by one
        // character. No empty piece is made at the end.
        if (width >= room && pos < text.size()) {
            pieces.emplace_back();
            carried.push_back(openTag);
            width = 0.0f;
        }
    }

    if (pieces.size() == 1) {
        AddLine(list, colour ? ColourTag(colour) + pieces[0] : pieces[0]);
        return;
    }
    bool tagCarried = false;
    // Once a tag has been carried, later pieces without one get "</>" instead of the given colour.
    // With red, pieces a, b, c and green carried into b only, a starts red, b green and c "</>".
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string prefix;
        if (i > 0 && !carried[i].empty()) {
            prefix = carried[i];
            tagCarried = true;
        } else if (colour && !tagCarried) {
            prefix = ColourTag(colour);
        } else {
            prefix = "</>";
        }
        AddLine(list, prefix + pieces[i]);
    }
}

void AddPlainChatLine(CUiListBox* list, std::string_view text) {
    if (!list) return;
    AddLine(list, std::string(text.substr(0, text.find('\0'))));
}

void AddChatLineFormat(CUiListBox* list, std::string_view format, const FormatArg& value, uint32_t colour) {
    const FormatArg args[] = {value};
    const std::string line = FormatTextArgs(format, args);
    AddChatLine(list, platform::Cp949Cut(line, kFormatBuffer), colour);
}

int HandleWhisperPacket(const uint8_t* payload, size_t size, CUiListBox* list, CClientSession& session) {
    CByteReader reader(payload, size);
    const uint8_t result = reader.ReadU8();
    const uint8_t kind = reader.ReadU8();
    char nickname[kNicknameField];
    reader.ReadText(nickname, sizeof(nickname), kNicknameField);
    // A payload too short for the result, kind and nickname field returns 0.
    if (!reader.Ok()) return 0;
    // The text runs to its NUL or to the payload's end.
    const std::string_view rest(reinterpret_cast<const char*>(payload) + reader.Position(), reader.Remaining());
    const std::string_view text = rest.substr(0, rest.find('\0'));

    if (result != 1) {
        // Other failure kinds show nothing but still return 1.
        const int entry = kind == 0x26 ? MSG_CHAT_NOT_CONNECTED_NICK : kind == 0x27 ? MSG_CHAT_NOT_REPLY_STATE : -1;
        if (entry >= 0) AddChatLineFormat(list, GetMessageText(entry), nickname, chat_colour::kError);
        return 1;
    }
    // The echo of the user's own whisper shows as ">>nickname : text" and passes no sender to the
    // filter.
    const bool echo = kind == 'e';
    std::string shown;
    // When the filter refuses the text, the whisper is not shown but still counts as handled.
    if (!session.words.FilterChatWords(text, session.nickname, echo ? nullptr : nickname, shown)) return 1;
    const std::string line = FormatText(echo ? ">>%s : %s" : "%s : %s", nickname, shown);
    AddChatLine(list, platform::Cp949Cut(line, kFormatBuffer), chat_colour::kWhisper);
    if (!echo) session.chat.lastWhisperer = nickname;
    return 1;
}
