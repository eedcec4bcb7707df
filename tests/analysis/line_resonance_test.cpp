// A through line at and about theta = k pi, where its admittance form grows
// without bound, against the closed form of the transfer: a source
// resistance, the line, and a load of R || C.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "analysis/admittance.h"
#include "analysis/engine_circuits.h"
#include "analysis/measure.h"
#include "analysis/response.h"
#include "analysis/sweep.h"

namespace {

using namespace engine_test;

// 75 ohm from the source into a 75 ohm line of 4 ns into 150 ohm || 5 pF:
// theta is a whole number of half turns at every multiple of 125 MHz.
constexpr double SOURCE = 75;
constexpr double Z0 = 75;
constexpr double DELAY = 4E-9;
constexpr double LOAD = 150;
constexpr double LOAD_C = 5E-12;
constexpr double HALF_WAVE = 1 / (2 * DELAY);  // Hz

const std::vector<Part> LINE_CIRCUIT = {
    {PartKind::Resistor, 1, 2, 0, 0, SOURCE},
    {PartKind::Line, 2, 0, 3, 0, DELAY, Z0},
    {PartKind::Resistor, 3, 0, 0, 0, LOAD},
    {PartKind::Capacitor, 3, 0, 0, 0, LOAD_C},
};

// V(3) / V(1) at the angle the engine forms, theta = (2 pi f) * delay.
Complex ClosedForm(double f) {
    const double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
    const long double theta = static_cast<long double>(omega) * DELAY;
    const Complex j(0, 1);
    const long double z0 = Z0;
    const Complex load = 1.0L / (1.0L / LOAD + j * (static_cast<long double>(omega) * LOAD_C));
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    const Complex in = z0 * (load * c + j * (z0 * s)) / (z0 * c + j * load * s);
    return in / (in + static_cast<long double>(SOURCE)) / (c + j * (z0 / load) * s);
}

struct Workspace {
    NetworkModel model;
    ResponseWork work;
};

std::unique_ptr<Workspace> LineModel() {
    auto w = std::make_unique<Workspace>();
    BuildModel(LINE_CIRCUIT, w->model);
    return w;
}

// Whole half waves (k = 1, 2, 7) exactly and a little off, the switch-over
// to the chain form (|sin(theta)| = CHAIN_FORM_BELOW) from both sides, and
// an electrically short line down to 1 mHz (k = 0).
TEST(LineNearHalfWaves, TransferAgreesWithClosedForm) {
    std::vector<double> frequencies;
    for (const int k : {1, 2, 7}) {
        for (const double offset : {0.0, 1E-12, -1E-12, 1E-6, -1E-6, 1E-3, -1E-3}) {
            frequencies.push_back(k * HALF_WAVE * (1 + offset));
        }
        const double edge = static_cast<double>(CHAIN_FORM_BELOW) / (k * 3.141592653589793);
        for (const double side : {1 - 1E-6, 1 + 1E-6}) {
            frequencies.push_back(k * HALF_WAVE * (1 + edge * side));
            frequencies.push_back(k * HALF_WAVE * (1 - edge * side));
        }
    }
    const double shortEdge = static_cast<double>(CHAIN_FORM_BELOW) / (TWO_PI * DELAY);
    for (const double f : {1E-3, 1.0, 1E3, shortEdge * (1 - 1E-6), shortEdge * (1 + 1E-6), 1E6}) {
        frequencies.push_back(f);
    }
    const auto w = LineModel();
    for (const double f : frequencies) {
        const ResponsePoint point = ResponseAt(w->model, f, 3, 1, 3, w->work);
        const Complex h = ClosedForm(f);
        ASSERT_EQ(point.outcome, PointOutcome::Computed) << f;
        EXPECT_NEAR(point.amplitude / static_cast<double>(std::abs(h)), 1.0, 1E-12) << f << " Hz";
        EXPECT_NEAR(static_cast<double>(std::remainder(point.phase - PhaseDegrees(h), 360.0L)), 0.0, 1E-9)
            << f << " Hz";
    }
}

// A dense sweep across the first half wave: the level and the phase are
// the closed form's, and every point's delay (from its neighbours, as the
// listing gives it, and from the engine at f (1 +- 1E-5), as --at gives it)
// is the closed form's delay formed the same way, so it runs through the
// resonance as smoothly as the closed form does.
TEST(LineNearHalfWaves, DenseSweepThroughTheResonanceIsSmooth) {
    const auto w = LineModel();
    const AnalysisParameters parameters = SweepParameters(HALF_WAVE * 0.999, HALF_WAVE * 1.001, 541, true, 1, 3);
    const std::vector<SweepStep> steps = RunSweep(w->model, parameters, w->work);
    const Probe probe{3, 1, 3};
    int delays = 0;
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
        const SweepStep& step = steps[i];
        ASSERT_TRUE(step.hasFinished);
        const ResponsePoint& point = step.finished;
        const Complex h = ClosedForm(point.frequency);
        EXPECT_NEAR(point.level, static_cast<double>(20 * std::log10(std::abs(h))), 1E-11) << point.frequency;
        EXPECT_NEAR(static_cast<double>(std::remainder(point.phase - PhaseDegrees(h), 360.0L)), 0.0, 1E-9)
            << point.frequency;
        if (!step.finishedHasDelay) continue;
        const double before = steps[i - 1].finished.frequency;
        const double after = step.current.frequency;
        const double expected = GroupDelay(before, static_cast<double>(PhaseDegrees(ClosedForm(before))),
                                           static_cast<double>(PhaseDegrees(h)), after,
                                           static_cast<double>(PhaseDegrees(ClosedForm(after))));
        EXPECT_NEAR(point.groupDelay / expected, 1.0, 1E-6) << point.frequency;
        const double f = point.frequency;
        const MeasuredPoint measured = MeasureAt(w->model, w->work, probe, f);
        const double below = static_cast<double>(f * (1.0L - DELAY_PROBE_SPACING));
        const double above = static_cast<double>(f * (1.0L + DELAY_PROBE_SPACING));
        const double expectedAt = GroupDelay(below, static_cast<double>(PhaseDegrees(ClosedForm(below))),
                                             static_cast<double>(PhaseDegrees(h)), above,
                                             static_cast<double>(PhaseDegrees(ClosedForm(above))));
        ASSERT_TRUE(measured.hasDelay) << f;
        EXPECT_NEAR(measured.point.groupDelay / expectedAt, 1.0, 1E-6) << f;
        ++delays;
    }
    EXPECT_EQ(delays, 539);
}

}  // namespace
