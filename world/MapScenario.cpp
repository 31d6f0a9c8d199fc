/*
 * Runs the map's triggers and its lord event. Triggers and spawn groups are read from the map
 * stream, then linked and checked. Each frame UpdateTriggers evaluates them and retires the ones
 * that finish, keeping those with a spawn action findable by hash. ScanLordTriggers finds the lord
 * event and TrackLords takes its positions. UpdateLords steps it from waiting to announced,
 * SpawnLords sets it marching, and a lord's death ends it. Commands are built for the match only
 * where HasScenarioAuthority holds.
 */
#include "world/MapScenario.h"

#include <cmath>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/resource/Resource.h"
#include "engine/resource/ResourceManager.h"
#include "platform/CodePage.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/GameDataRecord.h"
#include "world/GameDataRegistry.h"
#include "world/MapAreas.h"
#include "world/TriggerElements.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

// The lords' UNIT record names (written here in UTF-8; the game data holds code page 949).
const char* const kLordRecordNames[2] = {"로드 뱀파이어", "로드 헌터"};

// The lord event is on unless the world has lordsOff set.
bool LordsOn(const CWorldObjectManager& world) { return !world.lordsOff; }

}  // namespace

bool HasScenarioAuthority(const CWorldObjectManager& world) {
    // A replay only plays back what the recording's host decided.
    if (world.gameMode == GameMode::Replay) return false;
    // Offline play always decides. Online, only the host does, so an announcement is built once
    // for the match and not once per client.
    return !world.online || world.host;
}

bool CMapScenario::FindArea(uint32_t hash, MapAreaView* out) const { return m_areas && m_areas->FindArea(hash, out); }

CMapScenario::CMapScenario() = default;

CMapScenario::~CMapScenario() { Reset(); }

// Each count is capped before anything is read for it. A unit id with no UNIT record is dropped
// from its group, so a group can hold fewer records than the file lists. The call ends by locating
// the lord event, which needs the triggers just read.
int CMapScenario::ReadTriggers(CFileStream& stream, IMatchServices& match) {
    uint32_t count = 0;
    if (!stream.ReadU32(count) || count > kMaxTriggers) {
        ErrorReport().SetError(ERR_DATA, "Trigger count %u is damaged", count);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        m_triggers.push_back(std::make_unique<CTrigger>());
        if (!m_triggers.back()->Read(stream, match)) return 0;
    }
    uint32_t groups = 0;
    if (!stream.ReadU32(groups) || groups > kMaxGroups) {
        ErrorReport().SetError(ERR_DATA, "Spawn group count %u is damaged", groups);
        return 0;
    }
    for (uint32_t g = 0; g < groups; ++g) {
        m_spawnGroups.emplace_back();
        uint32_t units = 0;
        if (!stream.ReadU32(units) || units > kMaxGroupUnits) {
            ErrorReport().SetError(ERR_DATA, "Spawn group %u is damaged", g);
            return 0;
        }
        for (uint32_t u = 0; u < units; ++u) {
            uint32_t id = 0;
            if (!stream.ReadU32(id)) {
                ErrorReport().SetError(ERR_DATA, "Spawn group %u is damaged", g);
                return 0;
            }
            if (CGameDataRecord* record = FindGameRecord(CAT_UNIT, id)) m_spawnGroups.back().push_back(record);
        }
    }
    return FindLordRecords(match);
}

// Follows ReadTriggers' layout: the trigger count and the triggers, then the group count and, for
// each group, its size and its record ids. A trigger that fails to write ends the call at once.
int CMapScenario::WriteTriggers(CFileStream& stream) {
    bool ok = stream.WriteU32(static_cast<uint32_t>(m_triggers.size()));
    for (auto& trigger : m_triggers)
        if (!trigger->Write(stream)) return 0;
    ok = ok && stream.WriteU32(static_cast<uint32_t>(m_spawnGroups.size()));
    for (const auto& group : m_spawnGroups) {
        ok = ok && stream.WriteU32(static_cast<uint32_t>(group.size()));
        for (const CGameDataRecord* record : group) ok = ok && stream.WriteU32(record->id);
    }
    return ok ? 1 : 0;
}

