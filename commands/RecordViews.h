// Typed views of the command records: one struct per record type with its
// fields named and typed, and the one list of where each field lies in the
// record's bytes (the layout below each struct). Builders write records
// through these views and the rules, the harness and the fuzz targets read
// them through them; nothing else knows a field's offset.
//
// ReadRecord refuses a record of another type, a size byte that is not the
// type's, and a field out of its range (a list count above its list, a chat
// text that does not end inside its field): a rule given such bytes sees
// nothing to do. WriteRecord writes every named field, so a record reserved in
// a frame and one taken from a pool carry the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "commands/CommandRecords.h"
#include "platform/Math.h"

// The kinds of a unit order (CMD_UNIT_ORDER and CMD_UNIT_ORDER_QUEUED).
enum class OrderKind : uint8_t {
    Idle = 0,
    Chase = 1,
    Attack = 2,
    Move = 3,
    Death = 4,
    Revive = 5,
    Skill = 6,
};

// How a unit carries its order out. A skill order reads two of them its own
// way: Move walks into the skill's range first, Attack casts at once.
enum class OrderSubKind : uint8_t {
    Default = 0,
    Move = 1,
    AttackMove = 2,
    AttackMoveTargetTaken = 3,
    Attack = 4,
    AttackTargetTaken = 5,
    Corpse = 6,
    WaitingForRevival = 7,
    HoldPosition = 8,
    Patrol = 9,
    SkillCast = 10,  // charges first, then casts at the point
    Item = 11,       // a chase that hands an inventory item over
};

// The byte of a sub-kind in an order record. The record keeps a plain byte:
// a skill order reads it its own way.
constexpr uint8_t SubKindByte(OrderSubKind subKind) { return static_cast<uint8_t>(subKind); }

// The codecs of one field: where it lies, how wide it is, how its bytes become
// the view's member and back.
namespace record_field {

template <class>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Type = T;
};
template <auto M>
using MemberType = typename MemberOf<decltype(M)>::Type;

template <auto M, size_t At>
struct U8 {
    static constexpr size_t kAt = At, kWidth = 1;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = static_cast<MemberType<M>>(b[At]);
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        b[At] = static_cast<uint8_t>(v.*M);
    }
};

// A u8 count of a list of Max entries: more is a damaged record.
template <auto M, size_t At, int Max>
struct Count {
    static constexpr size_t kAt = At, kWidth = 1;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        if (b[At] > Max) return false;
        v.*M = static_cast<MemberType<M>>(b[At]);
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        b[At] = static_cast<uint8_t>(std::clamp(static_cast<int>(v.*M), 0, Max));
    }
};

template <auto M, size_t At>
struct U16 {
    static constexpr size_t kAt = At, kWidth = 2;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = static_cast<MemberType<M>>(LoadU16(b + At));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU16(b + At, static_cast<uint32_t>(v.*M));
    }
};

// Ids and other 16-bit values the receiver reads as signed (-1: none).
template <auto M, size_t At>
struct I16 {
    static constexpr size_t kAt = At, kWidth = 2;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = static_cast<MemberType<M>>(static_cast<int16_t>(LoadU16(b + At)));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU16(b + At, static_cast<uint32_t>(v.*M));
    }
};

template <auto M, size_t At>
struct U32 {
    static constexpr size_t kAt = At, kWidth = 4;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = static_cast<MemberType<M>>(LoadU32(b + At));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU32(b + At, static_cast<uint32_t>(v.*M));
    }
};

template <auto M, size_t At>
struct F32 {
    static constexpr size_t kAt = At, kWidth = 4;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = LoadF32(b + At);
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreF32(b + At, v.*M);
    }
};

// A world point as two i16 (x, z), each truncated toward zero; the height
// comes back as 0.
template <auto M, size_t At>
struct Point {
    static constexpr size_t kAt = At, kWidth = 4;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = {float(static_cast<int16_t>(LoadU16(b + At))), 0.0f, float(static_cast<int16_t>(LoadU16(b + At + 2)))};
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU16(b + At, static_cast<uint16_t>(TruncateToI16((v.*M).x)));
        StoreU16(b + At + 2, static_cast<uint16_t>(TruncateToI16((v.*M).z)));
    }
};

