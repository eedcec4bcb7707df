#include "analysis/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine_circuits.h"

namespace {

using namespace engine_test;

const long double PI = std::acos(-1.0L);

// R from 1 to 2, L and C in parallel from 2 to ground: at resonance the
// tank is open and the transfer is 1; beside it |H|^2 = 1 / (1 + (R X)^2)
// with X = w C - 1 / (w L).
constexpr double BP_R = 1.2E3;
constexpr double BP_L = 8.2E-3;
constexpr double BP_C = 33E-9;
const std::vector<Part> BAND_PASS = {
    {PartKind::Resistor, 1, 2, 0, 0, BP_R},
    {PartKind::Inductor, 2, 0, 0, 0, BP_L},
    {PartKind::Capacitor, 2, 0, 0, 0, BP_C},
};

// R 1.5k and C 47n of RC_LOWPASS_1K5_47N.
constexpr long double RC = 1.5E3L * 47E-9L;

// A resistive divider: the same level everywhere.
const std::vector<Part> DIVIDER = {
    {PartKind::Resistor, 1, 2, 0, 0, 1E3},
    {PartKind::Resistor, 2, 0, 0, 0, 1E3},
};

Probe ProbeFor(const NetworkModel& model) { return {UsableNodes(model), 1, 2}; }

// Points 1..N of a sweep, with their delays.
std::vector<ResponsePoint> SweptPoints(const NetworkModel& model, const AnalysisParameters& parameters) {
    ResponseWork work;
    std::vector<ResponsePoint> points;
    for (const SweepStep& step : RunSweep(model, parameters, work)) {
        if (step.hasFinished) points.push_back(step.finished);
    }
    return points;
}

// The frequencies at which the band-pass's level is `level` dB (below 0),
// the roots of w^2 LC -+ (a L / R) w - 1 = 0 with a^2 = 10^(-level/10) - 1.
void BandPassEdges(long double level, long double& lower, long double& upper) {
    const long double a = std::sqrt(std::pow(10.0L, -level / 10) - 1);
    const long double b = a * BP_L / BP_R;
    const long double lc = static_cast<long double>(BP_L) * BP_C;
    const long double root = std::sqrt(b * b + 4 * lc);
    lower = (-b + root) / (2 * lc) / (2 * PI);
    upper = (b + root) / (2 * lc) / (2 * PI);
}

// The band-pass's resonance, 1 / (2 pi sqrt(LC)).
long double BandPassCentre() { return 1 / (2 * PI * std::sqrt(static_cast<long double>(BP_L) * BP_C)); }

void ExpectRelative(double actual, long double expected, long double tolerance, const std::string& where) {
    EXPECT_NEAR(static_cast<long double>(actual) / expected, 1.0L, tolerance) << where << ": " << actual;
}

struct BandCase {
    std::string name;
    double start;
    double stop;
    int16_t count;
    bool linear;
    double drop;
};

// Both edges of the band-pass against the closed form, for rising and
// falling sweeps, logarithmic and linear, and other depths than 3 dB.  The
// peak is refined to the resonance, 0 dB, and the threshold is its level
// less the drop, so the closed form is solved at that level.
TEST(FindBand, BandPassEdgesAgreeWithClosedForm) {
    const std::vector<BandCase> cases = {
        {"log rising", 100, 1E6, 91, false, 3},      {"log falling", 1E6, 100, 91, false, 3},
        {"linear rising", 10, 20E3, 101, true, 3},   {"linear falling", 20E3, 10, 101, true, 3},
        {"few points, 6 dB", 100, 1E6, 5, false, 6}, {"half a dB", 1E3, 30E3, 541, false, 0.5},
    };
    NetworkModel model;
    ResponseWork work;
    BuildModel(BAND_PASS, model);
    for (const BandCase& row : cases) {
        const std::vector<ResponsePoint> points =
            SweptPoints(model, SweepParameters(row.start, row.stop, row.count, row.linear, 1, 2));
        Band band;
        FindBand(model, work, ProbeFor(model), points, row.drop, row.linear, band);
        ASSERT_TRUE(band.peak.found) << row.name;
        const ResponsePoint& highest = points[static_cast<std::size_t>(band.peak.point)];
        for (const ResponsePoint& point : points) EXPECT_LE(point.level, highest.level) << row.name;
        EXPECT_GE(band.peak.refined.level, highest.level) << row.name;
        EXPECT_NEAR(band.peak.refined.level, 0, 1E-12) << row.name;
        ExpectRelative(band.peak.refined.frequency, BandPassCentre(), 1E-7L, row.name + ", peak");
        long double lower = 0, upper = 0;
        BandPassEdges(static_cast<long double>(band.peak.refined.level) - row.drop, lower, upper);
        ASSERT_TRUE(band.lower.found && band.upper.found) << row.name;
        ExpectRelative(band.lower.frequency, lower, 1E-9L, row.name + ", lower");
        ExpectRelative(band.upper.frequency, upper, 1E-9L, row.name + ", upper");
        // The nearest point is one of the two that straddle the edge, and
        // no other point lies nearer on the axis.
        for (const BandEdge* edge : {&band.lower, &band.upper}) {
            const auto distance = [&](const ResponsePoint& p) {
                return row.linear ? std::fabs(p.frequency - edge->frequency)
                                  : std::fabs(std::log(p.frequency / edge->frequency));
            };
            const double nearest = distance(points[static_cast<std::size_t>(edge->nearestPoint)]);
            for (const ResponsePoint& point : points) EXPECT_LE(nearest, distance(point)) << row.name;
        }
    }
}

// The low-pass's highest level is its first point; the one edge lies where
// 1 + (w RC)^2 = 10^(drop / 10) (1 + (w0 RC)^2), about sqrt(10^0.3 - 1) /
// (2 pi RC) for 3 dB when the sweep starts far below the corner.
TEST(FindBand, LowPassHasOnlyAnUpperEdge) {
    const std::vector<BandCase> cases = {
        {"from 1 Hz", 1, 1E7, 91, false, 3},
        {"from near the corner", 1E3, 1E6, 31, false, 3},
        {"falling to 1 Hz", 1E7, 1, 91, false, 3},
        {"10 dB, linear", 1, 50E3, 200, true, 10},
    };
    NetworkModel model;
    ResponseWork work;
    BuildModel(RC_LOWPASS_1K5_47N, model);
    for (const BandCase& row : cases) {
        const std::vector<ResponsePoint> points =
            SweptPoints(model, SweepParameters(row.start, row.stop, row.count, row.linear, 1, 2));
        Band band;
        FindBand(model, work, ProbeFor(model), points, row.drop, row.linear, band);
        ASSERT_TRUE(band.peak.found) << row.name;
        // The lowest frequency of the sweep, as accumulated: the level only
        // falls from there, so the refinement keeps the point.
        const double lowest = std::fmin(points.front().frequency, points.back().frequency);
        EXPECT_EQ(band.peak.refined.frequency, lowest) << row.name;
        EXPECT_FALSE(band.lower.found) << row.name;
        ASSERT_TRUE(band.upper.found) << row.name;
        const long double w0 = 2 * PI * lowest * RC;
        const long double wc = std::sqrt(std::pow(10.0L, row.drop / 10) * (1 + w0 * w0) - 1);
        ExpectRelative(band.upper.frequency, wc / (2 * PI * RC), 1E-9L, row.name);
    }
    // The closed form of the 3 dB corner, to the precision the start at 1 Hz allows.
    const std::vector<ResponsePoint> points = SweptPoints(model, SweepParameters(1, 1E7, 91, false, 1, 2));
    Band band;
    FindBand(model, work, ProbeFor(model), points, DEFAULT_BAND_DROP_DB, false, band);
    ExpectRelative(band.upper.frequency, std::sqrt(std::pow(10.0L, 0.3L) - 1) / (2 * PI * RC), 1E-6L, "3 dB corner");
}

TEST(FindBand, NoCrossingAndNoPeak) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(DIVIDER, model);
    const std::vector<ResponsePoint> points = SweptPoints(model, SweepParameters(1, 1E9, 91, false, 1, 2));
    Band band;
    FindBand(model, work, ProbeFor(model), points, 3, false, band);
    EXPECT_TRUE(band.peak.found);
    EXPECT_NEAR(band.peak.refined.level, -6.0206, 1E-4);
    EXPECT_EQ(band.peak.refined.frequency, 1) << "a flat transfer keeps its first point";
    EXPECT_FALSE(band.lower.found);
    EXPECT_FALSE(band.upper.found);

