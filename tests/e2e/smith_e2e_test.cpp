// The Smith chart as a user meets it: in a real kitty (under an X server of
// the test's own), where S puts the chart in place of the response, G puts
// the cursor's marker at typed frequencies on a line's circle as far from
// the chart's centre across as down, and S brings the plot back; and in
// tmux, where the chart is drawn in cells as round as the cells allow, with
// its marker, its readout and its labels, in braille and in ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/picture_e2e.h"
#include "e2e/qz_e2e.h"
#include "e2e/tmux_driver.h"
#include "e2e/x_driver.h"

namespace {

using namespace picture_e2e;

// A 50 ohm line of 4 ns into 150 ohm: a reflection of 1/2 whose angle,
// -2 theta, turns once round every 125 MHz: -90 degrees at 31.25 MHz, -180
// at 62.5 MHz.
const std::vector<std::string> LINE = {"T1 1 0 1.2", "T1 2 0 50", "RL 2 0 150"};

void WriteCircuit(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : LINE) out << line << "\r\n";
}

class KittyChart : public testing::Test {
protected:
    void TearDown() override { XStop(session); }
    XSession session;
};

bool ChartShown(const ColourCounts& counts) {
    return Near(counts, FRAME_GREY) > 3000 && Near(counts, LEVEL_YELLOW) > 300 && Near(counts, PHASE_GREEN) < 50;
}

TEST_F(KittyChart, KittyShowsTheChartRoundWithItsMarker) {
    std::string error;
    ASSERT_TRUE(XStart(session, error)) << error;
    const std::string work = (std::filesystem::path(session.directory) / "work").string();
    std::filesystem::create_directories(work);
    WriteCircuit(std::filesystem::path(work) / "LINE.CKT");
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
                                            "LINE"};
    ASSERT_TRUE(XStartTerminal(session, kitty, work, "qz-kitty", error)) << error;
    ColourCounts counts;
    ASSERT_TRUE(XWaitForScreenshot(session, "menu.png", PlotGone, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"a", "Return", "Return"});
    ASSERT_TRUE(XWaitForScreenshot(session, "plot.png", PlotShown, counts)) << Describe(counts) << XLog(session);
    XKeys(session, {"s"});
    ASSERT_TRUE(XWaitForScreenshot(session, "chart.png", ChartShown, counts)) << Describe(counts) << XLog(session);
    PixelBox frame;
    ASSERT_TRUE(XColourBox(session, "chart.png", FRAME_GREY, frame));
    const double centreX = (frame.left + frame.right) / 2.0, centreY = (frame.top + frame.bottom) / 2.0;
    // The marker, a light cyan box, at three frequencies typed, each
    // screenshot taken until it has moved from where it stood.
    PixelBox previous;
    const auto markerAt = [&](const std::string& name, const std::vector<std::string>& keys) {
        XKeys(session, keys);
        ColourCounts shown;
        PixelBox marker;
        const bool found = XWaitForScreenshot(
            session, name,
            [&](const ColourCounts& now) {
                return ChartShown(now) && CountOf(now, CURSOR_CYAN) > 20 &&
                       XColourBox(session, name, CURSOR_CYAN, marker) && marker.right - marker.left < 60 &&
                       (previous.width == 0 || marker.left != previous.left || marker.top != previous.top);
            },
            shown);
        EXPECT_TRUE(found) << name << ": " << Describe(shown);
        previous = marker;
        return marker;
    };
    const PixelBox right = markerAt("right.png", {"g", "1", "2", "5", "M", "Return"});
    const PixelBox below = markerAt("below.png", {"g", "3", "1", "period", "2", "5", "M", "Return"});
    const PixelBox left = markerAt("left.png", {"g", "6", "2", "period", "5", "M", "Return"});
    const auto middleX = [](const PixelBox& b) { return (b.left + b.right) / 2.0; };
    const auto middleY = [](const PixelBox& b) { return (b.top + b.bottom) / 2.0; };
    const double across = middleX(right) - centreX, back = centreX - middleX(left), down = middleY(below) - centreY;
    EXPECT_GT(across, 20) << "right of the centre";
    EXPECT_NEAR(back / across, 1, 0.05) << "as far left as right";
    EXPECT_NEAR(down / across, 1, 0.05) << "as far down as across: the circle is round";
    EXPECT_NEAR(middleY(right), centreY, 4);
    EXPECT_NEAR(middleX(below), centreX, 4);
    // S: the plot as it was, the cursor a line again.
    XKeys(session, {"s"});
    ASSERT_TRUE(XWaitForScreenshot(session, "back.png", PlotShown, counts)) << Describe(counts);
    XKeys(session, {"Escape"});
    ASSERT_TRUE(XWaitForScreenshot(session, "menu-again.png", PlotGone, counts)) << Describe(counts);
    XKeys(session, {"x", "Return"});
}

