#include "match/MatchChecksum.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "match/Match.h"
#include "net/ClientSession.h"
#include "platform/CrtRandom.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/InventoryItem.h"
#include "world/Projectile.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"

namespace {

constexpr uint32_t kKindBits = WO_UNIT | WO_BUILDING | WO_DECORATION | WO_ITEM;

// A float's bits read from its place as an integer, so that the compiler
// can read two neighbouring fields as one word.
uint32_t Bits(const float& value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t Bits(uint32_t value) { return value; }
uint32_t Count(size_t n) { return static_cast<uint32_t>(n); }

// Folds the fields into one digest: each field times a multiplier of its
// place in the order, summed, then mixed. A multiplier is odd, so any single
// field that differs changes the sum; they differ from place to place, so
// the order counts and two fields that change by the same amount either way
// do not cancel out. Fitting in 32 bits, a multiplier is an immediate of the
// multiply that reads the field: with the places of an object's fields known
// to the compiler, a field costs a load, a multiply and an add.
struct HashSink {
    uint64_t sum = 0;
    uint32_t place = 0;
    static constexpr uint64_t Multiplier(uint32_t place) {
        return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(place * 0x9E3779B9u | 1u)));
    }
    void Add(const char*, int, uint32_t bits) { sum += uint64_t{bits} * Multiplier(place++); }
    // Two fields as one word: for two that lie side by side in the object,
    // lower first, the compiler reads both in one load.
    void AddPair(const char*, int, uint32_t low, const char*, int, uint32_t high) {
        sum += (low | uint64_t{high} << 32) * Multiplier(place);
        place += 2;
    }
    uint64_t Digest() const {
        uint64_t h = (sum ^ place) * 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ h >> 29;
    }
};

// Keeps the fields by name, for the report of a difference, and folds them
// as the checksum does.
struct ListSink {
    std::vector<ChecksumField> fields;
    HashSink hash;
    void Add(const char* name, int index, uint32_t bits) {
        hash.Add(name, index, bits);
        Keep(name, index, bits);
    }
    void AddPair(const char* a, int indexA, uint32_t low, const char* b, int indexB, uint32_t high) {
        hash.AddPair(a, indexA, low, b, indexB, high);
        Keep(a, indexA, low);
        Keep(b, indexB, high);
    }
    void Keep(const char* name, int index, uint32_t bits) {
        if (index < 0) {
            fields.push_back({name, bits});
            return;
        }
        // "skill.cooldown" of index 2 reads "skill[2].cooldown".
        std::string text(name);
        const size_t dot = text.find('.');
        text.insert(dot == std::string::npos ? text.size() : dot, "[" + std::to_string(index) + "]");
        fields.push_back({std::move(text), bits});
    }
};

template <class Sink>
void AddPoint(Sink& s, const char* x, const char* y, const char* z, const platform::Vec3& p, int index = -1) {
    s.AddPair(x, index, Bits(p.x), y, index, Bits(p.y));
    s.Add(z, index, Bits(p.z));
}

// The entries of an object's lists, each field named with its entry's place.
template <class Sink>
void VisitEffects(const CWorldObject& o, Sink& s) {
    int n = 0;
    for (const CUnitEffect* e : o.effects) {
        s.Add("effect.record", n, e->record ? e->record->id : 0u);
        s.AddPair("effect.level", n, Bits(e->level), "effect.source", n, Bits(e->sourceId));
        s.AddPair("effect.elapsed", n, Bits(e->elapsed), "effect.tick", n, Bits(e->tickTimer));
        ++n;
    }
}

