// The traces on the in-memory framebuffer: the mapping of values to pixels
// with its rounding and clamps, the order of the three curves, which
// segments each step draws, and what becomes of a far-off level and of a
// point that could not be computed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/plot_fixture.h"
#include "output/traces.h"

namespace {

constexpr uint8_t GREEN = 2;
constexpr uint8_t RED = 12;
constexpr uint8_t YELLOW = 14;

AnalysisParameters Parameters(int16_t reference, int16_t range, double delayRange, int16_t points) {
    AnalysisParameters parameters;
    parameters.levelReference = reference;
    parameters.levelRange = range;
    parameters.delayRange = delayRange;
    parameters.pointCount = points;
    return parameters;
}

TEST(TraceMapping, ScalesAndPixelCoordinates) {
    const PlotArea tall = PlotAreaForScreen(639, 479);       // 540 x 430
    const PlotArea shortArea = PlotAreaForScreen(639, 349);  // 540 x 300

    const TraceScales scales = ComputeTraceScales(tall, Parameters(0, 100, 1E-6, 541));
    EXPECT_EQ(scales.pixelsPerStep, 1.0);
    EXPECT_DOUBLE_EQ(scales.pixelsPerDb, 4.3);
    EXPECT_DOUBLE_EQ(scales.pixelsPerSecond, 4.3E8);
    EXPECT_DOUBLE_EQ(scales.pixelsPerDegree, 430.0 / 360);

    const struct {
        const char* label;
        int16_t actual, expected;
    } cases[] = {
        {"541 points: point k at x = k - 1", TraceX(scales, 1), 0},
        {"541 points: point 541 on the right edge", TraceX(scales, 541), 540},
        {"the reference level on the top edge", TraceLevelY(scales, 0, 0), 0},
        {"-50 dB of 0 / 100 at H / 2", TraceLevelY(scales, 0, -50), 215},
        {"-100 dB on the bottom edge", TraceLevelY(scales, 0, -100), 430},
        {"the sentinel -999.99: v = 4299.957", TraceLevelY(scales, 0, -999.99), 4300},
        {"a level far below is held at 16383", TraceLevelY(scales, 0, -1E6), 16383},
        {"a level far above is held at -16383", TraceLevelY(scales, 0, 1E6), -16383},
        {"phase +180 on the top edge", TracePhaseY(scales, 430, 180), 0},
        {"phase 0 at H div 2", TracePhaseY(scales, 430, 0), 215},
        {"phase -180 on the bottom edge", TracePhaseY(scales, 430, -180), 430},
        {"delay 0 on the bottom edge", TraceDelayY(scales, 430, 0), 430},
        {"the delay range on the top edge", TraceDelayY(scales, 430, 1E-6), 0},
        {"a delay of 1 s with range 1 us runs off the top", TraceDelayY(scales, 430, 1), -16383},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;

    // An upside-down level axis: range -50 with stored reference -50 draws
    // -40 dB at H / 5, higher levels lower.
    const TraceScales upsideDown = ComputeTraceScales(tall, Parameters(-50, -50, 1E-6, 91));
    EXPECT_EQ(TraceLevelY(upsideDown, -50, -40), 86);
    EXPECT_EQ(TraceLevelY(upsideDown, -50, 0), 430);
    EXPECT_EQ(TraceLevelY(upsideDown, -50, -50), 0);

    // Halves go to the even neighbour: 300 / 200 = 1.5 pixels per dB and per
    // second, 540 / 8 = 67.5 pixels per step.
    const TraceScales halves = ComputeTraceScales(shortArea, Parameters(0, 200, 200, 9));
    EXPECT_EQ(TraceLevelY(halves, 0, -1), 2);     // 1.5
    EXPECT_EQ(TraceLevelY(halves, 0, -3), 4);     // 4.5
    EXPECT_EQ(TraceLevelY(halves, 0, -5), 8);     // 7.5
    EXPECT_EQ(TraceLevelY(halves, 0, 1), -2);     // -1.5
    EXPECT_EQ(TraceDelayY(halves, 300, 1), 298);  // 300 - 1.5
    EXPECT_EQ(TraceDelayY(halves, 300, 3), 296);  // 300 - 4.5
    EXPECT_EQ(TraceX(halves, 2), 68);             // 67.5
    EXPECT_EQ(TraceX(halves, 4), 202);            // 202.5
    EXPECT_EQ(TraceX(halves, 9), 540);
}

// Traces drawn on an empty plot area (no frame, so every coloured pixel is
// a trace's).
class TraceDrawing : public PlotScreen {
protected:
    PlotArea area;
    Traces traces;

    void Begin(const AnalysisParameters& parameters) {
        area = GetPlotArea(graphics);
        GraphicsSetViewport(graphics, area.left, area.top, static_cast<int16_t>(area.left + area.width),
                            static_cast<int16_t>(area.top + area.height), true);
        GraphicsClearViewport(graphics);
        BeginTraces(traces, area, parameters);
    }
    int Count(uint8_t colour) const {
        return CountColour(graphics, colour, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics));
    }
    // The leftmost and rightmost column with the colour, in plot-area x.
    std::pair<int, int> Columns(uint8_t colour) const {
        int first = 100000, last = -100000;
        for (int y = 0; y <= GraphicsMaxY(graphics); ++y) {
            for (int x = 0; x <= GraphicsMaxX(graphics); ++x) {
                if (GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y)) != colour) continue;
                first = std::min(first, x - area.left);
                last = std::max(last, x - area.left);
            }
        }
        return {first, last};
    }
};

