/*
 * Gives each kind of trigger condition and action its behaviour. Each element reads and writes its
 * fields through one Serialize routine. When reading, an element may also tie itself to the world,
 * binding an object, loading a sound or resetting an area's hero slots. Tests and executions run
 * against the match services they are handed. Most effects on the world are not applied directly
 * but are built as game commands, and many are skipped unless the world has scenario authority.
 * Reference and resource checks report what is missing through the error report and return 0.
 */
#include "world/TriggerElements.h"

#include <algorithm>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/Random.h"
#include "engine/resource/Resource.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "platform/CodePage.h"
#include "world/MatchServices.h"
#include "world/CombatObject.h"
#include "world/GameDataRecord.h"
#include "world/GameDataRegistry.h"
#include "world/MapAreas.h"
#include "world/MapScenario.h"
#include "world/MatchServices.h"
#include "world/SpatialTree.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

// Object ids are stored unsigned in trigger data but looked up as signed.
CWorldObject* FindObject(IMatchServices& match, uint32_t id) {
    return match.World().GetObjectById(static_cast<int32_t>(id));
}

uint32_t MissingObject(uint32_t id) {
    ErrorReport().SetError(ERR_RESOURCE_LINK, GetMessageText(MSG_ERROR_NOT_FOUND_OBJECT), static_cast<int32_t>(id));
    return 0;
}

uint32_t MissingData(const char* what) {
    ErrorReport().SetError(ERR_RESOURCE_LINK, GetMessageText(MSG_ERROR_NOT_FOUND_DATA), what);
    return 0;
}

// Hidden objects (scene flag bit 6) cannot be what a trigger names.
uint32_t CheckObject(IMatchServices& match, uint32_t id) {
    CWorldObject* object = FindObject(match, id);
    if (!object || (object->flags & SO_HIDDEN)) return MissingObject(id);
    return 1;
}

// The word names the missing thing in the error report.
uint32_t CheckArea(IMatchServices& match, uint32_t hash, const char* word) {
    MapAreaView area;
    return match.Scenario().FindArea(hash, &area) ? 1 : MissingData(word);
}

// A sound named by a trigger; an empty name is no sound. A failed load with
// sound on leaves its text in the report and the trigger goes on without it.
CResource* LoadSound(const std::string& name) {
    if (name.empty() || !g_pResourceManager->SoundDeviceUsable()) return nullptr;
    CResource* sound = g_pResourceManager->GetResource(name.c_str(), RES_SOUND_EFFECT, nullptr, 1);
    if (!sound) ErrorReport().Set(ErrorReport().GetCode(), FormatText("Sound load fail %s\n", name));
    return sound;
}

void PlaySound(CResource* sound) {
    if (auto* effect = dynamic_cast<CSoundEffect*>(sound)) effect->Play(false);
}

// Seen flags are kept per side: this machine's is its sight layer.
bool IsSeenHere(const CWorldObjectManager& world, const CWorldObject& object) {
    // A negative or out-of-range layer counts as not seen, so no seen flag outside the array is
    // read.
    const int32_t layer = world.sightLayer;
    return layer >= 0 && layer < kPlayerSlots && object.seen[layer] > 0;
}

// Success is judged once, from the stream's failure state after all fields have been serialized.
bool SerializeAll(CFileStream& s) { return !s.Failed(); }

// The delay-then-interval clock of conditions 0 and 1: true when an interval has passed.
bool AdvanceClock(float elapsed, float firstDelay, float interval, float& clock, uint32_t& started) {
    clock += elapsed;
    if (!started) {
        if (clock > firstDelay) {
            started = 1;
            clock = interval + 1.0f;
        }
        return false;
    }
    if (clock > interval) {
        clock = 0;
        return true;
    }
    return false;
}

}  // namespace

// ---- conditions ----

uint32_t CTimerCondition::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(firstDelay);
    s.Serialize(interval);
    s.Serialize(repeatCount);
    return SerializeAll(s);
}

// A repeatCount of 0 fires on every interval. Otherwise the count cycles: with repeatCount 2 it
// fires on counts 0 and 1, skips the interval on count 2 while resetting to 0, then fires again.
uint32_t CTimerCondition::Test(IMatchServices&, float elapsed) {
    if (!AdvanceClock(elapsed, firstDelay, interval, clock, started)) return 0;
    if (repeatCount == 0) return 1;
    const uint32_t c = fired++;
    if (c == repeatCount) {
        fired = 0;
        return 0;
    }
    return 1;
}

