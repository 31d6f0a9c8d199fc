/*
 * Turns a mission script into a tree of commands and plays it one mission at a time. Load reads
 * top-level statements, and ParseStatement either builds a container (mission,
 * START/CONDITION/EXECUTE block, event) through ParseBlock or asks MakeCommand for a condition or
 * action. Containers attach to the mission being parsed, held in m_parsing. Start builds each
 * mission's registry and checks it is ready. Update then runs the current mission each frame and
 * applies any request left in m_pending afterwards. A small flicker list pulses white quads over
 * UI controls, with a phase that rises and falls between 0 and 1.
 */
#include "world/ScriptManager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/NameHash.h"
#include "engine/render/Camera.h"
#include "engine/render/DeviceStates.h"
#include "engine/render/Draw2D.h"
#include "ui/UiManager.h"
#include "ui/UiTypes.h"
#include "ui/UiWindow.h"
#include "world/MatchServices.h"
#include "world/ScriptHost.h"
#include "world/WorldObjectManager.h"


namespace {

// Pairs a script word with the keyword id it reads as.
struct KeywordEntry {
    const char* word;
    int id;
};

// The constructor hands each pair to AddToken, so the word is read back as that keyword id.
constexpr KeywordEntry kKeywords[] = {
    {"MAPFILE", SCR_MAPFILE},
    {"HERO", SCR_HERO},
    {"MISSION", SCR_MISSION},
    {"START", SCR_START},
    {"EVENT", SCR_EVENT},
    {"CONDITION", SCR_CONDITION},
    {"EXECUTE", SCR_EXECUTE},
    {"NEXT_MISSION", SCR_NEXT_MISSION},
    {"OBJECT_START", SCR_OBJECT_START},
    {"OP", SCR_OP},
    {"RUN", SCR_RUN},
    {"CHECK_AREA", SCR_CHECK_AREA},
    {"CHECK_DIE_OBJECT", SCR_CHECK_DIE_OBJECT},
    {"CHECK_TIMER", SCR_CHECK_TIMER},
    {"CHECK_CLICK_MSGBOX", SCR_CHECK_CLICK_MSGBOX},
    {"CHECK_HP", SCR_CHECK_HP},
    {"CHECK_MP", SCR_CHECK_MP},
    {"CHECK_CLICK_UI", SCR_CHECK_CLICK_UI},
    {"CHECK_INVENTORY_ITEM", SCR_CHECK_INVENTORY_ITEM},
    {"CHECK_SLOT_ITEM", SCR_CHECK_SLOT_ITEM},
    {"CHECK_ITEM_COUNT", SCR_CHECK_ITEM_COUNT},
    {"CREATE_OBJECT", SCR_CREATE_OBJECT},
    {"DIE_OBJECT", SCR_DIE_OBJECT},
    {"MOVE_OBJECT", SCR_MOVE_OBJECT},
    {"MOVE_CAMERA", SCR_MOVE_CAMERA},
    {"CONTROL_LOCK", SCR_CONTROL_LOCK},
    {"CONTROL_UNLOCK", SCR_CONTROL_UNLOCK},
    {"ALERT_AREA", SCR_ALERT_AREA},
    {"RUN_TIMER", SCR_RUN_TIMER},
    {"DISPLAY_MSGBOX", SCR_DISPLAY_MSGBOX},
    {"MESSAGE", SCR_MESSAGE},
    {"AGAIN_MISSION", SCR_AGAIN_MISSION},
    {"STOP_TIMER", SCR_STOP_TIMER},
    {"FINISH_ITEM_COOLTIME", SCR_FINISH_ITEM_COOLTIME},
    {"GAME_PAUSE", SCR_GAME_PAUSE},
    {"GAME_PLAY", SCR_GAME_PLAY},
    {"FLICKER_ON", SCR_FLICKER_ON},
    {"FLICKER_OFF", SCR_FLICKER_OFF},
    {"ENABLE_TOWNPORTAL", SCR_ENABLE_TOWNPORTAL},
    {"JUMP_OBJECT", SCR_JUMP_OBJECT},
    {"STOP_EVENT", SCR_STOP_EVENT},
    {"LEVEL_UP", SCR_LEVEL_UP},
    {"SCREEN_FADE", SCR_SCREEN_FADE},
};

// Blocks nest this deep at most; deeper is a damaged file, not a script.
constexpr int kMaxDepth = 32;

// Script names are kept only as hashes, so lookups compare hashes and never strings.
uint32_t Hash(const char* word) { return NameHash(word); }
// Base-10 strtol narrowed to 32 bits: a non-number gives 0, and "12abc" gives 12.
int32_t Int(const char* word) { return static_cast<int32_t>(std::strtol(word, nullptr, 10)); }
float Float(const char* word) { return std::strtof(word, nullptr); }
// Exact, case-sensitive match: "in" does not count as "IN".
bool Is(const char* word, const char* flag) { return std::string_view(word) == flag; }

}  // namespace

