/*
 * Loads a sound file into one master buffer and plays it through records that duplicate the
 * master, so several copies can sound at once. m_all owns every record and DropRecords returns
 * them to the manager's node pool. Records move between m_free, m_busy (oldest first) and held
 * handles in m_held. TakeRecord picks the record for each play, and StopAll, Pause, Resume and
 * SetVolume act on every busy and held record. Until Load succeeds, or after DropDevice, there is
 * no master and play calls get no record.
 */
#include "engine/sound/SoundEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/sound/SoundReader.h"
#include "engine/sound/ZEMSoundManager.h"

namespace {

// Each Read call decodes at most this many bytes.
constexpr uint32_t kLoadChunkBytes = 256 * 1024;

// A record counts as in use while it is playing or while Pause has stopped it. Only records that
// are neither get reused from m_busy.
bool IsActive(const CSoundBuffer* r) { return r->m_paused || (r->Status() & platform::AUDIO_STATUS_PLAYING); }

// Clearing the pause mark keeps Resume from restarting the record, and rewinding makes its next
// Play start from the beginning.
void Halt(CSoundBuffer* r) {
    r->m_paused = false;
    r->Rewind();
    r->Stop();
}

}  // namespace

CSoundEffect::CSoundEffect() : CSound(RES_SOUND_EFFECT) {}

CSoundEffect::~CSoundEffect() { UnloadEffect(); }

CSoundBuffer* CSoundEffect::NewRecord(const CSoundBuffer* master) {
    CSoundBuffer* r = g_pSoundManager->PopSoundNode();
    // A record whose buffer cannot be made goes straight back to the manager's pool and is never
    // added to m_all.
    if (!r->Create(master, m_desc, m_use3D)) {
        g_pSoundManager->PushSoundNode(r);
        return nullptr;
    }
    m_all.push_back(r);
    return r;
}

int CSoundEffect::Load(const char* path, int) {
    UnloadEffect();
    const char* name = ErrorName(path);
    std::unique_ptr<CSoundReader> reader = CSoundReader::ForName(name);
    if (!reader->Open(path, &m_format, Offset(), Size())) return 0;
    // The header's length is only a claim (an Ogg file's comes from its last
    // page): the bytes grow as they decode, up to what one sound buffer may hold.
    const uint32_t expected = std::min(reader->TotalBytes(), platform::kAudioMaxBufferBytes);
    std::vector<uint8_t> data;
    uint32_t got = 0;
    // With chunks of 256 KiB, an expected 600 KiB is read as 256, 256 and 88 KiB. A Read that
    // yields 0 bytes ends the loop early.
    while (got < expected && reader->RemainingBytes() > 0) {
        uint32_t chunk = std::min(expected - got, kLoadChunkBytes);
        data.resize(got + chunk);
        uint32_t n = 0;
        reader->Read(data.data() + got, chunk, &n);
        if (n == 0) break;
        got += n;
    }
    reader.reset();
    data.resize(got);  // a sound shorter than its header claims plays what it has

    // Only mono PCM gets a 3D buffer. Stereo or compressed formats get pan control instead, and
    // PlayAt refuses them.
    if (m_format.channels < 2 && m_format.formatTag == platform::kAudioFormatPcm) {
        m_desc.flags = platform::AUDIO_BUFFER_CTRL3D | platform::AUDIO_BUFFER_CTRLVOLUME;
        m_use3D = true;
    } else {
        m_desc.flags = platform::AUDIO_BUFFER_CTRLVOLUME | platform::AUDIO_BUFFER_CTRLPAN;
        m_use3D = false;
    }
    m_desc.bytes = got;
    m_desc.format = m_format;

    // The master holds the bytes; every other record shares them.
    m_master = NewRecord(nullptr);
    // A failed fill unloads the effect, which returns the master to the pool.
    if (!m_master || !m_master->Fill(data.data(), got)) {
        UnloadEffect();
        return 0;
    }
    m_free.push_back(m_master);
    // A second duplicate is made now, so two copies can play before any more records are created.
    CSoundBuffer* second = NewRecord(m_master);
    if (!second) {
        UnloadEffect();
        return 0;
    }
    m_free.push_back(second);
    // The effect registers with the manager only after both records exist; UnloadEffect
    // unregisters it.
    g_pSoundManager->AddSound(this);
    SetState(1);
    return 1;
}

void CSoundEffect::Unload() {
    UnloadEffect();
    CSound::Unload();
}

void CSoundEffect::UnloadEffect() {
    g_pSoundManager->RemoveSound(this);
    DropRecords();
}

