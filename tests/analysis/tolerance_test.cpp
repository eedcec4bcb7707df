// The draws of the tolerance analysis: the generator against its reference
// output, the distributions, the values each run draws, run 0 the nominal
// circuit bit for bit, and the statistics of a one-resistor divider
// against the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/tolerance.h"
#include "analysis/tolerance_runs.h"
#include "circuit/circuit_parser.h"

namespace {

// One parsed circuit with what a drawn run takes from it: the nominal model, the part table whose
// entries the draws number from 0, and the analysis parameters. It lives on the heap because the
// model alone holds three 33 x 33 tables.
struct Checked {
    CircuitText text;
    NetworkModel model;
    PartTable parts;
    AnalysisParameters parameters;
};

// Parses the lines as one circuit and applies the node defaults, so a test starts from the state
// an accepted check leaves. A fault is reported with EXPECT because gtest's ASSERT macros need a
// function returning void; the test then carries on with the faulty circuit.
std::unique_ptr<Checked> Check(const std::vector<std::string>& lines) {
    auto c = std::make_unique<Checked>();
    ClearCircuitText(c->text);
    // Circuit lines count from 1 and the vector from 0, so the last text lands on the line whose
    // number becomes lineCount.
    for (std::size_t i = 0; i < lines.size(); ++i) AssignText(c->text.lines[i + 1], lines[i]);
    c->text.lineCount = static_cast<int16_t>(lines.size());
    ClearNetworkModel(c->model);
    const CheckResult checked = ParseCircuit(c->text, c->model, c->parts);
    EXPECT_FALSE(CheckFailed(checked)) << TextView(checked.message);
    InitAnalysisParameters(c->parameters);
    // The parameters must be initialised before this call, since the defaults adjust whatever node
    // choice is already there.
    ApplyNodeDefaults(c->parameters, c->model.highestNode, c->model.groundIsZero);
    return c;
}

TEST(ToleranceDraws, TheGeneratorIsPcg32AsItsReferenceGivesIt) {
    // pcg32-demo's first numbers for the initial state 42 and the stream 54.
    RandomStream stream;
    BeginRandomStream(stream, 42, 54);
    for (const uint32_t expected : {0xa15c02b7U, 0x7b47f409U, 0xba1d3330U, 0x83d2f293U, 0xbfa4784bU, 0xcbed606eU}) {
        EXPECT_EQ(NextRandom32(stream), expected);
    }
}

TEST(ToleranceDraws, ThePortableLogarithmIsTheLibrarysWithinTwoUnitsInTheLastPlace) {
    // The arguments crowd around 1, where the logarithm passes through zero, and around the square
    // roots of 1/2 and 2; the outer ones reach 1e-300 and 1e300.
    for (const double x : {1e-300, 1e-20, 0.001, 0.25, 0.5, 0.70710678, 0.7071067811865476, 0.99999999, 1.0, 1.0000001,
                           1.41421356, 2.0, 3.0, 10.0, 1e10, 1e300}) {
        const double library = std::log(x);
        // 2.3E-16 is just above 2^-52, so the bound scales with the result: about 3.2E-16 at x =
        // 2. At x = 1 the logarithm is 0 and the tiny constant alone remains, which in effect
        // demands an exact zero.
        EXPECT_NEAR(PortableLog(x), library, 2 * std::fabs(library) * 2.3E-16 + 1E-300) << x;
    }
}

// Many draws of each distribution: their range, mean and deviation.
TEST(ToleranceDraws, UniformAndCutNormalNumbersHaveTheirDistributions) {
    RandomStream stream;
    BeginRandomStream(stream, 7, 3);
    constexpr int COUNT = 200000;
    // The extremes start at the opposite ends of the range, so the first draw replaces both.
    double sum = 0, squares = 0, low = 1, high = -1;
    for (int i = 0; i < COUNT; ++i) {
        const double u = NextUniform(stream);
        sum += u;
        squares += u * u;
        low = std::min(low, u);
        high = std::max(high, u);
    }
    EXPECT_GE(low, -1.0);
    EXPECT_LT(high, 1.0);
    // The stretch from -1 to -0.9999 is 1/20000 of the range, so about 10 of the 200000 draws
    // should fall there, and as many at the upper end.
    EXPECT_LT(low, -0.9999);
    EXPECT_GT(high, 0.9999);
    // The standard error of the mean is 0.577 / sqrt(200000), about 0.0013, so the bound allows
    // nearly four of them. The mean square of a uniform number on [-1, 1) is 1/3.
    EXPECT_NEAR(sum / COUNT, 0.0, 0.005);
    EXPECT_NEAR(squares / COUNT, 1.0 / 3, 0.003);
    // The sums and extremes are reused and must be reset, while the stream simply runs on from the
    // uniform draws.
    sum = squares = 0;
    low = 1;
    high = -1;
    for (int i = 0; i < COUNT; ++i) {
        const double z = NextCutNormal(stream);
        sum += z;
        squares += z * z;
        low = std::min(low, z);
        high = std::max(high, z);
    }
    // Unlike the uniform range, this one includes its upper end.
    EXPECT_GE(low, -1.0);
    EXPECT_LE(high, 1.0);
    EXPECT_NEAR(sum / COUNT, 0.0, 0.003);
    // A standard normal cut at +-3 has the deviation 0.98658; a third of it.
    EXPECT_NEAR(std::sqrt(squares / COUNT), 0.98658 / 3, 0.002);
}

TEST(ToleranceDraws, EachValueIsDrawnWithItsOwnToleranceOrTheOneForAll) {
    // The V1 and RO lines form one source, so they share part 3: values[3][0] is the gain of 10
    // and values[3][1] the output resistance of 50. Between them the lines cover a tolerance of
    // their own, none, and an explicit 0.
    const auto c = Check({"R1 1 2 1k 5", "R2 2 0 1k", "C1 2 0 1n 0", "V1 1 0 10 1", "RO 3 0 50 2"});
    ToleranceSettings settings;
    DrawnValues drawn;
    ASSERT_FALSE(DrawFailed(DrawRun(c->parts, settings, 3, drawn)));
    EXPECT_NE(drawn.values[0][0], 1000.0);
    // 5 % of 1000 permits 950 to 1050; the check before it rules out that the value was left
    // undrawn.
    EXPECT_LE(std::fabs(drawn.values[0][0] / 1000 - 1), 0.05);
    EXPECT_EQ(drawn.values[1][0], 1000.0);  // no tolerance
    EXPECT_EQ(drawn.values[2][0], 1E-9);    // 0 %: exact
    EXPECT_LE(std::fabs(drawn.values[3][0] / 10 - 1), 0.01);
    EXPECT_LE(std::fabs(drawn.values[3][1] / 50 - 1), 0.02);
    // The tolerance for all is in percent, like those on the circuit lines, and reaches just the
    // parts that state none.
    settings.hasToleranceAll = true;
    settings.toleranceAll = 20;
    DrawnValues all;
    DrawRun(c->parts, settings, 3, all);
    EXPECT_NE(all.values[1][0], 1000.0);              // now 20 %
    EXPECT_EQ(all.values[2][0], 1E-9);                // still exact
    EXPECT_EQ(all.values[0][0], drawn.values[0][0]);  // its own 5 %, the first draw of the run either way
}

// Run 17 is drawn twice with run 18 in between, so a generator state carried from one call to the
// next would show up as a difference between a and b.
TEST(ToleranceDraws, ARunsValuesDependOnItsNumberAndTheSeedAlone) {
    const auto c = Check({"R1 1 2 1k 5", "C1 2 0 1n 5", "L1 2 0 1m 5"});
    ToleranceSettings settings;
    DrawnValues a, b, other, reseeded;
    DrawRun(c->parts, settings, 17, a);
    DrawRun(c->parts, settings, 18, other);
    DrawRun(c->parts, settings, 17, b);
    settings.seed = 2;
    DrawRun(c->parts, settings, 17, reseeded);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(a.values[p][0], b.values[p][0]);
        EXPECT_NE(a.values[p][0], other.values[p][0]);
        EXPECT_NE(a.values[p][0], reseeded.values[p][0]);
    }
}

