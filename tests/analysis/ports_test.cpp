// The port view against closed forms and against a direct solution of the
// nodal equations: the input impedance of circuits whose impedance is known
// (an RC, a quarter-wave transformer, open and shorted stubs, a single-stub
// match), the reflection's measures, the S-parameters of a ladder and of a
// stage with a controlled source, and the quantities a sweep can be of.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/admittance.h"
#include "analysis/engine_circuits.h"
#include "analysis/measure.h"
#include "analysis/ports.h"
#include "analysis/quantity.h"
#include "analysis/response.h"
#include "analysis/sweep.h"

namespace {

using namespace engine_test;

constexpr long double PI_L = 3.141592653589793238462643383279503L;

struct Workspace {
    NetworkModel model;
    ResponseWork work;
};

std::unique_ptr<Workspace> ModelOf(const std::vector<Part>& parts) {
    auto w = std::make_unique<Workspace>();
    BuildModel(parts, w->model);
    return w;
}

Complex AsComplex(const PortComplex& value) { return {value.re, value.im}; }

// The angle the engine forms at f for a delay: (2 pi f) rounded to a double,
// times the delay in extended precision.
long double Theta(double f, double delay) {
    return static_cast<long double>(static_cast<double>(static_cast<long double>(TWO_PI) * f)) * delay;
}

// |a - b| against |b|, or against 1 where b is smaller.
double RelativeError(Complex a, Complex b) {
    return static_cast<double>(std::abs(a - b) / std::max(std::abs(b), 1.0L));
}

InputPort PortOf(Workspace& w, double f, int16_t node = 1, double z0 = 50) {
    return InputPortAt(w.model, f, UsableNodes(w.model), node, z0, w.work);
}

// ---- The input impedance ---------------------------------------------------

TEST(InputImpedance, RcIsRPlusOneOverJOmegaC) {
    constexpr double R = 1E3, C = 159E-9;
    const auto w = ModelOf({{PartKind::Resistor, 1, 2, 0, 0, R}, {PartKind::Capacitor, 2, 0, 0, 0, C}});
    for (const double f : {1E-3, 1.0, 1E3, 1.0009E3, 1E6, 1E12}) {
        const InputPort port = PortOf(*w, f);
        ASSERT_EQ(port.outcome, PortOutcome::Computed) << f;
        const long double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
        const Complex expected = Complex(R, 0) + 1.0L / (Complex(0, 1) * omega * static_cast<long double>(C));
        EXPECT_LT(RelativeError(AsComplex(port.impedance), expected), 1E-14) << f;
        const Complex gamma = (expected - 50.0L) / (expected + 50.0L);
        EXPECT_LT(RelativeError(AsComplex(port.reflection), gamma), 1E-14) << f;
    }
}

// A line of Zt = sqrt(50 * 100) into 100 ohm: Z0^2 / ZL = 50 ohm at the
// quarter wave, Zt (ZL + j Zt tan) / (Zt + j ZL tan) everywhere.
TEST(InputImpedance, QuarterWaveTransformerGivesZ0SquaredOverTheLoad) {
    const long double zt = std::sqrt(50.0L * 100.0L);
    constexpr double DELAY = 2.5E-9;  // a quarter wave at 100 MHz
    const auto w =
        ModelOf({{PartKind::Line, 1, 0, 2, 0, DELAY, static_cast<double>(zt)}, {PartKind::Resistor, 2, 0, 0, 0, 100}});
    const InputPort atQuarter = PortOf(*w, 100E6);
    ASSERT_EQ(atQuarter.outcome, PortOutcome::Computed);
    EXPECT_NEAR(atQuarter.impedance.re, 50, 1E-12);
    EXPECT_NEAR(atQuarter.impedance.im, 0, 1E-12);
    EXPECT_LT(MeasureReflection(atQuarter.reflection).magnitude, 1E-14);
    for (const double f : {1E6, 50E6, 99.99E6, 150E6, 200E6, 200E6 * (1 + 1E-9), 317E6}) {
        const InputPort port = PortOf(*w, f);
        const long double t = std::tan(Theta(f, DELAY));
        const Complex j(0, 1);
        const Complex expected = zt * (100.0L + j * (zt * t)) / (zt + j * (100.0L * t));
        ASSERT_EQ(port.outcome, PortOutcome::Computed) << f;
        EXPECT_LT(RelativeError(AsComplex(port.impedance), expected), 1E-12) << f;
    }
}

// A stub alone at node 1 (node 2 is a separate resistor): -j Z0 cot theta
// open, j Z0 tan theta shorted; through the quarter wave the open stub goes
// to a short and the shorted one to an open, whose reflection reads 1 and
// whose standing-wave ratio is infinite rather than a huge number.
TEST(InputImpedance, StubsAreMinusJZ0CotAndJZ0Tan) {
    constexpr double ZS = 60, DELAY = 1.3E-9;
    const auto open = ModelOf({{PartKind::OpenStub, 1, 0, 0, 0, DELAY, ZS}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}});
    const auto shorted =
        ModelOf({{PartKind::ShortedStub, 1, 0, 0, 0, DELAY, ZS}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}});
    for (const double f : {1E3, 10E6, 100E6, 150E6, 250E6, 400E6}) {
        const long double theta = Theta(f, DELAY);
        const InputPort o = PortOf(*open, f);
        const InputPort s = PortOf(*shorted, f);
        ASSERT_EQ(o.outcome, PortOutcome::Computed) << f;
        ASSERT_EQ(s.outcome, PortOutcome::Computed) << f;
        EXPECT_EQ(o.impedance.re, 0) << f;
        EXPECT_EQ(s.impedance.re, 0) << f;
        EXPECT_NEAR(o.impedance.im / static_cast<double>(-ZS / std::tan(theta)), 1, 1E-13) << f;
        EXPECT_NEAR(s.impedance.im / static_cast<double>(ZS * std::tan(theta)), 1, 1E-13) << f;
        for (const InputPort* port : {&o, &s}) {
            const ReflectionMeasures m = MeasureReflection(port->reflection);
            EXPECT_EQ(m.magnitude, 1) << f;
            EXPECT_EQ(m.returnLoss, 0) << f;
            EXPECT_EQ(m.standingWave, StandingWave::Infinite) << f;
        }
    }
    const double quarter = 1 / (4 * DELAY);
    const InputPort o = PortOf(*open, quarter);
    const InputPort s = PortOf(*shorted, quarter);
    EXPECT_LT(std::abs(AsComplex(o.impedance)), 1E-12L);
    EXPECT_NEAR(MeasureReflection(o.reflection).angle, 180, 1E-9);
    EXPECT_GT(std::abs(AsComplex(s.impedance)), 1E15L);
    EXPECT_NEAR(MeasureReflection(s.reflection).angle, 0, 1E-9);
    EXPECT_EQ(MeasureReflection(s.reflection).standingWave, StandingWave::Infinite);
}

