// The plot in real terminals, as a user sees it: qz on the RC low-pass of
// examples/, A and Return at the menu, Return on the parameter screen.  In
// kitty (the kitty graphics protocol) and in xterm in VT340 mode (sixel),
// under an X server of the test's own, screenshots of the window show the
// frame's grey and the level's yellow and the phase's green; after Escape
// the menu is back with nothing of the picture left, and a second plot
// shows as the first did.  Inside tmux the plot is drawn in character cells
// with its title and labels as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

const std::string QZ = QZ_PROGRAM;
const std::filesystem::path EXAMPLES = QZ_EXAMPLES;

constexpr uint32_t FRAME_GREY = 0xAAAAAA;
constexpr uint32_t LEVEL_YELLOW = 0xFFFF55;
constexpr uint32_t PHASE_GREEN = 0x00AA00;
constexpr uint32_t CURSOR_CYAN = 0x55FFFF;
constexpr uint32_t MARK_MAGENTA = 0xFF55FF;

// Pixels near a colour: a sixel image carries its colours in percent, so
// 0xAA comes back as 0xAB.
long Near(const ColourCounts& counts, uint32_t colour) {
    long n = 0;
    for (const auto& [c, count] : counts) {
        bool near = true;
        for (int shift : {0, 8, 16}) {
            const int a = int((c >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
            near = near && a - b <= 2 && b - a <= 2;
        }
        if (near) n += count;
    }
    return n;
}

// A plot is on show: the frame and grid lines, the level and the phase.
bool PlotShown(const ColourCounts& counts) {
    return Near(counts, FRAME_GREY) > 3000 && Near(counts, LEVEL_YELLOW) > 300 && Near(counts, PHASE_GREEN) > 300;
}

// Nothing of the plot is left, and the text screen shows something.  The
// smoothed edges of the terminal's letters may have a few pixels of any
// grey, never a plot's worth.
bool PlotGone(const ColourCounts& counts) {
    long lit = 0;
    for (const auto& [colour, count] : counts) lit += colour != 0 ? count : 0;
    return Near(counts, FRAME_GREY) < 200 && Near(counts, LEVEL_YELLOW) < 50 && Near(counts, PHASE_GREEN) < 50 &&
           lit > 100;
}

std::string Describe(const ColourCounts& counts) {
    return "grey " + std::to_string(Near(counts, FRAME_GREY)) + ", yellow " +
           std::to_string(Near(counts, LEVEL_YELLOW)) + ", green " + std::to_string(Near(counts, PHASE_GREEN)) + "; " +
           DescribeCounts(counts);
}

// A directory of the session's own holding the example circuit.
std::string CircuitDirectory(const std::string& parent) {
    const std::filesystem::path directory = std::filesystem::path(parent) / "work";
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", directory / "RCLOWP.CKT");
    return directory.string();
}

class TerminalPicture : public testing::Test {
protected:
    void TearDown() override { XStop(session); }

    // Starts the terminal with qz, plots, goes back to the menu, and plots a
    // second time.
    void PlotAndClose(std::vector<std::string> terminalCommand, const std::string& title) {
        std::string error;
        ASSERT_TRUE(XStart(session, error)) << error;
        terminalCommand.push_back(QZ);
        terminalCommand.push_back("RCLOWP");
        ASSERT_TRUE(XStartTerminal(session, terminalCommand, CircuitDirectory(session.directory), title, error))
            << error;
        ColourCounts counts;
        // The menu is drawn before the first key goes in.
        ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
        for (int plot = 1; plot <= 2; ++plot) {
            XKeys(session, {"a", "Return", "Return"});
            ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts))
                << "plot " << plot << ": " << Describe(counts) << XLog(session);
            ExpectCentred();
            XKeys(session, {"Escape"});
            ASSERT_TRUE(XWaitForScreenshot(session, "after.png", PlotGone, counts))
                << "plot " << plot << ": " << Describe(counts) << XLog(session);
        }
        XKeys(session, {"x", "Return"});
    }

    // The picture stands in the middle of the window: its frame (which
    // stands 5 of 480 pixels above the picture's middle) is as far from the
    // left edge as from the right and from the top as from the bottom,
    // within the rows and cells a terminal places an image by.
    void ExpectCentred() {
        PixelBox frame;
        ASSERT_TRUE(XColourBox(session, "plot.png", FRAME_GREY, frame));
        const int left = frame.left, right = frame.width - 1 - frame.right;
        const int top = frame.top, bottom = frame.height - 1 - frame.bottom;
        EXPECT_NEAR(left, right, 30) << "frame from " << frame.left << " to " << frame.right << " of " << frame.width;
        EXPECT_NEAR(top, bottom, 50) << "frame from " << frame.top << " to " << frame.bottom << " of " << frame.height;
        EXPECT_GT(std::min(left, top), 25) << "not in the top left corner";
    }

    XSession session;
};

