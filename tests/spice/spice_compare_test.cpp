// The engine against ngspice's AC analysis of the same circuits: the
// example circuits (through the engine and through "qz --csv") and seeded
// generated circuits with every component kind, both ground conventions and
// log and linear sweeps.
//
// Comparison rule, point by point at the same frequencies:
//   - the frequencies agree within FREQUENCY_TOLERANCE (relative);
//   - a point is skipped when ngspice's amplitude there is below
//     NEGLIGIBLE_AMPLITUDE times the largest amplitude of the sweep (a
//     transmission zero: both sides then compute little more than rounding
//     noise, and its phase has no meaning), or when ngspice's transfer is not
//     finite (V(input) vanishes: the engine reports its 9.999E10 sentinel);
//   - no frequency is left out for being near a line's or stub's
//     resonance: a line is written in its chain form there, and a stub's
//     large admittance to ground stands on its own
//     (tests/spice/line_resonance_compare_test.cpp holds them to 1E-9);
//   - otherwise the amplitude agrees within AMPLITUDE_TOLERANCE (relative)
//     and the phase within PHASE_TOLERANCE degrees, the phase difference
//     taken modulo 360 so that +179.99995 and -179.99995 agree.  A point the
//     engine reports with a sentinel (amplitude 0, or 9.999E10) where ngspice
//     has a proper value fails the amplitude test.
//
// Both sides agree far more closely than the tolerances: over a thousand
// generated circuits the worst differences were 9E-11 in amplitude and
// 1.3E-9 degrees; at equal frequencies both agree with an
// extended-precision nodal solution to about 1E-11.  A 3E-6 change of the element values fails the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "analysis/response.h"
#include "analysis/sweep.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "spice/circuit_generator.h"
#include "spice/comparison.h"
#include "spice/engine_run.h"
#include "spice/ngspice_run.h"
#include "spice/spice_netlist.h"