// 100 ohm matched to 50 ohm at 100 MHz: a 50 ohm line of tan(beta d) =
// sqrt(2) to the load, whose admittance there is (1 + j / sqrt(2)) / 50, and
// at its input a shorted 50 ohm stub of cot(beta l) = 1 / sqrt(2), which
// takes the susceptance away.
constexpr double MATCH_FREQUENCY = 100E6;
const double MATCH_DELAY = std::atan(std::sqrt(2.0)) / (2 * 3.141592653589793 * MATCH_FREQUENCY);
const double MATCH_LINE_DELAY = MATCH_DELAY;
const double MATCH_STUB_DELAY = MATCH_DELAY;
const std::vector<Part> SINGLE_STUB_MATCH = {
    {PartKind::ShortedStub, 1, 0, 0, 0, MATCH_STUB_DELAY, 50},
    {PartKind::Line, 1, 0, 2, 0, MATCH_LINE_DELAY, 50},
    {PartKind::Resistor, 2, 0, 0, 0, 100},
};

TEST(InputImpedance, SingleStubMatchReflectsNothingAtItsFrequency) {
    const auto w = ModelOf(SINGLE_STUB_MATCH);
    const InputPort port = PortOf(*w, MATCH_FREQUENCY);
    ASSERT_EQ(port.outcome, PortOutcome::Computed);
    const ReflectionMeasures m = MeasureReflection(port.reflection);
    EXPECT_LT(m.magnitude, 1E-6);
    EXPECT_GT(m.returnLoss, 120);
    EXPECT_NEAR(m.ratio, 1, 1E-6);
    EXPECT_NEAR(port.impedance.re, 50, 1E-6);
    // Off the design frequency the match goes.
    EXPECT_GT(MeasureReflection(PortOf(*w, 0.8 * MATCH_FREQUENCY).reflection).magnitude, 0.1);
    // Everywhere the reflection is the direct solution's.
    for (const double f : {1E6, 50E6, 99E6, 120E6, 300E6}) {
        const Complex zin = ReferenceVoltages(SINGLE_STUB_MATCH, w->model, f, 1)[1];
        const InputPort at = PortOf(*w, f);
        EXPECT_LT(RelativeError(AsComplex(at.reflection), (zin - 50.0L) / (zin + 50.0L)), 1E-12) << f;
    }
}