template <class Sink>
void VisitSkills(const CCombatObject& c, Sink& s) {
    for (size_t i = 0; i < c.skills.size(); ++i) {
        const CSkillInstance* k = c.skills[i];
        const int n = static_cast<int>(i);
        if (!k) {
            s.Add("skill.id", n, Bits(-1));
            continue;
        }
        s.AddPair("skill.id", n, Bits(k->id), "skill.level", n, Bits(k->level));
        s.AddPair("skill.pendingLevels", n, Bits(k->pendingLevels), "skill.castTimer", n, Bits(k->castTimer));
        s.AddPair("skill.cooldown", n, Bits(k->cooldownElapsed), "skill.cooldownRate", n, Bits(k->cooldownRate));
        s.AddPair("skill.active", n, Bits(k->active), "skill.targets", n, Count(k->targets.size()));
        s.Add("skill.list", n, Count(k->list.size()));
    }
}

// The places that hold an item, each with its place.
template <class Sink>
void VisitHeldItems(const CUnit& u, Sink& s) {
    for (uint32_t held = u.HeldSlots(); held; held &= held - 1) {
        const int i = std::countr_zero(held);
        const CInventoryItem* item = u.Item(i);
        s.Add("item.place", i, Bits(i));
        s.Add("item.record", i, item->recordId);
        s.Add("item.charges", i, Bits(item->charges));
    }
}

template <class Sink>
void VisitItems(const CUnit& u, Sink& s) {
    VisitHeldItems(u, s);
    int n = 0;
    for (const CInventoryItem* item : u.itemsInUse) {
        s.Add("inUse.record", n, item ? item->recordId : 0u);
        s.Add("inUse.timer", n++, item ? Bits(item->useTimer) : 0u);
    }
    n = 0;
    for (const auto& group : u.cooldownGroups) {
        s.Add("cooldownGroup.record", n, group.first);
        s.Add("cooldownGroup.time", n++, Bits(group.second));
    }
}

// The lengths of an object's lists, which stand among its fields.
struct ListLengths {
    uint32_t effects = 0;
    uint32_t skills = 0;
    uint32_t queued = 0;
    uint32_t blockers = 0;
    uint32_t itemsInUse = 0;
    uint32_t cooldownGroups = 0;
};

ListLengths Lengths(const CWorldObject& o) {
    ListLengths n;
    n.effects = Count(o.effects.size());
    if (!o.IsCombatObject()) return n;
    const auto& c = static_cast<const CCombatObject&>(o);
    n.skills = Count(c.skills.size());
    // Counting walks the list; most objects have none queued. A player's
    // queued orders are the owner's machine's alone.
    if (o.owner >= kPlayerSlots) n.queued = c.queuedOrders.Empty() ? 0u : Bits(c.queuedOrders.Count());
    n.blockers = Count(c.blockers.Ids().size());
    if (!o.IsUnit()) return n;
    const auto& u = static_cast<const CUnit&>(o);
    n.itemsInUse = Count(u.itemsInUse.size());
    n.cooldownGroups = Count(u.cooldownGroups.size());
    return n;
}

// Not 0 when a list of the object holds an entry, carried items included.
// Most objects' lists are all empty, which one test of this tells: their
// lengths are then all 0 and there is nothing to walk.
uintptr_t Entries(const CWorldObject& o) {
    uintptr_t any = o.effects.size();
    if (!o.IsCombatObject()) return any;
    const auto& c = static_cast<const CCombatObject&>(o);
    any |= c.skills.size() | c.blockers.Ids().size();
    if (o.owner >= kPlayerSlots) any |= reinterpret_cast<uintptr_t>(c.queuedOrders.Front());
    if (!o.IsUnit()) return any;
    const auto& u = static_cast<const CUnit&>(o);
    return any | u.itemsInUse.size() | u.cooldownGroups.size() | u.HeldSlots();
}

