/*
 * Streams a sound file through a ring holding one second of audio. Load opens a reader for the
 * file's slice, sizes the ring and fills it; Play starts the ring looping and starts a feeder that
 * refills each chunk once the play cursor has left it. FeederStep is one pass of that feeder:
 * FeederThread repeats it, or the owner calls it when m_manualFeed is set. All stream state is
 * shared under m_lock, and Stop, Pause, Resume and FadeOut only change flags that the next pass
 * acts on. When the reader runs dry, the feeder waits for the cursor to pass the last written
 * byte, then ends the stream or, when looping, refills it from the start.
 */
#include "engine/sound/ZEMSound.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/sound/ZEMSoundManager.h"
#include "platform/Clock.h"

namespace {

constexpr uint32_t kStreamFlags = platform::AUDIO_BUFFER_GETCURRENTPOSITION2 | platform::AUDIO_BUFFER_CTRLVOLUME |
                                  platform::AUDIO_BUFFER_CTRLPAN | platform::AUDIO_BUFFER_CTRLFREQUENCY;
// Largest ring Load accepts. A format whose second of audio is bigger is refused before the buffer
// is made, which also keeps the size within the 32-bit fields it is copied into.
constexpr uint64_t kMaxRingBytes = 0x0FFFFFFF;

}  // namespace

CZEMSound::CZEMSound() : CSound(RES_STREAM_SOUND) {}

CZEMSound::~CZEMSound() { UnloadStream(); }

int CZEMSound::Load(const char* path, int) {
    // Any earlier stream is torn down first, so loading again replaces it.
    UnloadStream();
    m_name = ErrorName(path);
    m_reader = CSoundReader::ForName(m_name.c_str());
    if (!m_reader->Open(path, &m_format, Offset(), Size())) {
        m_reader.reset();
        return 0;
    }
    // Example: 22050 Hz with blockAlign 4 gives a ring of 88200 bytes in four chunks of 22050.
    // With blockAlign 1 the ring would be a single chunk, and that is refused as too short, as is
    // a sound shorter than the ring.
    uint64_t bufferSize = static_cast<uint64_t>(m_format.blockAlign) * m_format.samplesPerSec;
    uint32_t chunkSize = m_format.samplesPerSec;
    if (m_reader->TotalBytes() < bufferSize || bufferSize == chunkSize) {
        m_reader.reset();
        ErrorReport().SetError(ERR_FILE_NOT_FOUND, GetMessageText(MSG_ERROR_STREAM_TOO_SHORT), m_name);
        return 0;
    }
    m_desc.flags = kStreamFlags;
    m_desc.bytes = static_cast<uint32_t>(bufferSize);
    m_desc.format = m_format;
    if (bufferSize > kMaxRingBytes || !m_buffer.Create(nullptr, m_desc, false)) {
        // Only an oversize ring gets its own sound error here; both failures then chain the file
        // name onto the error report.
        if (bufferSize > kMaxRingBytes) ReportSoundError("ZEMSound", __LINE__, platform::AUDIO_ERR_BAD_FORMAT);
        ErrorReport().Chain("%s", m_name);
        m_reader.reset();
        return 0;
    }
    m_bufferSize = static_cast<uint32_t>(bufferSize);
    m_chunkSize = chunkSize;
    {
        // Prefill takes no lock itself, so every caller holds m_lock around it.
        std::lock_guard<std::mutex> lock(m_lock);
        Prefill();
    }
    // Registration comes last, so a failed load never enters the manager's list that group volume
    // changes walk.
    g_pSoundManager->AddSound(this);
    return 1;
}

void CZEMSound::Unload() {
    UnloadStream();
    CSound::Unload();
}

void CZEMSound::UnloadStream() {
    // StopFeeder runs before m_lock is taken here: it takes m_lock itself and joins the feeder
    // thread, whose passes take m_lock too.
    StopFeeder();
    g_pSoundManager->RemoveSound(this);
    std::lock_guard<std::mutex> lock(m_lock);
    m_reader.reset();
    m_buffer.Release();
    m_bufferSize = m_chunkSize = 0;
    m_prefilled = false;
    m_state = STATE_STOPPED;
}

