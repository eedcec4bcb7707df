// Measuring on the finished plot: the keys read while a complete plot is on
// display, until Escape ends it.  Left and Right move a cursor one sweep
// point, PgUp ten up in frequency and PgDn ten down, Home and End to the
// ends (the first Left, Right, PgUp or PgDn puts it on the middle point);
// the footer row reads its point out.  G puts it at a typed frequency,
// computed there; Space leaves a mark where it stands (Space again takes it
// away), and the footer then reads the difference from the mark to the
// cursor.  B finds the -3 dB band and marks its edges, D asks for another
// depth, P finds the peak, K keeps the plot as the reference that later
// plots draw beneath their traces (K again on the same plot drops it), W
// saves the picture as PNG, T tunes a component's value
// (shell/plot_tune.h), the other keys measuring the new curve meanwhile, M
// draws the envelope of a tolerance analysis beneath (shell/plot_tolerance.h).
// Until one of these keys is pressed the picture is exactly as drawn.
#pragma once

#include <string>

#include "analysis/measure.h"
#include "analysis/tolerance.h"
#include "circuit/circuit_text.h"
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
    bool referenceDrawn = false;             // the plot on display was drawn with the reference
    double bandDrop = DEFAULT_BAND_DROP_DB;  // the depth of B's band, as D last set it
    ToleranceSettings toleranceSettings;     // M's: the command line's --runs, --seed, --dist, --tolerance-all
    // Z0 of the readout's return loss and of the Smith chart (--z0).
    double referenceImpedance = DEFAULT_REFERENCE_IMPEDANCE;
};

// The footer texts of K.
constexpr std::string_view REFERENCE_KEPT = "Reference kept: later plots show it beneath";
constexpr std::string_view REFERENCE_REPLACED = "Reference replaced by this plot";
constexpr std::string_view REFERENCE_DROPPED = "Reference dropped";

// What T, tuning a value (shell/plot_tune.h), changes when the value is
// kept: the circuit text the plot was computed from, and its model.
// Without it T does nothing.
struct PlotTuning {
    CircuitText* text = nullptr;
    NetworkModel* model = nullptr;
};

// The plot of `parameters` for `fileName` is on display, its points in
// memory.shown; reads keys until Escape (lastKey 27 on return).  The model is
// the one the plot was computed from, for the band's edges.
void MeasurePlot(Console& console, Graphics& graphics, const NetworkModel& model, const AnalysisParameters& parameters,
                 const std::string& fileName, PlotMemory& memory, KeyCode& lastKey, PlotTuning* tuning = nullptr);
