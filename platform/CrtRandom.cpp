/*
 * The free rand functions all act on one thread-local CCrtRandom, so each thread keeps its own
 * sequence.
 */
#include "platform/CrtRandom.h"

namespace platform {
namespace {
thread_local CCrtRandom t_machine;
}

CCrtRandom& MachineRandom() { return t_machine; }

void CrtSrand(uint32_t seed) { t_machine.Seed(seed); }

uint32_t CrtRandState() { return t_machine.State(); }

int CrtRand() { return t_machine.Next(); }

}  // namespace platform
