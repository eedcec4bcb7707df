// The batch sweep: the frequencies come from walking a copy of the sweep,
// the points at those frequencies are computed on several threads (all of
// them reading the one model, each working in a workspace of its own), and
// then the sweep proper is advanced through them in order.
// A point depends on nothing but the model and its frequency, so the steps
// are bit for bit those of the SweepNext loop.
#include "shell/batch_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <tuple>

#include "platform/host/host_threads.h"

namespace {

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

// Points are handed out in small runs from a shared counter rather than in
// one block per thread: the threads do not run equally fast (measured on a
// shared machine, one thread's share of equal points took up to twice as
// long as another's), and with fixed blocks the sweep would wait for the
// slowest.  Which thread computes a point changes nothing in it.
constexpr int POINTS_PER_TAKE = 8;

// The work shared out: count items, each computed by `compute` (an item's
// index, the thread's workspace, the work's context) whoever takes it.
struct SharedWork {
    int count = 0;
    std::atomic<int> next{0};
    void (*compute)(void* context, int index, ResponseWork& work) = nullptr;
    void* context = nullptr;
};

// Computes runs of items until none are left.
void ComputeShares(SharedWork& shared) {
    ResponseWork work;
    for (;;) {
        const int first = shared.next.fetch_add(POINTS_PER_TAKE, std::memory_order_relaxed);
        if (first >= shared.count) return;
        const int last = std::min(first + POINTS_PER_TAKE, shared.count);
        for (int index = first; index < last; ++index) shared.compute(shared.context, index, work);
    }
}

void ComputeSharesOf(void* shared) { ComputeShares(*static_cast<SharedWork*>(shared)); }

// The calling thread computes items too, as soon as it has started the
// others (RunOnThreads places each on a processor of its own, so that they
// start at once); should a thread fail to start, the others take its items
// as well.
void ComputeInParallel(int threads, HostThreadStacks& stacks, int count, void (*compute)(void*, int, ResponseWork&),
                       void* context) {
    const int used = std::min({threads, (count + POINTS_PER_TAKE - 1) / POINTS_PER_TAKE, MAX_HOST_THREADS});
    SharedWork shared;
    shared.count = count;
    shared.compute = compute;
    shared.context = context;
    RunOnThreads(stacks, ComputeSharesOf, &shared, used - 1);
}

// The points of a sweep, whose frequencies are already in the steps'
// current records.
struct SweepPointsWork {
    const NetworkModel& model;
    const Sweep& sweep;
    BatchSweepResult& result;
};

void ComputeSweepPointOf(void* context, int index, ResponseWork& work) {
    auto& points = *static_cast<SweepPointsWork*>(context);
    Sweep at = points.sweep;
    at.frequency = points.result.steps[index].current.frequency;
    points.result.steps[index].current = ComputeSweepPoint(at, points.model, work);
}

struct PortsWork {
    const NetworkModel& model;
    int16_t usableNodes;
    int16_t inputNode;
    int16_t outputNode;
    BatchPortsResult& result;
    std::array<double, MAX_POINTS>& frequencies;
};

void ComputePortOf(void* context, int index, ResponseWork& work) {
    auto& ports = *static_cast<PortsWork*>(context);
    BatchPortsResult& result = ports.result;
    const auto i = static_cast<std::size_t>(index);
    const double f = ports.frequencies[i];
    if (result.kind == BatchPortKind::Input) {
        result.inputs[i] =
            InputPortAt(ports.model, f, ports.usableNodes, ports.inputNode, result.referenceImpedance, work);
    } else {
        result.scattering[i] = ScatteringAt(ports.model, f, ports.usableNodes, ports.inputNode, ports.outputNode,
                                            result.referenceImpedance, work);
    }
}

// The work of one point in units of (n - 1)^3, the order of its two minors
// cubed; a unit takes about 1 ns (a sweep of 542 points on 32 nodes, 1.6E7
// units, takes 14 to 28 ms of one processor on a shared 15-processor virtual
// machine).  Each thread beyond the caller costs some 0.2 ms of processor
// time there (its creation and end, its workspace), so one is
// started for every MIN_WORK_PER_THREAD units of work, about 3 ms: for 541
// points on 32 nodes that is 6 threads, which took a third of the wall time
// of one and some 7 % more processor time (4 threads: 5 to 9 % more, going
// parallel at all costing most of it; 8 threads: 9 %; 15 threads: 18 %).
constexpr double MIN_WORK_PER_THREAD = 3E6;

// A thread takes at least two runs of points, or it is hardly kept busy.
constexpr int MIN_TAKES_PER_THREAD = 2;

}  // namespace

