// The analysis of M runs on all the processors, as the batch's does, so
// that 200 runs of a 32-node circuit are drawn within a second of the key.
#include "shell/plot_tolerance.h"

#include <cmath>
#include <cstdio>

#include "circuit/circuit_parser.h"
#include "output/plot.h"
#include "output/plot_frame.h"
#include "output/reference_traces.h"
#include "output/tolerance_envelope.h"
#include "shell/tolerance_analysis.h"

// Runs a tolerance analysis for the plot on display and reads it back as an envelope, a footer
// note and standard deviations. ToggleTolerances parses the circuit into a ToleranceSpace,
// analyses it without bands and redraws; DrawShownPlot, LevelSpreadAt and BandSpreadOf then read
// the result kept there. BandSpreadOf repeats the analysis with bands when those it needs are not
// there yet. The space outlives hiding the envelope, so the readers check the shown flag as well
// as the pointer.
struct ToleranceSpace {
    CircuitText text;
    NetworkModel scratch;
    PartTable parts;
    ToleranceSettings settings;
    ToleranceResult result;
    bool hasBands = false;
    double bandDrop = 0;  // the depth result.bands are for
    HostThreadStacks stacks;
};

namespace {

// Joins the parts of the space's own parse to the plot's model, so both must come from the same
// circuit text.
ToleranceCircuit CircuitOf(const ToleranceSpace& space, const ShownPlot& plot) {
    return {space.parts, plot.model, plot.parameters, UsableNodeCount(plot.model.highestNode, plot.model.groundIsZero)};
}

void Analyse(ToleranceSpace& space, const ShownPlot& plot, bool withBands, double dropDb) {
    ToleranceRequest request;
    request.settings = space.settings;
    request.withBands = withBands;
    request.bandDrop = dropDb;
    RunToleranceAnalysis(CircuitOf(space, plot), plot.points, request,
                         BusyToleranceThreads(space.settings.runs, UsableProcessors()), space.stacks, space.result);
    // Recorded with the result so that BandSpreadOf can tell whether its bands fit; a run without
    // bands makes the next B analyse again.
    space.hasBands = withBands;
    space.bandDrop = dropDb;
}

// "Tolerances: 200 runs, uniform, seed 1", and how many were left out.
std::string Note(const ToleranceSpace& space) {
    const ToleranceSettings& settings = space.settings;
    char text[128];
    std::snprintf(text, sizeof text, "Tolerances: %d runs, %s, seed %llu", settings.runs,
                  settings.distribution == ToleranceDistribution::Normal ? "normal" : "uniform",
                  static_cast<unsigned long long>(settings.seed));
    std::string note = text;
    const std::size_t left = space.result.failed.size();
    if (left > 0) {
        // The buffer can be used again because note already holds a copy of the first part.
        std::snprintf(text, sizeof text, ", %zu left out (run %d first)", left, space.result.failed.front().run);
        note += text;
    }
    return note;
}

// A quantity's standard deviation over the runs that have it.
struct Deviation {
    int32_t count = 0;
    long double mean = 0;
    long double squares = 0;
};

// Updates mean and squared differences in one pass, without storing the values. Taking 2 and then
// 4 gives mean 3 and squares 2, which Settle turns into sqrt(2 / 1), about 1.41.
void Take(Deviation& d, double value) {
    ++d.count;
    const long double delta = value - d.mean;
    d.mean += delta / d.count;
    // Needs delta from the old mean and the difference from the new one, so it must follow the
    // update of the mean.
    d.squares += delta * (value - d.mean);
}

// Divides by count - 1, hence at least two values; with fewer, deviation is left untouched.
bool Settle(const Deviation& d, double& deviation) {
    if (d.count < 2) return false;
    deviation = static_cast<double>(std::sqrt(d.squares / (d.count - 1)));
    return true;
}

}  // namespace

