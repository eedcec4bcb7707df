// M on the finished plot: the tolerance analysis of the plot's circuit with
// the tolerances its file gives (the command line's --runs, --seed, --dist
// and --tolerance-all), its envelope drawn beneath the traces as qz --plot
// --tolerance draws it; a second M takes it away.  While it is shown the
// cursor's readout adds the standard deviation of the level over the runs
// at its point ("-3.02dB ±0.41"), and B the deviations of the band's edges
// and width, found on every run.  The plot's own points stay the nominal
// analysis: the runs only add the envelope.
#pragma once

#include <memory>
#include <string>

#include "analysis/measure.h"
#include "analysis/tolerance.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"

// The footer's word for a circuit without tolerances, with the format.
constexpr std::string_view NO_TOLERANCES =
    "No tolerances: write one after a value, R1 1 2 1k 5 is 1 kohm \xF1"
    "5 %";

struct ToleranceSpace;  // the analysis and what it works in

struct PlotTolerance {
    bool shown = false;
    std::shared_ptr<ToleranceSpace> space;
};

// The plot as it is on display: its sweep, circuit and picture.
struct ShownPlot {
    const CircuitText& text;
    const NetworkModel& model;
    const AnalysisParameters& parameters;
    const std::string& fileName;
    const SweepPoints& points;
    const SweepPoints* reference;  // drawn beneath, or null
};

// M: the analysis run and its envelope drawn, or (shown already) the
// envelope taken away; the footer's text of what was done.  The picture is
// drawn anew either way (marks are the caller's).
std::string ToggleTolerances(PlotTolerance& tolerance, const ShownPlot& plot, const ToleranceSettings& settings,
                             Graphics& graphics);

// The plot drawn anew from an empty screen: labels, frame, the envelope
// when shown, the reference, the traces of the points.
void DrawShownPlot(Graphics& graphics, const ShownPlot& plot, const PlotTolerance& tolerance);

// The standard deviation of the level over the runs at sweep point
// `point` (from 0); false when the envelope is not shown or the point has
// too few values.
bool LevelSpreadAt(const PlotTolerance& tolerance, int16_t point, double& deviation);

// The standard deviations over the runs of the band's edges and width,
// each with whether the runs give one (at least two of them have it).
struct BandSpread {
    bool lower = false;
    double lowerDeviation = 0;
    bool upper = false;
    double upperDeviation = 0;
    bool width = false;
    double widthDeviation = 0;
};

// B with the envelope shown: the runs' bands at dropDb (found on every run
// at the first B for that depth).
BandSpread BandSpreadOf(PlotTolerance& tolerance, const ShownPlot& plot, double dropDb);
