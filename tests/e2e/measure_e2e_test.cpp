// The measuring keys on the plot, as a user meets them: in a real kitty
// (the kitty graphics protocol, under an X server of the test's own), whose
// screenshots show the cursor's light cyan and the mark's light magenta
// where the keys put them; and in tmux, where the plot is drawn in
// character cells, the readouts on its footer row and the cursor a column
// of cells of its own, and where a window too small asks to be enlarged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/picture_e2e.h"
#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

using namespace picture_e2e;

class KittyMeasure : public testing::Test {
protected:
    void TearDown() override { XStop(session); }
    XSession session;
};

// The measuring keys in a real kitty: the cursor, a light cyan line,
// appears on the plot with the first cursor key and moves with the next
// ones, inside the frame at the first point; Space leaves the light magenta
// mark; G puts the cursor at a typed frequency; B marks the band's edges, D
// finds them again at another depth, P puts the cursor on the peak; W asks
// for the name on the text screen and shows the plot again, and Escape
// takes it away.
TEST_F(KittyMeasure, KittyShowsTheMeasuringMarksOnThePlot) {
    std::string error;
    ASSERT_TRUE(XStart(session, error)) << error;
    const std::vector<std::string> kitty = {"kitty",
                                            "--config",
                                            "NONE",
                                            "-o",
                                            "linux_display_server=x11",
                                            "-o",
                                            "update_check_interval=0",
                                            "-o",
                                            "remember_window_size=no",
                                            "-o",
                                            "initial_window_width=1000",
                                            "-o",
                                            "initial_window_height=760",
                                            "--title",
                                            "qz-kitty",
                                            QZ,
                                            "RCLOWP"};
    const std::string work = CircuitDirectory(session.directory);
    ASSERT_TRUE(XStartTerminal(session, kitty, work, "qz-kitty", error)) << error;
    ColourCounts counts;
    ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"a", "Return", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts)) << Describe(counts) << XLog(session);
    // The sweep is done when two screenshots in a row agree.
    ColourCounts drawn = counts;
    ASSERT_TRUE(XWaitForScreenshot(
        session, "plot.png",
        [&drawn](const ColourCounts& now) {
            const bool steady = now == drawn;
            drawn = now;
            return steady && PlotShown(now);
        },
        counts))
        << Describe(counts);
    PixelBox frame;
    ASSERT_TRUE(XColourBox(session, "plot.png", FRAME_GREY, frame));
    EXPECT_LT(CountOf(drawn, CURSOR_CYAN) + CountOf(drawn, MARK_MAGENTA), 50) << "nothing else in their colours";
    XKeys(session, {"Right"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "cursor.png",
        [](const ColourCounts& now) { return PlotShown(now) && CountOf(now, CURSOR_CYAN) > 600; }, counts))
        << Describe(counts);
    PixelBox cursor;
    ASSERT_TRUE(XColourBox(session, "cursor.png", CURSOR_CYAN, cursor));
    EXPECT_NEAR(cursor.left - frame.left, 270, 6) << "the middle point";
    // Home: the line just inside the frame's left edge, which stays grey.
    XKeys(session, {"Home"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "home.png",
        [&](const ColourCounts& now) {
            PixelBox box;
            return PlotShown(now) && XColourBox(session, "home.png", CURSOR_CYAN, box) && box.right - frame.left < 10;
        },
        counts))
        << Describe(counts);
    ASSERT_TRUE(XColourBox(session, "home.png", CURSOR_CYAN, cursor));
    EXPECT_GT(cursor.left, frame.left) << "inside the frame";
    EXPECT_GE(Near(counts, FRAME_GREY), Near(drawn, FRAME_GREY) - 100) << "the frame's edge not covered";
    // Space, then the cursor on: the mark stays at the first point.
    XKeys(session, {"space", "Page_Up", "Page_Up"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "mark.png",
        [](const ColourCounts& now) {
            return PlotShown(now) && CountOf(now, MARK_MAGENTA) > 600 && CountOf(now, CURSOR_CYAN) > 600;
        },
        counts))
        << Describe(counts);
    // G: the cursor at 1 MHz, two thirds of the way.
    XKeys(session, {"space", "g", "1", "M", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "goto.png",
        [&](const ColourCounts& now) {
            PixelBox box;
            return PlotShown(now) && CountOf(now, MARK_MAGENTA) < 50 &&
                   XColourBox(session, "goto.png", CURSOR_CYAN, box) && std::abs(box.left - frame.left - 360) < 6;
        },
        counts))
        << Describe(counts);
    // B: the cursor on the band's edge, whose ticks stand on the frame's
    // top and bottom edges, in the cursor's colour.
    XKeys(session, {"b"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "band.png",
        [&](const ColourCounts& now) {
            PixelBox box;
            return PlotShown(now) && XColourBox(session, "band.png", CURSOR_CYAN, box) && box.top == frame.top &&
                   box.bottom == frame.bottom && std::abs(box.left - frame.left - 180) < 6;
        },
        counts))
        << Describe(counts);
    // D: at 6 dB below the peak the edge, and the cursor with it, lie
    // further up in frequency.
    XKeys(session, {"d", "6", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "depth.png",
        [&](const ColourCounts& now) {
            PixelBox box;
            return PlotShown(now) && XColourBox(session, "depth.png", CURSOR_CYAN, box) && box.top == frame.top &&
                   box.left - frame.left > 186;
        },
        counts))
        << Describe(counts);
    // P: the cursor on the peak, the first point, beside the edge's ticks.
    XKeys(session, {"p"});
    ASSERT_TRUE(XWaitForScreenshot(
        session, "peak.png",
        [&](const ColourCounts& now) {
            PixelBox box;
            return PlotShown(now) && XColourBox(session, "peak.png", CURSOR_CYAN, box) && box.left - frame.left < 4;
        },
        counts))
        << Describe(counts);
    // W: the name is asked for on the text screen, the picture then comes
    // back and is in the file.
    XKeys(session, {"w"});
    ASSERT_TRUE(XWaitForScreenshot(session, "dialog.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "saved.png", PlotShown, counts)) << Describe(counts) << XLog(session);
    EXPECT_TRUE(std::filesystem::exists(work + "/RCLOWP.PNG"));
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "after.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"x", "Return"});
}

// The measuring keys on the plot in cells: the cursor's readout on the
// file line's row, the band, the peak, the kept reference that the next
// plot reads the difference to, and the picture saved through the dialog.
TEST_F(TmuxPicture, MeasuringKeysReadTheTextPlot) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", 100, 30));
    Keys("Enter");
    WaitForAnywhere("FILE: RCLOWP.CKT   Escape to End");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    Keys("Right");
    // 100 columns: the delay, then the input's impedance and return loss.
    WaitForAnywhere("31.62kHz  31.61m  -30.00dB  -88.19  159.0nS  Z 1.000k-j31.6  RL 0.9dB");
    WaitGone("Escape to End");
    Keys("b");
    WaitForAnywhere("upper -3dB: 997.6 Hz");
    Keys("d");
    WaitForAnywhere("Band depth, dB below the peak: _");
    Type("6");
    Keys("Enter");
    WaitForAnywhere("upper -6dB: ");
    Keys("p");
    WaitForAnywhere("1.000 Hz  1.000  -0.00dB  -0.06  159.2uS");
    // The mark at the peak, the cursor at 10 kHz typed: the difference.
    Keys("Space");
    WaitForAnywhere("1.000 Hz>1.000 Hz  \u03B4f 0.000 Hz  \u03B4dB 0.00  \u03B4deg 0.0");
    Keys("g");
    WaitForAnywhere("Go to frequency: _");
    Type("10k");
    WaitForAnywhere("Go to frequency: 10k_");
    Keys("Enter");
    WaitForAnywhere("1.000 Hz>@10.00kHz  \u03B4f 10.00kHz  \u03B4dB -20.");
    WaitForAnywhere("slope -5.0dB/dec");
    Keys("Space");
    WaitForAnywhere("@10.00kHz  ");
    Keys("k");
    WaitForAnywhere("Reference kept");
    Keys("w");
    WaitForAnywhere("SAVE PLOT TO DISC FILE");
    WaitForAnywhere("Please Enter File Name : RCLOWP.PNG");
    Keys("Enter");
    WaitForAnywhere("Plot saved: RCLOWP.PNG");
    EXPECT_TRUE(Read("RCLOWP.PNG").starts_with("\x89PNG\r\n")) << "a PNG";
    Keys("Escape");
    WaitForMenu();

    // The next plot draws the kept one beneath and reads the difference.
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    Keys("Enter");
    WaitForAnywhere("Escape to End");
    WaitForSteadyScreen();
    Keys("End");
    WaitForAnywhere("1.000GHz  1.000u  -120.00dB  -90.00  0.159fS  d 0.00dB  Z 1.000k-j1.000m  RL 0.9dB");
    Keys("k");
    WaitForAnywhere("Reference replaced by this plot");
    Keys("k");
    WaitForAnywhere("Reference dropped");
    Keys("Escape");
    WaitForMenu();
}

