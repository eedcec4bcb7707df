#include "shell/batch_steps.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "circuit/engineering_value.h"
#include "circuit/value_series.h"
#include "output/listing.h"
#include "output/plot_legend.h"
#include "platform/host/date_time.h"
#include "shell/analysis_run.h"
#include "shell/batch_output.h"
#include "shell/batch_plot.h"
#include "shell/batch_spice.h"
#include "shell/batch_tolerance.h"
#include "shell/program.h"

namespace {

// The digits a value shows with in the plot's legend.
constexpr int16_t LEGEND_DIGITS = 4;
// The characters a legend row has room for right of the plot area.
constexpr std::size_t LEGEND_WIDTH = 6;
constexpr uint8_t COLOUR_LEGEND_NAME = 15;
constexpr uint8_t COLOUR_LEGEND_OUTER = 7;

// Which value of each stepping run `run` takes: the last stepping varies
// fastest.
std::vector<std::size_t> ValueIndices(const BatchOptions& options, int run) {
    std::vector<std::size_t> indices(options.steppings.size());
    auto rest = static_cast<std::size_t>(run);
    for (std::size_t k = options.steppings.size(); k-- > 0;) {
        const std::size_t count = options.steppings[k].values.size();
        indices[k] = rest % count;
        rest /= count;
    }
    return indices;
}

double ValueOf(const std::string& text) { return ReadEngineeringValue(text).value; }

// What every run is told by: the first columns of its rows, and its values
// as a listing's header names them.
struct RunLabels {
    std::vector<std::vector<ValueChoice>> choices;
    std::vector<std::string> prefixes;  // "2200,"
    std::vector<std::string> names;     // "R1=2.2k"
    std::string firstColumns;           // "R1,"
};

RunLabels LabelRuns(const BatchOptions& options, int runs) {
    RunLabels labels;
    for (const ValueStepping& stepping : options.steppings) labels.firstColumns += stepping.name + ",";
    for (int run = 0; run < runs; ++run) {
        labels.choices.push_back(SteppedRunChoices(options, run));
        const std::vector<std::size_t> indices = ValueIndices(options, run);
        std::string prefix;
        std::string name;
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const std::string& value = options.steppings[k].values[indices[k]];
            AppendShortest(prefix, ValueOf(value));
            prefix += ",";
            name += (k > 0 ? " " : "") + options.steppings[k].name + "=" + value;
        }
        labels.prefixes.push_back(prefix);
        labels.names.push_back(name);
    }
    return labels;
}

// The records a run is checked and swept in; together too large for a
// thread's stack.
struct RunWork {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
    BatchSweepResult result;
    ResponseWork work;
    SweepPoints points;
};

// A run's circuit: the values put into a copy of the text as read, then the
// check.  false with the message printed when either refuses it.
bool CheckRun(const SteppedCircuit& circuit, const std::vector<ValueChoice>& choices, RunWork& work, bool report) {
    work.text = *circuit.loaded;
    work.parameters = *circuit.parameters;
    std::vector<ChangedLine> changed;
    std::string refusal;
    if (!ApplyValueChoices(work.text, choices, circuit.deck != nullptr, changed, refusal)) {
        if (report) std::fprintf(stderr, "qz: %s: %s\n", circuit.name.c_str(), refusal.c_str());
        return false;
    }
    const CheckResult checked = CheckCircuit(work.text, work.model, work.parameters);
    if (!CheckFailed(checked) || !report) return !CheckFailed(checked);
    const std::string text = std::string(TextView(checked.message)) + ChangedLineNote(changed, checked.line);
    if (circuit.deck != nullptr) {
        ReportDeckFault(circuit.name, *circuit.deck, checked.line, checked.position, text);
    } else {
        std::fprintf(stderr, "%s:%d:%d: %s\n", circuit.name.c_str(), checked.line, checked.position, text.c_str());
    }
    return false;
}

struct RunOutput {
    std::string text;
    FailedPoints failed;
    std::unique_ptr<SweepPoints> points;  // --plot's
};

struct SharedRuns {
    const BatchOptions& options;
    const SteppedCircuit& circuit;
    const SteppedReference& reference;
    const RunLabels& labels;
    HostDateTime when;
    std::vector<RunOutput>& outputs;
    int count = 0;
    std::atomic<int> next{0};
};

void KeepPoints(const BatchSweepResult& result, const AnalysisParameters& parameters, SweepPoints& points) {
    BeginSweepPoints(points, parameters);
    for (int16_t i = 0; i < result.count; ++i) KeepSweepPoint(points, result.steps[static_cast<std::size_t>(i)]);
}