namespace {

constexpr double FREQUENCY_TOLERANCE = 1E-9;
constexpr int GENERATED_CIRCUIT_COUNT = 40;
constexpr uint64_t FIRST_SEED = 1001;

// What the engine or qz --csv gives at one frequency.
struct OurPoint {
    double frequency = 0;
    double amplitude = 0;
    double level = 0;
    double phase = 0;
    bool hasLevel = false;  // the CSV carries the level; check it too
};

struct Comparison {
    int compared = 0;
    int skipped = 0;
    double worstAmplitude = 0;  // relative
    double worstPhase = 0;      // degrees
    std::vector<std::string> faults;
};

void ComparePoint(const OurPoint& ours, const std::complex<double>& transfer, double largest, Comparison& result) {
    const double reference = std::abs(transfer);
    if (!std::isfinite(reference) || reference <= NEGLIGIBLE_AMPLITUDE * largest) {
        ++result.skipped;
        return;
    }
    ++result.compared;
    const double referencePhase = std::arg(transfer) * RADIANS_TO_DEGREES;
    const double amplitudeError = std::abs(ours.amplitude - reference) / reference;
    const double phaseError = std::abs(WrappedDifference(ours.phase, referencePhase));
    const double levelError = ours.hasLevel ? std::abs(ours.level - 20 * std::log10(reference)) : 0;
    result.worstAmplitude = std::max(result.worstAmplitude, amplitudeError);
    result.worstPhase = std::max(result.worstPhase, phaseError);
    // The level follows from the amplitude: 20 log10(1 + 1E-6) = 8.7E-6 dB.
    const double levelTolerance = 20 * std::log10(1 + AMPLITUDE_TOLERANCE);
    if (amplitudeError > AMPLITUDE_TOLERANCE || phaseError > PHASE_TOLERANCE || levelError > levelTolerance) {
        result.faults.push_back("at " + Describe(ours.frequency) + " Hz: ours amplitude " + Describe(ours.amplitude) +
                                " phase " + Describe(ours.phase) +
                                (ours.hasLevel ? " level " + Describe(ours.level) : std::string()) +
                                "; ngspice amplitude " + Describe(reference) + " phase " + Describe(referencePhase));
    }
}

void CompareSweeps(const std::vector<OurPoint>& ours, const std::vector<SpicePoint>& theirs, Comparison& result) {
    if (ours.size() != theirs.size()) {
        result.faults.push_back("ours has " + std::to_string(ours.size()) + " points, ngspice " +
                                std::to_string(theirs.size()));
        return;
    }
    double largest = 0;
    for (const SpicePoint& point : theirs) {
        const double amplitude = std::abs(point.output / point.input);
        if (std::isfinite(amplitude)) {
            largest = std::max(largest, amplitude);
        }
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const double f = theirs[i].frequency;
        if (std::abs(ours[i].frequency - f) > FREQUENCY_TOLERANCE * f) {
            result.faults.push_back("point " + std::to_string(i + 1) + ": ours at " + Describe(ours[i].frequency) +
                                    " Hz, ngspice at " + Describe(f) + " Hz");
            return;
        }
        ComparePoint(ours[i], theirs[i].output / theirs[i].input, largest, result);
    }
}

std::string Summary(const Comparison& result) {
    std::string text = std::to_string(result.compared) + " points compared, " + std::to_string(result.skipped) +
                       " skipped, worst amplitude " + Describe(result.worstAmplitude) + ", worst phase " +
                       Describe(result.worstPhase) + " deg";
    const std::size_t shown = std::min<std::size_t>(result.faults.size(), 8);
    for (std::size_t i = 0; i < shown; ++i) {
        text += "\n  " + result.faults[i];
    }
    if (result.faults.size() > shown) {
        text += "\n  ... " + std::to_string(result.faults.size() - shown) + " more";
    }
    return text;
}

// ParseCircuit, then the sweep loop the program uses, collecting the points
// as they are finished (output runs one point behind).
bool RunEngine(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
               std::vector<OurPoint>& points, std::string& message) {
    const auto run = std::make_unique<EngineRun>();
    if (!CheckCircuit(lines, *run, message)) {
        return false;
    }
    AnalysisParameters& parameters = run->parameters;
    parameters.inputNode = static_cast<int16_t>(inputNode);
    parameters.outputNode = static_cast<int16_t>(outputNode);
    parameters.linearAxis = sweep.linear;
    parameters.startFrequency = sweep.start;
    parameters.stopFrequency = sweep.stop;
    parameters.pointCount = static_cast<int16_t>(SweepPointCount(sweep));
    const int16_t n = UsableNodeCount(run->model.highestNode, run->model.groundIsZero);
    Sweep engineSweep;
    SweepBegin(engineSweep, parameters, n);
    SweepStep step;
    points.clear();
    ResponseWork work;
    while (SweepNext(engineSweep, run->model, work, step)) {
        if (step.hasFinished) {
            const ResponsePoint& point = step.finished;
            points.push_back({point.frequency, point.amplitude, point.level, point.phase, false});
        }
    }
    return true;
}

void CompareEngineWithNgspice(const std::vector<std::string>& lines, int inputNode, int outputNode,
                              const SpiceSweep& sweep) {
    std::vector<SpicePoint> theirs;
    std::string message;
    ASSERT_TRUE(RunNgspice(lines, inputNode, outputNode, sweep, theirs, message)) << message;
    std::vector<OurPoint> ours;
    ASSERT_TRUE(RunEngine(lines, inputNode, outputNode, sweep, ours, message)) << message;
    Comparison result;
    CompareSweeps(ours, theirs, result);
    EXPECT_TRUE(result.faults.empty()) << Summary(result);
    EXPECT_GT(result.compared, 0) << Summary(result);
}

std::filesystem::path ExamplesDirectory() { return SourceDirectory() / "examples"; }

// The lines of a circuit file, CR LF or LF ended.
bool ReadCircuitFile(const std::filesystem::path& path, std::vector<std::string>& lines, bool& allCrLf) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    lines.clear();
    allCrLf = true;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        } else {
            allCrLf = false;
        }
        lines.push_back(line);
    }
    return true;
}

// The example circuits, each with a sweep over the range where it does
// something; the qz --csv comparison uses the default sweep instead.
struct ExampleCase {
    const char* file;
    SpiceSweep sweep;
};

SpiceSweep MakeSweep(bool linear, double start, double stop, int count) {
    SpiceSweep sweep;
    sweep.linear = linear;
    sweep.start = start;
    sweep.stop = stop;
    (linear ? sweep.pointCount : sweep.pointsPerDecade) = count;
    return sweep;
}

const std::vector<ExampleCase>& ExampleCases() {
    static const std::vector<ExampleCase> cases = {
        {"RCLOWP.CKT", MakeSweep(true, 10, 10E3, 201)},
        {"LCLADDER.CKT", MakeSweep(false, 1E4, 1E8, 20)},
        {"AMPSTAGE.CKT", MakeSweep(false, 1, 1E9, 10)},
        {"QWSTUB.CKT", MakeSweep(true, 1E6, 400E6, 400)},
    };
    return cases;
}

// The nodes the program chooses by default: input 1, output the last node.
bool DefaultNodes(const std::vector<std::string>& lines, int& inputNode, int& outputNode, std::string& message) {
    CircuitNodes nodes;
    if (!ReadCircuitNodes(lines, nodes, message)) {
        return false;
    }
    inputNode = 1;
    outputNode = nodes.usableNodes;
    return true;
}

