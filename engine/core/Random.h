// Random picks of the game rules on the C runtime's generator, so that rolls
// follow the same sequence as the original for the same seed. Each pick draws
// from the generator it is given: a match's rules from the match's own.
#pragma once

namespace platform {
class CCrtRandom;
}

// rand() % (|max - min| + 1) + min: with min > max the values lie at and above min.
int RandomRange(platform::CCrtRandom& random, int min, int max);
// Fills the 10,000-entry permutation that RollPercent reads, once at start-up,
// from the machine's own generator; the table is shared by every match of the
// process and only read after.
void InitPercentTable();
void InitPercentTable(platform::CCrtRandom& random);
// True with the given chance in percent, at a resolution of 0.01 percent. A
// process that never filled the table fills it here from the roller's
// generator, as the first roll always did.
bool RollPercent(platform::CCrtRandom& random, float percent);
// The table entry at an index (tests).
int PercentTableAt(int index);
