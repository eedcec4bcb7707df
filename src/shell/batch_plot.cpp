// --plot: the picture goes through the graphics start, BeginPlot and
// DrawSweepStep exactly as in the analysis run, only with the sweep's steps
// coming from the batch sweep, and the framebuffer is then written as a PNG.
#include "shell/batch_plot.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "circuit/engineering_value.h"
#include "output/graphics_start.h"
#include "output/plot.h"
#include "output/plot_legend.h"
#include "output/reference_traces.h"
#include "output/smith_chart.h"
#include "output/tolerance_envelope.h"
#include "platform/host/host_files.h"
#include "shell/batch_options.h"
#include "shell/program.h"

namespace {

int ReadLevelOption(std::string_view option, std::string_view text, bool allowZero, int16_t& level) {
    int value = 0;
    if (!ReadWholeInteger(text, value) || value < -MAX_LEVEL_MAGNITUDE || value > MAX_LEVEL_MAGNITUDE ||
        (value == 0 && !allowZero)) {
        return RefuseOption(std::string(option) + " must be a whole number of dB from -" +
                            std::to_string(MAX_LEVEL_MAGNITUDE) + " to " + std::to_string(MAX_LEVEL_MAGNITUDE) +
                            (allowZero ? "" : " other than 0") + ", not " + std::string(text));
    }
    level = static_cast<int16_t>(value);
    return EXIT_OK;
}

// A number with an optional suffix letter, optionally followed by "s": 1u,
// 2.5ms, 200.  The whole text must be understood, so 1ujunk is refused
// rather than read as 1u.
bool ReadSeconds(std::string_view text, double& value) {
    if (text.ends_with('s')) text.remove_suffix(1);
    if (text.empty() || text.front() == ' ') return false;
    double plain = 0;
    const bool isNumber = ConvertPlainNumber(text, plain) == 0;
    const bool isNumberAndLetter = text.size() >= 2 && ConvertPlainNumber(text.substr(0, text.size() - 1), plain) == 0;
    if (!isNumber && !isNumberAndLetter) return false;
    const EngineeringValue read = ReadEngineeringValue(text);
    value = read.value;
    return read.code == ValueCode::Ok;
}

int ReadDelayOption(std::string_view text, double& delay) {
    if (!ReadSeconds(text, delay)) return RefuseOption("--delay-range: not a time in seconds: " + std::string(text));
    if (!(delay >= MIN_DELAY_RANGE && delay <= MAX_DELAY_RANGE)) {
        return RefuseOption("--delay-range must be 1p to 200 s");
    }
    return EXIT_OK;
}

}  // namespace

int ReadPlotOption(std::string_view option, std::string_view value, PlotOptions& options) {
    if (option == "--png") {
        if (value.empty()) return RefuseOption("--png needs the name of the PNG file");
        options.png = std::string(value);
        options.hasPng = true;
        return EXIT_OK;
    }
    if (option == "--level-range") {
        options.hasLevelRange = true;
        return ReadLevelOption(option, value, false, options.levelRange);
    }
    if (option == "--max-level") {
        options.hasMaxLevel = true;
        return ReadLevelOption(option, value, true, options.maxLevel);
    }
    if (option == "--delay-range") {
        options.hasDelayRange = true;
        return ReadDelayOption(value, options.delayRange);
    }
    if (!GraphicsAdapterFromName(value, options.adapter)) {
        return RefuseOption("--adapter takes vga, vga350, ega, hercules or cga, not " + std::string(value));
    }
    options.hasAdapter = true;
    return EXIT_OK;
}

int CheckPlotOptions(const PlotOptions& options) {
    if (!options.hasPng) return RefuseOption("--plot needs --png OUT.png, the file to write the picture to");
    return EXIT_OK;
}

void ApplyPlotOptions(const PlotOptions& options, AnalysisParameters& parameters) {
    parameters.plotMode = true;
    // The maximum level is the top edge of an upright axis and the bottom
    // edge of an upside-down one; without the option it stays what it was
    // as the range turns.
    const int16_t maxLevel = options.hasMaxLevel ? options.maxLevel : MaxLevel(parameters);
    if (options.hasLevelRange) parameters.levelRange = options.levelRange;
    if (options.hasDelayRange) parameters.delayRange = options.delayRange;
    SetMaxLevel(parameters, maxLevel);
}

