// What a command record did that a player should see or hear: the match's
// rules change the world on every machine and hand these to whoever presents
// the match (the play screen; the harness keeps them for its checks). An
// event never changes the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

class CGameCommand;

enum class MatchEventKind : uint8_t {
    InputModeReset,    // the local player's input mode returns to normal (value > 0: only from that mode)
    FocusCamera,       // at: the camera centres here; value: 1 at once, 0 glides there
    RankBoardRefresh,  // the player rank window shows new numbers
    DamageNumber,      // object, value (kind), amount
    ChatLine,          // text in argb (0: the window's own colour)
    EventNotice,       // text in argb, in the middle of the screen
    FirstKill,         // the first-kill sound
    LocalUnitDied,     // object: a unit of the local slot died
    SummonGroup,       // ids: the local player's summons, appended (value 1: the group replaced)
    UnitSummoned,      // object: a unit just summoned, which takes its marker aura
    GameOver,          // value: the winning team, other: the game-over flag
    PlayerLeft,        // value: the slot that left
    DayNight,          // value: 1 day, 0 night (every machine turns at once)
    Pause,             // value: the slot that asked, other: 1 to resume
    AlertObject,       // value: the object index the alert points at
    NoContestVote,     // value and other: the record's two fields
    LoadingSync,       // value and other: the record's two fields
    GuardiansCome,     // the guardians' theme starts
    MapAlert,          // object: the unit, at: the point, value: the kind
    SlotState,         // value: the slot, other: the connection class
    PanelRefresh,      // object: the unit whose panel changed (-1: the panel as a whole), other: 1 storage too
    ShopNotice,        // value: a message id refused to the local player
    ShopPageRefresh,   // the local player's gold changed
    EnemyGone,         // a side has no players left: the match ends without contest
    LevelUp,           // object: a unit gained a level
    Weather,           // value: the ambient event's new state (0 rain, 1 snow, 2 off)
    LocalRevived,      // object: a unit of the local slot came back, at: where the camera goes
};

struct MatchEvent {
    MatchEvent(MatchEventKind k = MatchEventKind::RankBoardRefresh) : kind(k) {}  // NOLINT: events are made from kinds
    MatchEventKind kind;
    int32_t object = -1;
    int32_t value = 0;
    int32_t other = 0;
    float amount = 0;
    platform::Vec3 at{};
    std::string text;
    uint32_t argb = 0;
    std::vector<int32_t> ids;
};

using MatchEvents = std::vector<MatchEvent>;