// The effect stays registered here. With m_master null, TakeRecord returns null, so plays fail
// until the effect is loaded again.
void CSoundEffect::DropDevice() { DropRecords(); }

void CSoundEffect::DropRecords() {
    // A held handle can outlive its record, so its pointer is cleared and a later ReleaseHeld
    // ignores it.
    for (const auto& held : m_held) held->m_record = nullptr;
    m_held.clear();
    for (CSoundBuffer* r : m_all) g_pSoundManager->PushSoundNode(r);
    m_all.clear();
    m_free.clear();
    m_busy.clear();
    m_master = nullptr;
}

CSoundBuffer* CSoundEffect::TakeRecord(bool held) {
    CSoundBuffer* r = nullptr;
    if (!m_free.empty()) {
        r = m_free.front();
        m_free.pop_front();
    } else {
        auto idle = std::find_if(m_busy.begin(), m_busy.end(), [](CSoundBuffer* b) { return !IsActive(b); });
        if (idle != m_busy.end()) {
            r = *idle;
            m_busy.erase(idle);
        } else if (m_busy.size() < kMaxBusy || !m_master) {
            r = m_master ? NewRecord(m_master) : nullptr;
        } else {
            r = m_busy.front();  // the oldest copy starts over
            Halt(r);
            m_busy.pop_front();
        }
    }
    // Held records stay out of m_busy, so they are never reused for another play or halted to make
    // room. They are tracked only through m_held.
    if (r && !held) m_busy.push_back(r);
    return r;
}

int CSoundEffect::Play(bool loop) {
    CZEMSoundManager& manager = *g_pSoundManager;
    // When sound is off or the effect volume is 0, the call counts as success without taking a
    // record. The negated comparison also treats a NaN volume as silent.
    if (!manager.IsEnabled() || !(manager.EffectVolume() > 0.0f)) return 1;
    CSoundBuffer* r = TakeRecord(false);
    if (!r) return 0;
    r->SetVolume(manager.EffectLevel());
    m_loop = loop;
    return r->Play(loop);
}

int CSoundEffect::PlayAt(const float position[3], bool loop) {
    CZEMSoundManager& manager = *g_pSoundManager;
    if (!manager.IsEnabled() || !(manager.EffectVolume() > 0.0f)) return 1;
    if (!m_use3D) return 0;
    const float* ear = manager.Listener().position;
    float dx = position[0] - ear[0], dy = position[1] - ear[1], dz = position[2] - ear[2];
    // With the listener at the origin and the sound at (3,4,0), the distance is 5. With a hearing
    // distance of 5 the sound is skipped and 1 is returned, because the test is strict.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < manager.HearingDistance())) return 1;
    CSoundBuffer* r = TakeRecord(false);
    if (!r) return 0;
    r->SetVolume(manager.EffectLevel());
    m_loop = loop;
    r->SetPosition(position[0], position[1], position[2]);
    return r->Play(loop);
}

template <typename F>
void CSoundEffect::ForEachInUse(F f) {
    for (CSoundBuffer* r : m_busy) f(r);
    for (const auto& held : m_held) {
        if (held->m_record) f(held->m_record);
    }
}

void CSoundEffect::StopAll() { ForEachInUse(Halt); }

void CSoundEffect::Pause() {
    ForEachInUse([](CSoundBuffer* r) {
        if (r->Status() & platform::AUDIO_STATUS_PLAYING) {
            r->m_paused = true;
            r->Stop();
        }
    });
}

void CSoundEffect::Resume() {
    ForEachInUse([](CSoundBuffer* r) {
        if (IsActive(r)) r->Play(r->m_looping);
    });
}

void CSoundEffect::SetVolume(int32_t level) {
    ForEachInUse([level](CSoundBuffer* r) {
        if (IsActive(r)) r->SetVolume(level);
    });
}

std::shared_ptr<CHeldSound> CSoundEffect::TakeHeld() {
    CSoundBuffer* r = TakeRecord(true);
    if (!r) return nullptr;
    auto held = std::make_shared<CHeldSound>();
    held->m_record = r;
    m_held.push_back(held);
    return held;
}

void CSoundEffect::ReleaseHeld(const std::shared_ptr<CHeldSound>& held) {
    auto it = std::find(m_held.begin(), m_held.end(), held);
    // A handle that is not listed, or whose record was dropped with the device, is ignored.
    if (it == m_held.end() || !held->m_record) return;
    Halt(held->m_record);
    // The record goes to m_free rather than m_busy, so the next TakeRecord reuses it first.
    m_free.push_back(held->m_record);
    held->m_record = nullptr;
    m_held.erase(it);
}