uint32_t CAreaClearedCondition::Serialize(CFileStream& s, const TriggerRead* read) {
    // Only a read trigger gets an owner. A condition built in code has none, so it counts as
    // cleared whenever its clock fires.
    if (read) owner = &read->trigger;
    s.Serialize(firstDelay);
    s.Serialize(interval);
    return SerializeAll(s);
}

// Only spawn actions (kinds 0 and 6) of the owning trigger are checked. The area is not cleared
// while any unit of that spawn's owner stays within the area's reach. Spawn areas the scenario
// cannot find are skipped.
uint32_t CAreaClearedCondition::Test(IMatchServices& match, float elapsed) {
    if (!AdvanceClock(elapsed, firstDelay, interval, clock, started)) return 0;
    if (!HasScenarioAuthority(match.World())) return 0;
    if (!owner) return 1;
    for (auto& action : owner->actions) {
        const uint32_t kind = action->Kind();
        if (kind != 0 && kind != 6) continue;
        auto& spawn = static_cast<CTriggerSpawnAction&>(*action);
        MapAreaView area;
        if (!match.Scenario().FindArea(spawn.areaHash, &area)) continue;
        if (match.Tree().AnyOwnedUnitInArea(area.centre, AreaReach(area), static_cast<int32_t>(spawn.owner))) return 0;
    }
    return 1;
}

uint32_t CAreaAlertCondition::Serialize(CFileStream& s, const TriggerRead* read) {
    s.Serialize(areaHash);
    s.Serialize(filter);
    if (s.Failed()) return 0;
    if (read && read->match.World().IsNetworkGame()) {
        MapAreaView area;
        // One place per player slot, indexed by slot.
        if (read->match.Scenario().FindArea(areaHash, &area) && area.heroIds) area.heroIds->assign(kPlayerSlots, -1);
    }
    return 1;
}

// This condition returns 1 on every path, so it never holds its trigger back. Its own work is the
// half-second area query, which sends a map alert for whichever object the query returns.
uint32_t CAreaAlertCondition::Test(IMatchServices& match, float elapsed) {
    clock += elapsed;
    if (clock <= 0.5f) return 1;
    clock = 0;
    MapAreaView area;
    if (!match.Scenario().FindArea(areaHash, &area) || !area.heroIds) return 1;
    CWorldObject* seen =
        match.Tree().QueryArea(area.centre, area.width, area.depth, *area.heroIds, static_cast<int32_t>(filter));
    if (seen)
        match.Commands().Build(MapAlertView{.unitId = seen->id, .alert = MapAlertFields::At(seen->position, 2)}, 0);
    return 1;
}

uint32_t CAreaAlertCondition::LinkReferences(IMatchServices& match) { return CheckArea(match, areaHash, "Area"); }

uint32_t CObjectDeadCondition::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(objectId);
    return SerializeAll(s);
}

// A missing object counts as not dead.
uint32_t CObjectDeadCondition::Test(IMatchServices& match, float) {
    CWorldObject* object = FindObject(match, objectId);
    return object && object->alive == 0 ? 1 : 0;
}

uint32_t CObjectDeadCondition::LinkReferences(IMatchServices& match) { return CheckObject(match, objectId); }

uint32_t CGameTimeCondition::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(gameTime);
    return SerializeAll(s);
}

uint32_t CGameTimeCondition::Test(IMatchServices& match, float) { return match.World().gameClock >= gameTime ? 1 : 0; }

uint32_t CIntervalCondition::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(interval);
    return SerializeAll(s);
}

// The test is strictly greater, and the leftover time is dropped on reset. With interval 1 and
// frames of 0.6 seconds, the clock reaches 0.6, then 1.2, which fires and resets to 0, so the
// condition fires every second frame.
uint32_t CIntervalCondition::Test(IMatchServices&, float elapsed) {
    clock += elapsed;
    if (clock <= interval) return 0;
    clock = 0;
    return 1;
}