int CMapScenario::LinkTriggers(IMatchServices& match) {
    // Stops at the first trigger whose actions are not ready.
    for (auto& trigger : m_triggers)
        if (!trigger->AreActionsReady(match)) return 0;
    return 1;
}

int CMapScenario::CheckTriggers(IMatchServices& match) {
    for (auto& trigger : m_triggers)
        if (!trigger->CheckReferences(match)) return 0;
    return 1;
}

// A trigger whose Evaluate returns false leaves the list. Erase yields the next element, so the
// iterator advances only when the trigger stays.
void CMapScenario::UpdateTriggers(IMatchServices& match, float elapsed) {
    for (auto it = m_triggers.begin(); it != m_triggers.end();) {
        if ((*it)->Evaluate(match, elapsed)) {
            ++it;
        } else {
            Retire(std::move(*it));
            it = m_triggers.erase(it);
        }
    }
}

// Only a trigger with at least one spawn action is kept in m_retired. Any other trigger is
// destroyed when the pointer goes out of scope here.
void CMapScenario::Retire(std::unique_ptr<CTrigger> trigger) {
    for (const auto& action : trigger->actions)
        if (dynamic_cast<const CTriggerSpawnAction*>(action.get())) {
            m_retired.push_back(std::move(trigger));
            return;
        }
}

CTrigger* CMapScenario::FindTrigger(uint32_t hash) {
    for (auto& trigger : m_triggers)
        if (trigger->hash == hash) return trigger.get();
    return nullptr;
}

// Looks in the live triggers first and then in the retired ones, so a spawn trigger that has
// already finished is still found.
CTrigger* CMapScenario::FindSpawnTrigger(uint32_t hash) {
    if (CTrigger* trigger = FindTrigger(hash)) return trigger;
    for (auto& trigger : m_retired)
        if (trigger->hash == hash) return trigger.get();
    return nullptr;
}

void CMapScenario::SetTriggerEnabled(uint32_t hash, uint32_t enabled) {
    if (CTrigger* trigger = FindTrigger(hash)) trigger->enabled = enabled;
}

// Removes only the first trigger with the hash, then returns at once because erase invalidates the
// iterator.
void CMapScenario::RemoveTrigger(uint32_t hash) {
    for (auto it = m_triggers.begin(); it != m_triggers.end(); ++it) {
        if ((*it)->hash == hash) {
            Retire(std::move(*it));
            m_triggers.erase(it);
            return;
        }
    }
}

// The triggers are scanned even with lords off, so the entry ids are reset either way. A missing
// lord record or a failed link fails the whole read.
int CMapScenario::FindLordRecords(IMatchServices& match) {
    const bool lordsOn = LordsOn(match.World());
    ScanLordTriggers(lordsOn);
    // The records are looked up once the triggers have given the lord time.
    if (m_lords.lordTime > 0 && lordsOn) {
        // Entry 1's record first, as the lord records were always linked.
        for (int e = 1; e >= 0; --e) {
            // The name is converted to code page 949 before hashing, because the game data stores
            // its names in that encoding.
            const std::string name = platform::Utf8ToCp949(kLordRecordNames[e]);
            CGameDataRecord* record = FindGameRecord(CAT_UNIT, NameHash(name));
            if (!record) {
                ErrorReport().SetError(ERR_RESOURCE_LINK, GetMessageText(MSG_ERROR_NOT_FOUND_DATA), name);
                return 0;
            }
            if (!record->Link()) return 0;
            m_lords.lordRecords[e] = record;
        }
    }
    return 1;
}