    // A sweep the band-pass never leaves by 3 dB: a narrow one at resonance.
    BuildModel(BAND_PASS, model);
    const long double f0 = 1 / (2 * PI * std::sqrt(static_cast<long double>(BP_L) * BP_C));
    const std::vector<ResponsePoint> narrow = SweptPoints(
        model, SweepParameters(static_cast<double>(f0 * 0.99L), static_cast<double>(f0 * 1.01L), 11, false, 1, 2));
    FindBand(model, work, ProbeFor(model), narrow, 3, false, band);
    EXPECT_TRUE(band.peak.found);
    EXPECT_FALSE(band.lower.found || band.upper.found);

    FindBand(model, work, ProbeFor(model), std::span<const ResponsePoint>(), 3, false, band);
    EXPECT_FALSE(band.peak.found);
}

// A band-pass of Q = 5 at 10 kHz (R into L || C): its peak is 0 dB at f0
// and its -3 dB edges lie 2 kHz apart, however coarsely it is swept.
// Taking the threshold from the highest point of 21 put the peak 3.68 dB
// low and the width at 3.82 kHz.
TEST(FindBand, RefinedPeakOnCoarseAndDenseSweeps) {
    constexpr long double Q = 5, F0 = 10E3, L = 1E-3L;
    const long double c = 1 / (L * (2 * PI * F0) * (2 * PI * F0));
    const long double r = Q * std::sqrt(L / c);
    const std::vector<Part> bandPass = {
        {PartKind::Resistor, 1, 2, 0, 0, static_cast<double>(r)},
        {PartKind::Inductor, 2, 0, 0, 0, static_cast<double>(L)},
        {PartKind::Capacitor, 2, 0, 0, 0, static_cast<double>(c)},
    };
    NetworkModel model;
    ResponseWork work;
    BuildModel(bandPass, model);
    for (const int16_t count : std::initializer_list<int16_t>{11, 21, 541}) {
        for (const bool linear : {false, true}) {
            const std::string name = std::to_string(count) + (linear ? " linear" : " log") + " points";
            const std::vector<ResponsePoint> points =
                SweptPoints(model, SweepParameters(linear ? 10 : 1E3, linear ? 33E3 : 1E5, count, linear, 1, 2));
            Band band;
            FindBand(model, work, ProbeFor(model), points, DEFAULT_BAND_DROP_DB, linear, band);
            ASSERT_TRUE(band.peak.found) << name;
            EXPECT_NEAR(band.peak.refined.level, 0, 1E-12) << name;
            ExpectRelative(band.peak.refined.frequency, F0, 1E-7L, name + ", peak");
            ASSERT_TRUE(band.lower.found && band.upper.found) << name;
            // 3 dB down, where R X = +-a with a^2 = 10^0.3 - 1: a f0 / Q =
            // 1.995 kHz apart.
            const long double a = std::sqrt(std::pow(10.0L, 0.3L) - 1);
            const long double w0 = 2 * PI * F0;
            const long double exactLower =
                (-a / (r * c) + std::sqrt(a * a / (r * r * c * c) + 4 * w0 * w0)) / 2 / (2 * PI);
            const long double exactUpper = exactLower + a / (r * c) / (2 * PI);
            ExpectRelative(band.lower.frequency, exactLower, 1E-9L, name + ", lower");
            ExpectRelative(band.upper.frequency, exactUpper, 1E-9L, name + ", upper");
            ExpectRelative(band.upper.frequency - band.lower.frequency, exactUpper - exactLower, 1E-8L,
                           name + ", width");
        }
    }
}

