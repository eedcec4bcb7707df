// A kept sweep drawn as the reference beneath a plot: its level, phase and
// delay in dim colours that no live trace has (brown, cyan, red), placed by
// frequency on the plot's own axis and scales, so that a reference from
// another sweep lies where its frequencies fall, and a legend row "ref" in
// each of its colours (output/plot_legend.h).  Drawn before the traces,
// which then lie on top of it.
#pragma once

#include <cstdint>

#include "analysis/measure.h"
#include "output/traces.h"
#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"

constexpr uint8_t COLOUR_REFERENCE_LEVEL = 6;
constexpr uint8_t COLOUR_REFERENCE_PHASE = 3;
constexpr uint8_t COLOUR_REFERENCE_DELAY = 4;

// Graphics mode must be open with the plot area as the viewport, and
// traces begun for parameters (BeginPlot).  A reference of the plot's own
// sweep takes the traces' own x positions, so it lies exactly beneath them.
// Points that could not be computed are gaps, as in the traces.
void DrawReferenceTraces(Graphics& graphics, const Traces& traces, const AnalysisParameters& parameters, int16_t width,
                         const SweepPoints& reference);

// The legend rows the reference takes.
constexpr int16_t REFERENCE_LEGEND_ROWS = 3;

// The level of kept points alone, in one colour, as the reference's is
// drawn: a curve of a family.
void DrawKeptLevel(Graphics& graphics, const Traces& traces, const AnalysisParameters& parameters, int16_t width,
                   const SweepPoints& points, uint8_t colour);
