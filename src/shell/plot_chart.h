// The Smith chart on a finished plot (its S key): shown in place of the
// response, whose picture is kept and put back whole; its cursor a marker
// at the reflection the cursor's point has; N on it the best match.
#pragma once

#include <memory>
#include <string>

#include "analysis/measure.h"
#include "analysis/ports.h"
#include "circuit/network_model.h"
#include "output/plot_cursor.h"
#include "output/plot_frame.h"
#include "platform/graphics/graphics.h"

struct PlotChart {
    bool shown = false;
    std::unique_ptr<Graphics> response;  // the response's picture while the chart is shown
};

// Keeps the ports of every shown point (against z0), keeps the response's
// picture (the marks must be off it) and draws the chart with the
// reference beneath when it has its ports.
void ShowPlotChart(PlotChart& chart, Graphics& graphics, const NetworkModel& model, ResponseWork& work,
                   const Probe& probe, double z0, const std::string& fileName, SweepPoints& shown,
                   const SweepPoints* reference);

// Puts the response's picture back as it was (the marks must be off it).
void HidePlotChart(PlotChart& chart, Graphics& graphics);

// The cursor's marker on the chart of the plot area at a port's
// reflection; none for a port that could not be computed.
ChartMarker ChartMarkerAt(const PlotArea& area, const InputPort& port);

// N: on the chart the best match of the shown points (their ports kept),
// the highest return loss; else the response's lowest level.  Either
// refined on the engine between the neighbours of the point found.
void FindPlotLowest(const PlotChart& chart, const NetworkModel& model, ResponseWork& work, const Probe& probe,
                    double z0, const SweepPoints& shown, bool linearAxis, Peak& best);
