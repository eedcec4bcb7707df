// The tolerance analysis of the batch commands.  The components and their
// tolerances come from the check of the circuit's text (the text the
// command checked, stepped values and --set included), the nominal sweep
// from the engine, the runs from shell/tolerance_analysis.
#include "shell/batch_tolerance.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "circuit/circuit_parser.h"
#include "output/listing.h"
#include "shell/batch_output.h"
#include "shell/batch_plot.h"
#include "shell/batch_sweep.h"
#include "shell/program.h"
#include "shell/tolerance_analysis.h"

namespace {

// The names stand in the order AppendCsvRows writes the fields: the frequency, the nominal level,
// then its eight AppendField calls. A column added here needs its field there at the same place.
constexpr std::string_view CSV_COLUMNS =
    "frequency_hz,level_db,level_db_min,level_db_max,level_db_mean,level_db_sd,phase_deg_min,phase_deg_max,"
    "group_delay_s_min,group_delay_s_max\n";
// AppendBandRows writes the run column itself; the others are filled by AppendBandRow.
constexpr std::string_view BAND_COLUMNS = "run,peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n";

// What one circuit's analysis works in; too large for the stack.
struct ToleranceBatchWork {
    CircuitText text;
    // The parse needs a model to fill, but the sweep and the runs are given target.model; nothing
    // here reads this one afterwards.
    NetworkModel scratch;
    PartTable parts;
    BatchSweepResult nominal;
    // The nominal sweep is held twice: the plot takes the steps above, while the runs, the rows
    // and the band search take these kept points.
    SweepPoints nominalPoints;
    ResponseWork work;
    ToleranceResult result;
};

// QZ_THREADS, or as many as the runs keep busy.
int RunThreadCount(const ProgramEnvironment& environment, int32_t runs) {
    // A number asked for is taken as it is, not cut to the processors there are: 8 asked on 2
    // processors gives 8.
    const int asked = environment.sweepThreads;
    return asked > 0 ? asked : BusyToleranceThreads(runs, UsableProcessors());
}

// Same rule as RunThreadCount, but the nominal sweep shares out its points rather than whole runs,
// so its work is measured by nodes and points.
int SweepThreadCount(const ProgramEnvironment& environment, int16_t n, int16_t points) {
    const int asked = environment.sweepThreads;
    return asked > 0 ? asked : BusySweepThreads(n, points, UsableProcessors());
}

// The circuit's components as its check reads them.  The text passed the
// check before, so it passes again.
void ReadParts(const CircuitText& text, ToleranceBatchWork& work) {
    work.text = text;
    ClearNetworkModel(work.scratch);
    ParseCircuit(work.text, work.scratch, work.parts);
}

void KeepPoints(const BatchSweepResult& result, const AnalysisParameters& parameters, SweepPoints& points) {
    // BeginSweepPoints comes first, as the points are then added one by one in the order of the
    // sweep.
    BeginSweepPoints(points, parameters);
    for (int16_t i = 0; i < result.count; ++i) KeepSweepPoint(points, result.steps[static_cast<std::size_t>(i)]);
}

// The nominal level as --csv writes it: -inf for a transfer of 0, nothing
// for a point that could not be computed.
void AppendNominalLevel(std::string& out, const ResponsePoint& point) {
    // The zero output is tested before PointFailed, so it is written as -inf whatever PointFailed
    // says of it. In the remaining case nothing is appended, and the field stays empty between its
    // commas.
    if (point.outcome == PointOutcome::OutputZero) {
        out.append("-inf");
    } else if (!PointFailed(point)) {
        AppendShortest(out, point.level);
    }
}

// The comma goes out even when the value does not, so a missing value leaves an empty field and
// the later ones keep their columns.
void AppendField(std::string& out, bool shown, double value) {
    out.push_back(',');
    if (shown) AppendShortest(out, value);
}

void AppendCsvRows(std::string& out, std::string_view prefix, const SweepPoints& nominal,
                   const ToleranceStatistics& statistics) {
    for (int16_t i = 0; i < nominal.count; ++i) {
        const ResponsePoint& point = nominal.points[static_cast<std::size_t>(i)];
        // One index serves both arrays: entry i of the statistics must belong to the frequency of
        // nominal point i.
        const PointStatistics& s = statistics.points[static_cast<std::size_t>(i)];
        out.append(prefix);
        AppendShortest(out, point.frequency);
        out.push_back(',');
        AppendNominalLevel(out, point);
        double mean = 0;
        double deviation = 0;
        // Each result says whether its value may be shown; the 0 set above is never written as if
        // it were a mean or a deviation.
        const bool hasMean = LevelMean(s, mean);
        const bool hasDeviation = LevelDeviation(s, deviation);
        AppendField(out, s.levels > 0, s.levelMin);
        AppendField(out, s.levels > 0, s.levelMax);
        AppendField(out, hasMean, mean);
        AppendField(out, hasDeviation, deviation);
        // Levels, phases and delays are counted apart, so a point may show its level limits and
        // still leave the phase or delay fields empty.
        AppendField(out, s.phases > 0, s.phaseMin);
        AppendField(out, s.phases > 0, s.phaseMax);
        AppendField(out, s.delays > 0, s.delayMin);
        AppendField(out, s.delays > 0, s.delayMax);
        out.push_back('\n');
    }
}

// One quantity of the band over the runs that have it.
struct Spread {
    int32_t count = 0;
    long double mean = 0;
    // The sum of squared distances from the running mean, not of the squared values; SaySpread
    // turns it into the deviation.
    long double squares = 0;
    double low = 0;
    double high = 0;
};

// Updates mean and squares in one pass, with no list of values kept. For 2, 4, 6 the mean goes 2,
// 3, 4 and squares 0, 2, 8, so SaySpread gets a deviation of sqrt(8 / 2) = 2.
void Take(Spread& spread, double value) {
    // The first value sets both limits; without the count test the initial 0 would remain as the
    // minimum of positive frequencies.
    if (spread.count == 0 || value < spread.low) spread.low = value;
    if (spread.count == 0 || value > spread.high) spread.high = value;
    ++spread.count;
    const long double delta = value - spread.mean;
    spread.mean += delta / spread.count;
    // delta is the distance from the old mean and the bracket the distance from the new one; the
    // sum is right only with this mix, so the mean must be updated in between.
    spread.squares += delta * (value - spread.mean);
}

void SaySpread(const std::string& name, const char* quantity, const Spread& spread) {
    if (spread.count == 0) {
        std::fprintf(stderr, "qz: %s: %s: in no run\n", name.c_str(), quantity);
        return;
    }
    // Divides by one less than the count, as for a sample; a single run gives 0 instead of 0 / 0.
    const double deviation =
        spread.count > 1 ? static_cast<double>(std::sqrt(spread.squares / (spread.count - 1))) : 0.0;
    std::fprintf(stderr, "qz: %s: %s: mean %.6g, sd %.6g, min %.6g, max %.6g (%d run%s)\n", name.c_str(), quantity,
                 static_cast<double>(spread.mean), deviation, spread.low, spread.high, spread.count,
                 spread.count == 1 ? "" : "s");
}

// The band's summary over the drawn runs that were not left out.
void SayBandSummary(const std::string& name, const ToleranceResult& result, int32_t runs) {
    // Each quantity counts its own runs, so the numbers of runs printed may differ: a run with a
    // peak but no upper edge adds to peak and not to upper or width.
    Spread peak, level, lower, upper, width;
    for (int32_t run = 1; run <= runs; ++run) {
        if (RunWasLeftOut(result, run)) continue;
        // Drawn runs count from 1 and the bands from 0, so run 1 is bands[0]; the nominal band is
        // not among them.
        const Band& band = result.bands[static_cast<std::size_t>(run - 1)];
        if (!band.peak.found) continue;
        Take(peak, band.peak.refined.frequency);
        if (!PointFailed(band.peak.refined)) Take(level, band.peak.refined.level);
        if (band.lower.found) Take(lower, band.lower.frequency);
        if (band.upper.found) Take(upper, band.upper.frequency);
        if (band.lower.found && band.upper.found) {
            // The width is taken within one run, then averaged. The difference is formed in long
            // double and rounded to double once.
            Take(width, static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency));
        }
    }
    SaySpread(name, "peak_hz", peak);
    SaySpread(name, "peak_level_db", level);
    SaySpread(name, "lower_hz", lower);
    SaySpread(name, "upper_hz", upper);
    SaySpread(name, "bandwidth_hz", width);
}

