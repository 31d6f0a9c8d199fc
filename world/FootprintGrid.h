// The world objects that the spatial tree holds, filed a second time by the
// small square of ground their centre stands on. The tree's leaves are as
// large as a terrain patch and a crowd fills one; a nearest-object question
// reads the squares around its point, nearest first, and stops where no
// farther square can hold anything nearer, instead of reading the whole leaf.
// The tree decides what a question finds and in which order: each entry
// carries its leaf and its place in that leaf's list.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class CWorldObject;

class CFootprintGrid {
public:
    struct Entry {
        CWorldObject* object = nullptr;
        uint64_t order = 0;             // the entry's place in the walk: leaf first, then the leaf's list
        float x = 0, z = 0, reach = 0;  // the footprint as the tree keeps it
        int16_t row = 0, column = 0;    // the tree's leaf that holds this entry
    };

    // Squares of `side` (larger on a very large ground) over x 0..width, z
    // 0..depth; centres off that ground are kept aside and read by every
    // question. Empties the grid.
    void Build(float width, float depth, float side);
    void Clear();

    void Add(const Entry& entry);
    // The entry of the object in the leaf, filed where its centre stood at
    // (x, z), is taken out, or given the new footprint.
    void Remove(const Entry& entry, float x, float z);
    void Update(float x, float z, const Entry& moved);

    // The largest reach of any entry filed so far (not lowered on removal).
    float LargestReach() const { return m_largestReach; }

    // Calls look(entry) for every entry whose centre may lie within *within
    // of (x, z): the squares ring by ring outwards from the point's own, each
    // square passed over whose centres all lie farther. look may lower
    // *within as it goes (its nearest so far); an entry at exactly *within is
    // still shown, so that a tie can be decided by the caller.
    template <class Look>
    void Around(float x, float z, const float* within, Look&& look) const {
        for (const Entry& e : m_outside) look(e);
        if (m_squares.empty()) return;
        const int32_t cx = Column(x), cz = Row(z);
        const int32_t rings = std::max(std::max(cx, m_columns - 1 - cx), std::max(cz, m_rows - 1 - cz));
        for (int32_t k = 0; k <= rings; ++k) {
            // A square k rings out lies at least k - 1 sides away; one side
            // more covers a centre that rounding filed into the next square.
            if (k >= 2 && static_cast<float>(k - 2) * m_side > *within) return;
            for (int32_t r = cz - k; r <= cz + k; ++r) {
                if (r < 0 || r >= m_rows) continue;
                const bool edgeRow = r == cz - k || r == cz + k;
                for (int32_t c = cx - k; c <= cx + k; c += edgeRow ? 1 : 2 * k) {
                    if (c >= 0 && c < m_columns) LookIn(m_squares[Index(c, r)], x, z, within, look);
                    if (k == 0) break;
                }
            }
        }
    }

private:
    struct Square {
        std::vector<Entry> entries;
        // A box that the centres lie within; inverted while empty.
        float x0 = kNone, z0 = kNone, x1 = -kNone, z1 = -kNone;
        void Cover(const Entry& e);
        void Tighten();
    };
    static constexpr float kNone = 3.0e38f;

    template <class Look>
    static void LookIn(const Square& s, float x, float z, const float* within, Look& look) {
        if (s.entries.empty()) return;
        // How far the box lies off the point, written as the callers measure
        // a distance, so that no centre in the box can measure less.
        const float dx = std::max(std::max(s.x0 - x, x - s.x1), 0.0f);
        const float dz = std::max(std::max(s.z0 - z, z - s.z1), 0.0f);
        if (std::sqrt(dx * dx + dz * dz) > *within) return;
        for (const Entry& e : s.entries) look(e);
    }
    int32_t Column(float x) const;
    int32_t Row(float z) const;
    size_t Index(int32_t column, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    }
    // The square of a centre, null when it lies off the ground.
    Square* SquareOf(float x, float z);
    static void Erase(std::vector<Entry>& entries, const Entry& entry);
    static bool Same(const Entry& a, const Entry& b) {
        return a.object == b.object && a.row == b.row && a.column == b.column;
    }

    std::vector<Square> m_squares;
    std::vector<Entry> m_outside;
    int32_t m_columns = 0, m_rows = 0;
    float m_side = 1, m_width = 0, m_depth = 0;
    float m_largestReach = 0;
};
