// The tolerance analysis on the largest circuit a file holds (32 nodes, 16
// lines, sources; every value at 5 %), 487 points from 1 kHz to 1 GHz:
//
//   BM_EnginePoint, BM_QuickPoint  one point of the sweep by the engine's
//       cofactors and by the runs' quicker road, over the whole sweep;
//   BM_ToleranceKey                the plot's M: 200 runs on the machine's
//       processors and the plot drawn again with their envelope, which
//       should be on the screen within a second of the key (the terminal's
//       showing of the picture comes on top).
//
// bench/compare_tolerance.sh sets 1,000 runs against ngspice's own Monte
// Carlo loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "analysis/fast_transfer.h"
#include "analysis/largest_circuit.h"
#include "analysis/response.h"
#include "analysis/sweep.h"
#include "output/graphics_start.h"
#include "output/plot.h"
#include "shell/analysis_run.h"
#include "shell/batch_sweep.h"
#include "shell/plot_tolerance.h"

namespace {

struct Bench {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
    ResponseWork work;
    FastPlan plan;
    Graphics graphics;
    BatchSweepResult result;
    SweepPoints points;
    HostThreadStacks stacks;
    int16_t n = 0;
};

// The circuit checked, every value at 5 %, with its sweep's parameters.
bool Prepare(Bench& bench, benchmark::State& state) {
    ClearCircuitText(bench.text);
    for (const std::string& line : LargestCircuit()) {
        ++bench.text.lineCount;
        AssignText(bench.text.lines[static_cast<std::size_t>(bench.text.lineCount)], line + " 5");
    }
    InitAnalysisParameters(bench.parameters);
    const CheckResult checked = CheckCircuit(bench.text, bench.model, bench.parameters);
    if (CheckFailed(checked)) {
        state.SkipWithError(std::string(TextView(checked.message)).c_str());
        return false;
    }
    bench.parameters.outputNode = 32;
    bench.parameters.startFrequency = 1E3;
    bench.parameters.stopFrequency = 1E9;
    bench.parameters.pointCount = 487;
    bench.n = UsableNodeCount(bench.model.highestNode, bench.model.groundIsZero);
    PlanFastResponse(bench.model, bench.n, bench.parameters.inputNode, bench.plan);
    return true;
}

template <bool QUICK>
void SweepPoints487(benchmark::State& state) {
    const auto bench = std::make_unique<Bench>();
    if (!Prepare(*bench, state)) return;
    int64_t points = 0;
    for (auto _ : state) {
        Sweep sweep;
        SweepBegin(sweep, bench->parameters, bench->n);
        while (SweepPending(sweep)) {
            const ResponsePoint point =
                QUICK
                    ? FastResponseAt(bench->model, bench->plan, sweep.frequency, 32, bench->work)
                    : ResponseAt(bench->model, sweep.frequency, bench->n, bench->parameters.inputNode, 32, bench->work);
            benchmark::DoNotOptimize(point);
            SkipSweepPoint(sweep);
            ++points;
        }
    }
    state.SetItemsProcessed(points);
}

void BM_EnginePoint(benchmark::State& state) { SweepPoints487<false>(state); }
void BM_QuickPoint(benchmark::State& state) { SweepPoints487<true>(state); }
BENCHMARK(BM_EnginePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickPoint)->Unit(benchmark::kMillisecond);

void BM_ToleranceKey(benchmark::State& state) {
    const auto bench = std::make_unique<Bench>();
    if (!Prepare(*bench, state)) return;
    std::string reason;
    if (!TryStartGraphics(bench->graphics, reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    RunBatchSweep(bench->model, bench->parameters, bench->n, BusySweepThreads(bench->n, 487, UsableProcessors()),
                  bench->stacks, bench->result);
    BeginSweepPoints(bench->points, bench->parameters);
    for (int16_t i = 0; i < bench->result.count; ++i) {
        KeepSweepPoint(bench->points, bench->result.steps[static_cast<std::size_t>(i)]);
    }
    const ShownPlot plot{bench->text, bench->model, bench->parameters, "LARGEST.CKT", bench->points, nullptr};
    PlotTolerance tolerance;
    DrawShownPlot(bench->graphics, plot, tolerance);
    for (auto _ : state) {
        ToggleTolerances(tolerance, plot, ToleranceSettings{}, bench->graphics);
        benchmark::DoNotOptimize(bench->graphics.pixels);
        state.PauseTiming();
        ToggleTolerances(tolerance, plot, ToleranceSettings{}, bench->graphics);
        state.ResumeTiming();
    }
    state.counters["runs"] = DEFAULT_TOLERANCE_RUNS;
}
BENCHMARK(BM_ToleranceKey)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