CServiceSlot<CScriptManager> g_pScriptManager{"g_pScriptManager"};

// Registers every keyword word before anything is read.
CScriptManager::CScriptManager() {
    for (const KeywordEntry& k : kKeywords) AddToken(k.word, k.id);
}

CScriptManager::~CScriptManager() {
}

// The flags are reset here, so each Load must find its own MAPFILE and HERO. Top-level statements
// are parsed with no container. An error token or a failed statement returns 0 at once, and the
// missing-map check comes before the missing-hero check.
int CScriptManager::Load() {
    m_hasMap = m_hasHero = false;
    for (;;) {
        const int id = ReadWord();
        if (id == TOKEN_END) break;
        if (id == TOKEN_ERROR) return 0;
        if (!ParseStatement(nullptr, id)) return 0;
    }
    if (!m_hasMap) {
        ReportScriptError("Not found map file : SCR_MAPFILE");
        return 0;
    }
    if (!m_hasHero) {
        ReportScriptError("Not found Hero info : SCR_HERO");
        return 0;
    }
    return 1;
}

// The thread_local depth is shared by all nested calls. Depths 0 to 31 are allowed, so the 33rd
// nested block is reported as an invalid token. Depth is decremented on both the success path and
// the failure path, so later parses start from the right count.
int CScriptManager::ParseBlock(CScriptCommand* container) {
    static thread_local int depth = 0;
    if (depth >= kMaxDepth) {
        ReportScriptError("Invalid token found(%s) : %d", FirstWord(), LineNumber());
        return 0;
    }
    ++depth;
    int result = 1;
    for (;;) {
        const int id = ReadWord();
        // The end of the file closes every open block.
        if (id == TOKEN_BLOCK_CLOSE || id == TOKEN_END) break;
        if (id == TOKEN_ERROR || !ParseStatement(container, id)) {
            result = 0;
            break;
        }
    }
    --depth;
    return result;
}

