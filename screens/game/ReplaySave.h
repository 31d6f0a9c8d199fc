// The replay of the match just played, kept as the player's "Save a replay"
// asks: "<replay folder>\REPLAY_YYYYMMDDhhmmss.SRD" after the local time.
// What the file needs is taken from the match on the main thread; the file
// is written on the loader thread by the screen that leaves the match (the
// result screen, or the play screen on a way out without one).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "commands/Replay.h"

class CGameCommandManager;
class CMatch;
class IScreenHost;

class CReplaySave {
public:
    // The clock the file's name is taken from (tests fix it).
    using TimeSource = std::time_t (*)();
    static void SetTimeSource(TimeSource source);
    // "<folder>\REPLAY_YYYYMMDDhhmmss.SRD".
    static std::string FileName(const std::string& folder, const std::tm& local);

    // Takes the match's recording state now (its recording is written from
    // its command manager). False, with nothing to write,
    // when the match records nothing, is itself a playback, or the user has
    // no replay folder.
    bool Prepare(const IScreenHost& host, CMatch& match);
    // Writes the file prepared (loader thread); nothing without one. False,
    // with the error report saying why and no file left, when it could not.
    bool Write() const;
    bool Pending() const { return m_write; }
    const std::string& Path() const { return m_path; }

private:
    bool m_write = false;
    CGameCommandManager* m_commands = nullptr;
    std::string m_path;
    std::string m_mapName;
    uint32_t m_mapStamp = 0;
    std::array<uint8_t, 16> m_mapDigest{};
    ReplayWorldState m_world;
};