TEST_F(TerminalPicture, KittyShowsThePlotAsAnImageAndTakesItAway) {
    PlotAndClose({"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o", "update_check_interval=0", "-o",
                  "remember_window_size=no", "-o", "initial_window_width=1000", "-o", "initial_window_height=760",
                  "--title", "qz-kitty"},
                 "qz-kitty");
}

// The measuring keys in a real kitty: the cursor, a light cyan line,
// appears on the plot with the first cursor key and moves with the next
// ones, inside the frame at the first point; Space leaves the light magenta
// mark; G puts the cursor at a typed frequency; B marks the band's edges, D
// finds them again at another depth, P puts the cursor on the peak; W asks
// for the name on the text screen and shows the plot again, and Escape
// takes it away.
TEST_F(TerminalPicture, KittyShowsTheMeasuringMarksOnThePlot) {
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

// An xterm that draws sixel images beyond 1000 x 1000 pixels, and says so,
// gets the picture enlarged twice in a window that holds that.
TEST_F(TerminalPicture, XtermThatDrawsLargerSixelsGetsALargerPicture) {
    std::string error;
    ASSERT_TRUE(XStart(session, error)) << error;
    ASSERT_TRUE(XStartTerminal(session,
                               {"xterm", "-ti", "vt340", "-xrm", "*maxGraphicSize: 2000x2000", "-geometry", "220x80",
                                "-title", "qz-large", "-e", QZ, "RCLOWP"},
                               CircuitDirectory(session.directory), "qz-large", error))
        << error;
    ColourCounts counts;
    ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"a", "Return", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts)) << Describe(counts) << XLog(session);
    PixelBox frame;
    ASSERT_TRUE(XColourBox(session, "plot.png", FRAME_GREY, frame));
    EXPECT_EQ(frame.right - frame.left, 2 * 540 + 1) << "the frame 540 pixels wide, twice";
    ExpectCentred();
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "after.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"x", "Return"});
}

// xterm of 80 x 25 cells of 6 x 13 pixels holds the picture reduced to
// 0.65; its labels keep their own size, so "-100dB" reaches 48 pixels left
// of the frame (reduced with the rest it would reach 31).
TEST_F(TerminalPicture, XtermTooSmallForThePictureKeepsItsLabelsLegible) {
    std::string error;
    ASSERT_TRUE(XStart(session, error)) << error;
    ASSERT_TRUE(XStartTerminal(
        session, {"xterm", "-ti", "vt340", "-geometry", "80x25", "-title", "qz-small", "-e", QZ, "RCLOWP"},
        CircuitDirectory(session.directory), "qz-small", error))
        << error;
    ColourCounts counts;
    ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"a", "Return", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts)) << Describe(counts) << XLog(session);
    PixelBox frame;
    PixelBox level;
    ASSERT_TRUE(XColourBox(session, "plot.png", FRAME_GREY, frame));
    ASSERT_TRUE(XColourBox(session, "plot.png", LEVEL_YELLOW, level));
    EXPECT_LT(frame.right - frame.left, 400) << "reduced";
    EXPECT_GT(frame.left - level.left, 40)
        << "the level labels from " << level.left << ", the frame from " << frame.left;
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "after.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"x", "Return"});
}

TEST_F(TerminalPicture, XtermShowsThePlotAsSixelsAndTakesItAway) {
    PlotAndClose({"xterm", "-ti", "vt340", "-geometry", "120x42", "-title", "qz-xterm", "-e"}, "qz-xterm");
}

// A braille character (U+2800 to U+28FF) in the colour, somewhere on the
// captured screen.
bool HasBrailleIn(const std::vector<std::string>& rows, int colour) {
    for (const std::string& row : rows) {
        for (std::size_t i = 0; i + 2 < row.size(); ++i) {
            if (static_cast<unsigned char>(row[i]) == 0xE2 && (static_cast<unsigned char>(row[i + 1]) & 0xFC) == 0xA0 &&
                ForegroundAt(row, i) == colour) {
                return true;
            }
        }
    }
    return false;
}