void AppendBandRows(std::string& out, std::string_view prefix, const Band& nominal, const ToleranceResult& result,
                    int32_t runs) {
    // The nominal goes first as run 0: with the prefix "2200," its row begins "2200,0,".
    AppendBandRow(out, std::string(prefix) + "0,", nominal);
    for (int32_t run = 1; run <= runs; ++run) {
        // Runs keep their drawn numbers: with run 2 of 3 left out the rows are 0, 1 and 3.
        if (RunWasLeftOut(result, run)) continue;
        AppendBandRow(out, std::string(prefix) + std::to_string(run) + ",",
                      result.bands[static_cast<std::size_t>(run - 1)]);
    }
}

// The runs left out, each named, then their count; false when every run
// was.
bool SayLeftOut(const ToleranceTarget& target, const ToleranceBatchWork& work, int32_t runs) {
    for (const FailedRun& failed : work.result.failed) {
        std::fprintf(stderr, "qz: %s: %s\n", target.name.c_str(),
                     PrintableName(FailedRunText(work.parts, failed)).c_str());
    }
    const auto left = static_cast<int32_t>(work.result.failed.size());
    if (left > 0) {
        std::fprintf(stderr, "qz: %s: %d of %d run%s left out\n", target.name.c_str(), left, runs,
                     runs == 1 ? "" : "s");
    }
    // One computed run is enough to go on: 99 of 100 left out still gives true, 100 of 100 gives
    // false.
    if (left < runs) return true;
    std::fprintf(stderr, "qz: %s: no run could be computed\n", target.name.c_str());
    return false;
}

