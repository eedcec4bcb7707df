// The tolerance runs' quicker transfer against the engine's cofactors: the
// examples, generated circuits with lines, stubs and both kinds of source,
// and lines at and about whole numbers of half waves (where the system
// takes their chain form), point by point within 1E-9 of the complex
// transfer, and the same failures where the engine has none to give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fast_transfer.h"
#include "analysis/largest_circuit.h"
#include "analysis/response.h"
#include "analysis/sweep.h"
#include "analysis/tolerance.h"
#include "circuit/circuit_parser.h"
#include "spice/circuit_generator.h"
#include "spice/comparison.h"
#include "spice/engine_run.h"

namespace {

constexpr double AGREEMENT = 1E-9;

std::complex<double> Transfer(const ResponsePoint& point) {
    const double radians = point.phase / RADIANS_TO_DEGREES;
    return std::polar(point.amplitude, radians);
}

struct Agreement {
    double worst = 0;
    double worstFrequency = 0;
    int points = 0;
};

// Both roads at f; a failure of either must be a failure of both, a value
// must lie within AGREEMENT of the engine's, relative to its magnitude.
// The plan of the run's model, for its input node.
FastPlan PlanOf(const EngineRun& run) {
    FastPlan plan;
    PlanFastResponse(run.model, UsableNodeCount(run.model.highestNode, run.model.groundIsZero),
                     run.parameters.inputNode, plan);
    return plan;
}

void ComparePoint(const EngineRun& run, FastPlan& plan, ResponseWork& work, double f, Agreement& agreement,
                  const std::string& name) {
    const int16_t n = UsableNodeCount(run.model.highestNode, run.model.groundIsZero);
    const int16_t in = run.parameters.inputNode;
    const int16_t out = run.parameters.outputNode;
    const ResponsePoint engine = ResponseAt(run.model, f, n, in, out, work);
    const ResponsePoint fast = FastResponseAt(run.model, plan, f, out, work);
    ASSERT_EQ(PointFailed(engine), PointFailed(fast)) << name << " at " << Describe(f);
    ++agreement.points;
    if (PointFailed(engine)) return;
    if (engine.amplitude == 0) {
        EXPECT_EQ(fast.amplitude, 0) << name << " at " << Describe(f);
        return;
    }
    const double difference = std::abs(Transfer(fast) - Transfer(engine)) / engine.amplitude;
    if (difference > agreement.worst) {
        agreement.worst = difference;
        agreement.worstFrequency = f;
    }
    EXPECT_LE(difference, AGREEMENT) << name << " at " << Describe(f) << ": engine " << Describe(engine.amplitude)
                                     << " at " << Describe(engine.phase) << " deg, fast " << Describe(fast.amplitude)
                                     << " at " << Describe(fast.phase) << " deg";
    EXPECT_LE(std::fabs(fast.level - engine.level), 1E-8) << name << " at " << Describe(f);
}

// Every frequency of the run's sweep, the extra one beyond the stop too,
// with one plan along the sweep as the tolerance runs take it.
void CompareSweep(const EngineRun& run, Agreement& agreement, const std::string& name) {
    auto work = std::make_unique<ResponseWork>();
    FastPlan plan = PlanOf(run);
    Sweep sweep;
    SweepBegin(sweep, run.parameters, UsableNodeCount(run.model.highestNode, run.model.groundIsZero));
    while (SweepPending(sweep)) {
        ComparePoint(run, plan, *work, sweep.frequency, agreement, name);
        SkipSweepPoint(sweep);
    }
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::unique_ptr<EngineRun> Checked(const std::vector<std::string>& lines) {
    auto run = std::make_unique<EngineRun>();
    std::string message;
    EXPECT_TRUE(CheckCircuit(lines, *run, message)) << message;
    return run;
}

TEST(FastTransfer, AgreesWithTheEngineOnTheExamples) {
    for (const char* name : {"RCLOWP.CKT", "LCLADDER.CKT", "AMPSTAGE.CKT", "QWSTUB.CKT"}) {
        const auto run = Checked(ReadLines((SourceDirectory() / "examples" / name).string()));
        // The default sweep, and a dense linear one through the stub's
        // notches and the ladder's corner.
        Agreement agreement;
        CompareSweep(*run, agreement, name);
        run->parameters.pointCount = MAX_POINTS;
        run->parameters.linearAxis = true;
        run->parameters.startFrequency = 1E3;
        run->parameters.stopFrequency = 540E6;
        CompareSweep(*run, agreement, name);
        EXPECT_GT(agreement.points, 600) << name;
        RecordProperty(std::string("worst ") + name, Describe(agreement.worst));
    }
}

TEST(FastTransfer, AgreesWithTheEngineOnGeneratedCircuits) {
    Agreement agreement;
    for (uint64_t seed = 0; seed < 60; ++seed) {
        GeneratedCircuit circuit;
        GenerateCircuit(seed, circuit);
        const auto run = Checked(circuit.lines);
        run->parameters.inputNode = static_cast<int16_t>(circuit.inputNode);
        run->parameters.outputNode = static_cast<int16_t>(circuit.outputNode);
        run->parameters.startFrequency = circuit.sweep.start;
        run->parameters.stopFrequency = circuit.sweep.stop;
        run->parameters.pointCount = static_cast<int16_t>(std::clamp(SweepPointCount(circuit.sweep), 3, 541));
        run->parameters.linearAxis = circuit.sweep.linear;
        CompareSweep(*run, agreement, "seed " + std::to_string(seed));
    }
    RecordProperty("worst", Describe(agreement.worst));
}

TEST(FastTransfer, AgreesWithTheEngineOnTheLargestSystem) {
    const auto run = Checked(LargestCircuit());
    run->parameters.outputNode = 32;
    run->parameters.startFrequency = 1E3;
    run->parameters.stopFrequency = 1E9;
    run->parameters.pointCount = 487;
    Agreement agreement;
    CompareSweep(*run, agreement, "32 nodes, 16 lines");
    RecordProperty("worst", Describe(agreement.worst));
}

// The runs' own circuits: the examples and the largest circuit with every
// value drawn at 20 %, a few runs each, swept on both roads.
TEST(FastTransfer, AgreesWithTheEngineOnDrawnCircuits) {
    std::vector<std::vector<std::string>> circuits = {LargestCircuit()};
    for (const char* name : {"LCLADDER.CKT", "AMPSTAGE.CKT", "QWSTUB.CKT"}) {
        circuits.push_back(ReadLines((SourceDirectory() / "examples" / name).string()));
    }
    ToleranceSettings settings;
    settings.hasToleranceAll = true;
    settings.toleranceAll = 20;
    Agreement agreement;
    for (std::size_t c = 0; c < circuits.size(); ++c) {
        const auto checked = Checked(circuits[c]);
        const auto parts = std::make_unique<PartTable>();
        const auto again = std::make_unique<EngineRun>(*checked);
        ClearNetworkModel(again->model);
        ParseCircuit(again->text, again->model, *parts);
        const auto drawn = std::make_unique<DrawnValues>();
        for (int32_t run = 1; run <= 3; ++run) {
            ASSERT_FALSE(DrawFailed(DrawRun(*parts, settings, run, *drawn)));
            StampDrawnModel(*parts, *drawn, checked->model, again->model);
            again->parameters.pointCount = 201;
            again->parameters.startFrequency = 1E3;
            again->parameters.stopFrequency = 1E9;
            CompareSweep(*again, agreement, "circuit " + std::to_string(c) + ", run " + std::to_string(run));
        }
    }
    RecordProperty("worst", Describe(agreement.worst));
}

// 1.2 m lines: half waves at every multiple of 125 MHz, where the system
// writes them in their chain form; and just off them, where the admittance
// form's terms are largest.
TEST(FastTransfer, AgreesWithTheEngineAtLineResonances) {
    const std::vector<std::vector<std::string>> circuits = {
        {"RS 1 2 75", "T1 2 0 1.2", "T1 3 0 75", "RL 3 0 150", "CL 3 0 5p"},
        {"RS 1 2 50", "T1 2 0 1.2", "T1 3 0 50", "O1 3 0 0.45", "O1 0 0 75", "S1 2 0 0.35", "S1 0 0 100", "RL 3 0 220",
         "CL 3 0 3.3p"},
        {"RS 1 2 50", "T1 2 0 1.2", "T1 3 0 75", "R2 3 0 330", "T2 3 0 0.6", "T2 4 0 50", "RL 4 0 100", "CL 4 0 2.2p"},
        {"RS 1 2 50", "T1 2 4 1.2", "T1 3 5 75", "R4 4 0 10", "R5 5 0 22", "L5 5 0 47n", "RL 3 5 150", "CL 3 0 4.7p"},
        {"RS 1 2 50", "V1 2 0 4", "R 3 0 100", "T1 3 0 1.2", "T1 4 0 50", "I1 4 0 0.02", "R 5 0 1k", "RL 5 0 75"},
    };
    auto work = std::make_unique<ResponseWork>();
    Agreement agreement;
    for (std::size_t c = 0; c < circuits.size(); ++c) {
        const auto run = Checked(circuits[c]);
        FastPlan plan = PlanOf(*run);
        for (int k = 1; k <= 8; ++k) {
            for (const double offset : {0.0, 1E-12, -1E-12, 1E-6, -1E-6, 1E-4, -1E-4, 1E-3, -1E-3}) {
                ComparePoint(*run, plan, *work, k * 125E6 * (1 + offset), agreement, "circuit " + std::to_string(c));
            }
        }
    }
    RecordProperty("worst", Describe(agreement.worst));
}

}  // namespace