std::string ToggleTolerances(PlotTolerance& tolerance, const ShownPlot& plot, const ToleranceSettings& settings,
                             Graphics& graphics) {
    if (tolerance.shown) {
        tolerance.shown = false;
        DrawShownPlot(graphics, plot, tolerance);
        return "Tolerances taken away";
    }
    if (!tolerance.space) tolerance.space = std::make_shared<ToleranceSpace>();
    ToleranceSpace& space = *tolerance.space;
    space.text = plot.text;
    // The space is reused from one M to the next, so the model of the earlier parse has to go
    // first.
    ClearNetworkModel(space.scratch);
    ParseCircuit(space.text, space.scratch, space.parts);
    space.settings = settings;
    // Leaves before shown is set, so the picture stays as it is.
    if (!HasTolerances(space.parts, settings)) return std::string(NO_TOLERANCES);
    Analyse(space, plot, false, 0);
    // Set before drawing, because DrawShownPlot leaves the envelope out otherwise.
    tolerance.shown = true;
    DrawShownPlot(graphics, plot, tolerance);
    return Note(space);
}

void DrawShownPlot(Graphics& graphics, const ShownPlot& plot, const PlotTolerance& tolerance) {
    // The whole screen, not only the plot area: the labels and the legend
    // are written again, and their texts must not pile up.
    GraphicsSetViewport(graphics, 0, 0, GraphicsMaxX(graphics), GraphicsMaxY(graphics), true);
    GraphicsSetBackground(graphics, 0);
    GraphicsClearViewport(graphics);
    Traces traces;
    BeginPlot(graphics, traces, plot.parameters, plot.fileName);
    const bool envelope = tolerance.shown && tolerance.space;
    if (envelope) DrawToleranceEnvelope(graphics, traces, tolerance.space->result.statistics);
    if (plot.reference != nullptr) {
        DrawReferenceTraces(graphics, traces, plot.parameters, GetPlotArea(graphics).width, *plot.reference);
    }
    if (envelope) DrawEnvelopeLegend(graphics, plot.reference != nullptr ? REFERENCE_LEGEND_ROWS : 0);
    // Drawn last, so that the plot's own curves lie over the envelope and the reference.
    DrawKeptTraces(graphics, traces, plot.points);
}

bool LevelSpreadAt(const PlotTolerance& tolerance, int16_t point, double& deviation) {
    if (!tolerance.shown || !tolerance.space) return false;
    const ToleranceStatistics& statistics = tolerance.space->result.statistics;
    if (point < 0 || point >= statistics.count) return false;
    return LevelDeviation(statistics.points[static_cast<std::size_t>(point)], deviation);
}

BandSpread BandSpreadOf(PlotTolerance& tolerance, const ShownPlot& plot, double dropDb) {
    BandSpread spread;
    if (!tolerance.shown || !tolerance.space) return spread;
    ToleranceSpace& space = *tolerance.space;
    // A second B at the same depth reuses the bands; another depth runs the whole analysis again
    // with the settings stored at M.
    if (!space.hasBands || space.bandDrop != dropDb) Analyse(space, plot, true, dropDb);
    Deviation lower, upper, width;
    for (int32_t run = 1; run <= space.settings.runs; ++run) {
        if (RunWasLeftOut(space.result, run)) continue;
        // Runs count from 1 and bands from 0, so run 1 is bands[0].
        const Band& band = space.result.bands[static_cast<std::size_t>(run - 1)];
        if (band.lower.found) Take(lower, band.lower.frequency);
        if (band.upper.found) Take(upper, band.upper.frequency);
        // Width is taken run by run because the edges may move together: bands 100 to 200 and 110
        // to 210 deviate by about 7.07 at each edge but by 0 in width.
        if (band.lower.found && band.upper.found) {
            Take(width, static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency));
        }
    }
    spread.lower = Settle(lower, spread.lowerDeviation);
    spread.upper = Settle(upper, spread.upperDeviation);
    spread.width = Settle(width, spread.widthDeviation);
    return spread;
}
