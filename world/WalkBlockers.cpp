/*
 * Keeps a list of ids, newest first and at most kMax long: Meet moves or inserts an id at the
 * front, and DropGone filters out the ids the world no longer shows standing.
 */
#include "world/WalkBlockers.h"

#include <algorithm>

#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

void CWalkBlockers::Meet(int32_t id) {
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    if (at != m_ids.end()) {
        // [7, 3, 9] meeting 9 becomes [9, 7, 3]; an id already listed is never added twice.
        std::rotate(m_ids.begin(), at, at + 1);
        return;
    }
    // A full list loses its last, oldest id.
    if (m_ids.size() >= kMax) m_ids.pop_back();
    m_ids.insert(m_ids.begin(), id);
}

void CWalkBlockers::ForgetFirst() {
    if (!m_ids.empty()) m_ids.erase(m_ids.begin());
}

bool CWalkBlockers::Stands(const CWorldObject& o) {
    return o.IsUnit() && o.alive && !(o.flags & SO_FROZEN) && (o.flags & SO_GRID_MARKED);
}

bool CWalkBlockers::DropGone(CWorldObjectManager& world) {
    const size_t before = m_ids.size();
    m_ids.erase(std::remove_if(m_ids.begin(), m_ids.end(),
                               [&](int32_t id) {
                                   const CWorldObject* o = world.GetObjectById(id);
                                   return !o || !Stands(*o);
                               }),
                m_ids.end());
    return m_ids.size() != before;
}