// A level that dips below the threshold between two points above it and
// comes back: 50 ohm into 50 ohm with a series L C trap (a notch at 12 kHz)
// and a capacitance that rolls the level off near 1 MHz.  The upper edge is
// the notch's first crossing, not the roll-off: with a trap of 10 mH the
// notch is some 800 Hz wide, between the points at 10 kHz and 17.8 kHz of
// 21, and the edge search's grid falls into it; with 0.5 H it is some 16 Hz
// wide, narrower than the grid's steps of 64 Hz about 12 kHz on a sweep of
// 541 points, which only lowers the grid's levels there, and the search
// goes down into that dip.
TEST(FindBand, EdgeIsTheFirstCrossingGoingOutwards) {
    constexpr long double R = 50, CP = 6.4E-9L, FN = 12E3;
    for (const auto& trap : {std::pair{10E-3L, int16_t{21}}, std::pair{0.5L, int16_t{541}}}) {
        const long double l = trap.first;
        const int16_t count = trap.second;
        const std::string name = std::to_string(count) + " points";
        const long double ct = 1 / (l * (2 * PI * FN) * (2 * PI * FN));
        const std::vector<Part> notched = {
            {PartKind::Resistor, 1, 2, 0, 0, static_cast<double>(R)},
            {PartKind::Resistor, 2, 0, 0, 0, static_cast<double>(R)},
            {PartKind::Inductor, 2, 3, 0, 0, static_cast<double>(l)},
            {PartKind::Capacitor, 3, 0, 0, 0, static_cast<double>(ct)},
            {PartKind::Capacitor, 2, 0, 0, 0, static_cast<double>(CP)},
        };
        const auto level = [&](long double f) {
            const long double w = 2 * PI * f;
            const Complex j(0, 1);
            const Complex load = 1.0L / (1.0L / R + j * w * CP + 1.0L / (j * w * l + 1.0L / (j * w * ct)));
            return 20 * std::log10(std::abs(load / (load + R)));
        };
        NetworkModel model;
        ResponseWork work;
        BuildModel(notched, model);
        const std::vector<ResponsePoint> points = SweptPoints(model, SweepParameters(100, 1E7, count, false, 1, 2));
        Band band;
        FindBand(model, work, ProbeFor(model), points, DEFAULT_BAND_DROP_DB, false, band);
        ASSERT_TRUE(band.peak.found) << name;
        const long double threshold = band.peak.refined.level - DEFAULT_BAND_DROP_DB;
        for (const ResponsePoint& point : points) {
            if (point.frequency > 1E4 && point.frequency < 2E5) {
                EXPECT_GT(point.level, threshold) << name << " at " << point.frequency;
            }
        }
        // The closed form's first crossing above 10 kHz, by bisection.
        long double above = 10E3, below = FN;
        ASSERT_GT(level(above), threshold) << name;
        ASSERT_LT(level(below), threshold) << name;
        for (int i = 0; i < 200; ++i) {
            const long double middle = (above + below) / 2;
            (level(middle) > threshold ? above : below) = middle;
        }
        EXPECT_FALSE(band.lower.found) << name;
        ASSERT_TRUE(band.upper.found) << name;
        ExpectRelative(band.upper.frequency, above, 1E-9L, name + ": the notch's first crossing");
    }
}

