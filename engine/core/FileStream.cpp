/*
 * Reads and writes little-endian binary data through one set of calls, either on a platform file
 * or on a byte buffer in memory. OpenReadBuffered loads a file range into memory and then reads
 * from there, and OpenMemoryWrite collects written bytes in memory. Fail writes the error report
 * only for the first failure since the stream was opened. Every failure sets m_failed, so
 * Serialize can run a whole sequence of fields and check one flag at the end. A short read zeroes
 * the rest of the buffer, so callers that ignore a return value still get defined values.
 */
#include "engine/core/FileStream.h"

#include <cerrno>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"

namespace {
constexpr int kMsgStreamTooShort = 17;  // MSG_ERROR_STREAM_TOO_SHORT

// Why a file did not open: a FIFO or device named like a game file is named as such.
void ReportOpenFailure(const std::string& path) {
    // errno must be read straight after the failed Open, because any call in between could
    // overwrite it.
    if (errno == ENOTSUP) {
        ErrorReport().SetError(ERR_FILE_NOT_FOUND, "%s is not a regular file (a pipe, socket or device)",
                               FileNamePart(path));
        return;
    }
    ErrorReport().SetError(ERR_FILE_NOT_FOUND, GetMessageText(MSG_ERROR_FILE_NOT_FOUND), FileNamePart(path));
}
}

// A why of 0 means no system cause is known, so only the file is named; otherwise strerror adds
// the system's text for that errno value.
void ReportWriteFailure(const std::string& path, int why) {
    // The message table has no text for a file that cannot be written, and
    // its "cannot find" text would send the player looking for a file that
    // was never there: the file and the system's cause say it.
    if (why == 0)
        ErrorReport().SetError(ERR_FILE_NOT_FOUND, "%s cannot be saved.", FileNamePart(path));
    else
        ErrorReport().SetError(ERR_FILE_NOT_FOUND, "%s cannot be saved (%s).", FileNamePart(path), std::strerror(why));
}

CFileStream::~CFileStream() = default;

int CFileStream::OpenRead(const char* path) {
    Close();
    m_path = path ? path : "";
    m_failed = false;
    m_bytesDone = 0;
    if (!m_file.Open(m_path, platform::File::Mode::Read)) {
        ReportOpenFailure(m_path);
        return 0;
    }
    int64_t size = m_file.Size();
    // The size is clamped to 32 bits: a file over 4 GB reports 0xFFFFFFFF, and a failed Size
    // reports 0.
    m_fileSize = size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    m_mode = MODE_READ;
    return 1;
}

int CFileStream::OpenWrite(const char* path) {
    Close();
    m_path = path ? path : "";
    m_failed = false;
    m_bytesDone = 0;
    if (!m_file.Open(m_path, platform::File::Mode::Write)) {
        ReportOpenFailure(m_path);
        return 0;
    }
    m_mode = MODE_WRITE;
    return 1;
}

void CFileStream::OpenMemory(std::vector<uint8_t> bytes, std::string name) {
    Close();
    m_path = std::move(name);
    m_failed = false;
    m_bytesDone = 0;
    m_memory = std::move(bytes);
    m_memoryPos = 0;
    m_inMemory = true;
    m_fileSize = m_memory.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(m_memory.size());
    m_mode = MODE_READ;
}

void CFileStream::OpenMemoryWrite(std::string name) {
    OpenMemory({}, std::move(name));
    // OpenMemory leaves the stream in MODE_READ, so the mode is switched afterwards to let Write
    // append to the empty buffer.
    m_mode = MODE_WRITE;
}

int CFileStream::OpenReadBuffered(const char* path, uint32_t offset, uint32_t size) {
    if (!OpenRead(path)) return 0;
    // Comparing size against m_fileSize - offset, once offset is known to fit, keeps the sum from
    // wrapping. For example, offset 10 with size 0xFFFFFFFF on a 100-byte file is refused rather
    // than wrapping around to 9.
    if (offset > m_fileSize || (size != 0 && size > m_fileSize - offset)) {
        Fail("entry outside its file");
        Close();
        return 0;
    }
    // A size of 0 means everything from offset to the end: a 100-byte file read at offset 40 gives
    // 60 bytes.
    const uint32_t length = size != 0 ? size : m_fileSize - offset;
    std::vector<uint8_t> bytes(length);
    if (!Seek(offset) || !Read(bytes.data(), length)) {
        Close();
        return 0;
    }
    // name is a by-value parameter, so the path is copied before OpenMemory's Close runs, and the
    // memory stream keeps the file's path for its error texts.
    OpenMemory(std::move(bytes), m_path);
    return 1;
}

