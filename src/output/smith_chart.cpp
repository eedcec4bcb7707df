// The Smith chart.  A reflection r = (z - 1) / (z + 1) of the normalised
// impedance z = R + jX maps the right half plane of z onto the unit disc:
// a resistance R is the circle about (R / (1 + R), 0) of radius 1 / (1 + R),
// a reactance X the arc about (1, 1 / X) of radius 1 / |X| inside the disc.
// Both are drawn as short straight lines a degree of their own circle
// apart, a few pixels each.
#include "output/smith_chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "output/traces.h"
#include "params/engineering_format.h"

namespace {

constexpr long double PI = 3.141592653589793238462643383279503L;
constexpr long double DEGREE = PI / 180;

constexpr std::array<long double, 5> CHART_VALUES = {0.2L, 0.5L, 1.0L, 2.0L, 5.0L};
constexpr std::array<const char*, 5> CHART_LABELS = {"0.2", "0.5", "1", "2", "5"};
constexpr std::array<const char*, 5> PLUS_LABELS = {"+0.2", "+0.5", "+1", "+2", "+5"};
constexpr std::array<const char*, 5> MINUS_LABELS = {"-0.2", "-0.5", "-1", "-2", "-5"};

// A reactance label stands this far outside the unit circle.
constexpr int16_t LABEL_GAP = 4;
// The first point's ring and the last point's cross reach this far from it.
constexpr int16_t END_MARK_REACH = 3;
// The first and last frequencies stand on the row of the response's
// frequency labels, and the file line below them.
constexpr int16_t LEGEND_OFFSET = 8;
constexpr int16_t FILE_LINE_OFFSET = 18;
// Z0 in the plot area's top left corner, a row below its edge, so that a
// display of cells keeps the frame's top row clear.
constexpr int16_t Z0_LABEL_X = 6;
constexpr int16_t Z0_LABEL_Y = 20;

struct Point {
    long double re = 0;
    long double im = 0;
};

ChartPixel PixelOf(const SmithChart& chart, Point p) {
    const auto coordinate = [](long double v) {
        return static_cast<int16_t>(std::clamp<long double>(std::nearbyint(v), -TRACE_CLAMP, TRACE_CLAMP));
    };
    return {coordinate(chart.centreX + p.re * chart.radius), coordinate(chart.centreY - p.im * chart.radius)};
}

void LineBetween(Graphics& graphics, ChartPixel a, ChartPixel b) { GraphicsLine(graphics, a.x, a.y, b.x, b.y); }

// The arc of the circle about `centre` of `radius` (in reflection units)
// from angle `from` to angle `to` (radians), a degree a line.
void DrawArc(Graphics& graphics, const SmithChart& chart, Point centre, long double radius, long double from,
             long double to) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / DEGREE)));
    ChartPixel last = PixelOf(chart, {centre.re + radius * std::cos(from), centre.im + radius * std::sin(from)});
    for (int k = 1; k <= steps; ++k) {
        const long double angle = from + (to - from) * k / steps;
        const ChartPixel next =
            PixelOf(chart, {centre.re + radius * std::cos(angle), centre.im + radius * std::sin(angle)});
        LineBetween(graphics, last, next);
        last = next;
    }
}

// Where the arc of reactance x meets the unit circle: r = (jx - 1) / (jx + 1).
Point UnitCircleEnd(long double x) { return {(x * x - 1) / (x * x + 1), 2 * x / (x * x + 1)}; }

void DrawGrid(Graphics& graphics, const SmithChart& chart) {
    GraphicsSetColour(graphics, COLOUR_CHART_GRID);
    DrawArc(graphics, chart, {0, 0}, 1, 0, 2 * PI);
    for (const long double r : CHART_VALUES) DrawArc(graphics, chart, {r / (1 + r), 0}, 1 / (1 + r), 0, 2 * PI);
    for (const long double x : CHART_VALUES) {
        // From the unit circle round to the point r = 1, which lies straight
        // below the arc's centre (above it for a negative reactance).
        const Point end = UnitCircleEnd(x);
        const long double from = std::atan2(end.im - 1 / x, end.re - 1);
        const long double start = from < 0 ? from + 2 * PI : from;
        DrawArc(graphics, chart, {1, 1 / x}, 1 / x, start, 1.5L * PI);
        DrawArc(graphics, chart, {1, -1 / x}, 1 / x, 2 * PI - start, 0.5L * PI);
    }
    LineBetween(graphics, PixelOf(chart, {-1, 0}), PixelOf(chart, {1, 0}));
}

