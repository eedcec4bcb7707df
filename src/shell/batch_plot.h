// The batch command --plot: the plot of the interactive program, drawn by the
// same code on the graphics library's framebuffer and written as a PNG.  The
// options it shares with --csv and --list are batch_request.cpp's, the
// loading, the check and the sweep batch.cpp's; this adds the plot's own
// options and the picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "analysis/tolerance_runs.h"
#include "output/plot_legend.h"
#include "params/analysis_parameters.h"
#include "platform/graphics/graphics.h"
#include "shell/batch_sweep.h"

struct PlotOptions {
    std::string png;
    bool hasPng = false;
    bool hasLevelRange = false;
    int16_t levelRange = 0;
    bool hasMaxLevel = false;
    int16_t maxLevel = 0;
    bool hasDelayRange = false;
    double delayRange = 0;
    bool hasAdapter = false;
    GraphicsAdapter adapter = GraphicsAdapter::Vga;
};

// Reads one of --png, --level-range, --max-level, --delay-range and
// --adapter, checked against the limits of the parameter screen.
// 0, or the exit code after the message on standard error.
int ReadPlotOption(std::string_view option, std::string_view value, PlotOptions& options);

// After all options: 0 when the plot has what it needs (an --png name).
int CheckPlotOptions(const PlotOptions& options);

// The plot's scales and mode into the parameters, as the parameter screen
// stores them (the maximum level becomes the level at the top edge).
void ApplyPlotOptions(const PlotOptions& options, AnalysisParameters& parameters);

// Draws the plot of a finished sweep and writes the PNG; the exit code.  An
// adapter the plot cannot use is refused, named.  The reference, when
// given, is drawn beneath the traces as the screen draws a kept plot, and
// the envelope of a tolerance analysis of the sweep beneath them too
// (output/tolerance_envelope.h); the file line has no "Escape to End".
int WritePlotPicture(const PlotOptions& options, std::string_view fileName, const AnalysisParameters& parameters,
                     const BatchSweepResult& result, const SweepPoints* reference = nullptr,
                     const ToleranceStatistics* envelope = nullptr);

// The plot of a family of runs over one frame: each run's level in its
// colour of the family (output/plot_legend.h), in the order of the runs,
// the reference's traces beneath them when given, and the legend's rows.
int WriteFamilyPicture(const PlotOptions& options, std::string_view fileName, const AnalysisParameters& parameters,
                       std::span<const SweepPoints* const> runs, std::span<const LegendRow> legend,
                       const SweepPoints* reference);

// --smith: the Smith chart of the points (their ports kept) as the plot's S
// key draws it, the reference's beneath, written as WritePlotPicture writes
// the plot.
int WriteSmithPicture(const PlotOptions& options, std::string_view fileName, const SweepPoints& points,
                      const SweepPoints* reference = nullptr);
