#include "match/Match.h"

#include <algorithm>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/effects/EffectManager.h"
#include "engine/render/GameObject.h"
#include "match/MatchLink.h"
#include "match/MatchRules.h"
#include "net/ClientSession.h"
#include "world/CombatObject.h"
#include "world/MapAreaSet.h"
#include "world/MapScenario.h"
#include "world/MapWater.h"
#include "world/PathFinder.h"
#include "world/ScriptManager.h"
#include "world/SpatialTree.h"
#include "world/TerrainEngine.h"
#include "world/WalkGrid.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {
// The state flag that no attack target passes.
constexpr uint32_t kBaseUntouchable = 0x80000;
}  // namespace

int32_t MatchTally::TeamScoreLevel(int team) const {
    return std::clamp(teamScores[static_cast<size_t>(team & 1)] / 1000, 1, 6);
}

CMatch::CMatch(CZEMMap& map, CGameCommandManager& commands, CClientSession& session)
    : m_map(map), m_commands(commands), m_session(session), m_lookup(map.objects) {
    m_map.objects.SetServices(this);
}

CMatch::~CMatch() { m_map.objects.SetServices(nullptr); }

void CMatch::Close() {
    Reset();
    // The players' items live in the world's pools: they go back before it.
    for (CPlayerSlot& slot : m_session.slots) slot.ReleaseItems();
    m_map.Unload();
}

void CMatch::SetScripts(CScriptManager* scripts) {
    if (m_scripts && m_scripts != scripts) m_scripts->SetServices(nullptr);
    m_scripts = scripts;
    if (m_scripts) m_scripts->SetServices(this);
}

void CMatch::Step(float dt, IWorldGround* ground) {
    // The world's update advances the match clock itself.
    m_map.objects.Update(dt, ground);
    m_shots.Update(dt);
}

void CMatch::StepScenario(float dt) {
    // The world stands once the match is over: its triggers spawn no more,
    // which the records of a finished match could no longer bring to the
    // other machines.
    if (m_gameOver) return;
    m_map.scenario.UpdateTriggers(*this, dt);
    if (!m_map.objects.online || m_map.objects.host) m_map.scenario.UpdateLords(*this, dt);
}

int CMatch::RunRecord(CGameCommand& record, MatchEvents& events) {
    const uint8_t type = record.Type();
    if (type >= kGameCommandTypes) return 1;
    // Once the match is over only its last words run; an order is done.
    if (m_gameOver && !RunsAfterGameOver(type)) return 1;
    return kMatchRules[type](*this, record, events);
}

void CMatch::RunDueRecords(const RecordSeen& seen) {
    while (CGameCommand* record = m_commands.NextCommand()) {
        MatchEvents events;
        const int ran = RunRecord(*record, events);
        // The weather changes on every machine as its record runs.
        for (const MatchEvent& e : events)
            if (e.kind == MatchEventKind::Weather) m_weather.SetState(e.value);
        if (seen) seen(*record, events, ran);
        if (!ran) {
            // The unit cannot take the order yet: nothing overtakes it.
            m_commands.DeferCommand(record);
            return;
        }
        m_commands.ReleaseDispatched(record);
    }
}

int CMatch::Tick(float dt, float realDt, const TurnSeen& seen) {
    auto begin = [&](TurnPhase phase) {
        if (seen.phase) seen.phase(phase);
    };
    begin(TurnPhase::Receive);
    // The shop restocks on the player's own clock, not the match's: a pause
    // of the match does not hold the restock back.
    const int32_t local = LocalSlot();
    const bool seated = local >= 0 && local < kPlayerSlots;
    m_shop.restock.Advance(realDt, m_shop.Entries(seated ? &m_map.objects.PlayerRecords(local) : nullptr));
    if (m_link && !m_link->Receive(*this)) return 0;
    if (m_paused) dt = 0;
    begin(TurnPhase::Scenario);
    AdvanceDayNight(realDt);
    RunScenario(dt, realDt, seen);
    begin(TurnPhase::Records);
    if (!m_recordsHeld) {
        RunDueRecords(seen.record);
        // When every record of the frames that came has run, and the world
        // has not moved since, what they decided stands alike on every machine.
        m_checksumLog.RecordsRun(*this, m_commands.QueueSize() == 0);
    }
    begin(TurnPhase::Send);
    if (m_link && !m_link->Send(*this, realDt)) return 0;
    begin(TurnPhase::World);
    Step(dt, m_ground);
    // What the turn came to, after the world has moved.
    m_checksumLog.Advance(*this);
    return 1;
}

void CMatch::AdvanceDayNight(float realDt) {
    CWorldObjectManager& world = m_map.objects;
    // Sight notices a turn in the world's step of the turn its record ran.
    world.dayChanged = 0;
    // A playback's records carry the turns; otherwise the machine with
    // authority decides them for everyone.
    const bool decides = world.gameMode != GameMode::Replay && (!world.online || world.host);
    m_dayNight.Advance(realDt, decides, m_commands);
}

void CMatch::TurnDay(bool day) {
    CWorldObjectManager& world = m_map.objects;
    const uint32_t flag = day ? 1u : 0u;
    world.dayChanged = world.day != flag ? 1u : 0u;
    world.day = flag;
    m_dayNight.Turn(day);
}

