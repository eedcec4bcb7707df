// qz --plot FILE --png OUT.png, run in-process: the picture of an example
// circuit read back from the PNG (its size, the frame and the three traces),
// the same pixels as the interactive plot of the same sweep, the plot's own
// options with their limits, and every refusal with its exit code.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/plot_cursor.h"
#include "output/traces.h"
#include "platform/console/key_script.h"
#include "platform/graphics/graphics.h"
#include "platform/host/file_size_limit.h"
#include "shell/analysis_run.h"
#include "shell/batch.h"
#include "shell/batch_plot.h"
#include "shell/plot_measure.h"
#include "shell/png_picture.h"
#include "shell/run_batch.h"
#include "shell/run_fixtures.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ExamplePath(const char* name) {
    const char* source = std::getenv("QZ_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/examples/" + name;
}

// The interactive plot of a circuit on the in-memory console, and the keys
// measuring on it; the run's memory kept from one plot to the next.
struct ScreenPlot {
    Graphics& graphics;
    Console console;
    OutputStream stream;
    CheckedCircuit checked;
    PlotMemory memory;
    KeyCode lastKey = KEY_NONE;

    explicit ScreenPlot(Graphics& display) : graphics(display) {
        ConsoleInitMemory(console);
        StreamInit(stream);
    }
    void Plot(const std::string& file, std::initializer_list<std::string_view> lines) {
        GraphicsClose(graphics);
        CheckCircuit(checked, lines);
        checked.parameters.plotMode = true;
        ConsoleFeedText(console, "\r");
        RunAnalysis(console, stream, file, checked.text, checked.model, checked.parameters, lastKey, graphics, &memory);
        ASSERT_TRUE(GraphicsIsOpen(graphics));
    }
    void Measure(const std::string& file, std::string_view keys) {
        FeedKeys(console, keys);
        MeasurePlot(console, graphics, checked.model, checked.parameters, file, memory, lastKey);
    }
};

class PlotBatch : public testing::Test {
protected:
    ScratchDirectory scratch;
    Graphics graphics;  // the interactive plot's, to compare with
    std::string Png(const char* name) const { return (scratch.path / name).string(); }
};

TEST_F(PlotBatch, ExampleCircuitGivesThePlotAsPng) {
    const std::string png = Png("amp.png");
    const BatchResult result = RunBatch({"--plot", ExamplePath("AMPSTAGE.CKT"), "--png", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    Picture picture;
    ASSERT_TRUE(ReadPng(png, picture));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_TRUE(picture.egaPalette) << "only the 16 colours";
    // The frame's corners and edges in grey.
    for (const auto& [x, y] : {std::pair{50, 20}, {590, 20}, {50, 450}, {590, 450}, {320, 20}, {50, 235}}) {
        EXPECT_EQ(picture.at(x, y), 7) << x << ", " << y;
    }
    // Level, phase and delay traces, and the yellow labels.
    EXPECT_GT(picture.Count(14), 540) << "level";
    EXPECT_GT(picture.Count(2), 540) << "phase";
    EXPECT_GT(picture.Count(12), 100) << "delay";
    // Nothing but black left of the labels and below the file line.
    for (int y = 0; y < 480; ++y) ASSERT_EQ(picture.at(0, y), 0) << y;
}

TEST_F(PlotBatch, SamePixelsAsTheInteractivePlot) {
    const std::string png = Png("rc.png");
    const std::string circuit = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const BatchResult result = RunBatch({"--plot", circuit, "--png", png, "--start", "10", "--stop", "100k", "--points",
                                         "201", "--level-range", "-60", "--max-level", "10", "--delay-range", "500u"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, picture));

    static Console console;
    static OutputStream stream;
    static CheckedCircuit checked;
    ConsoleInitMemory(console);
    StreamInit(stream);
    CheckCircuit(checked, RC_LOWPASS);
    AnalysisParameters& parameters = checked.parameters;
    parameters.startFrequency = 10;
    parameters.stopFrequency = 100E3;
    parameters.pointCount = 201;
    parameters.levelRange = -60;
    parameters.levelReference = 10 - 60;  // the maximum level 10 at the bottom edge
    parameters.delayRange = 500E-6;
    ConsoleFeedText(console, "\r");  // the parameter screen, accepted as it stands
    KeyCode lastKey = KEY_NONE;
    RunAnalysis(console, stream, circuit, checked.text, checked.model, parameters, lastKey, graphics);
    ASSERT_TRUE(GraphicsIsOpen(graphics));
    // Only "Escape to End" is missing from the file: the file line's
    // yellow to the right of the name, on its eight rows from 468.
    const int nameEnd = 320 + static_cast<int>(std::string("FILE: " + circuit + "   Escape to End").size()) * 4 -
                        static_cast<int>(std::string("   Escape to End").size()) * 8;
    int differing = 0;
    int escapeNote = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t screen = GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y));
            if (picture.at(x, y) == screen) continue;
            const bool inNote = y >= 468 && y < 476 && x >= nameEnd && screen == 14 && picture.at(x, y) == 0;
            escapeNote += inNote;
            differing += !inNote;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(escapeNote, 13 * 8) << "every letter of Escape to End has pixels";
    EXPECT_GT(picture.Count(14), 540);
}