CBoundUnitCondition::CBoundUnitCondition(const CBoundUnitCondition& other)
    : CTriggerElementOf<CBoundUnitCondition, CTriggerCondition>(other),
      objectId(other.objectId),
      cooldown(other.cooldown),
      areaHashes(other.areaHashes),
      soundName(other.soundName),
      sound(other.sound),
      clock(other.clock),
      triggerHash(other.triggerHash) {
    // Each copy takes its own reference to the shared sound, so the destructor's release in every
    // copy stays balanced.
    if (sound) sound->AddRef();
}

CBoundUnitCondition::~CBoundUnitCondition() {
    if (sound) g_pResourceManager->ReleaseResource(sound);
}

uint32_t CBoundUnitCondition::Serialize(CFileStream& s, const TriggerRead* read) {
    s.Serialize(objectId);
    s.Serialize(cooldown);
    uint32_t n = static_cast<uint32_t>(areaHashes.size());
    s.Serialize(n);
    // The area count is bounded before the resize, so a damaged count cannot allocate a huge
    // vector.
    if (s.Failed() || n > CTrigger::kMaxElements) return 0;
    areaHashes.resize(n);
    for (uint32_t& hash : areaHashes) s.Serialize(hash);
    s.Serialize(soundName);
    if (s.Failed()) return 0;
    if (read) {
        triggerHash = read->trigger.hash;
        // The bound object records this trigger's hash, which ties it back to the trigger.
        if (CWorldObject* object = FindObject(read->match, objectId)) object->boundTrigger = triggerHash;
        sound = LoadSound(soundName);
    }
    return 1;
}

// Always returns 0, so this condition never fires its trigger by testing. The clock it advances
// serves as the cooldown that Notify compares against.
uint32_t CBoundUnitCondition::Test(IMatchServices&, float elapsed) {
    clock += elapsed;
    return 0;
}

uint32_t CBoundUnitCondition::LinkReferences(IMatchServices& match) { return CheckObject(match, objectId); }

// The value is a unit id. For kind 0, the unit is stopped, and with authority a run-trigger
// command is built: value2 is 1 when the cooldown has passed, which also restarts the clock, and 2
// otherwise.
void CBoundUnitCondition::Notify(IMatchServices& match, uint32_t kind, uint32_t value) {
    CWorldObjectManager& world = match.World();
    CWorldObject* unit = FindObject(match, value);
    CGameCommandManager& cm = match.Commands();
    if (kind == 0) {
        if (auto* combat = dynamic_cast<CCombatObject*>(unit))
            combat->SetOrder(OrderKind::Idle, OrderSubKind::Default, combat->position, -1, -1);
        if (!HasScenarioAuthority(world)) return;
        if (cooldown < clock) {
            clock = 0;
            cm.Build(RunTriggerView{.value1 = value, .triggerHash = triggerHash, .value2 = 1}, 1);
        } else {
            cm.Build(RunTriggerView{.value1 = value, .triggerHash = triggerHash, .value2 = 2}, 1);
        }
        return;
    }
    // Kind 2 lowers the unit's restore counter, clamped at 0, then goes on into the kind 1
    // handling. Any kind other than 0, 1 or 2 is ignored.
    if (kind == 2) {
        if (unit) {
            --unit->restoreCounter;
            if (unit->restoreCounter <= 0) unit->restoreCounter = 0;
        }
    } else if (kind != 1) {
        return;
    }
    // The bound object is given an attack-move order at its own position. The sound plays only
    // where this machine can see the object.
    if (auto* own = dynamic_cast<CCombatObject*>(FindObject(match, objectId))) {
        own->SetOrder(OrderKind::Attack, OrderSubKind::Move, own->position, -1, -1);
        if (own->GetModel()) own->SetAction(nullptr, 0, 0);
        if (sound && IsSeenHere(world, *own)) PlaySound(sound);
    }
    if (!unit) return;
    unit->stateFlags |= STATE_STEALTH;
    if (!HasScenarioAuthority(world) || areaHashes.empty()) return;
    // One of the listed areas is picked at random. If the scenario cannot find it, no restore
    // command is built.
    const int pick = RandomRange(match.Random(), 0, static_cast<int>(areaHashes.size()) - 1);
    MapAreaView area;
    if (match.Scenario().FindArea(areaHashes[static_cast<size_t>(pick)], &area))
        cm.Build(RestoreUnitView{.unitId = unit->id, .point = area.centre}, 1);
}