TEST(ToleranceDraws, RunZeroIsTheCheckedModelBitForBit) {
    // The circuit holds resistors, a capacitor, an inductor, both kinds of controlled source, a
    // line and both kinds of stub, nearly all with tolerances, so run 0 must ignore the tolerances
    // in each of these stamps.
    const auto c = Check({"R1 1 2 1k 5", "C1 2 0 1.5n 5", "L1 2 3 1.3m 5", "V1 2 0 -3.3 5", "RO 3 4 47 5",
                          "I1 3 0 4m 5", "R 4 0 75 5", "T1 4 0 1.2 5", "T1 5 0 60 5", "O1 5 0 0.3 5", "O1 0 0 75",
                          "S1 3 0 0.7 1", "S1 0 0 50 1", "R9 5 0 100"});
    DrawnValues drawn;
    ASSERT_FALSE(DrawFailed(DrawRun(c->parts, ToleranceSettings{}, 0, drawn)));
    const auto model = std::make_unique<NetworkModel>();
    StampDrawnModel(c->parts, drawn, c->model, *model);
    // Comparing bytes is stricter than comparing values: it tells -0.0 from 0.0, and it catches
    // sums whose terms were added in another order and rounded differently.
    EXPECT_EQ(std::memcmp(&model->conductance, &c->model.conductance, sizeof(NodeMatrix)), 0);
    EXPECT_EQ(std::memcmp(&model->capacitance, &c->model.capacitance, sizeof(NodeMatrix)), 0);
    EXPECT_EQ(std::memcmp(&model->inverseInductance, &c->model.inverseInductance, sizeof(NodeMatrix)), 0);
    // The loop below indexes both tables up to this count, so a mismatch has to end the test here.
    ASSERT_EQ(model->lineRecordCount, c->model.lineRecordCount);
    for (int16_t k = 1; k <= model->lineRecordCount; ++k) {
        EXPECT_EQ(model->lineRecords[k].delay, c->model.lineRecords[k].delay);
        EXPECT_EQ(model->lineRecords[k].impedance, c->model.lineRecords[k].impedance);
        EXPECT_EQ(model->lineRecords[k].kind, c->model.lineRecords[k].kind);
    }
    EXPECT_EQ(model->nodeUsed, c->model.nodeUsed);
    EXPECT_EQ(model->highestNode, c->model.highestNode);
    EXPECT_EQ(model->groundIsZero, c->model.groundIsZero);
}

