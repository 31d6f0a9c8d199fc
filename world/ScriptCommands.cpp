/*
 * Runs the commands of a mission script. A mission holds a start block and events, and each event
 * holds a condition block and an execute block. Each command tests the world or the script host,
 * or acts on them, often through the match's command builder. BuildRegistry keys numbered commands
 * by a hash of their keyword word and number, so timer-control and message commands can reach the
 * checks they drive. Commands reach their match and host through their manager, and most of them
 * end quietly when an object, area or record is not found.
 */
#include "world/ScriptCommands.h"

#include <algorithm>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/NameHash.h"
#include "engine/render/Camera.h"
#include "ui/UiManager.h"
#include "ui/UiTypes.h"
#include "ui/UiWindow.h"
#include "world/MatchServices.h"
#include "world/GameDataRecord.h"
#include "world/GameDataRegistry.h"
#include "world/MapAreas.h"
#include "world/MapScenario.h"
#include "world/ScriptHost.h"
#include "world/ScriptManager.h"
#include "world/SkillInstance.h"
#include "world/SpatialTree.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

// The largest amount a reward record carries: its field is an unsigned 16 bits.
constexpr int32_t kMaxRewardAmount = 0xFFFF;

// Words exist only for the keywords whose numbered commands are looked up by other commands; any
// other keyword maps to an empty word.
const char* KeywordWord(int keyword) {
    switch (keyword) {
        case SCR_CHECK_TIMER: return "CHECK_TIMER";
        case SCR_CHECK_CLICK_MSGBOX: return "CHECK_CLICK_MSGBOX";
        case SCR_RUN_TIMER: return "RUN_TIMER";
        case SCR_STOP_TIMER: return "STOP_TIMER";
        case SCR_DISPLAY_MSGBOX: return "DISPLAY_MSGBOX";
        default: return "";
    }
}

// A unit the script stops forgets what it was told: neither the order under
// way nor a queued one resumes after.
void StopWithNoOrders(CWorldObject* object, const platform::Vec3& at) {
    auto* combat = dynamic_cast<CCombatObject*>(object);
    // An object that is not a combat object has no order lists and is left as it is.
    if (!combat) return;
    combat->currentOrders.Clear();
    combat->queuedOrders.Clear();
    combat->SetOrder(OrderKind::Idle, OrderSubKind::Default, at, -1, -1);
}

// The keyword's word is followed by the number in decimal and then hashed; for example, a timer
// check numbered 3 is keyed by the hash of CHECK_TIMER3.
uint32_t NumberedKey(int keyword, int32_t number) {
    return NameHash(std::string(KeywordWord(keyword)) + std::to_string(number));
}

CScriptMission* Current(const CScriptCommand& command) {
    return command.manager ? command.manager->CurrentMission() : nullptr;
}

}  // namespace

IMatchServices& CScriptCommand::Services() const {
    if (!manager) NoMatchServices("a script command outside a script");
    return manager->Services();
}

IScriptHost& CScriptCommand::Host() const {
    if (!manager) NoScriptHost("a script command outside a script");
    return manager->Host();
}

// ---- containers ----

uint32_t CScriptBlock::Execute() {
    // Every command runs in order, whatever it returns, and the block always reports 1.
    for (auto& command : commands) command->Execute();
    return 1;
}

// In mode 1 the block passes as soon as one command holds; in mode 0 it passes only when all of
// them hold, and any other mode never passes. A click check that does not hold stops the scan, so
// the commands after it are not checked this frame and their clocks do not advance. For example,
// in mode 0 with three commands whose second is an unclicked click check, held is 1 when the scan
// stops, not 3, so the block fails. An empty block passes in mode 0 and fails in mode 1.
uint32_t CScriptBlock::Check(float elapsed) {
    size_t held = 0;
    for (auto& command : commands) {
        if (command->Check(elapsed)) {
            if (mode == 1) return 1;
            ++held;
        } else if (command->KeywordId() == SCR_CHECK_CLICK_MSGBOX) {
            break;
        }
    }
    return mode == 0 && held == commands.size() ? 1 : 0;
}

// A block is ready only when every one of its commands is; an empty block is ready.
uint32_t CScriptBlock::IsReady() {
    for (auto& command : commands)
        if (!command->IsReady()) return 0;
    return 1;
}