// Container keywords and settings are handled in the switch; anything else goes through
// MakeCommand.
int CScriptManager::ParseStatement(CScriptCommand* container, int keyword) {
    switch (keyword) {
        case SCR_MAPFILE:
            m_mapFile = NextWord();
            m_hasMap = true;
            return 1;
        case SCR_HERO:
            m_heroName = NextWord();
            m_heroHash = Hash(m_heroName.c_str());
            // The hero's name maps to object id 0, so FindObject of the hero name asks the world
            // for id 0.
            m_objects[m_heroHash] = 0;
            m_hasHero = true;
            return 1;
        case SCR_MISSION: {
            auto mission = std::make_unique<CScriptMission>();
            mission->manager = this;
            // The outer mission is saved and restored so that START, EVENT and OBJECT_START attach
            // to the innermost mission. The mission is kept even when its block failed; ok is
            // still returned.
            CScriptMission* outer = m_parsing;
            m_parsing = mission.get();
            const int ok = ParseBlock(mission.get());
            m_parsing = outer;
            // A mission without START gets an empty block, so Update can call start->Execute
            // without a null check.
            if (!mission->start) mission->start = std::make_unique<CScriptBlock>(SCR_START);
            m_missions.push_back(std::move(mission));
            return ok;
        }
        case SCR_START:
        case SCR_CONDITION:
        case SCR_EXECUTE: {
            auto block = std::make_unique<CScriptBlock>(keyword);
            block->manager = this;
            if (!ParseBlock(block.get())) return 0;
            // START attaches to the mission being parsed, whatever the container; a second START
            // replaces the first. CONDITION and EXECUTE attach only directly inside an EVENT. Any
            // other block is freed here, yet the statement still counts as parsed.
            auto* event = dynamic_cast<CScriptEvent*>(container);
            if (keyword == SCR_START && m_parsing)
                m_parsing->start = std::move(block);
            else if (keyword == SCR_CONDITION && event)
                event->condition = std::move(block);
            else if (keyword == SCR_EXECUTE && event)
                event->execute = std::move(block);
            return 1;
        }
        case SCR_EVENT: {
            auto event = std::make_unique<CScriptEvent>();
            event->manager = this;
            if (!ParseBlock(event.get())) return 0;
            // An event outside a mission is freed when this scope ends.
            if (m_parsing) m_parsing->events.push_back(std::move(event));
            return 1;
        }
        case SCR_OBJECT_START: {
            const char* name = NextWord();
            // The name is read even outside a mission, so the word is not taken as the next
            // keyword.
            if (m_parsing) m_parsing->objectStart = Hash(name);
            return 1;
        }
        case SCR_OP: {
            const char* word = NextWord();
            auto* block = dynamic_cast<CScriptBlock*>(container);
            // Only a CONDITION block takes OP. Any word but exactly "AND" selects mode 1, so both
            // "OR" and "and" give 1.
            if (block && block->Keyword() == SCR_CONDITION) block->mode = Is(word, "AND") ? 0 : 1;
            return 1;
        }
        case SCR_RUN: {
            const char* word = NextWord();
            // Only "LOOP" sets loop; any other word clears it, and outside an event the word is
            // just consumed.
            if (auto* event = dynamic_cast<CScriptEvent*>(container)) event->loop = Is(word, "LOOP") ? 1 : 0;
            return 1;
        }
        default:
            break;
    }
    // Unknown keywords yield null here and are reported with the first word and line.
    std::unique_ptr<CScriptCommand> command = MakeCommand(keyword);
    if (!command) {
        ReportScriptError("Invalid token found(%s) : %d", FirstWord(), LineNumber());
        return 0;
    }
    command->manager = this;
    // A command outside a block that holds commands is dropped here.
    if (container) container->Add(std::move(command));
    return 1;
}