// A whole position as three f32 (x, y, z).
template <auto M, size_t At>
struct Vec3F32 {
    static constexpr size_t kAt = At, kWidth = 12;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = {LoadF32(b + At), LoadF32(b + At + 4), LoadF32(b + At + 8)};
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreF32(b + At, (v.*M).x);
        StoreF32(b + At + 4, (v.*M).y);
        StoreF32(b + At + 8, (v.*M).z);
    }
};

// N signed 16-bit ids; the list's own count says how many are meant.
template <auto M, size_t At, size_t N>
struct Ids {
    static constexpr size_t kAt = At, kWidth = 2 * N;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        for (size_t i = 0; i < N; ++i) (v.*M)[i] = static_cast<int16_t>(LoadU16(b + At + 2 * i));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        for (size_t i = 0; i < N; ++i) StoreU16(b + At + 2 * i, static_cast<uint32_t>((v.*M)[i]));
    }
};

// A NUL-terminated text in a field of N bytes: at most N - 1 bytes are kept,
// never ending inside a double-byte character; the rest of the field is zero.
// A field without its NUL is a damaged record.
size_t TextLength(const uint8_t* field, size_t n);
void StoreText(uint8_t* field, size_t n, const std::string& text);
template <auto M, size_t At, size_t N>
struct Text {
    static constexpr size_t kAt = At, kWidth = N;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        const size_t length = TextLength(b + At, N);
        if (length >= N) return false;
        (v.*M).assign(reinterpret_cast<const char*>(b + At), length);
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreText(b + At, N, v.*M);
    }
};

template <auto M, size_t At>
struct MapAlertWord {
    static constexpr size_t kAt = At, kWidth = 4;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = UnpackMapAlert(LoadU32(b + At));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU32(b + At, PackMapAlert(v.*M));
    }
};

template <auto M, size_t At>
struct ItemSlotWord {
    static constexpr size_t kAt = At, kWidth = 4;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*M = UnpackItemSlot(LoadU32(b + At));
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        StoreU32(b + At, PackItemSlot(v.*M));
    }
};

// CMD_GAME_EVENT's keep byte: read as it came, written from the event's kind
// (GameEventKeepFlag), so no writer can set it against the kind.
template <auto Keep, auto Kind, size_t At>
struct KeepFlag {
    static constexpr size_t kAt = At, kWidth = 1;
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        v.*Keep = b[At];
        return true;
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        b[At] = GameEventKeepFlag(v.*Kind);
    }
};

// The first N ids of a list into a record's id array (the rest zero); returns
// how many were taken, the record's count.
template <size_t N>
uint8_t CopyIds(std::span<const int32_t> list, std::array<int32_t, N>& ids) {
    const size_t n = std::min(list.size(), N);
    std::fill(std::copy_n(list.begin(), n, ids.begin()), ids.end(), 0);
    return static_cast<uint8_t>(n);
}

// A record type's fields in one list.
template <class... F>
struct Layout {
    static constexpr size_t kEnd = std::max({size_t{2}, (F::kAt + F::kWidth)...});
    // No field overlaps the head or another field.
    static constexpr bool Disjoint() {
        constexpr std::array<size_t, sizeof...(F)> at{F::kAt...};
        constexpr std::array<size_t, sizeof...(F)> width{F::kWidth...};
        for (size_t i = 0; i < at.size(); ++i) {
            if (at[i] < 2) return false;
            for (size_t j = i + 1; j < at.size(); ++j)
                if (at[i] < at[j] + width[j] && at[j] < at[i] + width[i]) return false;
        }
        return true;
    }
    template <class V>
    static bool Load(const uint8_t* b, V& v) {
        return (F::Load(b, v) && ...);
    }
    template <class V>
    static void Store(uint8_t* b, const V& v) {
        (F::Store(b, v), ...);
    }
};

}  // namespace record_field

// ---- The views, in type order ----

struct UnitOrderView {
    static constexpr GameCommandType kType = CMD_UNIT_ORDER;
    OrderKind kind = OrderKind::Idle;
    uint8_t subKind = 0;
    int32_t extraId = 0;
    int32_t unitId = 0;
    int32_t targetId = 0;
    platform::Vec3 point{};
    platform::Vec3 position{};
    // The sender's hit points of the unit (the receiver's check of its own).
    float hitPoints = 0.0f;
    using Fields = record_field::Layout<
        record_field::U8<&UnitOrderView::kind, 2>, record_field::U8<&UnitOrderView::subKind, 3>,
        record_field::I16<&UnitOrderView::extraId, 6>, record_field::I16<&UnitOrderView::unitId, 8>,
        record_field::I16<&UnitOrderView::targetId, 10>, record_field::Point<&UnitOrderView::point, 12>,
        record_field::Point<&UnitOrderView::position, 16>, record_field::F32<&UnitOrderView::hitPoints, 20>>;
};