TEST(ToleranceDraws, AValueDrawnOutOfRangeFailsItsRun) {
    // 1E18 is the largest value the check accepts, so the nominal circuit passes while a draw
    // upwards leaves the range.
    const auto c = Check({"R1 1 2 1E18 5", "R2 2 0 1k"});
    DrawnValues drawn;
    int failed = 0;
    // Run 0 is left out because it draws nothing. About half of the 40 runs should go up and fail,
    // so the limits of 5 and 35 leave a wide margin around 20.
    for (int32_t run = 1; run <= 40; ++run) {
        const DrawFault fault = DrawRun(c->parts, ToleranceSettings{}, run, drawn);
        if (!DrawFailed(fault)) continue;
        ++failed;
        EXPECT_EQ(fault.part, 0);
        EXPECT_GT(fault.value, 1E18);
    }
    EXPECT_GT(failed, 5);
    EXPECT_LT(failed, 35);
}

// E[20 log10 (R2 / (R1 (1 + d) + R2))] over d, by Simpson's rule on the
// density of d: uniform on [-t, t], or normal with t as three deviations
// cut at +-t.
double ExpectedLevel(double r1, double r2, double t, bool normal) {
    // Simpson's rule needs an even number of steps.
    constexpr int STEPS = 20000;
    // Neither density is normalised, because the result is divided by the summed weights. At d = t
    // the normal one has fallen to exp(-4.5), about 0.011.
    const auto density = [&](double d) { return normal ? std::exp(-0.5 * std::pow(3 * d / t, 2)) : 1.0; };
    const auto level = [&](double d) { return 20 * std::log10(r2 / (r1 * (1 + d) + r2)); };
    double weighted = 0, weights = 0;
    for (int i = 0; i <= STEPS; ++i) {
        const double d = -t + 2 * t * i / STEPS;
        // The weights run 1, 4, 2, 4, ..., 2, 4, 1; the usual factor of a third of the step
        // cancels in the quotient.
        const double w = (i == 0 || i == STEPS) ? 1 : (i % 2 == 1 ? 4 : 2);
        weighted += w * density(d) * level(d);
        weights += w * density(d);
    }
    return weighted / weights;
}