// lordTime stays above zero only when the map's triggers describe a full lord event. Each early
// return that sets it to 0 turns the event off. Every entry starts with no lord and no marker, and
// the phase starts at waiting.
void CMapScenario::ScanLordTriggers(bool lordsOn) {
    for (LordEntry& entry : m_lords.entries) {
        entry.lordObjectId = -1;
        entry.markerObjectId = -1;
    }
    m_lords.phase = LordBlock::PHASE_WAITING;
    for (auto& trigger : m_triggers) {
        const CTriggerCondition* first = trigger->conditions.empty() ? nullptr : trigger->conditions.front().get();
        bool lordTimer = false;
        for (auto& action : trigger->actions) {
            auto* spawn = dynamic_cast<CTriggerSpawnAction*>(action.get());
            if (!spawn) continue;
            if (spawn->lordFlag) {
                // A group spawn names the lord it stands for by its index.
                const int32_t index = static_cast<int32_t>(spawn->lordIndex);
                // An index of 2 or more skips only this action. A negative index stops the
                // trigger's actions.
                if (index >= 2) continue;
                if (index < 0) break;
                if (first && first->Kind() == 3) {
                    // Lord index 0 fills entry 1 and index 1 fills entry 0. The first condition's
                    // object becomes the entry's marker, whose position TrackLords reads later.
                    const int number = index == 0 ? 1 : 0;
                    LordEntry& entry = m_lords.entries[number];
                    entry.triggerHash = trigger->hash;
                    entry.markerObjectId = first->ObjectId();
                    if (lordsOn) entry.lordObjectId = kLordIds[number];
                    break;
                }
                // A lord spawn without a first condition of kind 3 turns the event off when lords
                // are on.
                if (lordsOn) {
                    m_lords.lordTime = 0;
                    return;
                }
                break;
            }
            if (spawn->fixedOwnerFlag) {
                // A fixed-owner spawn places the lord of the team it names.
                if (spawn->owner == 24 || spawn->owner == 25) {
                    // Owner 24 sets entry 0's lord id and owner 25 sets entry 1's. A spawn with
                    // any other owner still counts as a lord timer.
                    const uint32_t team = spawn->owner - 24;
                    m_lords.entries[team].lordObjectId = kLordIds[team];
                }
                lordTimer = true;
            }
        }
        if (lordTimer) {
            // The trigger holding a fixed-owner spawn must open with a kind-4 condition, whose
            // Time becomes lordTime. Any other first condition turns the event off.
            if (first && first->Kind() == 4) {
                m_lords.lordTime = first->Time();
            } else {
                m_lords.lordTime = 0;
                return;
            }
        }
    }
    // With lords on, both entries need a marker id above zero.
    if (lordsOn)
        for (const LordEntry& entry : m_lords.entries)
            if (entry.markerObjectId <= 0) m_lords.lordTime = 0;
}

// Each entry must resolve its marker object, and the first one that does not turns the event off.
// The spawn point and owner are copied from the marker, and the yaw is reset to 0.
void CMapScenario::TrackLords(IMatchServices& match) {
    CWorldObjectManager& world = match.World();
    if (!(m_lords.lordTime > 0) || !LordsOn(world)) return;
    for (LordEntry& entry : m_lords.entries) {
        CWorldObject* marker = nullptr;
        if (entry.markerObjectId > 0) marker = world.GetObjectById(entry.markerObjectId);
        if (!marker) {
            // Without its spot a lord cannot appear: the map has no lords.
            m_lords.lordTime = 0;
            return;
        }
        entry.spawnPosition[0] = marker->position.x;
        entry.spawnPosition[1] = marker->position.y;
        entry.spawnPosition[2] = marker->position.z;
        entry.yaw = 0;
        entry.owner = marker->owner;
    }
}

