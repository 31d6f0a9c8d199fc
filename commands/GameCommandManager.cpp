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

CGameCommand* CGameCommandManager::BuildUnitOrder(int32_t unitId, float hitPoints, uint32_t kind, uint32_t subKind,
                                                  const platform::Vec3& point, const platform::Vec3& position,
                                                  int32_t targetId, int32_t extraId, int send) {
    UnitOrderView v;
    v.kind = static_cast<OrderKind>(kind);
    v.subKind = static_cast<uint8_t>(subKind);
    v.extraId = extraId;
    v.unitId = unitId;
    v.targetId = targetId;
    v.point = point;
    v.position = position;
    v.hitPoints = hitPoints;
    return Build(v, send);
}

CGameCommand* CGameCommandManager::BuildUnitOrderQueued(int32_t unitId, uint32_t kind, uint32_t subKind,
                                                        uint32_t mode, const platform::Vec3& point, int32_t targetId,
                                                        int send) {
    UnitOrderQueuedView v;
    v.kind = static_cast<OrderKind>(kind);
    v.subKind = static_cast<uint8_t>(subKind);
    v.mode = static_cast<int32_t>(mode);
    v.unitId = unitId;
    v.targetId = targetId;
    v.point = point;
    return Build(v, send);
}

CGameCommand* CGameCommandManager::BuildHeroRevive(int32_t unitId, uint32_t baseId, int send) {
    return Build(HeroReviveView{unitId, baseId}, send);
}

CGameCommand* CGameCommandManager::BuildUnitKilled(int32_t victimId, int32_t killerId, int send) {
    return Build(UnitKilledView{victimId, killerId}, send);
}

CGameCommand* CGameCommandManager::BuildHpChange(uint32_t kind, uint32_t textOnly, int32_t targetId,
                                                 int32_t sourceId, float amount, int send) {
    return Build(HpChangeView{static_cast<uint8_t>(kind), static_cast<uint8_t>(textOnly), targetId, sourceId, amount},
                 send);
}

CGameCommand* CGameCommandManager::BuildCreateObject(uint32_t value, uint32_t recordId, const platform::Vec3& point,
                                                     uint32_t objectId, int send) {
    return Build(CreateObjectView{static_cast<int32_t>(value), recordId, point, objectId}, send);
}

CGameCommand* CGameCommandManager::BuildTriggerControl(uint32_t operation, uint32_t triggerHash, int send) {
    return Build(TriggerControlView{static_cast<int32_t>(operation), triggerHash}, send);
}

CGameCommand* CGameCommandManager::BuildSpawnUnit(uint32_t count, uint32_t actionIndex, const platform::Vec3& point,
                                                  uint32_t triggerHash, uint32_t lordRecordId, uint32_t owner,
                                                  int send) {
    return Build(SpawnUnitView{static_cast<uint8_t>(count), static_cast<uint8_t>(actionIndex), point, triggerHash,
                               lordRecordId, owner},
                 send);
}

CGameCommand* CGameCommandManager::BuildGrantReward(uint32_t kind, int32_t id, int32_t amount, int send) {
    return Build(GrantRewardView{static_cast<uint8_t>(kind), id, amount}, send);
}

CGameCommand* CGameCommandManager::BuildGrantRewardGroup(uint32_t kind, const int32_t* ids, int count,
                                                         int32_t amount, int send) {
    GrantRewardGroupView v;
    const int n = ids ? std::clamp(count, 0, kRewardGroupIds) : 0;
    v.kind = static_cast<uint8_t>(kind);
    v.count = static_cast<uint8_t>(n);
    std::copy(ids, ids + n, v.ids.begin());
    v.amount = amount;
    return Build(v, send);
}

CGameCommand* CGameCommandManager::BuildSkillSlotAction(uint32_t slot, int32_t unitId, uint32_t skillIndex,
                                                        int send) {
    return Build(SkillSlotActionView{static_cast<uint8_t>(slot), unitId, static_cast<int32_t>(skillIndex)}, send);
}

CGameCommand* CGameCommandManager::BuildBuyItem(uint32_t slot, uint32_t count, int32_t objectId, uint32_t kind,
                                                uint32_t itemId, int send) {
    return Build(BuyItemView{static_cast<uint8_t>(slot), static_cast<uint8_t>(count), objectId, kind, itemId}, send);
}

CGameCommand* CGameCommandManager::BuildUiCue(uint32_t kind, uint32_t flag, const platform::Vec3& point,
                                              float strength, float range, float time, int send) {
    return Build(UiCueView{static_cast<uint8_t>(kind), static_cast<uint8_t>(flag), point, strength, range, time}, send);
}

CGameCommand* CGameCommandManager::BuildChat(uint32_t slot, uint32_t allFlag, const char* text, uint32_t color,
                                             int send) {
    // The view keeps at most 127 bytes, never ending inside a double-byte
    // character; the rest of the field stays zero, so the text always ends in it.
    return Build(ChatView{static_cast<uint8_t>(slot), static_cast<uint8_t>(allFlag), text ? text : "", color}, send);
}

