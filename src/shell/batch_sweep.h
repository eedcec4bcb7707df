// The whole sweep at once, for the batch commands.  Once its frequencies are
// known the points of a sweep are independent, so they may be computed on
// several threads, which share the model, each with a workspace of its own;
// the steps returned are exactly those that the sequential SweepNext loop
// gives.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/ports.h"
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
// quantity is what the points are (the transfer unless given).
void RunBatchSweep(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes, int threads,
                   HostThreadStacks& stacks, BatchSweepResult& result, const QuantityProbe& quantity = {});

// The ports at the frequencies of the points a sweep shows (1..N), as the
// CSV's rows and the Touchstone file's have them.
enum class BatchPortKind : uint8_t { Input, Scattering };
struct BatchPortsResult {
    BatchPortKind kind = BatchPortKind::Input;
    double referenceImpedance = DEFAULT_REFERENCE_IMPEDANCE;
    std::array<InputPort, MAX_POINTS> inputs{};       // kind Input
    std::array<Scattering, MAX_POINTS> scattering{};  // kind Scattering
    int16_t count = 0;
};

// The ports of the sweep of parameters between its input and output node,
// against z0; on threads as the sweep's points, with the same result for
// any number of them.
void RunBatchPorts(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes,
                   BatchPortKind kind, double z0, int threads, HostThreadStacks& stacks, BatchPortsResult& result);