void CFileStream::Close() {
    m_file.Close();
    m_inMemory = false;
    m_memory.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for a large buffered file's memory to be
    // released on close.
    m_memory.shrink_to_fit();
    m_memoryPos = 0;
}

void CFileStream::Fail(const char* what) {
    // Only the first failure is reported, so a later read in the same sequence does not replace
    // the text of the read that actually broke.
    if (!m_failed) {
        const char* text = GetMessageText(kMsgStreamTooShort);
        // When the message table has no text, the caller's own short reason is used instead.
        if (*text)
            ErrorReport().SetError(ERR_DATA, text, FileNamePart(m_path));
        else
            ErrorReport().SetError(ERR_DATA, "%s : %s", what, FileNamePart(m_path));
    }
    m_failed = true;
}

bool CFileStream::Seek(uint32_t offset) {
    if (m_inMemory) {
        if (offset > m_memory.size()) {
            Fail("seek failed");
            return false;
        }
        m_memoryPos = offset;
        return true;
    }
    if (!m_file.Seek(offset, platform::File::Origin::Begin)) {
        Fail("seek failed");
        return false;
    }
    return true;
}

bool CFileStream::Skip(uint32_t bytes) {
    // Only reads are checked against Remaining, since a stream being written has no end to run
    // past.
    if (m_mode == MODE_READ && bytes > Remaining()) {
        Fail("stream too short");
        return false;
    }
    if (m_inMemory) {
        m_memoryPos += bytes;
        return true;
    }
    return m_file.Seek(bytes, platform::File::Origin::Current);
}

uint32_t CFileStream::Tell() const {
    if (m_inMemory) return m_memoryPos;
    int64_t t = m_file.Tell();
    return t < 0 ? 0 : static_cast<uint32_t>(t);
}

uint32_t CFileStream::Remaining() const {
    if (m_inMemory) return m_memoryPos >= m_memory.size() ? 0 : static_cast<uint32_t>(m_memory.size() - m_memoryPos);
    int64_t size = m_file.Size();
    int64_t pos = m_file.Tell();
    // A failed Size or Tell, or a position at or past the end, counts as nothing left.
    if (size < 0 || pos < 0 || pos >= size) return 0;
    int64_t left = size - pos;
    return left > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
}

bool CFileStream::Read(void* buffer, uint32_t size) {
    size_t done = 0;
    bool ok = true;
    if (m_inMemory) {
        // Copies whatever is left and lets the check below treat the rest as a short read. Asking
        // for 10 bytes with 4 left copies 4 and zeroes 6.
        done = size < Remaining() ? size : Remaining();
        if (done) std::memcpy(buffer, m_memory.data() + m_memoryPos, done);
        m_memoryPos += static_cast<uint32_t>(done);
    } else {
        ok = m_file.Read(buffer, size, &done);
    }
    // m_bytesDone holds the byte count of the last Read or Write, including a short one.
    m_bytesDone = static_cast<uint32_t>(done);
    if (!ok || done != size) {
        // Leave no stale bytes behind a short read.
        std::memset(static_cast<char*>(buffer) + done, 0, size - done);
        Fail("stream too short");
        return false;
    }
    return true;
}

bool CFileStream::Write(const void* data, uint32_t size) {
    if (m_inMemory) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_memory.insert(m_memory.end(), bytes, bytes + size);
        m_memoryPos = static_cast<uint32_t>(m_memory.size());
        m_bytesDone = size;
        return true;
    }
    size_t done = 0;
    bool ok = m_file.Write(data, size, &done);
    m_bytesDone = static_cast<uint32_t>(done);
    if (!ok || done != size) {
        // A write failure sets the flag and reports every time, without Fail's first-failure
        // check.
        m_failed = true;
        ErrorReport().SetError(ERR_DATA, GetMessageText(MSG_ERROR_FILE_NOT_READ), FileNamePart(m_path));
        return false;
    }
    return true;
}

