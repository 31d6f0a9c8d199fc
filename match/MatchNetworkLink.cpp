/*
 * Checks the match's messages as the poll hands them over, applies them when the turn asks, and
 * sends the frames the turn filled. Take checks each message whole (frames through CountLag, which
 * also tracks latency and lag) and keeps a copy in m_taken. Receive then unpacks or applies the
 * kept messages in the order they came and clears them. Send seals the filled frames and sends
 * them through the session's client no more often than kSendInterval, adding a slot-state record
 * when one is due. Failures set the error report and return 0.
 */
#include "match/MatchNetworkLink.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetLog.h"
#include "net/NetClient.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr int kErrorOther = 10000;
// Far past any connection class: a corrupt send time cannot push the latency past an int.
constexpr float kLatencyBoundMs = 1.0e6f;

// Sets the error report to the message table's text under the generic error code and returns 0, so
// a caller can return its result directly.
int ProtocolError(int message) {
    ErrorReport().SetError(kErrorOther, "%s", GetMessageText(message));
    return 0;
}

// A relayed message that does not hold what it must: one line of the log
// names it and its bad field, as every dropped record's does, and the match
// ends with the data-mismatch text.
int RefuseMessage(uint16_t id, size_t length, const std::string& field) {
    NetLog("message " + std::to_string(id) + " refused (" + std::to_string(length) + " bytes): " + field);
    return ProtocolError(MSG_GAMEPLAY_WRONG_HEADER_DATA);
}
}  // namespace

// Example: 300 ms is not below 250 but is below 500, so its class is 1.
uint8_t CNetworkLink::ConnectionClass(int32_t latencyMs) {
    if (latencyMs < 250) return 0;
    return latencyMs < 500 ? 1 : 2;
}

bool CNetworkLink::Carries(uint16_t id) {
    return id == PK_GAME_COMMANDS || id == PK_PLAYER_OUT || id == PK_HOST_SLOT || id == PK_HOST_SLOT_CHANGED;
}

int CNetworkLink::Take(const CMatch& match, uint16_t id, const uint8_t* payload, size_t length) {
    if (id == PK_GAME_COMMANDS) {
        if (!CountLag(match, payload, length)) return 0;
    } else {
        // Every message the link carries other than a frame starts with a 16-bit slot; checking
        // its length here lets Receive read the slot without checking again.
        if (length < 2) return RefuseMessage(id, length, "too short to hold its slot");
        const uint16_t slot = LoadU16(payload);
        // A slot past the last is passed over without error and never kept.
        if (slot >= kPlayerSlots) return 1;
        if (id == PK_PLAYER_OUT) {
            // A player who left lags no more.
            m_lagCounters[slot] = 0;
            m_leaving[slot] = true;
        }
    }
    m_taken.push_back(Message{id, std::vector<uint8_t>(payload, payload + length)});
    return 1;
}

