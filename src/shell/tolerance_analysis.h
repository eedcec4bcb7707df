// A tolerance (Monte Carlo) analysis of a checked circuit, shared by the
// batch commands and the plot's M: the runs on the machine's processors,
// gathered in the order of the runs, so that the result is the same bytes
// whatever the number of threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/measure.h"
#include "analysis/tolerance_runs.h"
#include "platform/host/host_threads.h"

// A run left out of the statistics, and why.
struct FailedRun {
    int32_t run = 0;
    RunFault fault = RunFault::None;
    DrawFault draw;
    int16_t failedPoints = 0;
    double firstFailedFrequency = 0;
};

struct ToleranceRequest {
    ToleranceSettings settings;
    bool withBands = false;  // each run's band too (--band, B on the plot)
    double bandDrop = DEFAULT_BAND_DROP_DB;
};

struct ToleranceResult {
    ToleranceStatistics statistics;
    std::vector<FailedRun> failed;  // in the order of the runs
    // With bands: the band of each run, runs 1..N at index run - 1 (a
    // failed run's stays empty, found nowhere).
    std::vector<Band> bands;
};

// The runs 1..settings.runs on up to `threads` threads (the caller's
// included); the nominal points are those of the circuit's own sweep.
void RunToleranceAnalysis(const ToleranceCircuit& circuit, const SweepPoints& nominalPoints,
                          const ToleranceRequest& request, int threads, HostThreadStacks& stacks,
                          ToleranceResult& result);

// How many threads the runs keep busy, at most available.
int BusyToleranceThreads(int32_t runs, int available);

// "run 17: R3 (line 4) drawn to 1.05e+18, out of range", "run 9: 3 points
// could not be computed, the first at 1.2e+06 Hz".
std::string FailedRunText(const PartTable& parts, const FailedRun& failed);

// True when a run failed (its index in result.failed found by run number).
bool RunWasLeftOut(const ToleranceResult& result, int32_t run);
