// The plot of a sweep, shared by the analysis run and the PNG export so that
// both draw the same picture.
#include "output/plot.h"

#include "output/plot_frame.h"

void BeginPlot(Traces& traces, const AnalysisParameters& parameters, std::string_view fileName) {
    DrawPlotLabels(parameters, fileName);
    DrawPlotFrame(parameters.linearAxis, parameters.startFrequency, parameters.stopFrequency);
    BeginTraces(traces, GetPlotArea(), parameters);
}

void DrawSweepStep(Traces& traces, const SweepStep& step, int16_t pointCount) {
    // For k = 1 and 2 there is no finished point with a delay; the traces
    // ignore the delay then.
    const double delay = step.hasFinished ? step.finished.groupDelay : 0;
    DrawTraceStep(traces, step.k, pointCount, step.current.level, step.current.phase, PointFailed(step.current), delay);
}
