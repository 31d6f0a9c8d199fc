/*
 * A file attachment works in two steps. Set checks once that the file opens and records its path,
 * its bare name and the content type its extension gives. WritePart opens the file again, writes
 * the part's header, then streams the bytes through the encoder's stream.
 */
#include "patcher/mail/MimeAttachment.h"

#include <cstdint>

#include "patcher/mail/MailFormats.h"
#include "patcher/mail/MimeHeader.h"
#include "platform/File.h"

bool CMimeAttachment::Set(const std::string& path, int encoding) {
    // The path is cleared first, so a failed Set leaves a part that WritePart refuses.
    m_path.clear();
    if (!SetEncoding(encoding)) return false;
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    m_path = path;
    const size_t slash = path.find_last_of("/\\");
    // The name is what follows the last slash or backslash; a path with neither is its own name.
    m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    m_contentType = ContentTypeForFile(m_fileName);
    return true;
}

bool CMimeAttachment::WritePart(IMailWriter& out, const std::string& opening) const {
    if (m_path.empty()) return false;
    platform::File file;
    if (!file.Open(m_path, platform::File::Mode::Read)) return false;
    const std::string name = HeaderParameter(m_fileName);
    // A charset means something only to text; the name must be a parameter of its own.
    const bool isText = m_contentType.rfind("text/", 0) == 0;
    const std::string header = opening + "\r\nContent-Type: " + HeaderValue(m_contentType) +
                               (isText ? ";\r\n\tcharset=\"" + HeaderParameter(m_charset) + "\"" : std::string()) +
                               ";\r\n\tname=\"" + name + "\"\r\nContent-Transfer-Encoding: " + EncodingName(Encoding()) +
                               "\r\nContent-Disposition: attachment;\r\n\tfilename=\"" + name + "\"\r\n\r\n";
    if (!out.Write(header)) return false;
    // The stream comes from the encoder for the part's encoding. Each block's output is written at
    // once, and Finish emits whatever the stream still holds.
    std::unique_ptr<CStream> stream = MakeStream(name);
    uint8_t block[kReadBlock];
    std::string text;
    for (;;) {
        size_t got = 0;
        // A read error ends the part with false, part-way through the body.
        if (!file.Read(block, sizeof(block), &got)) return false;
        if (got == 0) break;
        text.clear();
        stream->Feed(block, got, text);
        if (!text.empty() && !out.Write(text)) return false;
    }
    text.clear();
    stream->Finish(text);
    return out.Write(text);
}