class DividerStatistics : public testing::TestWithParam<ToleranceDistribution> {};

// Feeds 4000 drawn runs into the statistics and compares one sweep point with the integral above.
// R2 has no tolerance, so the level depends on a single drawn number per run, as the integral
// assumes.
TEST_P(DividerStatistics, MeanAndRangeOfTheLevelAreTheClosedForms) {
    constexpr double R1 = 3000, R2 = 1000, T = 0.2;  // 20 %
    const auto c = Check({"R1 1 2 3k 20", "R2 2 0 1k"});
    c->parameters.pointCount = 3;
    SweepPoints nominal;
    BeginSweepPoints(nominal, c->parameters);
    for (int i = 0; i < 3; ++i) {
        // The nominal sweep is written by hand: without reactive parts the level is the same at
        // the three points, 20 log10(1/4), about -12.04 dB.
        nominal.points[static_cast<std::size_t>(i)] = ResponsePoint{};
        nominal.points[static_cast<std::size_t>(i)].level = 20 * std::log10(R2 / (R1 + R2));
    }
    nominal.count = 3;
    ToleranceSettings settings;
    settings.distribution = GetParam();
    const ToleranceCircuit circuit{c->parts, c->model, c->parameters, 2};
    const auto work = std::make_unique<ToleranceWork>();
    const auto run = std::make_unique<ToleranceRun>();
    const auto statistics = std::make_unique<ToleranceStatistics>();
    BeginToleranceStatistics(*statistics, nominal);
    constexpr int RUNS = 4000;
    // Counting starts at 1, since run 0 would add the nominal circuit to the sample.
    for (int32_t r = 1; r <= RUNS; ++r) {
        ComputeToleranceRun(circuit, settings, nominal, r, *work, *run);
        ASSERT_EQ(run->fault, RunFault::None);
        AddToleranceRun(*statistics, nominal, *run);
    }
    // The middle point stands for the sweep; a resistive divider has the same level at each
    // frequency.
    const PointStatistics& s = statistics->points[1];
    ASSERT_EQ(s.levels, RUNS);
    double mean = 0, deviation = 0;
    ASSERT_TRUE(LevelMean(s, mean));
    ASSERT_TRUE(LevelDeviation(s, deviation));
    const bool normal = GetParam() == ToleranceDistribution::Normal;
    // The bound is four standard errors of the mean, taken from the sample's own deviation.
    EXPECT_NEAR(mean, ExpectedLevel(R1, R2, T, normal), 4 * deviation / std::sqrt(RUNS));
    // The range lies within the levels of the extreme values, and reaches
    // close to them (a uniform draw nearly to the ends, a cut normal one
    // less far).
    const double highest = 20 * std::log10(R2 / (R1 * (1 - T) + R2));
    // A larger R1 lowers the level: 3600 ohms give about -13.26 dB and 2400 ohms about -10.63 dB,
    // a span of some 2.63 dB. The 1E-12 below allows for rounding alone.
    const double lowest = 20 * std::log10(R2 / (R1 * (1 + T) + R2));
    EXPECT_LE(s.levelMax, highest + 1E-12);
    EXPECT_GE(s.levelMin, lowest - 1E-12);
    // As a share of that span, this asks a uniform sample to come within about 0.026 dB of both
    // ends and a cut normal one within 0.26 dB.
    const double reach = normal ? 0.1 : 0.01;
    EXPECT_GT(s.levelMax, highest - reach * (highest - lowest));
    EXPECT_LT(s.levelMin, lowest + reach * (highest - lowest));
}

// Runs the divider test once per distribution.
INSTANTIATE_TEST_SUITE_P(Distributions, DividerStatistics,
                         testing::Values(ToleranceDistribution::Uniform, ToleranceDistribution::Normal));

}  // namespace
