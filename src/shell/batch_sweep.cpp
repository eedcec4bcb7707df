// The batch sweep: the frequencies come from walking a copy of the sweep,
// the points at those frequencies are computed on several threads (each on
// its own copy of the model, because ResponseAt works in the model's work
// matrices), and then the sweep proper is advanced through them in order.
// A point depends on nothing but the model and its frequency, so the steps
// are bit for bit those of the SweepNext loop.
#include "shell/batch_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>
#include <tuple>

namespace {

// Computes the points first..last - 1, whose frequencies are already in the
// steps' current records.
void ComputePoints(const NetworkModel& model, const Sweep& sweep, BatchSweepResult& result, int first, int last) {
    NetworkModel work = model;
    Sweep at = sweep;
    for (int index = first; index < last; ++index) {
        at.frequency = result.steps[index].current.frequency;
        result.steps[index].current = ComputeSweepPoint(at, work);
    }
}

constexpr int STEP_CAPACITY = static_cast<int>(std::tuple_size_v<decltype(BatchSweepResult::steps)>);

int ListFrequencies(const Sweep& sweep, BatchSweepResult& result) {
    Sweep walker = sweep;
    int count = 0;
    while (SweepPending(walker) && count < STEP_CAPACITY) {
        result.steps[count].current.frequency = walker.frequency;
        ++count;
        SkipSweepPoint(walker);
    }
    return count;
}

// Points are dealt out in contiguous blocks of nearly equal size; every point
// costs the same.  The calling thread computes the last block; should a
// thread fail to start, it computes the blocks that are left as well.
void ComputeInParallel(const NetworkModel& model, const Sweep& sweep, int threads, BatchSweepResult& result,
                       int count) {
    constexpr int MAX_THREADS = 64;
    const int used = std::min({threads, count, MAX_THREADS});
    std::array<std::thread, MAX_THREADS> workers;
    int started = 0;
    try {
        for (; started < used - 1; ++started) {
            const int first = count * started / used;
            const int last = count * (started + 1) / used;
            workers[started] =
                std::thread(ComputePoints, std::cref(model), std::cref(sweep), std::ref(result), first, last);
        }
    } catch (const std::system_error&) {
    }
    ComputePoints(model, sweep, result, count * started / used, count);
    for (int t = 0; t < started; ++t) {
        workers[t].join();
    }
}

// The work of one point in units of (n - 1)^3, the order of its two minors
// cubed; on a current machine a unit takes about 2 ns.  Starting a thread
// (its stack, its copy of the model) costs some tenths of a millisecond of
// processor time, so a thread gets at least MIN_WORK_PER_THREAD units, about
// 8 ms, and the cost of the threads stays below a tenth of the sweep's.
constexpr double MIN_WORK_PER_THREAD = 4E6;

}  // namespace

int BusySweepThreads(int16_t usableNodes, int16_t pointCount, int available) {
    const double order = std::max(usableNodes - 1, 1);
    const double work = (pointCount + 1.0) * order * order * order;
    const double keptBusy = std::floor(work / MIN_WORK_PER_THREAD);
    return static_cast<int>(std::clamp(keptBusy, 1.0, static_cast<double>(std::max(available, 1))));
}

void RunBatchSweep(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes,
                   int threads, BatchSweepResult& result) {
    result = BatchSweepResult{};
    Sweep sweep;
    SweepBegin(sweep, parameters, usableNodes);
    if (threads <= 1) {
        NetworkModel work = model;
        SweepStep step;
        while (result.count < STEP_CAPACITY && SweepNext(sweep, work, step)) {
            result.steps[result.count] = step;
            ++result.count;
        }
        return;
    }
    const int count = ListFrequencies(sweep, result);
    ComputeInParallel(model, sweep, threads, result, count);
    for (int index = 0; index < count; ++index) {
        AdvanceSweep(sweep, result.steps[index].current, result.steps[index]);
    }
    result.count = static_cast<int16_t>(count);
}
