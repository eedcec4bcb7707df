// The response between and beside the sweep's points.  The delay at one
// frequency needs two neighbours as a sweep point's does, so it takes them
// close on either side; a band edge lies between two sweep points and is
// found by bisection on the engine, which converges whatever the shape of
// the curve between them, as long as the level lies above on one side and
// at or below on the other.
#include "analysis/measure.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Far more than the halvings a factor of 1E12 needs down to 1E-10; a guard
// against a bracket that stops shrinking in the last bits.
constexpr int MAX_BISECTIONS = 200;

ResponsePoint Evaluate(const NetworkModel& model, ResponseWork& work, const Probe& probe, double f) {
    return QuantityAt(model, f, probe.usableNodes, probe.inputNode, probe.outputNode, probe.quantity, work);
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

// The frequency a share t (0..1) of the way from a to b on the axis.
double AxisPoint(double a, double b, long double t, bool linearAxis) {
    if (!linearAxis && a > 0 && b > 0) {
        return static_cast<double>(a * std::pow(static_cast<long double>(b) / a, t));
    }
    return static_cast<double>(a + t * (static_cast<long double>(b) - a));
}

// ---- Golden-section search -------------------------------------------------

// The golden section: the larger part of a division in the golden ratio.
constexpr long double GOLDEN_SHARE = 0.38196601125010515180L;  // (3 - sqrt(5)) / 2

// A point the searches looked at: its place on the axis and the engine's
// values there.
struct Probed {
    long double at = 0;  // ln f, or f on a linear axis
    ResponsePoint point{};
};

long double AxisOf(double f, bool logarithmic) { return logarithmic ? std::log(static_cast<long double>(f)) : f; }

double FrequencyAt(long double at, bool logarithmic) { return static_cast<double>(logarithmic ? std::exp(at) : at); }

// What a search looks for: the highest level (a point without one is lower
// than any), or the lowest (a point without one is passed over), stopping
// at the first level at or below stopAt.
struct SearchGoal {
    bool lowest = false;
    long double stopAt = -HUGE_VALL;
};

bool Better(const SearchGoal& goal, const ResponsePoint& candidate, const ResponsePoint& best) {
    if (!HasLevel(candidate)) return false;
    if (!HasLevel(best)) return true;
    return goal.lowest ? candidate.level < best.level : candidate.level > best.level;
}

// Golden-section search inside [left, right], which holds best (higher than
// both ends for the highest, lower for the lowest).  Each step probes the
// larger side of best; a better probe becomes best, and the bracket shrinks
// to the side that holds it, down to PEAK_TOLERANCE of the frequency.
Probed GoldenSearch(const NetworkModel& model, ResponseWork& work, const Probe& probe, long double left,
                    long double right, Probed best, bool logarithmic, const SearchGoal& goal) {
    for (int i = 0; i < MAX_BISECTIONS; ++i) {
        if (HasLevel(best.point) && best.point.level <= goal.stopAt) break;
        const long double scale = logarithmic ? 1.0L : std::fmax(std::fabs(left), std::fabs(right));
        if (right - left <= PEAK_TOLERANCE * scale) break;
        const bool rightLarger = right - best.at >= best.at - left;
        const long double at =
            rightLarger ? best.at + GOLDEN_SHARE * (right - best.at) : best.at - GOLDEN_SHARE * (best.at - left);
        const double f = FrequencyAt(at, logarithmic);
        if (f == FrequencyAt(best.at, logarithmic)) break;
        const Probed probed{at, Evaluate(model, work, probe, f)};
        if (Better(goal, probed.point, best.point)) {
            (rightLarger ? left : right) = best.at;
            best = probed;
        } else {
            (rightLarger ? right : left) = at;
        }
    }
    return best;
}

// ---- The peak --------------------------------------------------------------

// The computed point with the highest level, the first of equal ones; -1
// when none has a level.
int HighestPoint(std::span<const ResponsePoint> points) {
    int highest = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ResponsePoint& point = points[i];
        if (!HasLevel(point)) continue;
        if (highest < 0 || point.level > points[static_cast<std::size_t>(highest)].level) {
            highest = static_cast<int>(i);
        }
    }
    return highest;
}

// The computed point with the lowest level, the first of equal ones; -1
// when none has a level.
int LowestPoint(std::span<const ResponsePoint> points) {
    int lowest = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ResponsePoint& point = points[i];
        if (!HasLevel(point)) continue;
        if (lowest < 0 || TrueLevel(point) < TrueLevel(points[static_cast<std::size_t>(lowest)])) {
            lowest = static_cast<int>(i);
        }
    }
    return lowest;
}

// The computed point nearest f on the axis.
int16_t NearestComputedPoint(std::span<const ResponsePoint> points, double f, bool linearAxis) {
    int nearest = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!HasLevel(points[i])) continue;
        if (nearest < 0 || AxisDistance(f, points[i].frequency, linearAxis) <
                               AxisDistance(f, points[static_cast<std::size_t>(nearest)].frequency, linearAxis)) {
            nearest = static_cast<int>(i);
        }
    }
    return static_cast<int16_t>(std::max(nearest, 0));
}