// A gyrator (two transconductances, each driven by the other's node) with
// its far port open shorts its input; a node that only controls a source
// draws no current.  Neither has a transfer; both have a reflection.
TEST(InputImpedance, ShortedAndOpenInputsHaveTheirReflection) {
    const auto gyrator = ModelOf({{PartKind::Resistor, 1, 0, 0, 0, 1E3},
                                  {PartKind::Transconductance, 1, 0, 2, 0, 0.01},
                                  {PartKind::Transconductance, 2, 0, 0, 1, 0.01}});
    const InputPort shorted = PortOf(*gyrator, 1E3);
    EXPECT_EQ(shorted.outcome, PortOutcome::Computed);
    EXPECT_EQ(shorted.impedance.re, 0);
    EXPECT_EQ(shorted.impedance.im, 0);
    EXPECT_EQ(shorted.reflection.re, -1);
    EXPECT_EQ(MeasureReflection(shorted.reflection).standingWave, StandingWave::Infinite);

    const auto controlOnly =
        ModelOf({{PartKind::Transconductance, 1, 0, 2, 0, 0.01}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}});
    const InputPort open = PortOf(*controlOnly, 1E3);
    EXPECT_EQ(open.outcome, PortOutcome::Open);
    EXPECT_EQ(open.reflection.re, 1);
    EXPECT_EQ(open.reflection.im, 0);

    const auto floating =
        ModelOf({{PartKind::Resistor, 1, 0, 0, 0, 1E3}, {PartKind::Transconductance, 1, 0, 2, 0, 0.02}});
    EXPECT_EQ(PortOf(*floating, 50).outcome, PortOutcome::Failed);
}

TEST(ReflectionMeasures, ReturnLossAndStandingWaveRatio) {
    const struct {
        PortComplex reflection;
        double magnitude;
        double returnLoss;
        StandingWave standingWave;
        double ratio;
        double angle;
    } cases[] = {
        {{0, 0}, 0, std::numeric_limits<double>::infinity(), StandingWave::Finite, 1, 0},
        {{0, -0.5}, 0.5, 6.0205999132796239, StandingWave::Finite, 3, -90},
        {{-0.1, 0}, 0.1, 20, StandingWave::Finite, 11.0 / 9.0, 180},
        {{1 - 1E-12, 0}, 1, 0, StandingWave::Infinite, 1, 0},
        {{0, 1 + 1E-12}, 1, 0, StandingWave::Infinite, 1, 90},
        {{1 - 1E-6, 0}, 1 - 1E-6, 8.6859e-6, StandingWave::Finite, 1999999, 0},
        {{-1.5, 0}, 1.5, -3.5218251811136247, StandingWave::None, 1, 180},
    };
    for (const auto& row : cases) {
        const ReflectionMeasures m = MeasureReflection(row.reflection);
        const std::string name = std::to_string(row.reflection.re) + "+j" + std::to_string(row.reflection.im);
        EXPECT_NEAR(m.magnitude, row.magnitude, 1E-15) << name;
        if (std::isinf(row.returnLoss)) {
            EXPECT_EQ(m.returnLoss, row.returnLoss) << name;
        } else {
            EXPECT_NEAR(m.returnLoss, row.returnLoss, 1E-4 * std::max(1E-6, std::fabs(row.returnLoss))) << name;
        }
        EXPECT_EQ(m.standingWave, row.standingWave) << name;
        if (row.standingWave == StandingWave::Finite) {
            EXPECT_NEAR(m.ratio / row.ratio, 1, 1E-9) << name;
        }
        EXPECT_NEAR(m.angle, row.angle, 1E-12) << name;
        EXPECT_EQ(m.hasAngle, row.magnitude != 0) << name;
    }
}

// ---- S-parameters ------------------------------------------------------------

// The S-parameters from the node voltages of the terminated network, driven
// at either port.
struct ReferenceScattering {
    Complex s11, s21, s12, s22;
};

