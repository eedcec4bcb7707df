// A finished plot on the in-memory console and framebuffer, measured on
// with scripted keys: the picture, the footer and the marks read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "output/plot_cursor.h"
#include "output/plot_frame.h"
#include "output/plot_readout.h"
#include "output/traces.h"
#include "platform/console/key_script.h"
#include "platform/graphics/graphics.h"
#include "shell/analysis_run.h"
#include "shell/plot_measure.h"
#include "shell/run_fixtures.h"

using Pixels = std::array<std::array<uint8_t, GRAPHICS_MAX_WIDTH>, GRAPHICS_MAX_HEIGHT>;

// The plot area of VGA 640 x 480 and the file line's rows below it.
constexpr int LEFT = 50, TOP = 20, WIDTH = 540, HEIGHT = 430, BOTTOM = 450, FOOTER_TOP = 468, FOOTER_BOTTOM = 475;
// The start values' sweep, 1 Hz to 1 GHz in 91 points: 6 pixels a step.
constexpr int STEP = 6;

struct MeasureSession {
    Console console;
    OutputStream stream;
    CheckedCircuit circuit;
    KeyCode lastKey = 255;
    Graphics graphics;
    PlotMemory memory;
};

// The first of the cursor's two pixel columns (screen x) for plot-area x:
// inside the frame at either end.
inline int CursorColumn(int plotX) { return LEFT + std::clamp(plotX, 1, WIDTH - 2); }

class PlotMeasure : public testing::Test {
protected:
    std::unique_ptr<MeasureSession> session = std::make_unique<MeasureSession>();
    ScratchDirectory scratch;
    std::string fileName;

    // The circuit plotted with the start values (1 Hz to 1 GHz, 91 points).
    void Plot(std::initializer_list<std::string_view> circuit, const char* name = "RCLOWP.CKT") {
        MeasureSession& s = *session;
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
        MeasureSession& s = *session;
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
    // Pixels that differ outside the footer's rows and outside the screen
    // columns from..to.
    static int DifferOutside(const Pixels& a, const Pixels& b, int from = -1, int to = -1) {
        int differing = 0;
        for (int row = 0; row < 480; ++row) {
            if (row >= FOOTER_TOP && row <= FOOTER_BOTTOM) continue;
            for (int column = 0; column < 640; ++column) {
                if (column >= from && column <= to) continue;
                differing += a[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
                             b[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            }
        }
        return differing;
    }
    // How many pixels of screen column x inside the frame have the colour.
    static int InsideCount(const Pixels& pixels, int x, uint8_t colour) {
        int count = 0;
        for (int row = TOP + 1; row < BOTTOM; ++row) {
            count += pixels[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] == colour;
        }
        return count;
    }
    // A line of the colour two pixels wide from screen column x, down the
    // frame's inside but for the boxes where it crosses the traces, and (but
    // where a band's edge ticks it) not on the frame's edges.
    static bool LineAt(const Pixels& pixels, int x, uint8_t colour = COLOUR_CURSOR, bool edgesClear = true) {
        for (int column : {x, x + 1}) {
            if (InsideCount(pixels, column, colour) < HEIGHT - 1 - 3 * 5) return false;
            if (!edgesClear) continue;
            if (pixels[TOP][static_cast<std::size_t>(column)] == colour) return false;
            if (pixels[BOTTOM][static_cast<std::size_t>(column)] == colour) return false;
        }
        return true;
    }
    static bool CursorOnPoint(const Pixels& pixels, int point, bool edgesClear = true) {
        return LineAt(pixels, CursorColumn(STEP * point), COLOUR_CURSOR, edgesClear);
    }
    // Everything but the cursor of the point, its boxes included, and the footer as drawn.
    static int DifferBesideCursor(const Pixels& a, const Pixels& b, int point) {
        const int x = CursorColumn(STEP * point);
        return DifferOutside(a, b, x - 2, x + 3);
    }
    const ResponsePoint& Point(int i) const { return session->memory.shown.points[static_cast<std::size_t>(i)]; }
    // What --at gives at f.
    MeasuredPoint At(double f) const {
        const NetworkModel& model = session->circuit.model;
        const Probe probe{UsableNodeCount(model.highestNode, model.groundIsZero), session->circuit.parameters.inputNode,
                          session->circuit.parameters.outputNode};
        const auto work = std::make_unique<ResponseWork>();
        return MeasureAt(model, *work, probe, f);
    }
    // The input at f against 50 ohm, as the readout and the chart take it.
    InputPort PortAt(double f) const {
        const NetworkModel& model = session->circuit.model;
        const auto work = std::make_unique<ResponseWork>();
        return InputPortAt(model, f, UsableNodeCount(model.highestNode, model.groundIsZero),
                           session->circuit.parameters.inputNode, session->memory.referenceImpedance, *work);
    }
    // The cursor's readout on point i: --at's values at its frequency, with
    // the input's impedance as the footer's columns have room for it.
    std::string Readout(int i) const {
        const MeasuredPoint measured = At(Point(i).frequency);
        const InputPort port = PortAt(Point(i).frequency);
        return CursorReadout(measured.point, measured.hasDelay, false, 0, false, NO_SPREAD, &port,
                             session->console.pictureColumns);
    }
};