void CScriptBlock::Reset() {
    for (auto& command : commands) command->Reset();
}

void CScriptBlock::CollectNumbered(std::vector<CScriptCommand*>& out) {
    for (auto& command : commands) command->CollectNumbered(out);
}

uint32_t CScriptEvent::Update(float elapsed) {
    // A non-looping event that has fired reports 1 and is never checked again; otherwise the event
    // returns 0, even in the frame it fires.
    if (fired && !loop) return 1;
    if (condition && condition->Check(elapsed)) {
        fired = 1;
        // The condition is reset before the actions run, so a looping event fires again only once
        // its condition is met afresh.
        if (loop) condition->Reset();
        if (execute) execute->Execute();
    }
    return 0;
}

uint32_t CScriptEvent::IsReady() {
    return (!condition || condition->IsReady()) && (!execute || execute->IsReady()) ? 1 : 0;
}

void CScriptEvent::Reset() {
    fired = 0;
    if (condition) condition->Reset();
    if (execute) execute->Reset();
}

void CScriptEvent::CollectNumbered(std::vector<CScriptCommand*>& out) {
    if (condition) condition->CollectNumbered(out);
    if (execute) execute->CollectNumbered(out);
}

void CScriptMission::Update(float elapsed) {
    // Events are updated in their stored order, each with the frame's elapsed time.
    for (auto& event : events) event->Update(elapsed);
    // A click counts for the events of one frame only.
    IMessageBoxHost* box = Host().MessageBox();
    if (box && box->Result() == 1) box->SetResult(-1);
}

uint32_t CScriptMission::IsReady() {
    if (start && !start->IsReady()) return 0;
    for (auto& event : events)
        if (!event->IsReady()) return 0;
    return 1;
}

// Resetting every event also resets the commands of its blocks; for CScriptCreateObject this kills
// the object that the command made.
void CScriptMission::Reset() {
    started = 0;
    if (start) start->Reset();
    for (auto& event : events) event->Reset();
}

// Collects the numbered commands of the start block and then of each event, and keys each one with
// NumberedKey. Commands that share a keyword and a number all stay, and FindNumbered returns all
// of them. The registry is cleared first, so a rebuild replaces it.
void CScriptMission::BuildRegistry() {
    registry.clear();
    std::vector<CScriptCommand*> numbered;
    if (start) start->CollectNumbered(numbered);
    for (auto& event : events) event->CollectNumbered(numbered);
    for (CScriptCommand* command : numbered)
        registry.emplace_back(NumberedKey(command->Keyword(), command->number), command);
}

// A linear scan of the registry; the result is empty when nothing matches or when BuildRegistry
// has not run.
std::vector<CScriptCommand*> CScriptMission::FindNumbered(int keyword, int32_t number) const {
    const uint32_t key = NumberedKey(keyword, number);
    std::vector<CScriptCommand*> found;
    for (const auto& [hash, command] : registry)
        if (hash == key) found.push_back(command);
    return found;
}

// ---- conditions ----

uint32_t CScriptCheckArea::Check(float elapsed) {
    clock += elapsed;
    // The area is tested only once the gathered time passes 0.5 seconds. The clock restarts only
    // when both the object and the area are found, so while either is missing the check is retried
    // every frame.
    if (clock <= 0.5f || !manager) return 0;
    MapAreaView view;
    CWorldObject* unit = manager->FindObject(object);
    if (!unit || !Services().Scenario().FindArea(area, &view)) return 0;
    clock = 0;
    // The test is given the tracked object's owner, not the object itself.
    if (!Services().Tree().AnyOwnedUnitInArea(view.centre, AreaReach(view), unit->owner)) return 0;
    // A pass clears the host's scripted-move state, which CScriptObjectAction sets.
    Host().SetScriptedMove(false);
    return 1;
}

uint32_t CScriptCheckDie::Check(float elapsed) {
    if (held) return 1;
    clock += elapsed;
    // Checked only after more than a second has gathered, then on every frame. A missing object
    // never counts as dead, and once held the check stays true without looking at the object
    // again.
    if (clock <= 1.0f || !manager) return 0;
    CWorldObject* target = manager->FindObject(object);
    if (!target || target->alive) return 0;
    held = 1;
    // The dead object is marked so the script does not revive it; SCR_AGAIN_MISSION sets the mark
    // back to 1.
    target->scriptRevive = 0;
    return 1;
}

