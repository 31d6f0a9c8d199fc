// Pieces every benchmark program shares: folders of its own, and the short
// run CI makes of each benchmark so that none rots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/XServer.h"

// A folder of this process (created on first use) under one temporary folder
// that is removed with everything in it when the program ends, so that two
// runs never meet and nothing is left behind.
std::string BenchFolder(const std::string& name);

// Makes `folder` the game's working folder, with options of the run's own
// (a registry in memory) that ask for a window: the set-up of every benchmark
// that runs the client on a game folder.
void UseGameFolderWindowed(const std::string& folder);

// In the smoke run (QOR_BENCH_SMOKE set, as the test run sets it) every
// benchmark runs for a moment only: these give the time or the iterations a
// benchmark asks for, or the smoke run's instead.
bool BenchSmokeRun();
double BenchMinTime(double seconds);
int64_t BenchIterations(int64_t iterations);
// A size to build fixtures with: the full one, or a small one in the smoke run.
int BenchScale(int full, int smoke);
// CPU seconds of this process (all its threads: a GL driver's included) and
// of the calling thread.
double ProcessCpuSeconds();
double ThreadCpuSeconds();

// Two ways of doing one piece of work, measured against each other in one
// process: `rounds` rounds, each timing one turn of both, the order swapped
// from round to round, so that what the machine does meanwhile falls on both
// alike. Each turn returns the seconds it took on the clock that suits it.
// The figures are medians over the rounds: the speed of `ours` against
// `baseline` (baseline's seconds over ours: 1 is as fast), and each one's
// time; the speed's lower and upper quartiles over the rounds show how far
// the rounds scatter around the median.
struct PairedSpeed {
    double speed = 0;
    double oursSeconds = 0, baselineSeconds = 0;
    double speedLowerQuartile = 0, speedUpperQuartile = 0;
};
PairedSpeed MeasurePaired(int rounds, const std::function<double()>& ours, const std::function<double()>& baseline);

// The growth a step of a series of samples taken one step apart: the median
// of the slopes between every two samples (0 for fewer than two). A steady
// growth gives its rate; a sample that one passing allocation raised or
// lowered moves only its own slopes, where the slope from the first sample
// to the last would carry it whole.
double GrowthPerStep(const std::vector<double>& samples);

// A process's resident memory in MB (0 when it cannot be read); -1 this process.
double ResidentMb(int pid = -1);
