/*
 * Wraps one platform audio buffer together with the play state the sound code tracks for it: loop
 * and pause flags, the last volume level set and the position. Create either makes a fresh buffer
 * from a description or duplicates another record's buffer. Fill copies bytes in through
 * LockRegion and UnlockRegion, and the play controls forward to the buffer. Device failures are
 * reported through ReportSoundError. Calls on a record without a buffer do nothing and return 0.
 */
#include "engine/sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/sound/ZEMSoundManager.h"

void ReportSoundError(const char* source, int line, long result) {
    ErrorReport().SetError(ERR_DEVICE_CALL, "File : %s\nLine : %d\n%s : %s", source, line,
                           platform::AudioResultName(result), platform::AudioResultDescription(result));
}

CSoundBuffer::~CSoundBuffer() = default;

int CSoundBuffer::Create(const CSoundBuffer* source, const platform::AudioBufferDesc& desc, bool use3D) {
    // The old buffer and play state are dropped first, so a failed Create leaves a record with no
    // buffer.
    m_buffer.reset();
    m_flags = desc.flags;
    m_looping = m_paused = false;
    m_lastLevel = 0;
    std::memset(m_position, 0, sizeof(m_position));
    platform::AudioDevice* device = g_pSoundManager->Device();
    if (!device) {
        ReportSoundError("ZEMSound", __LINE__, platform::AUDIO_ERR_NO_DEVICE);
        return 0;
    }
    long r;
    if (source) {
        // Duplicating a source that has no buffer is refused as an invalid parameter instead of
        // being dereferenced.
        r = source->m_buffer ? device->DuplicateBuffer(*source->m_buffer, &m_buffer)
                             : platform::AUDIO_ERR_INVALID_PARAM;
    } else {
        r = device->CreateBuffer(desc, &m_buffer);
    }
    // Distances are set only for 3D buffers and only after creation succeeded. If setting them
    // fails, the new buffer is discarded as well.
    if (r == platform::AUDIO_OK && use3D) r = m_buffer->SetDistances(g_pSoundManager->MinDistance(), g_pSoundManager->MaxDistance());
    if (r != platform::AUDIO_OK) {
        m_buffer.reset();
        ReportSoundError("ZEMSound", __LINE__, r);
        return 0;
    }
    return 1;
}

int CSoundBuffer::Fill(const uint8_t* data, uint32_t size) {
    uint8_t* p = LockRegion(0, size);
    if (!p) return 0;
    // With null data or size 0, the region is still locked and unlocked, but nothing is copied.
    if (data && size) std::memcpy(p, data, size);
    return UnlockRegion();
}

uint8_t* CSoundBuffer::LockRegion(uint32_t offset, uint32_t size) {
    uint8_t* p = m_buffer ? m_buffer->Lock(offset, size) : nullptr;
    if (!p) ReportSoundError("ZEMSound", __LINE__, platform::AUDIO_ERR_INVALID_PARAM);
    return p;
}

int CSoundBuffer::UnlockRegion() {
    long r = m_buffer ? m_buffer->Unlock() : platform::AUDIO_ERR_INVALID_CALL;
    if (r != platform::AUDIO_OK) {
        ReportSoundError("ZEMSound", __LINE__, r);
        return 0;
    }
    return 1;
}

int CSoundBuffer::SetPosition(float x, float y, float z) {
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    // The position is stored even when there is no buffer. The result is 1 only when the buffer
    // accepted it.
    return m_buffer && m_buffer->SetPosition(x, y, z) == platform::AUDIO_OK;
}

int CSoundBuffer::Play(bool loop) {
    m_paused = false;
    m_looping = loop;
    return m_buffer && m_buffer->Play(loop) == platform::AUDIO_OK;
}

int CSoundBuffer::Stop() { return m_buffer && m_buffer->Stop() == platform::AUDIO_OK; }

int CSoundBuffer::Rewind() { return m_buffer && m_buffer->SetCurrentPosition(0) == platform::AUDIO_OK; }

int CSoundBuffer::SetVolume(int32_t level) {
    // m_lastLevel starts at 0, so SetVolume(0) on a freshly created record returns 0 without
    // calling the device. The level is clamped to [kQuietest, 0], and kQuietest itself is sent as
    // the device's minimum volume.
    if (!m_buffer || !(m_flags & platform::AUDIO_BUFFER_CTRLVOLUME) || level == m_lastLevel) return 0;
    level = std::clamp(level, kQuietest, 0);
    m_lastLevel = level;
    return m_buffer->SetVolume(level == kQuietest ? platform::kAudioVolumeMin : level) == platform::AUDIO_OK;
}

uint32_t CSoundBuffer::Status() const {
    uint32_t s = 0;
    // Without a buffer the status is 0, which reads as not playing.
    if (m_buffer) m_buffer->GetStatus(&s);
    return s;
}

uint32_t CSoundBuffer::PlayCursor() const {
    uint32_t c = 0;
    if (m_buffer) m_buffer->GetCurrentPosition(&c);
    return c;
}

void CSoundBuffer::Release() {
    // Only the buffer and the play state are cleared; m_flags and m_position keep their values.
    m_buffer.reset();
    m_looping = m_paused = false;
    m_lastLevel = 0;
}
