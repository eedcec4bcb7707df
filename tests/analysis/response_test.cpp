#include "analysis/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine_circuits.h"

namespace {

using namespace engine_test;

const double PI = std::acos(-1.0);

long double WrappedDifference(long double a, long double b) {
    long double d = std::fmod(a - b, 360.0L);
    if (d > 180) {
        d -= 360;
    }
    if (d < -180) {
        d += 360;
    }
    return d;
}

struct NamedCircuit {
    std::string name;
    const std::vector<Part>* parts;
    std::vector<double> frequencies;
};

// The cofactor route against a direct solution of the nodal equations, for
// every ordered pair of usable nodes (odd and even node sums alike).
// One point against the direct solution of the circuit's equations.
void ExpectAgreesWithReference(const NamedCircuit& circuit, const NetworkModel& model, ResponseWork& work, double f,
                               int16_t n, int16_t in, int16_t out) {
    const Complex h = ReferenceTransfer(*circuit.parts, model, f, in, out);
    const ResponsePoint p = ResponseAt(model, f, n, in, out, work);
    const std::string where =
        circuit.name + " at " + std::to_string(f) + " Hz, " + std::to_string(in) + " -> " + std::to_string(out);
    const long double amplitude = std::abs(h);
    EXPECT_EQ(p.frequency, f) << where;
    if (amplitude < 1E-15L) {
        // Node out carries no signal from in (a control input seen from the
        // stage's output): the reference leaves rounding residue where the
        // cofactor is exactly 0.
        EXPECT_EQ(p.amplitude, 0) << where;
        EXPECT_EQ(p.level, LEVEL_ZERO) << where;
        return;
    }
    EXPECT_NEAR(p.amplitude, static_cast<double>(amplitude), 1E-9 * amplitude) << where;
    EXPECT_NEAR(p.level, static_cast<double>(20 * std::log10(amplitude)), 1E-8) << where;
    EXPECT_NEAR(static_cast<double>(WrappedDifference(p.phase, PhaseDegrees(h))), 0.0, 1E-7) << where;
    EXPECT_GT(p.phase, -180.005) << where;
    EXPECT_LT(p.phase, 180.005) << where;
}

TEST(ResponseAt, AgreesWithDirectSolution) {
    const std::vector<NamedCircuit> circuits = {
        {"RC ladder", &RC_LADDER, {3.3, 1234.5, 2.2E4, 7.7E5}},
        {"LC filter, ground last", &LC_FILTER_GROUND_LAST, {1E5, 9.1E6, 4.4E7, 3.2E8}},
        {"inverting stage", &INVERTING_STAGE, {10.5, 2.2E3, 6.6E5, 1.9E8}},
        {"lines and stubs", &LINES_AND_STUBS, {2.5E5, 3.7E7, 1.234E8, 6.1E8, 1.7E9}},
    };
    NetworkModel model;
    ResponseWork work;
    for (const NamedCircuit& circuit : circuits) {
        BuildModel(*circuit.parts, model);
        const int16_t n = UsableNodes(model);
        for (double f : circuit.frequencies) {
            for (int16_t in = 1; in <= n; ++in) {
                for (int16_t out = 1; out <= n; ++out) ExpectAgreesWithReference(circuit, model, work, f, n, in, out);
            }
        }
    }
}

struct PointCase {
    std::string name;
    std::vector<Part> parts;
    double f = 0;
    int16_t inputNode = 1;  // unless named, from node 1 to node 2
    int16_t outputNode = 2;
    double amplitude = 0;
    double level = 0;
    double phase = 0;
    PointOutcome outcome = PointOutcome::Computed;
};

// Closed forms and the sentinel points.  The last four are degenerate on
// purpose: a vanishing input cofactor, a failed determinant (the input
// cofactor's minor has a zero first column, which must not read as a
// vanishing input), and quotients beyond the range of a double either way.
TEST(ResponseAt, ClosedFormsAndSentinels) {
    const double cornerOfLowPass = 1 / (2 * PI * 1.5E3 * 47E-9);
    const std::vector<PointCase> cases = {
        {.name = "resistive divider",
         .parts = {{PartKind::Resistor, 1, 2, 0, 0, 1E3}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}},
         .f = 1234.5,
         .amplitude = 0.5,
         .level = -6.0205999132796239,
         .phase = 0,
         .outcome = PointOutcome::Computed},
        {.name = "RC low-pass at its corner",
         .parts = RC_LOWPASS_1K5_47N,
         .f = cornerOfLowPass,
         .amplitude = std::sqrt(0.5),
         .level = -3.0102999566398119,
         .phase = -45,
         .outcome = PointOutcome::Computed},
        {.name = "output equal to input",
         .parts = RC_LADDER,
         .f = 5.5E3,
         .inputNode = 2,
         .outputNode = 2,
         .amplitude = 1,
         .level = 0,
         .phase = 0,
         .outcome = PointOutcome::Computed},
        {.name = "two separate parts",
         .parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3}, {PartKind::Resistor, 2, 0, 0, 0, 1E3}},
         .f = 50,
         .amplitude = 0,
         .level = LEVEL_ZERO,
         .phase = 0,
         .outcome = PointOutcome::OutputZero},
        {.name = "vanishing input cofactor",
         .parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3}, {PartKind::Transconductance, 1, 0, 2, 0, 0.02}},
         .f = 50,
         .amplitude = AMPLITUDE_INFINITE,
         .level = LEVEL_INFINITE,
         .phase = 0,
         .outcome = PointOutcome::InputZero},
        {.name = "failed determinant",
         .parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3},
                   {PartKind::Transconductance, 1, 0, 2, 0, 0.02},
                   {PartKind::Resistor, 3, 0, 0, 0, 470}},
         .f = 50,
         .amplitude = 0,
         .level = LEVEL_ZERO,
         .phase = 0,
         .outcome = PointOutcome::Singular},
        {.name = "quotient below the range",
         .parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3},
                   {PartKind::Transconductance, 1, 0, 2, 0, 1E-200},
                   {PartKind::Resistor, 2, 0, 0, 0, 1E-200}},
         .f = 50,
         .amplitude = 0,
         .level = LEVEL_ZERO,
         .phase = 0,
         .outcome = PointOutcome::BelowRange},
        {.name = "quotient beyond the range",
         .parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3},
                   {PartKind::Transconductance, 1, 0, 2, 0, 1E200},
                   {PartKind::Resistor, 2, 0, 0, 0, 1E200}},
         .f = 50,
         .amplitude = AMPLITUDE_INFINITE,
         .level = LEVEL_INFINITE,
         .phase = 0,
         .outcome = PointOutcome::AboveRange},
    };
    NetworkModel model;
    ResponseWork work;
    for (const PointCase& row : cases) {
        BuildModel(row.parts, model);
        const ResponsePoint p = ResponseAt(model, row.f, UsableNodes(model), row.inputNode, row.outputNode, work);
        EXPECT_NEAR(p.amplitude, row.amplitude, 1E-14 * row.amplitude) << row.name;
        EXPECT_NEAR(p.level, row.level, 1E-12) << row.name;
        EXPECT_NEAR(p.phase, row.phase, 1E-12) << row.name;
        EXPECT_EQ(p.groupDelay, 0) << row.name;
        EXPECT_EQ(p.outcome, row.outcome) << row.name;
        EXPECT_EQ(PointFailed(p), row.outcome != PointOutcome::Computed && row.outcome != PointOutcome::OutputZero)
            << row.name;
    }
}

