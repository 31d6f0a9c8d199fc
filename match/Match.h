// One match: the world of the loaded map stepped by the records that every
// machine runs in the same order. The match refers to the long-lived services
// the application owns (the map with its world, the command manager, the
// client session) and owns the services that live for one match only: the
// shots in flight, the camera shake sources, the link effects' object lookup,
// the item shop's stock and the kill tally. Its world, screens and scripts
// reach those services through it, never through the process, so several
// matches can run side by side; the client, the harness, the replay writer,
// the tests and the benchmarks all run a match through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "match/MatchChecksumLog.h"
#include "match/MatchDayNight.h"
#include "match/MatchEvent.h"
#include "match/MatchShop.h"
#include "match/MatchWeather.h"
#include "platform/CrtRandom.h"
#include "world/MatchServices.h"
#include "world/MovingPointList.h"
#include "world/ProjectileManager.h"
#include "world/WorldObjectLookup.h"

class CClientSession;
class CPathFinder;
class CScriptManager;
class IMatchLink;
class CWalkGridView;
class CGameCommand;
class CGameCommandManager;
class CWorldObject;
class CWorldObjectManager;
class CZEMMap;
class IWorldGround;

// The match's score keeping: the first hero kill and the two team scores.
struct MatchTally {
    bool firstKill = false;
    std::array<int32_t, 2> teamScores{};
    // Kill points of the team score are multiplied by this.
    float teamScoreFactor = 1.0f;
    // counter / 1000, 1 to 6.
    int32_t TeamScoreLevel(int team) const;
};

class CMatch final : public IMatchServices {
public:
    // Single play starts with this much gold; a hero the game drew pays this.
    static constexpr int32_t kStartingGold = 30000;
    static constexpr int32_t kRandomHeroGold = 200;

    CMatch(CZEMMap& map, CGameCommandManager& commands, CClientSession& session);
    ~CMatch();
    CMatch(const CMatch&) = delete;
    CMatch& operator=(const CMatch&) = delete;

    // The end of the match's world, before its services go: the players'
    // items and the map's objects go back to it. Its owner may then destroy
    // the services in any order.
    void Close();

    // The simulation half of a frame: the world, then the shots in flight.
    void Step(float dt, IWorldGround* ground);
    // The map's triggers, and the guardians where this machine decides them.
    void StepScenario(float dt);
    // Runs one record through its rule; 0 when its unit cannot take it yet
    // (the record must wait). What a player should see goes to events.
    int RunRecord(CGameCommand& record, MatchEvents& events);
    // What the caller of a pass sees of each record it runs: the events of
    // its rule, and whether it ran (0: it waits, and the pass ends there).
    using RecordSeen = std::function<void(const CGameCommand& record, const MatchEvents& events, int ran)>;
    // Every record that is due, in order, until one must wait; records a rule
    // makes run in the same pass.
    void RunDueRecords(const RecordSeen& seen);
    // The turn, the one loop of every match (the client's, the harness's
    // machines', a replay's), in this order: what the link received, the
    // scenario (the tutorial's script, else the map's triggers and lords and,
    // with authority, the weather's draw), the due records (and, with none
    // left waiting, the checksum log's line of the frames run), the link's
    // send, then the world and the shots in flight, and the checksum log. dt is the match's time (none
    // while the match is paused), realDt the player's own, by which the day
    // and night run. 0 with the error report set when the link failed; the
    // world has not moved then.
    enum class TurnPhase : uint8_t { Receive, Scenario, Records, Send, World };
    struct TurnSeen {
        // Each record the turn ran or left waiting, with what its rule reported.
        RecordSeen record;
        // What the turn decided outside the records (the tutorial's end).
        std::function<void(const MatchEvents& events)> events;
        // Each phase as it begins.
        std::function<void(TurnPhase phase)> phase;
    };
    int Tick(float dt, float realDt, const TurnSeen& seen);
    int Tick(float dt) { return Tick(dt, dt, TurnSeen{}); }
    // The link the turn exchanges its frames through; none: the local queue
    // alone (single play, the tutorial). Not owned.
    void SetLink(IMatchLink* link) { m_link = link; }
    IMatchLink* Link() const { return m_link; }
    // The ground the world's objects stand on while the turn moves them.
    void SetGround(IWorldGround* ground) { m_ground = ground; }
    // The tutorial's mission script, run instead of the map's triggers. Not owned.
    void SetScripts(CScriptManager* scripts);
    // While a job on the loader thread reads or frees the recording, the
    // turn runs no record (the world goes on).
    void HoldRecords(bool hold) { m_recordsHeld = hold; }
    bool RecordsHeld() const { return m_recordsHeld; }
    // Where the turn logs the match's clock and checksum for a test that
    // holds two clients side by side (inactive: nothing is written).
    void SetChecksumLog(CMatchChecksumLog log) { m_checksumLog = std::move(log); }
    // Test staging: the map's triggers and lords stand still.
    void SetScenarioStill(bool still) { m_scenarioStill = still; }