TEST_F(TraceDrawing, ThreePointsDrawLevelAndPhaseButNoDelay) {
    Begin(Parameters(0, 100, 1E-6, 3));
    // Level -20 dB (y 86), phase -45 (y 269), delay 0.5 us (y 215).
    const int expectedAfter[][2] = {{0, 0}, {0, 0}, {0, 270}, {0, 540}};
    for (int16_t k = 1; k <= 4; ++k) {
        DrawTraceStep(graphics, traces, k, 3, -20, -45, false, 0.5E-6);
        const std::string step = "after k = " + std::to_string(k);
        EXPECT_EQ(Count(RED), 0) << step << ": three points have no delay curve";
        if (k < 3) {
            EXPECT_EQ(Count(YELLOW) + Count(GREEN), 0) << step;
            continue;
        }
        EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{0, expectedAfter[k - 1][1]})) << step;
        EXPECT_EQ(Columns(GREEN), (std::pair<int, int>{0, expectedAfter[k - 1][1]})) << step;
        EXPECT_EQ(AreaPixel(graphics, area, 100, 86), YELLOW) << step;
        EXPECT_EQ(AreaPixel(graphics, area, 100, 269), GREEN) << step;
    }
    // The two segments meet at W / 2 and end on the right edge.
    EXPECT_EQ(AreaPixel(graphics, area, 270, 86), YELLOW);
    EXPECT_EQ(AreaPixel(graphics, area, 540, 86), YELLOW);
}

TEST_F(TraceDrawing, DelayJoinsTheInteriorPointsOnly) {
    // Five points, 135 pixels apart: the delay curve joins points 2 to 4.
    Begin(Parameters(0, 100, 1E-6, 5));
    for (int16_t k = 1; k <= 6; ++k) DrawTraceStep(graphics, traces, k, 5, -20, -90, false, 0.5E-6);
    EXPECT_EQ(Columns(RED), (std::pair<int, int>{135, 405}));
    EXPECT_EQ(AreaPixel(graphics, area, 200, 215), RED);
    EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{0, 540}));
}

TEST_F(TraceDrawing, LevelLiesOnTopThenDelayThenPhase) {
    // Level -50 dB, phase 0 and half the delay range all map to y = 215, so
    // the three curves lie on one another and the last one drawn shows.
    Begin(Parameters(0, 100, 1E-6, 5));
    for (int16_t k = 1; k <= 6; ++k) DrawTraceStep(graphics, traces, k, 5, -50, 0, false, 0.5E-6);
    EXPECT_EQ(Count(GREEN), 0);
    EXPECT_EQ(Count(RED), 0);
    EXPECT_EQ(AreaPixel(graphics, area, 200, 215), YELLOW);

    // Without the level there: the delay covers the phase.
    Begin(Parameters(0, 100, 1E-6, 5));
    for (int16_t k = 1; k <= 6; ++k) DrawTraceStep(graphics, traces, k, 5, -20, 0, false, 0.5E-6);
    EXPECT_EQ(AreaPixel(graphics, area, 200, 215), RED);
    EXPECT_EQ(AreaPixel(graphics, area, 100, 215), GREEN) << "before the delay curve begins";
    EXPECT_EQ(AreaPixel(graphics, area, 200, 86), YELLOW);
}