void CMatch::RunScenario(float dt, float realDt, const TurnSeen& seen) {
    const CWorldObjectManager& world = m_map.objects;
    // A playback's records carry what its scenario did.
    if (world.gameMode == GameMode::Replay) return;
    if (world.gameMode == GameMode::Tutorial && m_scripts) {
        // The mission script ends the tutorial: the local side has won.
        if (m_scripts->Update(dt) || m_gameOver) return;
        SetGameOver(world.localTeam, 1);
        MatchEvent over(MatchEventKind::GameOver);
        over.value = world.localTeam;
        over.other = 1;
        if (seen.events) seen.events(MatchEvents{over});
        return;
    }
    if (m_scenarioStill) return;
    StepScenario(dt);
    // The machine with authority draws the weather for everyone.
    if (!world.online || world.host) m_weather.Draw(realDt, m_commands, m_random);
}

bool CMatch::BeginSession() {
    CWorldObjectManager& world = m_map.objects;
    std::array<int32_t, kPlayerSlots> teams{};
    for (size_t s = 0; s < teams.size(); ++s) teams[s] = world.ownerTeam[s];
    // A replay plays by the same clock; it records nothing and packs nothing.
    const bool replay = world.gameMode == GameMode::Replay;
    const uint32_t record = replay ? 0 : m_session.saveReplay;
    m_commands.BeginSession(world.IsNetworkGame() ? 1 : 0, &world.gameClock, record, world.localTeam, teams);
    if (world.gameMode == GameMode::SinglePlay && !replay)
        m_commands.Build(GrantRewardView{.kind = 1, .id = LocalSlot(), .amount = kStartingGold}, 0);
    bool someoneLeft = false;
    std::vector<int32_t> randomHeroes;
    for (int s = 0; s < kPlayerSlots; ++s) {
        const CPlayerSlot& slot = m_session.slots[static_cast<size_t>(s)];
        if (world.slotGone[s] && !slot.observer) someoneLeft = true;
        if (world.slotOccupied[s] && slot.randomHero) randomHeroes.push_back(s);
    }
    if (world.IsNetworkGame()) {
        // Every machine runs what one sends: the match-wide records (the
        // draw's gold, the starting day) come from the machine that may act
        // for the match alone, or each player's would count.
        const bool mayAct = !world.online || world.host;
        if (mayAct && !randomHeroes.empty()) m_commands.EmitRewardCommands(randomHeroes, 1, kRandomHeroGold, 1);
        if (!someoneLeft) m_commands.Build(GameEventView{.kind = 10, .value2 = LocalSlot()}, 1);
        if (mayAct)
            m_commands.Build(PlayerEventView{.kind = CMatchDayNight::kEventKind,
                                             .slot = static_cast<uint8_t>(m_random.Next() % 2 == 0 ? 1 : 0)},
                             1);
    }
    return someoneLeft;
}

void CMatch::Reset() {
    m_shots.Clear();
    // The footprints stood in this match's world: they go with it, while the
    // resource manager that holds their effect is still there.
    g_pEffectManager->ReleaseStandingEffects(&m_map.objects);
    ReleaseLinks();
    m_shakes.Clear();
    m_tally = MatchTally{};
    m_checksumLog.Restart();
    m_shop.restock.Reset();
    m_dayNight.Reset();
    m_map.objects.day = 1;
    m_map.objects.dayChanged = 0;
    m_paused = false;
    m_gameOver = 0;
    m_winningTeam = -1;
    m_leaving = false;
}

void CMatch::ReleaseLinks() {
    // A beam finds its ends through this match's lookup, which goes with the
    // match: the objects that show one let go of it, then the effect manager
    // takes back any that nobody held.
    for (CWorldObject* object : m_map.objects.Objects()) {
        std::list<CEffectInstance*>& shown = object->ExtraEffects();
        for (auto it = shown.begin(); it != shown.end();) {
            CEffectInstance* effect = *it;
            if (effect->GetKind() == CEffectInstance::kLink &&
                &static_cast<CLinkEffect*>(effect)->Lookup() == &m_lookup) {
                it = shown.erase(it);
                g_pEffectManager->ReleaseEffect(effect);
            } else {
                ++it;
            }
        }
    }
    g_pEffectManager->ReleaseLinkEffects(m_lookup);
}

int CMatch::Start() {
    Reset();
    return 1;
}

void CMatch::SetGameOver(int32_t team, int flag) {
    m_winningTeam = team;
    m_gameOver = flag;
    CWorldObjectManager& world = m_map.objects;
    world.worldFrozen = 1;
    // The team's base becomes untouchable: nobody attacks it after the end.
    if (team == 0 || team == 1) {
        const LordEntry& entry = m_map.scenario.Lords().entries[team];
        const int32_t baseId = entry.lordObjectId >= 0 ? entry.lordObjectId : entry.markerObjectId;
        if (CWorldObject* base = baseId >= 0 ? world.GetObjectById(baseId) : nullptr) base->stateFlags |= kBaseUntouchable;
    }
    for (CWorldObject* o : world.Objects())
        if (o->IsCombatObject() && o->alive)
            static_cast<CCombatObject*>(o)->SetOrder(OrderKind::Idle, OrderSubKind::HoldPosition, o->position, -1, -1,
                                                     1);
}

int32_t CMatch::LocalSlot() const { return m_map.objects.localSlot; }

bool CMatch::Watching() const {
    return m_map.objects.gameMode == GameMode::Replay || m_map.objects.gameMode == GameMode::Observer;
}
