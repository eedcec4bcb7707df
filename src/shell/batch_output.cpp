// The output of the sweep commands, built in memory as text: the caller
// writes it only after everything succeeded.
#include "shell/batch_output.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/listing.h"
#include "platform/host/date_time.h"
#include "platform/host/host_files.h"

namespace {

constexpr std::string_view CSV_HEADER = "frequency_hz,amplitude,level_db,phase_deg,group_delay_s";
constexpr std::string_view CSV_REFERENCE_HEADER = ",ref_amplitude,ref_level_db,ref_phase_deg,ref_group_delay_s";
constexpr std::string_view BAND_HEADER = "peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n";

// A point that could not be computed has no amplitude, level or phase in
// the CSV: its fields stay empty, so that a reader sees missing values and
// not the sentinels.  A transfer of exactly 0 is a value, amplitude 0 at a
// level of -inf, but it has no phase.  The delay of a point is formed from
// the phases of its two neighbours, so it is empty too when one of them has
// none.  The fields after the frequency, each behind its comma.
bool HasPhase(const ResponsePoint& point) { return !PointFailed(point) && point.outcome != PointOutcome::OutputZero; }

// The level of a point: -inf for a transfer of exactly 0, nothing for a
// point that could not be computed.
void AppendLevel(std::string& out, const ResponsePoint& point) {
    if (point.outcome == PointOutcome::OutputZero) {
        out.append("-inf");
    } else if (!PointFailed(point)) {
        AppendShortest(out, point.level);
    }
}

void AppendPointFields(std::string& out, const ResponsePoint& point, bool hasDelay) {
    out.push_back(',');
    if (!PointFailed(point)) AppendShortest(out, point.amplitude);
    out.push_back(',');
    AppendLevel(out, point);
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

}  // namespace

// The shortest text that reads back as the same double.
void AppendShortest(std::string& out, double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc()) out.append(buffer, end);
}

std::string CsvHeader(std::string_view firstColumns, bool withReference) {
    return std::string(firstColumns) + std::string(CSV_HEADER) +
           (withReference ? std::string(CSV_REFERENCE_HEADER) : std::string()) + "\n";
}

std::string BandHeader(std::string_view firstColumns) { return std::string(firstColumns) + std::string(BAND_HEADER); }

void AppendCsvRows(std::string& out, std::string_view prefix, const BatchSweepResult& result,
                   const BatchSweepResult* reference) {
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (!step.hasFinished) continue;
        out.append(prefix);
        AppendShortest(out, step.finished.frequency);
        AppendPointFields(out, step.finished, CsvDelayShown(result, i));
        if (reference != nullptr) {
            AppendPointFields(out, reference->steps[static_cast<std::size_t>(i)].finished,
                              CsvDelayShown(*reference, i));
        }
        out.push_back('\n');
    }
}

std::string FormatListing(const HostDateTime& when, const std::string& name, const BatchSweepResult& result) {
    std::string out = ListingHeader(when, name);
    for (int16_t i = 0; i < result.count; ++i) {
        const SweepStep& step = result.steps[static_cast<std::size_t>(i)];
        if (step.hasFinished) out.append(ListingRow(step.finished, step.finishedHasDelay, DOS_LINE_END));
    }
    return out;
}

// The sweep as CSV or as the listing; reference, when given, is the sweep of
// the --ref circuit at the same frequencies, in the CSV's further columns.
std::string FormatOutput(BatchFormat format, const std::string& name, const BatchSweepResult& result,
                         const BatchSweepResult* reference) {
    if (format != BatchFormat::Csv) return FormatListing(HostGetDateTime(), name, result);
    std::string out = CsvHeader({}, reference != nullptr);
    AppendCsvRows(out, {}, result, reference);
    return out;
}

void AppendMeasuredRows(std::string& out, std::string_view prefix, const std::vector<MeasuredPoint>& points,
                        const std::vector<MeasuredPoint>* reference) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.append(prefix);
        AppendShortest(out, points[i].point.frequency);
        AppendPointFields(out, points[i].point, points[i].hasDelay);
        if (reference != nullptr) AppendPointFields(out, (*reference)[i].point, (*reference)[i].hasDelay);
        out.push_back('\n');
    }
}

// --at: one row for each frequency, computed there.
std::string FormatMeasuredOutput(const std::vector<MeasuredPoint>& points,
                                 const std::vector<MeasuredPoint>* reference) {
    std::string out = CsvHeader({}, reference != nullptr);
    AppendMeasuredRows(out, {}, points, reference);
    return out;
}

// --band: the peak and the edges, an edge that is not there an empty field,
// and the width, the centre and Q only between two edges.
std::string FormatBand(const Band& band) {
    std::string out(BAND_HEADER);
    AppendBandRow(out, {}, band);
    return out;
}

void AppendBandRow(std::string& out, std::string_view prefix, const Band& band) {
    out.append(prefix);
    AppendShortest(out, band.peak.refined.frequency);
    out.push_back(',');
    AppendLevel(out, band.peak.refined);
    out.push_back(',');
    if (band.lower.found) AppendShortest(out, band.lower.frequency);
    out.push_back(',');
    if (band.upper.found) AppendShortest(out, band.upper.frequency);
    out.push_back(',');
    double centre = 0, q = 0;
    const bool bothEdges = BandCentre(band, centre, q);
    if (bothEdges) {
        AppendShortest(out, static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency));
    }
    out.push_back(',');
    if (bothEdges) AppendShortest(out, centre);
    out.push_back(',');
    if (bothEdges) AppendShortest(out, q);
    out.push_back('\n');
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

// Says what failed; true when nothing could be computed at all.
bool NothingComputed(const std::string& name, const FailedPoints& failed) {
    ReportFailedPoints(name, failed);
    return failed.Total() == failed.shown;
}
