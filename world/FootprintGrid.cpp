/*
 * Keeps the squares and the slot pool. Build sizes the squares and empties everything. Add and
 * Remove take slots from and return them to a free list threaded through next. Move relinks a slot
 * only when its centre crosses into another square. Each square's list is doubly linked through
 * the slots, so Unlink needs no search.
 */
#include "world/FootprintGrid.h"

void CFootprintGrid::Build(float width, float depth, float side) {
    m_columns = m_rows = 0;
    m_width = m_depth = 0;
    if (width > 0 && width < 1e9f && depth > 0 && depth < 1e9f && side > 0) {
        // However large the map says it is, the squares stay few enough to keep.
        constexpr float kMostAcross = 512;
        // Example: a ground 10000 wide with side 4 gets squares of 10000 / 512 ≈ 19.53, which
        // gives 512 columns instead of 2500.
        m_side = std::max(side, std::max(width, depth) / kMostAcross);
        m_width = width;
        m_depth = depth;
        m_columns = std::max(static_cast<int32_t>(std::ceil(width / m_side)), 1);
        m_rows = std::max(static_cast<int32_t>(std::ceil(depth / m_side)), 1);
        // The slack grows with the ground's size, which follows the float rounding at those
        // coordinates; Gap widens each square by it.
        m_slack = (std::max(width, depth) + m_side) * 1e-5f;
    }
    // One extra head at the end lists the centres off the ground. With a refused size there are no
    // squares and only that head remains.
    m_first.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows) + 1, -1);
    m_filed.clear();
    m_firstFree = -1;
    m_largestReach = 0;
}

void CFootprintGrid::Clear() {
    std::fill(m_first.begin(), m_first.end(), -1);
    m_filed.clear();
    m_firstFree = -1;
    m_largestReach = 0;
}

int32_t CFootprintGrid::Column(float x) const {
    const float c = std::floor(x / m_side);
    // Values below 1 go to column 0, and values past the end clamp to the last column. A NaN also
    // fails the test and lands in column 0.
    return c >= 1.0f ? static_cast<int32_t>(std::min(c, static_cast<float>(m_columns - 1))) : 0;
}

int32_t CFootprintGrid::Row(float z) const {
    const float r = std::floor(z / m_side);
    return r >= 1.0f ? static_cast<int32_t>(std::min(r, static_cast<float>(m_rows - 1))) : 0;
}

uint32_t CFootprintGrid::SquareOf(float x, float z) const {
    // Because the test is negated, NaN coordinates also go to the off-ground list.
    if (m_columns == 0 || !(x >= 0 && x < m_width && z >= 0 && z < m_depth))
        return static_cast<uint32_t>(m_first.size() - 1);
    return static_cast<uint32_t>(Index(Column(x), Row(z)));
}

void CFootprintGrid::Link(uint32_t slot, uint32_t square) {
    Filed& f = m_filed[slot];
    f.square = square;
    f.previous = -1;
    f.next = m_first[square];
    if (f.next >= 0) m_filed[static_cast<size_t>(f.next)].previous = static_cast<int32_t>(slot);
    m_first[square] = static_cast<int32_t>(slot);
}

void CFootprintGrid::Unlink(uint32_t slot) {
    const Filed& f = m_filed[slot];
    if (f.previous >= 0)
        m_filed[static_cast<size_t>(f.previous)].next = f.next;
    else
        m_first[f.square] = f.next;
    if (f.next >= 0) m_filed[static_cast<size_t>(f.next)].previous = f.previous;
}

uint32_t CFootprintGrid::Add(const Entry& entry) {
    m_largestReach = std::max(m_largestReach, entry.reach);
    uint32_t slot;
    if (m_firstFree >= 0) {
        slot = static_cast<uint32_t>(m_firstFree);
        // A free slot's next holds the rest of the free list, so taking a slot pops the list's
        // head.
        m_firstFree = m_filed[slot].next;
    } else {
        slot = static_cast<uint32_t>(m_filed.size());
        m_filed.emplace_back();
    }
    m_filed[slot].entry = entry;
    Link(slot, SquareOf(entry.x, entry.z));
    return slot;
}

void CFootprintGrid::Remove(uint32_t slot) {
    // Slots that are out of range or already free are ignored, so removing a slot twice does
    // nothing.
    if (slot >= m_filed.size() || m_filed[slot].square == kFree) return;
    Unlink(slot);
    Filed& f = m_filed[slot];
    f.entry = Entry{};
    f.square = kFree;
    f.next = m_firstFree;
    m_firstFree = static_cast<int32_t>(slot);
}

void CFootprintGrid::Move(uint32_t slot, float x, float z, float reach) {
    if (slot >= m_filed.size() || m_filed[slot].square == kFree) return;
    Filed& f = m_filed[slot];
    const uint32_t square = SquareOf(x, z);
    if (square != f.square) {
        Unlink(slot);
        Link(slot, square);
    }
    f.entry.x = x;
    f.entry.z = z;
    f.entry.reach = reach;
    m_largestReach = std::max(m_largestReach, reach);
}
