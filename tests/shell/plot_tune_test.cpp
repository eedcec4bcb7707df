// Tuning a value on the finished plot (T), on the in-memory console and
// framebuffer: a step is the sweep of the circuit with the changed value,
// drawn over the curve from before; Enter writes the value into the text
// and leaves the plot of the changed circuit; Escape puts everything back;
// Tab picks the names; a value the check refuses is not taken.
#include "shell/plot_tune.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ports.h"
#include "output/plot_cursor.h"
#include "output/plot_readout.h"
#include "output/reference_traces.h"
#include "platform/console/key_script.h"
#include "platform/host/scratch_directory.h"
#include "shell/plot_measure.h"
#include "shell/run_fixtures.h"

namespace {

using Pixels = std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT>;

// The plot area of VGA 640 x 480 and the file line's rows below it.
constexpr int LEFT = 50, TOP = 20, WIDTH = 540, HEIGHT = 430, FOOTER_TOP = 468, FOOTER_BOTTOM = 475;

struct Session {
    Console console;
    OutputStream stream;
    CheckedCircuit circuit;
    KeyCode lastKey = 255;
    Graphics graphics;
    PlotMemory memory;
};

class PlotTune : public testing::Test {
protected:
    std::unique_ptr<Session> session = std::make_unique<Session>();
    std::unique_ptr<Session> fresh = std::make_unique<Session>();

    // The circuit plotted with the start values (1 Hz to 1 GHz, 91 points).
    static void Plot(Session& s, std::initializer_list<std::string_view> circuit) {
        ConsoleInitMemory(s.console);
        StreamInit(s.stream);
        GraphicsClose(s.graphics);
        CheckCircuit(s.circuit, circuit);
        s.circuit.parameters.plotMode = true;
        ConsoleFeedText(s.console, "\r");
        RunAnalysis(s.console, s.stream, "TUNE.CKT", s.circuit.text, s.circuit.model, s.circuit.parameters, s.lastKey,
                    s.graphics, &s.memory);
        ASSERT_TRUE(GraphicsIsOpen(s.graphics));
    }
    // The keys, then Escape (the script's end answers it).
    void Measure(std::string_view keys) { Measure(*session, keys); }
    static void Measure(Session& s, std::string_view keys) {
        FeedKeys(s.console, keys);
        PlotTuning tuning{&s.circuit.text, &s.circuit.model};
        MeasurePlot(s.console, s.graphics, s.circuit.model, s.circuit.parameters, "TUNE.CKT", s.memory, s.lastKey,
                    &tuning);
        EXPECT_EQ(s.lastKey, KEY_ESCAPE);
    }
    std::string Footer() const { return Footer(*session); }
    static std::string Footer(const Session& s) {
        const GraphicsPictureView view = GraphicsPicture(s.graphics);
        std::string found;
        for (int16_t i = 0; i < view.textCount; ++i) {
            const GraphicsTextItem& item = (*view.texts)[static_cast<std::size_t>(i)];
            if (item.top == FOOTER_TOP) found = item.text;
        }
        return found;
    }
    // The cursor's readout on shown point i: --at's values at its frequency,
    // with the input's impedance in place of the delay at 80 columns.
    std::string Readout(int i) const {
        const NetworkModel& model = session->circuit.model;
        const Probe probe{UsableNodeCount(model.highestNode, model.groundIsZero), session->circuit.parameters.inputNode,
                          session->circuit.parameters.outputNode};
        const auto work = std::make_unique<ResponseWork>();
        const double f = session->memory.shown.points[static_cast<std::size_t>(i)].frequency;
        const MeasuredPoint measured = MeasureAt(model, *work, probe, f);
        const InputPort port =
            InputPortAt(model, f, probe.usableNodes, probe.inputNode, session->memory.referenceImpedance, *work);
        return CursorReadout(measured.point, measured.hasDelay, false, 0, false, NO_SPREAD, &port);
    }
    std::string Line(int16_t k) const {
        return std::string(TextView(session->circuit.text.lines[static_cast<std::size_t>(k)]));
    }
    static int DifferOutsideFooter(const Pixels& a, const Pixels& b) {
        int differing = 0;
        for (int row = 0; row < 480; ++row) {
            if (row >= FOOTER_TOP && row <= FOOTER_BOTTOM) continue;
            for (int column = 0; column < 640; ++column) {
                differing += a[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
                             b[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            }
        }
        return differing;
    }
    static bool SamePoints(const SweepPoints& a, const SweepPoints& b) {
        if (a.count != b.count) return false;
        for (int16_t i = 0; i < a.count; ++i) {
            const ResponsePoint& x = a.points[static_cast<std::size_t>(i)];
            const ResponsePoint& y = b.points[static_cast<std::size_t>(i)];
            if (x.frequency != y.frequency || x.level != y.level || x.phase != y.phase ||
                x.groupDelay != y.groupDelay || x.outcome != y.outcome) {
                return false;
            }
        }
        return true;
    }
    static int CountIn(const Graphics& graphics, uint8_t colour) {
        int count = 0;
        for (int y = TOP + 1; y < TOP + HEIGHT; ++y) {
            for (int x = LEFT + 1; x < LEFT + WIDTH; ++x) {
                count += GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y)) == colour;
            }
        }
        return count;
    }
};

// A step is the sweep of the changed circuit, bit for bit, drawn over the
// curve from before in the reference's colours.
TEST_F(PlotTune, StepIsTheSweepOfTheChangedCircuitOverTheOldCurve) {
    Plot(*session, RC_LOWPASS);
    Session& s = *session;
    Tuner tuner;
    std::string message;
    ASSERT_TRUE(BeginTuning(tuner, s.circuit.text, s.circuit.model, "C1", s.graphics, s.memory.shown, message))
        << message;
    EXPECT_EQ(TuningText(tuner), "Tuning C1 = 159.0n");
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(StepTuning(tuner, 1, false, s.graphics, s.circuit.parameters, "TUNE.CKT", s.memory, message))
            << message;
    }
    EXPECT_EQ(TuningText(tuner), "Tuning C1 = 200.0n");
    Plot(*fresh, {"' RC low-pass", "R1 1 2 1k", "C1 2 0 200n"});
    EXPECT_TRUE(SamePoints(s.memory.shown, fresh->memory.shown));
    EXPECT_GT(CountIn(s.graphics, COLOUR_REFERENCE_LEVEL), 200);
    EXPECT_GT(CountIn(s.graphics, COLOUR_REFERENCE_PHASE), 100);
    EXPECT_GT(CountIn(s.graphics, 14), 300);
    EXPECT_EQ(Line(3), "C1 2 0 159n") << "the text changes only on Enter";
    // Its texts are the fresh plot's and the reference's legend, none twice.
    EXPECT_EQ(s.graphics.textCount, fresh->graphics.textCount + REFERENCE_LEGEND_ROWS);
    for (int16_t i = 0; i < s.graphics.textCount; ++i) {
        const GraphicsTextItem& a = s.graphics.texts[static_cast<std::size_t>(i)];
        for (int16_t j = 0; j < i; ++j) {
            const GraphicsTextItem& b = s.graphics.texts[static_cast<std::size_t>(j)];
            EXPECT_FALSE(a.text == b.text && a.left == b.left && a.top == b.top) << a.text;
        }
    }
    // A decade down, then the check's refusal of a value beyond its limits.
    ASSERT_TRUE(StepTuning(tuner, -1, true, s.graphics, s.circuit.parameters, "TUNE.CKT", s.memory, message));
    EXPECT_EQ(TuningText(tuner), "Tuning C1 = 20.00n");
    for (int step = 0; step < 40; ++step) {
        StepTuning(tuner, 1, true, s.graphics, s.circuit.parameters, "TUNE.CKT", s.memory, message);
    }
    EXPECT_EQ(message, "C1 = 2E18: Value Out of Range");
    EXPECT_EQ(TuningText(tuner), "Tuning C1 = 2E17");
}