// Points that could not be computed are gaps in the curves, and standard
// error says how many, as for --csv.
TEST_F(PlotBatch, FailedPointsAreSaid) {
    // A series resonance shorts the input node at omega = 2 (f = 1/pi).
    const std::string circuit =
        scratch.WriteCircuit("SHORT.CKT", {"R1 1 0 1k", "C1 1 2 0.5", "C2 2 0 0.5", "L1 2 0 0.25"});
    const std::string png = Png("gap.png");
    const BatchResult result = RunBatch(
        {"--plot", circuit, "--png", png, "--linear", "--start", "0.3183098861837907", "--stop", "1", "--points", "7"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "qz: " + circuit + ": 1 of 7 points could not be computed (1 with the input node shorted to ground)\n");
    Picture picture;
    EXPECT_TRUE(ReadPng(png, picture));
}

// A sweep whose start is its stop computes one frequency again and again:
// no two neighbours span a frequency, so no point has a group delay, and
// none reads 0: the CSV's fields are empty, the listing has none, the plot
// no delay curve.
TEST_F(PlotBatch, SweepOfOneFrequencyHasNoDelay) {
    const std::string circuit = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::vector<std::string> sweep = {"--linear", "--start", "1k", "--stop", "1k", "--points", "5"};
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), sweep.begin(), sweep.end());
        return RunBatch(arguments);
    };
    const BatchResult csv = run({"--csv", circuit});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    std::istringstream rows(csv.out);
    std::string row, first;
    std::getline(rows, row);
    int count = 0;
    while (std::getline(rows, row)) {
        if (first.empty()) first = row;
        EXPECT_EQ(row, first);
        EXPECT_TRUE(row.starts_with("1000,") && row.ends_with(",")) << row;
        ++count;
    }
    EXPECT_EQ(count, 5);

    const BatchResult list = run({"--list", circuit});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::istringstream lines(list.out);
    count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("kHz ") == std::string::npos) continue;
        EXPECT_TRUE(line.ends_with("-44.97\r")) << line;
        ++count;
    }
    EXPECT_EQ(count, 5);

    const std::string png = Png("one.png");
    ASSERT_EQ(run({"--plot", circuit, "--png", png}).exitCode, 0);
    Picture picture;
    ASSERT_TRUE(ReadPng(png, picture));
    int delayInside = 0, levelInside = 0;
    // The plot area, its frame included: a delay of 0 would lie on the bottom edge.
    for (int y = 20; y <= 450; ++y) {
        for (int x = 50; x <= 590; ++x) {
            delayInside += picture.at(x, y) == 12;
            levelInside += picture.at(x, y) == 14;
        }
    }
    EXPECT_GT(levelInside, 500) << "level";
    EXPECT_EQ(delayInside, 0) << "no delay curve";
}

