// The plot's picture before the traces: the title, the level, phase and
// delay scales, the frequency labels and the file line, the plot area's frame
// and its grid.  The plot area's size follows the size of the graphics
// screen; on return from DrawPlotFrame the plot area is the current viewport,
// with clipping on, so the traces are drawn in its coordinates.
//
// The plot area and the grid positions are computed by pure functions of
// their own, which the drawing operations use and the tests check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"

// The plot rectangle in screen pixels.  Inside it, (0, 0) is the top left
// corner and (width, height) the bottom right.
struct PlotArea {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// From the screen's largest x and y: 540 wide when the largest x is 639
// (EGA, VGA), 620 otherwise (Hercules); 430 high when the largest y is 479
// (VGA 640 x 480), 300 otherwise.
PlotArea PlotAreaForScreen(int16_t maxX, int16_t maxY);
PlotArea GetPlotArea(const Graphics& graphics);  // for the graphics screen that is open

// The x positions (plot-area pixels) of the vertical grid lines that fall
// inside the plot area, 0 to width, in the order they are drawn.  On a
// logarithmic axis a line stands at every frequency k x 10^n (k 1 to 9)
// between the ends, either way round; on a linear axis the width is divided
// in ten.
constexpr int16_t MAX_GRID_LINES = 160;
struct GridLines {
    std::array<int16_t, MAX_GRID_LINES> x{};
    int16_t count = 0;
};
void VerticalGridLines(bool linearAxis, double startFrequency, double stopFrequency, int16_t width, GridLines& lines);

// Where a plot is shown.  On the screen the file line ends with "   Escape
// to End"; a picture in a file has nothing to escape, and there the note is
// blanks of its width, so that the name stands where the screen shows it.
enum class PlotMedium : uint8_t { Screen, File };

// The file line under the frequency labels, centred below the plot area.
std::string PlotFileLine(std::string_view fileName, PlotMedium medium);

// Clears the screen and writes the title centred on its top row in the
// stroked font (the first step of the labels).
void DrawPlotTitle(Graphics& graphics, std::string_view text);

// The drawing operations; graphics mode must be open.
void DrawPlotLabels(Graphics& graphics, const AnalysisParameters& parameters, std::string_view fileName,
                    PlotMedium medium = PlotMedium::Screen);
void DrawPlotFrame(Graphics& graphics, bool linearAxis, double startFrequency, double stopFrequency);