uint32_t CScriptCheckTimer::Check(float elapsed) {
    // A timer counts only while running is set, which CScriptTimerControl does. With in set it
    // holds while the clock is under the limit, otherwise once the clock passes it; for example,
    // with limit 10 and in at 0, it holds from the first frame the clock exceeds 10.
    if (!running) return 0;
    clock += elapsed;
    return (in ? clock < limit : clock > limit) ? 1 : 0;
}

uint32_t CScriptCheckClickMsgBox::Check(float) {
    // The check is armed by a CScriptMessage with the same number. The click is latched and
    // reported from the next check on, because the mission clears the box's result after this
    // frame's events.
    if (!armed) return 0;
    if (clicked) return 1;
    IMessageBoxHost* box = Host().MessageBox();
    if (box && box->Result() == 1) clicked = 1;
    return 0;
}

uint32_t CScriptCheckStat::Check(float) {
    CWorldObject* target = manager ? manager->FindObject(object) : nullptr;
    if (!target) return 0;
    const bool hp = KeywordId() == SCR_CHECK_HP;
    const float value = hp ? target->hitPoints : target->mana;
    // For example, percent 30 against a stat of 200 gives a bound of 60: with in set the check
    // holds at 60 or below, otherwise at 60 or above.
    const float bound = percent * 0.01f * target->GetStat(hp ? 5 : 6);
    return (in ? value <= bound : value >= bound) ? 1 : 0;
}

uint32_t CScriptCheckClickUi::Check(float) {
    CUiWindow* found = g_pUiManager->FindWindow(window);
    CUiObject* child = found ? found->FindChild(control) : nullptr;
    // Holds when the host reports the button clicked while the pointer is over the control; a
    // missing window or control never holds.
    return child && Host().MouseClicked(button) && child->HasFlags(UI_POINTER_OVER) ? 1 : 0;
}

uint32_t CScriptCheckItem::Check(float) {
    IScriptHost& host = Host();
    // The inventory-item keyword asks the host's storage and the slot-item keyword its inventory;
    // any other keyword counts the item against count.
    switch (KeywordId()) {
        case SCR_CHECK_INVENTORY_ITEM: return host.HasStorageItem(item) ? 1 : 0;
        case SCR_CHECK_SLOT_ITEM: return host.HasInventoryItem(item) ? 1 : 0;
        default: return host.CountItems(item) >= count ? 1 : 0;
    }
}

// ---- actions ----

uint32_t CScriptCreateObject::IsReady() {
    CGameDataRecord* unit = FindGameRecord(CAT_UNIT, record);
    // Not ready until the unit record exists and its link succeeds.
    return unit && unit->Link() ? 1 : 0;
}

uint32_t CScriptCreateObject::Execute() {
    MapAreaView view;
    CGameDataRecord* unitRecord = FindGameRecord(CAT_UNIT, record);
    // Every failure still returns 1: the command is done whether or not an object was made.
    if (!manager || !unitRecord || !Services().Scenario().FindArea(area, &view)) return 1;
    CWorldObjectManager& om = Services().World();
    CWorldObject* made = om.CreateObject(0);
    if (!made) return 1;
    made->owner = owner;
    // An owner outside 0 to kOwnerCount - 1 gets team 0.
    made->team = owner >= 0 && owner < kOwnerCount ? om.ownerTeam[owner] : 0;
    if (!made->InitFromRecord(view.centre, unitRecord, 1, 0, 1.0f)) {
        om.DestroyObject(made);
        return 1;
    }
    made->recordName = unitRecord->name;
    if (auto* combat = dynamic_cast<CCombatObject*>(made)) combat->RebuildSkills(-1);
    if (!om.RegisterObject(made, -1, 1, 1)) {
        om.DestroyObject(made);
        return 1;
    }
    createdId = made->id;
    // The script's own name for the object now maps to the new object's id.
    manager->ObjectMap()[object] = made->id;
    return 1;
}

void CScriptCreateObject::Reset() {
    CWorldObject* made = createdId >= 0 ? Services().World().GetObjectById(createdId) : nullptr;
    // Kills the object this command made, if it is still alive, and forgets it, so a reset mission
    // starts without it.
    if (made && made->alive) made->Die();
    createdId = -1;
}

