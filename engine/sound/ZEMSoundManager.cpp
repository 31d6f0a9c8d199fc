/*
 * Owns the audio device and the 3D listener, keeps the list of loaded sounds so that a group
 * volume change reaches them, and hands out play records from a pooled free list. Setup runs
 * CreateSoundDevice or CreateLoopbackDevice, then InitSoundDevice, which enables sound; SwitchOff
 * undoes it in the order sounds, pool, device. The sound list and the pool each have their own
 * mutex, while the volumes, listener and distances are plain fields.
 */
#include "engine/sound/ZEMSoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/resource/ResourceManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSound.h"

CServiceSlot<CZEMSoundManager> g_pSoundManager{"g_pSoundManager"};

CZEMSoundManager::CZEMSoundManager() {
}

CZEMSoundManager::~CZEMSoundManager() {
    SwitchOff();
}

int CZEMSoundManager::CreateSoundDevice(const char* deviceName) {
    long r = m_device.Open(deviceName);
    // Any failure code from the device is reported under this file's tag and gives 0.
    if (r != platform::AUDIO_OK) {
        ReportSoundError("ZEMSoundManager", __LINE__, r);
        return 0;
    }
    return 1;
}

int CZEMSoundManager::CreateLoopbackDevice(uint32_t rate) {
    long r = m_device.OpenLoopback(rate);
    if (r != platform::AUDIO_OK) {
        ReportSoundError("ZEMSoundManager", __LINE__, r);
        return 0;
    }
    return 1;
}

int CZEMSoundManager::InitSoundDevice(bool use3D, uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    if (!m_device.IsOpen()) return 0;
    // The first block is made only once, so calling this again adds none.
    if (PoolBlockCount() == 0) GrowSoundPool();
    long r = m_device.SetOutputFormat(channels, samplesPerSec, bitsPerSample);
    if (r != platform::AUDIO_OK) {
        ReportSoundError("ZEMSoundManager", __LINE__, r);
        return 0;
    }
    // Without use3D no listener is taken, and Commit then does nothing.
    if (use3D) {
        m_listener = m_device.Listener();
        // One unit of the game's space is a tenth of a metre.
        m_listener.distanceFactor = 0.1f;
        m_hasListener = true;
    }
    // Set last, so a failed format leaves sound disabled: Play then returns without sound, and the
    // resource check answers false.
    m_enabled = true;
    return 1;
}

void CZEMSoundManager::RegisterResources(CResourceManager& resources) {
    resources.SetFactory(RES_SOUND_EFFECT, [](CUiWindow*) -> CResource* { return new CSoundEffect(); });
    resources.SetFactory(RES_STREAM_SOUND, [](CUiWindow*) -> CResource* { return new CZEMSound(); });
    // The check reads m_enabled each time it is called, so it follows later InitSoundDevice and
    // SwitchOff calls; it holds this, so the manager must outlive that use.
    resources.SetSoundDeviceCheck([this] { return m_enabled; });
}

void CZEMSoundManager::SwitchOff() {
    std::vector<CSound*> sounds;
    {
        std::lock_guard<std::mutex> lock(m_soundsLock);
        // The list is taken out whole under the lock, so m_sounds is empty from here on and the
        // drops run without holding m_soundsLock.
        sounds.swap(m_sounds);
    }
    // Sounds still loaded give their buffers and records back while the pool
    // and the device exist; otherwise their feeders and records would reach
    // into freed memory.
    for (CSound* s : sounds) s->DropDevice();
    m_hasListener = false;
    m_enabled = false;
    // The pool goes after the sounds have dropped their buffers and before the device closes.
    FreeSoundPool();
    m_device.Close();
}

int32_t CZEMSoundManager::VolumeLevel(float volume) {
    // Exactly 1 is full level, with no rounding.
    if (volume == 1.0f) return 0;
    // NaN counts as silence; it has no level.
    if (volume == 0.0f || std::isnan(volume)) return CSoundBuffer::kQuietest;
    // The sine rises steeply near 0 and flattens near 1. Example: 0.5 gives sin(0.78535) ≈
    // 0.70707, and trunc(3535.3) = 3535, so the level is kQuietest + 3535.
    double s = std::sin(static_cast<double>(volume) * 1.5707);
    return CSoundBuffer::kQuietest + static_cast<int32_t>(std::trunc(5000.0 * s));
}

void CZEMSoundManager::SetStreamVolume(float volume) {
    m_streamVolume = volume;
    // Both the float and its level are kept; a stream reads the level through StreamLevel when it
    // starts playing.
    m_streamLevel = VolumeLevel(volume);
    SendLevel(RES_STREAM_SOUND, m_streamLevel);
}