// 24 stages of a transconductance of 1E12 S into a 1 kOhm load in parallel
// with a tank of 15.915 mH and 15.915 nF (resonant at 10 kHz), the input node
// 1 kOhm to ground.  Each stage gains 1E15 at resonance and more than 8E12
// away from it, so the transfer lies beyond the range of a double at every
// frequency, while the input cofactor, the product of the 24 loads'
// admittances, is at least 1E-72.  Its elimination, though, pivots on the
// transconductances and leaves a last pivot near 1E-348, which a double
// cannot hold.
std::vector<Part> HighGainStages() {
    constexpr int16_t STAGES = 24;
    std::vector<Part> parts = {{PartKind::Resistor, 1, 0, 0, 0, 1E3}};
    for (int16_t i = 1; i <= STAGES; ++i) {
        const auto load = static_cast<int16_t>(i + 1);
        parts.push_back({PartKind::Transconductance, i, 0, load, 0, 1E12});
        parts.push_back({PartKind::Resistor, load, 0, 0, 0, 1E3});
        parts.push_back({PartKind::Inductor, load, 0, 0, 0, 15.915E-3});
        parts.push_back({PartKind::Capacitor, load, 0, 0, 0, 15.915E-9});
    }
    return parts;
}

// A degenerate point names its true cause: a minor that came out 0 only
// because its elimination left the range of a double is no shorted input,
// and a transfer minor that is singular over an input minor with a value is
// a transfer of exactly 0, not a failure.
TEST(ResponseAt, DegeneratePointsNameTheirTrueCause) {
    const struct {
        std::string name;
        std::vector<Part> parts;
        double f;
        int16_t outputNode;
        double amplitude;
        PointOutcome outcome;
    } cases[] = {
        {"high gain, below resonance", HighGainStages(), 80, 25, AMPLITUDE_INFINITE, PointOutcome::AboveRange},
        {"high gain, at resonance", HighGainStages(), 10E3, 25, AMPLITUDE_INFINITE, PointOutcome::AboveRange},
        {"high gain, above resonance", HighGainStages(), 1E6, 25, AMPLITUDE_INFINITE, PointOutcome::AboveRange},
        {"output in a part of its own with a path to ground",
         {{PartKind::Resistor, 1, 0, 0, 0, 1E3},
          {PartKind::Resistor, 2, 0, 0, 0, 2.2E3},
          {PartKind::Resistor, 2, 3, 0, 0, 4.7E3}},
         50,
         3,
         0,
         PointOutcome::OutputZero},
    };
    NetworkModel model;
    ResponseWork work;
    for (const auto& c : cases) {
        BuildModel(c.parts, model);
        const ResponsePoint p = ResponseAt(model, c.f, UsableNodes(model), 1, c.outputNode, work);
        EXPECT_EQ(p.outcome, c.outcome) << c.name;
        EXPECT_EQ(p.amplitude, c.amplitude) << c.name;
    }
}