void CMapScenario::UpdateLords(IMatchServices& match, float elapsed) {
    if (!(m_lords.lordTime > 0)) return;
    CWorldObjectManager& om = match.World();
    CGameCommandManager& cm = match.Commands();
    if (m_lords.phase == LordBlock::PHASE_WAITING) {
        if (om.gameClock < m_lords.lordTime) return;
        // Every client counts the phase; the host alone announces.
        if (HasScenarioAuthority(om)) {
            // The phase becomes announced on every machine that reaches this step, with or without
            // authority. The host first builds, for each lord, a command that removes its trigger
            // and an event carrying its marker, then one event of kind 6.
            for (const LordEntry& entry : m_lords.entries) {
                if (entry.lordObjectId < 0) continue;
                cm.Build(TriggerControlView{.operation = TriggerControlView::kRemove, .triggerHash = entry.triggerHash},
                         1);
                cm.Build(GameEventView{.kind = 5, .value1 = entry.markerObjectId, .value2 = -1}, 1);
            }
            cm.Build(GameEventView{.kind = 6}, 1);
        }
        m_lords.phase = LordBlock::PHASE_ANNOUNCED;
        return;
    }
    // Only SpawnLords sets the marching phase, so from announced nothing happens here until it has
    // run.
    if (m_lords.phase != LordBlock::PHASE_MARCHING) return;
    m_lords.marchTimer += elapsed;
    bool check = false;
    // marchTimer gathers frame time. Once it passes kMarchCheck it restarts and this frame checks
    // the marches, so the reorder test runs about once per kMarchCheck seconds and not every
    // frame.
    if (m_lords.marchTimer > kMarchCheck) {
        m_lords.marchTimer = 0;
        check = true;
    }
    for (int e = 0; e < 2; ++e) {
        const LordEntry& entry = m_lords.entries[e];
        if (entry.lordObjectId < 0) continue;
        CWorldObject* lord = om.GetObjectById(entry.lordObjectId);
        // A missing or dead lord sets the phase to ended whether or not this machine has
        // authority. The host also reports it with the other entry's slot, so losing entry 0's
        // lord gives slot 1.
        if (!lord || !lord->alive) {
            if (HasScenarioAuthority(om))
                cm.Build(PlayerEventView{.kind = 0, .slot = static_cast<uint8_t>(e == 0 ? 1 : 0)}, 1);
            m_lords.phase = LordBlock::PHASE_ENDED;
            return;
        }
        // Each lord is reordered at most once, and only by a machine with local authority over it.
        if (check && !m_lords.reordered[e] && om.HasLocalAuthority(*lord)) ReorderLord(match, e, *lord);
    }
}

// Acts only on a combat lord already under an attack-move order. The test is a square, not a
// circle. With a reach of 3 and a goal 4 units from the other lord in x, the lord is sent to the
// other lord's current position.
void CMapScenario::ReorderLord(IMatchServices& match, int entry, CWorldObject& lord) {
    auto* marching = dynamic_cast<CCombatObject*>(&lord);
    if (!marching || marching->order.kind != OrderKind::Move || marching->order.subKind != OrderSubKind::AttackMove)
        return;
    CWorldObject* other = match.World().GetObjectById(m_lords.entries[1 - entry].lordObjectId);
    if (!other) return;
    const float reach = other->bounds.horizontalRadius;
    const platform::Vec3& goal = marching->order.point;
    if (std::fabs(goal.x - other->position.x) > reach || std::fabs(goal.z - other->position.z) > reach) {
        match.Commands().Build(UnitOrderView{.kind = OrderKind::Move,
                                             .subKind = SubKindByte(OrderSubKind::AttackMove),
                                             .extraId = -1,
                                             .unitId = lord.id,
                                             .targetId = -1,
                                             .point = other->position,
                                             .position = lord.position,
                                             .hitPoints = lord.hitPoints},
                               1);
        m_lords.reordered[entry] = true;
    }
}

