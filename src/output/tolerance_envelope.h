// The envelope of a tolerance analysis drawn beneath a plot: for each of
// the three curves the band from its lowest to its highest value over the
// runs, in the curve's dim colour (level brown, phase cyan, delay red),
// its two edges drawn as lines and the band between them hatched, one
// diagonal pixel in four, so that the nominal curve on top stays readable
// and the three bands can be told apart where they overlap (the level's
// hatch leans one way, the phase's the other, the delay's stands upright).
// Drawn before the traces, phase first and level last, as the traces are.
#pragma once

#include <cstdint>

#include "analysis/measure.h"
#include "analysis/tolerance_runs.h"
#include "output/traces.h"
#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"

constexpr uint8_t COLOUR_ENVELOPE_LEVEL = 6;
constexpr uint8_t COLOUR_ENVELOPE_PHASE = 3;
constexpr uint8_t COLOUR_ENVELOPE_DELAY = 4;

// Graphics mode must be open with the plot area as the viewport and traces
// begun for parameters (BeginPlot); the statistics are those of the
// plot's own sweep.  A point without values over the runs is a gap.
void DrawToleranceEnvelope(Graphics& graphics, const Traces& traces, const ToleranceStatistics& statistics);

// The legend rows the envelope takes ("tol" in each of its colours), from
// row `first` on.
constexpr int16_t ENVELOPE_LEGEND_ROWS = 3;
void DrawEnvelopeLegend(Graphics& graphics, int16_t first);
