// The world objects that the spatial tree holds, filed a second time by the
// small square of ground their centre stands on. The tree's leaves are as
// large as a terrain patch and a crowd fills one; a nearest-object question
// reads the squares around its point, nearest first, and stops where no
// farther square can hold anything nearer, instead of reading the whole leaf.
// The tree decides what a question finds and in which order: each entry
// carries its leaf and its place in that leaf's list.
//
// Every object of a match moves every step, and most moves stay within their
// square: an entry keeps one slot of a single pool for as long as it is
// filed, which the tree keeps beside its footprint, so that such a move
// rewrites the slot and touches nothing else. A square is only the first slot
// of a list linked through the pool: an empty square costs a question four
// bytes to pass over.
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

    // Files the entry; the slot names it until it is removed.
    uint32_t Add(const Entry& entry);
    void Remove(uint32_t slot);
    // The entry of the slot stands at a new footprint; its object, leaf and
    // place in the walk stay.
    void Move(uint32_t slot, float x, float z, float reach);

    // The largest reach of any entry filed so far (not lowered on removal).
    float LargestReach() const { return m_largestReach; }

    // Calls look(entry) for every entry whose centre may lie within *within
    // of (x, z): the squares ring by ring outwards from the point's own, each
    // centre passed over that lies farther. look may lower *within as it goes
    // (its nearest so far); an entry at exactly *within is still shown, so
    // that a tie can be decided by the caller.
    template <class Look>
    void Around(float x, float z, const float* within, Look&& look) const {
        for (int32_t s = m_first.back(); s >= 0; s = m_filed[static_cast<size_t>(s)].next)
            look(m_filed[static_cast<size_t>(s)].entry);
        if (m_columns == 0) return;
        const int32_t cx = Column(x), cz = Row(z);
        const int32_t rings = std::max(std::max(cx, m_columns - 1 - cx), std::max(cz, m_rows - 1 - cz));
        for (int32_t k = 0; k <= rings; ++k) {
            // A square k rings out lies at least k - 1 sides away; one side
            // more covers a centre that rounding filed into the next square.
            if (k >= 2 && static_cast<float>(k - 2) * m_side > *within) return;
            for (int32_t r = cz - k; r <= cz + k; ++r) {
                if (r < 0 || r >= m_rows) continue;
                const bool edgeRow = r == cz - k || r == cz + k;
                const float gz = Gap(r, z);
                for (int32_t c = cx - k; c <= cx + k; c += edgeRow ? 1 : 2 * k) {
                    if (c >= 0 && c < m_columns && !Beyond(Gap(c, x), gz, *within))
                        LookIn(m_first[Index(c, r)], x, z, within, look);
                    if (k == 0) break;
                }
            }
        }
    }

private:
    struct Filed {
        Entry entry;
        int32_t next = -1, previous = -1;  // the square's list, or the free slots' (next alone)
        uint32_t square = kFree;           // the index of its list's head in m_first
    };
    static constexpr uint32_t kFree = UINT32_MAX;

    // How far along that axis any centre filed in line i of the squares
    // lies at least from `at`, as a caller's difference measures it: the
    // line's edges are widened by more than filing can round, and the
    // difference to an edge rounds no larger than that to a centre beyond it.
    float Gap(int32_t i, float at) const {
        const float low = static_cast<float>(i) * m_side - m_slack;
        const float high = static_cast<float>(i + 1) * m_side + m_slack;
        return std::max(std::max(low - at, at - high), 0.0f);
    }
    // Whatever lies (dx, dz) or farther away measures more than `within`
    // however a caller rounds the root: compared squared, with a margin well
    // above the rounding of the squares and the products.
    static bool Beyond(float dx, float dz, float within) {
        return dx * dx + dz * dz > within * within * 1.0001f;
    }
    template <class Look>
    void LookIn(int32_t s, float x, float z, const float* within, Look& look) const {
        for (; s >= 0; s = m_filed[static_cast<size_t>(s)].next) {
            const Entry& e = m_filed[static_cast<size_t>(s)].entry;
            if (!Beyond(x - e.x, z - e.z, *within)) look(e);
        }
    }
    int32_t Column(float x) const;
    int32_t Row(float z) const;
    size_t Index(int32_t column, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    }
    // The index in m_first of a centre's square: the last one when it lies off the ground.
    uint32_t SquareOf(float x, float z) const;
    void Link(uint32_t slot, uint32_t square);
    void Unlink(uint32_t slot);

    // The first slot of each square's list, -1 while empty, then that of the
    // centres off the ground.
    std::vector<int32_t> m_first = std::vector<int32_t>(1, -1);
    std::vector<Filed> m_filed;
    int32_t m_firstFree = -1;
    int32_t m_columns = 0, m_rows = 0;
    float m_side = 1, m_width = 0, m_depth = 0;
    float m_slack = 0;  // the rounding of a square's edge, and of a centre filed beside it
    float m_largestReach = 0;
};
