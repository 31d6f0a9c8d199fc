#include "world/FootprintGrid.h"

void CFootprintGrid::Square::Cover(const Entry& e) {
    x0 = std::min(x0, e.x);
    z0 = std::min(z0, e.z);
    x1 = std::max(x1, e.x);
    z1 = std::max(z1, e.z);
}

void CFootprintGrid::Square::Tighten() {
    x0 = z0 = kNone;
    x1 = z1 = -kNone;
    for (const Entry& e : entries) Cover(e);
}

void CFootprintGrid::Build(float width, float depth, float side) {
    m_squares.clear();
    m_outside.clear();
    m_largestReach = 0;
    m_columns = m_rows = 0;
    if (!(width > 0 && width < 1e9f) || !(depth > 0 && depth < 1e9f) || !(side > 0)) return;
    // However large the map says it is, the squares stay few enough to keep.
    constexpr float kMostAcross = 512;
    m_side = std::max(side, std::max(width, depth) / kMostAcross);
    m_width = width;
    m_depth = depth;
    m_columns = std::max(static_cast<int32_t>(std::ceil(width / m_side)), 1);
    m_rows = std::max(static_cast<int32_t>(std::ceil(depth / m_side)), 1);
    m_squares.resize(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows));
}

void CFootprintGrid::Clear() {
    for (Square& s : m_squares) {
        s.entries.clear();
        s.Tighten();
    }
    m_outside.clear();
    m_largestReach = 0;
}

int32_t CFootprintGrid::Column(float x) const {
    const float c = std::floor(x / m_side);
    return c >= 1.0f ? static_cast<int32_t>(std::min(c, static_cast<float>(m_columns - 1))) : 0;
}

int32_t CFootprintGrid::Row(float z) const {
    const float r = std::floor(z / m_side);
    return r >= 1.0f ? static_cast<int32_t>(std::min(r, static_cast<float>(m_rows - 1))) : 0;
}

CFootprintGrid::Square* CFootprintGrid::SquareOf(float x, float z) {
    if (m_squares.empty() || !(x >= 0 && x < m_width && z >= 0 && z < m_depth)) return nullptr;
    return &m_squares[Index(Column(x), Row(z))];
}

void CFootprintGrid::Add(const Entry& entry) {
    m_largestReach = std::max(m_largestReach, entry.reach);
    Square* s = SquareOf(entry.x, entry.z);
    if (!s) {
        m_outside.push_back(entry);
        return;
    }
    s->entries.push_back(entry);
    s->Cover(entry);
}

void CFootprintGrid::Erase(std::vector<Entry>& entries, const Entry& entry) {
    // A square's entries are in no order: the last one takes the place.
    for (size_t i = 0; i < entries.size(); ++i)
        if (Same(entries[i], entry)) {
            entries[i] = entries.back();
            entries.pop_back();
            return;
        }
}

void CFootprintGrid::Remove(const Entry& entry, float x, float z) {
    Square* s = SquareOf(x, z);
    if (!s) {
        Erase(m_outside, entry);
        return;
    }
    Erase(s->entries, entry);
    s->Tighten();
}

void CFootprintGrid::Update(float x, float z, const Entry& moved) {
    Square* from = SquareOf(x, z);
    if (from && from == SquareOf(moved.x, moved.z)) {
        for (Entry& e : from->entries)
            if (Same(e, moved)) {
                e = moved;
                from->Cover(moved);
                m_largestReach = std::max(m_largestReach, moved.reach);
                return;
            }
    }
    Remove(moved, x, z);
    Add(moved);
}
