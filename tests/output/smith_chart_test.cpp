// The Smith chart on the in-memory framebuffer: its place in each layout,
// the unit circle and the circles and arcs of the grid where the closed
// forms put them, a known reflection's pixel, the traces, the ends' marks,
// the labels and Z0, and the part marked as drawn to scale.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>

#include "analysis/measure.h"
#include "output/plot_cursor.h"
#include "output/plot_fixture.h"
#include "output/plot_frame.h"
#include "output/smith_chart.h"

namespace {

// Points whose ports are the reflections given, at frequencies 1..n.
std::unique_ptr<SweepPoints> PointsWith(const std::vector<std::complex<double>>& reflections, double z0 = 50) {
    auto points = std::make_unique<SweepPoints>();
    points->count = static_cast<int16_t>(reflections.size());
    points->pointCount = points->count;
    points->startFrequency = 1;
    points->stopFrequency = static_cast<double>(reflections.size());
    points->hasPorts = true;
    points->referenceImpedance = z0;
    for (std::size_t i = 0; i < reflections.size(); ++i) {
        points->points[i].frequency = static_cast<double>(i + 1);
        points->ports[i] = InputPort{
            points->points[i].frequency, PortOutcome::Computed, {}, {reflections[i].real(), reflections[i].imag()}};
    }
    return points;
}

class SmithChartPicture : public PlotScreen {};

TEST_F(SmithChartPicture, StandsInTheMiddleOfEachLayoutWithRoomForItsLabels) {
    for (const PlotLayout& layout : PLOT_LAYOUTS) {
        const PlotArea area{50, 20, layout.width, layout.height};
        const SmithChart chart = SmithChartIn(area);
        EXPECT_EQ(chart.centreX, layout.width / 2) << layout.name;
        EXPECT_EQ(chart.centreY, layout.height / 2) << layout.name;
        EXPECT_EQ(chart.radius, (std::min(layout.width, layout.height) - 2 * SMITH_LABEL_MARGIN) / 2) << layout.name;
    }
    const SmithChart vga = SmithChartIn(PlotArea{50, 20, 540, 430});
    const ChartPixel centre = SmithChartPixel(vga, {0, 0});
    const ChartPixel open = SmithChartPixel(vga, {1, 0});
    const ChartPixel inductive = SmithChartPixel(vga, {0, 1});
    EXPECT_EQ(centre.x, 270);
    EXPECT_EQ(centre.y, 215);
    EXPECT_EQ(open.x, 270 + 201);
    EXPECT_EQ(inductive.y, 215 - 201) << "a positive reactance above the axis";
}

// The grid in grey where the circles are: the unit circle at its radius
// all round, the circle of resistance 1 through the centre, the arc of
// reactance +1 through j / (1 + j) = (1 + j) / 2; nothing grey inside a
// circle's radius where no other line is.
TEST_F(SmithChartPicture, GridLiesOnItsCircles) {
    const auto points = PointsWith({{0, 0}});
    DrawSmithPicture(graphics, "X.CKT", *points, nullptr);
    const PlotArea area = GetPlotArea(graphics);
    const SmithChart chart = SmithChartIn(area);
    const auto at = [&](double re, double im) {
        const ChartPixel p = SmithChartPixel(chart, {re, im});
        return AreaPixel(graphics, area, p.x, p.y);
    };
    const auto nearGrey = [&](double re, double im) {
        const ChartPixel p = SmithChartPixel(chart, {re, im});
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (AreaPixel(graphics, area, p.x + dx, p.y + dy) == COLOUR_CHART_GRID) return true;
            }
        }
        return false;
    };
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * 3.141592653589793 / 180;
        EXPECT_TRUE(nearGrey(std::cos(a), std::sin(a))) << "the unit circle at " << degrees;
    }
    EXPECT_TRUE(nearGrey(0.5, 0.5)) << "reactance +1";
    EXPECT_TRUE(nearGrey(0.5, -0.5)) << "reactance -1";
    EXPECT_TRUE(nearGrey(0.5 + 0.5 * std::cos(2.0), 0.5 * std::sin(2.0))) << "resistance 1";
    EXPECT_EQ(at(-0.5, 0), COLOUR_CHART_GRID) << "the real axis";
    EXPECT_EQ(at(-0.6, 0.3), 0) << "between the lines";
    const ChartPixel centre = SmithChartPixel(chart, {0, 0});
    EXPECT_EQ(AreaPixel(graphics, area, centre.x - chart.radius - 3, centre.y - 20), 0) << "outside the circle";
    // Marked as drawn to scale: the chart and its labels, inside the frame.
    const GraphicsPictureView view = GraphicsPicture(graphics);
    EXPECT_TRUE(view.toScale.shown);
    EXPECT_EQ(view.toScale.left, area.left + centre.x - chart.radius - SMITH_LABEL_MARGIN);
    EXPECT_EQ(view.toScale.top, area.top + 1);
    EXPECT_EQ(view.toScale.bottom, area.top + area.height - 1);
}

