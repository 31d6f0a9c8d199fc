// What happens to a player or to the match as a whole: the end of the match,
// a player leaving (the host shares the leaver's wealth among the team mates;
// a side without players loses at once), the game events of the guardians,
// pickups and deaths, the chat lines, the view cues and the alerts. Slot and
// team bytes come from other machines: each is checked before it indexes
// anything.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "commands/GameCommandManager.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "match/MatchRules.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "platform/CodePage.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/ItemObject.h"
#include "world/MapScenario.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace match_rules {

namespace {

constexpr int64_t kShareCap = 30000;
constexpr int32_t kEmptyLeaverWealth = 1200;
// A leaver's hero waits this long: it never comes back in this match.
constexpr float kLeaverRespawn = 1000.0f;
constexpr uint32_t kGiveMoneyColour = 0xFFFFFF;
// Operators' lines stand out in magenta; their nicknames carry "[".
constexpr uint32_t kOperatorColour = 0xFF00FF;

const char* Nickname(CMatch& match, int32_t slot) {
    return ValidSlot(slot) ? match.Session().slots[static_cast<size_t>(slot)].GetNickname() : "";
}

int64_t PriceOf(const CInventoryItem* item) {
    return item && item->record ? static_cast<int64_t>(item->record->Price()) : 0;
}

// Present, still in the match and not excluded.
bool Active(CMatch& match, int32_t slot) {
    if (!ValidSlot(slot)) return false;
    const CWorldObjectManager& world = match.World();
    return world.slotOccupied[slot] && !world.slotGone[slot] &&
           match.Session().slots[static_cast<size_t>(slot)].excluded == 0;
}

void Line(MatchEvents& events, std::string text, uint32_t argb = 0) {
    MatchEvent e{MatchEventKind::ChatLine};
    e.text = std::move(text);
    e.argb = argb;
    events.push_back(std::move(e));
}

void Event(MatchEvents& events, MatchEventKind kind, int32_t value, int32_t other = 0) {
    MatchEvent e{kind};
    e.value = value;
    e.other = other;
    events.push_back(e);
}

void PlayerLeft(CMatch& match, int32_t slot, MatchEvents& events) {
    CWorldObjectManager& world = match.World();
    if (world.gameMode == GameMode::Replay) world.slotGone[slot] = true;
    Line(events, FormatText(GetMessageText(MSG_GAMEPLAY_OUT_PLAYER), Nickname(match, slot)));

    CUnit* hero = UnitOf(match, slot);
    CPlayerSlot& leaver = match.Session().slots[static_cast<size_t>(slot)];
    if (hero && world.host && world.gameMode != GameMode::Replay && world.matchKind == 0) {
        // Summed wide: a stash of costly items must not wrap before the cap.
        int64_t wealth = leaver.gold;
        for (const CInventoryItem* item : hero->Inventory()) wealth += PriceOf(item);
        for (const CInventoryItem* item : leaver.items) wealth += PriceOf(item);
        std::vector<int32_t> receivers;
        for (int32_t s = 0; s < kPlayerSlots; ++s)
            if (s != slot && world.ownerTeam[s] == hero->team && Active(match, s)) receivers.push_back(s);
        if (!receivers.empty()) {
            if (wealth == 0 && leaver.goldEarned == 0) wealth = kEmptyLeaverWealth;
            const int32_t share =
                static_cast<int32_t>(std::min<int64_t>(wealth / static_cast<int64_t>(receivers.size()), kShareCap));
            match.Commands().EmitRewardCommands(receivers, 1, share, 1);
            const int text = hero->team == 0 ? MSG_GAMEPLAY_GIVE_MONEY_DARK_TEAM : MSG_GAMEPLAY_GIVE_MONEY_LIGHT_TEAM;
            match.Commands().Build(ChatView{.slot = kChatFromSystem,
                                            .allFlag = 1,
                                            .text = FormatText(GetMessageText(text), share),
                                            .color = kGiveMoneyColour},
                                   1);
        }
    }

    for (CWorldObject* o : world.Objects())
        if (o->owner == slot && o->alive && !o->unregistered) KillObject(*o);
    if (hero) hero->revivalTime = kLeaverRespawn;
    Event(events, MatchEventKind::PlayerLeft, slot);

    if (!match.GameOver() && world.matchKind == 0 && !match.Leaving()) {
        int active[2] = {0, 0};
        for (int32_t s = 0; s < kPlayerSlots; ++s)
            if (Active(match, s)) ++active[s < kSlotsPerTeam ? 0 : 1];
        for (int side = 0; side < 2; ++side) {
            if (active[side] != 0) continue;
            match.SetGameOver(1 - side, 2);
            Event(events, MatchEventKind::GameOver, 1 - side, 2);
            events.push_back({MatchEventKind::EnemyGone});
            break;
        }
    }
}

}  // namespace

