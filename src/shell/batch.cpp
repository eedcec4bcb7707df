// The batch commands --csv, --list, --plot and --band.  They load, check and sweep the
// circuit with the code the interactive program uses: the file is read by
// LoadNamedCircuit (whose failure comes back as a result, printed on standard
// error), checked by ParseCircuit, and swept by RunBatchSweep, which gives exactly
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
#include <vector>

#include "analysis/measure.h"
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
#include "shell/batch_spice.h"
#include "shell/batch_sweep.h"
#include "shell/program.h"
#include "spice/spice_writer.h"

namespace {

constexpr std::string_view CSV_HEADER = "frequency_hz,amplitude,level_db,phase_deg,group_delay_s";
constexpr std::string_view CSV_REFERENCE_HEADER = ",ref_amplitude,ref_level_db,ref_phase_deg,ref_group_delay_s";
constexpr std::string_view BAND_HEADER = "peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz\n";

// The depth of a band lies between these, in dB.
constexpr double MAX_BAND_DROP_DB = 200;

enum class BatchFormat : uint8_t { Csv, List, Plot, Band, FromSpice, ToSpice };

struct BatchOptions {
    BatchFormat format = BatchFormat::Csv;
    std::string file;
    bool hasFile = false;
    int16_t inputNode = 0;  // 0: the circuit's default
    int16_t outputNode = 0;
    std::string_view outputText;  // --out as given: a node number, or a node's name in a deck
    bool hasOutput = false;
    std::string spice;  // --spice, or the deck of --from-spice: the circuit is this deck's
    bool hasSpice = false;
    bool hasStart = false;
    double startFrequency = 0;
    bool hasStop = false;
    double stopFrequency = 0;
    bool hasPoints = false;
    int16_t pointCount = 0;
    bool linearAxis = false;
    std::vector<double> at;  // --at: the frequencies to compute instead of a sweep
    bool hasAt = false;
    double bandDrop = DEFAULT_BAND_DROP_DB;  // --band-db
    std::string reference;                   // --ref: the circuit file to compare with
    bool hasReference = false;
    PlotOptions plot;  // --plot's own (batch_plot.h)
};

// The records of one run; together they are too large for the stack.
struct BatchRun {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
    BatchSweepResult result;
    ResponseWork work;  // for the measurements beside the sweep
    SpiceCircuit deck;  // the circuit of --spice, with its node names and deck places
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
    if (value < MIN_FREQUENCY || value > MAX_FREQUENCY) {
        return RefuseOption(std::string(option) + " must be 1mHz to 1THz");
    }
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

// --at: frequencies separated by commas, each read as --start reads its
// own.
int ReadFrequencyList(std::string_view text, std::vector<double>& frequencies) {
    frequencies.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? text.size() - from : comma - from);
        double value = 0;
        const int status = ReadFrequencyOption("--at", item, value);
        if (status != EXIT_OK) return status;
        frequencies.push_back(value);
        if (comma == std::string_view::npos) return EXIT_OK;
        from = comma + 1;
    }
}

// --band-db: how far below the peak the edges lie, a plain number of dB.
int ReadBandDropOption(std::string_view text, double& drop) {
    double value = 0;
    if (text.empty() || text.front() == ' ' || ConvertPlainNumber(text, value) != 0 || !(value > 0) ||
        value > MAX_BAND_DROP_DB) {
        return RefuseOption("--band-db must be a number of dB above 0, at most 200, not " + std::string(text));
    }
    drop = value;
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
    if (option == "--out") {
        // A number, or with --spice a node's name: known once all options are read.
        options.outputText = value;
        options.hasOutput = true;
        return EXIT_OK;
    }
    if (option == "--spice") {
        options.spice = std::string(value);
        options.hasSpice = true;
        return EXIT_OK;
    }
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
    if (option == "--at") {
        options.hasAt = true;
        return ReadFrequencyList(value, options.at);
    }
    if (option == "--band-db") return ReadBandDropOption(value, options.bandDrop);
    if (option == "--ref") {
        if (value.empty()) return RefuseOption("--ref needs the name of a circuit file");
        options.reference = std::string(value);
        options.hasReference = true;
        return EXIT_OK;
    }
    return ReadPlotOption(option, value, options.plot);
}

