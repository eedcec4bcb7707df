// The traces: each point is mapped to pixels when it arrives, and the
// segments from the point before it are drawn one step later, when the
// delay of that point is known too.
#include "output/traces.h"

#include <cmath>

#include "platform/graphics/graphics.h"

namespace {

constexpr uint8_t COLOUR_PHASE = 2;
constexpr uint8_t COLOUR_DELAY = 12;
constexpr uint8_t COLOUR_LEVEL = 14;

long double SignOf(long double x) { return x < 0 ? -1.0L : 1.0L; }

// v rounded to a pixel, or held at the clamp with v's sign when it lies
// further out (a value too large for a number, too, which only a failure
// can give).
int16_t ClampedPixel(long double v) {
    if (!(std::fabs(v) <= TRACE_CLAMP)) return static_cast<int16_t>(SignOf(v) * TRACE_CLAMP);
    return static_cast<int16_t>(RoundHalfEven(v));
}

void Segment(Graphics& graphics, uint8_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    GraphicsSetColour(graphics, colour);
    GraphicsLine(graphics, x1, y1, x2, y2);
}

}  // namespace

long double RoundHalfEven(long double v) {
    const long double whole = std::floor(v);
    const long double fraction = v - whole;
    if (fraction > 0.5L) return whole + 1;
    if (fraction < 0.5L) return whole;
    return std::fmod(whole, 2.0L) == 0 ? whole : whole + 1;
}

TraceScales ComputeTraceScales(const PlotArea& area, const AnalysisParameters& parameters) {
    TraceScales scales;
    const long double w = area.width, h = area.height;
    if (parameters.pointCount > 1) scales.pixelsPerStep = static_cast<double>(w / (parameters.pointCount - 1));
    if (parameters.levelRange != 0) scales.pixelsPerDb = static_cast<double>(h / parameters.levelRange);
    if (parameters.delayRange > 0) scales.pixelsPerSecond = static_cast<double>(h / parameters.delayRange);
    scales.pixelsPerDegree = static_cast<double>(h / 360);
    return scales;
}

int16_t TraceX(const TraceScales& scales, int16_t k) {
    return ClampedPixel(static_cast<long double>(k - 1) * scales.pixelsPerStep);
}

int16_t TraceLevelY(const TraceScales& scales, int16_t levelReference, double level) {
    return ClampedPixel((static_cast<long double>(levelReference) - level) * scales.pixelsPerDb);
}

int16_t TracePhaseY(const TraceScales& scales, int16_t height, double phase) {
    // A phase stays within about 180 degrees, well inside the clamp.
    return static_cast<int16_t>(height / 2 - ClampedPixel(static_cast<long double>(phase) * scales.pixelsPerDegree));
}

int16_t TraceDelayY(const TraceScales& scales, int16_t height, double delay) {
    const long double v = static_cast<long double>(delay) * scales.pixelsPerSecond;
    if (!(std::fabs(v) <= TRACE_CLAMP)) return static_cast<int16_t>(-SignOf(v) * TRACE_CLAMP);
    return static_cast<int16_t>(height - static_cast<int16_t>(RoundHalfEven(v)));
}

int16_t TraceFrequencyX(const AnalysisParameters& parameters, int16_t width, double frequency) {
    const long double start = parameters.startFrequency;
    const long double stop = parameters.stopFrequency;
    if (start == stop) return 0;
    long double share = 0;
    if (parameters.linearAxis) {
        share = (frequency - start) / (stop - start);
    } else if (frequency > 0 && start > 0 && stop > 0) {
        share = std::log(frequency / start) / std::log(stop / start);
    } else {
        // No place on a logarithmic axis: far off its low end.
        share = (stop > start ? -1 : 1) * static_cast<long double>(TRACE_CLAMP);
    }
    return ClampedPixel(share * width);
}

void BeginTraces(Traces& traces, const PlotArea& area, const AnalysisParameters& parameters) {
    traces = Traces{};
    traces.scales = ComputeTraceScales(area, parameters);
    traces.height = area.height;
    traces.levelReference = parameters.levelReference;
}

void DrawTraceStep(Graphics& graphics, Traces& traces, int16_t k, int16_t n, double level, double phase, bool failed,
                   double delay) {
    TracePoint current;
    current.x = TraceX(traces.scales, k);
    current.yLevel = TraceLevelY(traces.scales, traces.levelReference, level);
    current.yPhase = TracePhaseY(traces.scales, traces.height, phase);
    current.failed = failed || !std::isfinite(level) || !std::isfinite(phase);
    // The delay of point k - 1 is a difference over its two neighbours, so
    // it means something only when none of the three failed.
    const int16_t delayY = TraceDelayY(traces.scales, traces.height, delay);
    const bool delayShown = k >= 3 && k <= n && std::isfinite(delay) && !traces.previousButOne.failed &&
                            !traces.previous.failed && !current.failed;

    if (k >= 3) {
        const TracePoint& a = traces.previousButOne;
        const TracePoint& b = traces.previous;
        const bool joined = !a.failed && !b.failed;
        if (joined) Segment(graphics, COLOUR_PHASE, a.x, a.yPhase, b.x, b.yPhase);
        if (k >= 4 && k <= n && traces.previousDelayShown && delayShown) {
            Segment(graphics, COLOUR_DELAY, a.x, traces.previousDelay, b.x, delayY);
        }
        if (joined) Segment(graphics, COLOUR_LEVEL, a.x, a.yLevel, b.x, b.yLevel);
    }

    traces.previousButOne = traces.previous;
    traces.previous = current;
    traces.previousDelay = delayY;
    traces.previousDelayShown = delayShown;
}