// `text` somewhere on the captured screen in the colour.
bool HasIn(const std::vector<std::string>& rows, std::string_view text, int colour) {
    for (const std::string& row : rows) {
        for (std::size_t i = row.find(text); i != std::string::npos; i = row.find(text, i + 1)) {
            if (ForegroundAt(row, i) == colour) return true;
        }
    }
    return false;
}

// The characters of a captured row with SGR sequences, one string (a UTF-8
// sequence) a column, each with its foreground colour.
struct ShownCell {
    std::string text;
    int colour;
};
std::vector<ShownCell> CellsOf(const std::string& row) {
    std::vector<ShownCell> cells;
    for (std::size_t i = 0; i < row.size();) {
        if (row[i] == '\x1b') {
            const std::size_t end = row.find_first_of("mHJK", i + 1);
            i = end == std::string::npos ? row.size() : end + 1;
            continue;
        }
        std::size_t length = 1;
        while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) ++length;
        cells.push_back({row.substr(i, length), ForegroundAt(row, i)});
        i += length;
    }
    return cells;
}

bool HasBraille(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        if (row.find("\xE2\xA0") != std::string::npos || row.find("\xE2\xA1") != std::string::npos ||
            row.find("\xE2\xA2") != std::string::npos || row.find("\xE2\xA3") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// qz on the example circuit in a tmux pane, in a scratch directory of the
// test's own.
class TmuxPicture : public qz_e2e::QzTest {
protected:
    // qz with `arguments` (already quoted) and the example circuit, from its
    // menu to the parameter screen of the analysis.
    void StartOnParameterScreen(const std::string& arguments, int width, int height) {
        std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", Path("RCLOWP.CKT"));
        StartCommand(ShellQuote(QZ) + arguments + " RCLOWP", width, height);
        WaitForAnywhere("FILE: RCLOWP.CKT");
        Keys("a Enter");
        WaitForAnywhere("ANALYSE MODE");
    }
};

TEST_F(TmuxPicture, TextCellsShowTitleLabelsAndCurves) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", 120, 40));
    std::string screen;
    TmuxSendKeys(session, "Enter");
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "FILE: RCLOWP.CKT   Escape to End", screen)) << screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "1.000GHz", screen)) << screen;
    const std::vector<std::string> plain = TmuxCapture(session, false);
    std::string all;
    for (const std::string& row : plain) all += row + "\n";
    EXPECT_NE(plain.front().find("NETWORK RESPONSE"), std::string::npos) << all;
    for (const char* label : {"  0dB", "-50dB", "-100dB", "+180", "-180", "1.000 Hz", "31.62kHz", "uS"}) {
        EXPECT_NE(all.find(label), std::string::npos) << label << "\n" << all;
    }
    // The frame and its labels stand before the sweep draws the curves.
    std::vector<std::string> coloured;
    TmuxWaitForCapture(
        session, true, [](const auto& rows) { return HasBrailleIn(rows, 11) && HasBrailleIn(rows, 2); }, coloured);
    EXPECT_TRUE(HasBrailleIn(coloured, 11)) << "level curve in yellow\n" << all;
    EXPECT_TRUE(HasBrailleIn(coloured, 2)) << "phase curve in green\n" << all;
    EXPECT_TRUE(HasIn(coloured, "\u2506", 8)) << "vertical grid lines dim\n" << all;  // ┆
    EXPECT_TRUE(HasIn(coloured, "\u2502", 7)) << "the frame in grey\n" << all;        // │

    TmuxSendKeys(session, "Escape");
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "NETWORK ANALYSIS PROGRAM", screen)) << screen;
    EXPECT_FALSE(HasBraille(TmuxCapture(session, false))) << screen;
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
    WaitForAnywhere("31.62kHz  31.61m  -30.00dB  -88.19  159.0nS");
    WaitGone("Escape to End");
    Keys("b");
    WaitForAnywhere("upper -3dB: 997.6 Hz");
    Keys("d");
    WaitForAnywhere("Band depth, dB below the peak: _");
    Type("6");
    Keys("Enter");
    WaitForAnywhere("upper -6dB: ");
    Keys("p");
    WaitForAnywhere("1.000 Hz  1.000  -0.00dB  -0.06");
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
    WaitForAnywhere("1.000GHz  1.000u  -120.00dB  -90.00  d 0.00dB");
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
    WaitForAnywhere("31.62kHz  31.61m  -30.00dB  -88.19  159.0nS");
    TmuxResize(session, 70, 25);
    WaitForAnywhere("qz needs a terminal of at least 80 x 25; please enlarge the window");
    Keys("Left");  // kept until the plot shows again
    TmuxResize(session, 80, 25);
    WaitForAnywhere("NETWORK RESPONSE");
    WaitForAnywhere("25.12kHz  ");
    Keys("Escape");
    WaitForMenu();
}

