// The response between and beside the sweep's points.  The delay at one
// frequency needs two neighbours as a sweep point's does, so it takes them
// close on either side; a band edge lies between two sweep points and is
// found by bisection on the engine, which converges whatever the shape of
// the curve between them, as long as the level lies above on one side and
// at or below on the other.
#include "analysis/measure.h"

#include <cassert>
#include <cmath>

namespace {

// Far more than the halvings a factor of 1E12 needs down to 1E-10; a guard
// against a bracket that stops shrinking in the last bits.
constexpr int MAX_BISECTIONS = 200;

ResponsePoint Evaluate(const NetworkModel& model, ResponseWork& work, const Probe& probe, double f) {
    return ResponseAt(model, f, probe.usableNodes, probe.inputNode, probe.outputNode, work);
}

bool HasLevel(const ResponsePoint& point) { return !PointFailed(point); }

// A transfer of exactly 0 has a level but no phase.
bool HasPhase(const ResponsePoint& point) { return HasLevel(point) && point.outcome != PointOutcome::OutputZero; }

double Midpoint(double a, double b, bool linearAxis) {
    if (!linearAxis && a > 0 && b > 0) {
        return static_cast<double>(std::sqrt(static_cast<long double>(a) * b));
    }
    return static_cast<double>((static_cast<long double>(a) + b) / 2);
}

// The distance of two frequencies on the axis.
long double AxisDistance(double a, double b, bool linearAxis) {
    if (!linearAxis && a > 0 && b > 0) return std::fabs(std::log(static_cast<long double>(a) / b));
    return std::fabs(static_cast<long double>(a) - b);
}

// above lies above the threshold, below at or below it.
double Bisect(const NetworkModel& model, ResponseWork& work, const Probe& probe, double above, double below,
              double threshold, bool linearAxis) {
    for (int i = 0; i < MAX_BISECTIONS; ++i) {
        const long double span = std::fabs(static_cast<long double>(above) - below);
        const long double size = std::fmax(std::fabs(static_cast<long double>(above)), std::fabs(below));
        if (span <= BAND_EDGE_TOLERANCE * size) break;
        const double middle = Midpoint(above, below, linearAxis);
        if (middle == above || middle == below) break;
        const ResponsePoint point = Evaluate(model, work, probe, middle);
        if (HasLevel(point) && point.level > threshold) {
            above = middle;
        } else {
            below = middle;
        }
    }
    return Midpoint(above, below, linearAxis);
}

// Walks from the peak by `direction` (+1 or -1 in sweep order) to the first
// crossing and refines it.
BandEdge FindEdge(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                  std::span<const ResponsePoint> points, int16_t peak, int direction, double threshold,
                  bool linearAxis) {
    BandEdge edge;
    const auto count = static_cast<int>(points.size());
    int last = peak;  // the last computed point above the threshold
    for (int i = peak + direction; i >= 0 && i < count; i += direction) {
        const ResponsePoint& point = points[static_cast<std::size_t>(i)];
        if (!HasLevel(point)) continue;
        if (point.level > threshold) {
            last = i;
            continue;
        }
        const double aboveFrequency = points[static_cast<std::size_t>(last)].frequency;
        edge.found = true;
        edge.frequency = Bisect(model, work, probe, aboveFrequency, point.frequency, threshold, linearAxis);
        const bool nearerAbove = AxisDistance(edge.frequency, aboveFrequency, linearAxis) <=
                                 AxisDistance(edge.frequency, point.frequency, linearAxis);
        edge.nearestPoint = static_cast<int16_t>(nearerAbove ? last : i);
        return edge;
    }
    return edge;
}

}  // namespace

MeasuredPoint MeasureAt(const NetworkModel& model, ResponseWork& work, const Probe& probe, double f) {
    assert(f > 0);
    const long double spacing = DELAY_PROBE_SPACING;
    const auto below = static_cast<double>(f * (1.0L - spacing));
    const auto above = static_cast<double>(f * (1.0L + spacing));
    MeasuredPoint measured;
    const ResponsePoint left = Evaluate(model, work, probe, below);
    const ResponsePoint right = Evaluate(model, work, probe, above);
    measured.point = Evaluate(model, work, probe, f);
    measured.hasDelay = HasPhase(measured.point) && HasPhase(left) && HasPhase(right);
    if (measured.hasDelay) {
        measured.point.groupDelay = GroupDelay(below, left.phase, measured.point.phase, above, right.phase);
    }
    return measured;
}