uint32_t CWorldFlagCondition::Test(IMatchServices& match, float) {
    const uint32_t a = match.World().worldFlagA;
    const uint32_t b = match.World().worldFlagB;
    // Kind 7 holds when flag A is zero and flag B is set. Kind 8 holds when both flags are set.
    if (kind == 7) return a == 0 && b != 0 ? 1 : 0;
    return a != 0 && b != 0 ? 1 : 0;
}

// ---- actions ----

uint32_t CTriggerSpawnAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(areaHash);
    s.Serialize(unitId);
    uint32_t n = static_cast<uint32_t>(drops.size());
    s.Serialize(n);
    // The drop count is bounded by kMaxDrops before the resize.
    if (s.Failed() || n > kMaxDrops) return 0;
    drops.resize(n);
    for (Drop& drop : drops) {
        s.Serialize(drop.itemId);
        s.Serialize(drop.value);
    }
    s.Serialize(dropBase);
    s.Serialize(count);
    s.Serialize(extraValue);
    s.Serialize(owner);
    s.Serialize(lordFlag);
    s.Serialize(lordIndex);
    s.Serialize(fixedOwnerFlag);
    if (s.Failed()) return 0;
    // Records are resolved whenever the stream is reading. A drop whose item record is missing
    // keeps a null record and a name hash of 0.
    if (s.mode() == CFileStream::MODE_READ) {
        unit = FindGameRecord(CAT_UNIT, unitId);
        for (Drop& drop : drops) {
            drop.record = FindGameRecord(CAT_ITEM, drop.itemId);
            drop.nameHash = drop.record ? NameHash(drop.record->name) : 0;
        }
    }
    return 1;
}

// Always returns 1, so spawning never spends the trigger. Without authority, or with neither a
// unit record nor the lord flag, nothing is sent.
uint32_t CTriggerSpawnAction::Execute(IMatchServices& match) {
    if (!HasScenarioAuthority(match.World()) || (!unit && !lordFlag)) return 1;
    uint32_t lordRecordId = 0;
    if (lordFlag) {
        auto& groups = match.Scenario().SpawnGroups();
        // An out-of-range or empty group leaves the lord record id at 0.
        if (lordIndex < groups.size() && !groups[lordIndex].empty()) {
            const auto& group = groups[lordIndex];
            lordRecordId =
                group[static_cast<size_t>(RandomRange(match.Random(), 0, static_cast<int>(group.size()) - 1))]->id;
        }
    }
    // One byte carries the count.
    const uint32_t sent = std::min<uint32_t>(count, 255);
    uint32_t ownerCode = 0;
    if (fixedOwnerFlag) {
        // Owner 24 maps to code 13, and any other owner maps to code 14.
        ownerCode = owner == 24 ? 13 : 14;
    } else {
        uint32_t& counter = match.World().spawnCounter;
        // A block of ids is reserved for the spawned units. When the counter is below the base, or
        // when the block would pass the id limit, allocation restarts at the base. For example, a
        // counter 10 below the limit with 20 units resets to the base, sends the base as the code,
        // and leaves the counter at base plus 20.
        if (counter < CWorldObjectManager::kSpawnIdBase ||
            counter + sent > static_cast<uint32_t>(CWorldObjectManager::kIdLimit))
            counter = CWorldObjectManager::kSpawnIdBase;
        ownerCode = counter;
        counter += sent;
    }
    MapAreaView area;
    match.Scenario().FindArea(areaHash, &area);
    // An action not found in its trigger sends index -1, which the byte holds as 255.
    const int32_t index = trigger ? trigger->FindActionIndex(this) : -1;
    match.Commands().Build(SpawnUnitView{.count = static_cast<uint8_t>(sent),
                                         .actionIndex = static_cast<uint8_t>(index),
                                         .point = area.centre,
                                         .triggerHash = trigger ? trigger->hash : 0,
                                         .lordRecordId = lordRecordId,
                                         .owner = ownerCode},
                           1);
    return 1;
}

