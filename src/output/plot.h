// The plot of a sweep as the analysis run and the PNG export draw it: the
// labels, the frame and the traces' scales first, then one step of the traces
// for each point the sweep computes.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/measure.h"
#include "analysis/sweep.h"
#include "output/plot_frame.h"
#include "output/traces.h"
#include "params/analysis_parameters.h"

// Graphics mode must be open.  Leaves the plot area as the viewport.
void BeginPlot(Graphics& graphics, Traces& traces, const AnalysisParameters& parameters, std::string_view fileName,
               PlotMedium medium = PlotMedium::Screen);

// Draws what a step of the sweep completes; a point that could not be
// computed is drawn as a gap.
void DrawSweepStep(Graphics& graphics, Traces& traces, const SweepStep& step, int16_t pointCount);

// The traces of a finished sweep drawn again from its kept points, segment
// for segment as the sweep drew them: traces begun for the same sweep.  The
// point beyond the stop frequency, which the sweep computed last, is never
// drawn, and nothing drawn depends on its values.
void DrawKeptTraces(Graphics& graphics, Traces& traces, const SweepPoints& points);
