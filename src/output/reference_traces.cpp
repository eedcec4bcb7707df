// The reference is drawn whole, one pass per curve, in the order the traces
// draw theirs (phase, delay, level), so its level lies on top of its own
// phase and delay as the live curves do.
#include "output/reference_traces.h"

#include <array>

#include "output/plot_legend.h"
#include "platform/graphics/graphics.h"

namespace {

// The comparison is exact: any difference, however small, sends the curve to placement by
// frequency, which does not need the two sweeps to match.
bool SameSweep(const AnalysisParameters& parameters, const SweepPoints& reference) {
    return reference.pointCount == parameters.pointCount && reference.startFrequency == parameters.startFrequency &&
           reference.stopFrequency == parameters.stopFrequency && reference.linearAxis == parameters.linearAxis;
}

enum class Curve : uint8_t { Phase, Delay, Level };

int16_t CurveY(const Traces& traces, Curve curve, const ResponsePoint& point) {
    switch (curve) {
        case Curve::Phase: return TracePhaseY(traces.scales, traces.height, point.phase);
        case Curve::Delay: return TraceDelayY(traces.scales, traces.height, point.groupDelay);
        case Curve::Level: break;
    }
    // Level leaves the switch by its break and ends here. It is placed from the plot's
    // levelReference, not from one of the kept sweep, so kept and live levels share one scale.
    return TraceLevelY(traces.scales, traces.levelReference, point.level);
}

bool OnCurve(Curve curve, const SweepPoints& reference, std::size_t i) {
    // Delay has a flag of its own for each point, so its curve can have gaps where phase and level
    // have none.
    if (curve == Curve::Delay) return reference.hasDelay[i];
    return !PointFailed(reference.points[i]);
}

void DrawKeptCurve(Graphics& graphics, const Traces& traces, const AnalysisParameters& parameters, int16_t width,
                   const SweepPoints& points, Curve curve, uint8_t colour) {
    const bool same = SameSweep(parameters, points);
    const auto x = [&](std::size_t i) {
        // TraceX is given positions counted from 1, hence i + 1.
        return same ? TraceX(traces.scales, static_cast<int16_t>(i + 1))
                    : TraceFrequencyX(parameters, width, points.points[i].frequency);
    };
    const auto count = static_cast<std::size_t>(points.count);
    GraphicsSetColour(graphics, colour);
    for (std::size_t i = 1; i < count; ++i) {
        // A line needs both of its ends, so one bad point removes the lines on either side of it:
        // with points 0 to 4 and point 2 failed, 0-1 and 3-4 are drawn. A good point between two
        // bad ones leaves no mark, nor does a sweep of one point.
        if (!OnCurve(curve, points, i - 1) || !OnCurve(curve, points, i)) continue;
        GraphicsLine(graphics, x(i - 1), CurveY(traces, curve, points.points[i - 1]), x(i),
                     CurveY(traces, curve, points.points[i]));
    }
}

}  // namespace

void DrawReferenceTraces(Graphics& graphics, const Traces& traces, const AnalysisParameters& parameters, int16_t width,
                         const SweepPoints& reference) {
    const struct {
        Curve curve;
        uint8_t colour;
    } curves[] = {{Curve::Phase, COLOUR_REFERENCE_PHASE},
                  {Curve::Delay, COLOUR_REFERENCE_DELAY},
                  {Curve::Level, COLOUR_REFERENCE_LEVEL}};
    for (const auto& entry : curves) {
        DrawKeptCurve(graphics, traces, parameters, width, reference, entry.curve, entry.colour);
    }
    // The rows run level, phase, delay, unlike the drawing order above. They leave LegendRow's run
    // flag false, so a "+" notice does not count them as runs.
    const std::array<LegendRow, REFERENCE_LEGEND_ROWS> legend = {
        {{"ref", COLOUR_REFERENCE_LEVEL}, {"ref", COLOUR_REFERENCE_PHASE}, {"ref", COLOUR_REFERENCE_DELAY}}};
    DrawPlotLegend(graphics, legend, 0);
}

// This writes no legend row; naming the curve is left to the caller.
void DrawKeptLevel(Graphics& graphics, const Traces& traces, const AnalysisParameters& parameters, int16_t width,
                   const SweepPoints& points, uint8_t colour) {
    DrawKeptCurve(graphics, traces, parameters, width, points, Curve::Level, colour);
}