// With the lord flag, every record in the chosen group must link. Otherwise only the unit record
// must link. Drop records with bit 30 set in their flags are not linked.
uint32_t CTriggerSpawnAction::LinkResources(IMatchServices& match) {
    if (lordFlag) {
        auto* groups = &match.Scenario().SpawnGroups();
        if (!groups || lordIndex >= groups->size() || (*groups)[lordIndex].empty()) {
            ErrorReport().Set(ErrorReport().GetCode(), FormatText("error create monster Index<-Trigger Name : %s",
                                                                  trigger ? trigger->name : std::string()));
            return 0;
        }
        for (CGameDataRecord* record : (*groups)[lordIndex])
            if (!record->Link()) return 0;
    } else if (unit && !unit->Link()) {
        return 0;
    }
    for (const Drop& drop : drops)
        if (drop.record && !(drop.record->flags & (1u << 30)) && !drop.record->Link()) return 0;
    return 1;
}

uint32_t CTriggerSpawnAction::CheckReferences(IMatchServices& match) {
    // A missing unit record is reported by its numeric id. The other two words are converted to
    // the CP949 code page before they are reported.
    if (!lordFlag && !unit) return MissingData(std::to_string(unitId).c_str());
    for (const Drop& drop : drops)
        if (!drop.record) return MissingData(platform::Utf8ToCp949("드롭 아이템").c_str());
    return CheckArea(match, areaHash, platform::Utf8ToCp949("지역정보").c_str());
}

uint32_t CAreaMarkerAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(value);
    s.Serialize(areaHash);
    return SerializeAll(s);
}

uint32_t CAreaMarkerAction::CheckReferences(IMatchServices& match) { return CheckArea(match, areaHash, "Area"); }

uint32_t CMakeTargetableAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(objectId);
    return SerializeAll(s);
}

// Always returns 0, so the trigger is spent. The flag command is sent only while pending is set,
// and sending it clears pending.
uint32_t CMakeTargetableAction::Execute(IMatchServices& match) {
    if (pending) {
        pending = 0;
        match.Commands().Build(UnitFlagsView{.unitId = static_cast<int32_t>(objectId), .set = 0, .mask = 0x80000}, 0);
    }
    return 0;
}

uint32_t CMakeTargetableAction::CheckReferences(IMatchServices& match) { return CheckObject(match, objectId); }

uint32_t CObjectMarkerAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(objectId);
    // Every element of values is serialized, so the body always has the same length.
    for (uint32_t& v : values) s.Serialize(v);
    return SerializeAll(s);
}

uint32_t CObjectMarkerAction::CheckReferences(IMatchServices& match) { return CheckObject(match, objectId); }

uint32_t CTriggerControlAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(targetHash);
    return SerializeAll(s);
}

uint32_t CTriggerControlAction::Execute(IMatchServices& match) {
    if (!HasScenarioAuthority(match.World())) return 1;
    CTrigger* target = match.Scenario().FindTrigger(targetHash);
    // Kind 4 works once. It disables the target here and sends a remove command, and the done flag
    // stops any repeat. Kinds 15 and 16 send an enable or a disable command each time they run
    // while the target exists.
    if (kind == 4) {
        if (done || !target) return 1;
        done = 1;
        target->enabled = 0;
        match.Commands().Build(TriggerControlView{.operation = TriggerControlView::kRemove, .triggerHash = targetHash},
                               1);
        return 1;
    }
    if (target)
        match.Commands().Build(
            TriggerControlView{.operation = kind == 15 ? TriggerControlView::kEnable : TriggerControlView::kDisable,
                               .triggerHash = targetHash},
            1);
    return 1;
}

uint32_t CTriggerControlAction::CheckReferences(IMatchServices& match) {
    return match.Scenario().FindTrigger(targetHash) ? 1 : MissingData("Trigger");
}

uint32_t CPlayerEventAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(slot);
    return SerializeAll(s);
}

// The command is sent only once, but 0 is returned even without authority, so the trigger is
// always spent.
uint32_t CPlayerEventAction::Execute(IMatchServices& match) {
    if (HasScenarioAuthority(match.World()) && !done) {
        done = 1;
        match.Commands().Build(PlayerEventView{.kind = 0, .slot = static_cast<uint8_t>(slot)}, 1);
    }
    return 0;
}