// ---- The edges -------------------------------------------------------------

// A dip of the level between its neighbours on the search's grid by more
// than this is looked into on the engine: a narrow notch between two grid
// frequencies lowers them by about 4.3 (w / h)^2 dB (w its width, h the
// grid's step), so notches down to some 1E-5 of a step are found, while
// the rounding of the levels, some 1E-14 dB, starts no search.
constexpr long double DIP_DEPTH_DB = 1E-9L;

// The steps the level is looked at between two neighbouring points.
int EdgeSearchSteps(std::size_t count) {
    const auto intervals = static_cast<int>(count > 1 ? count - 1 : 1);
    return std::max<int>(MIN_EDGE_SEARCH_STEPS, (MAX_POINTS - 1 + intervals - 1) / intervals);
}

// The walk from the peak outwards, over the grid of the frequencies it has
// looked at, all above the threshold so far: the last two of them.
struct Walk {
    Probed twoBack{};
    Probed oneBack{};
    int looked = 0;
};

// Takes in a grid frequency above the threshold; when the one before is a
// dip, its lowest level is sought on the engine between its neighbours.
// True when the dip reaches the threshold: the crossing lies between above,
// the frequency before the dip, and below, one at or below the threshold.
bool DipReachesThreshold(const NetworkModel& model, ResponseWork& work, const Probe& probe, Walk& walk,
                         const Probed& current, long double threshold, bool logarithmic, double& above, double& below) {
    const bool dip = walk.looked >= 2 &&
                     walk.oneBack.point.level < std::fmin(walk.twoBack.point.level, current.point.level) - DIP_DEPTH_DB;
    bool reached = false;
    if (dip) {
        const long double left = std::fmin(walk.twoBack.at, current.at);
        const long double right = std::fmax(walk.twoBack.at, current.at);
        const Probed lowest =
            GoldenSearch(model, work, probe, left, right, walk.oneBack, logarithmic, SearchGoal{true, threshold});
        reached = lowest.point.level <= threshold;
        above = walk.twoBack.point.frequency;
        below = lowest.point.frequency;
    }
    walk.twoBack = walk.oneBack;
    walk.oneBack = current;
    ++walk.looked;
    return reached;
}

// Walks from the peak by `direction` (+1 or -1 in sweep order) over the
// sweep's points and the grid between them to the first frequency at or
// below the threshold, and refines the crossing before it.
BandEdge FindEdge(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                  std::span<const ResponsePoint> points, const Peak& peak, int direction, double threshold,
                  bool linearAxis) {
    BandEdge edge;
    const auto count = static_cast<int>(points.size());
    const int steps = EdgeSearchSteps(points.size());
    const double first = peak.refined.frequency;
    const bool logarithmic = !linearAxis && first > 0;
    Walk walk;
    walk.oneBack = {AxisOf(first, logarithmic), peak.refined};
    walk.looked = 1;
    double from = first;  // the last frequency looked at, above the threshold
    for (int i = peak.point + direction; i >= 0 && i < count; i += direction) {
        const ResponsePoint& point = points[static_cast<std::size_t>(i)];
        if (!HasLevel(point)) continue;
        // The steps between, evenly on the axis, then the point itself.
        const double start = from;
        for (int k = 1; k <= steps; ++k) {
            const bool atPoint = k == steps;
            const double f = atPoint
                                 ? point.frequency
                                 : AxisPoint(start, point.frequency, static_cast<long double>(k) / steps, linearAxis);
            const ResponsePoint probed = atPoint ? point : Evaluate(model, work, probe, f);
            if (!HasLevel(probed)) continue;
            double above = from;
            double below = f;
            const bool crossed = probed.level <= threshold ||
                                 DipReachesThreshold(model, work, probe, walk, {AxisOf(f, logarithmic), probed},
                                                     threshold, logarithmic, above, below);
            if (!crossed) {
                from = f;
                continue;
            }
            edge.found = true;
            edge.frequency = Bisect(model, work, probe, above, below, threshold, linearAxis);
            edge.nearestPoint = NearestComputedPoint(points, edge.frequency, linearAxis);
            return edge;
        }
    }
    return edge;
}

