// The analysis run in plot mode on the in-memory console and framebuffer:
// the picture drawn while the sweep runs, Escape stopping it after the
// current point, and the refusal of an adapter the plot cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/response.h"
#include "output/plot_frame.h"
#include "platform/console/recorded_messages.h"
#include "platform/graphics/graphics.h"
#include "shell/analysis_run.h"
#include "shell/run_fixtures.h"

namespace {

struct PlotRun {
    Console console;
    OutputStream stream;
    CheckedCircuit circuit;
    KeyCode lastKey = 255;
    Graphics graphics;
};

class PlotRunTest : public testing::Test {
protected:
    // The RC low-pass plotted with the start values (1 Hz to 1 GHz, 91
    // points), its delay of about RC = 159 us on a 200 us axis; the
    // parameter screen is accepted with Return before the keys.
    static PlotRun& Prepare(ConsoleBackend backend, std::string_view keys) {
        static PlotRun run;
        ConsoleInitMemory(run.console);
        run.console.backend = backend;
        StreamInit(run.stream);
        run.lastKey = 255;
        GraphicsClose(run.graphics);
        GraphicsChooseAdapter(run.graphics, GraphicsAdapter::Vga);
        CheckCircuit(run.circuit, RC_LOWPASS);
        run.circuit.parameters.plotMode = true;
        run.circuit.parameters.delayRange = 200E-6;
        ConsoleFeedText(run.console, "\r");
        ConsoleFeedText(run.console, keys);
        return run;
    }
    static void Analyse(PlotRun& run) {
        RunAnalysis(run.console, run.stream, "RCLOWP.CKT", run.circuit.text, run.circuit.model, run.circuit.parameters,
                    run.lastKey, run.graphics);
    }
    // The rightmost screen column holding the colour inside the plot area.
    static int RightmostColumn(const Graphics& graphics, uint8_t colour) {
        int last = -1;
        for (int y = 20; y <= 450; ++y) {
            for (int x = 50; x <= 590; ++x) {
                if (GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y)) == colour) {
                    last = std::max(last, x);
                }
            }
        }
        return last;
    }
};

TEST_F(PlotRunTest, DrawsTheWholePictureAndLeavesGraphicsOpen) {
    PlotRun& run = Prepare(ConsoleBackend::Memory, "");
    Analyse(run);
    EXPECT_TRUE(GraphicsIsOpen(run.graphics));
    EXPECT_NE(run.lastKey, KEY_ESCAPE) << "the plot is on display; the menu waits for Escape";

    // Frame, labels and title.
    EXPECT_EQ(GraphicsPixel(run.graphics, 590, 450), 7);
    bool titled = false, named = false;
    const GraphicsPictureView view = GraphicsPicture(run.graphics);
    for (int16_t i = 0; i < view.textCount; ++i) {
        const std::string& text = (*view.texts)[static_cast<std::size_t>(i)].text;
        titled = titled || text == "NETWORK RESPONSE";
        named = named || text == "FILE: RCLOWP.CKT   Escape to End";
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(named);

    // The curves of the low-pass: flat at 0 dB and 0 degrees at the low
    // end, where the points are 6 pixels apart; the delay, about RC, at
    // 430 - 159 us * 430 / 200 us from the second point on.
    EXPECT_EQ(GraphicsPixel(run.graphics, 50, 20), 14) << "level 0 dB at 1 Hz, over the frame";
    EXPECT_EQ(GraphicsPixel(run.graphics, 53, 235), 2) << "phase 0 between the first two points";
    const double delay = RC_R * RC_C;
    const int delayY = 20 + 430 - static_cast<int>(std::lround(delay * 430 / 200E-6));
    EXPECT_EQ(GraphicsPixel(run.graphics, 59, static_cast<int16_t>(delayY)), 12) << "delay between points 2 and 3";
    EXPECT_EQ(GraphicsPixel(run.graphics, 55, static_cast<int16_t>(delayY)), 0) << "no delay before point 2";
    // The phase falls to -90 degrees at the top of the sweep, on the right edge.
    EXPECT_EQ(RightmostColumn(run.graphics, 2), 590);
    EXPECT_EQ(GraphicsPixel(run.graphics, 590, 20 + 215 + 107), 2);
}

TEST_F(PlotRunTest, EscapeStopsTheDrawingAfterTheCurrentPoint) {
    // The keyboard is polled once per point: Escape is seen after point 3,
    // when the segments from point 1 to point 2 (x 0 to 6) are drawn.
    PlotRun& run = Prepare(ConsoleBackend::Memory, "xx\x1b");
    Analyse(run);
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_TRUE(GraphicsIsOpen(run.graphics)) << "the menu closes graphics";
    EXPECT_EQ(RightmostColumn(run.graphics, 14), 56);
    EXPECT_EQ(RightmostColumn(run.graphics, 2), 56);
    EXPECT_EQ(RightmostColumn(run.graphics, 12), -1) << "no delay segment yet";
    EXPECT_EQ(run.console.keyCount, 0);
}

TEST_F(PlotRunTest, CgaIsRefusedUntilEscape) {
    PlotRun& run = Prepare(ConsoleBackend::Memory, "\rq\x1b");
    GraphicsChooseAdapter(run.graphics, GraphicsAdapter::Cga);
    ConsoleClearRecord(run.console);
    Analyse(run);
    const std::string message = "Unacceptable Graphics Hardware but: No error. Press ESCAPE\n";
    EXPECT_EQ(RecordedErrors(run.console), message + message + message);
    EXPECT_EQ(run.lastKey, KEY_ESCAPE);
    EXPECT_FALSE(GraphicsIsOpen(run.graphics));
}

}  // namespace