// A reference of the plot's own circuit lies exactly beneath its traces, so
// the picture is the one without it; another circuit's shows only in the
// reference colours, beneath the traces.
TEST_F(PlotBatch, ReferenceIsDrawnBeneathTheTraces) {
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string divider = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const std::vector<std::string> sweep = {"--start", "10", "--stop", "1M", "--points", "301"};
    const auto plot = [&](const std::string& png, std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"--plot", rc, "--png", png};
        arguments.insert(arguments.end(), sweep.begin(), sweep.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const BatchResult result = RunBatch(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Picture picture;
        EXPECT_TRUE(ReadPng(png, picture));
        return picture;
    };
    const Picture plain = plot(Png("plain.png"), {});
    const Picture itself = plot(Png("itself.png"), {"--ref", rc});
    // Its own reference lies exactly beneath the traces; only the legend's
    // three "ref" rows right of the plot area tell it is there, one in each
    // of its colours (brown, cyan, red), none of them a live trace's.
    ASSERT_EQ(itself.pixels.size(), plain.pixels.size());
    std::set<int> legendColours;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        if (itself.pixels[i] == plain.pixels[i]) continue;
        const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
        ASSERT_TRUE(x >= 592 && y >= 56 && y < 56 + 30) << x << ", " << y;
        legendColours.insert(itself.pixels[i]);
    }
    EXPECT_EQ(legendColours, (std::set<int>{3, 4, 6}));
    const Picture other = plot(Png("other.png"), {"--ref", divider});
    ASSERT_EQ(other.pixels.size(), plain.pixels.size());
    int changed = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        if (other.pixels[i] == plain.pixels[i]) continue;
        ++changed;
        const uint8_t colour = other.pixels[i];
        ASSERT_TRUE(colour == 6 || colour == 3 || colour == 4) << "pixel " << i << " colour " << int{colour};
    }
    // The divider's level of -6 dB is a brown line across the whole width,
    // its phase of 0 a cyan one along the middle, its delay of 0 the bottom.
    EXPECT_GT(other.Count(6), 500);
    EXPECT_GT(changed, 1000);
    for (int x = 51; x < 590; ++x) {
        const uint8_t middle = other.at(x, 20 + 215);
        EXPECT_TRUE(middle == 3 || middle == 2 || middle == 14 || middle == 12) << x;
    }
    EXPECT_GT(other.Count(3), 500);
}

// The picture is written as a circuit is saved: a failure (a full disc,
// here a file that may not grow) leaves the old picture byte for byte and no
// temporary file beside it; a FIFO is refused at once, without waiting for
// a reader; "-" is standard output.
TEST_F(PlotBatch, PictureIsWrittenWholeOrNotAtAll) {
    const std::string circuit = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const std::string png = Png("old.png");
    const std::string old = "an old picture, 25 bytes.";
    {
        std::ofstream out(png, std::ios::binary);
        out << old;
    }
    {
        const FileSizeLimit full(2000);
        const BatchResult result = RunBatch({"--plot", circuit, "--png", png});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "qz: " + png + ": File too large\n");
    }
    EXPECT_EQ(ReadWhole(png), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path)) ++entries;
    EXPECT_EQ(entries, 2) << "the circuit and the old picture, nothing else";

    const std::string fifo = Png("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(20);
    const BatchResult refused = RunBatch({"--plot", circuit, "--png", fifo});
    alarm(0);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "qz: " + fifo + ": a FIFO, not a file qz writes to\n");

    const BatchResult written = RunBatch({"--plot", circuit, "--png", png});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const BatchResult toOutput = RunBatch({"--plot", circuit, "--png", "-"});
    EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, ReadWhole(png)) << "the same picture on standard output";
}

// The screen's kept reference and --ref draw the same pixels, and W saves
// the bytes --plot --png writes for the same sweep, reference and all.
TEST_F(PlotBatch, ScreenReferenceAndSavedPictureAreTheBatchPlot) {
    const std::string rc = scratch.WriteCircuit("RC.CKT", RC_LOWPASS);
    const std::string divider = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const std::string png = Png("batch.png");
    const BatchResult result = RunBatch({"--plot", rc, "--png", png, "--ref", divider});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string batchBytes = ReadWhole(png);
    Picture picture;
    ASSERT_TRUE(ReadPng(png, picture));

    const auto screen = std::make_unique<ScreenPlot>(graphics);
    screen->Plot(divider, DIVIDER);
    screen->Measure(divider, "K");
    screen->Plot(rc, RC_LOWPASS);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
        if (y >= 468 && y < 476) continue;  // the file line, with "Escape to End" on the screen
        for (int x = 0; x < picture.width; ++x) {
            differing += picture.at(x, y) != GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y));
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(picture.Count(6), 300) << "the divider's level in brown";

    screen->Measure(rc, "{Right}{Right}BW\r");
    EXPECT_EQ(ReadWhole((scratch.path / "RC.PNG").string()), batchBytes);
}

