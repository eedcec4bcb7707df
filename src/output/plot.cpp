// The plot of a sweep, shared by the analysis run and the PNG export so that
// both draw the same picture.
#include "output/plot.h"

#include <limits>

#include "output/plot_frame.h"

void BeginPlot(Graphics& graphics, Traces& traces, const AnalysisParameters& parameters, std::string_view fileName,
               PlotMedium medium) {
    DrawPlotLabels(graphics, parameters, fileName, medium);
    DrawPlotFrame(graphics, parameters.linearAxis, parameters.startFrequency, parameters.stopFrequency);
    BeginTraces(traces, GetPlotArea(graphics), parameters);
}

void DrawSweepStep(Graphics& graphics, Traces& traces, const SweepStep& step, int16_t pointCount) {
    // For k = 1 and 2 there is no finished point with a delay; the traces
    // ignore the delay then.  A point that has none for another reason (its
    // neighbours at its own frequency) gets no segment either.
    const bool delayless = step.k >= 3 && step.k <= pointCount && !step.finishedHasDelay;
    const double delay = !step.hasFinished ? 0
                         : delayless       ? std::numeric_limits<double>::quiet_NaN()
                                           : step.finished.groupDelay;
    DrawTraceStep(graphics, traces, step.k, pointCount, step.current.level, step.current.phase,
                  PointFailed(step.current), delay);
}

// Step k draws the segments that end at point k - 1 and the delay of point
// k - 1 (NaN where the kept point shows none, as DrawSweepStep hands it).
void DrawKeptTraces(Graphics& graphics, Traces& traces, const SweepPoints& points) {
    const int16_t n = points.count;
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (int16_t k = 1; k <= n + 1; ++k) {
        const bool beyond = k > n;
        const ResponsePoint point = beyond ? ResponsePoint{} : points.points[static_cast<std::size_t>(k - 1)];
        const auto before = static_cast<std::size_t>(k >= 2 ? k - 2 : 0);
        const double delay = k >= 3 && points.hasDelay[before] ? points.points[before].groupDelay : none;
        DrawTraceStep(graphics, traces, k, n, point.level, point.phase, !beyond && PointFailed(point), delay);
    }
}
