// The units that stood in a walking unit's way during its present walk, by
// id: the one met last first. The walk steps around the first, and each new
// search of the walk keeps clear of the cells under all of them. Ids, not
// pointers: a blocker may die or leave the world between two frames, and
// every machine must hold the same list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CWorldObject;
class CWorldObjectManager;

class CWalkBlockers {
public:
    // A walk remembers this many; the oldest goes first, so that a long walk
    // through a crowd does not wall its own searches in.
    static constexpr size_t kMax = 8;

    bool Empty() const { return m_ids.empty(); }
    int32_t First() const { return m_ids.empty() ? -1 : m_ids.front(); }
    const std::vector<int32_t>& Ids() const { return m_ids; }
    // Puts the id first (moved there when it was listed already).
    void Meet(int32_t id);
    void ForgetFirst();
    void Clear() { m_ids.clear(); }
    // Drops the ids of units that died, went away or no longer stand on the
    // grid (they walk themselves now); true when one was dropped.
    bool DropGone(CWorldObjectManager& world);
    // Whether the object still stands in someone's way: a living unit on the grid.
    static bool Stands(const CWorldObject& object);

private:
    std::vector<int32_t> m_ids;
};
