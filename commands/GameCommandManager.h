// The one owner of every command record of a match: a pool per record type,
// the local queue of records waiting to run, the five outgoing frames of a
// networked match, the unpacking of frames the server relays, and the
// recording of executed records for replays (a replay read back fills the
// recording too; the match's playback link steps through it).
//
// Online, a record a client makes with its send flag set goes only into the
// outgoing frames; it runs when the server sends the frame back to every
// player, the sender included, so every client runs the same records in the
// same order. Offline, records go straight into the queue.
//
// The main thread alone uses the manager. The replay writer and
// ClearRecording also run on the loader thread, but only while the screen that
// started that job waits for it, so nothing here takes a lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/CommandFrame.h"
#include "commands/CommandQueue.h"
#include "commands/CommandRecords.h"
#include "commands/PlayerSlots.h"
#include "commands/RecordViews.h"
#include "commands/Replay.h"
#include "engine/core/BlockPool.h"
#include "platform/Math.h"

class CGameCommandManager {
public:
    static constexpr int kFrames = 5;
    static constexpr size_t kRecordingReserve = 3000;
    // Every pool block has room for at least this many record bytes.
    static constexpr size_t kMinBlockBytes = 24;

    CGameCommandManager();
    virtual ~CGameCommandManager();
    CGameCommandManager(const CGameCommandManager&) = delete;
    CGameCommandManager& operator=(const CGameCommandManager&) = delete;

    // A zeroed record of the type from its pool, type and size stamped; null
    // for a type above 33. It is not queued: the caller queues or frees it.
    CGameCommand* CreateCommand(uint32_t type) {
        if (type >= kGameCommandTypes) return nullptr;
        uint8_t* bytes = static_cast<uint8_t*>(m_pools[type].Take());
        if (!bytes) return nullptr;
        const uint8_t size = kGameCommandTable[type].size;
        // Zeroing a constant span compiles to a few stores; only the two
        // largest types need more (a variable memset costs more than the pool).
        std::memset(bytes, 0, kMinBlockBytes);
        if (size > kMinBlockBytes) std::memset(bytes + kMinBlockBytes, 0, size - kMinBlockBytes);
        bytes[0] = static_cast<uint8_t>(type);
        bytes[1] = size;
        return reinterpret_cast<CGameCommand*>(bytes);
    }
    // Back to the pool of the type in its first byte.
    void FreeCommand(CGameCommand* record) {
        if (record && record->Type() < kGameCommandTypes) m_pools[record->Type()].Release(record);
    }
    // A record reserved in the current outgoing frame (moving on to the next
    // frame when it is full), or null when all five are full or size is not
    // the type's size. The caller writes the fields in place.
    CGameCommand* PackCommand(uint32_t size, uint32_t type);
    // Appends a record to the back of the local queue.
    void QueueCommand(CGameCommand* record);

    // Re-creates the records of a received frame (length bytes) in the local
    // queue, in the frame's order, as copies of the records that pass their
    // view's checks. A record of a type above the known ones is passed over
    // by its size byte. A damaged frame or record head (a size that runs past
    // the used bytes, or a known type's wrong size) ends the frame: the
    // records before it are kept and one line is logged; a record whose
    // fields fail their checks is dropped alone. Returns the number of records queued.
    int UnpackFrame(const uint8_t* frame, size_t length);
    // The frames handed to UnpackFrame since the session began, and their
    // heads (count, sender, length, the sender's clock) folded in the order
    // they came: the server relays every frame to every player in one order,
    // so two machines with the same pair have been handed the same records.
    uint32_t FramesUnpacked() const { return m_framesUnpacked; }
    uint64_t FrameChain() const { return m_frameChain; }

    // Starts a match. clock is the match clock the play screen advances; the
    // local team and each slot's team serve the recording's team-chat filter.
    void BeginSession(uint32_t packing, const float* clock, uint32_t recording, int32_t localTeam,
                      const std::array<int32_t, kPlayerSlots>& slotTeams);
    void SetScenarioValue(uint32_t value) { m_scenarioValue = value; }
    uint32_t ScenarioValue() const { return m_scenarioValue; }

    // The dispatcher's loop: NextCommand until null, run the record, then
    // ReleaseDispatched, or DeferCommand when its unit cannot take it now.
    CGameCommand* NextCommand() { return m_queue.empty() ? nullptr : m_queue.pop_front(); }
    void ReleaseDispatched(CGameCommand* record) {
        if (!record) return;
        if (m_recording)
            Record(record);
        else
            FreeCommand(record);
    }
    // A refused record waits: it goes back to the front of the queue so that
    // no later record overtakes it.
    void DeferCommand(CGameCommand* record);

    // Frees every queued record.
    void ClearQueue();
    // Frees every queued record after the first count.
    void FreeQueuedAfter(size_t count);
    // Frees every recorded record; a loaded replay is gone with them. Also
    // runs on the loader thread while the main thread waits for the job.
    void ClearRecording();

