#include "match/MatchChecksumLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "match/Match.h"
#include "match/MatchChecksum.h"
#include "net/ClientSession.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {
// " gold <g0..g11> kills <k0..k11>": what the players compare at the end.
std::string GoldAndKills(const CMatch& match) {
    std::string text = " gold";
    for (const CPlayerSlot& slot : match.Session().slots) text += " " + std::to_string(slot.gold);
    text += " kills";
    for (const CPlayerSlot& slot : match.Session().slots)
        text += " " + std::to_string(slot.heroKills + slot.unitKills + slot.buildingKills);
    return text;
}
}  // namespace

CMatchChecksumLog CMatchChecksumLog::FromEnvironment() {
    const char* path = std::getenv(kVariable);
    return CMatchChecksumLog(path ? path : "");
}

std::string CMatchChecksumLog::Line(const CMatch& match) {
    const CWorldObjectManager& world = match.World();
    CMatchChecksum sum;
    sum.Compute(match);
    uint32_t clockBits = 0;
    std::memcpy(&clockBits, &world.gameClock, sizeof clockBits);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "clock %.6f %08" PRIx32 " checksum %016" PRIx64, world.gameClock, clockBits,
                  sum.World());
    std::string line = buffer;
    std::string units;
    int alive = 0;
    for (const CWorldObject* o : world.Objects()) {
        if (!o->IsCombatObject()) continue;
        if (o->alive) ++alive;
        std::snprintf(buffer, sizeof buffer, " %" PRId32 ":%d:%.3f:%.3f:%.3f", o->id, o->alive ? 1 : 0, o->hitPoints,
                      o->position.x, o->position.z);
        units += buffer;
    }
    line += " alive " + std::to_string(alive) + GoldAndKills(match);
    return line + " units" + units + "\n";
}

std::string CMatchChecksumLog::FramesLine(const CMatch& match) {
    const CGameCommandManager& commands = match.Commands();
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "frames %" PRIu32 " %016" PRIx64 " decided %016" PRIx64,
                  commands.FramesUnpacked(), commands.FrameChain(), CMatchChecksum::Decided(match));
    return buffer + GoldAndKills(match) + "\n";
}

void CMatchChecksumLog::RecordsRun(const CMatch& match, bool noneWaits) {
    if (!Active()) return;
    const uint32_t frames = match.Commands().FramesUnpacked();
    // A record's order starts in the world's next step (a revived hero
    // stands up there), so the machines agree only where at least one step
    // came between two frames: two frames run in one turn skip the step
    // that the other machine took between them.
    const bool oneFrameAfterAStep = frames == m_frames + 1 && m_settled;
    const bool fresh = frames != m_frames;
    m_frames = frames;
    m_settled = noneWaits;
    if (!fresh || !oneFrameAfterAStep || !noneWaits) return;
    Append(FramesLine(match));
    AppendTo(m_path + kFieldsSuffix, FieldsLine(match));
}

void CMatchChecksumLog::Advance(const CMatch& match) {
    if (!Active() || match.World().gameClock < m_next) return;
    while (m_next <= match.World().gameClock) m_next += kInterval;
    Append(Line(match));
}

std::string CMatchChecksumLog::FieldsLine(const CMatch& match) {
    const CGameCommandManager& commands = match.Commands();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "frames %" PRIu32 " %016" PRIx64, commands.FramesUnpacked(),
                  commands.FrameChain());
    std::string line = buffer;
    for (const ChecksumField& field : CMatchChecksum::DecidedFields(match)) {
        std::snprintf(buffer, sizeof buffer, "=%" PRIx32, field.bits);
        line += " " + field.name + buffer;
    }
    return line + "\n";
}

void CMatchChecksumLog::Append(const std::string& line) { AppendTo(m_path, line); }

void CMatchChecksumLog::AppendTo(const std::string& path, const std::string& line) {
    // Opened for each line, so that a client killed at any point leaves whole lines.
    std::FILE* f = std::fopen(path.c_str(), "ae");
    const bool written = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (f && std::fclose(f) != 0) return Unwritable();
    if (!written) Unwritable();
}

void CMatchChecksumLog::Unwritable() {
    // Said once; the test that asked for the file finds its lines missing.
    if (!m_told) std::fprintf(stderr, "QOR: cannot append to %s (%s)\n", m_path.c_str(), kVariable);
    m_told = true;
}