int CNetworkLink::CountLag(const CMatch& match, const uint8_t* frame, size_t length) {
    const CWorldObjectManager& world = match.World();
    // A frame shorter than its head, or from no player, is not a frame.
    if (length < CommandFrame::kHeaderSize)
        return RefuseMessage(PK_GAME_COMMANDS, length, "shorter than a frame's head");
    // Byte 1 of the frame's head is its sender slot.
    const int slot = frame[1];
    if (slot >= kPlayerSlots)
        return RefuseMessage(PK_GAME_COMMANDS, length, "sender " + std::to_string(slot) + " is no player slot");
    const float sent = LoadF32(frame + 4);
    if (slot == world.localSlot) {
        // The own frames that come back give the own latency: the gap between the own clock and
        // the send time, scaled by 500 and clamped to ±kLatencyBoundMs. A result that is not
        // finite keeps the previous value.
        const float latency = (world.gameClock - sent) * 500.0f;
        if (std::isfinite(latency))
            m_ownLatency = static_cast<int32_t>(std::clamp(latency, -kLatencyBoundMs, kLatencyBoundMs));
    } else if (sent - world.gameClock < -kLagSeconds) {
        // Each frame more than kLagSeconds behind raises its sender's count; each frame that is
        // not that far behind lowers a positive count by one.
        ++m_lagCounters[static_cast<size_t>(slot)];
        int active = 0;
        for (int s = 0; s < kPlayerSlots; ++s) active += world.slotOccupied[s] && !world.slotGone[s] && !m_leaving[s];
        if (world.gameMode == GameMode::Observer) active = 0;
        if (active > 2) {
            int lagging = 0;
            for (int32_t c : m_lagCounters) lagging += c > kLagLimit;
            // Example: with 5 active players the bound is 5/2+1 = 3, so 4 counters past kLagLimit
            // end the match. With 2 or fewer active players, or in observer mode, lag never ends
            // it.
            if (lagging > active / 2 + 1) return ProtocolError(MSG_GAMEPLAY_WRONG_TIME_INFO);
        }
    } else if (m_lagCounters[static_cast<size_t>(slot)] > 0) {
        --m_lagCounters[static_cast<size_t>(slot)];
    }
    return 1;
}

int CNetworkLink::Receive(CMatch& match) {
    CWorldObjectManager& world = match.World();
    for (const Message& m : m_taken) {
        if (m.id == PK_GAME_COMMANDS) {
            match.Commands().UnpackFrame(m.bytes.data(), m.bytes.size());
            continue;
        }
        // Take kept only messages of at least two bytes whose slot is below kPlayerSlots, so this
        // index stays in range.
        const uint16_t slot = LoadU16(m.bytes.data());
        if (m.id == PK_PLAYER_OUT) {
            world.slotGone[slot] = true;
            match.Commands().Build(PlayerEventView{.kind = 1, .slot = static_cast<uint8_t>(slot)}, 0);
        } else {
            m_hostSlot = slot;
            world.host = slot == world.localSlot ? 1 : 0;
        }
    }
    m_taken.clear();
    // The leavers are now marked gone in the world, so the flags that stood in for that until now
    // are cleared.
    m_leaving = {};
    return 1;
}

int CNetworkLink::Send(CMatch& match, float realDt) {
    CGameCommandManager& commands = match.Commands();
    const CWorldObjectManager& world = match.World();
    if (!world.IsNetworkGame() || m_stopped) return 1;
    m_sendTimer += realDt;
    m_slotStateTimer += realDt;
    if (m_sendTimer <= kSendInterval) return 1;
    const int32_t localSlot = world.localSlot;
    if (!commands.Frame(0).Empty() && m_slotStateTimer > kSlotStateInterval) {
        commands.Build(PlayerSlotStateView{static_cast<uint8_t>(localSlot),
                                           static_cast<uint8_t>(ConnectionClass(m_ownLatency))},
                       1);
        m_slotStateTimer = 0;
    }
    CNetClient* net = match.Session().net;
    bool sent = false;
    for (int f = 0; f <= commands.CurrentFrameIndex() && f < CGameCommandManager::kFrames; ++f) {
        CommandFrame& frame = commands.Frame(f);
        if (frame.Empty()) continue;
        frame.Seal(static_cast<uint8_t>(localSlot), world.gameClock);
        if (!net || !net->SendPacket(PK_GAME_COMMANDS, frame.Data(), frame.Used())) {
            // The frames sent before this one must not go out a second time.
            if (sent) {
                // Only the frames before f went out; clearing them keeps the next Send from
                // sending them twice, while frame f and the frames after it stay for a retry.
                for (int done = 0; done < f; ++done) commands.Frame(done).Reset();
            }
            if (!net) ErrorReport().SetError(kErrorOther, "%s", "The match has no game connection");
            return 0;
        }
        sent = true;
    }
    // The send timer resets only when a frame went out, so after a quiet stretch the next filled
    // frame goes out at once.
    if (sent) {
        m_sendTimer = 0;
        commands.ResetFrames();
    }
    return 1;
}