void CZEMSound::WriteChunk(uint8_t* p, uint32_t bytes) {
    uint32_t got = 0;
    // got stays 0 without a reader, so the whole chunk then becomes silence; 8-bit samples are
    // unsigned, so their silence is 0x80.
    if (m_reader) m_reader->Read(p, bytes, &got);
    // Past the last byte of the sound the chunk is silence, not what the ring held a lap ago.
    if (got < bytes) std::memset(p + got, m_format.bitsPerSample == 8 ? 0x80 : 0, bytes - got);
}

// Stops the ring with its cursor at 0, rereads the sound from its start into the whole ring and
// resets the feeder's bookkeeping; callers hold m_lock.
void CZEMSound::Prefill() {
    m_buffer.m_paused = false;
    m_buffer.Rewind();
    m_buffer.Stop();
    m_buffer.Rewind();
    if (m_reader) m_reader->Reset();
    if (uint8_t* p = m_buffer.LockRegion(0, m_bufferSize)) {
        WriteChunk(p, m_bufferSize);
        m_buffer.UnlockRegion();
    }
    m_writeOffset = 0;
    m_wrapPending = false;
    m_lastPlayCursor = 0;
    // The whole ring holds fresh data, so the end-of-data check waits until the cursor wraps past
    // the ring's end.
    m_writtenSinceWrap = m_bufferSize;
    m_prefilled = true;
}

void CZEMSound::StopFeeder() {
    // Stop marks a playing stream for ending; the thread's next pass sees this and returns false,
    // which is what the join waits for.
    Stop();
    if (m_thread.joinable()) {
        m_thread.join();
    } else if (m_feederRunning) {
        FeederStep(platform::TimeGetTime());  // a driven feeder finishes its stop now
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_feederRunning = false;
    m_feedPaused = false;
}

// Returns 1 without sound while the manager is disabled, and 0 when no ring exists. Any running
// feeder is stopped first, so a second Play restarts the stream.
int CZEMSound::Play(bool loop) {
    if (!g_pSoundManager->IsEnabled()) return 1;
    if (!m_buffer.HasBuffer()) return 0;
    StopFeeder();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A sound played before starts again from its first byte.
        if (!m_prefilled) Prefill();
        // Cleared so that the next Play rereads from the start; only the first Play after Load
        // uses Load's prefill.
        m_prefilled = false;
        m_buffer.SetVolume(g_pSoundManager->StreamLevel());
        m_loop = loop;
        m_buffer.Play(true);
        m_lastTick = platform::TimeGetTime();
        m_state = STATE_PLAYING;
        m_fadeStep = 0;
        m_feedPaused = false;
        m_feederRunning = true;
    }
    // A manually fed stream gets no thread: its owner calls FeederStep.
    if (m_manualFeed) return 1;
    try {
        m_thread = std::thread(&CZEMSound::FeederThread, this);
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m_lock);
        // When the thread cannot start, the buffer is stopped and the stream marked stopped, so no
        // state is left claiming a feeder.
        EndFeed();
        m_feederRunning = false;
        ErrorReport().SetError(ERR_THREAD, GetMessageText(MSG_ERROR_CREATE_THREAD), m_name);
        return 0;
    }
    return 1;
}

void CZEMSound::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Only a playing stream moves to STATE_STOP_REQUESTED; the feeder ends it on its next
        // pass, and the notify cuts its wait short.
        if (m_state == STATE_PLAYING) m_state = STATE_STOP_REQUESTED;
        m_fadeStep = 0;
    }
    m_wake.notify_all();
}

void CZEMSound::Pause() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_feederRunning || m_state != STATE_PLAYING) return;
    // The ring is stopped only if it is really sounding. m_paused on the buffer lets Resume
    // restart it, and m_feedPaused puts the feeder to sleep.
    if (m_buffer.Status() & platform::AUDIO_STATUS_PLAYING) {
        m_buffer.m_paused = true;
        m_buffer.Stop();
        m_feedPaused = true;
    }
}

void CZEMSound::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_feederRunning) return;
        if ((m_buffer.Status() & platform::AUDIO_STATUS_PLAYING) || m_buffer.m_paused) {
            m_buffer.Play(m_buffer.m_looping);
            // Resetting m_lastTick keeps the time spent paused from counting toward the next
            // refill check.
            m_lastTick = platform::TimeGetTime();
            m_feedPaused = false;
        }
    }
    m_wake.notify_all();
}

void CZEMSound::SetVolume(int32_t level) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffer.SetVolume(level);
}

void CZEMSound::DropDevice() {
    // Called as the manager switches off: the feeder stops and the ring is released while the
    // device still exists, while the reader is kept.
    StopFeeder();
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffer.Release();
}