// The plot in cells reads as a plot: the title alone on the top row; the
// labels of the frame's top and bottom lines on the frame's first and last
// rows, never above or below the frame; the frequencies and the file line on
// the two rows below it; the grid dim, and no two vertical grid lines side
// by side.  In 80 x 25 and in 160 x 50.
TEST_F(TmuxPicture, TextPlotKeepsItsRowsAndItsGridReadable) {
    for (const auto& [width, height] : {std::pair{80, 25}, std::pair{160, 50}}) {
        TmuxStop(session);
        std::filesystem::remove(Path("RCLOWP.CKT"));
        ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", width, height));
        TmuxSendKeys(session, "Enter");
        WaitForAnywhere("1.000GHz");
        WaitForSteadyScreen();
        const std::vector<std::string> rows = TmuxCapture(session, false);
        std::string all;
        for (const std::string& row : rows) all += row + "\n";
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(height)) << all;
        const int frameTop = 1, frameBottom = height - 3;
        std::string top = rows[0];
        top.erase(0, top.find_first_not_of(' '));
        top.erase(top.find_last_not_of(' ') + 1);
        EXPECT_EQ(top, "NETWORK RESPONSE") << all;
        // The curves may cover the frame's corners; its edges show between them.
        for (const char* label : {"0dB", "\u252C", "+180"}) {  // ┬
            EXPECT_NE(rows[frameTop].find(label), std::string::npos) << label << " on the frame's top row\n" << all;
        }
        for (const char* label : {"-100dB", "\u2534", "-180"}) {  // ┴
            EXPECT_NE(rows[frameBottom].find(label), std::string::npos) << label << " on its bottom row\n" << all;
        }
        for (const char* label : {"1.000 Hz", "31.62kHz", "1.000GHz"}) {
            EXPECT_NE(rows[frameBottom + 1].find(label), std::string::npos) << label << "\n" << all;
        }
        EXPECT_NE(rows[height - 1].find("FILE: RCLOWP.CKT   Escape to End"), std::string::npos) << all;
        // Below the frame's top row there is no horizontal line: the
        // vertical ones stand alone there.
        const std::vector<std::string> coloured = TmuxCapture(session, true);
        const std::vector<ShownCell> row = CellsOf(coloured[frameTop + 1]);
        int previous = -10, lines = 0;
        for (int column = 0; column < static_cast<int>(row.size()); ++column) {
            if (row[static_cast<std::size_t>(column)].text != "\u2506") continue;  // ┆
            EXPECT_EQ(row[static_cast<std::size_t>(column)].colour, 8) << "dim, at column " << column << "\n" << all;
            EXPECT_GE(column - previous, 2) << "grid lines at columns " << previous << " and " << column << "\n" << all;
            previous = column;
            ++lines;
        }
        EXPECT_GE(lines, 9) << "a line for each decade at least\n" << all;
        EXPECT_LE(lines, width / 3) << all;
    }
}

