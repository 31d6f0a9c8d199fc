/*
 * Keeps the client's texts in a vector by message number and the information values in a map keyed
 * by the name hash. Loading reads the INI file or package range once, takes its [MESSAGE] section
 * and binds each key in number order, stopping at the first missing, empty or repeated one; a
 * count of the bound texts is the final check. Information lines are parsed apart and may merge
 * over earlier ones, and look-ups give empty texts instead of failing.
 */
#include "engine/core/MessageTable.h"

#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFileReader.h"
#include "platform/Ini.h"

CServiceSlot<CMessageTable> g_pMessageTable{"g_pMessageTable"};

namespace {

constexpr const char* kMessageSection = "MESSAGE";
// Information lines are read as 512-byte C strings: 511 bytes of text.
constexpr size_t kInfoLineLength = 511;

// The two characters backslash and n stand for a line break in a message.
std::string ExpandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\nb" written with a real backslash becomes a, line break, b; a backslash at the end or
        // before another letter is copied as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

CMessageTable::CMessageTable() {
}

CMessageTable::~CMessageTable() {
}

int CMessageTable::LoadMessages(const char* path) { return BindAll(path, 0, 0); }

int CMessageTable::LoadMessages(const char* path, uint32_t offset, uint32_t size) {
    // The INI reader takes size 0 as "to the end of the file", which for an
    // entry would be the rest of its package.
    if (size == 0) {
        m_messages.clear();
        m_path = path ? path : "";
        // The report names the first key, just as an empty whole file would fail in BindAll.
        ErrorReport().SetError(ERR_DATA, "not found message-%s", MessageKeyName(0));
        return 0;
    }
    return BindAll(path, offset, size);
}

int CMessageTable::BindAll(const char* path, uint32_t offset, uint32_t size) {
    m_messages.clear();
    m_path = path ? path : "";
    // Read and parsed once: 400 look-ups must neither open the package nor
    // go through its whole text 400 times.
    std::string file;
    // An unreadable file becomes an empty text, so its failure is reported as the first missing
    // key.
    if (!platform::ReadProfileText(m_path, offset, size, &file)) file.clear();
    const std::unordered_map<std::string, std::string> section =
        platform::GetProfileSectionFromText(file, kMessageSection);
    for (int i = 0; i < MESSAGE_COUNT; ++i) {
        if (!BindMessage(i, MessageKeyName(i), section)) {
            ErrorReport().SetError(ERR_DATA, "not found message-%s", MessageKeyName(i));
            return 0;
        }
    }
    return CountMessages();
}

int CMessageTable::BindMessage(int index, const char* key,
                               const std::unordered_map<std::string, std::string>& section) {
    size_t at = static_cast<size_t>(index);
    // Slots grow on demand, so an index past the current end is valid.
    if (at >= m_messages.size()) m_messages.resize(at + 1);
    if (!m_messages[at].empty()) return 0;  // a key bound twice is a broken table
    const auto found = section.find(platform::ProfileKeyOf(key));
    // An empty value counts as missing, since an empty slot is what marks an unbound text.
    if (found == section.end() || found->second.empty()) return 0;
    m_messages[at] = ExpandLineBreaks(found->second);
    return 1;
}

int CMessageTable::CountMessages() {
    int count = 0;
    for (size_t i = 0; i < m_messages.size(); ++i) {
        if (!m_messages[i].empty()) {
            ++count;
            continue;
        }
        // Reports each empty slot with its index and the text before it, to place the gap.
        ErrorReport().SetError(ERR_DATA, "%d - PrevMSG[%s]", static_cast<int>(i), i ? m_messages[i - 1].c_str() : "");
    }
    if (count != MESSAGE_COUNT) {
        // The report so far gets the summary line appended.
        ErrorReport().SetError(ERR_DATA, "%s\nCan't read all message.", ErrorReport().Text());
        return 0;
    }
    return 1;
}

// " LOGO COUNT = 3 " gives key "LOGOCOUNT" and value "3 "; "A=" and "=1" give no pair.
bool CMessageTable::ParseInfoLine(std::string_view line, std::string* key, std::string* value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string k;
    for (char c : line.substr(0, eq)) {
        if (c != ' ' && c != '\t') k += c;
    }
    std::string_view v = line.substr(eq + 1);
    size_t first = v.find_first_not_of(" \t");
    if (k.empty() || first == std::string_view::npos) return false;
    // Outputs are written only on success, and either pointer may be null.
    if (key) *key = std::move(k);
    if (value) value->assign(v.substr(first));
    return true;
}

int CMessageTable::LoadInfoFile(const char* fileName) {
    CTextFileReader reader;
    if (!reader.Open(fileName)) return 0;
    std::string line, key, value;
    while (reader.ReadLine(line, kInfoLineLength)) {
        // A line holding [END] anywhere ends the read, even if a pair stands before it.
        if (line.find("[END]") != std::string::npos) break;
        // Entries are never cleared here: a second file merges in, its keys replacing earlier
        // values.
        if (ParseInfoLine(line, &key, &value)) m_info[NameHash(key)] = value;
    }
    return 1;
}

const char* CMessageTable::GetMsg(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_messages.size()) return "";
    return m_messages[static_cast<size_t>(index)].c_str();
}

void CMessageTable::SetMsg(int index, std::string text) {
    if (index < 0) return;
    // Grows the table to reach index; any gap left behind stays empty.
    if (static_cast<size_t>(index) >= m_messages.size()) m_messages.resize(static_cast<size_t>(index) + 1);
    m_messages[static_cast<size_t>(index)] = std::move(text);
}

const char* CMessageTable::GetInfo(const char* key) const {
    auto it = m_info.find(NameHash(key));
    return it == m_info.end() ? "" : it->second.c_str();
}

// A tool or test without the game's texts (a format check) reads empty texts.
const char* GetMessageText(int index) { return g_pMessageTable.IsBound() ? g_pMessageTable->GetMsg(index) : ""; }

const char* FileNotFoundFormat() {
    const char* text = GetMessageText(MSG_ERROR_FILE_NOT_FOUND);
    // An empty message 7, whether or not a table is loaded, also falls back to the English format.
    return *text ? text : "not found file!!! (%s)";
}
