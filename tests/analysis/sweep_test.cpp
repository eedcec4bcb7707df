#include "analysis/sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/engine_circuits.h"

namespace {

using namespace engine_test;

const double PI = std::acos(-1.0);

// A circuit with an inductor, a line and a stub, so that a point at 0 Hz
// meets every guard.
const std::vector<Part> GUARDED_CIRCUIT = {
    {PartKind::Resistor, 1, 2, 0, 0, 50},   {PartKind::Inductor, 2, 3, 0, 0, 1.2E-6},
    {PartKind::Line, 3, 0, 4, 0, 2E-9, 50}, {PartKind::ShortedStub, 4, 0, 0, 0, 0.4E-9, 90},
    {PartKind::Resistor, 4, 0, 0, 0, 50},
};

struct SweepCase {
    std::string name;
    double start;
    double stop;
    int16_t count;
    bool linear;
};

// Point k lies at start + (k - 1) step or start * ratio^(k - 1), up to the
// rounding the accumulation gathers; N + 1 points are computed and points
// 1..N come out one step late, with a delay for points 2..N - 1 only.
TEST(Sweep, PointsFrequenciesAndLag) {
    const std::vector<SweepCase> cases = {
        {"log, 91 points, 1 Hz to 1 GHz", 1, 1E9, 91, false},
        {"linear, 3 points", 100, 300, 3, true},
        {"log, 3 points", 10, 1000, 3, false},
        {"log, start equal to stop", 5E3, 5E3, 7, false},
        {"linear, start equal to stop", 5E3, 5E3, 7, true},
        {"log, falling", 1E6, 1E3, 31, false},
        {"linear, falling onto 0 Hz", 1000, 100, 10, true},
        {"log, 541 points", 1E-3, 1E12, 541, false},
    };
    NetworkModel model;
    ResponseWork work;
    BuildModel(GUARDED_CIRCUIT, model);
    for (const SweepCase& row : cases) {
        const std::vector<SweepStep> steps =
            RunSweep(model, SweepParameters(row.start, row.stop, row.count, row.linear, 1, 4), work);
        const int n = row.count;
        ASSERT_EQ(steps.size(), static_cast<size_t>(n + 1)) << row.name;
        const long double stepSize = (static_cast<long double>(row.stop) - row.start) / (n - 1);
        const long double ratio = std::pow(static_cast<long double>(row.stop) / row.start, 1.0L / (n - 1));
        for (int k = 1; k <= n + 1; ++k) {
            const SweepStep& step = steps[k - 1];
            const std::string where = row.name + ", point " + std::to_string(k);
            const long double expected =
                row.linear ? row.start + (k - 1) * stepSize : row.start * std::pow(ratio, k - 1);
            EXPECT_EQ(step.k, k) << where;
            EXPECT_NEAR(step.current.frequency, static_cast<double>(expected), 1E-12 * row.start + 1E-12 * expected)
                << where;
            EXPECT_TRUE(std::isfinite(step.current.level) && std::isfinite(step.current.phase)) << where;
            EXPECT_EQ(step.hasFinished, k >= 2) << where;
            // Neighbours at one frequency give no delay.
            EXPECT_EQ(step.finishedHasDelay, k >= 3 && k <= n && row.start != row.stop) << where;
            if (k >= 2) {
                const ResponsePoint& before = steps[k - 2].current;
                EXPECT_EQ(step.finished.frequency, before.frequency) << where;
                EXPECT_EQ(step.finished.level, before.level) << where;
                EXPECT_EQ(step.finished.phase, before.phase) << where;
                EXPECT_GE(step.finished.groupDelay, 0) << where;
                if (row.start == row.stop) {
                    EXPECT_EQ(step.finished.groupDelay, 0) << where;
                }
            }
        }
    }
}

TEST(Sweep, NinetyOnePointsReachOneGigahertz) {
    NetworkModel model;
    ResponseWork work;
    BuildModel(RC_LOWPASS_1K5_47N, model);
    Sweep sweep;
    SweepBegin(sweep, SweepParameters(1, 1E9, 91, false, 1, 2), 2);
    EXPECT_DOUBLE_EQ(sweep.ratio, std::pow(10.0, 0.1));
    const std::vector<SweepStep> steps = RunSweep(model, SweepParameters(1, 1E9, 91, false, 1, 2), work);
    ASSERT_EQ(steps.size(), 92u);
    EXPECT_NEAR(steps[90].current.frequency, 1E9, 1E-5);
    EXPECT_NEAR(steps[91].current.frequency, 1.2589254117941673E9, 1E-4);
    EXPECT_EQ(steps[0].current.frequency, 1.0);
}

struct DelayCase {
    std::string name;
    const std::vector<Part>* parts;
    AnalysisParameters parameters;
    std::function<double(double)> delay;  // seconds at f
    double tolerance;                     // relative
};

// Delays of whole sweeps against closed forms: the matched line delays by
// exactly its length at every frequency, across many phase wraps, in either
// direction; the RC low-pass has RC / (1 + (wRC)^2).
TEST(Sweep, GroupDelayAgainstClosedForms) {
    const double rc = 1.5E3 * 47E-9;
    const auto lineDelay = [](double) { return MATCHED_LINE_DELAY; };
    const auto lowPassDelay = [rc](double f) {
        const double x = 2 * PI * f * rc;
        return rc / (1 + x * x);
    };
    const std::vector<DelayCase> cases = {
        {"matched line, rising linear", &MATCHED_LINE, SweepParameters(1.3E6, 480E6, 120, true, 1, 2), lineDelay, 1E-9},
        {"matched line, falling log", &MATCHED_LINE, SweepParameters(480E6, 1.3E6, 400, false, 1, 2), lineDelay, 1E-9},
        {"RC low-pass, falling linear", &RC_LOWPASS_1K5_47N, SweepParameters(2300, 2200, 51, true, 1, 2), lowPassDelay,
         1E-5},
        {"RC low-pass, rising log", &RC_LOWPASS_1K5_47N, SweepParameters(100, 1E5, 541, false, 1, 2), lowPassDelay,
         1E-4},
    };
    NetworkModel model;
    ResponseWork work;
    for (const DelayCase& row : cases) {
        BuildModel(*row.parts, model);
        const std::vector<SweepStep> steps = RunSweep(model, row.parameters, work);
        int delays = 0;
        for (const SweepStep& step : steps) {
            if (!step.finishedHasDelay) {
                continue;
            }
            ++delays;
            const double f = step.finished.frequency;
            const double expected = row.delay(f);
            EXPECT_NEAR(step.finished.groupDelay, expected, row.tolerance * expected)
                << row.name << " at " << f << " Hz";
        }
        EXPECT_EQ(delays, row.parameters.pointCount - 2) << row.name;
    }
}

// A workspace carries nothing from one sweep to the next: one workspace
// taken through circuits with and without lines, of more nodes and of fewer,
// gives every point the bits that a fresh workspace gives it.
TEST(Sweep, WorkspaceLeavesNothingToTheNextCircuit) {
    const std::vector<std::pair<std::string, const std::vector<Part>*>> circuits = {
        {"lines and stubs", &LINES_AND_STUBS}, {"RC ladder", &RC_LADDER},       {"guarded circuit", &GUARDED_CIRCUIT},
        {"LC filter", &LC_FILTER_GROUND_LAST}, {"matched line", &MATCHED_LINE}, {"inverting stage", &INVERTING_STAGE},
    };
    NetworkModel model;
    auto shared = std::make_unique<ResponseWork>();
    for (const auto& [name, parts] : circuits) {
        BuildModel(*parts, model);
        const AnalysisParameters parameters = SweepParameters(10, 2E9, 61, false, 1, UsableNodes(model));
        auto fresh = std::make_unique<ResponseWork>();
        const std::vector<SweepStep> expected = RunSweep(model, parameters, *fresh);
        const std::vector<SweepStep> steps = RunSweep(model, parameters, *shared);
        ASSERT_EQ(steps.size(), expected.size());
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_TRUE(SamePoint(steps[k].current, expected[k].current)) << name << ", point " << k + 1;
        }
    }
}

}  // namespace
