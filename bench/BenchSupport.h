// Pieces every benchmark program shares: folders of its own, and the short
// run CI makes of each benchmark so that none rots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// A folder of this process (created on first use) under one temporary folder
// that is removed with everything in it when the program ends, so that two
// runs never meet and nothing is left behind.
std::string BenchFolder(const std::string& name);

// In the smoke run (QOR_BENCH_SMOKE set, as the test run sets it) every
// benchmark runs for a moment only: these give the time or the iterations a
// benchmark asks for, or the smoke run's instead.
bool BenchSmokeRun();
double BenchMinTime(double seconds);
int64_t BenchIterations(int64_t iterations);
// A size to build fixtures with: the full one, or a small one in the smoke run.
int BenchScale(int full, int smoke);
// A process's resident memory in MB (0 when it cannot be read); -1 this process.
double ResidentMb(int pid = -1);
// The calling thread's CPU time in ms: a frame's own work, whatever else the
// shared machine runs meanwhile.
double ThreadCpuMs();
// An X server of its own on a free display (Xvfb, 1024 x 768 x 24), which
// does not reset when its last client leaves: its number, or -1. The caller
// stops *pid.
int StartXvfb(pid_t* pid);