// An object's fields of each kind it is, with the lengths of its lists. The
// fields follow their order in the object, and those that lie side by side
// go in pairs.
template <class Sink>
void VisitFields(const CWorldObject& o, Sink& s, const ListLengths& n) {
    s.AddPair("kind", -1, o.flags & kKindBits, "position.x", -1, Bits(o.position.x));
    s.AddPair("position.y", -1, Bits(o.position.y), "position.z", -1, Bits(o.position.z));
    s.AddPair("id", -1, Bits(o.id), "owner", -1, Bits(o.owner));
    s.AddPair("team", -1, Bits(o.team), "stateFlags", -1, o.stateFlags);
    s.AddPair("record", -1, o.recordKey, "hp", -1, Bits(o.hitPoints));
    s.AddPair("mana", -1, Bits(o.mana), "deadFlag", -1, Bits(o.deadFlag));
    s.AddPair("alive", -1, Bits(o.alive), "effects", -1, n.effects);
    if (!o.IsCombatObject()) return;
    const auto& c = static_cast<const CCombatObject&>(o);
    s.AddPair("order.kind", -1, Bits(c.order.kind), "order.subKind", -1, Bits(c.order.subKind));
    s.AddPair("order.point.x", -1, Bits(c.order.point.x), "order.point.y", -1, Bits(c.order.point.y));
    s.AddPair("order.point.z", -1, Bits(c.order.point.z), "order.target", -1, Bits(c.order.targetId));
    s.AddPair("order.skill", -1, Bits(c.order.skillId), "condition", 0, Bits(c.conditions[0]));
    static_assert(CCombatObject::kConditions % 2 == 1);
    for (int i = 1; i + 1 < CCombatObject::kConditions; i += 2)
        s.AddPair("condition", i, Bits(c.conditions[i]), "condition", i + 1, Bits(c.conditions[i + 1]));
    s.AddPair("revivalTime", -1, Bits(c.revivalTime), "waitingRevival", -1, c.waitingRevival);
    s.AddPair("level", -1, Bits(c.level), "skills", -1, n.skills);
    s.AddPair("order.queued", -1, n.queued, "blockers", -1, n.blockers);
    if (!o.IsUnit()) return;
    const auto& u = static_cast<const CUnit&>(o);
    s.AddPair("experience", -1, Bits(u.experience), "levelUps", -1, Bits(u.levelUps));
    s.AddPair("items", -1, Bits(u.itemCount), "itemSlots", -1, u.HeldSlots());
    s.AddPair("itemsInUse", -1, n.itemsInUse, "cooldownGroups", -1, n.cooldownGroups);
}

// The entries of an object's lists, after all its other fields.
template <class Sink>
void VisitLists(const CWorldObject& o, Sink& s) {
    VisitEffects(o, s);
    if (!o.IsCombatObject()) return;
    const auto& c = static_cast<const CCombatObject&>(o);
    VisitSkills(c, s);
    int n = 0;
    for (int32_t b : c.blockers.Ids()) s.Add("blocker", n++, Bits(b));
    if (o.IsUnit()) VisitItems(static_cast<const CUnit&>(o), s);
}

// The fields of all the kinds first, the lists after them, so that the
// fields stand at places the compiler knows.
template <class Sink>
void VisitObject(const CWorldObject& o, Sink& s) {
    VisitFields(o, s, Lengths(o));
    VisitLists(o, s);
}

// Day or night and the pause, which only records turn. The hour of the day
// runs by each player's own clock and is left out.
template <class Sink>
void VisitDayAndPause(const CMatch& match, Sink& s) {
    s.Add("day", -1, match.DayNight().Day() ? 1u : 0u);
    s.Add("paused", -1, match.Paused() ? 1u : 0u);
}

template <class Sink>
void VisitMatch(const CMatch& match, Sink& s) {
    const CWorldObjectManager& world = match.World();
    s.Add("gameClock", -1, Bits(world.gameClock));
    s.Add("nextId", -1, Bits(world.nextId));
    s.Add("objects", -1, Count(world.Objects().size()));
    const std::list<CProjectile*>& shots = match.Shots().Live();
    s.Add("shots", -1, Count(shots.size()));
    int n = 0;
    for (const CProjectile* shot : shots) {
        AddPoint(s, "shot.x", "shot.y", "shot.z", shot->position, n);
        s.Add("shot.target", n++, Bits(shot->targetId));
    }
    const MatchTally& tally = match.Tally();
    s.Add("score", 0, Bits(tally.teamScores[0]));
    s.Add("score", 1, Bits(tally.teamScores[1]));
    s.Add("gameOver", -1, Bits(match.GameOver()));
    VisitDayAndPause(match, s);
    const CClientSession& session = match.Session();
    for (size_t i = 0; i < session.slots.size(); ++i) {
        const CPlayerSlot& slot = session.slots[i];
        s.Add("player.gold", static_cast<int>(i), Bits(slot.gold));
        s.Add("player.items", static_cast<int>(i), slot.itemCount);
    }
}

