/*
 * Makes trigger conditions and actions from their numeric kinds, reads and writes a trigger
 * record, and runs the trigger's elements each frame. The record holds the name, then a condition
 * count followed by a kind and body for each condition, then the same for actions. Read rebuilds
 * each element through Create and lets the element read its own body. Write asks each element for
 * its kind and body.
 */
#include "world/Trigger.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/NameHash.h"
#include "world/TriggerElements.h"

// Kinds 7 and 8 share one class, which keeps the kind so it can tell them apart. Any kind above 8
// gives null.
std::unique_ptr<CTriggerCondition> CTriggerCondition::Create(uint32_t kind) {
    switch (kind) {
        case 0: return std::make_unique<CTimerCondition>();
        case 1: return std::make_unique<CAreaClearedCondition>();
        case 2: return std::make_unique<CAreaAlertCondition>();
        case 3: return std::make_unique<CObjectDeadCondition>();
        case 4: return std::make_unique<CGameTimeCondition>();
        case 5: return std::make_unique<CIntervalCondition>();
        case 6: return std::make_unique<CBoundUnitCondition>();
        case 7:
        case 8: return std::make_unique<CWorldFlagCondition>(kind);
        default: return nullptr;
    }
}

// Kinds 4, 15 and 16, and kinds 12 and 14, pass the kind to a class that branches on it. Kinds
// above 16 give null.
std::unique_ptr<CTriggerAction> CTriggerAction::Create(uint32_t kind) {
    switch (kind) {
        case 0:
        case 6: return std::make_unique<CTriggerSpawnAction>();
        case 1:
        case 8: return std::make_unique<CAreaMarkerAction>();
        case 2: return std::make_unique<CMakeTargetableAction>();
        case 3: return std::make_unique<CObjectMarkerAction>();
        case 4:
        case 15:
        case 16: return std::make_unique<CTriggerControlAction>(kind);
        case 5: return std::make_unique<CPlayerEventAction>();
        case 7: return std::make_unique<CTeamRewardAction>();
        case 9: return std::make_unique<CSystemMessageAction>();
        case 10: return std::make_unique<CMapAlertAction>();
        case 11: return std::make_unique<CPlaySoundAction>();
        case 12:
        case 14: return std::make_unique<CObjectAction>(kind);
        case 13: return std::make_unique<CSendUnitToAreaAction>();
        default: return nullptr;
    }
}

// The hash is recomputed on every rename, because the scenario and game commands find triggers by
// hash, not by name.
void CTrigger::SetName(const std::string& text) {
    name = text;
    hash = NameHash(name);
}

namespace {

// Reports damaged data under the trigger's name and returns 0, so Read can fail in one statement.
int Damaged(const CTrigger& trigger, const char* what) {
    ErrorReport().SetError(ERR_DATA, "Trigger %s: %s", trigger.name, what);
    return 0;
}

}  // namespace

// Each write runs only while all the writes before it succeeded, so the first stream failure stops
// further output and makes the result 0.
int CTrigger::Write(CFileStream& stream) {
    bool ok = stream.WriteString(name.c_str()) != 0;
    ok = ok && stream.WriteU32(static_cast<uint32_t>(conditions.size()));
    for (auto& condition : conditions) {
        ok = ok && stream.WriteU32(condition->Kind());
        ok = ok && condition->Serialize(stream, nullptr);
    }
    ok = ok && stream.WriteU32(static_cast<uint32_t>(actions.size()));
    for (auto& action : actions) {
        ok = ok && stream.WriteU32(action->Kind());
        ok = ok && action->Serialize(stream, nullptr);
    }
    return ok ? 1 : 0;
}

// Counts are checked against kMaxElements before any loop runs, so damaged data cannot drive a
// huge read. Each element is appended before its body is read, so a half-read element stays in the
// trigger when its body fails. Actions get their owner pointer here, as AddAction gives it to
// actions built in code.
int CTrigger::Read(CFileStream& stream, IMatchServices& match) {
    const TriggerRead read{*this, match};
    std::string text;
    stream.ReadString(text);
    if (stream.Failed()) return Damaged(*this, "name");
    SetName(text);
    uint32_t count = 0;
    if (!stream.ReadU32(count) || count > kMaxElements) return Damaged(*this, "condition count");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        if (!stream.ReadU32(kind)) return Damaged(*this, "condition kind");
        // A kind this client does not know (a later map editor's) is a kind
        // word alone: it makes nothing and the next word is the next kind.
        std::unique_ptr<CTriggerCondition> condition = CTriggerCondition::Create(kind);
        if (!condition) continue;
        conditions.push_back(std::move(condition));
        if (!conditions.back()->Serialize(stream, &read) || stream.Failed()) return Damaged(*this, "condition");
    }
    if (!stream.ReadU32(count) || count > kMaxElements) return Damaged(*this, "action count");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        if (!stream.ReadU32(kind)) return Damaged(*this, "action kind");
        std::unique_ptr<CTriggerAction> action = CTriggerAction::Create(kind);
        if (!action) continue;  // as an unknown condition kind
        action->trigger = this;
        actions.push_back(std::move(action));
        if (!actions.back()->Serialize(stream, &read) || stream.Failed()) return Damaged(*this, "action");
    }
    return 1;
}

// Conditions are tested in order, and the first false one ends the frame, so later conditions'
// clocks do not advance that frame. Once every condition holds, all actions run even after one
// reports it is spent. For example, actions returning 1, 0, 1 all run, and the trigger returns 0.
// A disabled trigger, or one with no actions, is never spent.
int CTrigger::Evaluate(IMatchServices& match, float elapsed) {
    if (!enabled) return 1;
    for (auto& condition : conditions)
        if (!condition->Test(match, elapsed)) return 1;
    if (actions.empty()) return 1;
    bool spent = false;
    for (auto& action : actions)
        if (!action->Execute(match)) spent = true;
    return spent ? 0 : 1;
}

// Stops at the first action that fails to link, so the actions after it stay unlinked.
int CTrigger::AreActionsReady(IMatchServices& match) {
    for (auto& action : actions)
        if (!action->LinkResources(match)) return 0;
    return 1;
}

int CTrigger::CheckReferences(IMatchServices& match) {
    for (auto& condition : conditions)
        if (!condition->LinkReferences(match)) return 0;
    for (auto& action : actions)
        if (!action->CheckReferences(match)) return 0;
    return 1;
}

void CTrigger::NotifyConditions(IMatchServices& match, uint32_t kind, uint32_t value) {
    for (auto& condition : conditions) condition->Notify(match, kind, value);
}

// Matches by address and returns the action's position in this trigger's list, or -1 when the
// action is not in it.
int32_t CTrigger::FindActionIndex(const CTriggerAction* action) const {
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].get() == action) return static_cast<int32_t>(i);
    return -1;
}

void CTrigger::AddCondition(std::unique_ptr<CTriggerCondition> condition) {
    if (condition) conditions.push_back(std::move(condition));
}

// Null is ignored. Otherwise the back-pointer is set, so the action can find its trigger's hash
// and index when it executes.
void CTrigger::AddAction(std::unique_ptr<CTriggerAction> action) {
    if (!action) return;
    action->trigger = this;
    actions.push_back(std::move(action));
}