// The cells of a capture in which a colour stands as braille dots.
struct CellBox {
    int firstColumn = 1 << 20, lastColumn = -1, firstRow = 1 << 20, lastRow = -1;
};
CellBox BrailleOf(const std::vector<std::string>& coloured, int colour) {
    CellBox box;
    for (std::size_t r = 0; r < coloured.size(); ++r) {
        const std::vector<ShownCell> cells = CellsOf(coloured[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // U+2801..U+28FF in UTF-8: E2 A0..A3.
            const std::string& t = cells[c].text;
            const bool braille = t.size() == 3 && static_cast<unsigned char>(t[0]) == 0xE2 &&
                                 (static_cast<unsigned char>(t[1]) & 0xFC) == 0xA0;
            if (!braille || cells[c].colour != colour) continue;
            box.firstColumn = std::min(box.firstColumn, static_cast<int>(c));
            box.lastColumn = std::max(box.lastColumn, static_cast<int>(c));
            box.firstRow = std::min(box.firstRow, static_cast<int>(r));
            box.lastRow = std::max(box.lastRow, static_cast<int>(r));
        }
    }
    return box;
}

// In cells the line's circle spans twice as many columns as rows (tmux's
// cells are twice as high as wide), the marker shows in light cyan (the
// terminal's 14) and the readout has the input's impedance; S brings the
// response back.
TEST_F(TmuxPicture, TextChartIsRoundWithItsMarkerAndReadout) {
    WriteCircuit(Path("LINE.CKT"));
    StartCommand(ShellQuote(QZ) + " LINE", 100, 40);
    WaitForAnywhere("FILE: LINE.CKT");
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    // 1 to 250 MHz, linear, 541 points: twice round the circle.
    Keys("End Up Up");
    Type("1M");
    Keys("Enter");
    Type("250M");
    Keys("Enter");
    Type("541");
    Keys("Enter Up Up Up Space Enter Home Enter");
    WaitForAnywhere("250.0MHz");
    WaitForSteadyScreen();
    Keys("s");
    WaitForAnywhere("SMITH CHART");
    WaitForAnywhere("Z0 50 ohm");
    WaitForSteadyScreen();
    const CellBox trace = BrailleOf(TmuxCapture(session, true), 11);
    ASSERT_GE(trace.lastRow, trace.firstRow) << "no yellow dots";
    const double across = trace.lastColumn - trace.firstColumn + 1, down = trace.lastRow - trace.firstRow + 1;
    EXPECT_NEAR(across / down, 2, 2 * (1 / across + 1 / down) * 1.5) << across << " x " << down;
    Keys("Home");
    WaitForAnywhere("1.000MHz  ");
    WaitForAnywhere("Z 149-j10.0  RL 6.0dB");
    const CellBox marker = BrailleOf(TmuxCapture(session, true), 14);
    EXPECT_GE(marker.lastRow, marker.firstRow) << "the marker in light cyan";
    Keys("s");
    WaitForAnywhere("NETWORK RESPONSE");
    WaitForAnywhere("1.000MHz  ");
    Keys("Escape");
    WaitForMenu();
}

// In a locale without UTF-8 the chart is ASCII: its grid of ".", its trace
// of "*", its labels, and no "?".
TEST_F(TmuxPicture, TextChartInALocaleWithoutUtf8IsAscii) {
    WriteCircuit(Path("LINE.CKT"));
    StartCommand("env LANG=C LC_ALL=C " + ShellQuote(QZ) + " LINE", 80, 25);
    WaitForAnywhere("FILE: LINE.CKT");
    Keys("a Enter");
    WaitForAnywhere("ANALYSE MODE");
    Keys("Enter");
    WaitForAnywhere("1.000GHz");
    WaitForSteadyScreen();
    Keys("s");
    WaitForAnywhere("SMITH CHART");
    WaitForAnywhere("+0.5");
    WaitForSteadyScreen();
    std::string all;
    int dots = 0, stars = 0;
    for (const std::string& row : TmuxCapture(session, true)) {
        for (const ShownCell& cell : CellsOf(row)) {
            all += cell.text;
            dots += cell.text == "." && cell.colour == 7 ? 1 : 0;
            stars += cell.text == "*" && cell.colour == 11 ? 1 : 0;
        }
        all += "\n";
    }
    EXPECT_EQ(all.find('?'), std::string::npos) << all;
    EXPECT_GT(dots, 100) << all;
    EXPECT_GT(stars, 5) << all;
    Keys("Escape Escape");
    WaitForMenu();
}

}  // namespace