ReferenceScattering ReferenceS(const std::vector<Part>& parts, const NetworkModel& model, double f, int16_t in,
                               int16_t out, long double z0) {
    const std::vector<Shunt> terminations = {{in, 1 / z0}, {out, 1 / z0}};
    const std::vector<Complex> forward = ReferenceVoltages(parts, model, f, in, terminations);
    const std::vector<Complex> reverse = ReferenceVoltages(parts, model, f, out, terminations);
    return {2.0L * forward[in] / z0 - 1.0L, 2.0L * forward[out] / z0, 2.0L * reverse[in] / z0,
            2.0L * reverse[out] / z0 - 1.0L};
}

void ExpectScattering(const std::vector<Part>& parts, int16_t in, int16_t out, double z0,
                      const std::vector<double>& frequencies) {
    const auto w = ModelOf(parts);
    for (const double f : frequencies) {
        const Scattering s = ScatteringAt(w->model, f, UsableNodes(w->model), in, out, z0, w->work);
        const ReferenceScattering r = ReferenceS(parts, w->model, f, in, out, z0);
        ASSERT_TRUE(s.computed) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s11), r.s11), 1E-12) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s21), r.s21), 1E-12) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s12), r.s12), 1E-12) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s22), r.s22), 1E-12) << f;
    }
}

// A series L and a shunt C against their chain matrix: S21 = 2 / (A + B / Z0
// + C Z0 + D), and so on.  At 1 kHz the inductor is a near short of 720 S
// between the ports, whose nodal equations cancel it out of terms 5E5
// times the result: the rounding of those terms limits the agreement to
// some 3E-12 there (the transfer's own cofactors meet the same).
TEST(Scattering, LcSectionAgreesWithItsChainMatrix) {
    constexpr double L = 220E-9, C = 47E-12, Z0 = 75;
    const auto w = ModelOf({{PartKind::Inductor, 1, 2, 0, 0, L}, {PartKind::Capacitor, 2, 0, 0, 0, C}});
    for (const double f : {1E3, 10E6, 100E6, 1E9}) {
        const long double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
        const Complex j(0, 1);
        const Complex a = 1.0L + j * omega * static_cast<long double>(L) * (j * omega * static_cast<long double>(C));
        const Complex b = j * omega * static_cast<long double>(L);
        const Complex c = j * omega * static_cast<long double>(C);
        const Complex d = 1;
        const long double z0 = Z0;
        const Complex sum = a + b / z0 + c * z0 + d;
        const Scattering s = ScatteringAt(w->model, f, 2, 1, 2, Z0, w->work);
        ASSERT_TRUE(s.computed);
        const double tolerance = f < 1E6 ? 1E-11 : 1E-13;
        EXPECT_LT(RelativeError(AsComplex(s.s11), (a + b / z0 - c * z0 - d) / sum), tolerance) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s21), 2.0L / sum), tolerance) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s12), 2.0L * (a * d - b * c) / sum), tolerance) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s22), (-a + b / z0 - c * z0 + d) / sum), tolerance) << f;
    }
}

TEST(Scattering, AgreesWithTheTerminatedNetworksSolution) {
    ExpectScattering(RC_LADDER, 1, 3, 50, {1.0, 1E3, 5.5E3, 1E6});
    ExpectScattering(LC_FILTER_GROUND_LAST, 1, 3, 50, {1E5, 1E7, 3E7, 1E8});
    ExpectScattering(LINES_AND_STUBS, 1, 4, 50, {1E6, 1.5E8, 3E8, 7E8});
    // Ports on nodes whose sum is odd and even, either way round.
    ExpectScattering(LINES_AND_STUBS, 2, 5, 75, {1E6, 3E8});
    ExpectScattering(LINES_AND_STUBS, 5, 3, 75, {1E6, 3E8});
}

// The stage passes forward only: S12 is exactly 0 while S21 is a gain, so
// no reciprocity is taken for granted.
TEST(Scattering, ControlledSourceMakesS12DifferFromS21) {
    ExpectScattering(INVERTING_STAGE, 1, 3, 50, {1E3, 1E6, 1E8});
    const auto w = ModelOf(INVERTING_STAGE);
    const Scattering s = ScatteringAt(w->model, 1E6, UsableNodes(w->model), 1, 3, 50, w->work);
    ASSERT_TRUE(s.computed);
    EXPECT_EQ(s.s12.re, 0);
    EXPECT_EQ(s.s12.im, 0);
    EXPECT_GT(std::abs(AsComplex(s.s21)), 1);
}