int PlayerEvent(CMatch& match, const PlayerEventView& r, MatchEvents& events) {
    const uint32_t kind = r.kind;
    const int32_t value = static_cast<int32_t>(r.slot);
    switch (kind) {
        case 0:
            if (!match.GameOver() && (value == 0 || value == 1)) {
                match.SetGameOver(value, 1);
                Event(events, MatchEventKind::GameOver, value, 1);
            }
            return 1;
        case 1:
            if (ValidSlot(value)) PlayerLeft(match, value, events);
            return 1;
        case 3:
            // The weather the deciding machine drew, for every machine alike.
            if (value <= 2) Event(events, MatchEventKind::Weather, value);
            return 1;
        case CMatchDayNight::kEventKind: {
            // Day or night, decided by the machine with authority; every
            // machine turns on the same record, so sight stays the same everywhere.
            match.TurnDay(value != 0);
            Event(events, MatchEventKind::DayNight, value != 0 ? 1 : 0);
            return 1;
        }
        default:
            return 1;
    }
}

int GameEvent(CMatch& match, const GameEventView& r, MatchEvents& events) {
    CWorldObjectManager& world = match.World();
    const uint32_t kind = r.kind;
    const int32_t a = r.value1, b = r.value2;
    const bool mayAct = !world.IsNetworkGame() || world.host;
    switch (kind) {
        case 2:
            if (CWorldObject* hero = ValidSlot(b) ? Object(match, b) : nullptr; hero && hero->alive)
                hero->ResetEffects();
            return 1;
        case 4: {
            // A unit reached an item lying in the world: it goes into the
            // player's storage.
            if (world.gameMode == GameMode::Replay || !ValidSlot(b)) return 1;
            if (match.Session().slots[static_cast<size_t>(b)].FirstFreeItemSlot() < 0) {
                if (b == world.localSlot) {
                    MatchEvent notice{MatchEventKind::EventNotice};
                    notice.text = GetMessageText(MSG_ITEM_BUY_FULL_INVENTORY);
                    notice.argb = 0xFFFF0000u;
                    events.push_back(std::move(notice));
                }
                return 1;
            }
            // One machine decides, so that of two units arriving at once
            // only the first takes it. The item leaves the ground when the
            // purchase record runs, on every machine in the same turn, not
            // here on the deciding machine alone: worlds stay equal, and an
            // item the record then finds no room for stays on every ground.
            auto* item = dynamic_cast<CItemObject*>(Object(match, a));
            if (!mayAct || !item || item->unregistered || !item->alive || item->claimed) return 1;
            if (match.Commands().Build(BuyItemView{.slot = static_cast<uint8_t>(b),
                                                   .count = static_cast<uint8_t>(item->itemCount),
                                                   .objectId = item->id,
                                                   .kind = kBuyFromField,
                                                   .itemId = item->recordKey},
                                       1))
                item->claimed = true;
            return 1;
        }
        case 5:
            // An object dies on every machine (a follower without its leader,
            // a lifetime's end, a summons cast off).
            if (CWorldObject* o = Object(match, a)) ApplyKill(match, *o, -1, events);
            return 1;
        case 6:
            // The guardians' time. The first record asks the machine that
            // decides for the teams' levels; the answer brings the guardians.
            if (a == 0 && world.matchKind == 0) {
                if (mayAct)
                    match.Commands().Build(GameEventView{.kind = 6,
                                                         .value1 = match.Tally().TeamScoreLevel(0),
                                                         .value2 = match.Tally().TeamScoreLevel(1)},
                                           1);
                return 1;
            }
            match.Map().scenario.SpawnLords(match, a > 0 ? a : 1, b > 0 ? b : 1);
            events.push_back({MatchEventKind::GuardiansCome});
            return 1;
        case 7: {
            const bool resume = b != 0;
            Line(events, FormatText(GetMessageText(resume ? MSG_GAMEPLAY_PAUSE_PLAY : MSG_GAMEPLAY_PAUSE_STOP),
                                    Nickname(match, a)));
            match.SetPaused(!resume);
            Event(events, MatchEventKind::Pause, a, resume ? 1 : 0);
            return 1;
        }
        case 8:
            Event(events, MatchEventKind::AlertObject, a);
            return 1;
        case 9:
            Event(events, MatchEventKind::NoContestVote, a, b);
            return 1;
        case 10:
            Event(events, MatchEventKind::LoadingSync, a, b);
            return 1;
        default:
            return 1;
    }
}

