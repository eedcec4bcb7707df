// The legend of the curves that are not the live ones: a column of rows in
// the 8 x 8 font in the free area right of the plot area, between the phase
// and delay labels, each row in the colour of the curve it names.  The kept
// reference takes the first rows ("ref" in each of its colours), a family
// of runs the rows after them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "output/plot_frame.h"
#include "platform/graphics/graphics.h"

// The levels of a family of runs, one colour a run, in this order and round
// again: no two neighbours alike, and none of them the colour of a live
// trace (yellow, green, light red), of the reference (brown, cyan, red) or
// of the grid (light grey).  A family is drawn only into a picture file,
// which has no cursor and no mark, so their light cyan and light magenta
// are free there, as is the white of the labels, which no curve has.
constexpr std::array<uint8_t, 6> FAMILY_COLOURS = {11, 13, 10, 15, 9, 5};

uint8_t FamilyColour(int run);

struct LegendRow {
    std::string text;
    uint8_t colour = 15;
    bool run = false;  // the row names a run (not a heading)
};

// The y (screen) of legend row `index` from the top, clear of the phase
// and delay labels; -1 when the free area has no such row.
int16_t LegendRowY(const PlotArea& area, int16_t index);

// How many rows the free area holds.
int16_t LegendRowCount(const PlotArea& area);

// Writes rows from row `first` on, each cut to the free area's width.
// When they do not all fit, the last row that does says how many runs are
// left out ("+12").  Graphics mode must be open; the viewport in force is
// kept.
void DrawPlotLegend(Graphics& graphics, std::span<const LegendRow> rows, int16_t first);