void DrawLabels(Graphics& graphics, const SmithChart& chart) {
    GraphicsSetColour(graphics, COLOUR_CHART_LABEL);
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    // The resistances just above the axis, where their circles cross it
    // on the left.
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Bottom);
    for (std::size_t i = 0; i < CHART_VALUES.size(); ++i) {
        const long double r = CHART_VALUES[i];
        const ChartPixel at = PixelOf(chart, {(r - 1) / (r + 1), 0});
        GraphicsText(graphics, at.x, static_cast<int16_t>(at.y - 2), CHART_LABELS[i]);
    }
    // The reactances outside the unit circle at their arcs' ends, justified
    // away from the circle.
    const long double outside = 1 + static_cast<long double>(LABEL_GAP) / chart.radius;
    for (std::size_t i = 0; i < CHART_VALUES.size(); ++i) {
        for (const int sign : {1, -1}) {
            const Point end = UnitCircleEnd(sign * CHART_VALUES[i]);
            const ChartPixel at = PixelOf(chart, {end.re * outside, end.im * outside});
            const GraphicsHorizontal horizontal = end.re < -0.2L  ? GraphicsHorizontal::Right
                                                  : end.re > 0.2L ? GraphicsHorizontal::Left
                                                                  : GraphicsHorizontal::Centre;
            const GraphicsVertical vertical = end.im > 0.5L    ? GraphicsVertical::Bottom
                                              : end.im < -0.5L ? GraphicsVertical::Top
                                                               : GraphicsVertical::Centre;
            GraphicsSetTextJustify(graphics, horizontal, vertical);
            GraphicsText(graphics, at.x, at.y, sign > 0 ? PLUS_LABELS[i] : MINUS_LABELS[i]);
        }
    }
}

bool OnChart(const SweepPoints& points, std::size_t i) { return points.ports[i].outcome != PortOutcome::Failed; }

Point AsPoint(const PortComplex& value) { return {value.re, value.im}; }

void DrawTrace(Graphics& graphics, const SmithChart& chart, const SweepPoints& points, uint8_t colour) {
    if (!points.hasPorts) return;
    GraphicsSetColour(graphics, colour);
    const auto count = static_cast<std::size_t>(points.count);
    for (std::size_t i = 1; i < count; ++i) {
        if (!OnChart(points, i - 1) || !OnChart(points, i)) continue;
        LineBetween(graphics, PixelOf(chart, AsPoint(points.ports[i - 1].reflection)),
                    PixelOf(chart, AsPoint(points.ports[i].reflection)));
    }
}

void DrawRing(Graphics& graphics, ChartPixel at) {
    const int16_t r = END_MARK_REACH;
    const std::array<std::array<int16_t, 2>, 8> ring = {
        {{0, -r}, {2, -2}, {r, 0}, {2, 2}, {0, r}, {-2, 2}, {-r, 0}, {-2, -2}}};
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const auto& a = ring[k];
        const auto& b = ring[(k + 1) % ring.size()];
        GraphicsLine(graphics, static_cast<int16_t>(at.x + a[0]), static_cast<int16_t>(at.y + a[1]),
                     static_cast<int16_t>(at.x + b[0]), static_cast<int16_t>(at.y + b[1]));
    }
}

void DrawCross(Graphics& graphics, ChartPixel at) {
    const int16_t r = END_MARK_REACH;
    GraphicsLine(graphics, static_cast<int16_t>(at.x - r), static_cast<int16_t>(at.y - r),
                 static_cast<int16_t>(at.x + r), static_cast<int16_t>(at.y + r));
    GraphicsLine(graphics, static_cast<int16_t>(at.x - r), static_cast<int16_t>(at.y + r),
                 static_cast<int16_t>(at.x + r), static_cast<int16_t>(at.y - r));
}

