// The frequency sweep as a pull loop: every call computes one point and
// hands back the point before it, now complete with its group delay.
//
// The frequencies are accumulated, f + step or f * ratio from one point to
// the next, each sum or product formed in extended precision and rounded to
// the 64-bit frequency the point carries; step and ratio are computed once,
// the same way.  Accumulating (rather than computing start + (k - 1) step)
// is what makes point N of a logarithmic sweep land on the stop frequency
// only up to rounding, and the batch sweep reproduces it by walking the same
// code.
#include "analysis/sweep.h"

#include <cassert>
#include <cmath>

void SweepBegin(Sweep& sweep, const AnalysisParameters& parameters, int16_t usableNodes) {
    const long double start = parameters.startFrequency;
    const long double stop = parameters.stopFrequency;
    assert(parameters.pointCount >= 2 && parameters.pointCount <= MAX_POINTS);
    const long double intervals = parameters.pointCount - 1;
    sweep = Sweep{};
    sweep.pointCount = parameters.pointCount;
    sweep.usableNodes = usableNodes;
    sweep.inputNode = parameters.inputNode;
    sweep.outputNode = parameters.outputNode;
    sweep.linearAxis = parameters.linearAxis;
    sweep.step = static_cast<double>((stop - start) / intervals);
    sweep.ratio = static_cast<double>(std::exp(std::log(stop / start) / intervals));
    sweep.frequency = parameters.startFrequency;
    sweep.k = 1;
}

bool SweepPending(const Sweep& sweep) { return sweep.k >= 1 && sweep.k <= sweep.pointCount + 1; }

ResponsePoint ComputeSweepPoint(const Sweep& sweep, const NetworkModel& model, ResponseWork& work) {
    return QuantityAt(model, sweep.frequency, sweep.usableNodes, sweep.inputNode, sweep.outputNode, sweep.quantity,
                      work);
}

void SkipSweepPoint(Sweep& sweep) {
    const long double f = sweep.frequency;
    if (sweep.linearAxis) {
        sweep.frequency = static_cast<double>(f + sweep.step);
    } else {
        sweep.frequency = static_cast<double>(f * sweep.ratio);
    }
    ++sweep.k;
}

// The delay of point k - 1 is a central difference, so it is formed once
// point k is known, from k = 3 on.  It is formed for the extra point N + 1
// too, but only points 2..N - 1 report one: the first point has no left
// neighbour, and point N's right neighbour lies beyond the stop frequency.
// Neighbours at one and the same frequency (a sweep whose start is its
// stop) span no frequency, so their difference says nothing of the delay.
void AdvanceSweep(Sweep& sweep, ResponsePoint current, SweepStep& step) {
    const int16_t k = sweep.k;
    step = SweepStep{};
    step.k = k;
    step.current = current;
    if (k >= 3) {
        const ResponsePoint& before = sweep.previousButOne;
        sweep.previous.groupDelay =
            GroupDelay(before.frequency, before.phase, sweep.previous.phase, current.frequency, current.phase);
    }
    if (k >= 2) {
        step.hasFinished = true;
        step.finished = sweep.previous;
        step.finishedHasDelay = k >= 3 && k <= sweep.pointCount && sweep.previousButOne.frequency != current.frequency;
    }
    sweep.previousButOne = sweep.previous;
    sweep.previous = current;
    SkipSweepPoint(sweep);
}

bool SweepNext(Sweep& sweep, const NetworkModel& model, ResponseWork& work, SweepStep& step) {
    if (!SweepPending(sweep)) {
        return false;
    }
    const ResponsePoint current = ComputeSweepPoint(sweep, model, work);
    AdvanceSweep(sweep, current, step);
    return true;
}