// A combat object that dies only by a record, and is alive.
bool DecidedAlive(const CWorldObject& o) {
    if (!o.IsCombatObject() || !o.alive) return false;
    return !static_cast<const CCombatObject&>(o).DiesLocally();
}

template <class Sink>
void VisitDecided(const CMatch& match, Sink& s) {
    const CClientSession& session = match.Session();
    for (size_t i = 0; i < session.slots.size(); ++i) {
        const CPlayerSlot& slot = session.slots[i];
        const int n = static_cast<int>(i);
        s.Add("player.gold", n, Bits(slot.gold));
        s.Add("player.heroKills", n, Bits(slot.heroKills));
        s.Add("player.unitKills", n, Bits(slot.unitKills));
        s.Add("player.buildingKills", n, Bits(slot.buildingKills));
        s.Add("player.deaths", n, Bits(slot.deaths));
        s.Add("player.level", n, Bits(slot.level));
        s.Add("player.experience", n, Bits(slot.experience));
        s.Add("player.items", n, slot.itemCount);
        for (size_t k = 0; k < slot.items.size(); ++k) {
            const CInventoryItem* item = slot.items[k];
            s.Add("player.item", n, item ? item->recordId : 0u);
            s.Add("player.charges", n, item ? Bits(item->charges) : 0u);
        }
    }
    const MatchTally& tally = match.Tally();
    s.Add("score", 0, Bits(tally.teamScores[0]));
    s.Add("score", 1, Bits(tally.teamScores[1]));
    VisitDayAndPause(match, s);
    std::vector<const CWorldObject*> alive;
    for (const CWorldObject* o : match.World().Objects())
        if (DecidedAlive(*o)) alive.push_back(o);
    std::sort(alive.begin(), alive.end(), [](const CWorldObject* a, const CWorldObject* b) { return a->id < b->id; });
    s.Add("alive", -1, Count(alive.size()));
    for (const CWorldObject* o : alive) {
        const auto& c = static_cast<const CCombatObject&>(*o);
        const int id = o->id;
        s.Add("object.id", id, Bits(o->id));
        s.Add("object.record", id, o->recordKey);
        s.Add("object.owner", id, Bits(o->owner));
        s.Add("object.level", id, Bits(c.level));
        if (!o->IsUnit()) continue;
        const auto& u = static_cast<const CUnit&>(*o);
        s.Add("object.experience", id, Bits(u.experience));
        s.Add("object.items", id, u.HeldSlots());
        VisitHeldItems(u, s);
    }
}

// Flattened: the sink lives in registers only when all of the visit is
// inlined into one function, which the compiler does not do for a visit
// this long on its own.
[[gnu::flatten]] uint64_t Digest(const CWorldObject& o) {
    HashSink own;
    // Most objects: laid out to run straight through, without a jump.
    if (!Entries(o)) [[likely]] {
        VisitFields(o, own, ListLengths{});
        return own.Digest();
    }
    VisitObject(o, own);
    return own.Digest();
}

}  // namespace

// Flattened for the same reason as an object's digest.
[[gnu::flatten]] void CMatchChecksum::Compute(const CMatch& match) {
    HashSink fields;
    VisitMatch(match, fields);
    // The objects' digests in the update order as the digits of a number in
    // an odd base: any one that differs changes the number, and so does
    // their order.
    uint64_t world = fields.Digest();
    const CWorldObjectList& objects = match.World().Objects();
    for (const CWorldObject* o : objects) world = world * 0xD6E8FEB86659FD93ull + Digest(*o);
    m_world = world;
    m_random = platform::CrtRandState();
}