// The line at a whole number of half waves, where it is written in its
// chain form: the S-parameters run on through it, and a matched line is a
// pure delay, S21 = e^(-j w T) with nothing reflected.
TEST(Scattering, MatchedLineThroughItsHalfWaves) {
    const std::vector<Part> line = {{PartKind::Line, 1, 0, 2, 0, MATCHED_LINE_DELAY, 50}};
    const auto w = ModelOf(line);
    const double half = 1 / (2 * MATCHED_LINE_DELAY);
    for (const double f : {1E6, half * (1 - 1E-6), half, half * (1 + 1E-9), 7 * half, 123.4E6}) {
        const Scattering s = ScatteringAt(w->model, f, 2, 1, 2, 50, w->work);
        ASSERT_TRUE(s.computed) << f;
        const long double theta = Theta(f, MATCHED_LINE_DELAY);
        const Complex delay = std::polar(1.0L, -theta);
        EXPECT_LT(std::abs(AsComplex(s.s11)), 1E-14L) << f;
        EXPECT_LT(std::abs(AsComplex(s.s22)), 1E-14L) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s21), delay), 1E-13) << f;
        EXPECT_LT(RelativeError(AsComplex(s.s12), delay), 1E-13) << f;
    }
}

// ---- The quantities of a sweep -------------------------------------------------

TEST(PointQuantities, TransferIsResponseAtToTheBit) {
    const auto w = ModelOf(LINES_AND_STUBS);
    for (const double f : {1E6, 3E8, 7E8}) {
        const ResponsePoint expected = ResponseAt(w->model, f, UsableNodes(w->model), 1, 4, w->work);
        const ResponsePoint point = QuantityAt(w->model, f, UsableNodes(w->model), 1, 4, QuantityProbe{}, w->work);
        EXPECT_TRUE(SamePoint(point, expected)) << f;
    }
}

// V(out) for a unit current in: the transfer times the input impedance.
TEST(PointQuantities, TransimpedanceIsTheVoltageForAUnitCurrent) {
    const auto w = ModelOf(RC_LADDER);
    const QuantityProbe probe{PointQuantity::Transimpedance, 50};
    for (const double f : {1.0, 1E3, 1E5}) {
        for (const int16_t out : {int16_t{1}, int16_t{3}}) {
            const Complex v = ReferenceVoltages(RC_LADDER, w->model, f, 1)[static_cast<std::size_t>(out)];
            const ResponsePoint point = QuantityAt(w->model, f, 3, 1, out, probe, w->work);
            ASSERT_EQ(point.outcome, PointOutcome::Computed);
            EXPECT_NEAR(point.amplitude / static_cast<double>(std::abs(v)), 1, 1E-13) << f;
            EXPECT_NEAR(point.phase, static_cast<double>(PhaseDegrees(v)), 1E-10) << f;
        }
    }
    // A current into a node that draws none has no voltage.
    const auto controlOnly =
        ModelOf({{PartKind::Transconductance, 1, 0, 2, 0, 0.01}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}});
    EXPECT_EQ(QuantityAt(controlOnly->model, 1E3, 2, 1, 1, probe, controlOnly->work).outcome, PointOutcome::Singular);
}

TEST(PointQuantities, ReturnLossIsTheReflectionsLoss) {
    const auto w = ModelOf(SINGLE_STUB_MATCH);
    const QuantityProbe probe{PointQuantity::ReturnLoss, 50};
    for (const double f : {50E6, 100E6, 130E6}) {
        const ReflectionMeasures m = MeasureReflection(PortOf(*w, f).reflection);
        const ResponsePoint point = QuantityAt(w->model, f, 2, 1, 2, probe, w->work);
        EXPECT_EQ(point.outcome, PointOutcome::Computed);
        EXPECT_EQ(point.amplitude, m.magnitude);
        EXPECT_EQ(point.level, m.returnLoss);
        EXPECT_EQ(point.phase, m.angle);
    }
}

// ---- The lowest point and the band of a return loss ------------------------------