// Enter writes the value into the text in engineering form and leaves the
// plot of the changed circuit, as A would draw it; the model is the
// changed circuit's.
TEST_F(PlotTune, EnterKeepsTheValueInTheText) {
    const struct {
        const char* keys;
        int16_t line;
        const char* changed;
        std::initializer_list<std::string_view> circuit;
    } cases[] = {
        {"TC1\r{Up}\r", 3, "C1 2 0 160n", {"' RC low-pass", "R1 1 2 1k", "C1 2 0 160n"}},
        {"Tc1\b\bC1\r{Down}{Down}{PgUp}\r", 3, "C1 2 0 1.3u", {"' RC low-pass", "R1 1 2 1k", "C1 2 0 1.3u"}},
        {"T\t\t\r{ShiftDown}\r", 3, "C1 2 0 15.9n", {"' RC low-pass", "R1 1 2 1k", "C1 2 0 15.9n"}},
        {"T\t\t{ShiftTab}\r{ShiftUp}\r", 2, "R1 1 2 10k", {"' RC low-pass", "R1 1 2 10k", "C1 2 0 159n"}},
    };
    for (const auto& c : cases) {
        Plot(*session, RC_LOWPASS);
        Measure(c.keys);
        EXPECT_EQ(Line(c.line), c.changed) << c.keys;
        Plot(*fresh, c.circuit);
        EXPECT_EQ(DifferOutsideFooter(session->graphics.pixels, fresh->graphics.pixels), 0) << c.keys;
        EXPECT_TRUE(SamePoints(session->memory.shown, fresh->memory.shown)) << c.keys;
        EXPECT_EQ(session->circuit.model.conductance, fresh->circuit.model.conductance) << c.keys;
        EXPECT_EQ(session->circuit.model.capacitance, fresh->circuit.model.capacitance) << c.keys;
    }
    EXPECT_EQ(Footer(), "R1 = 10k kept in the circuit");
}