uint32_t CTeamRewardAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(team);
    s.Serialize(amount);
    s.Serialize(rewardKind);
    s.Serialize(onceFlag);
    s.Serialize(shareFlag);
    return SerializeAll(s);
}

uint32_t CTeamRewardAction::Execute(IMatchServices& match) {
    // The result is fixed before the authority check: onceFlag 1 spends the trigger whether or not
    // a reward is sent.
    const uint32_t result = onceFlag != 1 ? 1 : 0;
    CWorldObjectManager& om = match.World();
    if (!HasScenarioAuthority(om)) return result;
    std::vector<int32_t> ids;
    // Heroes are the objects whose ids are the player slots, so object ids 0 up to kPlayerSlots
    // minus 1 are searched.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CWorldObject* hero = om.GetObjectById(slot);
        if (hero && hero->team == static_cast<int32_t>(team)) ids.push_back(hero->id);
    }
    int32_t share = static_cast<int32_t>(amount);
    // A shared reward is split by integer division: 300 among 3 active players gives 100 each.
    // Outside a network game, or with no active players, no reward is sent.
    if (shareFlag) {
        const int32_t players = om.CountActivePlayers(-1);
        if (!om.IsNetworkGame() || players < 1) return result;
        share /= players;
    }
    match.Commands().EmitRewardCommands(ids, rewardKind, share, 1);
    return result;
}

uint32_t CSystemMessageAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(text);
    s.Serialize(onceFlag);
    return SerializeAll(s);
}

uint32_t CSystemMessageAction::Execute(IMatchServices& match) {
    match.Commands().Build(ChatView{.slot = kChatFromSystem, .allFlag = 1, .text = text, .color = 0xFFFFFFFFu}, 0);
    // A nonzero onceFlag spends the trigger after the message.
    return onceFlag == 0 ? 1 : 0;
}

uint32_t CMapAlertAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(value);
    s.Serialize(x);
    s.Serialize(z);
    return SerializeAll(s);
}

uint32_t CMapAlertAction::Execute(IMatchServices& match) {
    match.Commands().Build(
        MapAlertView{.unitId = static_cast<int32_t>(value), .alert = MapAlertFields::At(platform::Vec3{x, 0, z}, 2)},
        0);
    // The alert point lies at height 0. Returning 0 spends the trigger.
    return 0;
}

uint32_t CPlaySoundAction::Serialize(CFileStream& s, const TriggerRead* read) {
    s.Serialize(soundName);
    if (s.Failed()) return 0;
    if (read) {
        sound = LoadSound(soundName);
        // The scenario is handed the loaded sound to hold.
        if (sound) read->match.Scenario().HoldResource(sound);
    }
    return 1;
}

// An unloaded sound is null, and the dynamic_cast in PlaySound turns it into no play. Returning 0
// spends the trigger.
uint32_t CPlaySoundAction::Execute(IMatchServices&) {
    PlaySound(sound);
    return 0;
}

uint32_t CObjectAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(objectId);
    // Only kind 14 carries a value after the object id, so the body length depends on the kind.
    if (kind == 14) s.Serialize(value);
    return SerializeAll(s);
}

uint32_t CObjectAction::Execute(IMatchServices& match) {
    if (CWorldObject* object = FindObject(match, objectId)) {
        // Kind 12 kills the object. Kind 14 only resets the action of an object that has a model.
        // Either way, the trigger is spent.
        if (kind == 12)
            object->Die();
        else if (object->GetModel())
            object->SetAction(nullptr, 0, 0);
    }
    return 0;
}

uint32_t CSendUnitToAreaAction::Serialize(CFileStream& s, const TriggerRead*) {
    s.Serialize(objectId);
    return SerializeAll(s);
}

uint32_t CSendUnitToAreaAction::Execute(IMatchServices& match) {
    // Without authority nothing happens and the trigger stays enabled. With authority, the command
    // is sent and the owning trigger is disabled instead of spent, because 1 is returned.
    if (!HasScenarioAuthority(match.World())) return 1;
    match.Commands().Build(
        UnitToAreaView{.unitId = static_cast<int32_t>(objectId), .triggerHash = trigger ? trigger->hash : 0}, 1);
    if (trigger) trigger->enabled = 0;
    return 1;
}