// A point that could not be computed is no level: it is passed over as a
// peak and as a crossing, and the edge is found between the computed points
// either side of it.
TEST(FindBand, PassesOverPointsThatFailed) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(BAND_PASS, model);
    std::vector<ResponsePoint> points = SweptPoints(model, SweepParameters(100, 1E6, 91, false, 1, 2));
    Band clean;
    FindBand(model, work, ProbeFor(model), points, 3, false, clean);
    ASSERT_TRUE(clean.upper.found);
    // Fail the point just beyond the upper edge, and one with a sentinel
    // level far above the peak.
    const std::size_t beyond = static_cast<std::size_t>(clean.upper.nearestPoint) + 1;
    points[beyond] = {points[beyond].frequency, 0, LEVEL_ZERO, 0, 0, PointOutcome::Singular};
    points[0] = {points[0].frequency, AMPLITUDE_INFINITE, LEVEL_INFINITE, 0, 0, PointOutcome::InputZero};
    Band band;
    FindBand(model, work, ProbeFor(model), points, 3, false, band);
    EXPECT_EQ(band.peak.point, clean.peak.point);
    ASSERT_TRUE(band.lower.found && band.upper.found);
    EXPECT_EQ(band.lower.frequency, clean.lower.frequency);
    ExpectRelative(band.upper.frequency, clean.upper.frequency, 1E-9L, "across a failed point");
}