void FindBand(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              double dropDb, bool linearAxis, Band& band) {
    band = Band{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ResponsePoint& point = points[i];
        if (!HasLevel(point)) continue;
        if (!band.hasPeak || point.level > band.peakLevel) {
            band.hasPeak = true;
            band.peakPoint = static_cast<int16_t>(i);
            band.peakLevel = point.level;
            band.peakFrequency = point.frequency;
        }
    }
    if (!band.hasPeak) return;
    const auto threshold = static_cast<double>(static_cast<long double>(band.peakLevel) - dropDb);
    const BandEdge before = FindEdge(model, work, probe, points, band.peakPoint, -1, threshold, linearAxis);
    const BandEdge after = FindEdge(model, work, probe, points, band.peakPoint, +1, threshold, linearAxis);
    // A falling sweep meets the higher frequencies first.
    const bool falling = points.front().frequency > points.back().frequency;
    band.lower = falling ? after : before;
    band.upper = falling ? before : after;
}

void BeginSweepPoints(SweepPoints& points, const AnalysisParameters& parameters) {
    points.count = 0;
    points.startFrequency = parameters.startFrequency;
    points.stopFrequency = parameters.stopFrequency;
    points.pointCount = parameters.pointCount;
    points.linearAxis = parameters.linearAxis;
}

// Step k finishes point k - 1, whose neighbours are point k - 2 (kept one
// step earlier) and point k (the step's own).
void KeepSweepPoint(SweepPoints& points, const SweepStep& step) {
    if (!step.hasFinished || step.k - 1 > points.pointCount || points.count >= MAX_POINTS) return;
    const auto i = static_cast<std::size_t>(points.count);
    const bool beforeFailed = i == 0 || PointFailed(points.points[i - 1]);
    points.points[i] = step.finished;
    points.hasDelay[i] =
        step.finishedHasDelay && !PointFailed(step.finished) && !beforeFailed && !PointFailed(step.current);
    ++points.count;
}

std::span<const ResponsePoint> KeptPoints(const SweepPoints& points) {
    return {points.points.data(), static_cast<std::size_t>(points.count)};
}

bool KeptLevelAt(const SweepPoints& points, double f, double& level) {
    const auto count = static_cast<std::size_t>(points.count);
    for (std::size_t i = 0; i < count; ++i) {
        const ResponsePoint& a = points.points[i];
        if (a.frequency == f) {
            if (!HasLevel(a)) return false;
            level = a.level;
            return true;
        }
        if (i + 1 >= count) break;
        const ResponsePoint& b = points.points[i + 1];
        const bool between = (a.frequency < f && f < b.frequency) || (b.frequency < f && f < a.frequency);
        if (!between) continue;
        if (!HasLevel(a) || !HasLevel(b)) return false;
        const bool logarithmic = !points.linearAxis && a.frequency > 0 && b.frequency > 0;
        const long double share = logarithmic ? std::log(f / static_cast<long double>(a.frequency)) /
                                                    std::log(static_cast<long double>(b.frequency) / a.frequency)
                                              : (f - static_cast<long double>(a.frequency)) /
                                                    (static_cast<long double>(b.frequency) - a.frequency);
        level = static_cast<double>(a.level + share * (static_cast<long double>(b.level) - a.level));
        return true;
    }
    return false;
}

bool BandCentre(const Band& band, double& centre, double& q) {
    if (!band.lower.found || !band.upper.found) return false;
    const long double lower = band.lower.frequency, upper = band.upper.frequency;
    const long double middle = std::sqrt(lower * upper);
    centre = static_cast<double>(middle);
    q = static_cast<double>(middle / (upper - lower));
    return true;
}

int16_t NearestPoint(std::span<const ResponsePoint> points, double f, bool linearAxis) {
    int16_t nearest = -1;
    long double best = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long double distance = AxisDistance(points[i].frequency, f, linearAxis);
        if (nearest < 0 || distance < best) {
            nearest = static_cast<int16_t>(i);
            best = distance;
        }
    }
    return nearest;
}

double PhaseChange(std::span<const ResponsePoint> points, double fromFrequency, double fromPhase, double toFrequency,
                   double toPhase) {
    const auto shorter = [](long double step) {
        while (step > 180) step -= 360;
        while (step <= -180) step += 360;
        return step;
    };
    const auto count = static_cast<std::ptrdiff_t>(points.size());
    // The points in the order that leads from the one frequency to the other.
    const bool risingSweep = count > 1 && points.front().frequency < points.back().frequency;
    const bool forward = (toFrequency > fromFrequency) == risingSweep;
    const double low = std::fmin(fromFrequency, toFrequency), high = std::fmax(fromFrequency, toFrequency);
    long double change = 0;
    long double previous = fromPhase;
    for (std::ptrdiff_t n = 0; n < count; ++n) {
        const ResponsePoint& point = points[static_cast<std::size_t>(forward ? n : count - 1 - n)];
        if (!(point.frequency > low && point.frequency < high) || !HasPhase(point)) continue;
        change += shorter(point.phase - previous);
        previous = point.phase;
    }
    change += shorter(toPhase - previous);
    return static_cast<double>(change);
}
