// The plot's title, scales, frame and grid.  Everything is drawn once,
// before the sweep; the traces then draw into the plot area, which is left
// as the current viewport.
#include "output/plot_frame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "params/engineering_format.h"
#include "platform/graphics/graphics.h"
#include "platform/host/names.h"

namespace {

constexpr int16_t PLOT_LEFT = 50;
constexpr int16_t PLOT_TOP = 20;
constexpr int16_t WIDE_SCREEN_MAX_X = 639;  // EGA and VGA; anything else is the wider Hercules
constexpr int16_t TALL_SCREEN_MAX_Y = 479;  // VGA 640 x 480
constexpr int16_t GRID_DIVISIONS = 10;

constexpr uint8_t COLOUR_GRID = 7;
constexpr uint8_t COLOUR_PHASE = 2;
constexpr uint8_t COLOUR_DELAY = 12;
constexpr uint8_t COLOUR_LEVEL = 14;
constexpr uint8_t COLOUR_WHITE = 15;

// Equal ends give a logarithmic axis of no length; a tiny one keeps the
// pixels per unit finite, and puts every line but one far outside.
constexpr long double EQUAL_ENDS_LOG_RANGE = 1E-6L;

std::string RightAligned3(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(value));
    return text;
}

// The mantissa of x in scientific notation with four significant digits,
// 1.000 to 9.999, rounded to nearest (9.9996 becomes 1.000 of the next
// decade).
long double FourDigitMantissa(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", x);
    // Only the digits before the exponent.
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == 'e') *c = '\0';
    }
    return std::strtold(text, nullptr);
}

// Adds a line at x when its pixel lies in the plot area; lines outside it,
// however far, would be clipped away.
void AddGridLine(GridLines& lines, long double x, int16_t width) {
    if (!(x > -1.0L && x < width + 1.0L)) return;
    const long double pixel = std::nearbyint(x);
    if (pixel < 0 || pixel > width || lines.count >= MAX_GRID_LINES) return;
    lines.x[static_cast<std::size_t>(lines.count++)] = static_cast<int16_t>(pixel);
}

void LinearGridLines(int16_t width, GridLines& lines) {
    const int16_t step = static_cast<int16_t>(width / GRID_DIVISIONS);
    if (step <= 0) return;
    // The line after the one on the right edge lies outside and is clipped.
    for (int32_t x = step; x <= width; x += step) AddGridLine(lines, x, width);
}

// A line at every k x 10^n between the ends.  The first candidate is the
// whole part of the start's mantissa; the k = 10 line of a decade is the
// decade line of the next one, so each further decade starts at k = 2
// going up, at k = 9 going down.
void LogGridLines(double s, double t, int16_t width, GridLines& lines) {
    if (!(s > 0 && t > 0 && std::isfinite(s) && std::isfinite(t)) || width <= 0) return;
    const long double m = FourDigitMantissa(s);
    int k = static_cast<int>(m);
    long double range = t >= s ? std::log(static_cast<long double>(t) / s) : std::log(static_cast<long double>(s) / t);
    if (range == 0) range = EQUAL_ENDS_LOG_RANGE;
    const long double perUnit = width / range;
    const long double perDecade = perUnit * std::log(10.0L);
    long double x = 0;
    if (t >= s) {
        long double base = -std::log(m) * perUnit;
        do {
            x = base + std::log(static_cast<long double>(k)) * perUnit;
            AddGridLine(lines, x, width);
            ++k;
            if (k > 10 || x > width) {
                base += perDecade;
                k = 2;
            }
        } while (!(x > width));
    } else {
        long double base = std::log(m) * perUnit;
        do {
            x = base - std::log(static_cast<long double>(k)) * perUnit;
            AddGridLine(lines, x, width);
            --k;
            if (k < 1 || x > width) {
                base += perDecade;
                k = 9;
            }
        } while (!(x > width));
    }
}