// The circuit file, or the deck of --from-spice, and what --out names.
int ReadFileOperand(const CommandLine& line, BatchOptions& options) {
    const std::string command(CommandName(line.command));
    if (options.hasSpice && !line.operands.empty()) {
        return RefuseOption("--spice names the circuit: no circuit file " + std::string(line.operands.front()) +
                            " too");
    }
    if (!options.hasSpice) {
        if (line.operands.empty()) {
            return RefuseOption(
                command + (options.format == BatchFormat::FromSpice ? " needs a SPICE deck" : " needs a circuit file"));
        }
        if (line.operands.size() > 1) {
            return RefuseOption("only one circuit file, not also " + std::string(line.operands[1]));
        }
        // Taken whole: a path is not a name typed into the 79-character field,
        // and a cut one would name some other file.
        options.file = std::string(line.operands.front());
        options.hasFile = true;
        if (options.format == BatchFormat::FromSpice) {
            options.spice = options.file;
            options.hasSpice = true;
        }
    }
    if (options.hasSpice) {
        // The deck's input is its AC source; its output a node by name.
        if (options.inputNode != 0) return RefuseOption("--in: a deck's input is the + node of its AC source");
        if (options.file.empty()) options.file = options.spice;
        return EXIT_OK;
    }
    if (options.hasOutput) return ReadNodeOption("--out", options.outputText, options.outputNode);
    return EXIT_OK;
}

int ReadOptions(const CommandLine& line, BatchOptions& options) {
    options.format = line.command == Command::LIST         ? BatchFormat::List
                     : line.command == Command::PLOT       ? BatchFormat::Plot
                     : line.command == Command::BAND       ? BatchFormat::Band
                     : line.command == Command::FROM_SPICE ? BatchFormat::FromSpice
                     : line.command == Command::TO_SPICE   ? BatchFormat::ToSpice
                                                           : BatchFormat::Csv;
    for (const GivenOption& given : line.options) {
        const int status = ReadGivenOption(given, options);
        if (status != EXIT_OK) return status;
    }
    const int fileStatus = ReadFileOperand(line, options);
    if (fileStatus != EXIT_OK) return fileStatus;
    // --at gives the frequencies itself.
    if (options.hasAt && (options.hasStart || options.hasStop || options.hasPoints || options.linearAxis)) {
        return RefuseOption("--at gives the frequencies: it takes no --start, --stop, --points or --linear");
    }
    if (options.format == BatchFormat::Plot) return CheckPlotOptions(options.plot);
    return EXIT_OK;
}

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
// none.  The fields after the frequency, each behind its comma.
bool HasPhase(const ResponsePoint& point) { return !PointFailed(point) && point.outcome != PointOutcome::OutputZero; }

void AppendPointFields(std::string& out, const ResponsePoint& point, bool hasDelay) {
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
    if (hasDelay && HasPhase(point)) AppendShortest(out, point.groupDelay);
}

// Whether step i's finished point shows its delay: step i finishes point i
// (numbered from 1), whose neighbours are the points computed at steps
// i - 2 and i.
bool CsvDelayShown(const BatchSweepResult& result, int16_t i) {
    const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
    const ResponsePoint& before = i >= 2 ? result.steps[static_cast<std::size_t>(i - 2)].current : step.finished;
    return step.finishedHasDelay && HasPhase(before) && HasPhase(step.current);
}

std::string CsvHeader(bool withReference) {
    return std::string(CSV_HEADER) + (withReference ? std::string(CSV_REFERENCE_HEADER) : std::string()) + "\n";
}

// The sweep as CSV or as the listing; reference, when given, is the sweep of
// the --ref circuit at the same frequencies, in the CSV's further columns.
std::string FormatOutput(BatchFormat format, const std::string& name, const BatchSweepResult& result,
                         const BatchSweepResult* reference) {
    std::string out =
        format == BatchFormat::Csv ? CsvHeader(reference != nullptr) : ListingHeader(DosGetDateTime(), name);
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (!step.hasFinished) continue;
        if (format == BatchFormat::Csv) {
            AppendShortest(out, step.finished.frequency);
            AppendPointFields(out, step.finished, CsvDelayShown(result, i));
            if (reference != nullptr) {
                AppendPointFields(out, reference->steps[static_cast<std::size_t>(i)].finished,
                                  CsvDelayShown(*reference, i));
            }
            out.push_back('\n');
        } else {
            out.append(ListingRow(step.finished, step.finishedHasDelay, DOS_LINE_END));
        }
    }
    return out;
}

