#include "screens/game/ReplaySave.h"

#include <algorithm>
#include <cstdio>

#include "commands/GameCommandManager.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "platform/NewFile.h"
#include "ui/ScreenHost.h"
#include "ui/MapListEntry.h"
#include "world/GameDataRecord.h"
#include "world/WorldObjectManager.h"

namespace {

std::time_t SystemTime() { return std::time(nullptr); }
CReplaySave::TimeSource g_timeSource = &SystemTime;

}  // namespace

void CReplaySave::SetTimeSource(TimeSource source) { g_timeSource = source ? source : &SystemTime; }

std::string CReplaySave::FileName(const std::string& folder, const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof(name), "\\REPLAY_%04d%02d%02d%02d%02d%02d.SRD", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return folder + name;
}

bool CReplaySave::Prepare(const IScreenHost& host, CMatch& match) {
    m_write = false;
    CClientSession& session = match.Session();
    CWorldObjectManager& world = match.World();
    const std::string folder = host.ReplayFolderPath();
    // Without a replay folder there is nowhere to keep the file.
    if (!match.Commands().IsRecording() || world.gameMode == GameMode::Replay || folder.empty()) return false;
    const std::time_t now = g_timeSource();
    std::tm local{};
    localtime_r(&now, &local);
    // Named by the second: a replay of a match that ends in the second of a
    // file already there goes beside it, never over it (only this program
    // writes there, one copy per user).
    m_path = platform::FreeNameFor(FileName(folder, local));
    m_mapName = session.mapFile;
    m_mapStamp = 0;
    m_mapDigest = {};
    if (const MapListEntry* map = host.FindMapInfo(static_cast<int>(session.mapId))) {
        m_mapStamp = map->dataStamp;
        std::copy(std::begin(map->digest), std::end(map->digest), m_mapDigest.begin());
    }
    m_world.matchLength = world.gameClock;
    m_world.localSlot = static_cast<uint32_t>(world.localSlot);
    for (size_t slot = 0; slot < m_world.slotRecordIds.size(); ++slot) {
        std::vector<uint32_t>& ids = m_world.slotRecordIds[slot];
        ids.clear();
        for (const CGameDataRecord* record : world.PlayerRecords(static_cast<int32_t>(slot)))
            if (record) ids.push_back(record->id);
    }
    m_commands = &match.Commands();
    m_write = true;
    return true;
}

bool CReplaySave::Write() const {
    if (!m_write) return true;
    return m_commands->WriteReplay(m_path.c_str(), m_mapName.c_str(), m_mapStamp, m_mapDigest.data(), m_world) == 1;
}
