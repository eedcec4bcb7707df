// The kept reference drawn beneath a plot: a reference from another sweep
// drawn where its frequencies fall on the plot's axis, in the dim colours.
#include "output/reference_traces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "output/plot.h"
#include "output/plot_fixture.h"

namespace {

AnalysisParameters Axis(double start, double stop, bool linear) {
    AnalysisParameters parameters;
    InitAnalysisParameters(parameters);
    parameters.startFrequency = start;
    parameters.stopFrequency = stop;
    parameters.linearAxis = linear;
    return parameters;
}

class ReferenceDrawing : public PlotScreen {};

// A flat reference of another sweep on the plot's axis: its level in brown
// between the x of its first and its last frequency, nowhere else; its
// phase of 0 in green along the middle; no delay, as none is kept.
TEST_F(ReferenceDrawing, AnotherSweepLiesWhereItsFrequenciesFall) {
    const struct {
        const char* label;
        AnalysisParameters plot;
        double from, to;  // the reference's frequencies
        bool linear;
        int first, last;  // where its level lies
    } cases[] = {
        {"log: decades of 108 pixels", Axis(1, 1E5, false), 10, 1E3, false, 108, 324},
        {"log, falling axis", Axis(1E5, 1, false), 10, 1E3, false, 216, 432},
        {"linear", Axis(0, 1E3, true), 250, 500, true, 135, 270},
        {"partly beyond the stop", Axis(1, 1E5, false), 1E4, 1E7, false, 432, 540},
    };
    for (const auto& c : cases) {
        OpenScreen(GraphicsAdapter::Vga);
        Traces traces;
        BeginPlot(graphics, traces, c.plot, "X.CKT");
        SweepPoints reference;
        BeginSweepPoints(reference, Axis(c.from, c.to, c.linear));
        reference.pointCount = 21;
        for (int16_t i = 0; i < 21; ++i) {
            const double f = c.linear ? c.from + (c.to - c.from) * i / 20 : c.from * std::pow(c.to / c.from, i / 20.0);
            reference.points[static_cast<std::size_t>(i)] = {f, 0.1, -20, 0, 0, PointOutcome::Computed};
        }
        reference.count = 21;
        DrawReferenceTraces(graphics, traces, c.plot, 540, reference);
        const PlotArea area = GetPlotArea(graphics);
        const int16_t y = TraceLevelY(traces.scales, c.plot.levelReference, -20);
        for (int x = 0; x <= 540; ++x) {
            const bool inside = x >= c.first && x <= c.last;
            EXPECT_EQ(AreaPixel(graphics, area, x, y) == COLOUR_REFERENCE_LEVEL, inside) << c.label << ", x " << x;
        }
        EXPECT_EQ(AreaPixel(graphics, area, (c.first + c.last) / 2, area.height / 2), COLOUR_REFERENCE_PHASE)
            << c.label;
        int red = 0;
        for (int x = 0; x <= 540; ++x) red += AreaPixel(graphics, area, x, area.height) == COLOUR_REFERENCE_DELAY;
        EXPECT_EQ(red, 0) << c.label;
    }
}

}  // namespace
