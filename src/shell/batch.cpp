// The batch commands --csv, --list and --plot.  They load, check and sweep the
// circuit with the code the interactive program uses: the file is read by
// LoadNamedCircuit on a batch console (whose messages go to standard error),
// checked by ParseCircuit, and swept by RunBatchSweep, which gives exactly
// the points of the interactive sweep.  The whole output is built in memory
// and written only after everything succeeded, so a failure leaves standard
// output empty.
#include "shell/batch.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "circuit/circuit_parser.h"
#include "circuit/engineering_value.h"
#include "circuit/node_connection.h"
#include "files/circuit_file.h"
#include "output/listing.h"
#include "platform/dos/date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/host_threads.h"
#include "platform/dos/result_codes.h"
#include "shell/analysis_run.h"
#include "shell/batch_options.h"
#include "shell/batch_plot.h"
#include "shell/batch_sweep.h"
#include "shell/program.h"

namespace {

constexpr std::string_view CSV_HEADER = "frequency_hz,amplitude,level_db,phase_deg,group_delay_s\n";

enum class BatchFormat : uint8_t { Csv, List, Plot };

struct BatchOptions {
    BatchFormat format = BatchFormat::Csv;
    std::string file;
    bool hasFile = false;
    int16_t inputNode = 0;  // 0: the circuit's default
    int16_t outputNode = 0;
    bool hasStart = false;
    double startFrequency = 0;
    bool hasStop = false;
    double stopFrequency = 0;
    bool hasPoints = false;
    int16_t pointCount = 0;
    bool linearAxis = false;
    PlotOptions plot;  // --plot's own (batch_plot.h)
};

// The records of one run; together they are too large for the stack.
struct BatchRun {
    Console console;
    Console loadConsole;  // the load's own, whose messages are not shown as they come
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
    BatchSweepResult result;
};

// The length of the plain number at the front of text: an optional sign,
// digits with an optional point, an optional exponent; 0 when there is none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mark = i;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) i = mark;  // no exponent after all: the E is left over
    }
    return i;
}

bool IsSuffixLetter(char c) { return std::string_view("fFpPnNuUmkKMgGtT").find(c) != std::string_view::npos; }

// 0 when the option is fine, else the exit code after its message.  The
// whole text must be a frequency: a number, at most one suffix letter, and
// "Hz" or "hz" if anything (10k, 10kHz, 2.5MHz); the engineering reader of
// the circuit text would pass over what follows the suffix letter, which on
// a command line is a typing error, not a comment.
int ReadFrequencyOption(std::string_view option, std::string_view text, double& value) {
    const std::string refused = std::string(option) + ": not a frequency: " + std::string(text);
    std::string_view number = text;
    if (number.ends_with("Hz") || number.ends_with("hz")) number.remove_suffix(2);
    const std::size_t length = NumberLength(number);
    if (length == 0) return RefuseOption(refused);
    std::string_view rest = number.substr(length);
    const std::string_view taken = number.substr(0, length + (!rest.empty() && IsSuffixLetter(rest[0]) ? 1 : 0));
    rest = number.substr(taken.size());
    if (!rest.empty()) {
        const std::string_view after = number.substr(length);
        if (after.size() >= 3 && (after[0] == 'm' || after[0] == 'M') && (after[1] == 'e' || after[1] == 'E') &&
            (after[2] == 'g' || after[2] == 'G')) {
            return RefuseOption(refused + " (\"" + std::string(after) + "\" is not understood: M means mega, m milli)");
        }
        return RefuseOption(refused + " (\"" + std::string(rest) + "\" after \"" + std::string(taken) +
                            "\" is not understood)");
    }
    ValueCode code = ValueCode::Ok;
    ReadEngineeringValue(taken, value, code);
    if (code != ValueCode::Ok) return RefuseOption(refused);
    if (value < MIN_FREQUENCY || value > MAX_FREQUENCY)
        return RefuseOption(std::string(option) + " must be 1mHz to 1THz");
    return EXIT_OK;
}

int ReadNodeOption(std::string_view option, std::string_view text, int16_t& node) {
    int value = 0;
    if (!ReadWholeInteger(text, value) || value < 1 || value > MAX_NODES) {
        return RefuseOption(std::string(option) + " must be a node number, 1 to " + std::to_string(MAX_NODES));
    }
    node = static_cast<int16_t>(value);
    return EXIT_OK;
}

int ReadPointsOption(std::string_view text, int16_t& points) {
    int value = 0;
    if (!ReadWholeInteger(text, value) || value < MIN_POINTS || value > MAX_POINTS) {
        return RefuseOption("--points must be " + std::to_string(MIN_POINTS) + " to " + std::to_string(MAX_POINTS));
    }
    points = static_cast<int16_t>(value);
    return EXIT_OK;
}