uint32_t CScriptObjectAction::Execute() {
    CWorldObject* target = manager ? manager->FindObject(object) : nullptr;
    if (!target) return 1;
    // Dying needs no area; the jump and the move both need the area to be found.
    if (KeywordId() == SCR_DIE_OBJECT) {
        target->Die();
        return 1;
    }
    MapAreaView view;
    if (!Services().Scenario().FindArea(area, &view)) return 1;
    if (KeywordId() == SCR_JUMP_OBJECT) {
        // A jump places the object at once and empties its orders, so it stands where it lands.
        target->TeleportTo(view.centre);
        StopWithNoOrders(target, view.centre);
        return 1;
    }
    // Any other keyword sends a move order through the match's command builder, with the object's
    // present position and hit points, instead of setting the order on the object.
    Services().Commands().Build(UnitOrderView{.kind = OrderKind::Move,
                                              .subKind = SubKindByte(OrderSubKind::Default),
                                              .extraId = -1,
                                              .unitId = target->id,
                                              .targetId = -1,
                                              .point = view.centre,
                                              .position = target->position,
                                              .hitPoints = target->hitPoints},
                                1);
    // With flag set, the host is told a scripted move is under way, and CScriptCheckArea clears
    // this when the area is reached.
    if (flag) Host().SetScriptedMove(true);
    return 1;
}

uint32_t CScriptMoveCamera::Execute() {
    MapAreaView view;
    CCamera* camera = Host().Camera();
    if (!camera || !Services().Scenario().FindArea(area, &view)) return 1;
    Host().SelectOwnHero();
    // The camera travels from where it looks now to the area's centre, kept at its present height,
    // and flag sets the travel stage it starts in.
    camera->travelB = camera->target;
    camera->travelA = view.centre;
    camera->travelA.y = camera->target.y;
    camera->travelSpeed = speed;
    camera->holdTime = hold;
    camera->holdElapsed = 0;
    camera->travelStage = flag;
    camera->returning = 0;
    camera->travelDone = 0;
    return 1;
}

uint32_t CScriptControlLock::Execute() {
    const bool lock = KeywordId() == SCR_CONTROL_LOCK;
    // Without a hero, only the host's input lock changes.
    if (CWorldObject* hero = manager ? manager->Hero() : nullptr) {
        if (lock) {
            // A locked hero stands: nothing it was told before runs once the lock ends.
            StopWithNoOrders(hero, hero->position);
            hero->controlFlags |= CTRL_ORDERS_LOCKED;
        } else {
            // Unlocking clears the flag but restores none of the orders cleared at locking.
            hero->controlFlags &= ~CTRL_ORDERS_LOCKED;
        }
    }
    Host().SetInputLocked(lock);
    return 1;
}

uint32_t CScriptAlertArea::Execute() {
    MapAreaView view;
    // The alert is the player's own: his hero raises it, so his team sees the mark.
    CWorldObject* hero = manager ? manager->Hero() : nullptr;
    // Nothing is sent when there is no hero or the area is not found.
    if (hero && Services().Scenario().FindArea(area, &view))
        Services().Commands().Build(MapAlertView{.unitId = hero->id, .alert = MapAlertFields::At(view.centre, 2)}, 0);
    return 1;
}

uint32_t CScriptTimerControl::Execute() {
    CScriptMission* mission = Current(*this);
    if (!mission) return 1;
    // Every timer check with this number is started or stopped; starting restarts its clock at 0,
    // while stopping leaves the clock where it is.
    for (CScriptCommand* command : mission->FindNumbered(SCR_CHECK_TIMER, number)) {
        auto* timer = static_cast<CScriptCheckTimer*>(command);
        timer->running = KeywordId() == SCR_RUN_TIMER;
        if (timer->running) timer->clock = 0;
    }
    return 1;
}

uint32_t CScriptMessage::Execute() {
    // Without a box, the text goes out as a system chat message to all, through the command
    // builder.
    if (!box) {
        Services().Commands().Build(ChatView{.slot = kChatFromSystem, .allFlag = 1, .text = text, .color = 0xFFFFFF},
                                    0);
        return 1;
    }
    if (IMessageBoxHost* messageBox = Host().MessageBox())
        ShowMessageBox(*messageBox, text.c_str(), 1, 1);
    // Arming the click checks with the same number makes them watch the box from now on.
    if (CScriptMission* mission = Current(*this))
        for (CScriptCommand* command : mission->FindNumbered(SCR_CHECK_CLICK_MSGBOX, number))
            static_cast<CScriptCheckClickMsgBox*>(command)->armed = 1;
    return 1;
}

