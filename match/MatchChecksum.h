// A match's synced world as one number, so that machines playing the same
// match can tell at every frame whether they still hold the same world, and
// a replay whether it played back to the world it recorded. Computed field by
// field in a fixed order (the objects in the world's update order, floats by
// their bits), the same way on every machine: of every object the synced
// state its classes declare (VisitSynced: id, kind, record, owner, team,
// place, hit points, mana, life, order (and a computer unit's queued
// orders), level, experience, carried items, effects and skills with their
// cool-downs, a ground item's count); the entry classes (effect, skill,
// item, shot, player) declare theirs the same way; the match clock, the next object id, the shots in flight, the
// score, day or night, the pause and the players' gold.
//
// What one machine holds for itself is left out, as it differs between
// machines by design: what the object classes declare owner-local (a
// player's waiting orders, the requests in flight, the sent kill), and the
// spawn counter of the machine that spawns, which runs ahead of the others
// until its record reaches them. Where two worlds part is named down to the
// object and field by reading both again, only once their checksums differ:
// a step pays for the one number alone.
//
// Places and hit points are stepped by each machine's own frame times and
// meet again only at the syncs the order records carry, so between machines
// at different frame rates they drift by design. What the records alone set
// is held exactly alike once two machines have run the same records: that
// part has a checksum of its own (Decided), which two clients compare where
// both have run the same frames.
//
// The generator's state is kept beside the world, not in it: each machine
// seeds its own and draws only for what it decides itself (the outcome then
// travels in a record), so two machines of one match hold different states
// by design; equal states tell that one machine ran the same match twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMatch;
class CWorldObject;

// One field as the checksum reads it: its name ("hp", "skill[2].cooldown")
// and its bits.
struct ChecksumField {
    std::string name;
    uint32_t bits = 0;
};

class CMatchChecksum {
public:
    // The world of the match as it stands, and its generator's state.
    void Compute(const CMatch& match);

    uint64_t World() const { return m_world; }
    uint32_t Random() const { return m_random; }
    bool SameWorld(const CMatchChecksum& other) const { return m_world == other.m_world; }

    // Where the worlds of two matches part, each with the checksum computed
    // on it: empty when they are the same, else the object (or "match") and
    // the first field that differs, with both values.
    static std::string Difference(const CMatch& a, const CMatchChecksum& sumA, const CMatch& b,
                                  const CMatchChecksum& sumB);
    // The fields of one object, and of the match around the objects, in the
    // order the checksum reads them.
    static std::vector<ChecksumField> ObjectFields(const CWorldObject& object);
    static std::vector<ChecksumField> MatchFields(const CMatch& match);
    // An object's own digest, of which the world's checksum is made, and the
    // same folded from the fields as ObjectFields names them, every list
    // walked: the two agree for every object, whichever of its lists are empty.
    static uint64_t ObjectDigest(const CWorldObject& object);
    static uint64_t NamedObjectDigest(const CWorldObject& object);
    // What the records alone decide, the same on every machine that has run
    // the same records: each player's gold, kills, deaths, level, experience
    // and stash; the team scores; day or night and the pause; and of every combat object that dies only
    // by a record (not by a lifetime's end or with its leader, which each
    // machine times on its own clock) the id, record, owner and level while
    // alive, with a unit's experience and carried items. Objects in the order
    // of their ids. Left out besides what the world's checksum leaves out:
    // what a player's own machine applies as the order is given (the price of
    // an item bought, an item handed over or used), until its record has run.
    static uint64_t Decided(const CMatch& match);
    static std::vector<ChecksumField> DecidedFields(const CMatch& match);
    // Every field of the match, each object's named "object <id> (<record>): <field>",
    // to hold a world against one that is gone (a recording against its playback).
    static std::vector<ChecksumField> AllFields(const CMatch& match);
    // The first field of two such lists that differs, with both values; empty when none.
    static std::string FirstDifference(const std::vector<ChecksumField>& a, const std::vector<ChecksumField>& b);

private:
    uint64_t m_world = 0;
    uint32_t m_random = 0;
};