struct UnitOrderQueuedView {
    static constexpr GameCommandType kType = CMD_UNIT_ORDER_QUEUED;
    // Mode 0 replaces the present order, 1 appends to the waiting ones.
    static constexpr int32_t kReplace = 0, kAppend = 1;
    OrderKind kind = OrderKind::Idle;
    uint8_t subKind = 0;
    int32_t mode = 0;
    int32_t unitId = 0;
    int32_t targetId = 0;
    platform::Vec3 point{};
    using Fields = record_field::Layout<
        record_field::U8<&UnitOrderQueuedView::kind, 2>, record_field::U8<&UnitOrderQueuedView::subKind, 3>,
        record_field::I16<&UnitOrderQueuedView::mode, 4>, record_field::I16<&UnitOrderQueuedView::unitId, 8>,
        record_field::I16<&UnitOrderQueuedView::targetId, 10>, record_field::Point<&UnitOrderQueuedView::point, 12>>;
};

struct UnitStopView {
    static constexpr GameCommandType kType = CMD_UNIT_STOP;
    int32_t unitId = 0;
    using Fields = record_field::Layout<record_field::I16<&UnitStopView::unitId, 2>>;
};

struct HeroReviveView {
    static constexpr GameCommandType kType = CMD_HERO_REVIVE;
    int32_t unitId = 0;
    // Below 1 (as signed): the hero's own start point; else a named base of the map.
    uint32_t baseId = 0;
    using Fields = record_field::Layout<record_field::I16<&HeroReviveView::unitId, 2>,
                                        record_field::U32<&HeroReviveView::baseId, 4>>;
};

struct UnitNextOrderView {
    static constexpr GameCommandType kType = CMD_UNIT_NEXT_ORDER;
    int32_t unitId = 0;
    using Fields = record_field::Layout<record_field::I16<&UnitNextOrderView::unitId, 2>>;
};

struct UnitKilledView {
    static constexpr GameCommandType kType = CMD_UNIT_KILLED;
    int32_t victimId = 0;
    // -1: no killer.
    int32_t killerId = 0;
    using Fields = record_field::Layout<record_field::I16<&UnitKilledView::victimId, 2>,
                                        record_field::U32<&UnitKilledView::killerId, 4>>;
};

struct HpChangeView {
    static constexpr GameCommandType kType = CMD_HP_CHANGE;
    uint8_t kind = 0;
    // Nonzero: the text is shown, the hit points stay.
    uint8_t textOnly = 0;
    int32_t targetId = 0;
    int32_t sourceId = 0;
    float amount = 0.0f;
    using Fields =
        record_field::Layout<record_field::U8<&HpChangeView::kind, 2>, record_field::U8<&HpChangeView::textOnly, 3>,
                             record_field::I16<&HpChangeView::targetId, 4>,
                             record_field::I16<&HpChangeView::sourceId, 6>,
                             record_field::F32<&HpChangeView::amount, 8>>;
};

struct CreateObjectView {
    static constexpr GameCommandType kType = CMD_CREATE_OBJECT;
    int32_t value = 0;
    uint32_t recordId = 0;
    platform::Vec3 point{};
    uint32_t objectId = 0;
    using Fields = record_field::Layout<
        record_field::I16<&CreateObjectView::value, 2>, record_field::U32<&CreateObjectView::recordId, 4>,
        record_field::Point<&CreateObjectView::point, 8>, record_field::U32<&CreateObjectView::objectId, 12>>;
};

struct TriggerControlView {
    static constexpr GameCommandType kType = CMD_TRIGGER_CONTROL;
    static constexpr int32_t kRemove = 0, kEnable = 1, kDisable = 2;
    int32_t operation = 0;
    uint32_t triggerHash = 0;
    using Fields = record_field::Layout<record_field::I16<&TriggerControlView::operation, 2>,
                                        record_field::U32<&TriggerControlView::triggerHash, 4>>;
};

