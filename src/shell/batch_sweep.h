// The whole sweep at once, for the batch commands.  Once its frequencies are
// known the points of a sweep are independent, so they may be computed on
// several threads, which share the model, each with a workspace of its own;
// the steps returned are exactly those that the sequential SweepNext loop
// gives.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/sweep.h"
#include "platform/host/host_threads.h"

struct BatchSweepResult {
    std::array<SweepStep, MAX_POINTS + 1> steps{};  // one per computed point, k = 1..N+1
    int16_t count = 0;
};

// How many threads a sweep of pointCount points (N + 1 are computed) on a
// circuit of usableNodes nodes keeps busy, at most available: a thread
// beyond the caller is started only for work well above what starting it
// costs, and only while the points keep it busy, so a small circuit is
// swept on the calling thread alone.
int BusySweepThreads(int16_t usableNodes, int16_t pointCount, int available);

// How many threads `runs` whole sweeps keep busy, each run on one thread:
// the same measure of work as BusySweepThreads, over all the runs.
int BusyRunThreads(int16_t usableNodes, int16_t pointCount, int runs, int available);

// threads <= 1 computes sequentially.  The calling thread computes one of
// the shares itself; the others run on the caller's stacks, which a caller
// keeps for all its sweeps.
void RunBatchSweep(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes, int threads,
                   HostThreadStacks& stacks, BatchSweepResult& result);