uint32_t CScriptSimpleAction::Execute() {
    CWorldObject* hero = manager ? manager->Hero() : nullptr;
    switch (KeywordId()) {
        case SCR_NEXT_MISSION:
            if (manager) manager->RequestNextMission();
            break;
        case SCR_AGAIN_MISSION: {
            // A dead hero is revived through a command only when its order is Death; in either
            // case it is marked for script revival before the restart is requested.
            if (hero && !hero->alive) {
                auto* combat = dynamic_cast<CCombatObject*>(hero);
                CScriptMission* mission = Current(*this);
                if (combat && combat->order.kind == OrderKind::Death)
                    Services().Commands().Build(
                        HeroReviveView{.unitId = hero->id, .baseId = mission ? mission->objectStart : 0}, 0);
                hero->scriptRevive = 1;
            }
            if (manager) manager->RequestAgainMission();
            break;
        }
        case SCR_FINISH_ITEM_COOLTIME:
            Host().RestockShopItem(object);
            break;
        case SCR_GAME_PAUSE:
        case SCR_GAME_PLAY: {
            // Pausing disables the controls and playing enables them.
            const bool pause = KeywordId() == SCR_GAME_PAUSE;
            Host().SetControlsEnabled(!pause);
            Host().SetPaused(pause);
            break;
        }
        case SCR_ENABLE_TOWNPORTAL:
            if (auto* hero = dynamic_cast<CCombatObject*>(manager ? manager->Hero() : nullptr)) {
                constexpr size_t portal = CCombatObject::kTownPortalSkill;
                // The skill is enabled only when the hero has that many skills and the slot holds
                // one.
                if (hero->skills.size() > portal && hero->skills[portal]) hero->skills[portal]->enabled = 1;
            }
            break;
        case SCR_STOP_EVENT:
            // An event index out of range is ignored. A stopped event is marked fired and not
            // looping, so its Update returns 1 from then on.
            if (CScriptMission* mission = Current(*this);
                mission && value >= 0 && value < static_cast<int32_t>(mission->events.size())) {
                mission->events[static_cast<size_t>(value)]->fired = 1;
                mission->events[static_cast<size_t>(value)]->loop = 0;
            }
            break;
        case SCR_LEVEL_UP: {
            auto* unit = dynamic_cast<CUnit*>(manager ? manager->FindObject(object) : nullptr);
            if (unit) {
                // The unit stands at a level once it holds the experience that
                // passes the level below; no record takes it past its maximum.
                // A level already reached takes nothing away. One record carries
                // an unsigned 16-bit amount, so a long climb goes in several.
                const int32_t level = std::min(value, unit->MaxLevel());
                // A target level at or below the present level gives 0, and so does experience
                // that is already past the required amount, since the difference is then negative.
                int64_t left = level > unit->level ? static_cast<int64_t>(unit->GetExperienceForLevel(level - 1)) -
                                                         static_cast<int64_t>(unit->experience)
                                                   : 0;
                // For example, 150000 experience left goes out as records of 65535, 65535 and
                // 18930.
                while (left > 0) {
                    const int32_t amount = static_cast<int32_t>(std::min<int64_t>(left, kMaxRewardAmount));
                    Services().Commands().Build(GrantRewardView{.kind = 0, .id = unit->id, .amount = amount}, 0);
                    left -= amount;
                }
            }
            break;
        }
        case SCR_SCREEN_FADE:
            // Any non-zero value starts the fade with true.
            Host().StartScreenFade(value != 0);
            break;
        default: break;
    }
    return 1;
}

uint32_t CScriptFlicker::Execute() {
    if (!manager) return 1;
    // The flicker-on keyword adds the window and control to the manager; any other keyword
    // finishes the flicker.
    if (Keyword() == SCR_FLICKER_ON)
        manager->AddFlicker(window, control);
    else
        manager->FinishFlicker(window, control);
    return 1;
}
