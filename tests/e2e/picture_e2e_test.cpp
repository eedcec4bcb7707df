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
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/picture_e2e.h"
#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

using namespace picture_e2e;

// kitty of a fixed size and title, without the user's configuration.
std::vector<std::string> Kitty() {
    return {"kitty",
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
            "qz-kitty"};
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

    // kitty running qz on the example circuit in `work` (with the options
    // before it), its plot drawn: the sweep is done when two screenshots in
    // a row agree.
    void PlotInKitty(std::string& work, ColourCounts& counts, const std::vector<std::string>& options = {}) {
        std::string error;
        ASSERT_TRUE(XStart(session, error)) << error;
        work = CircuitDirectory(session.directory);
        std::vector<std::string> kitty = Kitty();
        kitty.push_back(QZ);
        kitty.insert(kitty.end(), options.begin(), options.end());
        kitty.push_back("RCLOWP");
        ASSERT_TRUE(XStartTerminal(session, kitty, work, "qz-kitty", error)) << error;
        ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
        XKeys(session, {"a", "Return", "Return"});
        ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts)) << Describe(counts) << XLog(session);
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
    }

    XSession session;
};

TEST_F(TerminalPicture, KittyShowsThePlotAsAnImageAndTakesItAway) { PlotAndClose(Kitty(), "qz-kitty"); }

// Tuning in a real kitty: a step draws the curve from before beneath the
// new one in the reference's brown and cyan; Escape puts the picture back
// without them; a step kept with Enter leaves the changed circuit's plot,
// with nothing beneath it.
TEST_F(TerminalPicture, KittyTuningDrawsTheOldCurveBeneath) {
    std::string work;
    ColourCounts counts;
    ASSERT_NO_FATAL_FAILURE(PlotInKitty(work, counts));
    constexpr uint32_t REFERENCE_BROWN = 0xAA5500, REFERENCE_CYAN = 0x00AAAA;
    const auto beneath = [](const ColourCounts& now) {
        return PlotShown(now) && Near(now, REFERENCE_BROWN) > 300 && Near(now, REFERENCE_CYAN) > 300;
    };
    const auto alone = [](const ColourCounts& now) {
        return PlotShown(now) && Near(now, REFERENCE_BROWN) < 50 && Near(now, REFERENCE_CYAN) < 50;
    };
    EXPECT_TRUE(alone(counts)) << Describe(counts);
    XKeys(session, {"t", "Tab", "Tab", "Return", "Next"});
    ASSERT_TRUE(XWaitForScreenshot(session, "tuned.png", beneath, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "restored.png", alone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"t", "Tab", "Tab", "Return", "Next"});
    ASSERT_TRUE(XWaitForScreenshot(session, "tuned.png", beneath, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "kept.png", alone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "after.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"x", "Return"});
}

// M in a real kitty: the envelope of the tolerance analysis (5 % for all,
// from the command line) beneath the traces in the level's brown and the
// phase's cyan; M again draws the plot as it was.
TEST_F(TerminalPicture, KittyToleranceEnvelopeComesAndGoes) {
    std::string work;
    ColourCounts counts;
    ASSERT_NO_FATAL_FAILURE(PlotInKitty(work, counts, {"--tolerance-all", "5"}));
    constexpr uint32_t ENVELOPE_BROWN = 0xAA5500, ENVELOPE_CYAN = 0x00AAAA;
    const auto enveloped = [](const ColourCounts& now) {
        return PlotShown(now) && Near(now, ENVELOPE_BROWN) > 300 && Near(now, ENVELOPE_CYAN) > 300;
    };
    const auto alone = [](const ColourCounts& now) {
        return PlotShown(now) && Near(now, ENVELOPE_BROWN) < 50 && Near(now, ENVELOPE_CYAN) < 50;
    };
    EXPECT_TRUE(alone(counts)) << Describe(counts);
    XKeys(session, {"m"});
    ASSERT_TRUE(XWaitForScreenshot(session, "envelope.png", enveloped, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"m"});
    ASSERT_TRUE(XWaitForScreenshot(session, "plain.png", alone, counts)) << Describe(counts) << XLog(session);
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

bool HasBraille(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        if (row.find("\xE2\xA0") != std::string::npos || row.find("\xE2\xA1") != std::string::npos ||
            row.find("\xE2\xA2") != std::string::npos || row.find("\xE2\xA3") != std::string::npos) {
            return true;
        }
    }
    return false;
}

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