struct SpawnUnitView {
    static constexpr GameCommandType kType = CMD_SPAWN_UNIT;
    uint8_t count = 0;
    uint8_t actionIndex = 0;
    platform::Vec3 point{};
    // 0: one unit of the slot in actionIndex, under the id in owner.
    uint32_t triggerHash = 0;
    uint32_t lordRecordId = 0;
    // The owner code, or the first of the reserved spawn ids.
    uint32_t owner = 0;
    using Fields = record_field::Layout<
        record_field::U8<&SpawnUnitView::count, 2>, record_field::U8<&SpawnUnitView::actionIndex, 3>,
        record_field::Point<&SpawnUnitView::point, 4>, record_field::U32<&SpawnUnitView::triggerHash, 8>,
        record_field::U32<&SpawnUnitView::lordRecordId, 12>, record_field::U32<&SpawnUnitView::owner, 16>>;
};

struct GrantRewardView {
    static constexpr GameCommandType kType = CMD_GRANT_REWARD;
    // 0: experience to the unit id; else gold to the player slot in id.
    uint8_t kind = 0;
    int32_t id = 0;
    int32_t amount = 0;
    using Fields =
        record_field::Layout<record_field::U8<&GrantRewardView::kind, 2>, record_field::I16<&GrantRewardView::id, 4>,
                             record_field::U16<&GrantRewardView::amount, 6>>;
};

struct GrantRewardGroupView {
    static constexpr GameCommandType kType = CMD_GRANT_REWARD_GROUP;
    uint8_t kind = 0;
    uint8_t count = 0;
    std::array<int32_t, kRewardGroupIds> ids{};
    int32_t amount = 0;
    // The view with the first kRewardGroupIds of list as its ids, counted.
    GrantRewardGroupView WithIds(std::span<const int32_t> list) const {
        GrantRewardGroupView v = *this;
        v.count = record_field::CopyIds(list, v.ids);
        return v;
    }
    using Fields = record_field::Layout<record_field::U8<&GrantRewardGroupView::kind, 2>,
                                        record_field::Count<&GrantRewardGroupView::count, 3, kRewardGroupIds>,
                                        record_field::Ids<&GrantRewardGroupView::ids, 4, kRewardGroupIds>,
                                        record_field::U16<&GrantRewardGroupView::amount, 18>>;
};

struct SkillSlotActionView {
    static constexpr GameCommandType kType = CMD_SKILL_SLOT_ACTION;
    uint8_t slot = 0;
    int32_t unitId = 0;
    int32_t skillIndex = 0;
    using Fields = record_field::Layout<record_field::U8<&SkillSlotActionView::slot, 2>,
                                        record_field::I16<&SkillSlotActionView::unitId, 4>,
                                        record_field::I16<&SkillSlotActionView::skillIndex, 6>>;
};

struct BuyItemView {
    static constexpr GameCommandType kType = CMD_BUY_ITEM;
    uint8_t slot = 0;
    uint8_t count = 0;
    int32_t objectId = 0;
    uint32_t kind = 0;
    uint32_t itemId = 0;
    using Fields =
        record_field::Layout<record_field::U8<&BuyItemView::slot, 2>, record_field::U8<&BuyItemView::count, 3>,
                             record_field::I16<&BuyItemView::objectId, 4>, record_field::U16<&BuyItemView::kind, 6>,
                             record_field::U32<&BuyItemView::itemId, 8>>;
};

struct UiCueView {
    static constexpr GameCommandType kType = CMD_UI_CUE;
    // 0: the camera goes to the point; 1: the view shakes there.
    uint8_t kind = 0;
    uint8_t flag = 0;
    platform::Vec3 point{};
    float strength = 0.0f;
    float range = 0.0f;
    float time = 0.0f;
    using Fields =
        record_field::Layout<record_field::U8<&UiCueView::kind, 2>, record_field::U8<&UiCueView::flag, 3>,
                             record_field::Vec3F32<&UiCueView::point, 4>, record_field::F32<&UiCueView::strength, 16>,
                             record_field::F32<&UiCueView::range, 20>, record_field::F32<&UiCueView::time, 24>>;
};

