// The finished plot as a measuring instrument: the marks shown over the
// picture (the cursor on one frequency, the mark left where the cursor
// stood, the edges of a band), all on the graphics overlay so that they take
// nothing away from the picture, and the footer row under the frequency
// labels, where the file line stands, which reads out what they measure.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/response.h"
#include "output/plot_frame.h"
#include "output/traces.h"
#include "platform/graphics/graphics.h"

// No trace, reference or grid line is drawn in these.
constexpr uint8_t COLOUR_CURSOR = 11;  // light cyan: the cursor and the band's edges
constexpr uint8_t COLOUR_MARK = 13;    // light magenta

// A line down the plot area at plot-area x, and the heights (plot-area y)
// of the traces it crosses there, each marked with a small box.
constexpr std::size_t PLOT_LINE_CROSSINGS = 3;
struct PlotLine {
    bool shown = false;
    int16_t x = 0;
    std::array<int16_t, PLOT_LINE_CROSSINGS> crossings{};
    int16_t crossingCount = 0;
};

// The line at x over a point: boxes where its level, its phase and (with
// hasDelay) its delay lie, as the traces place them; a point that could not
// be computed has none.
PlotLine PlotLineAt(const PlotArea& area, const TraceScales& scales, int16_t levelReference, int16_t x,
                    const ResponsePoint& point, bool hasDelay);

// One edge of a band, at plot-area x.
struct PlotEdge {
    bool shown = false;
    int16_t x = 0;
};

// The cursor on a chart (the Smith chart): a box about the pixel at
// plot-area (x, y) instead of a line down the plot.
struct ChartMarker {
    bool shown = false;
    int16_t x = 0;
    int16_t y = 0;
};

struct PlotMarks {
    PlotLine cursor;
    PlotLine mark;
    std::array<PlotEdge, 2> edges{};
    ChartMarker chart;
};

// Takes the overlay away and draws the marks on it anew: the edges (a
// dotted line, a triangular tick on the frame's top and bottom edges), the
// mark, then the cursor over them.  The mark and the cursor are lines two
// pixels wide, from x on, but always inside the frame, so that they show at
// the first and the last point too.  The chart's marker is a square box
// two pixels thick, CHART_MARKER_REACH about its pixel, inside the frame.
constexpr int16_t CHART_MARKER_REACH = 5;
void DrawPlotMarks(Graphics& graphics, const PlotMarks& marks);
// Takes them all away: the picture is exactly as drawn.
void HidePlotMarks(Graphics& graphics);

// Clears the footer row across the screen and writes text centred where the
// file line stands, in the file line's colour.  The plot area stays the
// viewport.
void DrawPlotFooter(Graphics& graphics, std::string_view text);