// The band's edges on the picture on display, read back from its PNG: the
// ticks on the frame's top and bottom edges and the dotted line, in the
// cursor's colour at the frequencies --band gives; the saved picture has
// none of them.
TEST_F(PlotBatch, BandEdgesAreOnThePictureOnDisplay) {
    const std::initializer_list<std::string_view> bandPass = {"R1 1 2 1.2k", "L1 2 0 8.2m", "C1 2 0 33n"};
    const std::string file = scratch.WriteCircuit("BP.CKT", bandPass);
    const BatchResult band = RunBatch({"--band", file});
    ASSERT_EQ(band.exitCode, 0) << band.err;
    const std::string row = band.out.substr(band.out.find('\n') + 1);
    std::vector<double> fields;
    for (std::size_t from = 0; from < row.size();) {
        const std::size_t comma = row.find_first_of(",\n", from);
        fields.push_back(std::strtod(row.substr(from, comma - from).c_str(), nullptr));
        from = comma + 1;
    }
    ASSERT_EQ(fields.size(), 7u) << band.out;

    const auto screen = std::make_unique<ScreenPlot>(graphics);
    screen->Plot(file, bandPass);
    screen->Measure(file, "BW\r");
    const AnalysisParameters& parameters = screen->checked.parameters;
    std::vector<uint8_t> png;
    ASSERT_EQ(GraphicsEncodePng(graphics, png), PngOutcome::Encoded);
    Picture picture;
    ASSERT_TRUE(ReadPngBytes(png, picture));
    for (const double f : {fields[2], fields[3]}) {
        const int x = 50 + TraceFrequencyX(parameters, 540, f);
        // A triangle nine pixels wide on the frame, one narrower a row inwards.
        for (int dy = 0; dy <= 4; ++dy) {
            for (int dx = dy - 4; dx <= 4 - dy; ++dx) {
                EXPECT_EQ(picture.at(x + dx, 20 + dy), COLOUR_CURSOR) << f << " Hz: the top tick";
                EXPECT_EQ(picture.at(x + dx, 450 - dy), COLOUR_CURSOR) << f << " Hz: the bottom tick";
            }
            if (f == fields[3]) {  // away from the cursor, which stands by the lower edge
                EXPECT_NE(picture.at(x + 5 - dy, 20 + dy), COLOUR_CURSOR) << f << " Hz: beside the top tick";
            }
        }
    }
    // The upper edge's line, two pixels on and two off (the cursor stands at
    // the lower edge).
    const int upper = 50 + TraceFrequencyX(parameters, 540, fields[3]);
    for (int y = 25; y < 446; ++y) {
        EXPECT_EQ(picture.at(upper, y) == COLOUR_CURSOR, (y - 21) / 2 % 2 == 0) << y;
    }
    Picture written;
    ASSERT_TRUE(ReadPng((scratch.path / "BP.PNG").string(), written)) << "beside the circuit";
    EXPECT_EQ(written.Count(COLOUR_CURSOR), 0) << "nothing of the cursor or the edges saved";
}

TEST_F(PlotBatch, AdapterSetsThePictureSize) {
    const struct {
        const char* adapter;
        int width, height;
        bool monochrome;
    } cases[] = {
        {"vga", 640, 480, false}, {"vga350", 640, 350, false}, {"ega", 640, 350, false}, {"hercules", 720, 348, true}};
    const std::string circuit = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    for (const auto& c : cases) {
        const std::string png = Png("size.png");
        const BatchResult result = RunBatch({"--plot", circuit, "--adapter", c.adapter, "--png", png});
        ASSERT_EQ(result.exitCode, 0) << c.adapter << ": " << result.err;
        Picture picture;
        ASSERT_TRUE(ReadPng(png, picture)) << c.adapter;
        EXPECT_EQ(picture.width, c.width) << c.adapter;
        EXPECT_EQ(picture.height, c.height) << c.adapter;
        // The bottom right corner of the frame: 590 or 670, 450 or 320.
        const int right = c.width == 640 ? 590 : 670, bottom = c.height == 480 ? 450 : 320;
        EXPECT_EQ(picture.at(right, bottom), c.monochrome ? 15 : 7) << c.adapter;
        EXPECT_EQ(picture.Count(14) == 0, c.monochrome) << c.adapter << ": every colour shows white on Hercules";
    }
}