// 1 to 8 capitals, digits or underscores, then ".CKT".
bool IsDosCircuitName(std::string_view name) {
    constexpr std::string_view EXTENSION = ".CKT";
    if (!name.ends_with(EXTENSION)) return false;
    const std::string_view stem = name.substr(0, name.size() - EXTENSION.size());
    return !stem.empty() && stem.size() <= 8 && std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

TEST(SpiceCompare, ExampleFilesAreLoadableCircuits) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesDirectory())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsDosCircuitName(name)) << "examples/ holds circuit files with DOS 8.3 names only";
        std::vector<std::string> lines;
        bool allCrLf = false;
        ASSERT_TRUE(ReadCircuitFile(entry.path(), lines, allCrLf));
        EXPECT_TRUE(allCrLf) << "circuit files end their lines with CR LF";
        EXPECT_LE(lines.size(), static_cast<std::size_t>(MAX_LINES));
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), static_cast<std::size_t>(MAX_LINE_LENGTH)) << line;
        }
        const auto run = std::make_unique<EngineRun>();
        std::string message;
        EXPECT_TRUE(CheckCircuit(lines, *run, message)) << message;
        EXPECT_GE(UsableNodeCount(run->model.highestNode, run->model.groundIsZero), 2);
        ++count;
    }
    EXPECT_EQ(count, static_cast<int>(ExampleCases().size())) << "every example has a comparison case";
    EXPECT_TRUE(std::filesystem::exists(ExamplesDirectory() / "RCLOWP.CKT")) << "run.sh opens RCLOWP.CKT";
}

TEST(SpiceCompare, EngineAgreesOnExamples) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    for (const ExampleCase& example : ExampleCases()) {
        SCOPED_TRACE(example.file);
        std::vector<std::string> lines;
        bool allCrLf = false;
        ASSERT_TRUE(ReadCircuitFile(ExamplesDirectory() / example.file, lines, allCrLf));
        int inputNode = 0, outputNode = 0;
        std::string message;
        ASSERT_TRUE(DefaultNodes(lines, inputNode, outputNode, message)) << message;
        CompareEngineWithNgspice(lines, inputNode, outputNode, example.sweep);
        CompareEngineWithNgspice(lines, inputNode, outputNode, SpiceSweep{});
    }
}

// qz --csv FILE, run in the examples directory; false with a message when the
// binary is missing or fails.
bool RunCsvCommand(const std::string& file, std::vector<OurPoint>& points, std::string& message) {
    const std::filesystem::path binary = BinaryDirectory() / "qz";
    if (!std::filesystem::exists(binary)) {
        message = "the qz binary " + binary.string() + " is missing: build the qz target first";
        return false;
    }
    const std::string command =
        "cd '" + ExamplesDirectory().string() + "' && '" + binary.string() + "' --csv " + file + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        message = "cannot run " + command;
        return false;
    }
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    std::istringstream rows(output);
    std::string row;
    if (status != 0 || !std::getline(rows, row) || row != "frequency_hz,amplitude,level_db,phase_deg,group_delay_s") {
        message = command + " gave status " + std::to_string(status) + " and:\n" + output.substr(0, 2000);
        return false;
    }
    points.clear();
    std::vector<bool> hasDelay;
    while (std::getline(rows, row)) {
        OurPoint point;
        char delay[64] = {};
        const int fields = std::sscanf(row.c_str(), "%lf,%lf,%lf,%lf,%63s", &point.frequency, &point.amplitude,
                                       &point.level, &point.phase, delay);
        if (fields < 4) {
            message = "unreadable CSV row: " + row;
            return false;
        }
        point.hasLevel = true;
        points.push_back(point);
        hasDelay.push_back(fields == 5);
    }
    // The first and the last point have no neighbour on one side.
    for (std::size_t i = 0; i < hasDelay.size(); ++i) {
        const bool expected = i != 0 && i + 1 != hasDelay.size();
        if (hasDelay[i] != expected) {
            message = "CSV row " + std::to_string(i + 1) + (expected ? " lacks" : " has") + " a group delay";
            return false;
        }
    }
    return true;
}

