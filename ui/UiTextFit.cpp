/*
 * Measures and cuts texts in the two-byte character scheme of TextCharacterBytes, so each cut
 * falls on a character start. FitTextToWidth cuts the end and appends "...", TailThatFits drops
 * characters from the start, and CutTextToBytes bounds the byte length. WrapText breaks text at
 * spaces and newlines into lines no wider than the width, and splits a word only when it is too
 * wide for a line of its own.
 */
#include "ui/UiTextFit.h"

#include <cstdint>
#include <vector>

#include "ui/UiFont.h"

size_t TextCharacterBytes(const std::string& text, size_t at) {
    const bool lead = (static_cast<uint8_t>(text[at]) & 0x80) != 0;
    // A high-bit byte that is the last byte counts as a single byte, so no read runs past the end.
    return lead && at + 1 < text.size() ? 2 : 1;
}

std::string FitTextToWidth(const IUiFont& font, const std::string& text, float room) {
    float width = 0.0f;
    bool inMarkup = false;
    for (size_t at = 0; at < text.size();) {
        const size_t bytes = TextCharacterBytes(text, at);
        // The '<' and '>' themselves count as mark-up and take no width.
        if (text[at] == '<') inMarkup = true;
        if (!inMarkup) {
            int32_t w = 0, h = 0;
            font.Measure(std::string_view(text).substr(at, bytes), &w, &h);
            width += static_cast<float>(w);
            // With character widths 10, 10, 10 and room 25, the third character brings the total
            // to 30, so the first two characters plus "..." are returned. A text that fits comes
            // back unchanged, without dots.
            if (width > room) return text.substr(0, at) + "...";
        }
        if (text[at] == '>') inMarkup = false;
        at += bytes;
    }
    return text;
}

std::string TailThatFits(const IUiFont& font, const std::string& text, float room) {
    // The characters' starts are found from the text's start: a trail byte of
    // a double-byte character may look like a lead byte.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); at += TextCharacterBytes(text, at)) starts.push_back(at);
    // Starts are tried from the first, so the longest tail that fits wins. An empty text, or one
    // whose last character alone is too wide, gives an empty string.
    for (size_t start : starts) {
        const std::string_view tail = std::string_view(text).substr(start);
        int32_t w = 0, h = 0;
        font.Measure(tail, &w, &h);
        if (static_cast<float>(w) <= room) return std::string(tail);
    }
    return std::string();
}

std::string CutTextToBytes(const std::string& text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t bytes = TextCharacterBytes(text, end);
        // A double-byte character that would end past maxBytes is left out whole: maxBytes 3 on
        // two two-byte characters keeps 2 bytes.
        if (end + bytes > maxBytes) break;
        end += bytes;
    }
    return text.substr(0, end);
}

std::vector<std::string> IUiFont::WrapText(std::string_view view, int32_t widthPx) const {
    const std::string text(view);
    std::vector<std::string> lines;
    std::string line;
    auto widthOf = [this](const std::string& s) {
        int32_t w = 0, h = 0;
        Measure(s, &w, &h);
        return w;
    };
    size_t at = 0;
    while (at < text.size()) {
        // Every newline closes the current line even when it is empty, so blank lines are kept.
        if (text[at] == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            ++at;
            continue;
        }
        if (text[at] == ' ') {
            // A space is kept only after some text and only while the line with it still fits.
            // Leading spaces and spaces that would overflow are dropped.
            if (!line.empty() && widthOf(line + ' ') <= widthPx) line += ' ';
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') end += TextCharacterBytes(text, end);
        const std::string word = text.substr(at, end - at);
        // The whole word is measured together with the current line, trailing space included.
        if (widthOf(line + word) <= widthPx) {
            line += word;
            at = end;
            continue;
        }
        if (!line.empty()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
            if (widthOf(word) <= widthPx) continue;
        }
        // A word wider than a line: as many whole characters as fit, at least one.
        size_t cut = at;
        while (cut < end) {
            const size_t bytes = TextCharacterBytes(text, cut);
            // The first character is always taken, so even a character wider than the line makes
            // progress. With width 20 and 8-pixel characters, a long word is split two characters
            // per line, because three would measure 24.
            if (cut > at && widthOf(text.substr(at, cut + bytes - at)) > widthPx) break;
            cut += bytes;
        }
        lines.push_back(text.substr(at, cut - at));
        at = cut;
    }
    // A text ending in a newline gets no extra empty line, and an empty text gives one empty line.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}