bool CFileStream::ReadU8(uint8_t& v) { return Read(&v, 1); }

bool CFileStream::ReadU16(uint16_t& v) {
    uint8_t b[2];
    bool ok = Read(b, 2);
    // The value is built from bytes, so it is little-endian on any host. After a short read the
    // missing bytes are zero, so v still holds defined data.
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return ok;
}

bool CFileStream::ReadU32(uint32_t& v) {
    uint8_t b[4];
    bool ok = Read(b, 4);
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
        (static_cast<uint32_t>(b[3]) << 24);
    return ok;
}

bool CFileStream::ReadI32(int32_t& v) {
    uint32_t u = 0;
    bool ok = ReadU32(u);
    v = static_cast<int32_t>(u);
    return ok;
}

bool CFileStream::ReadFloat(float& v) {
    uint32_t u = 0;
    bool ok = ReadU32(u);
    // memcpy carries the four bytes over as the float's bit pattern without breaking aliasing
    // rules.
    std::memcpy(&v, &u, 4);
    return ok;
}

bool CFileStream::WriteU8(uint8_t v) { return Write(&v, 1); }

bool CFileStream::WriteU16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return Write(b, 2);
}

bool CFileStream::WriteU32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    return Write(b, 4);
}

bool CFileStream::WriteI32(int32_t v) { return WriteU32(static_cast<uint32_t>(v)); }

bool CFileStream::WriteFloat(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return WriteU32(u);
}

int CFileStream::WriteString(const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    // A null or empty text is stored as a length of 0 with no bytes. Any other text is stored with
    // its NUL counted, so "ab" writes 3 and then 'a', 'b', 0.
    if (n == 0) return WriteI32(0) ? 1 : 0;
    if (!WriteI32(static_cast<int32_t>(n + 1))) return 0;
    return Write(text, static_cast<uint32_t>(n + 1)) ? 1 : 0;
}

int CFileStream::ReadString(char* buffer, size_t capacity) {
    if (buffer && capacity) buffer[0] = '\0';
    int32_t n = 0;
    if (!ReadI32(n)) return 0;
    // A stored length of 0 or below returns 0 with the output left empty, and the stream is not
    // marked failed.
    if (n < 1) return 0;
    // The length must fit both the caller's buffer and the bytes still left, so a corrupt length
    // cannot start a huge read.
    if (!buffer || static_cast<size_t>(n) > capacity || static_cast<uint32_t>(n) > Remaining()) {
        Fail("string too long");
        return 0;
    }
    if (!Read(buffer, static_cast<uint32_t>(n))) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[n - 1] = '\0';  // a stored string without its NUL must not run on
    return 1;
}

int CFileStream::ReadString(std::string& out, size_t capacity) {
    out.clear();
    int32_t n = 0;
    if (!ReadI32(n)) return 0;
    if (n < 1) return 0;
    if (static_cast<size_t>(n) > capacity || static_cast<uint32_t>(n) > Remaining()) {
        Fail("string too long");
        return 0;
    }
    out.resize(static_cast<size_t>(n));
    if (!Read(out.data(), static_cast<uint32_t>(n))) {
        out.clear();
        return 0;
    }
    // Up to the stored NUL, and never the last byte: both overloads keep at
    // most n - 1 characters, as the char buffer must.
    out[static_cast<size_t>(n) - 1] = '\0';
    // Cuts at the first NUL, so "a\0b" stored with length 4 comes back as "a".
    out.resize(std::strlen(out.c_str()));
    return 1;
}

bool CFileStream::Serialize(std::string& v, size_t capacity) {
    if (m_mode == MODE_READ) {
        // ReadString's return is ignored because an empty stored string returns 0 without failing;
        // only m_failed tells a real failure.
        ReadString(v, capacity);
    } else {
        WriteString(v.c_str());
    }
    return !m_failed;
}