// The nominal sweep and the runs; the exit code after what was said.
int Analyse(const BatchOptions& options, const ToleranceTarget& target, const ProgramEnvironment& environment,
            HostThreadStacks& stacks, ToleranceBatchWork& work) {
    ReadParts(target.text, work);
    const ToleranceSettings& settings = options.tolerance.settings;
    // Asked before the sweep, so that a circuit with nothing to vary costs no computing.
    if (!HasTolerances(work.parts, settings)) {
        std::fprintf(stderr,
                     "qz: %s: no component has a tolerance: write one after its value (R1 1 2 1k 5 is 1 kohm "
                     "+-5 %%), or give --tolerance-all\n",
                     target.name.c_str());
        return EXIT_FAILED;
    }
    const int16_t n = target.usableNodes;
    RunBatchSweep(target.model, target.parameters, n, SweepThreadCount(environment, n, target.parameters.pointCount),
                  stacks, work.nominal);
    // Ends here if the nominal sweep gave nothing; otherwise single failed points are let through
    // and become empty level fields.
    if (NothingComputed(target.name, CountFailedPoints(work.nominal))) return EXIT_FAILED;
    KeepPoints(work.nominal, target.parameters, work.nominalPoints);
    const ToleranceCircuit circuit{work.parts, target.model, target.parameters, n};
    ToleranceRequest request;
    request.settings = settings;
    // The runs' bands are requested for this format alone, and only its path in
    // AppendToleranceRows reads result.bands.
    request.withBands = options.format == BatchFormat::Band;
    request.bandDrop = options.bandDrop;
    RunToleranceAnalysis(circuit, work.nominalPoints, request, RunThreadCount(environment, settings.runs), stacks,
                         work.result);
    return SayLeftOut(target, work, settings.runs) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

std::string ToleranceHeader(BatchFormat format, std::string_view firstColumns) {
    return std::string(firstColumns) + std::string(format == BatchFormat::Band ? BAND_COLUMNS : CSV_COLUMNS);
}

int AppendToleranceRows(const BatchOptions& options, const ToleranceTarget& target,
                        const ProgramEnvironment& environment, HostThreadStacks& stacks, std::string& rows) {
    const auto work = std::make_unique<ToleranceBatchWork>();
    const int status = Analyse(options, target, environment, stacks, *work);
    // On failure rows is left exactly as the caller passed it.
    if (status != EXIT_OK) return status;
    if (options.format != BatchFormat::Band) {
        AppendCsvRows(rows, target.prefix, work->nominalPoints, work->result.statistics);
        return EXIT_OK;
    }
    Band nominal;
    const Probe probe{target.usableNodes, target.parameters.inputNode, target.parameters.outputNode};
    // The analysis gives bands for the drawn runs only, so the nominal one is found here, with the
    // same bandDrop to make row 0 comparable with the others.
    FindBand(target.model, work->work, probe, KeptPoints(work->nominalPoints), options.bandDrop,
             target.parameters.linearAxis, nominal);
    AppendBandRows(rows, target.prefix, nominal, work->result, options.tolerance.settings.runs);
    SayBandSummary(target.name, work->result, options.tolerance.settings.runs);
    return EXIT_OK;
}

int RunToleranceCommand(const BatchOptions& options, const ToleranceTarget& target, const SweepPoints* reference,
                        const ProgramEnvironment& environment, HostThreadStacks& stacks) {
    if (options.format == BatchFormat::Plot) {
        // The picture needs the nominal steps and the statistics themselves, not rows, so this
        // branch calls Analyse directly and keeps the work until the plot is written.
        const auto work = std::make_unique<ToleranceBatchWork>();
        const int status = Analyse(options, target, environment, stacks, *work);
        if (status != EXIT_OK) return status;
        return WritePlotPicture(options.plot, target.name, target.parameters, work->nominal, reference,
                                &work->result.statistics);
    }
    // Header and rows are gathered in one string and written only after success, so a failed
    // analysis puts no lone header on standard output.
    std::string out = ToleranceHeader(options.format, "");
    const int status = AppendToleranceRows(options, target, environment, stacks, out);
    if (status != EXIT_OK) return status;
    return WriteStandardOutput(out) ? EXIT_OK : EXIT_FAILED;
}
