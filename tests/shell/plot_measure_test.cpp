// Measuring on the finished plot, on the in-memory console and framebuffer:
// the picture untouched until a measuring key, the cursor that puts back
// what it covered, its readout, the band, the peak, the kept reference and
// the saved picture.
#include "shell/plot_measure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "output/plot_cursor.h"
#include "output/plot_frame.h"
#include "output/traces.h"
#include "platform/console/key_script.h"
#include "platform/graphics/graphics.h"
#include "shell/analysis_run.h"
#include "shell/run_fixtures.h"

namespace {

using Pixels = std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT>;

// The plot area of VGA 640 x 480 and the file line's rows below it.
constexpr int LEFT = 50, TOP = 20, BOTTOM = 450, FOOTER_TOP = 468, FOOTER_BOTTOM = 475;

struct Session {
    Console console;
    OutputStream stream;
    CheckedCircuit circuit;
    KeyCode lastKey = 255;
    Graphics graphics;
    PlotMemory memory;
};

class PlotMeasure : public testing::Test {
protected:
    std::unique_ptr<Session> session = std::make_unique<Session>();
    ScratchDirectory scratch;

    // The circuit plotted with the start values (1 Hz to 1 GHz, 91 points).
    void Plot(std::initializer_list<std::string_view> circuit, const char* name = "RCLOWP.CKT") {
        Session& s = *session;
        ConsoleInitMemory(s.console);
        StreamInit(s.stream);
        GraphicsClose(s.graphics);
        CheckCircuit(s.circuit, circuit);
        s.circuit.parameters.plotMode = true;
        ConsoleFeedText(s.console, "\r");
        RunAnalysis(s.console, s.stream, name, s.circuit.text, s.circuit.model, s.circuit.parameters, s.lastKey,
                    s.graphics, &s.memory);
        ASSERT_TRUE(GraphicsIsOpen(s.graphics));
        ASSERT_NE(s.lastKey, KEY_ESCAPE);
        ASSERT_EQ(s.memory.shown.count, 91);
        fileName = name;
    }
    // The keys, then Escape (the script's end answers it).
    void Measure(std::string_view keys) {
        Session& s = *session;
        FeedKeys(s.console, keys);
        MeasurePlot(s.console, s.graphics, s.circuit.model, s.circuit.parameters, fileName, s.memory, s.lastKey);
        EXPECT_EQ(s.lastKey, KEY_ESCAPE);
    }
    Pixels Picture() const { return session->graphics.pixels; }
    // The footer's text, as the file line's place holds it.
    std::string Footer() const {
        const GraphicsPictureView view = GraphicsPicture(session->graphics);
        std::string found;
        for (int16_t i = 0; i < view.textCount; ++i) {
            const GraphicsTextItem& item = (*view.texts)[static_cast<std::size_t>(i)];
            if (item.top == FOOTER_TOP) found = item.text;
        }
        return found;
    }
    // Pixels that differ outside the footer's rows and outside column x.
    static int DifferOutside(const Pixels& a, const Pixels& b, int x) {
        int differing = 0;
        for (int row = 0; row < 480; ++row) {
            if (row >= FOOTER_TOP && row <= FOOTER_BOTTOM) continue;
            for (int column = 0; column < 640; ++column) {
                if (column == x) continue;
                differing += a[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
                             b[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            }
        }
        return differing;
    }
    static bool WhiteColumn(const Pixels& pixels, int x) {
        for (int row = TOP; row <= BOTTOM; ++row) {
            if (pixels[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] != COLOUR_CURSOR) return false;
        }
        return true;
    }
    const ResponsePoint& Point(int i) const { return session->memory.shown.points[static_cast<std::size_t>(i)]; }
    // What --at gives at f, in the readout's words.
    MeasuredPoint At(double f) const {
        const NetworkModel& model = session->circuit.model;
        const Probe probe{UsableNodeCount(model.highestNode, model.groundIsZero), session->circuit.parameters.inputNode,
                          session->circuit.parameters.outputNode};
        const auto work = std::make_unique<ResponseWork>();
        return MeasureAt(model, *work, probe, f);
    }
    std::string Readout(int i) const {
        const MeasuredPoint measured = At(Point(i).frequency);
        return CursorReadout(measured.point, measured.hasDelay, false, 0);
    }
    std::string fileName;
};

// Keys that measure nothing leave the picture as drawn, pixel for pixel.
TEST_F(PlotMeasure, PictureStaysAsDrawnUntilAMeasuringKey) {
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    Measure("\rxZ{Up}{Down}{F1}");
    EXPECT_EQ(Picture(), drawn);
    EXPECT_EQ(Footer(), "FILE: RCLOWP.CKT   Escape to End");
}

// The first cursor key puts the cursor on the middle point; the others move
// it, held at the ends; wherever it was, the picture beneath comes back.
TEST_F(PlotMeasure, CursorMovesAndPutsBackWhatItCovered) {
    const struct {
        const char* keys;
        int point;
    } cases[] = {
        {"{Right}", 45},
        {"{Left}", 45},
        {"{PgUp}{Right}", 46},
        {"{Right}{PgUp}{PgUp}{Left}", 64},
        {"{Left}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}", 0},
        {"{Right}{Home}{Right}{Right}", 2},
        {"{End}{Right}", 90},
        {"{Home}{Left}{PgDn}", 0},
    };
    for (const auto& c : cases) {
        Plot(RC_LOWPASS);
        const Pixels drawn = Picture();
        Measure(c.keys);
        const Pixels now = Picture();
        const int x = LEFT + 6 * c.point;  // 540 pixels over 90 steps
        EXPECT_TRUE(WhiteColumn(now, x)) << c.keys;
        EXPECT_EQ(DifferOutside(now, drawn, x), 0) << c.keys;
        EXPECT_EQ(Footer(), Readout(c.point)) << c.keys;
    }
}

// The readout is --at's at the cursor's frequency: the delay is the
// engine's at f (1 +- 1E-5), not the listing's difference over the
// neighbouring points, and the first and the last point have one too.
TEST_F(PlotMeasure, ReadoutInTheListingsFormats) {
    Plot(RC_LOWPASS);
    Measure("{Right}");
    // Point 46 of 1 Hz to 1 GHz is 31.62 kHz, far above the 1 kHz corner:
    // amplitude about 1 / 31.6, phase near -88, delay RC / (1 + (w RC)^2)
    // = 159.2 ns (the listing's difference over a tenth of a decade each
    // side gives 159.1 ns).
    EXPECT_EQ(Footer(), "31.62kHz  31.64m  -30.00dB  -88.19  159.2nS");

    Plot(RC_LOWPASS);
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS");

    const ResponsePoint failed{1E3, 0, LEVEL_ZERO, 0, 0, PointOutcome::Singular};
    EXPECT_EQ(CursorReadout(failed, true, true, 1), "1.000kHz  not computed");
}

// On a sharp resonance (a band-pass of Q = 100 at 10 kHz, the default
// sweep's point 41) the listing's delay, a difference over a tenth of a
// decade, is 106.1 us; the readout gives the true 2 Q / w0 = 3.183 ms, as
// --at does.
TEST_F(PlotMeasure, ReadoutDelayOnASharpResonance) {
    Plot({"R1 1 2 100k", "L1 2 0 15.915494m", "C1 2 0 15.915494n"}, "Q100.CKT");
    Measure("{Home}{PgUp}{PgUp}{PgUp}{PgUp}");
    EXPECT_EQ(Footer(), Readout(40));
    EXPECT_TRUE(Footer().starts_with("10.00kHz  1.000  ")) << Footer();
    EXPECT_TRUE(Footer().ends_with("  3.183mS")) << Footer();
    EXPECT_TRUE(CursorReadout(Point(40), true, false, 0).ends_with("  106.1uS")) << "the listing's";
}

// B: the corner of the low-pass, 3 dB below its highest point (1 Hz), and
// the cursor on the sweep point nearest it; a divider's level never falls.
TEST_F(PlotMeasure, BandAndPeak) {
    Plot(RC_LOWPASS);
    Measure("B");
    EXPECT_EQ(Footer(), "-3dB: 998.6 Hz");
    EXPECT_TRUE(WhiteColumn(Picture(), LEFT + 6 * 30)) << "1 kHz is point 31";

    Plot(RC_LOWPASS);
    Measure("{End}p");
    EXPECT_TRUE(WhiteColumn(Picture(), LEFT));
    EXPECT_EQ(Footer(), Readout(0));

    // P on a band-pass of Q = 5 at 12.3 kHz, between the default sweep's
    // points 41 (10 kHz) and 42 (12.59 kHz): the peak refined on the
    // engine, 0 dB at the resonance, the cursor on the point nearer it.
    Plot({"R1 1 2 1k", "L1 2 0 2.588m", "C1 2 0 64.69n"}, "BP.CKT");
    Measure("p");
    EXPECT_TRUE(WhiteColumn(Picture(), LEFT + 6 * 41));
    EXPECT_TRUE(Footer().starts_with("12.30kHz  1.000  0.00dB  ")) << Footer();

    Plot(DIVIDER);
    const Pixels drawn = Picture();
    Measure("b");
    EXPECT_EQ(Footer(), "-3dB: the level never falls 3dB below its peak");
    EXPECT_EQ(DifferOutside(Picture(), drawn, -1), 0) << "no cursor";
}

// K keeps the plot as the reference; K again on the same plot drops it, a
// later plot's K replaces it.  The later plot draws it beneath its traces
// and reads out the difference to it.
TEST_F(PlotMeasure, KeptReference) {
    Plot(RC_LOWPASS);
    Measure("K");
    EXPECT_EQ(Footer(), REFERENCE_KEPT);
    EXPECT_TRUE(session->memory.hasReference);

    Plot(RC_LOWPASS);
    Measure("KK");
    EXPECT_EQ(Footer(), REFERENCE_DROPPED);
    EXPECT_FALSE(session->memory.hasReference);

    Plot(DIVIDER, "DIV.CKT");
    Measure("K");
    Plot(RC_LOWPASS);
    EXPECT_TRUE(session->memory.referenceDrawn);
    // The divider's -6.02 dB as a brown line where the traces are not.
    int brown = 0;
    for (const auto& row : session->graphics.pixels) {
        for (uint8_t pixel : row) brown += pixel == 6;
    }
    EXPECT_GT(brown, 300);
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS  d 6.02dB");
    Measure("K");
    EXPECT_EQ(Footer(), REFERENCE_REPLACED);
}

// A transfer of exactly 0 has a level of -inf, not its listing's -999.99:
// so is the difference of a point to such a reference, or of such a point
// to a reference with a level.
TEST_F(PlotMeasure, DifferenceToATransferOfZero) {
    Plot(APART, "APART.CKT");
    Measure("K");
    Plot(RC_LOWPASS);
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS  d infdB");
    Measure("K");
    Plot(APART, "APART.CKT");
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  0.000  -999.99dB  0.00  d -infdB");
}

// W writes the picture as it is on display, without the cursor and with the
// file line of a picture in a file, under the name given in the dialog.
TEST_F(PlotMeasure, SavedPictureIsThePlotWithoutTheCursor) {
    scratch.Enter();
    Plot(RC_LOWPASS);
    Measure("{Right}W\r");
    EXPECT_EQ(Footer(), "Plot saved: RCLOWP.PNG");
    EXPECT_TRUE(WhiteColumn(Picture(), LEFT + 6 * 45)) << "the cursor is back";
    std::ifstream saved(scratch.path / "RCLOWP.PNG", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());

    // The same as the plot drawn for a file, the picture encoded directly.
    Plot(RC_LOWPASS);
    DrawPlotFooter(session->graphics, PlotFileLine("RCLOWP.CKT", PlotMedium::File));
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(GraphicsEncodePng(session->graphics, png, error)) << error;
    EXPECT_EQ(bytes, std::string(png.begin(), png.end()));

    // An existing file is replaced only after Y; Escape gives up and the
    // footer says what it said.
    Plot(RC_LOWPASS);
    Measure("W\rN\x1b");
    EXPECT_EQ(Footer(), "FILE: RCLOWP.CKT   Escape to End");
    Measure("W\rY");
    EXPECT_EQ(Footer(), "Plot saved: RCLOWP.PNG");
}

}  // namespace
