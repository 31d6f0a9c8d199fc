#include "match/MatchChecksum.h"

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

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t Bits(uint32_t value) { return value; }
uint32_t Count(size_t n) { return static_cast<uint32_t>(n); }

// Folds the fields into one digest: each word, salted with its place in the
// order, times an odd constant, summed. The products do not wait for each
// other, so the checksum costs little beside a step; any single word that
// differs changes the sum, and the place's salt makes the order count.
struct HashSink {
    uint64_t sum = 0;
    uint64_t place = 0;
    void Add(const char*, int, uint32_t bits) {
        place += 0x9E3779B97F4A7C15ull;
        sum += (bits ^ place) * 0xD6E8FEB86659FD93ull;
    }
    uint64_t Digest() const {
        uint64_t h = sum ^ place;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ h >> 29;
    }
};

// Keeps the fields by name, for the report of a difference.
struct ListSink {
    std::vector<ChecksumField> fields;
    void Add(const char* name, int index, uint32_t bits) {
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
    s.Add(x, index, Bits(p.x));
    s.Add(y, index, Bits(p.y));
    s.Add(z, index, Bits(p.z));
}

template <class Sink>
void VisitSkills(const CCombatObject& c, Sink& s) {
    s.Add("skills", -1, Count(c.skills.size()));
    for (size_t i = 0; i < c.skills.size(); ++i) {
        const CSkillInstance* k = c.skills[i];
        const int n = static_cast<int>(i);
        if (!k) {
            s.Add("skill.id", n, Bits(-1));
            continue;
        }
        s.Add("skill.id", n, Bits(k->id));
        s.Add("skill.level", n, Bits(k->level));
        s.Add("skill.pendingLevels", n, Bits(k->pendingLevels));
        s.Add("skill.cooldown", n, Bits(k->cooldownElapsed));
        s.Add("skill.cooldownRate", n, Bits(k->cooldownRate));
        s.Add("skill.active", n, Bits(k->active));
        s.Add("skill.castTimer", n, Bits(k->castTimer));
        s.Add("skill.targets", n, Count(k->targets.size()));
        s.Add("skill.list", n, Count(k->list.size()));
    }
}

template <class Sink>
void VisitItems(const CUnit& u, Sink& s) {
    // The places that hold an item, each with its place: most units carry none.
    s.Add("items", -1, Bits(u.itemCount));
    for (int i = 0; i < CUnit::kInventorySlots; ++i) {
        const CInventoryItem* item = u.inventory[i];
        if (!item) continue;
        s.Add("item.place", i, Bits(i));
        s.Add("item.record", i, item->recordId);
        s.Add("item.charges", i, Bits(item->charges));
    }
    s.Add("itemsInUse", -1, Count(u.itemsInUse.size()));
    int n = 0;
    for (const CInventoryItem* item : u.itemsInUse) {
        s.Add("inUse.record", n, item ? item->recordId : 0u);
        s.Add("inUse.timer", n++, item ? Bits(item->useTimer) : 0u);
    }
    s.Add("cooldownGroups", -1, Count(u.cooldownGroups.size()));
    n = 0;
    for (const auto& group : u.cooldownGroups) {
        s.Add("cooldownGroup.record", n, group.first);
        s.Add("cooldownGroup.time", n++, Bits(group.second));
    }
}

template <class Sink>
void VisitObject(const CWorldObject& o, Sink& s) {
    s.Add("id", -1, Bits(o.id));
    s.Add("kind", -1, o.flags & kKindBits);
    s.Add("record", -1, o.recordKey);
    s.Add("owner", -1, Bits(o.owner));
    s.Add("team", -1, Bits(o.team));
    AddPoint(s, "position.x", "position.y", "position.z", o.position);
    s.Add("hp", -1, Bits(o.hitPoints));
    s.Add("mana", -1, Bits(o.mana));
    s.Add("alive", -1, Bits(o.alive));
    s.Add("deadFlag", -1, Bits(o.deadFlag));
    s.Add("stateFlags", -1, o.stateFlags);
    s.Add("effects", -1, Count(o.effects.size()));
    int n = 0;
    for (const CUnitEffect* e : o.effects) {
        s.Add("effect.record", n, e->record ? e->record->id : 0u);
        s.Add("effect.level", n, Bits(e->level));
        s.Add("effect.source", n, Bits(e->sourceId));
        s.Add("effect.elapsed", n, Bits(e->elapsed));
        s.Add("effect.tick", n++, Bits(e->tickTimer));
    }
    if (!o.IsCombatObject()) return;
    const auto& c = static_cast<const CCombatObject&>(o);
    s.Add("order.kind", -1, Bits(c.order.kind));
    s.Add("order.subKind", -1, Bits(c.order.subKind));
    AddPoint(s, "order.point.x", "order.point.y", "order.point.z", c.order.point);
    s.Add("order.target", -1, Bits(c.order.targetId));
    s.Add("order.skill", -1, Bits(c.order.skillId));
    s.Add("order.queued", -1, Bits(c.queuedOrders.Count()));
    s.Add("blockers", -1, Count(c.blockers.Ids().size()));
    n = 0;
    for (int32_t blocker : c.blockers.Ids()) s.Add("blocker", n++, Bits(blocker));
    s.Add("level", -1, Bits(c.level));
    for (int i = 0; i < CCombatObject::kConditions; ++i) s.Add("condition", i, Bits(c.conditions[i]));
    s.Add("waitingRevival", -1, Bits(c.waitingRevival));
    s.Add("revivalTime", -1, Bits(c.revivalTime));
    VisitSkills(c, s);
    if (!o.IsUnit()) return;
    const auto& u = static_cast<const CUnit&>(o);
    s.Add("experience", -1, Bits(u.experience));
    s.Add("levelUps", -1, Bits(u.levelUps));
    VisitItems(u, s);
}

template <class Sink>
void VisitMatch(const CMatch& match, Sink& s) {
    const CWorldObjectManager& world = match.World();
    s.Add("gameClock", -1, Bits(world.gameClock));
    s.Add("nextId", -1, Bits(world.nextId));
    s.Add("spawnCounter", -1, world.spawnCounter);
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
    const CClientSession& session = match.Session();
    for (size_t i = 0; i < session.slots.size(); ++i) {
        const CPlayerSlot& slot = session.slots[i];
        s.Add("player.gold", static_cast<int>(i), Bits(slot.gold));
        s.Add("player.items", static_cast<int>(i), slot.itemCount);
    }
}

}  // namespace