// R from the input to a series L C to ground through 2 ohm: the notch lies at
// 1 / (2 pi sqrt(L C)), between two sweep points.
TEST(FindLowest, RefinesTheNotchOnTheEngine) {
    constexpr double L = 10E-6, C = 2.2E-9;
    const std::vector<Part> notch = {{PartKind::Resistor, 1, 2, 0, 0, 1E3},
                                     {PartKind::Inductor, 2, 3, 0, 0, L},
                                     {PartKind::Capacitor, 3, 4, 0, 0, C},
                                     {PartKind::Resistor, 4, 0, 0, 0, 2}};
    const auto w = ModelOf(notch);
    const AnalysisParameters parameters = SweepParameters(1E4, 1E7, 31, false, 1, 2);
    std::vector<ResponsePoint> points;
    for (const SweepStep& step : RunSweep(w->model, parameters, w->work)) {
        if (step.hasFinished && step.k - 1 <= parameters.pointCount) points.push_back(step.finished);
    }
    Peak lowest;
    FindLowest(w->model, w->work, Probe{4, 1, 2}, points, false, lowest);
    ASSERT_TRUE(lowest.found);
    const double expected = static_cast<double>(1 / (2 * PI_L * std::sqrt(static_cast<long double>(L) * C)));
    EXPECT_NEAR(lowest.refined.frequency / expected, 1, 1E-6);
    EXPECT_NEAR(lowest.refined.level, 20 * std::log10(2.0 / 1002.0), 1E-9);
    EXPECT_LT(lowest.refined.level, points[static_cast<std::size_t>(lowest.point)].level);
    EXPECT_EQ(lowest.nearestPoint, lowest.point);
}

// The match's band of at least 10 dB of return loss: its edges lie where the
// return loss is 10 dB, on either side of the best match at 100 MHz.
TEST(FindBandAbove, MatchBandOfTheSingleStub) {
    const auto w = ModelOf(SINGLE_STUB_MATCH);
    AnalysisParameters parameters = SweepParameters(50E6, 150E6, 41, true, 1, 2);
    Sweep sweep;
    SweepBegin(sweep, parameters, 2);
    sweep.quantity = QuantityProbe{PointQuantity::ReturnLoss, 50};
    std::vector<ResponsePoint> points;
    SweepStep step;
    while (SweepNext(sweep, w->model, w->work, step)) {
        if (step.hasFinished && step.k - 1 <= parameters.pointCount) points.push_back(step.finished);
    }
    const Probe probe{2, 1, 2, sweep.quantity};
    Band band;
    FindBandAbove(w->model, w->work, probe, points, 10, true, band);
    ASSERT_TRUE(band.peak.found);
    EXPECT_NEAR(band.peak.refined.frequency / MATCH_FREQUENCY, 1, 1E-6);
    EXPECT_GT(band.peak.refined.level, 60);
    ASSERT_TRUE(band.lower.found);
    ASSERT_TRUE(band.upper.found);
    EXPECT_LT(band.lower.frequency, MATCH_FREQUENCY);
    EXPECT_GT(band.upper.frequency, MATCH_FREQUENCY);
    for (const double edge : {band.lower.frequency, band.upper.frequency}) {
        EXPECT_NEAR(MeasureReflection(PortOf(*w, edge).reflection).returnLoss, 10, 1E-6) << edge;
    }
    // A band no point reaches has no edges.
    Band none;
    FindBandAbove(w->model, w->work, probe, points, 400, true, none);
    EXPECT_TRUE(none.peak.found);
    EXPECT_FALSE(none.lower.found);
    EXPECT_FALSE(none.upper.found);
}

TEST(KeepSweepPorts, EveryKeptPointGetsItsPort) {
    const auto w = ModelOf(SINGLE_STUB_MATCH);
    const AnalysisParameters parameters = SweepParameters(50E6, 150E6, 11, true, 1, 2);
    const auto points = std::make_unique<SweepPoints>();
    BeginSweepPoints(*points, parameters);
    for (const SweepStep& step : RunSweep(w->model, parameters, w->work)) KeepSweepPoint(*points, step);
    ASSERT_EQ(points->count, 11);
    KeepSweepPorts(*points, w->model, w->work, Probe{2, 1, 2}, 50);
    ASSERT_TRUE(points->hasPorts);
    for (int16_t i = 0; i < points->count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const InputPort expected = PortOf(*w, points->points[k].frequency);
        EXPECT_EQ(points->ports[k].frequency, points->points[k].frequency);
        EXPECT_EQ(points->ports[k].reflection.re, expected.reflection.re);
        EXPECT_EQ(points->ports[k].reflection.im, expected.reflection.im);
    }
    BeginSweepPoints(*points, parameters);
    EXPECT_FALSE(points->hasPorts);
}

}  // namespace
