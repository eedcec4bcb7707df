// The port view against ngspice: the input impedance against V(input) under
// ngspice's 1 A AC current drive, and the S-parameters against its .sp
// analysis with a port of Z0 at the input and one at the output, on the
// example circuits, the lines at their half waves and the generated
// circuits with lines, stubs and controlled sources.  The engine is asked
// at ngspice's own frequencies, so that nothing but the two computations
// differs.
//
// The rule is the engine's promise: every value within PORT_TOLERANCE of
// ngspice's, relative to its magnitude, and its angle within
// PORT_ANGLE_TOLERANCE degrees.  Only where a value is too small for its
// angle to mean anything (a reflection or transmission of less than
// PORT_FLOOR) is it held to PORT_TOLERANCE of that floor instead: there
// both sides compute the difference of terms of size 1, and its rounding is
// all that is left of the value.  A deck in which the writer breaks a loop
// of inductors for ngspice's operating point (spice_writer.h) is changed by
// about 1E-8 and held to the loose rule of comparison.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ports.h"
#include "spice/circuit_generator.h"
#include "spice/comparison.h"
#include "spice/engine_run.h"
#include "spice/ngspice_run.h"
#include "spice/spice_netlist.h"

namespace {

constexpr double PORT_TOLERANCE = 1E-9;
constexpr double PORT_ANGLE_TOLERANCE = 1E-6;  // degrees
constexpr double PORT_FLOOR = 1E-6;
constexpr int GENERATED_CIRCUIT_COUNT = 40;
constexpr uint64_t FIRST_SEED = 1001;

struct Agreement {
    int compared = 0;
    double worstMagnitude = 0;
    double worstAngle = 0;
    std::vector<std::string> faults;
};

struct Rule {
    double magnitude = PORT_TOLERANCE;
    double angle = PORT_ANGLE_TOLERANCE;
    double floor = PORT_FLOOR;
};

// Strict unless the deck was altered for ngspice's operating point.
Rule RuleFor(const SpiceDeck& deck) {
    if (deck.loopBreakCount == 0) return Rule{};
    return Rule{AMPLITUDE_TOLERANCE, PHASE_TOLERANCE, PORT_FLOOR};
}

void Compare(const std::string& what, double f, std::complex<double> ours, std::complex<double> theirs,
             const Rule& rule, Agreement& agreement) {
    ++agreement.compared;
    const double size = std::abs(theirs);
    const double magnitudeError = std::abs(std::abs(ours) - size) / std::max(size, rule.floor);
    const bool hasAngle = size >= rule.floor;
    const double angleError =
        hasAngle
            ? std::abs(WrappedDifference(std::arg(ours) * RADIANS_TO_DEGREES, std::arg(theirs) * RADIANS_TO_DEGREES))
            : 0;
    const double apart = std::abs(ours - theirs) / std::max(size, rule.floor);
    agreement.worstMagnitude = std::max(agreement.worstMagnitude, magnitudeError);
    agreement.worstAngle = std::max(agreement.worstAngle, angleError);
    if (magnitudeError > rule.magnitude || angleError > rule.angle || (!hasAngle && apart > rule.magnitude)) {
        agreement.faults.push_back(what + " at " + Describe(f) + " Hz: ours " + Describe(ours.real()) + "+j" +
                                   Describe(ours.imag()) + ", ngspice " + Describe(theirs.real()) + "+j" +
                                   Describe(theirs.imag()));
    }
}

std::string Summary(const Agreement& agreement) {
    std::string text = std::to_string(agreement.compared) + " values compared, worst magnitude " +
                       Describe(agreement.worstMagnitude) + ", worst angle " + Describe(agreement.worstAngle) + " deg";
    for (std::size_t i = 0; i < std::min<std::size_t>(agreement.faults.size(), 8); ++i) {
        text += "\n  " + agreement.faults[i];
    }
    return text;
}

std::complex<double> AsComplex(const PortComplex& value) { return {value.re, value.im}; }

// Zin and, for two different nodes, the S-parameters of the circuit over the
// sweep, against ngspice.
void ComparePorts(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                  double z0) {
    const auto run = std::make_unique<EngineRun>();
    std::string message;
    ASSERT_TRUE(CheckCircuit(lines, *run, message)) << message;
    const int16_t n = UsableNodeCount(run->model.highestNode, run->model.groundIsZero);
    const auto work = std::make_unique<ResponseWork>();
    const auto in = static_cast<int16_t>(inputNode);
    const auto out = static_cast<int16_t>(outputNode);

    SpiceDeck drive;
    ASSERT_TRUE(ConvertCircuitToSpice(lines, inputNode, outputNode, sweep, NGSPICE_DATA_FILE, drive, message));
    std::vector<SpicePoint> voltages;
    ASSERT_TRUE(RunNgspice(lines, inputNode, outputNode, sweep, voltages, message)) << message;
    Agreement impedance;
    for (const SpicePoint& point : voltages) {
        const InputPort port = InputPortAt(run->model, point.frequency, n, in, z0, *work);
        ASSERT_EQ(port.outcome, PortOutcome::Computed) << point.frequency;
        Compare("Zin", point.frequency, AsComplex(port.impedance), point.input, RuleFor(drive), impedance);
        const std::complex<double> gamma = (point.input - z0) / (point.input + z0);
        Compare("reflection", point.frequency, AsComplex(port.reflection), gamma, RuleFor(drive), impedance);
    }
    EXPECT_TRUE(impedance.faults.empty()) << Summary(impedance);
    if (inputNode == outputNode) return;

    SpiceDeck ports;
    ASSERT_TRUE(
        ConvertCircuitToScattering(lines, inputNode, outputNode, sweep, z0, NGSPICE_SCATTERING_FILE, ports, message));
    std::vector<SpiceScatteringPoint> theirs;
    ASSERT_TRUE(RunNgspiceScattering(lines, inputNode, outputNode, sweep, z0, theirs, message)) << message;
    Agreement scattering;
    for (const SpiceScatteringPoint& point : theirs) {
        const Scattering s = ScatteringAt(run->model, point.frequency, n, in, out, z0, *work);
        ASSERT_TRUE(s.computed) << point.frequency;
        const Rule rule = RuleFor(ports);
        Compare("S11", point.frequency, AsComplex(s.s11), point.s11, rule, scattering);
        Compare("S21", point.frequency, AsComplex(s.s21), point.s21, rule, scattering);
        Compare("S12", point.frequency, AsComplex(s.s12), point.s12, rule, scattering);
        Compare("S22", point.frequency, AsComplex(s.s22), point.s22, rule, scattering);
    }
    EXPECT_TRUE(scattering.faults.empty()) << Summary(scattering);
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

SpiceSweep LogSweep(double start, double stop, int perDecade) {
    SpiceSweep sweep;
    sweep.start = start;
    sweep.stop = stop;
    sweep.pointsPerDecade = perDecade;
    return sweep;
}

SpiceSweep LinearSweep(double start, double stop, int count) {
    SpiceSweep sweep;
    sweep.linear = true;
    sweep.start = start;
    sweep.stop = stop;
    sweep.pointCount = count;
    return sweep;
}

TEST(PortsCompare, ExamplesAgreeWithNgspice) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    const struct {
        const char* file;
        int output;
        SpiceSweep sweep;
    } examples[] = {
        {"RCLOWP.CKT", 2, LinearSweep(10, 10E3, 201)},
        {"LCLADDER.CKT", 4, LogSweep(1E4, 1E8, 20)},
        {"AMPSTAGE.CKT", 6, LogSweep(1, 1E9, 10)},
        {"QWSTUB.CKT", 3, LinearSweep(1E6, 400E6, 400)},
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file);
        const std::vector<std::string> lines = ReadLines(SourceDirectory() / "examples" / example.file);
        ComparePorts(lines, 1, example.output, example.sweep, 50);
        ComparePorts(lines, 1, example.output, example.sweep, 75);
    }
}