// Each case reads its arguments in the fixed order shown.
std::unique_ptr<CScriptCommand> CScriptManager::MakeCommand(int keyword) {
    switch (keyword) {
        case SCR_CHECK_AREA: {
            auto c = std::make_unique<CScriptCheckArea>();
            c->area = Hash(NextWord());
            c->object = Hash(NextWord());
            return c;
        }
        case SCR_CHECK_DIE_OBJECT: {
            auto c = std::make_unique<CScriptCheckDie>();
            c->object = Hash(NextWord());
            return c;
        }
        case SCR_CHECK_TIMER: {
            auto c = std::make_unique<CScriptCheckTimer>();
            // Storing the timer number in the base field makes the command numbered (0 or more),
            // so the mission registry enters it.
            c->number = Int(NextWord());
            c->limit = Float(NextWord());
            c->in = Is(NextWord(), "IN");
            return c;
        }
        case SCR_CHECK_CLICK_MSGBOX: {
            auto c = std::make_unique<CScriptCheckClickMsgBox>();
            c->number = Int(NextWord());
            return c;
        }
        case SCR_CHECK_HP:
        case SCR_CHECK_MP: {
            auto c = std::make_unique<CScriptCheckStat>(keyword);
            c->object = Hash(NextWord());
            c->percent = Float(NextWord());
            c->in = Is(NextWord(), "IN");
            return c;
        }
        case SCR_CHECK_CLICK_UI: {
            auto c = std::make_unique<CScriptCheckClickUi>();
            c->window = Hash(NextWord());
            c->control = Hash(NextWord());
            const char* button = NextWord();
            // RIGHT gives 1 and MIDDLE gives 2; anything else, LEFT included, gives 0, matching
            // the button codes MouseClicked takes.
            c->button = Is(button, "RIGHT") ? 1 : Is(button, "MIDDLE") ? 2 : 0;
            return c;
        }
        case SCR_CHECK_INVENTORY_ITEM:
        case SCR_CHECK_SLOT_ITEM:
        case SCR_CHECK_ITEM_COUNT: {
            auto c = std::make_unique<CScriptCheckItem>(keyword);
            c->item = Hash(NextWord());
            // Only ITEM_COUNT reads a count; the other two keep 0.
            if (keyword == SCR_CHECK_ITEM_COUNT) c->count = Int(NextWord());
            return c;
        }
        case SCR_CREATE_OBJECT: {
            auto c = std::make_unique<CScriptCreateObject>();
            c->record = Hash(NextWord());
            c->object = Hash(NextWord());
            c->area = Hash(NextWord());
            c->owner = Int(NextWord());
            c->flag = Is(NextWord(), "TRUE");
            return c;
        }
        case SCR_DIE_OBJECT:
        case SCR_MOVE_OBJECT:
        case SCR_JUMP_OBJECT: {
            auto c = std::make_unique<CScriptObjectAction>(keyword);
            c->object = Hash(NextWord());
            // DIE_OBJECT reads only the object, JUMP_OBJECT adds an area, and MOVE_OBJECT adds an
            // area and a TRUE flag.
            if (keyword != SCR_DIE_OBJECT) c->area = Hash(NextWord());
            if (keyword == SCR_MOVE_OBJECT) c->flag = Is(NextWord(), "TRUE");
            return c;
        }
        case SCR_MOVE_CAMERA: {
            auto c = std::make_unique<CScriptMoveCamera>();
            c->area = Hash(NextWord());
            c->speed = Float(NextWord());
            c->hold = Float(NextWord());
            c->flag = Is(NextWord(), "TRUE");
            return c;
        }
        case SCR_CONTROL_LOCK:
        case SCR_CONTROL_UNLOCK: return std::make_unique<CScriptControlLock>(keyword);
        case SCR_ALERT_AREA: {
            auto c = std::make_unique<CScriptAlertArea>();
            c->area = Hash(NextWord());
            return c;
        }
        case SCR_RUN_TIMER:
        case SCR_STOP_TIMER: {
            auto c = std::make_unique<CScriptTimerControl>(keyword);
            c->number = Int(NextWord());
            return c;
        }
        case SCR_DISPLAY_MSGBOX:
        case SCR_MESSAGE: {
            auto c = std::make_unique<CScriptMessage>(keyword == SCR_DISPLAY_MSGBOX);
            // A message box reads its number before the text; a chat MESSAGE reads only the text,
            // a single word.
            if (c->box) c->number = Int(NextWord());
            c->text = NextWord();
            return c;
        }
        case SCR_FLICKER_ON:
        case SCR_FLICKER_OFF: {
            auto c = std::make_unique<CScriptFlicker>(keyword);
            c->window = Hash(NextWord());
            c->control = Hash(NextWord());
            return c;
        }
        case SCR_NEXT_MISSION:
        case SCR_AGAIN_MISSION:
        case SCR_ENABLE_TOWNPORTAL:
        case SCR_GAME_PAUSE:
        case SCR_GAME_PLAY:
        case SCR_FINISH_ITEM_COOLTIME:
        case SCR_STOP_EVENT:
        case SCR_LEVEL_UP:
        case SCR_SCREEN_FADE: {
            auto c = std::make_unique<CScriptSimpleAction>(keyword);
            // FINISH_ITEM_COOLTIME reads an object, STOP_EVENT a value, and LEVEL_UP an object
            // then a value. SCREEN_FADE stores 1 for IN, and the rest read nothing.
            if (keyword == SCR_FINISH_ITEM_COOLTIME || keyword == SCR_LEVEL_UP) c->object = Hash(NextWord());
            if (keyword == SCR_STOP_EVENT || keyword == SCR_LEVEL_UP) c->value = Int(NextWord());
            if (keyword == SCR_SCREEN_FADE) c->value = Is(NextWord(), "IN");
            return c;
        }
        default: return nullptr;
    }
}

