// The response drawn as three curves into the plot area while the sweep
// runs: level in yellow, phase in green, group delay in light red, one
// straight segment per curve for each new point, nothing stored or redrawn.
//
// A point that could not be computed (its values are sentinels) is left out:
// no segment of any curve touches it, and no delay that depends on it is
// drawn, so a failure shows as a gap rather than as a value.  A transfer of
// exactly 0 is a value: its level lies far below the axis and its segments
// run off the bottom edge.
#pragma once

#include <cstdint>

#include "output/plot_frame.h"
#include "params/analysis_parameters.h"

// Computed once before the sweep from the plot area and the parameters.
struct TraceScales {
    double pixelsPerStep = 0;    // width / (pointCount - 1)
    double pixelsPerDb = 0;      // height / levelRange; negative for an upside-down axis
    double pixelsPerSecond = 0;  // height / delayRange
    double pixelsPerDegree = 0;  // height / 360
};

// Far-off levels and delays are held at this distance, inside the
// coordinates a line can be drawn with; clipping then cuts their segments at
// the edge of the plot area.
constexpr int16_t TRACE_CLAMP = 16383;

struct TracePoint {
    int16_t x = 0;
    int16_t yLevel = 0;
    int16_t yPhase = 0;
    bool failed = false;
};

struct Traces {
    TraceScales scales;
    int16_t height = 0;
    int16_t levelReference = 0;
    TracePoint previousButOne;  // point k - 2
    TracePoint previous;        // point k - 1
    int16_t previousDelay = 0;  // delay y of point k - 2
    bool previousDelayShown = false;
};

TraceScales ComputeTraceScales(const PlotArea& area, const AnalysisParameters& parameters);

// The nearest whole number, a half going to the even neighbour.
long double RoundHalfEven(long double v);

// The pixel coordinates of one point, in plot-area coordinates.
int16_t TraceX(const TraceScales& scales, int16_t k);  // k from 1
int16_t TraceLevelY(const TraceScales& scales, int16_t levelReference, double level);
int16_t TracePhaseY(const TraceScales& scales, int16_t height, double phase);
int16_t TraceDelayY(const TraceScales& scales, int16_t height, double delay);
// The plot-area x of any frequency on the axis of parameters, width pixels
// wide: logarithmic or linear between the start (x = 0) and the stop
// (x = width) frequency, rounded as the points are, held at the clamp far
// outside.  0 for every frequency when start and stop are equal.
int16_t TraceFrequencyX(const AnalysisParameters& parameters, int16_t width, double frequency);

void BeginTraces(Traces& traces, const PlotArea& area, const AnalysisParameters& parameters);

// Called for k = 1 to N + 1 with point k's level and phase, whether point k
// failed, and point k - 1's group delay (meaningless for k = 1 and 2).  From
// k = 3 on it draws the segments that end at point k - 1: phase, then delay
// (only for 4 <= k <= N), then level, so the level lies on top.  Graphics
// mode must be open with the plot area as the viewport.
void DrawTraceStep(Graphics& graphics, Traces& traces, int16_t k, int16_t n, double level, double phase, bool failed,
                   double delay);