// Ladders of 32 nodes: a series element between consecutive nodes and a
// shunt element from every node to ground.  Their determinants lie far
// outside the range of a double (31 pivots of 1E-11 S, or of 1E10 S), their
// transfer does not.
struct Ladder {
    std::string name;
    PartKind series;
    double seriesValue;
    PartKind shunt;
    double shuntValue;
};

constexpr int16_t LADDER_NODES = 32;

std::vector<Part> LadderParts(const Ladder& ladder) {
    std::vector<Part> parts;
    for (int16_t k = 1; k < LADDER_NODES; ++k) {
        parts.push_back({ladder.series, k, static_cast<int16_t>(k + 1), 0, 0, ladder.seriesValue});
    }
    for (int16_t k = 1; k <= LADDER_NODES; ++k) {
        parts.push_back({ladder.shunt, k, 0, 0, 0, ladder.shuntValue});
    }
    return parts;
}

Complex ElementAdmittance(PartKind kind, double value, long double omega) {
    switch (kind) {
        case PartKind::Resistor: return 1.0L / value;
        case PartKind::Capacitor: return Complex(0, omega * value);
        default: return Complex(0, -1.0L / (omega * value));
    }
}

// The transfer of the ladder by its continued fraction, independent of any
// determinant: Y(k) is the admittance node k sees towards the far end, and
// V(k + 1) / V(k) = ys / (ys + Y(k + 1)).  Summed as logarithms, so that a
// transfer below the range of a double still has a level.
struct LadderTransfer {
    long double level = 0;  // dB
    long double phase = 0;  // degrees
};

LadderTransfer LadderReference(const Ladder& ladder, double f) {
    const long double omega = 2 * std::numbers::pi_v<long double> * f;
    const Complex ys = ElementAdmittance(ladder.series, ladder.seriesValue, omega);
    const Complex yp = ElementAdmittance(ladder.shunt, ladder.shuntValue, omega);
    Complex towardsEnd = yp;  // node 32
    LadderTransfer t;
    for (int16_t k = LADDER_NODES - 1; k >= 1; --k) {
        const Complex step = ys / (ys + towardsEnd);
        t.level += 20 * std::log10(std::abs(step));
        t.phase += PhaseDegrees(step);
        towardsEnd = yp + 1.0L / (1.0L / ys + 1.0L / towardsEnd);
    }
    t.phase = WrappedDifference(t.phase, 0);
    return t;
}