namespace {

// The plot's own display, started for the options' adapter; false after the
// message.  The picture must not take the place of the circuit it shows.
bool StartPicture(const PlotOptions& options, std::string_view fileName, Graphics& graphics, int& status) {
    if (options.png != "-" && HostSameFile(options.png, fileName)) {
        status = RefuseOption("--png " + options.png + " names the circuit file itself");
        return false;
    }
    if (options.hasAdapter) GraphicsChooseAdapter(graphics, options.adapter);
    // There is no key to press in batch: the reason goes to the error
    // stream once, without the request for Escape, in the batch's own form.
    // The one adapter that can be chosen but not drawn on is CGA, whose
    // screen text ("Unacceptable Graphics Hardware but: No error") says
    // nothing a command line can act on.
    std::string reason;
    if (!TryStartGraphics(graphics, reason)) {
        if (options.hasAdapter && options.adapter == GraphicsAdapter::Cga) {
            reason = "the plot cannot be drawn for --adapter cga; choose vga, vga350, ega or hercules";
        }
        std::fprintf(stderr, "qz: %s: %s\n", options.png.c_str(), reason.c_str());
        status = EXIT_FAILED;
        return false;
    }
    return true;
}

// The framebuffer as the PNG file; the exit code.
int FinishPicture(const PlotOptions& options, Graphics& graphics) {
    std::vector<uint8_t> png;
    std::string error;
    const PngOutcome encoded = GraphicsEncodePng(graphics, png);
    CloseGraphics(graphics);
    if (encoded != PngOutcome::Encoded) {
        std::fprintf(stderr, "qz: %s: %s\n", options.png.c_str(), PngOutcomeText(encoded));
        return EXIT_FAILED;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // "-" is standard output; a file is written as a circuit is saved, so
    // that a failure (a full disc) leaves an old picture whole.
    if (options.png == "-") return WriteStandardOutput(bytes) ? EXIT_OK : EXIT_FAILED;
    if (!HostReplaceFile(options.png, bytes, error)) {
        std::fprintf(stderr, "qz: %s: %s\n", options.png.c_str(), error.c_str());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int WritePlotPicture(const PlotOptions& options, std::string_view fileName, const AnalysisParameters& parameters,
                     const BatchSweepResult& result, const SweepPoints* reference,
                     const ToleranceStatistics* envelope) {
    // The plot's own display: nothing shows it, it only becomes the PNG.
    const auto graphics = std::make_unique<Graphics>();
    int status = EXIT_OK;
    if (!StartPicture(options, fileName, *graphics, status)) return status;
    Traces traces;
    BeginPlot(*graphics, traces, parameters, fileName, PlotMedium::File);
    if (envelope != nullptr) DrawToleranceEnvelope(*graphics, traces, *envelope);
    if (reference != nullptr) {
        DrawReferenceTraces(*graphics, traces, parameters, GetPlotArea(*graphics).width, *reference);
    }
    if (envelope != nullptr) DrawEnvelopeLegend(*graphics, reference != nullptr ? REFERENCE_LEGEND_ROWS : 0);
    for (int16_t i = 0; i < result.count; ++i) {
        DrawSweepStep(*graphics, traces, result.steps[static_cast<std::size_t>(i)], parameters.pointCount);
    }
    return FinishPicture(options, *graphics);
}

int WriteFamilyPicture(const PlotOptions& options, std::string_view fileName, const AnalysisParameters& parameters,
                       std::span<const SweepPoints* const> runs, std::span<const LegendRow> legend,
                       const SweepPoints* reference) {
    const auto graphics = std::make_unique<Graphics>();
    int status = EXIT_OK;
    if (!StartPicture(options, fileName, *graphics, status)) return status;
    Traces traces;
    BeginPlot(*graphics, traces, parameters, fileName, PlotMedium::File);
    const int16_t width = GetPlotArea(*graphics).width;
    if (reference != nullptr) DrawReferenceTraces(*graphics, traces, parameters, width, *reference);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        DrawKeptLevel(*graphics, traces, parameters, width, *runs[r], FamilyColour(static_cast<int>(r)));
    }
    DrawPlotLegend(*graphics, legend, reference != nullptr ? REFERENCE_LEGEND_ROWS : 0);
    return FinishPicture(options, *graphics);
}

int WriteSmithPicture(const PlotOptions& options, std::string_view fileName, const SweepPoints& points,
                      const SweepPoints* reference) {
    const auto graphics = std::make_unique<Graphics>();
    int status = EXIT_OK;
    if (!StartPicture(options, fileName, *graphics, status)) return status;
    DrawSmithPicture(*graphics, fileName, points, reference, PlotMedium::File);
    return FinishPicture(options, *graphics);
}