// The delay at one frequency against the closed form of the low-pass,
// RC / (1 + (w RC)^2), and against the matched line's 10 ns.
TEST(MeasureAt, DelayAgreesWithClosedForm) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(RC_LOWPASS_1K5_47N, model);
    for (double f : {1.0, 150.0, 2257.6, 4.4E4, 3.3E6}) {
        const MeasuredPoint measured = MeasureAt(model, work, ProbeFor(model), f);
        const ResponsePoint direct = ResponseAt(model, f, UsableNodes(model), 1, 2, work);
        EXPECT_EQ(measured.point.frequency, f);
        EXPECT_EQ(measured.point.level, direct.level);
        EXPECT_EQ(measured.point.phase, direct.phase);
        ASSERT_TRUE(measured.hasDelay);
        const long double w = 2 * PI * f;
        ExpectRelative(measured.point.groupDelay, RC / (1 + w * RC * w * RC), 1E-6L, std::to_string(f) + " Hz");
    }
    BuildModel(MATCHED_LINE, model);
    for (double f : {1E3, 2.6E7, 4.9E7, 1.1E9}) {
        const MeasuredPoint measured = MeasureAt(model, work, ProbeFor(model), f);
        ASSERT_TRUE(measured.hasDelay);
        ExpectRelative(measured.point.groupDelay, MATCHED_LINE_DELAY, 1E-6L, "line at " + std::to_string(f));
    }
}

// At the frequencies of a dense sweep the delay agrees with the sweep's own
// to 1E-4, phase wraps across +-180 included.
TEST(MeasureAt, DelayAgreesWithDenseSweep) {
    struct DenseCase {
        std::string name;
        const std::vector<Part>* parts;
        int16_t out;
        double start;
        double stop;
    };
    const std::vector<DenseCase> cases = {
        {"RC ladder", &RC_LADDER, 3, 1E3, 2E4},
        {"band-pass", &BAND_PASS, 2, 3E3, 8E3},
        {"lines and stubs", &LINES_AND_STUBS, 4, 1.0E8, 1.02E8},
    };
    NetworkModel model;
    ResponseWork work;
    for (const DenseCase& row : cases) {
        BuildModel(*row.parts, model);
        const Probe probe{UsableNodes(model), 1, row.out};
        const std::vector<ResponsePoint> points =
            SweptPoints(model, SweepParameters(row.start, row.stop, 541, false, 1, row.out));
        for (std::size_t i = 1; i + 1 < points.size(); i += 10) {
            const MeasuredPoint measured = MeasureAt(model, work, probe, points[i].frequency);
            ASSERT_TRUE(measured.hasDelay) << row.name;
            EXPECT_EQ(measured.point.level, points[i].level) << row.name;
            ExpectRelative(measured.point.groupDelay, points[i].groupDelay, 1E-4L,
                           row.name + " at " + std::to_string(points[i].frequency));
        }
    }
}

