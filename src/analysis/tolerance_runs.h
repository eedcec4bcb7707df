// The runs of a tolerance analysis and their statistics.  Run 0 is the
// nominal analysis, the engine's own sweep; each further run draws its
// values (analysis/tolerance.h), stamps its model and sweeps it on the
// quicker road (analysis/fast_transfer.h) at the very frequencies of the
// nominal sweep.  A run depends on nothing but its number, the seed and
// the circuit, so the runs may be computed on any threads in any order;
// their statistics are gathered in the order of the runs, which fixes
// every bit of them.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/fast_transfer.h"
#include "analysis/measure.h"
#include "analysis/response_work.h"
#include "analysis/tolerance.h"
#include "circuit/network_model.h"
#include "circuit/part_table.h"
#include "params/analysis_parameters.h"

// What one run needs besides the circuit; one for each thread.
struct ToleranceWork {
    DrawnValues drawn;
    NetworkModel model;
    ResponseWork work;
    FastPlan plan;
};

// Why a run is left out of the statistics.
enum class RunFault : uint8_t {
    None,
    OutOfRange,    // a value was drawn out of the check's range
    PointsFailed,  // points the nominal analysis computed could not be computed
};

struct ToleranceRun {
    int32_t run = 0;
    RunFault fault = RunFault::None;
    DrawFault draw;            // OutOfRange: which value
    int16_t failedPoints = 0;  // PointsFailed: how many
    double firstFailedFrequency = 0;
    SweepPoints points;  // the run's sweep, as the nominal sweep keeps its points
};

// The circuit of the analysis: its components, its nominal model and the
// sweep, the one for every run.
struct ToleranceCircuit {
    const PartTable& parts;
    const NetworkModel& nominal;
    const AnalysisParameters& parameters;
    int16_t usableNodes = 0;
};

// Run `run` (from 1) into `result`.
void ComputeToleranceRun(const ToleranceCircuit& circuit, const ToleranceSettings& settings,
                         const SweepPoints& nominalPoints, int32_t run, ToleranceWork& work, ToleranceRun& result);

// The statistics of one sweep point over the runs that were not left out.
// Level: of the computed points with a transfer other than 0.  Phase: the
// spread about the nominal phase, each run's difference to it taken the
// short way round (so the extremes may lie beyond +-180 by that much).
// Delay: of the points that show one.
struct PointStatistics {
    int32_t levels = 0;
    double levelMin = 0;
    double levelMax = 0;
    long double levelMean = 0;  // running (Welford), in the order of the runs
    long double levelSquares = 0;
    int32_t phases = 0;
    double phaseMin = 0;
    double phaseMax = 0;
    int32_t delays = 0;
    double delayMin = 0;
    double delayMax = 0;
};

struct ToleranceStatistics {
    std::array<PointStatistics, MAX_POINTS> points{};
    int16_t count = 0;
    int32_t runs = 0;  // taken in
};

// Empty statistics for the nominal sweep's points.
void BeginToleranceStatistics(ToleranceStatistics& statistics, const SweepPoints& nominalPoints);

// Takes in a run that was not left out; call in the order of the runs.
void AddToleranceRun(ToleranceStatistics& statistics, const SweepPoints& nominalPoints, const ToleranceRun& run);

// The mean and the standard deviation (of the sample: over the count less
// one) of a point's levels; false when it has too few (none, or one for
// the deviation).
bool LevelMean(const PointStatistics& point, double& mean);
bool LevelDeviation(const PointStatistics& point, double& deviation);