struct ChatView {
    static constexpr GameCommandType kType = CMD_CHAT;
    // A player's slot, or kChatFromSystem and above.
    uint8_t slot = 0;
    // 0: the sender's team only.
    uint8_t allFlag = 0;
    std::string text;
    uint32_t color = 0;
    using Fields = record_field::Layout<record_field::U8<&ChatView::slot, 2>, record_field::U8<&ChatView::allFlag, 3>,
                                        record_field::Text<&ChatView::text, kChatTextOffset, kChatTextField>,
                                        record_field::U32<&ChatView::color, 132>>;
};

struct MoveItemView {
    static constexpr GameCommandType kType = CMD_MOVE_ITEM;
    uint8_t slot = 0;
    uint8_t value = 0;
    int32_t sourceId = 0;
    int32_t destinationId = 0;
    uint8_t sourceIsArmy = 0;
    uint8_t destinationIsArmy = 0;
    uint8_t sourcePlace = 0;
    uint8_t destinationPlace = 0;
    using Fields = record_field::Layout<
        record_field::U8<&MoveItemView::slot, 2>, record_field::U8<&MoveItemView::value, 3>,
        record_field::I16<&MoveItemView::sourceId, 4>, record_field::I16<&MoveItemView::destinationId, 6>,
        record_field::U8<&MoveItemView::sourceIsArmy, 8>, record_field::U8<&MoveItemView::destinationIsArmy, 9>,
        record_field::U8<&MoveItemView::sourcePlace, 10>, record_field::U8<&MoveItemView::destinationPlace, 11>>;
};

struct CastSkillView {
    static constexpr GameCommandType kType = CMD_CAST_SKILL;
    uint32_t casterIndex = 0;
    int32_t unitId = 0;
    // Negative (0xFFFF): the point is the target.
    int32_t targetId = 0;
    platform::Vec3 point{};
    uint32_t ownerSlot = 0;
    // Nonzero: a use; 0: the skill is switched off.
    int32_t value = 0;
    using Fields = record_field::Layout<
        record_field::U16<&CastSkillView::casterIndex, 2>, record_field::I16<&CastSkillView::unitId, 4>,
        record_field::I16<&CastSkillView::targetId, 6>, record_field::Point<&CastSkillView::point, 8>,
        record_field::U16<&CastSkillView::ownerSlot, 12>, record_field::I16<&CastSkillView::value, 14>>;
};

struct MapAlertView {
    static constexpr GameCommandType kType = CMD_MAP_ALERT;
    int32_t unitId = 0;
    MapAlertFields alert{};
    using Fields = record_field::Layout<record_field::I16<&MapAlertView::unitId, 2>,
                                        record_field::MapAlertWord<&MapAlertView::alert, 4>>;
};

struct UnitFlagsView {
    static constexpr GameCommandType kType = CMD_UNIT_FLAGS;
    int32_t unitId = 0;
    // Nonzero: the mask's flags are set; 0: cleared.
    int32_t set = 0;
    uint32_t mask = 0;
    using Fields =
        record_field::Layout<record_field::I16<&UnitFlagsView::unitId, 4>, record_field::I16<&UnitFlagsView::set, 6>,
                             record_field::U32<&UnitFlagsView::mask, 8>>;
};

struct GameEventView {
    static constexpr GameCommandType kType = CMD_GAME_EVENT;
    uint8_t kind = 0;
    // Whether a replay keeps the event: read from the record; a record written
    // from the view takes it from the kind.
    uint8_t keep = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    using Fields = record_field::Layout<record_field::U8<&GameEventView::kind, 2>,
                                        record_field::KeepFlag<&GameEventView::keep, &GameEventView::kind, 3>,
                                        record_field::I16<&GameEventView::value1, 4>,
                                        record_field::I16<&GameEventView::value2, 6>>;
};

struct PlayerEventView {
    static constexpr GameCommandType kType = CMD_PLAYER_EVENT;
    uint8_t kind = 0;
    // A player's slot, or the event's own value.
    uint8_t slot = 0;
    using Fields =
        record_field::Layout<record_field::U8<&PlayerEventView::kind, 2>, record_field::U8<&PlayerEventView::slot, 3>>;
};

struct SkillActionView {
    static constexpr GameCommandType kType = CMD_SKILL_ACTION;
    int32_t index = 0;
    int32_t unitId = 0;
    int32_t casterIndex = 0;
    platform::Vec3 point{};
    using Fields = record_field::Layout<
        record_field::I16<&SkillActionView::index, 2>, record_field::I16<&SkillActionView::unitId, 4>,
        record_field::I16<&SkillActionView::casterIndex, 6>, record_field::Point<&SkillActionView::point, 8>>;
};