// Two separate parts: the output cofactor vanishes, a value (amplitude 0)
// without a phase, so without a delay.
TEST(MeasureAt, OutputThatCarriesNoSignal) {
    const std::vector<Part> separate = {
        {PartKind::Resistor, 1, 0, 0, 0, 1E3},
        {PartKind::Resistor, 2, 0, 0, 0, 1E3},
    };
    NetworkModel model;
    ResponseWork work;
    BuildModel(separate, model);
    const MeasuredPoint measured = MeasureAt(model, work, ProbeFor(model), 1E3);
    EXPECT_EQ(measured.point.outcome, PointOutcome::OutputZero);
    EXPECT_EQ(measured.point.level, LEVEL_ZERO);
    EXPECT_FALSE(measured.hasDelay);
}

}  // namespace

namespace {

// A kept point from a step: point k - 1 finished, point k current.
SweepStep StepOf(int16_t k, const ResponsePoint& finished, const ResponsePoint& current, int16_t n) {
    SweepStep step;
    step.k = k;
    step.current = current;
    step.hasFinished = k >= 2;
    step.finished = finished;
    step.finishedHasDelay = k >= 3 && k <= n;
    return step;
}

ResponsePoint Level(double f, double level) { return {f, 1, level, 0, 1E-6, PointOutcome::Computed}; }

// The points of a sweep as its steps finish them, with a delay only for the
// interior points whose neighbours were computed.
TEST(SweepPoints, KeepsTheFinishedPointsAndTheirDelays) {
    AnalysisParameters parameters = SweepParameters(10, 50, 5, true, 1, 2);
    SweepPoints kept;
    BeginSweepPoints(kept, parameters);
    std::vector<ResponsePoint> computed = {Level(10, -1), Level(20, -2), Level(30, -3),
                                           Level(40, -4), Level(50, -5), Level(60, -6)};
    computed[2].outcome = PointOutcome::Singular;  // point 3 failed
    for (int16_t k = 1; k <= 6; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        KeepSweepPoint(kept, StepOf(k, k >= 2 ? computed[i - 1] : ResponsePoint{}, computed[i], 5));
    }
    ASSERT_EQ(kept.count, 5);
    EXPECT_EQ(kept.pointCount, 5);
    EXPECT_TRUE(kept.linearAxis);
    const bool delays[] = {false, false, false, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kept.points[i].frequency, computed[i].frequency) << i;
        EXPECT_EQ(kept.hasDelay[i], delays[i]) << "point " << i + 1;
    }
    // Without the failure, points 2 to 4 have their delays.
    computed[2].outcome = PointOutcome::Computed;
    BeginSweepPoints(kept, parameters);
    for (int16_t k = 1; k <= 6; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        KeepSweepPoint(kept, StepOf(k, k >= 2 ? computed[i - 1] : ResponsePoint{}, computed[i], 5));
    }
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(kept.hasDelay[i], i >= 1 && i <= 3) << "point " << i + 1;
}