// In a locale without UTF-8 the plot is ASCII: frame and grid of ". : | - +",
// the curves in characters of their own in their colours, no "?" and no
// cell that only its colour tells apart; the parameter screen's plus-minus
// sign reads "+-", its values still in their column.
TEST_F(TmuxPicture, TextPlotInALocaleWithoutUtf8IsAscii) {
    std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", Path("RCLOWP.CKT"));
    StartCommand("env LANG=C LC_ALL=C " + ShellQuote(QZ) + " RCLOWP", 80, 25);
    WaitForAnywhere("FILE: RCLOWP.CKT");
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    WaitFor(11, 4, "Y - Axis LEVEL RANGE +-1-200dB:     100");
    WaitFor(13, 4, "Max. Level REFERENCE +-0-200dB:     0");
    Keys("Enter");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    const std::vector<std::string> coloured = TmuxCapture(session, true);
    std::string all;
    for (const std::string& row : TmuxCapture(session, false)) all += row + "\n";
    EXPECT_EQ(all.find('?'), std::string::npos) << all;
    int level = 0, phase = 0, delay = 0, grid = 0;
    for (std::size_t r = 1; r + 3 < coloured.size(); ++r) {
        const std::vector<ShownCell> cells = CellsOf(coloured[r]);
        for (std::size_t c = 6; c < cells.size() && c <= 73; ++c) {
            const ShownCell& cell = cells[c];
            ASSERT_EQ(cell.text.size(), 1u) << "row " << r + 1 << " column " << c + 1 << "\n" << all;
            const char ch = cell.text[0];
            if (ch == ' ') continue;
            if (cell.colour == 7 || cell.colour == 8) {
                EXPECT_NE(std::string_view(".:|-+").find(ch), std::string_view::npos)
                    << "row " << r + 1 << " column " << c + 1 << "\n"
                    << all;
                grid += cell.colour == 8 ? 1 : 0;
            } else if (cell.colour == 11) {
                level += ch == '*' ? 1 : 0;
            } else if (cell.colour == 2) {
                phase += ch == 'o' ? 1 : 0;
            } else if (cell.colour == 9) {
                delay += ch == 'x' ? 1 : 0;
            }
        }
    }
    EXPECT_GT(level, 40) << all;
    EXPECT_GT(phase, 40) << all;
    EXPECT_GT(delay, 20) << all;
    EXPECT_GT(grid, 200) << all;
}

// A stop that takes effect after the plot's last present and before the
// menu's first (here Ctrl-Z typed ahead of the Escape that ends the plot, so
// qz reads both and stops with the Escape in hand) must not make it forget
// the picture: the menu comes back with its cursor shown.
TEST_F(TmuxPicture, AStopBetweenThePlotAndTheMenuLeavesTheCursorShown) {
    std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", Path("RCLOWP.CKT"));
    StartCommand("env PS1=SHELL-READY bash --norc --noprofile -i", 80, 25);
    WaitForAnywhere("SHELL-READY");
    Type(ShellQuote(QZ) + " RCLOWP");
    Keys("Enter");
    WaitForAnywhere("FILE: RCLOWP.CKT");
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    Keys("Enter");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    std::string last;
    ASSERT_TRUE(TmuxWaitForFormat(session, "#{cursor_flag}", "0", last)) << "no cursor over the plot";
    Keys("C-z Escape");
    WaitForAnywhere("Stopped");
    Type("fg");
    Keys("Enter");
    WaitForTexts(qz_e2e::MENU, "the menu");
    EXPECT_TRUE(TmuxWaitForFormat(session, "#{cursor_flag}", "1", last)) << "the cursor hidden at the menu";
}

// A smaller window draws the plot anew at its size: the title in the top
// row, the file line at the bottom, the curves in between.
TEST_F(TmuxPicture, ResizeDrawsThePlotAnewAtTheNewSize) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen("", 120, 40));
    std::string screen;
    TmuxSendKeys(session, "Enter");
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "Escape to End", screen)) << screen;
    TmuxResize(session, 90, 30);
    std::string last;
    ASSERT_TRUE(TmuxWaitForFormat(session, "#{pane_width}x#{pane_height}", "90x30", last)) << last;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "NETWORK RESPONSE", screen)) << screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "FILE: RCLOWP.CKT   Escape to End", screen)) << screen;
    const std::vector<std::string> rows = TmuxCapture(session, false);
    EXPECT_NE(rows.front().find("NETWORK RESPONSE"), std::string::npos) << screen;
    EXPECT_TRUE(HasBraille(rows)) << screen;
}

// --adapter cga: the plot is refused with the message of the start-up, again
// after Return, and Escape brings the menu back.
TEST_F(TmuxPicture, CgaAdapterIsRefusedUntilEscape) {
    ASSERT_NO_FATAL_FAILURE(StartOnParameterScreen(" --adapter cga", 80, 25));
    std::string screen;
    TmuxSendKeys(session, "Enter");
    const std::string refusal = "Unacceptable Graphics Hardware but: No error. Press ESCAPE";
    ASSERT_TRUE(TmuxWaitForText(session, 25, 12, refusal, screen)) << screen;
    TmuxSendKeys(session, "Enter");
    ASSERT_TRUE(TmuxWaitForText(session, 25, 12, refusal, screen)) << screen;
    TmuxSendKeys(session, "Escape");
    ASSERT_TRUE(TmuxWaitForText(session, 1, 29, "NETWORK ANALYSIS PROGRAM", screen)) << screen;
    EXPECT_FALSE(HasBraille(TmuxCapture(session, false))) << screen;
}

}  // namespace