// Escape puts the picture, the points and the text back as they were;
// Enter without a step changes nothing either.
TEST_F(PlotTune, EscapeRestoresEverything) {
    for (const char* keys : {"TC1\r{Up}{Up}{PgDn}\x1b", "TC1\r\r", "TC1\r{Right}{Up}\x1b"}) {
        Plot(*session, RC_LOWPASS);
        const Pixels drawn = session->graphics.pixels;
        const SweepPoints shown = session->memory.shown;
        Measure(keys);
        EXPECT_EQ(Line(3), "C1 2 0 159n") << keys;
        EXPECT_TRUE(SamePoints(session->memory.shown, shown)) << keys;
        if (std::string_view(keys).find("{Right}") == std::string_view::npos) {
            EXPECT_EQ(DifferOutsideFooter(session->graphics.pixels, drawn), 0) << keys;
        }
    }
    // The cursor stays where it was, on the old curve.
    EXPECT_EQ(Footer(), Readout(45));
}

// A name that names no value, given up, or Escape at the prompt: nothing
// is tuned and the plot stays as drawn.
TEST_F(PlotTune, NamesThatNameNoValueTuneNothing) {
    const struct {
        const char* keys;
        const char* footer;
    } cases[] = {
        {"TR9\r", "the circuit has no component R9"},
        {"TC1.2\r", "C1 has no second line"},
        {"Tx\x1b", "FILE: TUNE.CKT   Escape to End"},
        {"T\r\x1b", "FILE: TUNE.CKT   Escape to End"},
    };
    for (const auto& c : cases) {
        Plot(*session, RC_LOWPASS);
        const Pixels drawn = session->graphics.pixels;
        Measure(c.keys);
        EXPECT_EQ(Footer(), c.footer) << c.keys;
        EXPECT_EQ(DifferOutsideFooter(session->graphics.pixels, drawn), 0) << c.keys;
        EXPECT_EQ(Line(3), "C1 2 0 159n") << c.keys;
    }
}

// The cursor, the mark and the band's edges measure the curve shown: after
// steps kept with Enter they stand where the same measuring keys put them
// on a fresh plot of the changed circuit (the band's cursor following its
// edge, which a decade moves far); after Escape where they stood before T,
// the footer reading out again what it read.
TEST_F(PlotTune, MarksMeasureTheTunedCurve) {
    for (const std::string measuring : {"{Right}", " {End}", " G10k\r", "B", "B{Home}", "D6\r", "P"}) {
        Plot(*session, RC_LOWPASS);
        Measure(measuring + "TC1\r{PgDn}{Up}\r");
        EXPECT_EQ(Line(3), "C1 2 0 16n") << measuring;
        EXPECT_EQ(Footer(), "C1 = 16n kept in the circuit") << measuring;
        Plot(*fresh, {"' RC low-pass", "R1 1 2 1k", "C1 2 0 16n"});
        Measure(*fresh, measuring);
        EXPECT_EQ(DifferOutsideFooter(session->graphics.pixels, fresh->graphics.pixels), 0) << measuring;

        Plot(*session, RC_LOWPASS);
        Measure(measuring + "TC1\r{PgDn}{Up}{Up}\x1b");
        Plot(*fresh, RC_LOWPASS);
        Measure(*fresh, measuring);
        EXPECT_EQ(Footer(), Footer(*fresh)) << measuring;
        EXPECT_EQ(DifferOutsideFooter(session->graphics.pixels, fresh->graphics.pixels), 0) << measuring;
    }
}

// W while tuning saves the tuned curve over the one from before, as a plot
// of the changed circuit over the original kept as its reference draws it,
// with no trace of the marks moved on the way.
TEST_F(PlotTune, SavedWhileTuningIsTheNewCurveOverTheOld) {
    ScratchDirectory scratch;
    scratch.Enter();
    Plot(*session, RC_LOWPASS);
    Measure(" {End}BTC1\r{PgDn}{Up}W\r");
    std::ifstream saved(scratch.Path("TUNE.PNG"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());

    Plot(*fresh, RC_LOWPASS);
    fresh->memory.reference = fresh->memory.shown;
    fresh->memory.hasReference = true;
    Plot(*fresh, {"' RC low-pass", "R1 1 2 1k", "C1 2 0 16n"});
    DrawPlotFooter(fresh->graphics, PlotFileLine("TUNE.CKT", PlotMedium::File));
    std::vector<uint8_t> png;
    ASSERT_EQ(GraphicsEncodePng(fresh->graphics, png), PngOutcome::Encoded);
    EXPECT_TRUE(bytes == std::string(png.begin(), png.end())) << "the saved picture differs";
}

}  // namespace