// One option of the sweep commands, or of the plot.
int ReadGivenOption(const GivenOption& given, BatchOptions& options) {
    const std::string_view option = given.name;
    const std::string_view value = given.value;
    if (option == "--linear") {
        options.linearAxis = true;
        return EXIT_OK;
    }
    if (option == "--in") return ReadNodeOption(option, value, options.inputNode);
    if (option == "--out") return ReadNodeOption(option, value, options.outputNode);
    if (option == "--start") {
        options.hasStart = true;
        return ReadFrequencyOption(option, value, options.startFrequency);
    }
    if (option == "--stop") {
        options.hasStop = true;
        return ReadFrequencyOption(option, value, options.stopFrequency);
    }
    if (option == "--points") {
        options.hasPoints = true;
        return ReadPointsOption(value, options.pointCount);
    }
    return ReadPlotOption(option, value, options.plot);
}

int ReadOptions(const CommandLine& line, BatchOptions& options) {
    options.format = line.command == Command::LIST   ? BatchFormat::List
                     : line.command == Command::PLOT ? BatchFormat::Plot
                                                     : BatchFormat::Csv;
    for (const GivenOption& given : line.options) {
        const int status = ReadGivenOption(given, options);
        if (status != EXIT_OK) return status;
    }
    if (line.operands.empty()) return RefuseOption(std::string(CommandName(line.command)) + " needs a circuit file");
    if (line.operands.size() > 1) {
        return RefuseOption("only one circuit file, not also " + std::string(line.operands[1]));
    }
    // Taken whole: a path is not a name typed into the 79-character field,
    // and a cut one would name some other file.
    options.file = std::string(line.operands.front());
    options.hasFile = true;
    if (options.format == BatchFormat::Plot) return CheckPlotOptions(options.plot);
    return EXIT_OK;
}

void ApplySweepOptions(const BatchOptions& options, AnalysisParameters& parameters) {
    parameters.plotMode = false;
    if (options.hasStart) parameters.startFrequency = options.startFrequency;
    if (options.hasStop) parameters.stopFrequency = options.stopFrequency;
    if (options.hasPoints) parameters.pointCount = options.pointCount;
    parameters.linearAxis = options.linearAxis;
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
int SweepThreads(int16_t n, int16_t pointCount) {
    const char* forced = std::getenv("QZ_THREADS");
    int value = 0;
    if (forced != nullptr && ReadWholeInteger(forced, value) && value >= 1) return value;
    return BusySweepThreads(n, pointCount, UsableProcessors());
}

// The shortest text that reads back as the same double.
void AppendShortest(std::string& out, double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc()) out.append(buffer, end);
}

// A point that could not be computed has no amplitude, level or phase in
// the CSV: its fields stay empty, so that a reader sees missing values and
// not the sentinels.  A transfer of exactly 0 is a value, amplitude 0 at a
// level of -inf, but it has no phase.  The delay of a point is formed from
// the phases of its two neighbours, so it is empty too when one of them has
// none.  `before` and `after` are the points either side of the finished
// one.
bool HasPhase(const ResponsePoint& point) { return !PointFailed(point) && point.outcome != PointOutcome::OutputZero; }

void AppendCsvRow(std::string& out, const SweepStep& step, const ResponsePoint& before, const ResponsePoint& after) {
    const ResponsePoint& point = step.finished;
    AppendShortest(out, point.frequency);
    const bool failed = PointFailed(point);
    const bool zero = point.outcome == PointOutcome::OutputZero;
    out.push_back(',');
    if (!failed) AppendShortest(out, point.amplitude);
    out.push_back(',');
    if (zero) {
        out.append("-inf");
    } else if (!failed) {
        AppendShortest(out, point.level);
    }
    out.push_back(',');
    if (HasPhase(point)) AppendShortest(out, point.phase);
    out.push_back(',');
    if (step.finishedHasDelay && HasPhase(point) && HasPhase(before) && HasPhase(after)) {
        AppendShortest(out, point.groupDelay);
    }
    out.push_back('\n');
}

std::string FormatOutput(BatchFormat format, const std::string& name, const BatchSweepResult& result) {
    std::string out = format == BatchFormat::Csv ? std::string(CSV_HEADER) : ListingHeader(DosGetDateTime(), name);
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (!step.hasFinished) continue;
        if (format == BatchFormat::Csv) {
            // Step i finishes point i (numbered from 1): its neighbours are the
            // points computed at steps i - 2 and i.
            const ResponsePoint& before =
                i >= 2 ? result.steps[static_cast<std::size_t>(i - 2)].current : step.finished;
            AppendCsvRow(out, step, before, step.current);
        } else {
            out.append(ListingRow(step.finished, step.finishedHasDelay, DOS_LINE_END));
        }
    }
    return out;
}

// The points shown (1..N) that could not be computed, by kind, and those
// whose transfer is exactly 0.
struct FailedPoints {
    int shown = 0;
    int singular = 0;
    int inputShorted = 0;
    int outOfRange = 0;
    int noTransfer = 0;
    int Total() const { return singular + inputShorted + outOfRange; }
};

FailedPoints CountFailedPoints(const BatchSweepResult& result) {
    FailedPoints failed;
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (!step.hasFinished) continue;
        ++failed.shown;
        switch (step.finished.outcome) {
            case PointOutcome::Singular: ++failed.singular; break;
            case PointOutcome::InputZero: ++failed.inputShorted; break;
            case PointOutcome::BelowRange:
            case PointOutcome::AboveRange: ++failed.outOfRange; break;
            case PointOutcome::OutputZero: ++failed.noTransfer; break;
            case PointOutcome::Computed: break;
        }
    }
    return failed;
}

