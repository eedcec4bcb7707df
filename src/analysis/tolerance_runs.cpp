// A tolerance run: its draw, its model, its sweep; and the statistics of
// the runs, point by point, taken in the order of the runs.
#include "analysis/tolerance_runs.h"

#include <algorithm>
#include <cmath>

#include "analysis/sweep.h"

namespace {

// a - b in degrees, the short way round: -180 < result <= 180.
long double PhaseDifference(long double a, long double b) {
    // The remainder keeps the sign of a - b and stays below 360 in size, so one turn added or
    // taken away is enough: a = -170 and b = 170 give -340, then 20.
    long double d = std::fmod(a - b, 360.0L);
    if (d > 180.0L) d -= 360.0L;
    if (d <= -180.0L) d += 360.0L;
    return d;
}

bool HasPhase(const ResponsePoint& point) { return !PointFailed(point) && point.outcome != PointOutcome::OutputZero; }

// A first value sets both ends.
void Widen(int32_t& count, double& low, double& high, double value) {
    // The count alone marks the first value, so whatever low and high held before it is ignored.
    if (count == 0) {
        low = value;
        high = value;
    } else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    ++count;
}

void CountFailedPoints(const SweepPoints& nominalPoints, ToleranceRun& result) {
    for (int16_t i = 0; i < result.points.count && i < nominalPoints.count; ++i) {
        const ResponsePoint& point = result.points.points[static_cast<std::size_t>(i)];
        // A point that fails in the nominal circuit too is not charged to the run; only failures
        // the drawn values brought about are counted.
        if (!PointFailed(point) || PointFailed(nominalPoints.points[static_cast<std::size_t>(i)])) continue;
        if (result.failedPoints == 0) result.firstFailedFrequency = point.frequency;
        ++result.failedPoints;
    }
    if (result.failedPoints > 0) result.fault = RunFault::PointsFailed;
}

}  // namespace

void ComputeToleranceRun(const ToleranceCircuit& circuit, const ToleranceSettings& settings,
                         const SweepPoints& nominalPoints, int32_t run, ToleranceWork& work, ToleranceRun& result) {
    const AnalysisParameters& parameters = circuit.parameters;
    result.run = run;
    result.fault = RunFault::None;
    result.failedPoints = 0;
    result.firstFailedFrequency = 0;
    BeginSweepPoints(result.points, parameters);
    result.draw = DrawRun(circuit.parts, settings, run, work.drawn);
    if (DrawFailed(result.draw)) {
        result.fault = RunFault::OutOfRange;
        return;
    }
    StampDrawnModel(circuit.parts, work.drawn, circuit.nominal, work.model);
    // The plan is formed from the model just stamped, so it has to follow StampDrawnModel and be
    // made anew for every run.
    PlanFastResponse(work.model, circuit.usableNodes, parameters.inputNode, work.plan);
    Sweep sweep;
    SweepBegin(sweep, parameters, circuit.usableNodes);
    SweepStep step;
    // The sweep is driven by its two halves because the points come from FastResponseAt. Each
    // point must be computed before AdvanceSweep, which moves sweep.frequency on to the next one.
    while (SweepPending(sweep)) {
        const ResponsePoint point =
            FastResponseAt(work.model, work.plan, sweep.frequency, parameters.outputNode, work.work);
        AdvanceSweep(sweep, point, step);
        KeepSweepPoint(result.points, step);
    }
    CountFailedPoints(nominalPoints, result);
}

void BeginToleranceStatistics(ToleranceStatistics& statistics, const SweepPoints& nominalPoints) {
    statistics.count = nominalPoints.count;
    statistics.runs = 0;
    std::fill(statistics.points.begin(), statistics.points.end(), PointStatistics{});
}

void AddToleranceRun(ToleranceStatistics& statistics, const SweepPoints& nominalPoints, const ToleranceRun& run) {
    // Every run passed in is counted here, while a point's own counts grow only with usable values
    // and may stay smaller.
    ++statistics.runs;
    const int16_t count = std::min({statistics.count, run.points.count, nominalPoints.count});
    for (int16_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const ResponsePoint& point = run.points.points[k];
        const ResponsePoint& nominal = nominalPoints.points[k];
        PointStatistics& s = statistics.points[k];
        if (!HasPhase(point)) continue;
        // Widen has to come first, since it raises s.levels, the divisor of the running mean. The
        // squares take the deviation from the old mean times that from the new: levels 2 and 4
        // give the mean 3 and the squares 2 * 1 = 2.
        Widen(s.levels, s.levelMin, s.levelMax, point.level);
        const long double delta = point.level - s.levelMean;
        s.levelMean += delta / s.levels;
        s.levelSquares += delta * (point.level - s.levelMean);
        if (HasPhase(nominal)) {
            // The phase is laid next to the nominal one so that a wrap does not stretch the band:
            // nominal 170 and point -170 give 190, which may thus lie beyond 180.
            const long double phase = nominal.phase + PhaseDifference(point.phase, nominal.phase);
            Widen(s.phases, s.phaseMin, s.phaseMax, static_cast<double>(phase));
        }
        if (run.points.hasDelay[k] && nominalPoints.hasDelay[k]) {
            Widen(s.delays, s.delayMin, s.delayMax, point.groupDelay);
        }
    }
}

bool LevelMean(const PointStatistics& point, double& mean) {
    if (point.levels < 1) return false;
    mean = static_cast<double>(point.levelMean);
    return true;
}

bool LevelDeviation(const PointStatistics& point, double& deviation) {
    // The divisor is one less than the count, so a single level has no deviation, and the output
    // is left untouched.
    if (point.levels < 2) return false;
    deviation = static_cast<double>(std::sqrt(point.levelSquares / (point.levels - 1)));
    return true;
}
