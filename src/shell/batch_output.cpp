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
constexpr std::string_view MATCH_BAND_HEADER =
    "best_hz,best_return_loss_db,lower_hz,upper_hz,bandwidth_hz,centre_hz,q\n";
constexpr std::string_view CSV_PORT_HEADER = ",zin_real_ohm,zin_imag_ohm,return_loss_db,s11_deg,vswr";
// The Touchstone file's numbers.
constexpr int TOUCHSTONE_DIGITS = 12;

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

// The input's columns: the impedance, the return loss, the reflection's
// angle and the standing-wave ratio.  An open input has an impedance of
// inf and no imaginary part, a return loss of 0 at 0 degrees and an
// infinite ratio; a ratio that does not exist (a reflection above 1) and
// the angle of a reflection of exactly 0 are empty, and so is every field
// of a port that could not be computed.
void AppendPortFields(std::string& out, const InputPort& port) {
    if (port.outcome == PortOutcome::Failed) {
        out.append(",,,,,");
        return;
    }
    const ReflectionMeasures measures = MeasureReflection(port.reflection);
    out.push_back(',');
    if (port.outcome == PortOutcome::Open) {
        out.append("inf,");
    } else {
        AppendShortest(out, port.impedance.re);
        out.push_back(',');
        AppendShortest(out, port.impedance.im);
    }
    out.push_back(',');
    AppendShortest(out, measures.returnLoss);
    out.push_back(',');
    if (measures.hasAngle) AppendShortest(out, measures.angle);
    out.push_back(',');
    if (measures.standingWave == StandingWave::Infinite) {
        out.append("inf");
    } else if (measures.standingWave == StandingWave::Finite) {
        AppendShortest(out, measures.ratio);
    }
}

void AppendTouchstoneNumber(std::string& out, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %.*g", TOUCHSTONE_DIGITS, value);
    out.append(buffer);
}

void AppendTouchstoneValue(std::string& out, const PortComplex& value) {
    AppendTouchstoneNumber(out, value.re);
    AppendTouchstoneNumber(out, value.im);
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

std::string CsvHeader(std::string_view firstColumns, bool withReference, bool withPorts) {
    return std::string(firstColumns) + std::string(CSV_HEADER) +
           (withReference ? std::string(CSV_REFERENCE_HEADER) : std::string()) +
           (withPorts ? std::string(CSV_PORT_HEADER) : std::string()) + "\n";
}

std::string BandHeader(std::string_view firstColumns) { return std::string(firstColumns) + std::string(BAND_HEADER); }

void AppendCsvRows(std::string& out, std::string_view prefix, const BatchSweepResult& result,
                   const BatchSweepResult* reference, const BatchPortsResult* ports) {
    int16_t row = 0;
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
        if (ports != nullptr && row < ports->count) {
            AppendPortFields(out, ports->inputs[static_cast<std::size_t>(row)]);
        }
        ++row;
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
                         const BatchSweepResult* reference, const BatchPortsResult* ports) {
    if (format != BatchFormat::Csv) return FormatListing(HostGetDateTime(), name, result);
    std::string out = CsvHeader({}, reference != nullptr, ports != nullptr);
    AppendCsvRows(out, {}, result, reference, ports);
    return out;
}

void AppendMeasuredRows(std::string& out, std::string_view prefix, const std::vector<MeasuredPoint>& points,
                        const std::vector<MeasuredPoint>* reference, const std::vector<InputPort>* ports) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.append(prefix);
        AppendShortest(out, points[i].point.frequency);
        AppendPointFields(out, points[i].point, points[i].hasDelay);
        if (reference != nullptr) AppendPointFields(out, (*reference)[i].point, (*reference)[i].hasDelay);
        if (ports != nullptr) AppendPortFields(out, (*ports)[i]);
        out.push_back('\n');
    }
}

// --at: one row for each frequency, computed there.
std::string FormatMeasuredOutput(const std::vector<MeasuredPoint>& points, const std::vector<MeasuredPoint>* reference,
                                 const std::vector<InputPort>* ports) {
    std::string out = CsvHeader({}, reference != nullptr, ports != nullptr);
    AppendMeasuredRows(out, {}, points, reference, ports);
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

std::string FormatMatchBand(const Band& band) {
    std::string out(MATCH_BAND_HEADER);
    AppendBandRow(out, {}, band);
    return out;
}

int CountFailedPorts(const BatchPortsResult& ports) {
    int failed = 0;
    for (int16_t i = 0; i < ports.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        failed += ports.kind == BatchPortKind::Input ? ports.inputs[k].outcome == PortOutcome::Failed
                                                     : !ports.scattering[k].computed;
    }
    return failed;
}

void ReportFailedPorts(const std::string& name, int failed, int shown) {
    if (failed == 0) return;
    std::fprintf(stderr,
                 "qz: %s: %d of %d points have no port values (a singular network, or one beyond the range of a "
                 "64-bit real)\n",
                 name.c_str(), failed, shown);
}

std::string FormatTouchstone(const std::string& name, const BatchPortsResult& ports) {
    std::string out = "# HZ S RI R ";
    AppendShortest(out, ports.referenceImpedance);
    out += "\n! qz circuit " + name + "\n";
    const bool input = ports.kind == BatchPortKind::Input;
    const auto frequencyOf = [&](int16_t i) {
        const auto k = static_cast<std::size_t>(i);
        return input ? ports.inputs[k].frequency : ports.scattering[k].frequency;
    };
    const int16_t count = ports.count;
    // Touchstone's frequencies rise; a falling sweep is written backwards.
    const bool falling = count > 1 && frequencyOf(0) > frequencyOf(static_cast<int16_t>(count - 1));
    for (int16_t n = 0; n < count; ++n) {
        const auto k = static_cast<std::size_t>(falling ? count - 1 - n : n);
        if (input ? ports.inputs[k].outcome == PortOutcome::Failed : !ports.scattering[k].computed) continue;
        char frequency[64];
        std::snprintf(frequency, sizeof frequency, "%.*g", TOUCHSTONE_DIGITS, frequencyOf(static_cast<int16_t>(k)));
        out.append(frequency);
        if (input) {
            AppendTouchstoneValue(out, ports.inputs[k].reflection);
        } else {
            const Scattering& s = ports.scattering[k];
            for (const PortComplex* value : {&s.s11, &s.s21, &s.s12, &s.s22}) AppendTouchstoneValue(out, *value);
        }
        out.push_back('\n');
    }
    return out;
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