// --at: one row for each frequency, computed there.
std::string FormatMeasuredOutput(const std::vector<MeasuredPoint>& points,
                                 const std::vector<MeasuredPoint>* reference) {
    std::string out = CsvHeader(reference != nullptr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        AppendShortest(out, points[i].point.frequency);
        AppendPointFields(out, points[i].point, points[i].hasDelay);
        if (reference != nullptr) AppendPointFields(out, (*reference)[i].point, (*reference)[i].hasDelay);
        out.push_back('\n');
    }
    return out;
}

// --band: the peak and the edges, an edge that is not there an empty field,
// and the width only between two edges.
std::string FormatBand(const Band& band) {
    std::string out(BAND_HEADER);
    AppendShortest(out, band.peakFrequency);
    out.push_back(',');
    AppendShortest(out, band.peakLevel);
    out.push_back(',');
    if (band.lower.found) AppendShortest(out, band.lower.frequency);
    out.push_back(',');
    if (band.upper.found) AppendShortest(out, band.upper.frequency);
    out.push_back(',');
    if (band.lower.found && band.upper.found) {
        AppendShortest(out, static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency));
    }
    out.push_back('\n');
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

void CountFailedPoint(const ResponsePoint& point, FailedPoints& failed) {
    ++failed.shown;
    switch (point.outcome) {
        case PointOutcome::Singular: ++failed.singular; break;
        case PointOutcome::InputZero: ++failed.inputShorted; break;
        case PointOutcome::BelowRange:
        case PointOutcome::AboveRange: ++failed.outOfRange; break;
        case PointOutcome::OutputZero: ++failed.noTransfer; break;
        case PointOutcome::Computed: break;
    }
}

FailedPoints CountFailedPoints(const BatchSweepResult& result) {
    FailedPoints failed;
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (step.hasFinished) CountFailedPoint(step.finished, failed);
    }
    return failed;
}

