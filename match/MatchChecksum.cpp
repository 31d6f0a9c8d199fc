#include "match/MatchChecksum.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "match/Match.h"
#include "net/ClientSession.h"
#include "platform/CrtRandom.h"
#include "world/Building.h"
#include "world/CombatObject.h"
#include "world/EffectRecord.h"
#include "world/InventoryItem.h"
#include "world/ItemObject.h"
#include "world/Projectile.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"

namespace {

// A float's bits read from its place as an integer, so that the compiler
// can read two neighbouring fields as one word. Only the types the synced
// state holds: any other would need its own way to bits.
uint32_t Bits(const float& value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
uint32_t Bits(const int32_t& value) { return static_cast<uint32_t>(value); }
uint32_t Bits(const uint32_t& value) { return value; }
// An order's kind and sub-kind count as the whole numbers they travel as.
uint32_t Bits(const OrderKind& value) { return static_cast<uint32_t>(value); }
uint32_t Bits(const OrderSubKind& value) { return static_cast<uint32_t>(value); }
template <class T>
uint32_t Bits(const T&) = delete;
uint32_t Count(size_t n) { return static_cast<uint32_t>(n); }

// The length of a list of the synced state.
template <class T>
uint32_t ListLength(const std::list<T>& list) {
    return Count(list.size());
}
template <class T>
uint32_t ListLength(const std::vector<T>& list) {
    return Count(list.size());
}
// Counting walks the list; most objects have none queued.
uint32_t ListLength(const COrderList& list) { return list.Empty() ? 0u : Bits(list.Count()); }
uint32_t ListLength(const CWalkBlockers& blockers) { return Count(blockers.Ids().size()); }

// The calls the declarations of the synced state make (VisitSynced), each
// value as its bits, on a sink that takes them as Add and AddPair.
template <class Sink>
struct SyncedVisitor {
    template <class A>
    void Field(const char* name, const A& a) {
        Self().Add(name, -1, Bits(a));
    }
    template <class A>
    void Field(const char* name, int index, const A& a) {
        Self().Add(name, index, Bits(a));
    }
    template <class A, class B>
    void Pair(const char* nameA, const A& a, const char* nameB, const B& b) {
        Self().AddPair(nameA, -1, Bits(a), nameB, -1, Bits(b));
    }
    template <class A, class B>
    void Pair(const char* nameA, int indexA, const A& a, const char* nameB, int indexB, const B& b) {
        Self().AddPair(nameA, indexA, Bits(a), nameB, indexB, Bits(b));
    }
    template <class List>
    uint32_t Length(const List& list) const {
        return ListLength(list);
    }
    Sink& Self() { return static_cast<Sink&>(*this); }
};

// Folds the fields into one digest: each field times a multiplier of its
// place in the order, summed, then mixed. A multiplier is odd, so any single
// field that differs changes the sum; they differ from place to place, so
// the order counts and two fields that change by the same amount either way
// do not cancel out. Fitting in 32 bits, a multiplier is an immediate of the
// multiply that reads the field: with the places of an object's fields known
// to the compiler, a field costs a load, a multiply and an add.
struct HashSink : SyncedVisitor<HashSink> {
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

// The same for an object whose lists are all empty: their lengths are 0,
// without a read.
struct NoEntriesHashSink : HashSink {
    template <class List>
    uint32_t Length(const List&) const {
        return 0;
    }
};

// Keeps the fields by name, for the report of a difference, and folds them
// as the checksum does.
struct ListSink : SyncedVisitor<ListSink> {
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

// Not 0 when a list of the object holds an entry, carried items included.
// Most objects' lists are all empty, which one test of this tells: their
// lengths are then all 0 and there is nothing to walk. Every list the
// declarations visit entries of is tested here.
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

// An object's synced fields of each kind it is, with the lengths of its lists.
template <class Sink>
void VisitFields(const CWorldObject& o, Sink& s) {
    CWorldObject::VisitSynced(o, s);
    if (!o.IsCombatObject()) {
        if (o.flags & WO_ITEM) CItemObject::VisitSynced(static_cast<const CItemObject&>(o), s);
        return;
    }
    CCombatObject::VisitSynced(static_cast<const CCombatObject&>(o), s);
    if (!o.IsUnit()) {
        CBuilding::VisitSynced(static_cast<const CBuilding&>(o), s);
        return;
    }
    CUnit::VisitSynced(static_cast<const CUnit&>(o), s);
}

// The entries of an object's lists, after all its other fields.
template <class Sink>
void VisitLists(const CWorldObject& o, Sink& s) {
    CWorldObject::VisitSyncedEntries(o, s);
    if (!o.IsCombatObject()) return;
    CCombatObject::VisitSyncedEntries(static_cast<const CCombatObject&>(o), s);
    if (!o.IsUnit()) return;
    CUnit::VisitSyncedEntries(static_cast<const CUnit&>(o), s);
}

// The fields of all the kinds first, the lists after them, so that the
// fields stand at places the compiler knows.
template <class Sink>
void VisitObject(const CWorldObject& o, Sink& s) {
    VisitFields(o, s);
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
    for (const CProjectile* shot : shots) CProjectile::VisitSynced(*shot, s, n++);
    const MatchTally& tally = match.Tally();
    s.Add("score", 0, Bits(tally.teamScores[0]));
    s.Add("score", 1, Bits(tally.teamScores[1]));
    s.Add("gameOver", -1, Bits(match.GameOver()));
    VisitDayAndPause(match, s);
    const CClientSession& session = match.Session();
    for (size_t i = 0; i < session.slots.size(); ++i)
        CPlayerSlot::VisitSynced(session.slots[i], s, static_cast<int>(i));
}

// A combat object that dies only by a record, and is alive.
bool DecidedAlive(const CWorldObject& o) {
    if (!o.IsCombatObject() || !o.alive) return false;
    return !static_cast<const CCombatObject&>(o).DiesLocally();
}

template <class Sink>
void VisitDecided(const CMatch& match, Sink& s) {
    const CClientSession& session = match.Session();
    for (size_t i = 0; i < session.slots.size(); ++i)
        CPlayerSlot::VisitSyncedDecided(session.slots[i], s, static_cast<int>(i));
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
        CUnit::VisitSyncedHeldItems(u, s);
    }
}

// Flattened: the sink lives in registers only when all of the visit is
// inlined into one function, which the compiler does not do for a visit
// this long on its own.
[[gnu::flatten]] uint64_t Digest(const CWorldObject& o) {
    // Most objects: laid out to run straight through, without a jump.
    if (!Entries(o)) [[likely]] {
        NoEntriesHashSink own;
        VisitFields(o, own);
        return own.Digest();
    }
    HashSink own;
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
    m_random = match.Random().State();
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