void CZEMSoundManager::SetEffectVolume(float volume) {
    m_effectVolume = volume;
    m_effectLevel = VolumeLevel(volume);
    SendLevel(RES_SOUND_EFFECT, m_effectLevel);
}

void CZEMSoundManager::SendLevel(int32_t type, int32_t level) {
    // The list's lock is held across each SetVolume, so a sound's SetVolume must not add or remove
    // sounds.
    std::lock_guard<std::mutex> lock(m_soundsLock);
    for (CSound* s : m_sounds) {
        if (s->Type() == type) s->SetVolume(level);
    }
}

void CZEMSoundManager::AddSound(CSound* sound) {
    // Null is ignored. A sound added twice is listed twice, and RemoveSound takes out every copy.
    if (!sound) return;
    std::lock_guard<std::mutex> lock(m_soundsLock);
    m_sounds.push_back(sound);
}

void CZEMSoundManager::RemoveSound(CSound* sound) {
    std::lock_guard<std::mutex> lock(m_soundsLock);
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
}

size_t CZEMSoundManager::SoundCount() const {
    std::lock_guard<std::mutex> lock(m_soundsLock);
    return m_sounds.size();
}

void CZEMSoundManager::SetListener(const float eye[3], const float target[3], const float up[3]) {
    // front becomes the unit vector from eye to target, and up is stored as given. Example: eye
    // (0,10,-10) and target (0,0,0) give front (0,-0.7071,0.7071) and position (0,0,0).
    float front[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float length = std::sqrt(front[0] * front[0] + front[1] * front[1] + front[2] * front[2]);
    for (int i = 0; i < 3; ++i) {
        m_listener.position[i] = target[i];
        if (length > 0.0f) m_listener.front[i] = front[i] / length;  // a camera on its target keeps its heading
        m_listener.top[i] = up[i];
    }
}

int CZEMSoundManager::Commit() {
    // While disabled or without a listener, this returns 0 and the device is not touched.
    if (!m_enabled || !m_hasListener) return 0;
    long r = m_device.SetListener(m_listener);
    if (r != platform::AUDIO_OK) {
        ReportSoundError("ZEMSoundManager", __LINE__, r);
        return 0;
    }
    return 1;
}

void CZEMSoundManager::SetDistances(float minDistance, float maxDistance, float hearingDistance) {
    m_minDistance = minDistance;
    m_maxDistance = maxDistance;
    m_hearingDistance = hearingDistance;
}

int CZEMSoundManager::GrowSoundPool() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    GrowLocked();
    return 1;
}

void CZEMSoundManager::GrowLocked() {
    // Records are never freed singly; the block stays in m_blocks until FreeSoundPool.
    auto block = std::make_unique<CSoundBuffer[]>(kPoolBlockSize);
    for (size_t i = 0; i < kPoolBlockSize; ++i) PushLocked(&block[i]);
    m_blocks.push_back(std::move(block));
}

CSoundBuffer* CZEMSoundManager::PopSoundNode() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    // An empty free list grows by a whole block, so this never returns null; the record leaves the
    // list unlinked.
    if (!m_freeHead) GrowLocked();
    CSoundBuffer* r = m_freeHead;
    m_freeHead = r->m_next;
    if (!m_freeHead) m_freeTail = nullptr;
    r->m_next = nullptr;
    return r;
}

void CZEMSoundManager::PushSoundNode(CSoundBuffer* record) {
    if (!record) return;
    // The record is released before the pool lock is taken, so Release runs unlocked.
    record->Release();
    std::lock_guard<std::mutex> lock(m_poolLock);
    PushLocked(record);
}

void CZEMSoundManager::PushLocked(CSoundBuffer* record) {
    // Returned records go to the tail and records are taken from the head, so the longest-free
    // record is handed out first.
    record->m_next = nullptr;
    if (m_freeTail) {
        m_freeTail->m_next = record;
    } else {
        m_freeHead = record;
    }
    m_freeTail = record;
}

void CZEMSoundManager::FreeSoundPool() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    // Freeing the blocks frees every record, handed out or not, so pointers from PopSoundNode are
    // invalid afterwards.
    m_blocks.clear();
    m_freeHead = m_freeTail = nullptr;
}

size_t CZEMSoundManager::PoolBlockCount() const {
    std::lock_guard<std::mutex> lock(m_poolLock);
    return m_blocks.size();
}
