// The finished plot as a measuring instrument: a cursor line on one sweep
// point, which puts back exactly what it covered when it moves, and the
// footer row under the frequency labels, where the file line stands, which
// reads the cursor's point out or says what a key did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "platform/graphics/graphics.h"

// White: no trace, reference or grid line is drawn in it.
constexpr uint8_t COLOUR_CURSOR = 15;

struct PlotCursor {
    bool shown = false;
    int16_t x = 0;  // screen x of the line
    int16_t top = 0;
    int16_t bottom = 0;
    std::array<uint8_t, GRAPHICS_MAX_HEIGHT> beneath{};  // rows top..bottom as they were
};

// The line at plot-area x, from the top to the bottom edge of the plot area;
// a cursor already shown is taken away first.
void ShowPlotCursor(Graphics& graphics, PlotCursor& cursor, int16_t plotX);
void HidePlotCursor(Graphics& graphics, PlotCursor& cursor);

// Clears the footer row across the screen and writes text centred where the
// file line stands, in the file line's colour.  The plot area stays the
// viewport.
void DrawPlotFooter(Graphics& graphics, std::string_view text);

// A point in the listing's number formats, as the footer shows it:
// "1.000MHz  333.3m  -9.54dB  -123.45  711.4nS", the delay only when given,
// then "  d -3.52dB" when a difference to the reference is given.  A point
// that could not be computed reads "1.000MHz  not computed".
std::string CursorReadout(const ResponsePoint& point, bool hasDelay, bool hasDifference, double difference);

// "-3dB: 997.6 Hz" for one edge, "-3dB: 9.987kHz to 1.001MHz, BW 991.0kHz"
// for two, and what is missing otherwise.
std::string BandReadout(const Band& band);
