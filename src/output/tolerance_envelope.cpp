// Each curve's band between two neighbouring points is the straight line
// of its lower edge and of its upper edge, as the trace joins its points,
// and the pixel columns between them, hatched.
#include "output/tolerance_envelope.h"

#include <algorithm>
#include <array>

#include "output/plot_legend.h"

namespace {

// Selects the statistics, the pixel mapping and the hatch pattern together, so a new curve needs a
// case in both ExtentOf and Hatched.
enum class Curve : uint8_t { Phase, Delay, Level };

// A hatch pixel in every fourth diagonal (or column, for the delay).
constexpr int HATCH_SPACING = 4;

// One point's band in plot-area pixels. The edges mean something only when shown is true, and then
// low <= high.
struct Extent {
    bool shown = false;
    int16_t low = 0;  // the smaller y (higher on the screen)
    int16_t high = 0;
};

// A count of 0 for the curve returns the default Extent, whose shown is false, which
// DrawCurveEnvelope treats as a gap.
Extent ExtentOf(const Traces& traces, const PointStatistics& point, Curve curve) {
    int16_t a = 0;
    int16_t b = 0;
    switch (curve) {
        case Curve::Level:
            if (point.levels == 0) return {};
            a = TraceLevelY(traces.scales, traces.levelReference, point.levelMin);
            b = TraceLevelY(traces.scales, traces.levelReference, point.levelMax);
            break;
        case Curve::Phase:
            if (point.phases == 0) return {};
            a = TracePhaseY(traces.scales, traces.height, point.phaseMin);
            b = TracePhaseY(traces.scales, traces.height, point.phaseMax);
            break;
        case Curve::Delay:
            if (point.delays == 0) return {};
            a = TraceDelayY(traces.scales, traces.height, point.delayMin);
            b = TraceDelayY(traces.scales, traces.height, point.delayMax);
            break;
    }
    // Sorting is needed because y grows downwards and a negative level range flips the axis. At 4
    // pixels per dB and reference 0, levels -20 to -10 map to 80 and 40, which become low 40 and
    // high 80.
    return {true, std::min(a, b), std::max(a, b)};
}

bool Hatched(Curve curve, int x, int y) {
    switch (curve) {
        case Curve::Level: return (x + y) % HATCH_SPACING == 0;
        // x - y can be negative, so the remainder is brought into 0 to 3: x = 0, y = 1 gives 3, no
        // pixel.
        case Curve::Phase: return ((x - y) % HATCH_SPACING + HATCH_SPACING) % HATCH_SPACING == 0;
        case Curve::Delay: break;
    }
    return x % HATCH_SPACING == 0;
}

// The hatch of the columns from xa up to (not including) xb, between the
// edges' lines, within the plot area.
void HatchBetween(Graphics& graphics, const Traces& traces, Curve curve, int16_t xa, const Extent& a, int16_t xb,
                  const Extent& b) {
    // When both points fall on one column the span is 0, but the loop below then never runs, so
    // nothing is divided by it.
    const int span = xb - xa;
    for (int x = xa; x < xb; ++x) {
        const double t = static_cast<double>(x - xa) / span;
        const int low = static_cast<int>(RoundHalfEven(a.low + t * (b.low - a.low)));
        const int high = static_cast<int>(RoundHalfEven(a.high + t * (b.high - a.high)));
        // Only pixels strictly between the edges are hatched: edges at 50 and 54 give rows 51 to
        // 53. Limiting to 0 and the height also keeps edges held at the far-off clamp from costing
        // thousands of rows.
        const int top = std::max(low + 1, 0);
        const int bottom = std::min(high - 1, static_cast<int>(traces.height));
        for (int y = top; y <= bottom; ++y) {
            if (Hatched(curve, x, y)) {
                GraphicsLine(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x),
                             static_cast<int16_t>(y));
            }
        }
    }
}

void DrawCurveEnvelope(Graphics& graphics, const Traces& traces, const ToleranceStatistics& statistics, Curve curve,
                       uint8_t colour) {
    GraphicsSetColour(graphics, colour);
    // Points are stored from 0 but TraceX counts from 1, so points[i - 1] stands at TraceX(i). A
    // point without values drops the pieces on both its sides.
    for (int16_t i = 1; i < statistics.count; ++i) {
        const Extent a = ExtentOf(traces, statistics.points[static_cast<std::size_t>(i - 1)], curve);
        const Extent b = ExtentOf(traces, statistics.points[static_cast<std::size_t>(i)], curve);
        if (!a.shown || !b.shown) continue;
        const int16_t xa = TraceX(traces.scales, i);
        const int16_t xb = TraceX(traces.scales, static_cast<int16_t>(i + 1));
        HatchBetween(graphics, traces, curve, xa, a, xb, b);
        // The edges are drawn in the colour set before the loop, which the hatch relies on too.
        GraphicsLine(graphics, xa, a.low, xb, b.low);
        GraphicsLine(graphics, xa, a.high, xb, b.high);
    }
}

}  // namespace

void DrawToleranceEnvelope(Graphics& graphics, const Traces& traces, const ToleranceStatistics& statistics) {
    DrawCurveEnvelope(graphics, traces, statistics, Curve::Phase, COLOUR_ENVELOPE_PHASE);
    DrawCurveEnvelope(graphics, traces, statistics, Curve::Delay, COLOUR_ENVELOPE_DELAY);
    DrawCurveEnvelope(graphics, traces, statistics, Curve::Level, COLOUR_ENVELOPE_LEVEL);
}

void DrawEnvelopeLegend(Graphics& graphics, int16_t first) {
    // The rows share one text and differ only in colour. Their number must match
    // ENVELOPE_LEGEND_ROWS.
    const std::array<LegendRow, ENVELOPE_LEGEND_ROWS> legend = {
        {{"tol", COLOUR_ENVELOPE_LEVEL}, {"tol", COLOUR_ENVELOPE_PHASE}, {"tol", COLOUR_ENVELOPE_DELAY}}};
    DrawPlotLegend(graphics, legend, first);
}
