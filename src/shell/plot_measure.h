// Measuring on the finished plot: the keys read while a complete plot is on
// display, until Escape ends it.  Left and Right move a cursor one sweep
// point, PgUp and PgDn ten, Home and End to the ends (the first Left, Right,
// PgUp or PgDn puts it on the middle point); the footer row reads its point
// out.  B finds the -3 dB band, P the peak, K keeps the plot as the
// reference that later plots draw beneath their traces (K again on the same
// plot drops it), W saves the picture as PNG.  Until one of these keys is
// pressed the picture is exactly as drawn.
#pragma once

#include <string>

#include "analysis/measure.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"
#include "ui/console_helpers.h"

// What the plot keeps from one plot to the next, for the whole run: the
// points of the plot on display and the kept reference.  Zap and Load leave
// the reference as it is.
struct PlotMemory {
    SweepPoints shown;
    SweepPoints reference;
    bool hasReference = false;
    bool referenceDrawn = false;  // the plot on display was drawn with the reference
};

// The footer texts of K.
constexpr std::string_view REFERENCE_KEPT = "Reference kept: later plots show it beneath";
constexpr std::string_view REFERENCE_REPLACED = "Reference replaced by this plot";
constexpr std::string_view REFERENCE_DROPPED = "Reference dropped";

// The plot of `parameters` for `fileName` is on display, its points in
// memory.shown; reads keys until Escape (lastKey 27 on return).  The model is
// the one the plot was computed from, for the band's edges.
void MeasurePlot(Console& console, Graphics& graphics, const NetworkModel& model, const AnalysisParameters& parameters,
                 const std::string& fileName, PlotMemory& memory, KeyCode& lastKey);