// A positive step lowers the volume by that much at each refill check, only while data remains to
// be read, until the quietest level ends the stream; Stop and Play reset it to 0.
void CZEMSound::FadeOut(int32_t step) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_fadeStep = step;
}

int32_t CZEMSound::StreamState() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

// Callers hold m_lock.
void CZEMSound::EndFeed() {
    m_buffer.m_paused = false;
    m_buffer.Rewind();
    m_buffer.Stop();
    m_state = STATE_STOPPED;
    m_fadeStep = 0;
}

// One feeder pass; it returns false once the stream has ended, which ends the thread's loop.
bool CZEMSound::FeederStep(uint32_t now) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_state == STATE_STOP_REQUESTED || m_state == STATE_STOPPED) {
        EndFeed();
        return false;
    }
    if (m_feedPaused) return true;

    if (!m_reader || m_reader->RemainingBytes() == 0) {
        // All data is in the ring: wait for the cursor to pass its end.
        uint32_t cursor = m_buffer.PlayCursor();
        // Data that reaches the ring's end is passed when the cursor wraps:
        // the cursor itself never gets as far as the ring's size.
        bool passed = m_writtenSinceWrap <= cursor || (m_writtenSinceWrap >= m_bufferSize && cursor < m_lastPlayCursor);
        // m_wrapPending is set when chunk 0 is rewritten and cleared when the cursor wraps. Until
        // then the cursor sits near the ring's end with old-lap data ahead of it, and comparing it
        // with m_writtenSinceWrap would end the stream too early.
        if (!m_wrapPending && passed) {
            if (!m_loop) {
                EndFeed();
                return false;
            }
            // Looping: the ring is refilled from the sound's start and restarted, and cursor 0
            // becomes the reference for wrap detection.
            Prefill();
            m_prefilled = false;
            m_buffer.Play(true);
            cursor = 0;
        }
        if (cursor < m_lastPlayCursor) m_wrapPending = false;
        m_lastPlayCursor = cursor;
        return true;
    }

    // Unsigned subtraction keeps this right when the millisecond clock wraps; refills happen at
    // most once per kCheckInterval.
    if (now - m_lastTick <= kCheckInterval) return true;
    m_lastTick = now;
    uint32_t cursor = m_buffer.PlayCursor();
    if (m_fadeStep > 0) {
        m_buffer.SetVolume(m_buffer.LastLevel() - m_fadeStep);
        if (m_buffer.LastLevel() <= CSoundBuffer::kQuietest) {
            EndFeed();
            return false;
        }
    }
    // The chunk at m_writeOffset is refilled only when the cursor is outside it. Example: ring
    // 88200, chunk 22050, m_writeOffset 22050: a cursor at 30000 waits, while one at 50000 or 1000
    // gets the chunk refilled and moves m_writeOffset to 44100.
    if (cursor < m_writeOffset || cursor > m_writeOffset + m_chunkSize) {
        if (uint8_t* p = m_buffer.LockRegion(m_writeOffset, m_chunkSize)) {
            WriteChunk(p, m_chunkSize);
            m_buffer.UnlockRegion();
        }
        // Rewriting from the ring's start begins a new lap: m_writtenSinceWrap counts from 0
        // again, and the wrap stays pending until the cursor goes round.
        if (m_writeOffset == 0) {
            m_writtenSinceWrap = 0;
            m_wrapPending = true;
        }
        m_writtenSinceWrap += m_chunkSize;
        m_writeOffset = (m_writeOffset + m_chunkSize) % m_bufferSize;
    }
    // A cursor smaller than the last one has wrapped to the ring's start.
    if (cursor < m_lastPlayCursor) m_wrapPending = false;
    m_lastPlayCursor = cursor;
    return true;
}

void CZEMSound::FeederThread() {
    // Each pass runs with m_lock released, and both waits release it, so Stop, Pause and Resume
    // can get in between passes.
    while (FeederStep(platform::TimeGetTime())) {
        std::unique_lock<std::mutex> lock(m_lock);
        // A paused feeder sleeps until it is resumed or stopped; a playing one
        // looks again after a millisecond, or at once when stopped.
        if (m_feedPaused) {
            m_wake.wait(lock, [this] { return !m_feedPaused || m_state != STATE_PLAYING; });
        } else {
            m_wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_state != STATE_PLAYING; });
        }
    }
}
