// Measuring on the finished plot, on the in-memory console and framebuffer:
// the picture untouched until a measuring key, the cursor that puts back
// what it covered and shows wherever it stands, its readout, the band, the
// peak, the kept reference and the saved picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console/picture.h"
#include "shell/plot_measure_fixture.h"

namespace {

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
        EXPECT_TRUE(CursorOnPoint(now, c.point)) << c.keys;
        EXPECT_EQ(DifferBesideCursor(now, drawn, c.point), 0) << c.keys;
        EXPECT_EQ(Footer(), Readout(c.point)) << c.keys;
    }
}

// The cursor is two pixels of a colour nothing else is drawn in, inside the
// frame at the first and the last point, and boxes the traces where it
// crosses them, leaving them to show there in their own colours.
TEST_F(PlotMeasure, CursorStandsOutWhereverItStands) {
    Plot(RC_LOWPASS);
    const Pixels drawn = Picture();
    for (const auto& row : drawn) {
        for (uint8_t pixel : row) ASSERT_TRUE(pixel != COLOUR_CURSOR && pixel != COLOUR_MARK);
    }
    for (const auto& [keys, x] : {std::pair{"{Home}", LEFT + 1}, std::pair{"{End}", LEFT + WIDTH - 2}}) {
        Measure(keys);
        const Pixels now = Picture();
        EXPECT_TRUE(LineAt(now, x)) << keys;
        for (int row = 0; row < 480; ++row) {
            for (int edge : {LEFT, LEFT + WIDTH}) {
                EXPECT_EQ(now[static_cast<std::size_t>(row)][static_cast<std::size_t>(edge)],
                          drawn[static_cast<std::size_t>(row)][static_cast<std::size_t>(edge)])
                    << keys << ": the frame's edge at " << edge << ", " << row;
            }
        }
    }
    // Point 45: the level and the phase boxed, the traces inside the boxes
    // as drawn.
    Measure("{Home}{PgUp}{PgUp}{PgUp}{PgUp}{Right}{Right}{Right}{Right}{Right}");
    const Pixels now = Picture();
    const int x = CursorColumn(STEP * 45);
    const TraceScales scales = ComputeTraceScales(GetPlotArea(session->graphics), session->circuit.parameters);
    for (const int y : {TraceLevelY(scales, 0, Point(45).level), TracePhaseY(scales, HEIGHT, Point(45).phase)}) {
        for (int column = x - 2; column <= x + 3; ++column) {
            EXPECT_EQ(now[static_cast<std::size_t>(TOP + y - 3)][static_cast<std::size_t>(column)], COLOUR_CURSOR);
            EXPECT_EQ(now[static_cast<std::size_t>(TOP + y + 3)][static_cast<std::size_t>(column)], COLOUR_CURSOR);
        }
        for (int row = TOP + y - 2; row <= TOP + y + 2; ++row) {
            for (int column = x - 1; column <= x + 2; ++column) {
                EXPECT_EQ(now[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                          drawn[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
            }
        }
    }
    EXPECT_EQ(DifferBesideCursor(now, drawn, 45), 0);
}

// The columns in which two cell pictures differ, the footer's row left out.
std::vector<int> ChangedColumns(const CellPicture& a, const CellPicture& b) {
    std::vector<int> columns;
    for (int row = 0; row + 1 < a.rowCount; ++row) {
        for (int column = 0; column < a.columnCount; ++column) {
            const auto at = static_cast<std::size_t>(row * a.columnCount + column);
            const bool same = a.cells[at].ch == b.cells[at].ch && a.cells[at].colour == b.cells[at].colour;
            if (!same && std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
        }
    }
    return columns;
}

// In character cells the cursor is a column of its own: wherever it
// stands, every cell but those of its column and the footer's row is as the
// plot without it shows it (no grid line moves, nothing else is redrawn),
// and its column is the cursor's on every row inside the frame, crossed
// where a curve crosses it.
TEST_F(PlotMeasure, CursorInCellsChangesOnlyItsOwnColumn) {
    const struct {
        int columns, rows;
        CellCharacters characters;
        std::u32string line;
    } displays[] = {
        {100, 30, CellCharacters::Unicode, U"\u2503\u254B"},  // ┃ ╋
        {80, 25, CellCharacters::Ascii, U"|+"},
    };
    for (const auto& display : displays) {
        Plot(RC_LOWPASS);
        const auto render = [&] {
            CellPicture cells;
            RenderCells(GraphicsPicture(session->graphics), display.columns, display.rows, display.characters, cells);
            return cells;
        };
        const CellPicture plain = render();
        std::string keys = "{Home}{PgUp}{PgUp}{PgUp}{PgUp}";  // from point 40 on, over 500 and 700 kHz
        for (int point = 40; point <= 70; ++point, keys += "{Right}") {
            Plot(RC_LOWPASS);
            Measure(keys);
            const CellPicture cells = render();
            const std::vector<int> changed = ChangedColumns(cells, plain);
            ASSERT_EQ(changed.size(), 1u) << "point " << point << ", " << display.columns << " columns";
            // Rows 2 to rowCount - 4 lie inside the frame (the title and the
            // frame's top above; its bottom, the frequencies and the footer
            // below).
            for (int row = 2; row <= cells.rowCount - 4; ++row) {
                const PictureCell& cell = cells.cells[static_cast<std::size_t>(row * cells.columnCount + changed[0])];
                EXPECT_NE(display.line.find(cell.ch), std::u32string::npos) << "point " << point << ", row " << row;
                EXPECT_EQ(cell.colour, COLOUR_CURSOR) << "point " << point << ", row " << row;
            }
        }
    }
}

// The readout is --at's at the cursor's frequency: the delay is the
// engine's at f (1 +- 1E-5), not the listing's difference over the
// neighbouring points, and the first and the last point have one too.  The
// input's impedance and return loss follow, after the delay on a row of
// 100 columns, in its place on one of 80.
TEST_F(PlotMeasure, ReadoutInTheListingsFormats) {
    Plot(RC_LOWPASS);
    session->console.pictureColumns = 100;
    Measure("{Right}");
    // Point 46 of 1 Hz to 1 GHz is 31.62 kHz, far above the 1 kHz corner:
    // amplitude about 1 / 31.6, phase near -88, delay RC / (1 + (w RC)^2)
    // = 159.2 ns (the listing's difference over a tenth of a decade each
    // side gives 159.1 ns); Zin = 1 kohm - j / (w C) = 1000 - j31.65.
    EXPECT_EQ(Footer(), "31.62kHz  31.64m  -30.00dB  -88.19  159.2nS  Z 1.000k-j31.7  RL 0.9dB");

    Plot(RC_LOWPASS);
    Measure("{Right}");
    EXPECT_EQ(Footer(), "31.62kHz  31.64m  -30.00dB  -88.19  Z 1.000k-j31.7  RL 0.9dB");

    Plot(RC_LOWPASS);
    session->console.pictureColumns = 100;
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS  Z 1.000k-j1.001M  RL 0.0dB");

    const ResponsePoint failed{1E3, 0, LEVEL_ZERO, 0, 0, PointOutcome::Singular};
    EXPECT_EQ(CursorReadout(failed, true, true, 1), "1.000kHz  not computed");
}

// On a sharp resonance (a band-pass of Q = 100 at 10 kHz, the default
// sweep's point 41) the listing's delay, a difference over a tenth of a
// decade, is 106.1 us; the readout gives the true 2 Q / w0 = 3.183 ms, as
// --at does.
TEST_F(PlotMeasure, ReadoutDelayOnASharpResonance) {
    Plot({"R1 1 2 100k", "L1 2 0 15.915494m", "C1 2 0 15.915494n"}, "Q100.CKT");
    session->console.pictureColumns = 100;
    Measure("{Home}{PgUp}{PgUp}{PgUp}{PgUp}");
    EXPECT_EQ(Footer(), Readout(40));
    EXPECT_TRUE(Footer().starts_with("10.00kHz  1.000  ")) << Footer();
    EXPECT_NE(Footer().find("  3.183mS  Z "), std::string::npos) << Footer();
    EXPECT_TRUE(CursorReadout(Point(40), true, false, 0).ends_with("  106.1uS")) << "the listing's";
}

// B: the corner of the low-pass, 3 dB below its highest point (1 Hz), and
// the cursor on the sweep point nearest it; a divider's level never falls.
TEST_F(PlotMeasure, BandAndPeak) {
    Plot(RC_LOWPASS);
    Measure("B");
    EXPECT_EQ(Footer(), "upper -3dB: 998.6 Hz");
    EXPECT_TRUE(CursorOnPoint(Picture(), 30, false)) << "1 kHz is point 31, the edge beside it";

    Plot(RC_LOWPASS);
    Measure("{End}p");
    EXPECT_TRUE(CursorOnPoint(Picture(), 0));
    EXPECT_EQ(Footer(), Readout(0));

    // P on a band-pass of Q = 5 at 12.3 kHz, between the default sweep's
    // points 41 (10 kHz) and 42 (12.59 kHz): the peak refined on the
    // engine, 0 dB at the resonance, the cursor there.
    Plot({"R1 1 2 1k", "L1 2 0 2.588m", "C1 2 0 64.69n"}, "BP.CKT");
    Measure("p");
    EXPECT_TRUE(Footer().starts_with("@12.30kHz  1.000  0.00dB  ")) << Footer();

    Plot(DIVIDER);
    const Pixels drawn = Picture();
    Measure("b");
    EXPECT_EQ(Footer(), "-3dB: the level never falls 3dB below its peak");
    EXPECT_EQ(DifferOutside(Picture(), drawn), 0) << "no cursor, no edge";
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
    session->console.pictureColumns = 100;
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS  d 6.02dB  Z 1.000k-j1.001M  RL 0.0dB");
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
    session->console.pictureColumns = 100;
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  1.000  -0.00dB  -0.06  159.0uS  d infdB  Z 1.000k-j1.001M  RL 0.0dB");
    Measure("K");
    Plot(APART, "APART.CKT");
    Measure("{Home}");
    EXPECT_EQ(Footer(), "1.000 Hz  0.000  -999.99dB  0.00  d -infdB  Z 1.000k+j0  RL 0.9dB");
}

// W writes the picture as it is on display, without the cursor and the
// band's edges and with the file line of a picture in a file, under the
// name given in the dialog.
TEST_F(PlotMeasure, SavedPictureIsThePlotWithoutTheCursor) {
    scratch.Enter();
    Plot(RC_LOWPASS);
    Measure("{Right}BW\r");
    EXPECT_EQ(Footer(), "Plot saved: RCLOWP.PNG");
    EXPECT_TRUE(CursorOnPoint(Picture(), 30, false)) << "the cursor is back, and the edge";
    std::ifstream saved(scratch.path / "RCLOWP.PNG", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());

    // The same as the plot drawn for a file, the picture encoded directly.
    Plot(RC_LOWPASS);
    DrawPlotFooter(session->graphics, PlotFileLine("RCLOWP.CKT", PlotMedium::File));
    std::vector<uint8_t> png;
    ASSERT_EQ(GraphicsEncodePng(session->graphics, png), PngOutcome::Encoded);
    EXPECT_EQ(bytes, std::string(png.begin(), png.end()));

    // An existing file is replaced only after Y; Escape gives up and the
    // footer says what it said.
    Plot(RC_LOWPASS);
    Measure("W\rN\x1b");
    EXPECT_EQ(Footer(), "FILE: RCLOWP.CKT   Escape to End");
    Measure("W\rY");
    EXPECT_EQ(Footer(), "Plot saved: RCLOWP.PNG");

    // A later dialog given up shows what the keys had it show, not the save
    // before it.
    Plot(RC_LOWPASS);
    Measure("{Home}W\rYW\x1b");
    EXPECT_EQ(Footer(), Readout(0));
}

}  // namespace