TEST_F(PlotBatch, PlotOptionsAsTheParameterScreenStoresThem) {
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int16_t levelRange, levelReference;
        double delayRange;
    } cases[] = {
        {"start values", {}, 100, 0, 1E-6},
        {"upright axis", {"--level-range", "60", "--max-level", "-20"}, 60, -20, 1E-6},
        {"upside down: the maximum at the bottom", {"--level-range", "-50", "--max-level", "0"}, -50, -50, 1E-6},
        {"upside down keeps the maximum level 0", {"--level-range", "-50"}, -50, -50, 1E-6},
        {"the limits", {"--level-range", "-200", "--max-level", "-200", "--delay-range", "200"}, -200, -400, 200},
        {"delay with suffix and unit", {"--delay-range", "2.5ms"}, 100, 0, 2.5E-3},
        {"the smallest delay range", {"--delay-range", "1p"}, 100, 0, 1E-12},
    };
    for (const auto& c : cases) {
        PlotOptions options;
        for (std::size_t i = 0; i + 1 < c.arguments.size(); i += 2) {
            ASSERT_EQ(ReadPlotOption(c.arguments[i], c.arguments[i + 1], options), 0) << c.label;
        }
        AnalysisParameters parameters;
        InitAnalysisParameters(parameters);
        ApplyPlotOptions(options, parameters);
        EXPECT_TRUE(parameters.plotMode) << c.label;
        EXPECT_EQ(parameters.levelRange, c.levelRange) << c.label;
        EXPECT_EQ(parameters.levelReference, c.levelReference) << c.label;
        EXPECT_DOUBLE_EQ(parameters.delayRange, c.delayRange) << c.label;
    }
}

TEST_F(PlotBatch, RefusalsAndTheirExitCodes) {
    const std::string circuit = scratch.WriteCircuit("DIV.CKT", DIVIDER);
    const std::string shorted = scratch.WriteCircuit("SHORTED.CKT", INPUT_SHORTED);
    const std::string png = Png("out.png");
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;  // the start of standard error
    } cases[] = {
        {"no --png", {"--plot", circuit}, 2, "qz: --plot needs --png"},
        {"--png without its name", {"--plot", circuit, "--png"}, 2, "qz: --png needs a value"},
        {"a level range of 0", {"--plot", circuit, "--png", png, "--level-range", "0"}, 2, "qz: --level-range must"},
        {"a level range of 201",
         {"--plot", circuit, "--png", png, "--level-range", "201"},
         2,
         "qz: --level-range must"},
        {"a maximum level of -201",
         {"--plot", circuit, "--png", png, "--max-level", "-201"},
         2,
         "qz: --max-level must"},
        {"a level that is no number",
         {"--plot", circuit, "--png", png, "--max-level", "10dB"},
         2,
         "qz: --max-level must"},
        {"a delay range above 200 s",
         {"--plot", circuit, "--png", png, "--delay-range", "201"},
         2,
         "qz: --delay-range must"},
        {"a delay range below 1 ps",
         {"--plot", circuit, "--png", png, "--delay-range", "0.5p"},
         2,
         "qz: --delay-range must"},
        {"a delay with junk after it",
         {"--plot", circuit, "--png", png, "--delay-range", "1ujunk"},
         2,
         "qz: --delay-range: not a time"},
        {"an unknown adapter", {"--plot", circuit, "--png", png, "--adapter", "svga"}, 2, "qz: --adapter takes"},
        {"a plot option of --csv",
         {"--csv", circuit, "--level-range", "50"},
         2,
         "qz: --level-range is an option of the interactive program and --plot\n"},
        {"a missing circuit file", {"--plot", (scratch.path / "NONE.CKT").string(), "--png", png}, 1, ""},
        {"a PNG in a missing directory",
         {"--plot", circuit, "--png", (scratch.path / "no" / "out.png").string()},
         1,
         "qz: " + (scratch.path / "no" / "out.png").string() + ": No such file or directory"},
        {"the circuit file as the PNG",
         {"--plot", circuit, "--png", circuit},
         2,
         "qz: --png " + circuit + " names the circuit file itself"},
        {"no point that can be computed",
         {"--plot", shorted, "--png", png},
         1,
         "qz: " + shorted + ": 91 of 91 points could not be computed (91 with the input node shorted to ground)\n"},
        {"cga, which the plot cannot use",
         {"--plot", circuit, "--png", png, "--adapter", "cga"},
         1,
         "qz: " + png + ": the plot cannot be drawn for --adapter cga; choose vga, vga350, ega or hercules\n"},
    };
    for (const auto& c : cases) {
        const BatchResult result = RunBatch(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.label << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.label;
        EXPECT_FALSE(result.err.empty()) << c.label;
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << c.label;
        EXPECT_FALSE(std::filesystem::exists(png)) << c.label << ": no picture written";
        EXPECT_EQ(ReadWhole(circuit), "R1 1 2 1k\r\nR2 2 0 1k\r\n") << c.label;
    }
}

}  // namespace