void CMatchChecksum::Compute(const CMatch& match) {
    m_objects.clear();
    HashSink world;
    VisitMatch(match, world);
    for (const CWorldObject* o : match.World().Objects()) {
        HashSink own;
        VisitObject(*o, own);
        const uint64_t digest = own.Digest();
        m_objects.emplace_back(o->id, digest);
        world.Add(nullptr, -1, static_cast<uint32_t>(digest));
        world.Add(nullptr, -1, static_cast<uint32_t>(digest >> 32));
    }
    m_world = world.Digest();
    m_random = platform::CrtRandState();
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
    const auto& oa = sumA.m_objects;
    const auto& ob = sumB.m_objects;
    for (size_t i = 0; i < oa.size() && i < ob.size(); ++i) {
        if (oa[i].first != ob[i].first)
            return "object at place " + std::to_string(i) + " of the update order: id " + std::to_string(oa[i].first) +
                   " / id " + std::to_string(ob[i].first);
        if (oa[i].second == ob[i].second) continue;
        const CWorldObject* x = a.World().GetObjectById(oa[i].first);
        const CWorldObject* y = b.World().GetObjectById(ob[i].first);
        std::string where = "object " + std::to_string(oa[i].first);
        if (x) where += " (" + x->recordName + ")";
        if (!x || !y) return where + ": not found by its id";
        return where + ": " + FirstField(ObjectFields(*x), ObjectFields(*y));
    }
    return "objects: " + std::to_string(oa.size()) + " / " + std::to_string(ob.size());
}

std::string CMatchChecksum::FirstDifference(const std::vector<ChecksumField>& a, const std::vector<ChecksumField>& b) {
    return FirstField(a, b);
}