CGameCommand* CGameCommandManager::BuildMoveItem(uint32_t slot, uint32_t value, int32_t sourceId,
                                                 int32_t destinationId, uint32_t sourceIsArmy,
                                                 uint32_t destinationIsArmy, uint32_t sourcePlace,
                                                 uint32_t destinationPlace, int send) {
    return Build(MoveItemView{static_cast<uint8_t>(slot), static_cast<uint8_t>(value), sourceId, destinationId,
                              static_cast<uint8_t>(sourceIsArmy), static_cast<uint8_t>(destinationIsArmy),
                              static_cast<uint8_t>(sourcePlace), static_cast<uint8_t>(destinationPlace)},
                 send);
}

CGameCommand* CGameCommandManager::BuildCastSkill(uint32_t casterIndex, int32_t unitId, int32_t targetId,
                                                  const platform::Vec3& point, uint32_t ownerSlot, uint32_t value,
                                                  int send) {
    return Build(CastSkillView{casterIndex, unitId, targetId, point, ownerSlot, static_cast<int32_t>(value)}, send);
}

CGameCommand* CGameCommandManager::BuildMapAlert(int32_t unitId, const platform::Vec3& point, uint32_t kind,
                                                 int send) {
    return Build(MapAlertView{unitId, {TruncateToI32(point.x), TruncateToI32(point.z), kind}}, send);
}

CGameCommand* CGameCommandManager::BuildUnitFlags(int32_t unitId, uint32_t set, uint32_t mask, int send) {
    return Build(UnitFlagsView{unitId, static_cast<int32_t>(set), mask}, send);
}

CGameCommand* CGameCommandManager::BuildGameEvent(uint32_t kind, int32_t value1, int32_t value2, int send) {
    return Build(GameEventView{static_cast<uint8_t>(kind), GameEventKeepFlag(kind & 0xFFu), value1, value2}, send);
}

CGameCommand* CGameCommandManager::BuildPlayerEvent(uint32_t kind, uint32_t slot, int send) {
    return Build(PlayerEventView{static_cast<uint8_t>(kind), static_cast<uint8_t>(slot)}, send);
}

CGameCommand* CGameCommandManager::BuildSkillAction(int32_t index, int32_t unitId, int32_t casterIndex,
                                                    const platform::Vec3& point, int send) {
    return Build(SkillActionView{index, unitId, casterIndex, point}, send);
}

CGameCommand* CGameCommandManager::BuildTargetQuery(uint32_t slot, int32_t objectId1, int32_t objectId2, int send) {
    return Build(TargetQueryView{static_cast<uint8_t>(slot), objectId1, objectId2}, send);
}

CGameCommand* CGameCommandManager::BuildItemSlotAction(int32_t id, const ItemSlotFields& fields, int send) {
    return Build(ItemSlotActionView{id, fields}, send);
}

CGameCommand* CGameCommandManager::BuildUseItem(int32_t unitId, uint32_t ownerSlot, uint32_t inventorySlot,
                                                int send) {
    return Build(UseItemView{unitId, static_cast<uint8_t>(ownerSlot), static_cast<uint8_t>(inventorySlot)}, send);
}

CGameCommand* CGameCommandManager::BuildFollowerAction(uint32_t action, int32_t unitId, uint32_t value1,
                                                       uint32_t value2, int send) {
    return Build(FollowerActionView{action, unitId, value1, value2}, send);
}

CGameCommand* CGameCommandManager::BuildRunTrigger(uint32_t value1, uint32_t triggerHash, uint32_t value2, int send) {
    return Build(RunTriggerView{value1, triggerHash, value2}, send);
}

CGameCommand* CGameCommandManager::BuildRestoreUnit(int32_t unitId, const platform::Vec3& point, int send) {
    return Build(RestoreUnitView{unitId, point}, send);
}

CGameCommand* CGameCommandManager::BuildUnitTargetList(int32_t unitId, const int32_t* ids, int count, uint32_t value,
                                                       int send) {
    UnitTargetListView v;
    const int n = ids ? std::clamp(count, 0, kTargetListIds) : 0;
    v.count = static_cast<uint8_t>(n);
    v.value = static_cast<uint8_t>(value);
    std::copy(ids, ids + n, v.ids.begin());
    v.unitId = unitId;
    return Build(v, send);
}

CGameCommand* CGameCommandManager::BuildSummon(uint32_t level, uint32_t casterSlot, int32_t casterId,
                                               const platform::Vec3& point, int32_t targetId, uint32_t effectRecordId,
                                               uint32_t newObjectId, int send) {
    return Build(SummonView{static_cast<uint8_t>(level), static_cast<uint8_t>(casterSlot), casterId, point, targetId,
                            effectRecordId, newObjectId},
                 send);
}

CGameCommand* CGameCommandManager::BuildUnitToArea(int32_t unitId, uint32_t triggerHash, int send) {
    return Build(UnitToAreaView{unitId, triggerHash}, send);
}

void CGameCommandManager::EmitRewardCommands(const std::vector<int32_t>& ids, uint32_t kind, int32_t amount,
                                             int send) {
    if (ids.size() < 3) {
        for (int32_t id : ids) BuildGrantReward(kind, id, amount, send);
        return;
    }
    for (size_t at = 0; at < ids.size(); at += kRewardGroupIds) {
        const int n = static_cast<int>(std::min<size_t>(kRewardGroupIds, ids.size() - at));
        BuildGrantRewardGroup(kind, ids.data() + at, n, amount, send);
    }
}