// The cells of the text plot in rows of cells, as tmux shows them.
std::vector<std::vector<ShownCell>> ShownCells(const std::vector<std::string>& coloured) {
    std::vector<std::vector<ShownCell>> rows;
    for (const std::string& row : coloured) rows.push_back(CellsOf(row));
    return rows;
}

// The columns where two captures differ, the footer row left out.
std::vector<std::size_t> ChangedColumns(const std::vector<std::vector<ShownCell>>& a,
                                        const std::vector<std::vector<ShownCell>>& b) {
    std::vector<std::size_t> columns;
    for (std::size_t r = 0; r + 1 < a.size() && r + 1 < b.size(); ++r) {
        for (std::size_t c = 0; c < a[r].size() && c < b[r].size(); ++c) {
            const bool same = a[r][c].text == b[r][c].text && a[r][c].colour == b[r][c].colour;
            if (!same && std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

// In cells the cursor is a light cyan column (a 16-colour terminal's 14) of
// its own: moving it changes the cells of its old and its new column and
// the footer, nothing else, and no grid line moves.
TEST_F(TmuxPicture, TextCursorChangesOnlyItsOldAndNewColumn) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", 80, 25));
    Keys("Enter");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    const auto plain = ShownCells(TmuxCapture(session, true));
    Keys("Right");
    WaitForAnywhere("31.62kHz  31.61m");
    WaitForSteadyScreen();
    const auto middle = ShownCells(TmuxCapture(session, true));
    const std::vector<std::size_t> first = ChangedColumns(plain, middle);
    ASSERT_EQ(first.size(), 1u) << "the cursor's column only";
    int cursorCells = 0;
    // Rows 2 to 21: between the frame's top and bottom rows (1 and 22).
    for (std::size_t r = 2; r + 3 < middle.size(); ++r) {
        const ShownCell& cell = middle[r][first.front()];
        cursorCells += (cell.text == "\u2503" || cell.text == "\u254B") && cell.colour == 14 ? 1 : 0;  // ┃ ╋
    }
    EXPECT_EQ(cursorCells, static_cast<int>(middle.size()) - 5) << "on every row inside the frame";
    for (const char* key : {"PPage", "PPage", "NPage", "Left", "End"}) {
        const auto before = ShownCells(TmuxCapture(session, true));
        Keys(key);
        WaitForSteadyScreen();
        const auto after = ShownCells(TmuxCapture(session, true));
        EXPECT_LE(ChangedColumns(before, after).size(), 2u) << key;
        const std::vector<std::size_t> fromPlain = ChangedColumns(plain, after);
        EXPECT_EQ(fromPlain.size(), 1u) << key << ": the plot beside the cursor as drawn";
    }
    Keys("Escape");
    WaitForMenu();
}

// A window smaller than 80 x 25 while the plot shows asks for the larger
// window, and the plot stands again, its readout whole, once it is.
TEST_F(TmuxPicture, SmallWindowAsksForTheLargerOneWhileThePlotShows) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", 80, 25));
    Keys("Enter");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    Keys("Right");
    // 80 columns: the impedance in the delay's place.
    WaitForAnywhere("31.62kHz  31.61m  -30.00dB  -88.19  Z 1.000k-j31.6  RL 0.9dB");
    TmuxResize(session, 70, 25);
    WaitForAnywhere("qz needs a terminal of at least 80 x 25; please enlarge the window");
    Keys("Left");  // kept until the plot shows again
    TmuxResize(session, 80, 25);
    WaitForAnywhere("NETWORK RESPONSE");
    WaitForAnywhere("25.12kHz  ");
    Keys("Escape");
    WaitForMenu();
}

}  // namespace