// The level between kept points: linear in the frequency on a linear
// sweep, in its logarithm on a logarithmic one, either way round; nothing
// outside the points or beside one that failed.
TEST(SweepPoints, LevelBetweenThePoints) {
    SweepPoints kept;
    const auto fill = [&kept](std::initializer_list<ResponsePoint> points, bool linear) {
        kept = SweepPoints{};
        kept.linearAxis = linear;
        for (const ResponsePoint& point : points) kept.points[static_cast<std::size_t>(kept.count++)] = point;
    };
    double level = 0;
    fill({Level(100, 0), Level(200, -10), Level(400, -30)}, true);
    ASSERT_TRUE(KeptLevelAt(kept, 150, level));
    EXPECT_DOUBLE_EQ(level, -5);
    ASSERT_TRUE(KeptLevelAt(kept, 300, level));
    EXPECT_DOUBLE_EQ(level, -20);
    ASSERT_TRUE(KeptLevelAt(kept, 400, level));
    EXPECT_DOUBLE_EQ(level, -30);
    EXPECT_FALSE(KeptLevelAt(kept, 99, level));
    EXPECT_FALSE(KeptLevelAt(kept, 401, level));

    fill({Level(1E4, -20), Level(1E2, 0)}, false);  // a falling logarithmic sweep
    ASSERT_TRUE(KeptLevelAt(kept, 1E3, level));
    EXPECT_NEAR(level, -10, 1E-12);

    fill({Level(100, 0), {200, 0, LEVEL_ZERO, 0, 0, PointOutcome::Singular}, Level(300, -10)}, true);
    EXPECT_FALSE(KeptLevelAt(kept, 150, level));
    EXPECT_FALSE(KeptLevelAt(kept, 200, level));
    EXPECT_FALSE(KeptLevelAt(kept, 250, level));
}

// The centre is the geometric mean of the edges, Q the centre over the
// width; without both edges there is neither.
TEST(BandCentre, GeometricMeanAndQ) {
    Band band;
    band.peak.found = true;
    band.lower = BandEdge{true, 9.987E3, 0};
    band.upper = BandEdge{true, 1.001E6, 0};
    double centre = 0, q = 0;
    ASSERT_TRUE(BandCentre(band, centre, q));
    EXPECT_DOUBLE_EQ(centre, std::sqrt(9.987E3 * 1.001E6));
    EXPECT_DOUBLE_EQ(q, centre / (1.001E6 - 9.987E3));
    band.lower.found = false;
    EXPECT_FALSE(BandCentre(band, centre, q));
}

// Nearest on the axis: by the logarithm of the frequency, or linearly.
TEST(NearestPoint, JudgedOnTheAxis) {
    std::vector<ResponsePoint> points(3);
    points[0].frequency = 100;
    points[1].frequency = 1000;
    points[2].frequency = 10000;
    EXPECT_EQ(NearestPoint(points, 400, false), 1) << "400 lies nearer 1000 on a logarithmic axis";
    EXPECT_EQ(NearestPoint(points, 400, true), 0) << "and nearer 100 on a linear one";
    EXPECT_EQ(NearestPoint(points, 1E6, false), 2);
    EXPECT_EQ(NearestPoint({}, 400, false), -1);
}

// Each step between neighbouring phases the shorter way round, whichever
// way the sweep and the difference run, points without a phase passed over.
TEST(PhaseChange, UnwrappedAlongTheSweep) {
    const auto at = [](double f, double phase, PointOutcome outcome = PointOutcome::Computed) {
        return ResponsePoint{f, 1, 0, phase, 0, outcome};
    };
    // Falling from -100 through -180 (+170 as the points read it) to -250
    // (+110).
    const std::vector<ResponsePoint> rising = {at(1, -100), at(2, -150), at(3, 170), at(4, 0, PointOutcome::Singular),
                                               at(5, 140),  at(6, 110)};
    EXPECT_NEAR(PhaseChange(rising, 1, -100, 6, 110), -150, 1E-12);
    EXPECT_NEAR(PhaseChange(rising, 6, 110, 1, -100), 150, 1E-12) << "the other way";
    EXPECT_NEAR(PhaseChange(rising, 1.5, -125, 5.5, 125), -110, 1E-12) << "from and to between the points";
    EXPECT_NEAR(PhaseChange(rising, 2, -150, 2, -150), 0, 1E-12);
    const std::vector<ResponsePoint> falling(rising.rbegin(), rising.rend());
    EXPECT_NEAR(PhaseChange(falling, 1, -100, 6, 110), -150, 1E-12) << "a falling sweep";
}

}  // namespace