// A reflection of 1/3 (100 ohm against 50) at (r / 3, 0) from the centre:
// the trace from it to -j/3, the first point's ring and the last's cross,
// the reference beneath in its own colour, the labels and Z0.
TEST_F(SmithChartPicture, TraceEndsReferenceAndLabels) {
    const auto points = PointsWith({{1.0 / 3, 0}, {0, -1.0 / 3}}, 75);
    const auto reference = PointsWith({{-0.5, 0}, {-0.5, 0.5}});
    DrawSmithPicture(graphics, "X.CKT", *points, reference.get());
    const PlotArea area = GetPlotArea(graphics);
    const SmithChart chart = SmithChartIn(area);
    const ChartPixel first = SmithChartPixel(chart, {1.0 / 3, 0});
    const ChartPixel last = SmithChartPixel(chart, {0, -1.0 / 3});
    EXPECT_EQ(first.x, 270 + 67);
    EXPECT_EQ(AreaPixel(graphics, area, first.x, first.y), COLOUR_CHART_TRACE);
    EXPECT_EQ(AreaPixel(graphics, area, first.x + 3, first.y), COLOUR_CHART_TRACE) << "the ring";
    EXPECT_EQ(AreaPixel(graphics, area, last.x + 3, last.y + 3), COLOUR_CHART_TRACE) << "the cross";
    const ChartPixel half = SmithChartPixel(chart, {1.0 / 6, -1.0 / 6});
    int traced = 0;
    for (int dx = -1; dx <= 1; ++dx) traced += AreaPixel(graphics, area, half.x + dx, half.y) == COLOUR_CHART_TRACE;
    EXPECT_GT(traced, 0) << "the segment between";
    const ChartPixel beneath = SmithChartPixel(chart, {-0.5, 0.25});
    EXPECT_EQ(AreaPixel(graphics, area, beneath.x, beneath.y), COLOUR_CHART_REFERENCE);
    const std::vector<GraphicsTextItem> texts = PictureTexts(graphics);
    EXPECT_NE(FindText(texts, "SMITH CHART"), nullptr);
    EXPECT_NE(FindText(texts, "Z0 75 ohm"), nullptr);
    EXPECT_NE(FindText(texts, "o 1.000 Hz"), nullptr);
    EXPECT_NE(FindText(texts, "x 2.000 Hz"), nullptr);
    for (const char* label : {"0.2", "0.5", "1", "2", "5", "+0.2", "-0.2", "+1", "-1", "+5", "-5"}) {
        EXPECT_NE(FindText(texts, label), nullptr) << label;
    }
    EXPECT_NE(FindText(texts, "FILE: X.CKT   Escape to End"), nullptr);
}

// A point whose port could not be computed is a gap, as in the traces.
TEST_F(SmithChartPicture, FailedPortIsAGap) {
    const auto points = PointsWith({{0.5, 0}, {0, 0}, {-0.5, 0}});
    points->ports[1].outcome = PortOutcome::Failed;
    DrawSmithPicture(graphics, "X.CKT", *points, nullptr);
    const PlotArea area = GetPlotArea(graphics);
    const SmithChart chart = SmithChartIn(area);
    const ChartPixel between = SmithChartPixel(chart, {0.25, 0});
    EXPECT_EQ(AreaPixel(graphics, area, between.x, between.y), COLOUR_CHART_GRID) << "only the axis there";
}

// The cursor's marker on the chart: a box two pixels thick about its pixel,
// on the overlay in the cursor's colour, taken away with the picture as it
// was beneath.
TEST_F(SmithChartPicture, MarkerIsABoxOnTheOverlay) {
    const auto points = PointsWith({{0.2, 0.1}, {0, 0}});
    DrawSmithPicture(graphics, "X.CKT", *points, nullptr);
    const Graphics drawn = graphics;
    const PlotArea area = GetPlotArea(graphics);
    const ChartPixel at = SmithChartPixel(SmithChartIn(area), {0.2, 0.1});
    PlotMarks marks;
    marks.chart = ChartMarker{true, at.x, at.y};
    DrawPlotMarks(graphics, marks);
    const int r = CHART_MARKER_REACH;
    for (const auto& [dx, dy] : {std::pair{-r, 0}, std::pair{r, 0}, std::pair{0, -r}, std::pair{0, r},
                                 std::pair{-r + 1, 2}, std::pair{r, r}}) {
        EXPECT_EQ(AreaPixel(graphics, area, at.x + dx, at.y + dy), COLOUR_CURSOR) << dx << "," << dy;
    }
    EXPECT_EQ(AreaPixel(graphics, area, at.x, at.y), COLOUR_CHART_TRACE) << "the point itself shows";
    HidePlotMarks(graphics);
    EXPECT_EQ(graphics.pixels, drawn.pixels);
}

}  // namespace