// "qz: FILE: K of N points could not be computed (...)", saying which kinds,
// and "qz: FILE: K of N points have no transfer (...)".
void ReportFailedPoints(const std::string& name, const FailedPoints& failed) {
    if (failed.noTransfer > 0) {
        std::fprintf(stderr, "qz: %s: %d of %d points have no transfer (amplitude 0, level -inf)\n", name.c_str(),
                     failed.noTransfer, failed.shown);
    }
    if (failed.Total() == 0) return;
    std::string kinds;
    const auto add = [&kinds](int count, const char* what) {
        if (count == 0) return;
        if (!kinds.empty()) kinds += ", ";
        kinds += std::to_string(count) + " " + what;
    };
    add(failed.singular, "with a singular matrix");
    add(failed.inputShorted, "with the input node shorted to ground");
    add(failed.outOfRange, "with a transfer beyond the range of a 64-bit real");
    std::fprintf(stderr, "qz: %s: %d of %d points could not be computed (%s)\n", name.c_str(), failed.Total(),
                 failed.shown, kinds.c_str());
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

// Loads and checks the circuit; 0 when it is ready for the sweep.  The load
// runs on a console of its own, so that a file that cannot be opened is
// named with the system's reason ("qz: FILE: Permission denied") rather than
// the screen's DOS texts; any other failure of the load keeps its message.
int LoadCircuit(BatchRun& run, std::string& name) {
    bool failed = false;
    CircuitReadReport report;
    const std::string given = name;
    Console& quiet = run.loadConsole;
    ConsoleInitMemory(quiet);
    LoadNamedCircuit(quiet, name, run.text, failed, report);
    if (failed) {
        const std::string tried = given.find('.') == std::string::npos ? given + std::string(CIRCUIT_EXTENSION) : given;
        // The system's reason, empty when the file can be read; a directory,
        // a device or a FIFO is refused without waiting.
        const std::string reason = HostReadFailure(tried);
        if (!reason.empty()) {
            std::fprintf(stderr, "qz: %s: %s\n", PrintableName(tried).c_str(), reason.c_str());
        } else {
            for (int16_t i = 0; i < ConsoleRecordedMessageCount(quiet); ++i) {
                ShowError(run.console, ConsoleRecordedMessage(quiet, i));
            }
        }
        return EXIT_FAILED;
    }
    name = PrintableName(name);
    ReportCuts(name, report);
    bool errorFlag = false;
    MessageText message;
    CheckCircuit(run.text, run.model, run.parameters, errorFlag, message);
    if (errorFlag) {
        const std::string text(TextView(message));
        std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), run.text.cursorLine, run.text.cursorColumn, text.c_str());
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

}  // namespace

int RunBatchCommand(int argc, char** argv) {
    CommandLine line;
    const int lineStatus = ReadCommandLine(argc, argv, line);
    if (lineStatus != EXIT_OK) return lineStatus;
    return RunSweepCommand(line);
}

int RunSweepCommand(const CommandLine& line) {
    BatchOptions options;
    const int optionStatus = ReadOptions(line, options);
    if (optionStatus != EXIT_OK) return optionStatus;

    const auto run = std::make_unique<BatchRun>();
    ConsoleInitBatch(run->console);
    InitAnalysisParameters(run->parameters);
    std::string name = options.file;
    const int loadStatus = LoadCircuit(*run, name);
    if (loadStatus != EXIT_OK) return loadStatus;

    const int16_t n = UsableNodeCount(run->model.highestNode, run->model.groundIsZero);
    const int nodeStatus = ApplyNodeOptions(options, n, run->parameters);
    if (nodeStatus != EXIT_OK) return nodeStatus;
    ApplySweepOptions(options, run->parameters);
    if (options.format == BatchFormat::Plot) ApplyPlotOptions(options.plot, run->parameters);
    const UnconnectedNode island =
        FindUnconnectedNode(run->text, run->model.highestNode, run->model.groundIsZero, run->parameters.inputNode);
    if (island.node != 0) {
        MessageText message;
        UnconnectedNodeMessage(island.node, message);
        const std::string text(TextView(message));
        std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), island.line, island.column, text.c_str());
        return EXIT_FAILED;
    }

    RunBatchSweep(run->model, run->parameters, n, SweepThreads(n, run->parameters.pointCount), run->result);
    // A point that could not be computed is said once, by every command; the
    // run counts as failed only when no point could be, and then writes
    // nothing.
    const FailedPoints failed = CountFailedPoints(run->result);
    ReportFailedPoints(name, failed);
    if (failed.Total() == failed.shown) return EXIT_FAILED;
    if (options.format == BatchFormat::Plot) {
        return WritePlotPicture(options.plot, name, run->parameters, run->result);
    }
    const std::string out = FormatOutput(options.format, name, run->result);
    return WriteStandardOutput(out) ? EXIT_OK : EXIT_FAILED;
}
