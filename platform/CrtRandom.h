// The random generator of the original C runtime. Game rules draw from it
// (percent rolls, random picks), so its sequence must match the original's
// exactly: x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF. glibc's rand()
// is a different generator and is never used.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kCrtRandMax = 32767;

// One generator: a state and the runtime's formula. A match owns the one its
// rules draw from, so that two matches in one process never draw each
// other's numbers; the machine has its own for what it shows for itself.
class CCrtRandom {
public:
    explicit CCrtRandom(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }
    // The state as it stands: a match's checksum carries it, and Seed with
    // it resumes the same sequence.
    uint32_t State() const { return m_state; }

private:
    uint32_t m_state;
};

// The machine's own generator, one per thread, seed 1 as the runtime kept it:
// the draws that belong to no match (a loading tip, a preview's pose, a
// menu's particles, a chat phrase) and the percent table's start-up fill.
CCrtRandom& MachineRandom();
void CrtSrand(uint32_t seed);
int CrtRand();
uint32_t CrtRandState();

}  // namespace platform