int BusySweepThreads(int16_t usableNodes, int16_t pointCount, int available) {
    const double order = std::max(usableNodes - 1, 1);
    const double work = (pointCount + 1.0) * order * order * order;
    const double paidFor = 1 + std::floor(work / MIN_WORK_PER_THREAD);
    const double keptBusy = std::floor((pointCount + 1.0) / (POINTS_PER_TAKE * MIN_TAKES_PER_THREAD));
    const double most = std::min({keptBusy, static_cast<double>(available), static_cast<double>(MAX_HOST_THREADS)});
    return static_cast<int>(std::clamp(paidFor, 1.0, std::max(most, 1.0)));
}

int BusyRunThreads(int16_t usableNodes, int16_t pointCount, int runs, int available) {
    const double order = std::max(usableNodes - 1, 1);
    const double work = runs * (pointCount + 1.0) * order * order * order;
    const double paidFor = 1 + std::floor(work / MIN_WORK_PER_THREAD);
    const double most =
        std::min({static_cast<double>(runs), static_cast<double>(available), static_cast<double>(MAX_HOST_THREADS)});
    return static_cast<int>(std::clamp(paidFor, 1.0, std::max(most, 1.0)));
}

void RunBatchSweep(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes, int threads,
                   HostThreadStacks& stacks, BatchSweepResult& result, const QuantityProbe& quantity) {
    result = BatchSweepResult{};
    Sweep sweep;
    SweepBegin(sweep, parameters, usableNodes);
    sweep.quantity = quantity;
    if (threads <= 1) {
        ResponseWork work;
        SweepStep step;
        while (result.count < STEP_CAPACITY && SweepNext(sweep, model, work, step)) {
            result.steps[result.count] = step;
            ++result.count;
        }
        return;
    }
    const int count = ListFrequencies(sweep, result);
    SweepPointsWork points{model, sweep, result};
    ComputeInParallel(threads, stacks, count, ComputeSweepPointOf, &points);
    for (int index = 0; index < count; ++index) {
        AdvanceSweep(sweep, result.steps[index].current, result.steps[index]);
    }
    result.count = static_cast<int16_t>(count);
}

void RunBatchPorts(const NetworkModel& model, const AnalysisParameters& parameters, int16_t usableNodes,
                   BatchPortKind kind, double z0, int threads, HostThreadStacks& stacks, BatchPortsResult& result) {
    result.kind = kind;
    result.referenceImpedance = z0;
    result.count = 0;
    // The frequencies of points 1..N, accumulated as the sweep accumulates
    // them.
    auto frequencies = std::make_unique<std::array<double, MAX_POINTS>>();
    Sweep walker;
    SweepBegin(walker, parameters, usableNodes);
    while (SweepPending(walker) && walker.k <= walker.pointCount) {
        (*frequencies)[static_cast<std::size_t>(result.count++)] = walker.frequency;
        SkipSweepPoint(walker);
    }
    PortsWork ports{model, usableNodes, parameters.inputNode, parameters.outputNode, result, *frequencies};
    if (threads <= 1) {
        ResponseWork work;
        for (int index = 0; index < result.count; ++index) ComputePortOf(&ports, index, work);
        return;
    }
    ComputeInParallel(threads, stacks, result.count, ComputePortOf, &ports);
}