// The first and the last point that are on the chart.
void DrawEnds(Graphics& graphics, const SmithChart& chart, const SweepPoints& points) {
    if (!points.hasPorts) return;
    const auto count = static_cast<std::size_t>(points.count);
    std::size_t first = count, last = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (!OnChart(points, i)) continue;
        if (first == count) first = i;
        last = i;
    }
    if (first == count) return;
    GraphicsSetColour(graphics, COLOUR_CHART_TRACE);
    DrawRing(graphics, PixelOf(chart, AsPoint(points.ports[first].reflection)));
    DrawCross(graphics, PixelOf(chart, AsPoint(points.ports[last].reflection)));
}

std::string FrequencyText(double f) {
    std::string text(TextView(FormatEngineering(f)));
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    return text + "Hz";
}

std::string ShortestText(double value) {
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

}  // namespace

SmithChart SmithChartIn(const PlotArea& area) {
    SmithChart chart;
    chart.centreX = static_cast<int16_t>(area.width / 2);
    chart.centreY = static_cast<int16_t>(area.height / 2);
    chart.radius = static_cast<int16_t>(std::max(1, (std::min(area.width, area.height) - 2 * SMITH_LABEL_MARGIN) / 2));
    return chart;
}

ChartPixel SmithChartPixel(const SmithChart& chart, const PortComplex& reflection) {
    return PixelOf(chart, AsPoint(reflection));
}

void DrawSmithPicture(Graphics& graphics, std::string_view fileName, const SweepPoints& points,
                      const SweepPoints* reference, PlotMedium medium) {
    const PlotArea area = GetPlotArea(graphics);
    const auto right = static_cast<int16_t>(area.left + area.width);
    const auto bottom = static_cast<int16_t>(area.top + area.height);
    // The whole screen is drawn anew, whatever viewport the response left.
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetBackground(graphics, 0);
    DrawPlotTitle(graphics, "SMITH CHART");

    // Below the plot area: the sweep's ends by their marks, the file line.
    GraphicsSetTextStyle(graphics, GraphicsFont::Default, 1);
    GraphicsSetColour(graphics, COLOUR_CHART_TRACE);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Top);
    const auto legendY = static_cast<int16_t>(bottom + LEGEND_OFFSET);
    GraphicsText(graphics, area.left, legendY, "o " + FrequencyText(points.startFrequency));
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Right, GraphicsVertical::Top);
    GraphicsText(graphics, right, legendY, "x " + FrequencyText(points.stopFrequency));
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Centre, GraphicsVertical::Top);
    GraphicsText(graphics, static_cast<int16_t>(area.left + area.width / 2),
                 static_cast<int16_t>(bottom + FILE_LINE_OFFSET), PlotFileLine(fileName, medium));

    GraphicsSetViewport(graphics, area.left, area.top, right, bottom, true);
    GraphicsSetColour(graphics, COLOUR_CHART_GRID);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    GraphicsSetLineStyle(graphics, GraphicsLineStyle::Solid, GRAPHICS_NORMAL_WIDTH);
    GraphicsRectangle(graphics, 0, 0, area.width, area.height);

    const SmithChart chart = SmithChartIn(area);
    // The chart with its labels, inside the frame, whose edges stay the
    // frame's.
    const int16_t reach = static_cast<int16_t>(chart.radius + SMITH_LABEL_MARGIN);
    GraphicsSetToScale(graphics, static_cast<int16_t>(std::max(area.left + chart.centreX - reach, area.left + 1)),
                       static_cast<int16_t>(std::max(area.top + chart.centreY - reach, area.top + 1)),
                       static_cast<int16_t>(std::min(area.left + chart.centreX + reach, right - 1)),
                       static_cast<int16_t>(std::min(area.top + chart.centreY + reach, bottom - 1)));
    DrawGrid(graphics, chart);
    DrawLabels(graphics, chart);
    GraphicsSetColour(graphics, COLOUR_CHART_LABEL);
    GraphicsSetTextJustify(graphics, GraphicsHorizontal::Left, GraphicsVertical::Top);
    GraphicsText(graphics, Z0_LABEL_X, Z0_LABEL_Y, "Z0 " + ShortestText(points.referenceImpedance) + " ohm");

    if (reference != nullptr) DrawTrace(graphics, chart, *reference, COLOUR_CHART_REFERENCE);
    DrawTrace(graphics, chart, points, COLOUR_CHART_TRACE);
    DrawEnds(graphics, chart, points);
}