struct TargetQueryView {
    static constexpr GameCommandType kType = CMD_TARGET_QUERY;
    uint8_t slot = 0;
    int32_t objectId1 = 0;
    int32_t objectId2 = 0;
    using Fields = record_field::Layout<record_field::U8<&TargetQueryView::slot, 2>,
                                        record_field::I16<&TargetQueryView::objectId1, 4>,
                                        record_field::I16<&TargetQueryView::objectId2, 6>>;
};

struct ItemSlotActionView {
    static constexpr GameCommandType kType = CMD_ITEM_SLOT_ACTION;
    int32_t id = 0;
    ItemSlotFields fields{};
    using Fields = record_field::Layout<record_field::I16<&ItemSlotActionView::id, 2>,
                                        record_field::ItemSlotWord<&ItemSlotActionView::fields, 4>>;
};

struct UseItemView {
    static constexpr GameCommandType kType = CMD_USE_ITEM;
    int32_t unitId = 0;
    uint8_t ownerSlot = 0;
    uint8_t inventorySlot = 0;
    using Fields =
        record_field::Layout<record_field::I16<&UseItemView::unitId, 4>, record_field::U8<&UseItemView::ownerSlot, 6>,
                             record_field::U8<&UseItemView::inventorySlot, 7>>;
};

struct FollowerActionView {
    static constexpr GameCommandType kType = CMD_FOLLOWER_ACTION;
    // 0: the effect in value2 is refreshed; 1: the unit's effects end.
    uint32_t action = 0;
    int32_t unitId = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    using Fields = record_field::Layout<
        record_field::U16<&FollowerActionView::action, 2>, record_field::I16<&FollowerActionView::unitId, 4>,
        record_field::U16<&FollowerActionView::value1, 6>, record_field::U32<&FollowerActionView::value2, 8>>;
};

struct RunTriggerView {
    static constexpr GameCommandType kType = CMD_RUN_TRIGGER;
    uint32_t value1 = 0;
    uint32_t triggerHash = 0;
    // Passed to the trigger's conditions.
    uint32_t value2 = 0;
    using Fields = record_field::Layout<record_field::U16<&RunTriggerView::value1, 2>,
                                        record_field::U32<&RunTriggerView::triggerHash, 4>,
                                        record_field::U32<&RunTriggerView::value2, 8>>;
};

struct RestoreUnitView {
    static constexpr GameCommandType kType = CMD_RESTORE_UNIT;
    int32_t unitId = 0;
    platform::Vec3 point{};
    using Fields = record_field::Layout<record_field::I16<&RestoreUnitView::unitId, 2>,
                                        record_field::Point<&RestoreUnitView::point, 4>>;
};

struct UnitTargetListView {
    static constexpr GameCommandType kType = CMD_UNIT_TARGET_LIST;
    uint8_t count = 0;
    uint8_t value = 0;
    std::array<int32_t, kTargetListIds> ids{};
    int32_t unitId = 0;
    // The view with the first kTargetListIds of list as its ids, counted.
    UnitTargetListView WithIds(std::span<const int32_t> list) const {
        UnitTargetListView v = *this;
        v.count = record_field::CopyIds(list, v.ids);
        return v;
    }
    using Fields = record_field::Layout<record_field::Count<&UnitTargetListView::count, 2, kTargetListIds>,
                                        record_field::U8<&UnitTargetListView::value, 3>,
                                        record_field::Ids<&UnitTargetListView::ids, 4, kTargetListIds>,
                                        record_field::I16<&UnitTargetListView::unitId, 16>>;
};

struct PlayerSlotStateView {
    static constexpr GameCommandType kType = CMD_PLAYER_SLOT_STATE;
    uint8_t slot = 0;
    // 0: latency below 250 ms, 1: below 500 ms, 2: more.
    uint8_t connectionClass = 0;
    using Fields = record_field::Layout<record_field::U8<&PlayerSlotStateView::slot, 2>,
                                        record_field::U8<&PlayerSlotStateView::connectionClass, 3>>;
};

struct UnitEffectsResetView {
    static constexpr GameCommandType kType = CMD_UNIT_EFFECTS_RESET;
    int32_t unitId = 0;
    using Fields = record_field::Layout<record_field::I16<&UnitEffectsResetView::unitId, 2>>;
};