uint64_t CMatchChecksum::ObjectDigest(const CWorldObject& object) { return Digest(object); }

uint64_t CMatchChecksum::NamedObjectDigest(const CWorldObject& object) {
    ListSink list;
    VisitObject(object, list);
    return list.hash.Digest();
}

std::vector<ChecksumField> CMatchChecksum::ObjectFields(const CWorldObject& object) {
    ListSink list;
    VisitObject(object, list);
    return std::move(list.fields);
}

std::vector<ChecksumField> CMatchChecksum::MatchFields(const CMatch& match) {
    ListSink list;
    VisitMatch(match, list);
    return std::move(list.fields);
}

uint64_t CMatchChecksum::Decided(const CMatch& match) {
    HashSink sink;
    VisitDecided(match, sink);
    return sink.Digest();
}

std::vector<ChecksumField> CMatchChecksum::DecidedFields(const CMatch& match) {
    ListSink list;
    VisitDecided(match, list);
    return std::move(list.fields);
}

std::vector<ChecksumField> CMatchChecksum::AllFields(const CMatch& match) {
    std::vector<ChecksumField> all = MatchFields(match);
    for (const CWorldObject* o : match.World().Objects()) {
        const std::string prefix = "object " + std::to_string(o->id) + " (" + o->recordName + "): ";
        for (ChecksumField& f : ObjectFields(*o)) all.push_back({prefix + f.name, f.bits});
    }
    return all;
}

namespace {

// The first field of two lists that differs, as "name a / b"; empty when none.
std::string FirstField(const std::vector<ChecksumField>& a, const std::vector<ChecksumField>& b) {
    char line[200];
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i >= a.size() || i >= b.size()) {
            std::snprintf(line, sizeof line, "%zu fields / %zu fields", a.size(), b.size());
            return line;
        }
        if (a[i].name != b[i].name || a[i].bits != b[i].bits) {
            float fa, fb;
            std::memcpy(&fa, &a[i].bits, sizeof fa);
            std::memcpy(&fb, &b[i].bits, sizeof fb);
            std::snprintf(line, sizeof line, "%s 0x%08X / %s 0x%08X (as floats %g / %g, as integers %d / %d)",
                          a[i].name.c_str(), a[i].bits, b[i].name.c_str(), b[i].bits, static_cast<double>(fa),
                          static_cast<double>(fb), static_cast<int32_t>(a[i].bits), static_cast<int32_t>(b[i].bits));
            return line;
        }
    }
    return {};
}

}  // namespace

std::string CMatchChecksum::Difference(const CMatch& a, const CMatchChecksum& sumA, const CMatch& b,
                                       const CMatchChecksum& sumB) {
    if (sumA.m_world == sumB.m_world) return {};
    if (std::string field = FirstField(MatchFields(a), MatchFields(b)); !field.empty()) return "match: " + field;
    const CWorldObjectList& la = a.World().Objects();
    const CWorldObjectList& lb = b.World().Objects();
    size_t place = 0;
    for (auto x = la.begin(), y = lb.begin(); x != la.end() && y != lb.end(); ++x, ++y, ++place) {
        const CWorldObject& ox = **x;
        const CWorldObject& oy = **y;
        if (ox.id != oy.id)
            return "object at place " + std::to_string(place) + " of the update order: id " + std::to_string(ox.id) +
                   " / id " + std::to_string(oy.id);
        // Only an object whose own digest differs is taken apart by name.
        if (Digest(ox) == Digest(oy)) continue;
        return "object " + std::to_string(ox.id) + " (" + ox.recordName +
               "): " + FirstField(ObjectFields(ox), ObjectFields(oy));
    }
    if (la.size() != lb.size()) return "objects: " + std::to_string(la.size()) + " / " + std::to_string(lb.size());
    return "the worlds changed after their checksums were computed";
}

std::string CMatchChecksum::FirstDifference(const std::vector<ChecksumField>& a, const std::vector<ChecksumField>& b) {
    return FirstField(a, b);
}
