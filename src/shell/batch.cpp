// The batch commands --csv, --list, --plot and --band.  They load, check and sweep the
// circuit with the code the interactive program uses: the file is read by
// LoadNamedCircuit (whose failure comes back as a result, printed on standard
// error), checked by ParseCircuit, and swept by RunBatchSweep, which gives exactly
// the points of the interactive sweep.  The whole output is built in memory
// and written only after everything succeeded, so a failure leaves standard
// output empty.
#include "shell/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "circuit/circuit_parser.h"
#include "circuit/engineering_value.h"
#include "circuit/node_connection.h"
#include "files/circuit_file.h"
#include "output/listing.h"
#include "output/plot_readout.h"
#include "platform/host/host_files.h"
#include "platform/host/host_threads.h"
#include "platform/host/result_codes.h"
#include "shell/analysis_run.h"
#include "shell/batch_options.h"
#include "shell/batch_output.h"
#include "shell/batch_plot.h"
#include "shell/batch_request.h"
#include "shell/batch_spice.h"
#include "shell/batch_steps.h"
#include "shell/batch_sweep.h"
#include "shell/batch_tolerance.h"
#include "shell/program.h"
#include "shell/settings_comment.h"
#include "shell/value_options.h"
#include "spice/spice_writer.h"

namespace {

// The records of one run; together they are too large for the stack.
struct BatchRun {
    CircuitText loaded;  // as read, before any value was changed: the stepped runs start from it
    CircuitText text;
    BatchOptions fromFile;  // the settings comment's
    int16_t settingsLine = 0;
    std::vector<ChangedLine> changed;
    NetworkModel model;
    AnalysisParameters parameters;
    BatchSweepResult result;
    ResponseWork work;  // for the measurements beside the sweep
    SpiceCircuit deck;  // the circuit of --spice, with its node names and deck places
    // What the points are: the transfer, or for a deck driven by a current
    // the transimpedance, as ngspice's voltages are.
    QuantityProbe quantity;
};

void ApplySweepOptions(const BatchOptions& options, AnalysisParameters& parameters) {
    parameters.plotMode = false;
    if (options.hasStart) parameters.startFrequency = options.startFrequency;
    if (options.hasStop) parameters.stopFrequency = options.stopFrequency;
    if (options.hasPoints) parameters.pointCount = options.pointCount;
    parameters.linearAxis = parameters.linearAxis || options.linearAxis;
}

// The nodes chosen on the command line replace the circuit's defaults (input
// 1, output the last node) and must lie in the circuit.
int ApplyNodeOptions(const BatchOptions& options, int16_t n, AnalysisParameters& parameters) {
    if (options.inputNode != 0) parameters.inputNode = options.inputNode;
    if (options.outputNode != 0) parameters.outputNode = options.outputNode;
    const std::string range = " must be 1 to " + std::to_string(n) + ", the nodes of this circuit";
    if (parameters.inputNode < 1 || parameters.inputNode > n) return RefuseOption("--in" + range);
    if (parameters.outputNode < 1 || parameters.outputNode > n) return RefuseOption("--out" + range);
    return EXIT_OK;
}

// The engine computes the independent points of a sweep in parallel, on as
// many processors as the sweep keeps busy; the result is the same for any
// number of threads.  QZ_THREADS sets the number, so that the tests can
// compare a single-threaded run with a parallel one.
int SweepThreads(const ProgramEnvironment& environment, int16_t n, int16_t pointCount) {
    if (environment.sweepThreads >= 1) return environment.sweepThreads;
    return BusySweepThreads(n, pointCount, UsableProcessors());
}

// What reading left out, once: the file is analysed as it was read.
void ReportCuts(const std::string& name, const CircuitReadReport& report) {
    if (report.moreThanMaxLines) {
        std::fprintf(stderr, "qz: %s: warning: only the first %d lines are read\n", name.c_str(), MAX_LINES);
    }
    if (report.cutLineCount == 1) {
        std::fprintf(stderr, "qz: %s: warning: line %d is cut after %d characters\n", name.c_str(), report.firstCutLine,
                     MAX_LINE_LENGTH);
    } else if (report.cutLineCount > 1) {
        std::fprintf(stderr, "qz: %s: warning: line %d and %d more are cut after %d characters\n", name.c_str(),
                     report.firstCutLine, report.cutLineCount - 1, MAX_LINE_LENGTH);
    }
}

// What a run changes of its circuit: the values chosen (--set, and a
// stepped run's values), and whether its settings comment is read (the
// circuit's own, not the reference's).
struct RunChanges {
    std::span<const ValueChoice> choices;
    const BatchOptions* settingsGiven = nullptr;  // the command line, whose settings win; null: none read
};

void PrintSettingsWarnings(const std::string& name, const std::vector<SettingsWarning>& warnings) {
    for (const SettingsWarning& warning : warnings) {
        std::fprintf(stderr, "qz: %s:%d: warning: settings comment: %s\n", name.c_str(), warning.line,
                     warning.text.c_str());
    }
}

// The run's values into its text, which was just read; 0, or 1 after the
// message when a name names no value of the circuit.
int ChangeValues(BatchRun& run, const std::string& name, const RunChanges& changes, bool ignoreCase) {
    run.loaded = run.text;
    std::string message;
    if (ApplyValueChoices(run.text, changes.choices, ignoreCase, run.changed, message)) return EXIT_OK;
    // A deck's element is known by the circuit line it became (E1 is VE1).
    const char* hint = ignoreCase ? " (a deck's names are those of the lines --from-spice writes)" : "";
    std::fprintf(stderr, "qz: %s: %s%s\n", name.c_str(), message.c_str(), hint);
    return EXIT_FAILED;
}

// A fault of a circuit at its place: FILE:LINE:COLUMN for a circuit file,
// the deck place its line came from for a deck's circuit.
void ReportFault(const BatchRun& run, const std::string& name, bool fromDeck, int16_t line, int16_t column,
                 std::string_view message) {
    if (fromDeck) {
        ReportDeckFault(name, run.deck, line, column, message);
        return;
    }
    const std::string text(message);
    // A SPICE deck read as a circuit file fails on its title: say what it is.
    const std::string hint(SpiceDeckHint(run.text));
    std::fprintf(stderr, "%s:%d:%d: %s%s\n", name.c_str(), line, column, text.c_str(), hint.c_str());
}

// "4k7 reads as 4k: write 4.7k": a value in the resistor-code form is read
// as the format says, which is seldom what its writer meant.
void WarnOfCodedValues(const CircuitText& text, const std::string& name, int16_t lastLine) {
    for (CodedValue coded = FindCodedValue(text, 1); coded.line != 0 && coded.line <= lastLine;
         coded = FindCodedValue(text, static_cast<int16_t>(coded.line + 1))) {
        const std::string_view field = coded.field;
        const std::size_t read = ResistorCodeLength(field);
        const std::string_view after = field.substr(read);
        const std::size_t digits = std::min(after.find_first_not_of("0123456789"), after.size());
        const std::string meant = std::string(field.substr(0, read - 1)) + "." + std::string(after.substr(0, digits)) +
                                  field[read - 1] + std::string(after.substr(digits));
        std::fprintf(stderr, "%s:%d:%d: warning: %s reads as %s: write %s\n", name.c_str(), coded.line, coded.column,
                     PrintableName(field).c_str(), PrintableName(field.substr(0, read)).c_str(),
                     PrintableName(meant).c_str());
    }
}

// The check of a batch circuit, told on standard error: the values of a
// circuit file written as resistor codes (up to the faulty line), then a
// fault at its place, or the refusal of a circuit with fewer than two
// usable nodes.  EXIT_OK when the circuit is ready for the sweep.
int CheckBatchCircuit(BatchRun& run, const std::string& name, bool fromDeck) {
    const CheckResult checked = CheckCircuit(run.text, run.model, run.parameters);
    if (!fromDeck) WarnOfCodedValues(run.text, name, CheckFailed(checked) ? checked.line : MAX_LINES);
    if (CheckFailed(checked)) {
        // A fault on a line a value was put into says which value.
        const std::string message = std::string(TextView(checked.message)) + ChangedLineNote(run.changed, checked.line);
        ReportFault(run, name, fromDeck, checked.line, checked.position, message);
        return EXIT_FAILED;
    }
    if (UsableNodeCount(run.model.highestNode, run.model.groundIsZero) < 2) {
        // The menu's text asks for typing; a file is named with what it lacks.
        std::fprintf(stderr, "qz: %s: no circuit to analyse: it needs at least two nodes besides ground\n",
                     name.c_str());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// Loads and checks the circuit; 0 when it is ready for the sweep.  A file
// that cannot be opened is named with the system's reason ("qz: FILE:
// Permission denied") rather than the screen's DOS texts; any other failure
// of the load is told in the words the screen shows.
int LoadCircuit(BatchRun& run, std::string& name, const RunChanges& changes) {
    CircuitReadReport report;
    const std::string given = name;
    // A name that names something is read as given, so that "-" (standard
    // input), /dev/stdin, <(...) and a file without an extension are read;
    // only a name that names nothing gets the ".CKT" of a typed name.
    const bool asGiven = given == "-" || HostNameExists(given);
    const FileResult loaded =
        asGiven ? LoadCircuitStream(given, run.text, report) : LoadNamedCircuit(name, run.text, report);
    if (FileFailed(loaded)) {
        const std::string tried =
            asGiven || given.find('.') != std::string::npos ? given : given + std::string(CIRCUIT_EXTENSION);
        // The system's reason, empty when the file can be read; a directory
        // or a socket is refused without waiting.
        const std::string reason = asGiven ? HostStreamFailure(tried) : HostReadFailure(tried);
        std::fprintf(stderr, "qz: %s: %s\n", PrintableName(tried).c_str(),
                     reason.empty() ? loaded.text.c_str() : reason.c_str());
        return EXIT_FAILED;
    }
    name = PrintableName(name);
    ReportCuts(name, report);
    if (changes.settingsGiven != nullptr) {
        std::vector<SettingsWarning> warnings;
        run.settingsLine = ReadSettingsComment(run.text, *changes.settingsGiven, run.fromFile, warnings);
        PrintSettingsWarnings(name, warnings);
    }
    if (ChangeValues(run, name, changes, false) != EXIT_OK) return EXIT_FAILED;
    return CheckBatchCircuit(run, name, false);
}

// The circuit of a deck: read, checked as a circuit file is, and given the
// deck's nodes and sweep.  A fault of the check is told at the deck place.
int LoadDeckCircuit(const BatchOptions& options, BatchRun& run, std::string& name, const RunChanges& changes) {
    const int status =
        LoadSpiceDeck(options.spice, options.hasOutput ? options.outputText : std::string_view(), run.deck, name);
    if (status != EXIT_OK) return status;
    run.text = run.deck.text;
    // A deck's names are read without regard to case, as SPICE reads them.
    if (ChangeValues(run, name, changes, true) != EXIT_OK) return EXIT_FAILED;
    const int checked = CheckBatchCircuit(run, name, true);
    if (checked != EXIT_OK) return checked;
    run.parameters.inputNode = run.deck.inputNode;
    run.parameters.outputNode = run.deck.outputNode;
    if (run.deck.sourceIsCurrent) run.quantity.quantity = PointQuantity::Transimpedance;
    const SpiceSweep& sweep = run.deck.sweep;
    run.parameters.startFrequency = sweep.startFrequency;
    run.parameters.stopFrequency = sweep.stopFrequency;
    run.parameters.pointCount = static_cast<int16_t>(sweep.pointCount);
    run.parameters.linearAxis = sweep.linearAxis;
    return EXIT_OK;
}

// Loads and checks one circuit (a deck's with fromDeck) and settles its
// nodes and sweep from the options; 0 when it is ready for the sweep, with n
// its usable node count.
int PrepareCircuit(const BatchOptions& options, BatchRun& run, std::string& name, int16_t& n, bool fromDeck,
                   const RunChanges& changes) {
    InitAnalysisParameters(run.parameters);
    const int loadStatus = fromDeck ? LoadDeckCircuit(options, run, name, changes) : LoadCircuit(run, name, changes);
    if (loadStatus != EXIT_OK) return loadStatus;

    n = UsableNodeCount(run.model.highestNode, run.model.groundIsZero);
    // The settings comment first, so that the command line wins over it;
    // --at gives its own frequencies.
    std::vector<SettingsWarning> warnings;
    ApplyNodeSettings(run.fromFile, n, run.settingsLine, run.parameters, warnings);
    PrintSettingsWarnings(name, warnings);
    if (!options.hasAt) ApplySweepSettings(run.fromFile, run.parameters);
    const int nodeStatus = ApplyNodeOptions(options, n, run.parameters);
    if (nodeStatus != EXIT_OK) return nodeStatus;
    ApplySweepOptions(options, run.parameters);
    if (options.format == BatchFormat::Plot) ApplyPlotOptions(options.plot, run.parameters);
    const UnconnectedNode island =
        FindUnconnectedNode(run.text, run.model.highestNode, run.model.groundIsZero, run.parameters.inputNode);
    if (island.node != 0) {
        MessageText message = UnconnectedNodeMessage(island.node);
        if (fromDeck) {
            AppendText(message, ": ");
            AppendText(message, TextView(run.deck.nodeNames[static_cast<std::size_t>(island.node)]));
        }
        ReportFault(run, name, fromDeck, island.line, island.column, TextView(message));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

Probe ProbeOf(const BatchRun& run, int16_t n) {
    return {n, run.parameters.inputNode, run.parameters.outputNode, run.quantity};
}

std::vector<MeasuredPoint> MeasureAll(BatchRun& run, int16_t n, const std::vector<double>& frequencies) {
    std::vector<MeasuredPoint> points;
    points.reserve(frequencies.size());
    for (double f : frequencies) points.push_back(MeasureAt(run.model, run.work, ProbeOf(run, n), f));
    return points;
}

int WriteStandardOutputStatus(const std::string& out) { return WriteStandardOutput(out) ? EXIT_OK : EXIT_FAILED; }

// A circuit and, with --ref, the one to compare it with.
struct BatchCircuits {
    std::unique_ptr<BatchRun> run;
    std::string name;
    int16_t n = 0;
    std::unique_ptr<BatchRun> reference;
    std::string referenceName;
    int16_t referenceNodes = 0;
    // The sweeps' threads' stacks, for both sweeps; the command's process
    // gives them back as it ends.
    HostThreadStacks stacks;
};

// --csv --at: the rows at the given frequencies.
int RunMeasuredCsv(const BatchOptions& options, BatchCircuits& circuits) {
    std::vector<MeasuredPoint> points = MeasureAll(*circuits.run, circuits.n, options.at);
    std::vector<InputPort> ports;
    if (options.zin) {
        BatchRun& run = *circuits.run;
        int failed = 0;
        for (const double f : options.at) {
            ports.push_back(
                InputPortAt(run.model, f, circuits.n, run.parameters.inputNode, options.referenceImpedance, run.work));
            failed += ports.back().outcome == PortOutcome::Failed;
        }
        ReportFailedPorts(circuits.name, failed, static_cast<int>(ports.size()));
    }
    if (options.hasSpice) ScaleDeckResponse(circuits.run->deck, points);
    std::vector<MeasuredPoint> reference;
    if (circuits.reference) {
        reference = MeasureAll(*circuits.reference, circuits.referenceNodes, options.at);
        NothingComputed(circuits.referenceName, CountFailedPoints(reference));
    }
    if (NothingComputed(circuits.name, CountFailedPoints(points))) return EXIT_FAILED;
    return WriteStandardOutputStatus(
        FormatMeasuredOutput(points, circuits.reference ? &reference : nullptr, options.zin ? &ports : nullptr));
}

// --band: the sweep, then its band, refined on the engine.
int RunBand(const BatchOptions& options, BatchCircuits& circuits) {
    BatchRun& run = *circuits.run;
    const auto points = std::make_unique<SweepPoints>();
    BeginSweepPoints(*points, run.parameters);
    for (int16_t i = 0; i < run.result.count; ++i) {
        KeepSweepPoint(*points, run.result.steps[static_cast<std::size_t>(i)]);
    }
    Band band;
    if (options.zin) {
        // The sweep's points are return losses: the band is where they reach
        // the level asked for.
        FindBandAbove(run.model, run.work, ProbeOf(run, circuits.n), KeptPoints(*points), options.returnLoss,
                      run.parameters.linearAxis, band);
        if (band.peak.found && !(band.peak.refined.level > options.returnLoss)) {
            std::fprintf(stderr, "qz: %s: the return loss never reaches %s dB\n", circuits.name.c_str(),
                         DepthText(options.returnLoss).c_str());
        }
        return WriteStandardOutputStatus(FormatMatchBand(band));
    }
    FindBand(run.model, run.work, ProbeOf(run, circuits.n), KeptPoints(*points), options.bandDrop,
             run.parameters.linearAxis, band);
    if (options.hasSpice) ScaleDeckBand(run.deck, band);
    return WriteStandardOutputStatus(FormatBand(band));
}

// --touchstone: the S-parameters (or the input's reflection) at the sweep's
// frequencies.
int RunTouchstone(const BatchOptions& options, BatchCircuits& circuits, const ProgramEnvironment& environment) {
    BatchRun& run = *circuits.run;
    const AnalysisParameters& parameters = run.parameters;
    if (parameters.startFrequency == parameters.stopFrequency) {
        return RefuseOption("--touchstone needs a sweep that spans frequencies: --start and --stop are equal");
    }
    if (options.ports == 2 && parameters.inputNode == parameters.outputNode) {
        return RefuseOption("--touchstone: the input and the output are node " + std::to_string(parameters.inputNode) +
                            "; two ports need two nodes (--ports 1 gives the input alone)");
    }
    const auto ports = std::make_unique<BatchPortsResult>();
    RunBatchPorts(run.model, parameters, circuits.n,
                  options.ports == 1 ? BatchPortKind::Input : BatchPortKind::Scattering, options.referenceImpedance,
                  SweepThreads(environment, circuits.n, parameters.pointCount), circuits.stacks, *ports);
    const int failed = CountFailedPorts(*ports);
    ReportFailedPorts(circuits.name, failed, ports->count);
    if (failed == ports->count) return EXIT_FAILED;
    return WriteStandardOutputStatus(FormatTouchstone(circuits.name, *ports));
}

// The sweep's points kept with their ports, for the Smith chart.
std::unique_ptr<SweepPoints> KeptWithPorts(BatchRun& run, int16_t n, double z0) {
    auto kept = std::make_unique<SweepPoints>();
    BeginSweepPoints(*kept, run.parameters);
    for (int16_t i = 0; i < run.result.count; ++i) KeepSweepPoint(*kept, run.result.steps[static_cast<std::size_t>(i)]);
    KeepSweepPorts(*kept, run.model, run.work, ProbeOf(run, n), z0);
    return kept;
}

// The circuit as a circuit file holds it: each line with CR LF.
std::string CircuitFileText(const CircuitText& text) {
    std::string out;
    for (int16_t k = 1; k <= text.lineCount; ++k) {
        out.append(TextView(text.lines[static_cast<std::size_t>(k)]));
        out.append(DOS_LINE_END);
    }
    return out;
}

// --to-spice: the deck of the circuit with the nodes and sweep the options chose.
int WriteDeck(const BatchCircuits& circuits) {
    const BatchRun& run = *circuits.run;
    std::vector<std::string> lines;
    for (int16_t k = 1; k <= run.text.lineCount; ++k) {
        lines.emplace_back(TextView(run.text.lines[static_cast<std::size_t>(k)]));
    }
    SpiceDeckRequest request;
    request.title = "qz circuit " + circuits.name;
    request.inputNode = run.parameters.inputNode;
    request.outputNode = run.parameters.outputNode;
    request.startFrequency = run.parameters.startFrequency;
    request.stopFrequency = run.parameters.stopFrequency;
    request.pointCount = run.parameters.pointCount;
    request.linearAxis = run.parameters.linearAxis;
    SpiceDeckText deck;
    std::string message;
    if (!WriteSpiceDeck(lines, request, deck, message)) {
        std::fprintf(stderr, "qz: %s: %s\n", circuits.name.c_str(), message.c_str());
        return EXIT_FAILED;
    }
    return WriteStandardOutputStatus(deck.text);
}

// --ref: the circuit to compare with, with its own default nodes unless
// the options give them, swept at the frequencies of the circuit's sweep,
// which a deck or a settings comment may have chosen.
int PrepareReference(const BatchOptions& options, BatchCircuits& circuits) {
    circuits.reference = std::make_unique<BatchRun>();
    circuits.referenceName = options.reference;
    const int status = PrepareCircuit(options, *circuits.reference, circuits.referenceName, circuits.referenceNodes,
                                      false, RunChanges{});
    if (status != EXIT_OK) return status;
    const AnalysisParameters& own = circuits.run->parameters;
    AnalysisParameters& reference = circuits.reference->parameters;
    reference.startFrequency = own.startFrequency;
    reference.stopFrequency = own.stopFrequency;
    reference.pointCount = own.pointCount;
    reference.linearAxis = own.linearAxis;
    return EXIT_OK;
}

// --step: the reference, when given, once (swept, or measured at --at's
// frequencies), then the runs.
// The --ref circuit swept, what it could not compute said, its points
// kept for a plot.
void SweepReference(BatchCircuits& circuits, const ProgramEnvironment& environment, SweepPoints& points) {
    BatchRun& old = *circuits.reference;
    RunBatchSweep(old.model, old.parameters, circuits.referenceNodes,
                  SweepThreads(environment, circuits.referenceNodes, old.parameters.pointCount), circuits.stacks,
                  old.result);
    NothingComputed(circuits.referenceName, CountFailedPoints(old.result));
    BeginSweepPoints(points, old.parameters);
    for (int16_t i = 0; i < old.result.count; ++i) {
        KeepSweepPoint(points, old.result.steps[static_cast<std::size_t>(i)]);
    }
}

int RunStepped(const BatchOptions& options, BatchCircuits& circuits, const ProgramEnvironment& environment) {
    const BatchRun& run = *circuits.run;
    SteppedCircuit circuit{&run.loaded, &run.parameters, circuits.n, circuits.name,
                           options.hasSpice ? &run.deck : nullptr};
    SteppedReference reference;
    std::vector<MeasuredPoint> measured;
    const auto points = std::make_unique<SweepPoints>();
    BatchRun* old = circuits.reference.get();
    if (old != nullptr && options.hasAt) {
        measured = MeasureAll(*old, circuits.referenceNodes, options.at);
        NothingComputed(circuits.referenceName, CountFailedPoints(measured));
        reference.measured = &measured;
    } else if (old != nullptr) {
        SweepReference(circuits, environment, *points);
        reference.sweep = &old->result;
        reference.points = points.get();
    }
    return RunSteppedCommand(options, circuit, reference, environment, circuits.stacks);
}

// --tolerance without --step: the circuit's analysis, with --plot --ref the
// reference's sweep beneath.
int RunTolerance(const BatchOptions& options, BatchCircuits& circuits, const ProgramEnvironment& environment) {
    const BatchRun& run = *circuits.run;
    const auto points = std::make_unique<SweepPoints>();
    const BatchRun* old = circuits.reference.get();
    if (old != nullptr) SweepReference(circuits, environment, *points);
    const ToleranceTarget target{run.text, run.model, run.parameters, circuits.n, circuits.name, ""};
    return RunToleranceCommand(options, target, old != nullptr ? points.get() : nullptr, environment, circuits.stacks);
}

// The picture or the text of a finished sweep (and its reference's):
// --plot, with or without the Smith chart, --csv with or without the
// input's columns, --list.
int WriteSweepOutput(const BatchOptions& options, BatchCircuits& circuits, const ProgramEnvironment& environment) {
    BatchRun& run = *circuits.run;
    BatchRun* reference = circuits.reference.get();
    if (options.format == BatchFormat::Plot && options.smith) {
        const double z0 = options.referenceImpedance;
        const std::unique_ptr<SweepPoints> shown = KeptWithPorts(run, circuits.n, z0);
        const std::unique_ptr<SweepPoints> kept =
            reference != nullptr ? KeptWithPorts(*reference, circuits.referenceNodes, z0) : nullptr;
        return WriteSmithPicture(options.plot, circuits.name, *shown, kept.get());
    }
    if (options.format == BatchFormat::Plot) {
        std::unique_ptr<SweepPoints> kept;
        if (reference != nullptr) {
            kept = std::make_unique<SweepPoints>();
            BeginSweepPoints(*kept, reference->parameters);
            for (int16_t i = 0; i < reference->result.count; ++i) {
                KeepSweepPoint(*kept, reference->result.steps[static_cast<std::size_t>(i)]);
            }
        }
        return WritePlotPicture(options.plot, circuits.name, run.parameters, run.result, kept.get());
    }
    std::unique_ptr<BatchPortsResult> ports;
    if (options.zin) {
        ports = std::make_unique<BatchPortsResult>();
        RunBatchPorts(run.model, run.parameters, circuits.n, BatchPortKind::Input, options.referenceImpedance,
                      SweepThreads(environment, circuits.n, run.parameters.pointCount), circuits.stacks, *ports);
        ReportFailedPorts(circuits.name, CountFailedPorts(*ports), ports->count);
    }
    return WriteStandardOutputStatus(FormatOutput(options.format, circuits.name, run.result,
                                                  reference != nullptr ? &reference->result : nullptr, ports.get()));
}

}  // namespace

int RunSweepCommand(const CommandLine& line, const ProgramEnvironment& environment) {
    BatchOptions options;
    const int optionStatus = ReadOptions(line, options);
    if (optionStatus != EXIT_OK) return optionStatus;

    BatchCircuits circuits;
    circuits.run = std::make_unique<BatchRun>();
    circuits.name = options.file;
    // A stepped command's first run is checked here with its first values,
    // as every other run is later.
    const std::vector<ValueChoice> choices = SteppedRunChoices(options, 0);
    const RunChanges changes{choices, options.hasSpice ? nullptr : &options};
    const int status = PrepareCircuit(options, *circuits.run, circuits.name, circuits.n, options.hasSpice, changes);
    if (status != EXIT_OK) return status;
    if (options.hasReference) {
        const int referenceStatus = PrepareReference(options, circuits);
        if (referenceStatus != EXIT_OK) return referenceStatus;
    }
    if (options.format == BatchFormat::FromSpice) return WriteStandardOutputStatus(CircuitFileText(circuits.run->text));
    if (options.format == BatchFormat::ToSpice) return WriteDeck(circuits);
    if (options.format == BatchFormat::Touchstone) return RunTouchstone(options, circuits, environment);
    if (!options.steppings.empty()) return RunStepped(options, circuits, environment);
    if (options.tolerance.enabled) return RunTolerance(options, circuits, environment);
    if (options.hasAt) return RunMeasuredCsv(options, circuits);

    BatchRun& run = *circuits.run;
    if (options.format == BatchFormat::Band && options.zin) {
        run.quantity = QuantityProbe{PointQuantity::ReturnLoss, options.referenceImpedance};
    }
    RunBatchSweep(run.model, run.parameters, circuits.n,
                  SweepThreads(environment, circuits.n, run.parameters.pointCount), circuits.stacks, run.result,
                  run.quantity);
    BatchRun* reference = circuits.reference.get();
    if (reference != nullptr) {
        RunBatchSweep(reference->model, reference->parameters, circuits.referenceNodes,
                      SweepThreads(environment, circuits.referenceNodes, reference->parameters.pointCount),
                      circuits.stacks, reference->result);
    }
    // A point that could not be computed is said once, by every command; the
    // run counts as failed only when no point could be, and then writes
    // nothing.
    if (reference != nullptr) NothingComputed(circuits.referenceName, CountFailedPoints(reference->result));
    if (NothingComputed(circuits.name, CountFailedPoints(run.result))) return EXIT_FAILED;
    if (options.format == BatchFormat::Band) return RunBand(options, circuits);
    // The deck's voltages, as ngspice gives them: the transfer times the AC source.
    if (options.hasSpice) ScaleDeckResponse(run.deck, run.result);
    return WriteSweepOutput(options, circuits, environment);
}