TEST(ResponseAt, LaddersWhoseDeterminantsLeaveTheRangeOfADouble) {
    const std::vector<Ladder> ladders = {
        {"1 pF ladder", PartKind::Capacitor, 1E-12, PartKind::Capacitor, 1E-12},
        {"100 Gohm ladder", PartKind::Resistor, 100E9, PartKind::Resistor, 100E9},
        {"100 pohm ladder", PartKind::Resistor, 100E-12, PartKind::Resistor, 100E-12},
        {"1E18 F in series, 1E-18 H to ground", PartKind::Capacitor, 1E18, PartKind::Inductor, 1E-18},
        {"1E-18 H in series, 1E18 F to ground", PartKind::Inductor, 1E-18, PartKind::Capacitor, 1E18},
    };
    NetworkModel model;
    ResponseWork work;
    for (const Ladder& ladder : ladders) {
        BuildModel(LadderParts(ladder), model);
        for (const double f : {1E-3, 1.0, 1E3, 1E9}) {
            const std::string where = ladder.name + " at " + std::to_string(f) + " Hz";
            const LadderTransfer reference = LadderReference(ladder, f);
            const ResponsePoint p = ResponseAt(model, f, LADDER_NODES, 1, LADDER_NODES, work);
            const long double amplitude = std::pow(10.0L, reference.level / 20);
            if (amplitude < std::numeric_limits<double>::min()) {
                // -12150 dB: beyond what a double holds, the one failure left.
                EXPECT_EQ(p.outcome, PointOutcome::BelowRange) << where;
                EXPECT_EQ(p.level, LEVEL_ZERO) << where;
                continue;
            }
            EXPECT_EQ(p.outcome, PointOutcome::Computed) << where;
            EXPECT_NEAR(p.amplitude / static_cast<double>(amplitude), 1.0, 1E-9) << where;
            EXPECT_NEAR(p.level, static_cast<double>(reference.level), 1E-8) << where;
            EXPECT_NEAR(static_cast<double>(WrappedDifference(p.phase, reference.phase)), 0.0, 1E-7) << where;
        }
    }
    // The figures that read -999.99 dB before.
    BuildModel(LadderParts(ladders[0]), model);
    EXPECT_NEAR(ResponseAt(model, 1E-3, LADDER_NODES, 1, LADDER_NODES, work).level, -256.33472667161, 1E-9);
    BuildModel(LadderParts(ladders[3]), model);
    EXPECT_NEAR(ResponseAt(model, 1, LADDER_NODES, 1, LADDER_NODES, work).level, 10.385767, 1E-6);
}

struct DelayCase {
    std::string name;
    double f1;
    double phase1;
    double phase2;
    double f3;
    double phase3;
    double expected;
};

TEST(GroupDelay, CentralDifferenceAndItsGuards) {
    const std::vector<DelayCase> cases = {
        {"falling phase, rising sweep", 100, -10.5, -20, 300, -31.5, 21.0 / (360 * 200)},
        {"jump across +-180", 1000, -170, -179, 1200, 170, 20.0 / (360 * 200)},
        {"jump in the first interval", 1000, -175, 178, 1100, 171, 14.0 / (360 * 100)},
        {"rising phase", 100, 10, 20, 300, 30, 0},
        {"equal frequencies", 500, 10, 20, 500, 30, 0},
        {"falling sweep", 300, -31.5, -20, 100, -10.5, 21.0 / (360 * 200)},
        {"falling sweep across +-180", 1200, 170, -179, 1000, -170, 20.0 / (360 * 200)},
        {"fall beyond 359", 100, 179.6, 0.1, 200, -179.6, 0},
        {"fall of exactly 359", 100, 179.5, 0.5, 200, -179.5, 359.0 / (360 * 100)},
    };
    for (const DelayCase& row : cases) {
        const double d = GroupDelay(row.f1, row.phase1, row.phase2, row.f3, row.phase3);
        EXPECT_NEAR(d, row.expected, 1E-15 * row.expected) << row.name;
        EXPECT_GE(d, 0) << row.name;
    }
}

}  // namespace