TEST(SpiceCompare, CsvCommandAgreesOnExamples) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    for (const ExampleCase& example : ExampleCases()) {
        SCOPED_TRACE(example.file);
        std::vector<OurPoint> ours;
        std::string message;
        ASSERT_TRUE(RunCsvCommand(example.file, ours, message)) << message;
        std::vector<std::string> lines;
        bool allCrLf = false;
        ASSERT_TRUE(ReadCircuitFile(ExamplesDirectory() / example.file, lines, allCrLf));
        int inputNode = 0, outputNode = 0;
        ASSERT_TRUE(DefaultNodes(lines, inputNode, outputNode, message)) << message;
        std::vector<SpicePoint> theirs;
        ASSERT_TRUE(RunNgspice(lines, inputNode, outputNode, SpiceSweep{}, theirs, message)) << message;
        const auto run = std::make_unique<EngineRun>();
        ASSERT_TRUE(CheckCircuit(lines, *run, message)) << message;
        Comparison result;
        CompareSweeps(ours, theirs, result);
        EXPECT_TRUE(result.faults.empty()) << Summary(result);
        EXPECT_GT(result.compared, 0) << Summary(result);
    }
}

// The band's edges against ngspice: each edge the engine refines between
// two sweep points lies where ngspice's level, on a fine linear sweep about
// it, crosses the same threshold (the refined peak less 3 dB).
TEST(SpiceCompare, BandEdgesAgreeWithNgspice) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    int edges = 0;
    for (const char* file : {"RCLOWP.CKT", "LCLADDER.CKT", "AMPSTAGE.CKT"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> lines;
        bool allCrLf = false;
        ASSERT_TRUE(ReadCircuitFile(ExamplesDirectory() / file, lines, allCrLf));
        int inputNode = 0, outputNode = 0;
        std::string message;
        ASSERT_TRUE(DefaultNodes(lines, inputNode, outputNode, message)) << message;
        const auto run = std::make_unique<EngineRun>();
        ASSERT_TRUE(CheckCircuit(lines, *run, message)) << message;
        run->parameters.inputNode = static_cast<int16_t>(inputNode);
        run->parameters.outputNode = static_cast<int16_t>(outputNode);
        const int16_t n = UsableNodeCount(run->model.highestNode, run->model.groundIsZero);
        const auto kept = std::make_unique<SweepPoints>();
        BeginSweepPoints(*kept, run->parameters);
        Sweep sweep;
        SweepBegin(sweep, run->parameters, n);
        ResponseWork work;
        SweepStep step;
        while (SweepNext(sweep, run->model, work, step)) KeepSweepPoint(*kept, step);
        Band band;
        const Probe probe{n, run->parameters.inputNode, run->parameters.outputNode};
        FindBand(run->model, work, probe, KeptPoints(*kept), DEFAULT_BAND_DROP_DB, false, band);
        ASSERT_TRUE(band.peak.found);
        const double threshold = band.peak.refined.level - DEFAULT_BAND_DROP_DB;
        for (const BandEdge* edge : {&band.lower, &band.upper}) {
            if (!edge->found) continue;
            ++edges;
            SpiceSweep fine;
            fine.linear = true;
            fine.pointCount = 201;
            fine.start = edge->frequency * 0.999;
            fine.stop = edge->frequency * 1.001;
            std::vector<SpicePoint> theirs;
            ASSERT_TRUE(RunNgspice(lines, inputNode, outputNode, fine, theirs, message)) << message;
            double crossing = 0;
            for (std::size_t i = 1; i < theirs.size(); ++i) {
                const double a = 20 * std::log10(std::abs(theirs[i - 1].output / theirs[i - 1].input)) - threshold;
                const double b = 20 * std::log10(std::abs(theirs[i].output / theirs[i].input)) - threshold;
                if ((a > 0) == (b > 0)) continue;
                crossing = theirs[i - 1].frequency + (theirs[i].frequency - theirs[i - 1].frequency) * a / (a - b);
                break;
            }
            ASSERT_GT(crossing, 0) << "ngspice's level does not cross " << threshold << " dB about " << edge->frequency;
            EXPECT_NEAR(edge->frequency / crossing, 1.0, 1E-6) << edge->frequency << " Hz against " << crossing;
        }
    }
    EXPECT_GE(edges, 3);
}

