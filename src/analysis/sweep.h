// The frequency sweep, as a pull loop shared by the interactive plot, the
// value listing and the batch commands.
//
// A sweep of N points computes N + 1 frequencies (the last one step beyond
// the stop frequency, never shown), accumulated by repeated addition (linear)
// or multiplication (logarithmic).  Output runs one point behind, because a
// point's group delay is a central difference that needs the next point:
//
//   Sweep sweep;
//   SweepBegin(sweep, parameters, n);
//   SweepStep step;
//   while (SweepNext(sweep, model, work, step)) { ... use step ... }
//
// The model is only read; the points are computed in the caller's workspace.
#pragma once

#include <cstdint>

#include "analysis/quantity.h"
#include "analysis/response.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

struct Sweep {
    int16_t pointCount = 0;  // N
    int16_t usableNodes = 0;
    int16_t inputNode = 0;
    int16_t outputNode = 0;
    bool linearAxis = false;
    QuantityProbe quantity{};  // what the points are: the transfer unless the caller sets another
    double step = 0;
    double ratio = 1;
    double frequency = 0;  // of the point to compute next
    int16_t k = 0;         // number of the point to compute next, 1..N+1
    ResponsePoint previousButOne{};
    ResponsePoint previous{};
};

// What one step of the sweep produced: point k just computed (its level and
// phase are final; its delay is not yet known), and, from k = 2 on, point
// k - 1 complete with its delay when it has one.
struct SweepStep {
    int16_t k = 0;
    ResponsePoint current{};
    bool hasFinished = false;       // k >= 2
    ResponsePoint finished{};       // point k - 1
    bool finishedHasDelay = false;  // 3 <= k <= N (points 2..N-1), its neighbours at two frequencies
};

void SweepBegin(Sweep& sweep, const AnalysisParameters& parameters, int16_t usableNodes);

// Computes the next point; false once all N + 1 points are done.
bool SweepNext(Sweep& sweep, const NetworkModel& model, ResponseWork& work, SweepStep& step);

// SweepNext in its two halves, for callers that compute the points
// themselves (the batch sweep computes them on several threads):
//
//   while (SweepPending(sweep)) {
//       ResponsePoint point = ComputeSweepPoint(sweep, model, work);
//       AdvanceSweep(sweep, point, step);
//   }
bool SweepPending(const Sweep& sweep);

// The sweep's quantity (ResponseAt for the transfer) at the frequency of the
// point to compute next.
ResponsePoint ComputeSweepPoint(const Sweep& sweep, const NetworkModel& model, ResponseWork& work);

// Takes in point k as computed at the sweep's frequency, fills step, and
// moves on to point k + 1 as SkipSweepPoint does.
void AdvanceSweep(Sweep& sweep, ResponsePoint current, SweepStep& step);

// Moves on to point k + 1 without computing point k or touching the history:
// f + step on a linear axis, f * ratio on a logarithmic one.  Walking a copy
// of a sweep with it yields the frequencies the sweep will compute.
void SkipSweepPoint(Sweep& sweep);