// The line of QWSTUB-like circuits at its half waves, where the engine
// writes it in its chain form, and a single-stub match.
TEST(PortsCompare, LinesAndStubsThroughTheirResonances) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    const std::vector<std::string> through = {"T1 1 0 1.2", "T1 2 0 75", "RL 2 0 150", "CL 2 0 5p"};
    ComparePorts(through, 1, 2, LinearSweep(120E6, 130E6, 201), 50);
    ComparePorts(through, 1, 2, LinearSweep(1E6, 1E9, 1000), 75);
    // 100 ohm to 50 ohm at 100 MHz: tan(beta d) = sqrt(2) is 0.45612 m,
    // the shorted stub's cot(beta l) = 1 / sqrt(2) the same length.
    const std::vector<std::string> match = {"S1 1 0 0.45612", "S1 0 0 50", "T1 1 0 0.45612", "T1 2 0 50", "RL 2 0 100"};
    ComparePorts(match, 1, 2, LinearSweep(50E6, 150E6, 201), 50);
}

TEST(PortsCompare, GeneratedCircuitsAgreeWithNgspice) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    for (int i = 0; i < GENERATED_CIRCUIT_COUNT; ++i) {
        const uint64_t seed = FIRST_SEED + static_cast<uint64_t>(i);
        GeneratedCircuit circuit;
        GenerateCircuit(seed, circuit);
        std::string listing = "seed " + std::to_string(seed) + ", input " + std::to_string(circuit.inputNode) +
                              ", output " + std::to_string(circuit.outputNode) + ":";
        for (const std::string& line : circuit.lines) listing += "\n  " + line;
        SCOPED_TRACE(listing);
        ComparePorts(circuit.lines, circuit.inputNode, circuit.outputNode, circuit.sweep, 50);
    }
}

}  // namespace