TEST(SpiceCompare, GeneratedCircuitsAreValidAndConnected) {
    bool kinds[256] = {};
    int groundLast = 0, linear = 0;
    for (int i = 0; i < GENERATED_CIRCUIT_COUNT; ++i) {
        const uint64_t seed = FIRST_SEED + static_cast<uint64_t>(i);
        GeneratedCircuit circuit;
        GenerateCircuit(seed, circuit);
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_TRUE(CircuitIsConnected(circuit));
        const auto run = std::make_unique<EngineRun>();
        std::string message;
        ASSERT_TRUE(CheckCircuit(circuit.lines, *run, message)) << message;
        EXPECT_EQ(run->model.groundIsZero, circuit.groundIsZero);
        EXPECT_EQ(UsableNodeCount(run->model.highestNode, run->model.groundIsZero), circuit.usableNodes);
        EXPECT_LE(circuit.usableNodes + 1, GENERATED_MAX_NODES);
        for (const std::string& line : circuit.lines) {
            const std::size_t start = std::isdigit(static_cast<unsigned char>(line[0])) ? line.find(' ') + 1 : 0;
            kinds[static_cast<unsigned char>(line[start])] = true;
        }
        groundLast += circuit.groundIsZero ? 0 : 1;
        linear += circuit.sweep.linear ? 1 : 0;
    }
    for (const char kind : std::string("RLCVITOS")) {
        EXPECT_TRUE(kinds[static_cast<unsigned char>(kind)]) << "no generated circuit has a " << kind;
    }
    EXPECT_GT(groundLast, 0);
    EXPECT_LT(groundLast, GENERATED_CIRCUIT_COUNT);
    EXPECT_GT(linear, 0);
    EXPECT_LT(linear, GENERATED_CIRCUIT_COUNT);
}

TEST(SpiceCompare, EngineAgreesOnGeneratedCircuits) {
    ASSERT_TRUE(NgspiceAvailable()) << "ngspice is not on the PATH; scripts/setup.sh installs the Debian package";
    for (int i = 0; i < GENERATED_CIRCUIT_COUNT; ++i) {
        const uint64_t seed = FIRST_SEED + static_cast<uint64_t>(i);
        GeneratedCircuit circuit;
        GenerateCircuit(seed, circuit);
        std::string listing = "seed " + std::to_string(seed) + ", input " + std::to_string(circuit.inputNode) +
                              ", output " + std::to_string(circuit.outputNode) + ":";
        for (const std::string& line : circuit.lines) {
            listing += "\n  " + line;
        }
        SCOPED_TRACE(listing);
        CompareEngineWithNgspice(circuit.lines, circuit.inputNode, circuit.outputNode, circuit.sweep);
    }
}

// Every bit of every point of the comparison circuits, as a fingerprint: a
// change to the engine that moves any result by one unit in the last place
// shows here, even where it stays far inside the tolerances above.  The
// fingerprints are those of the engine the comparison was first made with;
// a deliberate change of the results must say so by giving new ones.  The
// examples' changed once: QWSTUB.CKT's line is written in its chain form at
// the 40 points where |sin(theta)| < 1E-4 (its half waves at 125, 250 and
// 375 MHz and 1 GHz, and its default sweep's points below 4 kHz), which the
// admittance form had off by up to 3.5 % and 3.8 degrees (ngspice agrees
// with the new ones); every other point kept its bits.
uint64_t Fingerprint(const std::vector<OurPoint>& points) {
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a, 64 bits
    for (const OurPoint& point : points) {
        for (const double value : {point.frequency, point.amplitude, point.level, point.phase}) {
            uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            for (int byte = 0; byte < 8; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xFF;
                hash *= 1099511628211ULL;
            }
        }
    }
    return hash;
}

TEST(SpiceCompare, EngineResultsKeepEveryBit) {
    uint64_t examples = 0;
    uint64_t generated = 0;
    for (const ExampleCase& example : ExampleCases()) {
        std::vector<std::string> lines;
        bool allCrLf = false;
        ASSERT_TRUE(ReadCircuitFile(ExamplesDirectory() / example.file, lines, allCrLf)) << example.file;
        int inputNode = 0, outputNode = 0;
        std::string message;
        ASSERT_TRUE(DefaultNodes(lines, inputNode, outputNode, message)) << message;
        for (const SpiceSweep& sweep : {example.sweep, SpiceSweep{}}) {
            std::vector<OurPoint> points;
            ASSERT_TRUE(RunEngine(lines, inputNode, outputNode, sweep, points, message)) << message;
            examples = examples * 31 + Fingerprint(points);
        }
    }
    for (int i = 0; i < GENERATED_CIRCUIT_COUNT; ++i) {
        GeneratedCircuit circuit;
        GenerateCircuit(FIRST_SEED + static_cast<uint64_t>(i), circuit);
        std::vector<OurPoint> points;
        std::string message;
        ASSERT_TRUE(RunEngine(circuit.lines, circuit.inputNode, circuit.outputNode, circuit.sweep, points, message))
            << message;
        generated = generated * 31 + Fingerprint(points);
    }
    EXPECT_EQ(examples, 4629205631869782852ULL) << "the points of the example circuits changed";
    EXPECT_EQ(generated, 5408494833710825376ULL) << "the points of the generated circuits changed";
}

}  // namespace