    // While set, a builder hands out a record to fill that goes nowhere:
    // nothing of it is queued, packed or run, and the next build reuses it.
    // A match played back runs only what its recording holds: what its rules,
    // units and player would make again, the recording made when it ran.
    void DropBuilt(bool drop) { m_dropBuilt = drop; }
    bool DropsBuilt() const { return m_dropBuilt; }

    // The outgoing frames: the sender stamps and sends every non-empty frame
    // up to the current one, then resets them.
    CommandFrame& Frame(int index) { return m_frames[static_cast<size_t>(index)]; }
    const CommandFrame& Frame(int index) const { return m_frames[static_cast<size_t>(index)]; }
    int CurrentFrameIndex() const { return m_frameIndex; }
    void ResetFrames();

    // The record of a view: online with the send flag set it is packed into
    // the frames, otherwise created and appended to the local queue. Null
    // when no record could be had. Callers fill the view by its field names
    // (Build(ChatView{.slot = 3, .text = "gg"}, 1)): the fields of a record
    // are many and alike, and a name cannot be put in the wrong place.
    template <class V>
    CGameCommand* Build(const V& view, int send) {
        CGameCommand* r = Begin(V::kType, send);
        if (r) WriteRecord(*r, view);
        return r;
    }

    // Three ids or more: CMD_GRANT_REWARD_GROUP records of seven ids each in
    // list order and one for the rest; one or two ids: one CMD_GRANT_REWARD each.
    void EmitRewardCommands(const std::vector<int32_t>& ids, uint32_t kind, int32_t amount, int send);

    // Replays. WriteReplay does nothing unless recording; it runs on the
    // loader thread while the main thread waits. LoadReplay clears the
    // recording, then reads the whole file; only a sound file (version 1.3,
    // and with check set the map's check value and block) fills the
    // recording and world (and turns packing off). 1 loaded, 0 not.
    int WriteReplay(const char* path, const char* mapName, uint32_t checkValue, const uint8_t checkBlock[16],
                    const ReplayWorldState& world);
    int LoadReplay(int check, const char* path, uint32_t checkValue, const uint8_t checkBlock[16],
                   ReplayWorldState* world);
    // 1 when the file opens and its version is 1.3; mapName gets the stored
    // map name's part after its last backslash or slash.
    int ReadReplayHeader(const char* path, std::string* mapName);

    // The per-slot values a replay keeps (filled when a match is prepared).
    std::array<uint32_t, kPlayerSlots> heroIds{};
    std::array<uint32_t, kPlayerSlots> bonusLevels{};
    std::array<std::string, kPlayerSlots> playerNames;

    uint32_t IsPacking() const { return m_packing; }
    uint32_t IsRecording() const { return m_recording; }
    // Whether the recording was read from a replay (until it is cleared).
    bool ReplayLoaded() const { return m_replayLoaded; }
    size_t QueueSize() const { return m_queue.size(); }
    const CCommandQueue& Queue() const { return m_queue; }
    const std::vector<CGameCommand*>& Recorded() const { return m_recorded; }
    const std::vector<float>& RecordedTimes() const { return m_recordedTimes; }
    const CBlockPool<CGameCommand>& Pool(uint32_t type) const { return m_pools[type]; }
    // Records dropped from damaged frames since the manager was made.
    uint32_t RejectedRecords() const { return m_rejected; }

private:
    // From the frames (online, send set) or the pool (then queued).
    CGameCommand* Begin(uint32_t type, int send);
    float Clock() const { return m_clock ? *m_clock : 0.0f; }
    bool KeepInRecording(const CGameCommand& record) const;
    // Live play while recording: kept with the clock, or freed by the filter.
    void Record(CGameCommand* record);
    // A copy of one validated record in the local queue.
    CGameCommand* Rebuild(const CGameCommand& in);

    CCommandQueue m_queue;
    uint32_t m_packing = 0;
    int32_t m_frameIndex = 0;
    std::array<CommandFrame, kFrames> m_frames;
    const float* m_clock = nullptr;
    std::vector<CGameCommand*> m_recorded;
    std::vector<float> m_recordedTimes;
    bool m_replayLoaded = false;
    bool m_dropBuilt = false;
    // The record a builder fills while built records are dropped.
    std::array<uint8_t, 256> m_dropped{};
    uint32_t m_recording = 0;
    uint32_t m_scenarioValue = 0;
    int32_t m_localTeam = 0;
    std::array<int32_t, kPlayerSlots> m_slotTeams{};
    std::vector<CBlockPool<CGameCommand>> m_pools;
    uint32_t m_rejected = 0;
    uint32_t m_framesUnpacked = 0;
    // The fold is FNV-1a's, from its offset basis.
    static constexpr uint64_t kFrameChainStart = 0xCBF29CE484222325ull;
    uint64_t m_frameChain = kFrameChainStart;
};

