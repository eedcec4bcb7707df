// Lines at a whole number of half wavelengths against ngspice, whose line
// model has no pole there: a table of circuits (a through line alone, with
// stubs, two lines in cascade, a line with both shields off ground) at
// theta = k pi exactly and k pi (1 +- 1E-12, 1E-6, 1E-3), electrically
// short lines at low frequencies, and a dense sweep through a resonance.
// Each frequency is an ngspice run of its own ("ac lin 1 f f", one deck, its
// data appended), so the frequencies are exactly the engine's.
//
// The promise held here is the engine's: 1E-9 relative in amplitude and
// 1E-6 degrees in phase at every frequency, and a group delay that runs
// through the resonance as ngspice's phases say it does.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "analysis/sweep.h"
#include "spice/comparison.h"
#include "spice/engine_run.h"
#include "spice/ngspice_run.h"
#include "spice/spice_netlist.h"

namespace {

// The engine's promise, closer than the loose rule of comparison.h.
constexpr double LINE_AMPLITUDE_TOLERANCE = 1E-9;
constexpr double LINE_PHASE_TOLERANCE = 1E-6;  // degrees

// 1.2 m of effective length: 4 ns, a half wave at every multiple of 125 MHz.
constexpr double HALF_WAVE = 125E6;

struct LineCircuit {
    const char* name;
    std::vector<std::string> lines;
    int outputNode;
};

const std::vector<LineCircuit>& LineCircuits() {
    static const std::vector<LineCircuit> circuits = {
        {"through line alone", {"RS 1 2 75", "T1 2 0 1.2", "T1 3 0 75", "RL 3 0 150", "CL 3 0 5p"}, 3},
        {"line with stubs",
         {"RS 1 2 50", "T1 2 0 1.2", "T1 3 0 50", "O1 3 0 0.45", "O1 0 0 75", "S1 2 0 0.35", "S1 0 0 100", "RL 3 0 220",
          "CL 3 0 3.3p"},
         3},
        // The second line, 0.6 m, is a half wave at 250 MHz: at even
        // multiples of 125 MHz both are.
        {"lines in cascade",
         {"RS 1 2 50", "T1 2 0 1.2", "T1 3 0 75", "R2 3 0 330", "T2 3 0 0.6", "T2 4 0 50", "RL 4 0 100", "CL 4 0 2.2p"},
         4},
        {"line with shields off ground",
         {"RS 1 2 50", "T1 2 4 1.2", "T1 3 5 75", "R4 4 0 10", "R5 5 0 22", "L5 5 0 47n", "RL 3 5 150", "CL 3 0 4.7p"},
         3},
    };
    return circuits;
}

std::string Number(double value) {
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

// The deck of the program's writer with its one run and wrdata replaced by
// a run and an appended wrdata for each frequency.
bool NgspiceAt(const std::vector<std::string>& lines, int outputNode, const std::vector<double>& frequencies,
               std::vector<SpicePoint>& points, std::string& message) {
    SpiceSweep sweep;
    sweep.linear = true;
    sweep.pointCount = 1;
    sweep.start = frequencies.front();
    sweep.stop = frequencies.front();
    SpiceDeck deck;
    if (!ConvertCircuitToSpice(lines, 1, outputNode, sweep, NGSPICE_DATA_FILE, deck, message)) return false;
    std::string& text = deck.text;
    const std::string run = "run\nwrdata " + std::string(NGSPICE_DATA_FILE);
    const std::size_t at = text.find(run);
    if (at == std::string::npos) {
        message = "the deck has no run and wrdata:\n" + text;
        return false;
    }
    const std::size_t end = text.find('\n', at + 4);
    const std::string write = text.substr(at + 4, end - (at + 4));  // "wrdata transfer.txt v(a) v(b)"
    std::string runs = "set appendwrite\n";
    for (const double f : frequencies) runs += "ac lin 1 " + Number(f) + " " + Number(f) + "\n" + write + "\n";
    text.replace(at, end - at + 1, runs);
    std::string printed;
    if (!RunNgspiceDeck(text, points, printed, message)) return false;
    if (points.size() != frequencies.size()) {
        message = "ngspice gave " + std::to_string(points.size()) + " points of " + std::to_string(frequencies.size());
        return false;
    }
    return true;
}

void ExpectAgrees(const ResponsePoint& ours, const SpicePoint& theirs, const std::string& where) {
    const std::complex<double> h = theirs.output / theirs.input;
    ASSERT_EQ(ours.outcome, PointOutcome::Computed) << where;
    EXPECT_NEAR(ours.amplitude / std::abs(h), 1.0, LINE_AMPLITUDE_TOLERANCE) << where;
    EXPECT_NEAR(WrappedDifference(ours.phase, std::arg(h) * RADIANS_TO_DEGREES), 0.0, LINE_PHASE_TOLERANCE) << where;
}

TEST(LineResonanceCompare, WholeHalfWavesAndTheirNeighbourhood) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    std::vector<double> frequencies;
    for (const int k : {1, 2, 7}) {
        for (const double offset : {0.0, 1E-12, -1E-12, 1E-6, -1E-6, 1E-3, -1E-3}) {
            frequencies.push_back(k * HALF_WAVE * (1 + offset));
        }
    }
    // Electrically short: the same pole of the admittance form at k = 0.
    for (const double f : {1E-3, 1.0, 1E3}) frequencies.push_back(f);
    for (const LineCircuit& circuit : LineCircuits()) {
        SCOPED_TRACE(circuit.name);
        std::vector<SpicePoint> theirs;
        std::string message;
        ASSERT_TRUE(NgspiceAt(circuit.lines, circuit.outputNode, frequencies, theirs, message)) << message;
        const auto run = std::make_unique<EngineRun>();
        ASSERT_TRUE(CheckCircuit(circuit.lines, *run, message)) << message;
        const int16_t n = UsableNodeCount(run->model.highestNode, run->model.groundIsZero);
        const auto work = std::make_unique<ResponseWork>();
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            const ResponsePoint ours =
                ResponseAt(run->model, frequencies[i], n, 1, static_cast<int16_t>(circuit.outputNode), *work);
            ExpectAgrees(ours, theirs[i], Number(frequencies[i]) + " Hz");
        }
    }
}

