// The input reflection of a sweep on a Smith chart, drawn in the plot area
// in place of the response: the unit circle, the circles of resistance 0.2,
// 0.5, 1, 2 and 5 and the arcs of reactance +-0.2 to +-5 (normalised to Z0)
// in the grid's grey with their values in the 8 x 8 font, the trace of the
// reflection from point to point in the level's yellow, its first point
// marked with a ring and its last with a cross, a kept reference's trace
// beneath in its dim colour, and Z0 in the corner.  The chart is round on
// the screen's square pixels, and marked as drawn to scale, so that a
// display of cells keeps it round too.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/measure.h"
#include "analysis/ports.h"
#include "output/plot_frame.h"
#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"

constexpr uint8_t COLOUR_CHART_GRID = 7;
constexpr uint8_t COLOUR_CHART_LABEL = 15;
constexpr uint8_t COLOUR_CHART_TRACE = 14;
constexpr uint8_t COLOUR_CHART_REFERENCE = 6;

// The unit circle in plot-area pixels: its centre and radius.  The chart
// stands in the middle of the plot area with room for the labels around it.
struct SmithChart {
    int16_t centreX = 0;
    int16_t centreY = 0;
    int16_t radius = 0;
};

// Between the unit circle and the plot area's edge, for the labels.
constexpr int16_t SMITH_LABEL_MARGIN = 14;

SmithChart SmithChartIn(const PlotArea& area);

// The plot-area pixel of a reflection: right for a positive real part, up
// for a positive imaginary one, rounded to the nearest pixel and held within
// the coordinates a line can be drawn with far outside.
struct ChartPixel {
    int16_t x = 0;
    int16_t y = 0;
};
ChartPixel SmithChartPixel(const SmithChart& chart, const PortComplex& reflection);

// The whole picture for the sweep's points, whose ports must have been
// kept (KeepSweepPorts): the title, the frame, the chart, the traces and the
// labels below the plot area (the first and last frequencies by their marks,
// the file line as DrawPlotLabels writes it).  reference, when given and
// with its ports kept, is drawn beneath.  Graphics mode must be open; the
// plot area is left as the viewport.
void DrawSmithPicture(Graphics& graphics, std::string_view fileName, const SweepPoints& points,
                      const SweepPoints* reference, PlotMedium medium = PlotMedium::Screen);

// The box of the marker that stands on the chart at a reflection for the
// plot's cursor, half this wide either side of its pixel.
constexpr int16_t SMITH_MARKER_REACH = 4;
