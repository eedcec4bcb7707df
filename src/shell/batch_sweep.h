// The whole sweep at once, for the batch commands.  Once its frequencies are
// known the points of a sweep are independent, so they may be computed on
// several threads, each with its own copy of the model; the steps returned
// are exactly those that the sequential SweepNext loop gives.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/sweep.h"

struct BatchSweepResult {
    std::array<SweepStep, MAX_POINTS + 1> steps{};  // one per computed point, k = 1..N+1
    int16_t count = 0;
};

// threads <= 1 computes sequentially.
void RunBatchSweep(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes,
                   int threads, BatchSweepResult& result);