// A sweep of 541 points across 250 MHz, where both lines of the cascade are
// half waves: level and phase are ngspice's at every point, and so is the
// delay each point's neighbours give (formed from ngspice's phases the same
// way), to 1E-6 of it.
TEST(LineResonanceCompare, DenseSweepThroughAResonance) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    const LineCircuit& circuit = LineCircuits()[2];
    const auto run = std::make_unique<EngineRun>();
    std::string message;
    ASSERT_TRUE(CheckCircuit(circuit.lines, *run, message)) << message;
    AnalysisParameters& parameters = run->parameters;
    parameters.inputNode = 1;
    parameters.outputNode = static_cast<int16_t>(circuit.outputNode);
    parameters.linearAxis = true;
    parameters.startFrequency = 2 * HALF_WAVE * 0.9995;
    parameters.stopFrequency = 2 * HALF_WAVE * 1.0005;
    parameters.pointCount = 541;
    Sweep sweep;
    SweepBegin(sweep, parameters, UsableNodeCount(run->model.highestNode, run->model.groundIsZero));
    const auto work = std::make_unique<ResponseWork>();
    SweepStep step;
    std::vector<SweepStep> steps;
    std::vector<double> frequencies;
    while (SweepNext(sweep, run->model, *work, step)) {
        if (!step.hasFinished) continue;
        steps.push_back(step);
        frequencies.push_back(step.finished.frequency);
    }
    ASSERT_EQ(steps.size(), 541U);
    std::vector<SpicePoint> theirs;
    ASSERT_TRUE(NgspiceAt(circuit.lines, circuit.outputNode, frequencies, theirs, message)) << message;
    const auto phase = [&theirs](std::size_t i) {
        return std::arg(theirs[i].output / theirs[i].input) * RADIANS_TO_DEGREES;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ResponsePoint& ours = steps[i].finished;
        const std::string where = Number(ours.frequency) + " Hz";
        ExpectAgrees(ours, theirs[i], where);
        if (!steps[i].finishedHasDelay) continue;
        const double expected =
            GroupDelay(frequencies[i - 1], phase(i - 1), phase(i), frequencies[i + 1], phase(i + 1));
        ASSERT_GT(expected, 0) << where;
        EXPECT_NEAR(ours.groupDelay / expected, 1.0, 1E-6) << where;
    }
}

}  // namespace