    // The match's first words, once its screen has loaded: the command
    // manager's session (packing in a room's match, the match clock as its
    // clock, recording as the player asked; a replay records nothing),
    // single play's starting gold and, in a room's match, this machine's
    // "loaded" and, with authority, the drawn heroes' gold and the first day
    // or night. True when a player left before the match began (nobody is told
    // "loaded" then: the match is cancelled).
    bool BeginSession();

    // A new match on the same services: shots, shakes, tally, the day and
    // night, the pause and the end cleared, and no beam of its world left.
    void Reset();
    // A match on the world just built (BuildMatch): the state of the last
    // one cleared.
    int Start();

    // The end of the match: the winning team, the flag (1 won, 2 the other
    // side left); the world stops and every unit stands.
    void SetGameOver(int32_t team, int flag);
    int GameOver() const { return m_gameOver; }
    int32_t WinningTeam() const { return m_winningTeam; }
    // While the presenting screen leaves, a player leaving ends nothing more.
    void SetLeaving(bool leaving) { m_leaving = leaving; }
    bool Leaving() const { return m_leaving; }

    // The services its world reaches it for (World(), Tree() and the other
    // parts of the map come with them).
    CZEMMap& Map() const override { return m_map; }
    CGameCommandManager& Commands() const override { return m_commands; }
    CProjectileManager& Shots() override { return m_shots; }
    IObjectLookup& Lookup() override { return m_lookup; }
    // Seeded by whoever composes the match (the client at start-up, the
    // harness per machine); a new match on the same services draws on.
    platform::CCrtRandom& Random() override { return m_random; }
    const platform::CCrtRandom& Random() const { return m_random; }
    CClientSession& Session() const { return m_session; }
    const CProjectileManager& Shots() const { return m_shots; }
    CMovingPointList& Shakes() { return m_shakes; }
    ItemShop& Shop() { return m_shop; }
    CMatchWeather& Weather() { return m_weather; }
    const CMatchWeather& Weather() const { return m_weather; }
    const CMatchDayNight& DayNight() const { return m_dayNight; }
    // Day or night as a record says, for the match and its world's sight.
    void TurnDay(bool day);
    // A pause stops the match's time, not the player's: the records, the
    // day and night and the shop's restock go on. Set by the pause record
    // on every machine alike (a replay's viewer or the tutorial's script on
    // its own machine).
    void SetPaused(bool paused) { m_paused = paused; }
    bool Paused() const { return m_paused; }
    MatchTally& Tally() { return m_tally; }
    const MatchTally& Tally() const { return m_tally; }

    int32_t LocalSlot() const;
    // A replay or an observer: every record runs here, the local slot's too.
    bool Watching() const;

private:
    // Every link effect that finds its ends through this match's lookup goes.
    void ReleaseLinks();

    CZEMMap& m_map;
    CGameCommandManager& m_commands;
    CClientSession& m_session;
    CProjectileManager m_shots;
    CMovingPointList m_shakes;
    CWorldObjectLookup m_lookup;
    platform::CCrtRandom m_random;
    ItemShop m_shop;
    CMatchWeather m_weather;
    CMatchDayNight m_dayNight;
    bool m_paused = false;
    MatchTally m_tally;
    int m_gameOver = 0;
    int32_t m_winningTeam = -1;
    bool m_leaving = false;
    IMatchLink* m_link = nullptr;
    IWorldGround* m_ground = nullptr;
    CScriptManager* m_scripts = nullptr;
    bool m_scenarioStill = false;
    bool m_recordsHeld = false;
    CMatchChecksumLog m_checksumLog;

    void RunScenario(float dt, float realDt, const TurnSeen& seen);
    void AdvanceDayNight(float realDt);
};