// Call after Load. The first mission that is not ready returns 0 at once, leaving later missions
// without a built registry.
int CScriptManager::Start() {
    m_current = m_missions.empty() ? -1 : 0;
    m_pending = PENDING_NONE;
    for (auto& mission : m_missions) {
        mission->BuildRegistry();
        if (!mission->IsReady()) return 0;
    }
    return 1;
}

// Null for -1 (no mission or script over) and for any index past the end.
CScriptMission* CScriptManager::CurrentMission() const {
    return m_current >= 0 && m_current < static_cast<int32_t>(m_missions.size()) ? m_missions[m_current].get()
                                                                                 : nullptr;
}

// A mission's first frame runs only its START block; its events update from the next frame on. The
// pending request is applied after this step. Camera travel and the flicker phase advance even
// with no mission. The result is 0 once no mission remains.
int CScriptManager::Update(float elapsed) {
    if (CScriptMission* mission = CurrentMission()) {
        if (!mission->started) {
            mission->started = 1;
            mission->start->Execute();
        } else {
            mission->Update(elapsed);
        }
        ApplyPending();
    }
    CCamera* camera = Host().Camera();
    if (camera && !camera->travelDone) camera->UpdateScriptedMove(elapsed);
    // DrawFlicker clamps the phase and flips direction. For example, 0.9 plus 0.3 gives 1.2, which
    // is clamped to 1 and made falling, so the next frame gives 1 - 0.3 = 0.7.
    if (!m_flickers.empty()) m_flickerPhase += m_flickerFalling ? -elapsed : elapsed;
    return CurrentMission() ? 1 : 0;
}

// The request is read and cleared first, so it is used once. AGAIN resets the mission, keeps the
// index and drops all flickers. Any other request resets and advances; with three missions, index
// 2 becomes 3 and then -1, which ends the script.
void CScriptManager::ApplyPending() {
    const Pending pending = m_pending;
    m_pending = PENDING_NONE;
    CScriptMission* mission = CurrentMission();
    if (!mission || pending == PENDING_NONE) return;
    mission->Reset();
    if (pending == PENDING_AGAIN) {
        m_flickerPhase = 0;
        m_flickers.clear();
        return;
    }
    ++m_current;
    if (m_current >= static_cast<int32_t>(m_missions.size())) m_current = -1;
}

// Returns the manager to its empty state; a new Load and Start are needed before Update plays
// anything.
void CScriptManager::Clear() {
    m_missions.clear();
    m_flickers.clear();
    m_objects.clear();
    m_flickerPhase = 0;
    m_flickerFalling = false;
    m_current = -1;
    m_pending = PENDING_NONE;
    m_mapFile.clear();
    m_heroName.clear();
    m_heroHash = 0;
    m_hasMap = m_hasHero = false;
}

// Hands over to NoMatchServices before dereferencing when no services were given.
IMatchServices& CScriptManager::Services() const {
    if (!m_services) NoMatchServices("the mission script");
    return *m_services;
}