// The extreme at point `index` of the sweep refined between its two
// neighbours (or the one it has) by golden-section search on the axis.
void RefineExtreme(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                   std::span<const ResponsePoint> points, int index, bool linearAxis, const SearchGoal& goal,
                   Peak& extreme) {
    const ResponsePoint& top = points[static_cast<std::size_t>(index)];
    extreme.found = true;
    extreme.point = static_cast<int16_t>(index);
    const int before = std::max(index - 1, 0);
    const int after = std::min(index + 1, static_cast<int>(points.size()) - 1);
    const double a = points[static_cast<std::size_t>(before)].frequency;
    const double b = points[static_cast<std::size_t>(after)].frequency;
    const bool logarithmic = !linearAxis && a > 0 && b > 0 && top.frequency > 0;
    const long double ends[] = {AxisOf(a, logarithmic), AxisOf(b, logarithmic)};
    const Probed best{AxisOf(top.frequency, logarithmic), top};
    extreme.refined = GoldenSearch(model, work, probe, std::fmin(ends[0], ends[1]), std::fmax(ends[0], ends[1]), best,
                                   logarithmic, goal)
                          .point;
    extreme.nearestPoint = NearestComputedPoint(points, extreme.refined.frequency, linearAxis);
}

// Both edges of the band about the peak where the level lies above the
// threshold.
void FindEdges(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
               double threshold, bool linearAxis, Band& band) {
    const BandEdge before = FindEdge(model, work, probe, points, band.peak, -1, threshold, linearAxis);
    const BandEdge after = FindEdge(model, work, probe, points, band.peak, +1, threshold, linearAxis);
    // A falling sweep meets the higher frequencies first.
    const bool falling = points.front().frequency > points.back().frequency;
    band.lower = falling ? after : before;
    band.upper = falling ? before : after;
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

void FindPeak(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              bool linearAxis, Peak& peak) {
    peak = Peak{};
    const int highest = HighestPoint(points);
    if (highest < 0) return;
    RefineExtreme(model, work, probe, points, highest, linearAxis, SearchGoal{}, peak);
}

void FindLowest(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                std::span<const ResponsePoint> points, bool linearAxis, Peak& lowest) {
    lowest = Peak{};
    const int index = LowestPoint(points);
    if (index < 0) return;
    const ResponsePoint& bottom = points[static_cast<std::size_t>(index)];
    if (bottom.outcome == PointOutcome::OutputZero) {
        lowest.found = true;
        lowest.point = static_cast<int16_t>(index);
        lowest.nearestPoint = lowest.point;
        lowest.refined = bottom;
        return;
    }
    RefineExtreme(model, work, probe, points, index, linearAxis, SearchGoal{true}, lowest);
}

void FindBand(const NetworkModel& model, ResponseWork& work, const Probe& probe, std::span<const ResponsePoint> points,
              double dropDb, bool linearAxis, Band& band) {
    band = Band{};
    FindPeak(model, work, probe, points, linearAxis, band.peak);
    if (!band.peak.found) return;
    const auto threshold = static_cast<double>(static_cast<long double>(band.peak.refined.level) - dropDb);
    FindEdges(model, work, probe, points, threshold, linearAxis, band);
}

void FindBandAbove(const NetworkModel& model, ResponseWork& work, const Probe& probe,
                   std::span<const ResponsePoint> points, double threshold, bool linearAxis, Band& band) {
    band = Band{};
    FindPeak(model, work, probe, points, linearAxis, band.peak);
    if (!band.peak.found || !(band.peak.refined.level > threshold)) return;
    FindEdges(model, work, probe, points, threshold, linearAxis, band);
}

void BeginSweepPoints(SweepPoints& points, const AnalysisParameters& parameters) {
    points.count = 0;
    points.startFrequency = parameters.startFrequency;
    points.stopFrequency = parameters.stopFrequency;
    points.pointCount = parameters.pointCount;
    points.linearAxis = parameters.linearAxis;
    points.hasPorts = false;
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

void KeepSweepPorts(SweepPoints& points, const NetworkModel& model, ResponseWork& work, const Probe& probe, double z0) {
    if (points.hasPorts && points.referenceImpedance == z0) return;
    for (int16_t i = 0; i < points.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        points.ports[k] = InputPortAt(model, points.points[k].frequency, probe.usableNodes, probe.inputNode, z0, work);
    }
    points.hasPorts = true;
    points.referenceImpedance = z0;
}

std::span<const ResponsePoint> KeptPoints(const SweepPoints& points) {
    return {points.points.data(), static_cast<std::size_t>(points.count)};
}

double TrueLevel(const ResponsePoint& point) {
    return point.outcome == PointOutcome::OutputZero ? -HUGE_VAL : point.level;
}

bool KeptLevelAt(const SweepPoints& points, double f, double& level) {
    const auto count = static_cast<std::size_t>(points.count);
    for (std::size_t i = 0; i < count; ++i) {
        const ResponsePoint& a = points.points[i];
        if (a.frequency == f) {
            if (!HasLevel(a)) return false;
            level = TrueLevel(a);
            return true;
        }
        if (i + 1 >= count) break;
        const ResponsePoint& b = points.points[i + 1];
        const bool between = (a.frequency < f && f < b.frequency) || (b.frequency < f && f < a.frequency);
        if (!between) continue;
        if (!HasLevel(a) || !HasLevel(b)) return false;
        if (std::isinf(TrueLevel(a)) || std::isinf(TrueLevel(b))) {
            level = -HUGE_VAL;
            return true;
        }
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