// Level labels: top, middle and bottom of the level axis; an edge's is
// right-aligned in 3, then "dB".
std::string LevelEdgeLabel(int32_t level) { return RightAligned3(level) + "dB"; }

std::string LevelMiddleLabel(int16_t levelReference, int16_t levelRange) {
    // Twice the middle level is a whole number; halving it exactly tells
    // whether the middle falls on a whole dB.
    const int32_t twice = 2 * static_cast<int32_t>(levelReference) - levelRange;
    if (twice % 2 == 0) return LevelEdgeLabel(twice / 2);
    // Halfway between two whole numbers: the whole part (toward zero) and
    // ".5", which for -0.5 would lose its sign.
    if (twice == -1) return "-0.5";
    return RightAligned3(twice / 2) + ".5";
}

// Delay labels: the value at the top of the axis (the engineering text, 7
// characters), its unit below it (two spaces, the suffix letter, "S").
std::string DelayValueLabel(double delayRange) { return std::string(TextView(FormatEngineering(delayRange))); }

std::string DelayUnitLabel(double delayRange) {
    const std::string value = DelayValueLabel(delayRange);
    const char suffix = value.size() >= 7 ? value[6] : ' ';
    return std::string("  ") + suffix + "S";
}

// The frequency in the middle of the axis: the mean on a linear axis, the
// geometric mean on a logarithmic one.
double MiddleFrequency(bool linearAxis, double startFrequency, double stopFrequency) {
    const long double s = startFrequency, t = stopFrequency;
    return static_cast<double>(linearAxis ? (s + t) / 2 : std::sqrt(s * t));
}

// The engineering text, then "Hz".
std::string FrequencyLabel(double frequency) { return std::string(TextView(FormatEngineering(frequency))) + "Hz"; }

}  // namespace

void DrawPlotTitle(Graphics& graphics, std::string_view text) {
    GraphicsClearViewport(graphics);
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetColour(graphics, COLOUR_WHITE);
    GraphicsSetTextStyle(graphics, GraphicsFont::Triplex, 2);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsText(graphics, static_cast<int16_t>((GraphicsMaxX(graphics) + 1) / 2), 0, text);
}

PlotArea PlotAreaForScreen(int16_t maxX, int16_t maxY) {
    PlotArea area;
    area.left = PLOT_LEFT;
    area.top = PLOT_TOP;
    area.width = maxX == WIDE_SCREEN_MAX_X ? 540 : 620;
    area.height = maxY == TALL_SCREEN_MAX_Y ? 430 : 300;
    return area;
}

PlotArea GetPlotArea(const Graphics& graphics) {
    return PlotAreaForScreen(GraphicsMaxX(graphics), GraphicsMaxY(graphics));
}

void VerticalGridLines(bool linearAxis, double startFrequency, double stopFrequency, int16_t width, GridLines& lines) {
    lines.count = 0;
    if (linearAxis) {
        LinearGridLines(width, lines);
    } else {
        LogGridLines(startFrequency, stopFrequency, width, lines);
    }
}

std::string PlotFileLine(std::string_view fileName, PlotMedium medium) {
    constexpr std::string_view ESCAPE_NOTE = "   Escape to End";
    const std::string note =
        medium == PlotMedium::Screen ? std::string(ESCAPE_NOTE) : std::string(ESCAPE_NOTE.size(), ' ');
    return "FILE: " + HostNameToScreen(fileName) + note;
}

