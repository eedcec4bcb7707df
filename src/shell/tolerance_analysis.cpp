// The runs go out in blocks: the threads take the runs of a block one at a
// time from a shared counter (they do not run equally fast), each into a
// slot of its own, and when the block is done its runs are taken into the
// statistics in their order.  Which thread computed a run changes nothing
// in it.
#include "shell/tolerance_analysis.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Runs in one block: enough to keep every thread busy between two starts
// of the threads, few enough that their sweeps stay a few megabytes.
constexpr int32_t RUNS_PER_BLOCK = 256;

struct SharedRuns {
    const ToleranceCircuit& circuit;
    const SweepPoints& nominalPoints;
    const ToleranceRequest& request;
    std::vector<ToleranceRun>& slots;
    std::vector<Band>& bands;
    int32_t first = 1;  // the block's first run
    int32_t last = 0;
    std::atomic<int32_t> next{1};
};

Probe ProbeOf(const ToleranceCircuit& circuit) {
    return {circuit.usableNodes, circuit.parameters.inputNode, circuit.parameters.outputNode};
}

void ComputeRuns(SharedRuns& shared) {
    const auto work = std::make_unique<ToleranceWork>();
    for (;;) {
        const int32_t run = shared.next.fetch_add(1, std::memory_order_relaxed);
        if (run > shared.last) return;
        ToleranceRun& slot = shared.slots[static_cast<std::size_t>(run - shared.first)];
        ComputeToleranceRun(shared.circuit, shared.request.settings, shared.nominalPoints, run, *work, slot);
        if (shared.request.withBands && slot.fault == RunFault::None) {
            const ToleranceCircuit& circuit = shared.circuit;
            FindBand(work->model, work->work, ProbeOf(circuit), KeptPoints(slot.points), shared.request.bandDrop,
                     circuit.parameters.linearAxis, shared.bands[static_cast<std::size_t>(run - 1)]);
        }
    }
}

void ComputeRunsOf(void* shared) { ComputeRuns(*static_cast<SharedRuns*>(shared)); }

FailedRun FailureOf(const ToleranceRun& run) {
    return {run.run, run.fault, run.draw, run.failedPoints, run.firstFailedFrequency};
}

}  // namespace

int BusyToleranceThreads(int32_t runs, int available) {
    return std::clamp(std::min(runs, static_cast<int32_t>(available)), 1, MAX_HOST_THREADS);
}

void RunToleranceAnalysis(const ToleranceCircuit& circuit, const SweepPoints& nominalPoints,
                          const ToleranceRequest& request, int threads, HostThreadStacks& stacks,
                          ToleranceResult& result) {
    BeginToleranceStatistics(result.statistics, nominalPoints);
    result.failed.clear();
    result.bands.assign(request.withBands ? static_cast<std::size_t>(request.settings.runs) : 0, Band{});
    const int32_t runs = request.settings.runs;
    std::vector<ToleranceRun> slots(static_cast<std::size_t>(std::min(runs, RUNS_PER_BLOCK)));
    for (int32_t first = 1; first <= runs; first += RUNS_PER_BLOCK) {
        SharedRuns shared{circuit, nominalPoints, request, slots, result.bands};
        shared.first = first;
        shared.last = std::min(runs, first + RUNS_PER_BLOCK - 1);
        shared.next.store(first);
        const int used = std::clamp(std::min(threads, shared.last - first + 1), 1, MAX_HOST_THREADS);
        RunOnThreads(stacks, ComputeRunsOf, &shared, used - 1);
        for (int32_t run = first; run <= shared.last; ++run) {
            const ToleranceRun& slot = slots[static_cast<std::size_t>(run - first)];
            if (slot.fault == RunFault::None) {
                AddToleranceRun(result.statistics, nominalPoints, slot);
            } else {
                result.failed.push_back(FailureOf(slot));
            }
        }
    }
}

std::string FailedRunText(const PartTable& parts, const FailedRun& failed) {
    char text[256];
    if (failed.fault == RunFault::OutOfRange) {
        const Part& part = parts.parts[static_cast<std::size_t>(failed.draw.part)];
        const int16_t line = failed.draw.valueIndex == 0 ? part.line : part.secondLine;
        std::snprintf(text, sizeof text, "run %d: %.*s (line %d) drawn to %.6g, out of range", failed.run,
                      static_cast<int>(PartName(part).size()), PartName(part).data(), line, failed.draw.value);
    } else {
        std::snprintf(text, sizeof text, "run %d: %d point%s could not be computed, the first at %.6g Hz", failed.run,
                      failed.failedPoints, failed.failedPoints == 1 ? "" : "s", failed.firstFailedFrequency);
    }
    return text;
}

bool RunWasLeftOut(const ToleranceResult& result, int32_t run) {
    FailedRun wanted;
    wanted.run = run;
    return std::binary_search(result.failed.begin(), result.failed.end(), wanted,
                              [](const FailedRun& a, const FailedRun& b) { return a.run < b.run; });
}