void NoScriptHost(const char* reader) {
    // The flush makes the message appear before abort ends the program.
    std::fprintf(stderr, "QOR: %s reached for the screen it plays on with none given\n", reader);
    std::fflush(stderr);
    std::abort();
}

IScriptHost& CScriptManager::Host() const {
    if (!m_host) NoScriptHost("the mission script");
    return *m_host;
}

// An unknown name returns null without touching services; a known name resolves through its stored
// id in the world.
CWorldObject* CScriptManager::FindObject(uint32_t nameHash) const {
    auto it = m_objects.find(nameHash);
    if (it == m_objects.end()) return nullptr;
    return Services().World().GetObjectById(it->second);
}

// Entries are unique by window and control pair; adding one again revives a finished entry instead
// of adding a duplicate.
void CScriptManager::AddFlicker(uint32_t window, uint32_t control) {
    for (FlickerEntry& entry : m_flickers) {
        if (entry.window == window && entry.control == control) {
            entry.finished = false;
            return;
        }
    }
    m_flickers.push_back({window, control, false});
}

// Finished entries stay in the list and are skipped by DrawFlicker; only AGAIN or Clear removes
// them.
void CScriptManager::FinishFlicker(uint32_t window, uint32_t control) {
    for (FlickerEntry& entry : m_flickers)
        if (entry.window == window && entry.control == control) entry.finished = true;
}

// The phase is clamped even when no device is present, so the direction keeps flipping whether or
// not anything is drawn.
void CScriptManager::DrawFlicker() {
    if (m_flickers.empty()) return;
    if (m_flickerPhase > 1.0f) {
        m_flickerPhase = 1.0f;
        m_flickerFalling = true;
    } else if (m_flickerPhase < 0) {
        m_flickerPhase = 0;
        m_flickerFalling = false;
    }
    platform::CGfxDevice* device = g_pUiManager->Device();
    if (!device) return;
    SetRenderStateCached(*device, platform::RS_LIGHTING, 0);
    SetRenderStateCached(*device, platform::RS_ZWRITEENABLE, 0);
    SetRenderStateCached(*device, platform::RS_ALPHABLENDENABLE, 1);
    SetRenderStateCached(*device, platform::RS_SRCBLEND, platform::BLEND_SRCALPHA);
    SetRenderStateCached(*device, platform::RS_DESTBLEND, platform::BLEND_INVSRCALPHA);
    // The product is truncated and its low byte kept, so 255.9 becomes 255; it then forms the top
    // byte of a white colour.
    const uint32_t alpha = static_cast<uint32_t>(m_flickerPhase * kFlickerAlpha * 255.0f) & 0xFF;
    for (const FlickerEntry& entry : m_flickers) {
        if (entry.finished) continue;
        CUiWindow* window = g_pUiManager->FindWindow(entry.window);
        // Missing or hidden windows and controls draw nothing, but their entries stay.
        if (!window || window->HasFlags(UI_HIDDEN)) continue;
        CUiObject* control = window->FindChild(entry.control);
        if (!control || control->HasFlags(UI_HIDDEN)) continue;
        const UiPoint at = control->GetAbsolutePos();
        const UiPoint& size = control->Size();
        // Left, top, right, bottom: position (10,20) with size (30,40) gives (10,20,40,60).
        const platform::GfxRect rect{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y),
                                     static_cast<int32_t>(at.x + size.x), static_cast<int32_t>(at.y + size.y)};
        DrawScreenQuad(rect, alpha << 24 | 0xFFFFFF, true);
    }
    // States are set back to these fixed values, not to whatever was set before drawing.
    SetRenderStateCached(*device, platform::RS_LIGHTING, 1);
    SetRenderStateCached(*device, platform::RS_ZWRITEENABLE, 1);
    SetRenderStateCached(*device, platform::RS_ALPHABLENDENABLE, 0);
}