FailedPoints CountFailedPoints(const std::vector<MeasuredPoint>& points) {
    FailedPoints failed;
    for (const MeasuredPoint& point : points) CountFailedPoint(point.point, failed);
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

// Says what failed; true when nothing could be computed at all.
bool NothingComputed(const std::string& name, const FailedPoints& failed) {
    ReportFailedPoints(name, failed);
    return failed.Total() == failed.shown;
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

// Loads and checks the circuit; 0 when it is ready for the sweep.  A file
// that cannot be opened is named with the system's reason ("qz: FILE:
// Permission denied") rather than the screen's DOS texts; any other failure
// of the load is told in the words the screen shows.
int LoadCircuit(BatchRun& run, std::string& name) {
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

// The circuit of a deck: read, checked as a circuit file is, and given the
// deck's nodes and sweep.  A fault of the check is told at the deck place.
int LoadDeckCircuit(const BatchOptions& options, BatchRun& run, std::string& name) {
    const int status =
        LoadSpiceDeck(options.spice, options.hasOutput ? options.outputText : std::string_view(), run.deck, name);
    if (status != EXIT_OK) return status;
    run.text = run.deck.text;
    bool errorFlag = false;
    MessageText message;
    CheckCircuit(run.text, run.model, run.parameters, errorFlag, message);
    if (errorFlag) {
        ReportDeckFault(name, run.deck, run.text.cursorLine, run.text.cursorColumn, TextView(message));
        return EXIT_FAILED;
    }
    if (UsableNodeCount(run.model.highestNode, run.model.groundIsZero) < 2) {
        std::fprintf(stderr, "qz: %s: no circuit to analyse: it needs at least two nodes besides ground\n",
                     name.c_str());
        return EXIT_FAILED;
    }
    run.parameters.inputNode = run.deck.inputNode;
    run.parameters.outputNode = run.deck.outputNode;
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
int PrepareCircuit(const BatchOptions& options, BatchRun& run, std::string& name, int16_t& n, bool fromDeck) {
    InitAnalysisParameters(run.parameters);
    const int loadStatus = fromDeck ? LoadDeckCircuit(options, run, name) : LoadCircuit(run, name);
    if (loadStatus != EXIT_OK) return loadStatus;

    n = UsableNodeCount(run.model.highestNode, run.model.groundIsZero);
    const int nodeStatus = ApplyNodeOptions(options, n, run.parameters);
    if (nodeStatus != EXIT_OK) return nodeStatus;
    ApplySweepOptions(options, run.parameters);
    if (options.format == BatchFormat::Plot) ApplyPlotOptions(options.plot, run.parameters);
    const UnconnectedNode island =
        FindUnconnectedNode(run.text, run.model.highestNode, run.model.groundIsZero, run.parameters.inputNode);
    if (island.node != 0) {
        MessageText message;
        UnconnectedNodeMessage(island.node, message);
        if (fromDeck) {
            AppendText(message, ": ");
            AppendText(message, TextView(run.deck.nodeNames[static_cast<std::size_t>(island.node)]));
            ReportDeckFault(name, run.deck, island.line, island.column, TextView(message));
            return EXIT_FAILED;
        }
        const std::string text(TextView(message));
        std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), island.line, island.column, text.c_str());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

Probe ProbeOf(const BatchRun& run, int16_t n) { return {n, run.parameters.inputNode, run.parameters.outputNode}; }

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
    const std::vector<MeasuredPoint> points = MeasureAll(*circuits.run, circuits.n, options.at);
    std::vector<MeasuredPoint> reference;
    if (circuits.reference) {
        reference = MeasureAll(*circuits.reference, circuits.referenceNodes, options.at);
        NothingComputed(circuits.referenceName, CountFailedPoints(reference));
    }
    if (NothingComputed(circuits.name, CountFailedPoints(points))) return EXIT_FAILED;
    return WriteStandardOutputStatus(FormatMeasuredOutput(points, circuits.reference ? &reference : nullptr));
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
    FindBand(run.model, run.work, ProbeOf(run, circuits.n), KeptPoints(*points), options.bandDrop,
             run.parameters.linearAxis, band);
    return WriteStandardOutputStatus(FormatBand(band));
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

}  // namespace

int RunSweepCommand(const CommandLine& line) {
    BatchOptions options;
    const int optionStatus = ReadOptions(line, options);
    if (optionStatus != EXIT_OK) return optionStatus;

    BatchCircuits circuits;
    circuits.run = std::make_unique<BatchRun>();
    circuits.name = options.file;
    const int status = PrepareCircuit(options, *circuits.run, circuits.name, circuits.n, options.hasSpice);
    if (status != EXIT_OK) return status;
    if (options.hasReference) {
        circuits.reference = std::make_unique<BatchRun>();
        circuits.referenceName = options.reference;
        const int referenceStatus =
            PrepareCircuit(options, *circuits.reference, circuits.referenceName, circuits.referenceNodes, false);
        if (referenceStatus != EXIT_OK) return referenceStatus;
        // The reference is swept at the frequencies of the deck's sweep too.
        if (options.hasSpice) {
            const AnalysisParameters& deck = circuits.run->parameters;
            AnalysisParameters& reference = circuits.reference->parameters;
            reference.startFrequency = deck.startFrequency;
            reference.stopFrequency = deck.stopFrequency;
            reference.pointCount = deck.pointCount;
            reference.linearAxis = deck.linearAxis;
        }
    }
    if (options.format == BatchFormat::FromSpice) return WriteStandardOutputStatus(CircuitFileText(circuits.run->text));
    if (options.format == BatchFormat::ToSpice) return WriteDeck(circuits);
    if (options.hasAt) return RunMeasuredCsv(options, circuits);

    BatchRun& run = *circuits.run;
    RunBatchSweep(run.model, run.parameters, circuits.n, SweepThreads(circuits.n, run.parameters.pointCount),
                  circuits.stacks, run.result);
    BatchRun* reference = circuits.reference.get();
    if (reference != nullptr) {
        RunBatchSweep(reference->model, reference->parameters, circuits.referenceNodes,
                      SweepThreads(circuits.referenceNodes, reference->parameters.pointCount), circuits.stacks,
                      reference->result);
    }
    // A point that could not be computed is said once, by every command; the
    // run counts as failed only when no point could be, and then writes
    // nothing.
    if (reference != nullptr) NothingComputed(circuits.referenceName, CountFailedPoints(reference->result));
    if (NothingComputed(circuits.name, CountFailedPoints(run.result))) return EXIT_FAILED;
    if (options.format == BatchFormat::Band) return RunBand(options, circuits);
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
    return WriteStandardOutputStatus(
        FormatOutput(options.format, circuits.name, run.result, reference != nullptr ? &reference->result : nullptr));
}