void MeasureRun(const SharedRuns& shared, RunWork& work, const Probe& probe, RunOutput& output,
                const std::string& prefix) {
    std::vector<MeasuredPoint> points;
    for (const double f : shared.options.at) points.push_back(MeasureAt(work.model, work.work, probe, f));
    output.failed = CountFailedPoints(points);
    AppendMeasuredRows(output.text, prefix, points, shared.reference.measured);
}

// One run, on the thread that took it; its sweep is computed on that thread
// alone, so that the runs share the processors.
void SweepRun(SharedRuns& shared, RunWork& work, HostThreadStacks& unused, int run) {
    const SteppedCircuit& circuit = shared.circuit;
    const auto k = static_cast<std::size_t>(run);
    RunOutput& output = shared.outputs[k];
    CheckRun(circuit, shared.labels.choices[k], work, false);
    const Probe probe{circuit.usableNodes, work.parameters.inputNode, work.parameters.outputNode};
    const std::string& prefix = shared.labels.prefixes[k];
    if (shared.options.hasAt) {
        MeasureRun(shared, work, probe, output, prefix);
        return;
    }
    RunBatchSweep(work.model, work.parameters, circuit.usableNodes, 1, unused, work.result);
    output.failed = CountFailedPoints(work.result);
    switch (shared.options.format) {
        case BatchFormat::Csv: AppendCsvRows(output.text, prefix, work.result, shared.reference.sweep); break;
        case BatchFormat::List:
            output.text = FormatListing(shared.when, circuit.name + "  " + shared.labels.names[k], work.result);
            break;
        case BatchFormat::Band: {
            KeepPoints(work.result, work.parameters, work.points);
            Band band;
            FindBand(work.model, work.work, probe, KeptPoints(work.points), shared.options.bandDrop,
                     work.parameters.linearAxis, band);
            AppendBandRow(output.text, prefix, band);
            break;
        }
        case BatchFormat::Plot:
            output.points = std::make_unique<SweepPoints>();
            KeepPoints(work.result, work.parameters, *output.points);
            break;
        case BatchFormat::FromSpice:
        case BatchFormat::ToSpice:
        case BatchFormat::Touchstone: break;
    }
}

void SweepRuns(SharedRuns& shared) {
    const auto work = std::make_unique<RunWork>();
    HostThreadStacks unused;
    for (;;) {
        const int run = shared.next.fetch_add(1, std::memory_order_relaxed);
        if (run >= shared.count) return;
        SweepRun(shared, *work, unused, run);
    }
}

void SweepRunsOf(void* shared) { SweepRuns(*static_cast<SharedRuns*>(shared)); }

int RunThreads(const BatchOptions& options, const SteppedCircuit& circuit, const ProgramEnvironment& environment,
               int runs) {
    const int asked = environment.sweepThreads;
    const auto points = static_cast<int16_t>(options.hasAt ? 3 * options.at.size() : circuit.parameters->pointCount);
    const int threads = asked > 0 ? asked : BusyRunThreads(circuit.usableNodes, points, runs, UsableProcessors());
    return std::min({threads, runs, MAX_HOST_THREADS});
}

// At most LEGEND_DIGITS digits, fewer where the text would not fit the
// free area's width.
std::string LegendValue(const std::string& text) {
    const DecimalValue value = DecimalOf(ValueOf(text));
    std::string shown;
    for (int16_t digits = LEGEND_DIGITS; digits >= 1; --digits) {
        shown = std::string(TextView(FormatValueText(RoundedDecimal(value, digits))));
        if (shown.size() <= LEGEND_WIDTH) break;
    }
    return shown;
}

// The names, then a row a run in its colour; with two steppings each value
// of the outer one heads the rows of its runs, in the outer name's grey.
std::vector<LegendRow> FamilyLegend(const BatchOptions& options, int runs) {
    std::vector<LegendRow> rows;
    const bool nested = options.steppings.size() > 1;
    if (nested) rows.push_back({options.steppings.front().name, COLOUR_LEGEND_OUTER, false});
    rows.push_back({options.steppings.back().name, COLOUR_LEGEND_NAME, false});
    for (int run = 0; run < runs; ++run) {
        const std::vector<std::size_t> indices = ValueIndices(options, run);
        if (nested && indices.back() == 0) {
            rows.push_back(
                {LegendValue(options.steppings.front().values[indices.front()]), COLOUR_LEGEND_OUTER, false});
        }
        rows.push_back({LegendValue(options.steppings.back().values[indices.back()]), FamilyColour(run), true});
    }
    return rows;
}

