#include "commands/GameCommandManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

CGameCommandManager::CGameCommandManager() {
    m_recorded.reserve(kRecordingReserve);
    m_recordedTimes.reserve(kRecordingReserve);
    m_pools.reserve(kGameCommandTypes);
    for (const GameCommandInfo& info : kGameCommandTable) {
        m_pools.emplace_back(info.blocksPerChunk, std::max<size_t>(info.size, kMinBlockBytes));
        m_pools.back().Grow();
    }
}

CGameCommandManager::~CGameCommandManager() {
    ClearQueue();
    ClearRecording();
}

CGameCommand* CGameCommandManager::PackCommand(uint32_t size, uint32_t type) {
    // A record of another size would be refused by every receiver.
    if (type >= kGameCommandTypes || size != kGameCommandTable[type].size) return nullptr;
    if (!m_frames[static_cast<size_t>(m_frameIndex)].Fits(size)) {
        if (m_frameIndex + 1 >= kFrames) return nullptr;
        ++m_frameIndex;
    }
    return m_frames[static_cast<size_t>(m_frameIndex)].Reserve(static_cast<uint8_t>(type), static_cast<uint8_t>(size));
}

void CGameCommandManager::QueueCommand(CGameCommand* record) {
    if (record) m_queue.push_back(record);
}

void CGameCommandManager::ResetFrames() {
    for (CommandFrame& f : m_frames) f.Reset();
    m_frameIndex = 0;
}

void CGameCommandManager::BeginSession(uint32_t packing, const float* clock, uint32_t recording, int32_t localTeam,
                                       const std::array<int32_t, kPlayerSlots>& slotTeams) {
    m_packing = packing;
    m_clock = clock;
    m_recording = recording;
    m_localTeam = localTeam;
    m_slotTeams = slotTeams;
    m_framesUnpacked = 0;
    m_frameChain = kFrameChainStart;
    if (m_packing) ResetFrames();
}

bool CGameCommandManager::KeepInRecording(const CGameCommand& record) const {
    if (GameEventView event; ReadRecord(record, event)) return event.keep != 0;
    if (ChatView chat; ReadRecord(record, chat) && chat.allFlag == 0) {
        // Another team's team chat is not ours to keep; a system line (slot 12 or more) is.
        return chat.slot >= kPlayerSlots || m_slotTeams[chat.slot] == m_localTeam;
    }
    return true;
}

void CGameCommandManager::Record(CGameCommand* record) {
    if (!KeepInRecording(*record)) {
        FreeCommand(record);
        return;
    }
    m_recorded.push_back(record);
    m_recordedTimes.push_back(Clock());
}

void CGameCommandManager::DeferCommand(CGameCommand* record) {
    if (record) m_queue.push_front(record);
}

void CGameCommandManager::ClearQueue() {
    while (!m_queue.empty()) FreeCommand(m_queue.pop_front());
}

void CGameCommandManager::FreeQueuedAfter(size_t count) {
    while (m_queue.size() > count) FreeCommand(m_queue.pop_back());
}

void CGameCommandManager::ClearRecording() {
    for (CGameCommand* record : m_recorded) FreeCommand(record);
    m_recorded.clear();
    m_recordedTimes.clear();
    m_replayLoaded = false;
}

// ---- Frames from the server ----

int CGameCommandManager::UnpackFrame(const uint8_t* frame, size_t length) {
    if (frame) {
        // The head names the frame: its bytes as they came, damaged or not.
        ++m_framesUnpacked;
        for (size_t i = 0; i < std::min<size_t>(length, CommandFrame::kHeaderSize); ++i)
            m_frameChain = (m_frameChain ^ frame[i]) * 0x100000001B3ull;
        m_frameChain = (m_frameChain ^ length) * 0x100000001B3ull;
    }
    if (!frame || length < CommandFrame::kHeaderSize || length > CommandFrame::kCapacity) {
        std::fprintf(stderr, "command frame dropped: %zu bytes\n", length);
        ++m_rejected;
        return 0;
    }
    const size_t count = frame[0];
    const size_t used = LoadU16(frame + 2);
    if (used < CommandFrame::kHeaderSize || used > length) {
        std::fprintf(stderr, "command frame dropped: %zu used bytes of %zu\n", used, length);
        m_rejected += static_cast<uint32_t>(count);
        return 0;
    }
    size_t offset = CommandFrame::kHeaderSize;
    int queued = 0;
    for (size_t i = 0; i < count; ++i) {
        // A head whose size runs past the used bytes, or a known type with
        // another size, ends the frame: where the next record begins cannot
        // be trusted.
        const uint8_t type = offset + 2 <= used ? frame[offset] : 0xFF;
        const uint8_t size = offset + 2 <= used ? frame[offset + 1] : 0;
        const bool known = type < kGameCommandTypes;
        if (offset + 2 > used || size < 2 || offset + size > used || (known && size != kGameCommandTable[type].size)) {
            std::fprintf(stderr, "command frame cut at record %zu of %zu (offset %zu, type %u, size %u)\n", i, count,
                         offset, unsigned{type}, unsigned{size});
            m_rejected += static_cast<uint32_t>(count - i);
            break;
        }
        // A type this client does not know (a newer sender's) is passed over
        // by its own size; the records after it keep their order.
        if (!known) {
            offset += size;
            continue;
        }
        // A record whose fields fail their checks is dropped alone: its size
        // was right, so the next one still begins where it says.
        const CGameCommand& record = *reinterpret_cast<const CGameCommand*>(frame + offset);
        if (!ValidRecord(record)) {
            std::fprintf(stderr, "command record dropped: type %u at offset %zu\n", unsigned{type}, offset);
            ++m_rejected;
        } else if (Rebuild(record)) {
            ++queued;
        }
        offset += size;
    }
    return queued;
}

CGameCommand* CGameCommandManager::Rebuild(const CGameCommand& in) {
    // The bytes are the sender's, already checked through the record's view;
    // the copy keeps them as they came, so every machine runs and records the
    // same bytes.
    CGameCommand* out = CreateCommand(in.Type());
    if (!out) return nullptr;
    std::memcpy(out->Bytes(), in.Bytes(), in.Size());
    QueueCommand(out);
    return out;
}

// ---- Builders ----

CGameCommand* CGameCommandManager::Begin(uint32_t type, int send) {
    if (m_dropBuilt) {
        if (type >= kGameCommandTypes) return nullptr;
        m_dropped.fill(0);
        m_dropped[0] = static_cast<uint8_t>(type);
        m_dropped[1] = kGameCommandTable[type].size;
        return reinterpret_cast<CGameCommand*>(m_dropped.data());
    }
    if (m_packing && send) return PackCommand(GameCommandSize(type), type);
    CGameCommand* record = CreateCommand(type);
    QueueCommand(record);
    return record;
}

void CGameCommandManager::EmitRewardCommands(const std::vector<int32_t>& ids, uint32_t kind, int32_t amount,
                                             int send) {
    if (ids.size() < 3) {
        for (int32_t id : ids)
            Build(GrantRewardView{.kind = static_cast<uint8_t>(kind), .id = id, .amount = amount}, send);
        return;
    }
    for (size_t at = 0; at < ids.size(); at += kRewardGroupIds)
        Build(GrantRewardGroupView{.kind = static_cast<uint8_t>(kind), .amount = amount}.WithIds(
                  std::span(ids).subspan(at)),
              send);
}