struct SummonView {
    static constexpr GameCommandType kType = CMD_SUMMON;
    // The newObjectId of a request the host expands.
    static constexpr uint32_t kRequest = 0xFFFFFFFFu;
    uint8_t level = 0;
    uint8_t casterSlot = 0;
    int32_t casterId = 0;
    platform::Vec3 point{};
    int32_t targetId = 0;
    uint32_t effectRecordId = 0;
    uint32_t newObjectId = 0;
    using Fields =
        record_field::Layout<record_field::U8<&SummonView::level, 2>, record_field::U8<&SummonView::casterSlot, 3>,
                             record_field::I16<&SummonView::casterId, 4>, record_field::Point<&SummonView::point, 6>,
                             record_field::I16<&SummonView::targetId, 10>,
                             record_field::U32<&SummonView::effectRecordId, 12>,
                             record_field::U32<&SummonView::newObjectId, 16>>;
};

struct UnitToAreaView {
    static constexpr GameCommandType kType = CMD_UNIT_TO_AREA;
    int32_t unitId = 0;
    uint32_t triggerHash = 0;
    using Fields = record_field::Layout<record_field::I16<&UnitToAreaView::unitId, 2>,
                                        record_field::U32<&UnitToAreaView::triggerHash, 4>>;
};

// Every view, at the index of its type.
using RecordViews =
    std::tuple<UnitOrderView, UnitOrderQueuedView, UnitStopView, HeroReviveView, UnitNextOrderView, UnitKilledView,
               HpChangeView, CreateObjectView, TriggerControlView, SpawnUnitView, GrantRewardView, GrantRewardGroupView,
               SkillSlotActionView, BuyItemView, UiCueView, ChatView, MoveItemView, CastSkillView, MapAlertView,
               UnitFlagsView, GameEventView, PlayerEventView, SkillActionView, TargetQueryView, ItemSlotActionView,
               UseItemView, FollowerActionView, RunTriggerView, RestoreUnitView, UnitTargetListView,
               PlayerSlotStateView, UnitEffectsResetView, SummonView, UnitToAreaView>;

namespace record_field {
template <size_t... I>
constexpr bool ViewsMatchTable(std::index_sequence<I...>) {
    return ((std::tuple_element_t<I, RecordViews>::kType == I &&
             std::tuple_element_t<I, RecordViews>::Fields::kEnd <= kGameCommandTable[I].size &&
             std::tuple_element_t<I, RecordViews>::Fields::Disjoint()) &&
            ...);
}
}  // namespace record_field
static_assert(std::tuple_size_v<RecordViews> == kGameCommandTypes, "one view per record type");
static_assert(record_field::ViewsMatchTable(std::make_index_sequence<kGameCommandTypes>{}),
              "each view at its type's index, inside its type's size, fields apart");

// The view of a record: false (the view untouched or partly filled) for a
// record of another type or size, or with a field out of its range.
template <class V>
bool ReadRecord(const CGameCommand& record, V& view) {
    if (record.Type() != V::kType || record.Size() != kGameCommandTable[V::kType].size) return false;
    return V::Fields::Load(record.Bytes(), view);
}

// Writes every named field of the view into a record of its type (type and
// size already stamped by the pool or the frame).
template <class V>
void WriteRecord(CGameCommand& record, const V& view) {
    V::Fields::Store(record.Bytes(), view);
}

// Whether ReadRecord takes the record through the view of its type.
bool ValidRecord(const CGameCommand& record);

// Reads the record through the view of its own type and hands the view to f;
// false, and f not called, when the view refuses the record.
template <class F>
bool VisitRecord(const CGameCommand& record, F&& f);

namespace record_field {
template <class V, class F>
bool VisitAs(const CGameCommand& record, F& f) {
    V view;
    if (!ReadRecord(record, view)) return false;
    f(static_cast<const V&>(view));
    return true;
}
template <class F, size_t... I>
bool VisitByType(const CGameCommand& record, F& f, std::index_sequence<I...>) {
    bool read = false;
    (void)((record.Type() == I && (read = VisitAs<std::tuple_element_t<I, RecordViews>>(record, f), true)) || ...);
    return read;
}
}  // namespace record_field

template <class F>
bool VisitRecord(const CGameCommand& record, F&& f) {
    return record_field::VisitByType(record, f, std::make_index_sequence<kGameCommandTypes>{});
}