int WriteSteppedOutput(const BatchOptions& options, const SteppedCircuit& circuit, const SteppedReference& reference,
                       const RunLabels& labels, std::vector<RunOutput>& outputs) {
    if (options.format == BatchFormat::Plot) {
        std::vector<const SweepPoints*> runs;
        for (const RunOutput& output : outputs) runs.push_back(output.points.get());
        const std::vector<LegendRow> legend = FamilyLegend(options, static_cast<int>(outputs.size()));
        return WriteFamilyPicture(options.plot, circuit.name, *circuit.parameters, runs, legend, reference.points);
    }
    std::string out;
    if (options.format == BatchFormat::Csv) {
        out = CsvHeader(labels.firstColumns, reference.sweep != nullptr || reference.measured != nullptr);
    }
    if (options.format == BatchFormat::Band) out = BandHeader(labels.firstColumns);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        out += outputs[k].text;
        // A listing ends with the indentation of a next row; the next
        // listing's header stands apart from it on a line of its own.
        if (options.format == BatchFormat::List && k + 1 < outputs.size()) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            out += DOS_LINE_END;
        }
    }
    return WriteStandardOutput(out) ? EXIT_OK : EXIT_FAILED;
}

// With --tolerance each stepped circuit has an analysis of its own, one
// after the other, each on all the processors; its rows follow the stepped
// values, its messages name them.
int RunSteppedTolerances(const BatchOptions& options, const SteppedCircuit& circuit, const RunLabels& labels,
                         const ProgramEnvironment& environment, HostThreadStacks& stacks) {
    std::string out = ToleranceHeader(options.format, labels.firstColumns);
    const auto work = std::make_unique<RunWork>();
    for (std::size_t k = 0; k < labels.choices.size(); ++k) {
        CheckRun(circuit, labels.choices[k], *work, false);
        const ToleranceTarget target{work->text,
                                     work->model,
                                     work->parameters,
                                     circuit.usableNodes,
                                     circuit.name + " (" + labels.names[k] + ")",
                                     labels.prefixes[k]};
        const int status = AppendToleranceRows(options, target, environment, stacks, out);
        if (status != EXIT_OK) return status;
    }
    return WriteStandardOutput(out) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

int SteppedRunCount(const BatchOptions& options) {
    int runs = 1;
    for (const ValueStepping& stepping : options.steppings) runs *= static_cast<int>(stepping.values.size());
    return runs;
}

std::vector<ValueChoice> SteppedRunChoices(const BatchOptions& options, int run) {
    std::vector<ValueChoice> choices = options.choices;
    if (options.steppings.empty()) return choices;
    const std::vector<std::size_t> indices = ValueIndices(options, run);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const ValueStepping& stepping = options.steppings[k];
        const std::string& value = stepping.values[indices[k]];
        choices.push_back({stepping.name, value, "--step " + stepping.name + "=" + value});
    }
    return choices;
}

int RunSteppedCommand(const BatchOptions& options, const SteppedCircuit& circuit, const SteppedReference& reference,
                      const ProgramEnvironment& environment, HostThreadStacks& stacks) {
    const int runs = SteppedRunCount(options);
    const RunLabels labels = LabelRuns(options, runs);
    // Every run is checked before any is swept; the first was, with the
    // circuit.
    {
        const auto work = std::make_unique<RunWork>();
        for (int run = 1; run < runs; ++run) {
            if (!CheckRun(circuit, labels.choices[static_cast<std::size_t>(run)], *work, true)) return EXIT_FAILED;
        }
    }
    if (options.tolerance.enabled) return RunSteppedTolerances(options, circuit, labels, environment, stacks);
    std::vector<RunOutput> outputs(static_cast<std::size_t>(runs));
    SharedRuns shared{options, circuit, reference, labels, HostGetDateTime(), outputs, runs};
    RunOnThreads(stacks, SweepRunsOf, &shared, RunThreads(options, circuit, environment, runs) - 1);
    // Each run says what it could not compute, in the order of the runs; one
    // that computed nothing fails the command, as it would fail alone.
    bool nothing = false;
    for (int run = 0; run < runs; ++run) {
        const auto k = static_cast<std::size_t>(run);
        nothing = NothingComputed(circuit.name + " (" + labels.names[k] + ")", outputs[k].failed) || nothing;
    }
    if (nothing) return EXIT_FAILED;
    return WriteSteppedOutput(options, circuit, reference, labels, outputs);
}