int UiCue(CMatch& match, const UiCueView& r, MatchEvents& events) {
    const platform::Vec3& point = r.point;
    if (r.kind == 0) {
        MatchEvent focus{MatchEventKind::FocusCamera};
        focus.at = point;
        focus.value = r.flag;
        events.push_back(focus);
    } else if (r.kind == 1) {
        // A shake source: the camera near it trembles for its time.
        match.Shakes().Add(point, r.time, r.range, r.strength);
    }
    return 1;
}

int Chat(CMatch& match, const ChatView& r, MatchEvents& events) {
    // The view ends the text at its NUL; it never ends inside a double-byte
    // character, whatever the sender put into the field.
    std::string_view text(r.text);
    text = text.substr(0, platform::Cp949CutLength(text, kMaxChatText));
    const uint8_t slot = r.slot;
    if (slot >= kPlayerSlots) {
        // Lines of the scenario and the system: no sender, no filter, no colour.
        Line(events, std::string(text));
        return 1;
    }
    CClientSession& session = match.Session();
    CWorldObjectManager& world = match.World();
    const char* nickname = session.slots[slot].GetNickname();
    if (IsBlockedUser(session, nickname)) return 1;
    const uint32_t colour = std::strchr(nickname, '[') ? kOperatorColour : r.color;
    if (r.allFlag == 0 && world.ownerTeam[slot] != world.localTeam) return 1;
    std::string shown;
    if (!session.words.FilterChatWords(text, session.nickname, nickname, shown)) return 1;
    Line(events, FormatText("%s : %s", nickname, shown.c_str()), colour);
    return 1;
}

int MapAlert(CMatch& match, const MapAlertView& r, MatchEvents& events) {
    CWorldObject* unit = Object(match, r.unitId);
    if (!unit) return 1;
    const MapAlertFields& f = r.alert;
    MatchEvent alert{MatchEventKind::MapAlert};
    alert.object = unit->id;
    alert.value = static_cast<int32_t>(f.kind);
    alert.at = {static_cast<float>(f.x), 0, static_cast<float>(f.z)};
    events.push_back(alert);
    return 1;
}

int PlayerSlotState(CMatch&, const PlayerSlotStateView& r, MatchEvents& events) {
    const int32_t slot = r.slot;
    if (ValidSlot(slot)) Event(events, MatchEventKind::SlotState, slot, r.connectionClass);
    events.push_back({MatchEventKind::RankBoardRefresh});
    return 1;
}

}  // namespace match_rules
