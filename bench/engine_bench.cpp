// Benchmarks of the analysis engine on a 32-node circuit: every node coupled
// to every other by a resistor and a capacitor, an inductor and a resistor
// to ground at every node, 16 controlled sources and 16 lines, so that both
// minors of a point are dense determinants of order 31 (up to 63 where the
// lines take their chain form: at the lowest frequencies of the sweep).
//
// Counters:
//   allocs/iter  operator new calls per iteration (a replacement operator new
//                counts them); the engine must allocate nothing per point.
//   vs_limit     time of one ResponseAt divided by the arithmetic limit of its
//                two order-31 determinants: 2 * 31^3 / 3 complex multiply-adds
//                of 4 real multiply-adds each, at the long double
//                multiply-add rate measured by BM_LongDoubleMultiplyAdd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <random>
#include <thread>

#include "analysis/response.h"
#include "analysis/sweep.h"
#include "shell/batch_sweep.h"

// ---- Allocation counting ---------------------------------------------------

namespace {
// The replaced operator new counts here, so it cannot be a local.
std::atomic<int64_t> allocationCount{0};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void* CountedAllocation(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* CountedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return CountedAlignedAllocation(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return CountedAlignedAllocation(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// ---- The circuit -------------------------------------------------------------

constexpr int16_t NODES = 32;
constexpr int16_t POINTS = 541;
constexpr int16_t LINES = 16;

void BuildDenseCircuit(NetworkModel& model) {
    ClearNetworkModel(model);
    std::mt19937 generator(541);
    std::uniform_real_distribution<double> spread(0.5, 2.0);
    for (int16_t i = 0; i <= NODES; ++i) {
        for (int16_t j = static_cast<int16_t>(i + 1); j <= NODES; ++j) {
            StampTwoTerminal(i, j, model.nodeUsed, 1 / (4.7E3 * spread(generator)), model.conductance);
            StampTwoTerminal(i, j, model.nodeUsed, 2.2E-12 * spread(generator), model.capacitance);
        }
        if (i > 0) {
            StampTwoTerminal(i, 0, model.nodeUsed, 1 / (1E-6 * spread(generator)), model.inverseInductance);
        }
    }
    for (int16_t s = 0; s < 16; ++s) {
        const int16_t cp = static_cast<int16_t>(1 + 2 * s);
        const int16_t op = static_cast<int16_t>(2 + 2 * s);
        const double ro = 1E3 * spread(generator);
        StampTwoTerminal(op, 0, model.nodeUsed, 1 / ro, model.conductance);
        StampControlledSource(cp, 0, op, 0, model.nodeUsed, 0.02 * spread(generator) / ro, model.conductance);
    }
    for (int16_t l = 1; l <= LINES; ++l) {
        LineRecord& record = model.lineRecords[l];
        record.kind = LineKind::Tline;
        record.inCentre = l;
        record.inShield = 0;
        record.outCentre = static_cast<int16_t>(l + LINES);
        record.outShield = 0;
        record.delay = 1E-9 * spread(generator);
        record.impedance = 50 * spread(generator);
    }
    model.lineRecordCount = LINES;
    model.highestNode = NODES;
    model.groundIsZero = true;
}

const NetworkModel& DenseCircuit() {
    static NetworkModel model;
    static bool built = false;
    if (!built) {
        BuildDenseCircuit(model);
        built = true;
    }
    return model;
}

AnalysisParameters SweepParameters() {
    AnalysisParameters parameters;
    InitAnalysisParameters(parameters);
    parameters.inputNode = 1;
    parameters.outputNode = NODES;
    parameters.startFrequency = 1E3;
    parameters.stopFrequency = 1E9;
    parameters.pointCount = POINTS;
    return parameters;
}

// ---- The arithmetic limit ------------------------------------------------------

// Two tight loops of independent extended-precision multiply-adds (one
// multiply and one add each); the machine's rate is the best either reaches
// with any of a few accumulator counts.  Fewer accumulators leave the units
// waiting on the add latency; more than the x87 stack holds spill to memory.
constexpr int OPERANDS = 64;

struct Operands {
    double x[OPERANDS];
    double y[OPERANDS];
};

const Operands& LoopOperands() {
    static Operands operands = [] {
        Operands o{};
        for (int i = 0; i < OPERANDS; ++i) {
            o.x[i] = 1 + i * 1E-9;
            o.y[i] = 1 - i * 1E-9;
        }
        return o;
    }();
    return operands;
}

// acc[k] += x[i + k] * y[i + k]: operands loaded from 64-bit cells, as the
// determinant loads them.  rounds * OPERANDS multiply-adds.
template <int ACCUMULATORS>
[[gnu::noinline]] long double DotLoop(int64_t rounds, const Operands& operands) {
    long double acc[ACCUMULATORS] = {};
    for (int64_t r = 0; r < rounds; ++r) {
        for (int i = 0; i < OPERANDS; i += ACCUMULATORS) {
#pragma GCC unroll 8
            for (int k = 0; k < ACCUMULATORS; ++k) {
                acc[k] += static_cast<long double>(operands.x[i + k]) * operands.y[i + k];
            }
        }
    }
    long double sum = 0;
    for (long double a : acc) {
        sum += a;
    }
    return sum;
}

// acc[k] = acc[k] * m + c, all in registers.  rounds * ACCUMULATORS
// multiply-adds.
template <int ACCUMULATORS>
[[gnu::noinline]] long double ChainLoop(int64_t rounds, long double m, long double c) {
    long double acc[ACCUMULATORS] = {};
    for (int64_t r = 0; r < rounds; ++r) {
#pragma GCC unroll 8
        for (int k = 0; k < ACCUMULATORS; ++k) {
            acc[k] = acc[k] * m + c;
        }
    }
    long double sum = 0;
    for (long double a : acc) {
        sum += a;
    }
    return sum;
}

template <int ACCUMULATORS>
int64_t RunDotLoop(int64_t multiplyAdds) {
    const int64_t rounds = multiplyAdds / OPERANDS;
    long double sum = DotLoop<ACCUMULATORS>(rounds, LoopOperands());
    benchmark::DoNotOptimize(sum);
    return rounds * OPERANDS;
}

template <int ACCUMULATORS>
int64_t RunChainLoop(int64_t multiplyAdds) {
    const int64_t rounds = multiplyAdds / ACCUMULATORS;
    long double m = 0.9999999999L;
    benchmark::DoNotOptimize(m);
    long double sum = ChainLoop<ACCUMULATORS>(rounds, m, 0.5L);
    benchmark::DoNotOptimize(sum);
    return rounds * ACCUMULATORS;
}

using LoopRunner = int64_t (*)(int64_t);
constexpr LoopRunner LOOPS[] = {RunDotLoop<2>,   RunDotLoop<4>,   RunDotLoop<8>,  RunChainLoop<4>,
                                RunChainLoop<6>, RunChainLoop<7>, RunChainLoop<8>};
constexpr const char* LOOP_NAMES[] = {"dot, 2 accumulators",   "dot, 4 accumulators",   "dot, 8 accumulators",
                                      "chain, 4 accumulators", "chain, 6 accumulators", "chain, 7 accumulators",
                                      "chain, 8 accumulators"};

// Real multiply-adds per second, the best of the loops above.
double MeasuredMultiplyAddRate() {
    static double rate = 0;
    if (rate == 0) {
        constexpr int64_t MULTIPLY_ADDS = 50'000'000;
        for (LoopRunner loop : LOOPS) {
            const auto begin = std::chrono::steady_clock::now();
            const int64_t done = loop(MULTIPLY_ADDS);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
            rate = std::max(rate, static_cast<double>(done) / elapsed.count());
        }
    }
    return rate;
}

// Seconds the two order-31 determinants of one point need at the measured
// rate: m^3 / 3 complex multiply-adds each, of 4 real multiply-adds apiece.
double ArithmeticLimitOfOnePoint() {
    constexpr double ORDER = NODES - 1;
    const double realMultiplyAdds = 2 * (ORDER * ORDER * ORDER / 3) * 4;
    return realMultiplyAdds / MeasuredMultiplyAddRate();
}

// ---- Benchmarks --------------------------------------------------------------------

// items_per_second is the loop's real multiply-add rate.
void BM_LongDoubleMultiplyAdd(benchmark::State& state) {
    const LoopRunner loop = LOOPS[state.range(0)];
    int64_t done = 0;
    for (auto _ : state) {
        done += loop(1'000'000);
    }
    state.SetItemsProcessed(done);
    state.SetLabel(LOOP_NAMES[state.range(0)]);
}
BENCHMARK(BM_LongDoubleMultiplyAdd)->DenseRange(0, std::size(LOOPS) - 1);

void BM_ResponseAt(benchmark::State& state) {
    const NetworkModel& model = DenseCircuit();
    const double frequencies[4] = {1.234E3, 5.67E5, 8.9E7, 4.321E8};
    int index = 0;
    ResponseWork work;
    const int64_t allocationsBefore = allocationCount.load();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ResponsePoint point = ResponseAt(model, frequencies[index], NODES, 1, NODES, work);
        benchmark::DoNotOptimize(point);
        index = (index + 1) % 4;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    const int64_t allocations = allocationCount.load() - allocationsBefore;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs/iter"] = static_cast<double>(allocations) / iterations;
    state.counters["limit_us"] = ArithmeticLimitOfOnePoint() * 1E6;
    state.counters["vs_limit"] = elapsed.count() / iterations / ArithmeticLimitOfOnePoint();
}
BENCHMARK(BM_ResponseAt)->Unit(benchmark::kMicrosecond);

// At 1.234 kHz every line of the circuit is electrically short
// (|sin(theta)| below 1E-4), so each is written in its chain form: the
// system has all 64 unknowns and its minors are of order 63, the most the
// engine ever factors.
void BM_ResponseAtEveryLineChained(benchmark::State& state) {
    const NetworkModel& model = DenseCircuit();
    ResponseWork work;
    const int64_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        ResponsePoint point = ResponseAt(model, 1.234E3, NODES, 1, NODES, work);
        benchmark::DoNotOptimize(point);
    }
    const int64_t allocations = allocationCount.load() - allocationsBefore;
    state.counters["allocs/iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ResponseAtEveryLineChained)->Unit(benchmark::kMicrosecond);

void BM_Sweep(benchmark::State& state) {
    const NetworkModel& model = DenseCircuit();
    const AnalysisParameters parameters = SweepParameters();
    ResponseWork work;
    const int64_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        Sweep sweep;
        SweepBegin(sweep, parameters, NODES);
        SweepStep step;
        while (SweepNext(sweep, model, work, step)) {
            benchmark::DoNotOptimize(step);
        }
    }
    const int64_t allocations = allocationCount.load() - allocationsBefore;
    state.counters["allocs/iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["points"] = POINTS + 1;
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

// The batch sweep starts its threads once per sweep; those start-ups are the
// only allocations it makes, none per point.
void BM_BatchSweep(benchmark::State& state) {
    const NetworkModel& model = DenseCircuit();
    const AnalysisParameters parameters = SweepParameters();
    static BatchSweepResult result;
    static HostThreadStacks stacks;
    const int threads = static_cast<int>(state.range(0));
    const int64_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        RunBatchSweep(model, parameters, NODES, threads, stacks, result);
        benchmark::DoNotOptimize(result);
    }
    const int64_t allocations = allocationCount.load() - allocationsBefore;
    state.counters["allocs/iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
}
BENCHMARK(BM_BatchSweep)
    ->Arg(1)
    ->Arg(4)
    ->Arg(static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
