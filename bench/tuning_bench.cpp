// The plot's tuning on the largest circuit the program takes: one step of
// a value (the copy of the circuit text checked, swept on the batch's
// threads and the plot drawn again over the curve from before), which
// should leave the picture ready within 50 ms of the key.  The terminal's
// showing of the picture comes on top of this.
//
// The circuit: 32 nodes, each joined to node 2 by a resistor, to the next
// by a resistor or an inductor and to ground by a capacitor, driven at node
// 1 through 50 ohm: the elimination fills the whole of both minors from
// node 2 on, as the densest circuit's (bench_engine) does, within the 100
// lines of a circuit text.  541 points.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "output/graphics_start.h"
#include "output/plot.h"
#include "shell/analysis_run.h"
#include "shell/batch_sweep.h"
#include "shell/plot_tune.h"

namespace {

constexpr int16_t NODES = 32;

void AddLine(CircuitText& text, const std::string& line) {
    ++text.lineCount;
    AssignText(text.lines[static_cast<std::size_t>(text.lineCount)], line);
}

void BuildHub(CircuitText& text) {
    ClearCircuitText(text);
    AddLine(text, "RS 1 2 50");
    for (int node = 3; node <= NODES; ++node) {
        const std::string k = std::to_string(node);
        AddLine(text, "RH" + k + " " + k + " 2 " + std::to_string(1000 + node));
    }
    for (int node = 2; node < NODES; ++node) {
        const std::string k = std::to_string(node);
        AddLine(text, (node % 4 == 0 ? "LC" : "RC") + k + " " + k + " " + std::to_string(node + 1) +
                          (node % 4 == 0 ? " 10u" : " 100"));
    }
    for (int node = 2; node <= NODES; ++node) {
        const std::string k = std::to_string(node);
        AddLine(text, "C" + k + " " + k + " 0 " + std::to_string(node) + "n");
    }
}

struct Bench {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
    Graphics graphics;
    PlotMemory memory;
    BatchSweepResult result;
    HostThreadStacks stacks;
};

void BM_TuningStep(benchmark::State& state) {
    const auto bench = std::make_unique<Bench>();
    BuildHub(bench->text);
    InitAnalysisParameters(bench->parameters);
    bench->parameters.pointCount = MAX_POINTS;
    const CheckResult checked = CheckCircuit(bench->text, bench->model, bench->parameters);
    std::string reason;
    if (CheckFailed(checked) || !TryStartGraphics(bench->graphics, reason)) {
        state.SkipWithError(CheckFailed(checked) ? std::string(TextView(checked.message)).c_str() : reason.c_str());
        return;
    }
    const int16_t n = UsableNodeCount(bench->model.highestNode, bench->model.groundIsZero);
    RunBatchSweep(bench->model, bench->parameters, n, BusySweepThreads(n, MAX_POINTS, UsableProcessors()),
                  bench->stacks, bench->result);
    Traces traces;
    BeginPlot(bench->graphics, traces, bench->parameters, "HUB.CKT");
    BeginSweepPoints(bench->memory.shown, bench->parameters);
    for (int16_t i = 0; i < bench->result.count; ++i) {
        DrawSweepStep(bench->graphics, traces, bench->result.steps[static_cast<std::size_t>(i)], MAX_POINTS);
        KeepSweepPoint(bench->memory.shown, bench->result.steps[static_cast<std::size_t>(i)]);
    }
    Tuner tuner;
    std::string fault;
    if (!BeginTuning(tuner, bench->text, bench->model, "C17", bench->graphics, bench->memory.shown, fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        // Up and down in turn, so that the value stays where it was.
        StepTuning(tuner, direction, false, bench->graphics, bench->parameters, "HUB.CKT", bench->memory, fault);
        direction = -direction;
        benchmark::DoNotOptimize(bench->graphics.pixels);
    }
    state.counters["nodes"] = n;
    state.counters["points"] = bench->memory.shown.count;
}
BENCHMARK(BM_TuningStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