TEST_F(TraceDrawing, FiveHundredFortyOnePointsOnePixelApart) {
    Begin(Parameters(0, 100, 1E-6, 541));
    // Point k's level puts it on row k div 2: a shallow staircase whose
    // every point shows.
    std::vector<int16_t> rows;
    for (int16_t k = 1; k <= 542; ++k) {
        const double level = -(k / 2) / 4.3;
        rows.push_back(TraceLevelY(traces.scales, 0, level));
        DrawTraceStep(graphics, traces, k, 541, level, 45, false, 0.2E-6);
    }
    for (int16_t k = 1; k <= 541; ++k) {
        ASSERT_EQ(AreaPixel(graphics, area, k - 1, rows[static_cast<std::size_t>(k - 1)]), YELLOW) << "point " << k;
    }
    EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{0, 540})) << "level ends at point N on the right edge";
    EXPECT_EQ(Columns(GREEN), (std::pair<int, int>{0, 540}));
    EXPECT_EQ(Columns(RED), (std::pair<int, int>{1, 539})) << "delay from point 2 to point N - 1";
    EXPECT_EQ(AreaPixel(graphics, area, 300, 344), RED);    // 430 - 0.2E-6 * 4.3E8
    EXPECT_EQ(AreaPixel(graphics, area, 300, 161), GREEN);  // 215 - 45 * 430 / 360 rounded
}

TEST_F(TraceDrawing, FarOffLevelRunsOffTheBottomEdge) {
    // A transfer of exactly 0 has the level -999.99: v = 4299.957, y = 4300,
    // and the segments to it are cut at the bottom edge.
    Begin(Parameters(0, 100, 1E-6, 3));
    const double levels[] = {0, -999.99, 0, 0};
    for (int16_t k = 1; k <= 4; ++k) DrawTraceStep(graphics, traces, k, 3, levels[k - 1], 0, false, 0);
    EXPECT_EQ(AreaPixel(graphics, area, 0, 0), YELLOW);
    EXPECT_EQ(AreaPixel(graphics, area, 27, 430), YELLOW) << "from (0, 0) towards (270, 4300), at the bottom edge";
    EXPECT_EQ(AreaPixel(graphics, area, 540 - 27, 430), YELLOW) << "and back up from it";
    EXPECT_EQ(
        CountColour(graphics, YELLOW, 0, area.top + area.height + 1, GraphicsMaxX(graphics), GraphicsMaxY(graphics)), 0)
        << "nothing below the plot area";
    EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{0, 540}));
}

TEST_F(TraceDrawing, FarOffDelayRunsOffTheTopEdge) {
    Begin(Parameters(0, 100, 1E-6, 5));
    const double delays[] = {0, 0, 0, 1, 0, 0};  // the delay of point 3 is 1 s
    for (int16_t k = 1; k <= 6; ++k) DrawTraceStep(graphics, traces, k, 5, -20, -90, false, delays[k - 1]);
    // From (135, 430) to (270, -16383) and back down to (405, 430), cut at
    // the top edge.
    EXPECT_EQ(AreaPixel(graphics, area, 135, 430), RED);
    EXPECT_EQ(AreaPixel(graphics, area, 138, 0), RED);
    EXPECT_EQ(AreaPixel(graphics, area, 402, 0), RED);
    EXPECT_EQ(AreaPixel(graphics, area, 405, 430), RED);
    EXPECT_EQ(CountColour(graphics, RED, 0, 0, GraphicsMaxX(graphics), area.top - 1), 0)
        << "nothing above the plot area";
}

TEST_F(TraceDrawing, FailedPointLeavesAGapInEveryCurve) {
    // Seven points 90 pixels apart; point 2 could not be computed.  Its
    // sentinel values are not drawn, nor are the delays of points 1 to 3,
    // which are differences over it.
    Begin(Parameters(0, 100, 1E-6, 7));
    for (int16_t k = 1; k <= 8; ++k) {
        const bool failed = k == 2;
        DrawTraceStep(graphics, traces, k, 7, failed ? -999.99 : -20, failed ? 0 : -90, failed, 0.5E-6);
    }
    EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{180, 540}));
    EXPECT_EQ(Columns(GREEN), (std::pair<int, int>{180, 540}));
    EXPECT_EQ(Columns(RED), (std::pair<int, int>{270, 450})) << "delays of points 4 to 6";
    EXPECT_EQ(CountColour(graphics, YELLOW, 0, area.top + 87, GraphicsMaxX(graphics), GraphicsMaxY(graphics)), 0)
        << "no segment towards the sentinel level";

    // A failed last point: the curves end at point N - 1.
    Begin(Parameters(0, 100, 1E-6, 7));
    for (int16_t k = 1; k <= 8; ++k) DrawTraceStep(graphics, traces, k, 7, -20, -90, k == 7, 0.5E-6);
    EXPECT_EQ(Columns(YELLOW), (std::pair<int, int>{0, 450}));
    EXPECT_EQ(Columns(RED), (std::pair<int, int>{90, 360})) << "delays of points 2 to 5";
}

}  // namespace