void DrawPlotLabels(Graphics& graphics, const AnalysisParameters& parameters, std::string_view fileName,
                    PlotMedium medium) {
    const PlotArea area = GetPlotArea(graphics);
    const int16_t right = static_cast<int16_t>(area.left + area.width);
    const int16_t bottom = static_cast<int16_t>(area.top + area.height);
    const int16_t middleY = static_cast<int16_t>(area.top + area.height / 2);
    const int16_t middleX = static_cast<int16_t>(area.left + area.width / 2);

    DrawPlotTitle(graphics, "NETWORK RESPONSE");
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);

    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Right, GraphicsVertical::Centre);
    GraphicsSetColour(graphics, COLOUR_LEVEL);
    const int16_t levelX = static_cast<int16_t>(area.left - 2);
    GraphicsText(graphics, levelX, area.top, LevelEdgeLabel(parameters.levelReference));
    GraphicsText(graphics, levelX, middleY, LevelMiddleLabel(parameters.levelReference, parameters.levelRange));
    GraphicsText(graphics, levelX, bottom,
                 LevelEdgeLabel(static_cast<int32_t>(parameters.levelReference) - parameters.levelRange));

    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Centre);
    GraphicsSetColour(graphics, COLOUR_PHASE);
    const int16_t outsideX = static_cast<int16_t>(right + 5);
    GraphicsText(graphics, outsideX, area.top, "+180");
    GraphicsText(graphics, outsideX, middleY, " 0  ");
    GraphicsText(graphics, outsideX, bottom, "-180");

    // The value and "  0" begin just inside the plot area, with a blank, so
    // clearing the area for the frame takes nothing visible away.
    GraphicsSetColour(graphics, COLOUR_DELAY);
    const int16_t insideX = static_cast<int16_t>(right - 2);
    GraphicsText(graphics, insideX, static_cast<int16_t>(area.top + 10), DelayValueLabel(parameters.delayRange));
    GraphicsText(graphics, outsideX, static_cast<int16_t>(area.top + 20), DelayUnitLabel(parameters.delayRange));
    GraphicsText(graphics, insideX, static_cast<int16_t>(bottom - 10), "  0");

    const double middle = MiddleFrequency(parameters.linearAxis, parameters.startFrequency, parameters.stopFrequency);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsSetColour(graphics, COLOUR_WHITE);
    const int16_t frequencyY = static_cast<int16_t>(bottom + 8);
    GraphicsText(graphics, area.left, frequencyY, FrequencyLabel(parameters.startFrequency));
    GraphicsText(graphics, middleX, frequencyY, FrequencyLabel(middle));
    GraphicsText(graphics, right, frequencyY, FrequencyLabel(parameters.stopFrequency));

    // The name in the screen's characters, as the menu shows it.
    GraphicsSetColour(graphics, COLOUR_LEVEL);
    GraphicsText(graphics, middleX, static_cast<int16_t>(bottom + 18), PlotFileLine(fileName, medium));
}

void DrawPlotFrame(Graphics& graphics, bool linearAxis, double startFrequency, double stopFrequency) {
    const PlotArea area = GetPlotArea(graphics);
    const int16_t w = area.width, h = area.height;
    GraphicsSetViewport(graphics, area.left, area.top, static_cast<int16_t>(area.left + w),
                        static_cast<int16_t>(area.top + h), true);
    GraphicsSetColour(graphics, COLOUR_GRID);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    GraphicsRectangle(graphics, 0, 0, w, h);

    // Ten dash-dot lines, the last on the bottom edge; the one after it lies
    // below the area and is clipped.
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Centre, GRAPHICS_NORMAL_WIDTH);
    const int16_t step = static_cast<int16_t>(h / GRID_DIVISIONS);
    int32_t y = step;
    int32_t previous = 0;
    do {
        GraphicsLine(graphics, 1, static_cast<int16_t>(y), static_cast<int16_t>(w - 1), static_cast<int16_t>(y));
        previous = y;
        y += step;
    } while (step > 0 && previous <= h);
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Solid, GRAPHICS_NORMAL_WIDTH);

    GridLines lines;
    VerticalGridLines(linearAxis, startFrequency, stopFrequency, w, lines);
    for (int16_t i = 0; i < lines.count; ++i) {
        const int16_t x = lines.x[static_cast<std::size_t>(i)];
        GraphicsLine(graphics, x, 1, x, static_cast<int16_t>(h - 1));
    }
}