// With lords off, no lord is made, but the phase still goes to marching. An entry with no record,
// or whose object cannot be made, initialised or registered, is skipped while the other still
// spawns.
void CMapScenario::SpawnLords(IMatchServices& match, int32_t level0, int32_t level1) {
    CWorldObjectManager& om = match.World();
    if (!LordsOn(om)) {
        m_lords.phase = LordBlock::PHASE_MARCHING;
        return;
    }
    for (int e = 0; e < 2; ++e) {
        LordEntry& entry = m_lords.entries[e];
        CGameDataRecord* record = m_lords.lordRecords[e];
        if (!record) continue;
        CWorldObject* lord = om.CreateObject(0);
        if (!lord) continue;
        lord->owner = entry.owner;
        // An owner outside 0..kOwnerCount-1 gets team 0 instead of an ownerTeam lookup.
        lord->team = entry.owner >= 0 && entry.owner < kOwnerCount ? om.ownerTeam[entry.owner] : 0;
        const platform::Vec3 at{entry.spawnPosition[0], entry.spawnPosition[1], entry.spawnPosition[2]};
        const int32_t level = e == 0 ? level0 : level1;
        // A level of 0 or less becomes 1.
        if (!lord->InitFromRecord(at, record, level > 0 ? level : 1, entry.yaw, 1.0f)) {
            om.DestroyObject(lord);
            continue;
        }
        lord->recordName = record->name;
        auto* combat = dynamic_cast<CCombatObject*>(lord);
        if (combat) {
            combat->RebuildSkills(-1);
            combat->SetOrder(OrderKind::Idle, OrderSubKind::Default, at, -1, -1);
        }
        platform::Vec3 goal = at;
        MapAreaView area;
        // Entry 0 marches to the area named "Team2" and entry 1 to "Team1". Without that area, the
        // goal stays at the spawn point and the facing is left as initialised.
        char name[8] = "Team2";
        name[4] = e == 0 ? '2' : '1';
        if (m_areas && m_areas->FindArea(NameHash(name), &area)) {
            goal = area.centre;
            platform::Vec3 toward{goal.x - at.x, 0, goal.z - at.z};
            const float length = std::sqrt(toward.x * toward.x + toward.z * toward.z);
            // A zero horizontal length would divide by zero, so the facing is then left unchanged.
            if (length > 0) lord->SetFacing({toward.x / length, 0, toward.z / length});
        }
        // Registered under kLordIds[e], the same id ScanLordTriggers stored for this entry, so
        // UpdateLords and ReorderLord find the lord by it.
        if (!om.RegisterObject(lord, kLordIds[e], 1, 1)) {
            om.DestroyObject(lord);
            continue;
        }
        match.Commands().Build(UnitOrderView{.kind = OrderKind::Move,
                                             .subKind = SubKindByte(OrderSubKind::AttackMove),
                                             .extraId = -1,
                                             .unitId = lord->id,
                                             .targetId = -1,
                                             .point = goal,
                                             .position = lord->position,
                                             .hitPoints = lord->hitPoints},
                               0);
    }
    m_lords.phase = LordBlock::PHASE_MARCHING;
}

// Releases each record's resources and clears lordTime, which stops TrackLords and UpdateLords.
void CMapScenario::ReleaseLordRecords() {
    for (CGameDataRecord*& record : m_lords.lordRecords) {
        if (record) record->ReleaseResources();
        record = nullptr;
    }
    m_lords.lordTime = 0;
}

// A null resource is ignored. Each held resource is released through the resource manager on
// Reset.
void CMapScenario::HoldResource(CResource* resource) {
    if (resource) m_held.push_back(resource);
}

// The triggers are cleared first, then the lord records are released, then the held resources.
void CMapScenario::Reset() {
    m_triggers.clear();
    m_retired.clear();
    m_spawnGroups.clear();
    ReleaseLordRecords();
    for (CResource* resource : m_held) g_pResourceManager->ReleaseResource(resource);
    m_held.clear();
}
