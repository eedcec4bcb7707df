// "A)nalyse" in a real terminal (tmux), on a circuit of examples/: the
// parameter screen with its prompts and values at their columns and in their
// colours, the cursor waiting on ACCEPT, the switch to a listing redrawing
// rows 5 to 7, a listing to the screen run from there, and Escape on ACCEPT
// going straight back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

const std::filesystem::path EXAMPLES = QZ_EXAMPLES;

// The PC's colours as a 16-colour terminal shows them, or, where bold stands
// for bright, their dark halves.
constexpr int ANSI_BLACK = 0;
constexpr int ANSI_BLUE = 4;
constexpr int ANSI_YELLOW = 11;
constexpr int ANSI_BROWN = 3;
constexpr int ANSI_WHITE = 15;
constexpr int ANSI_LIGHT_GREY = 7;

// The RC low-pass has two usable nodes: input 1, output 2 by default.
const std::vector<ScreenText> PLOT_SCREEN = {
    {1, 35, "ANALYSE MODE"}, {3, 4, "RETURN to Accept, or ESCAPE  :"},
    {3, 40, "ACCEPT "},      {5, 4, "INPUT  Node (1- 2)  :"},
    {5, 40, "1 "},           {7, 4, "OUTPUT Node (1- 2)  :"},
    {7, 40, "2 "},           {9, 4, "Graphics PLOT / Values LIST  :"},
    {9, 40, "Plot"},         {11, 4, "Y - Axis LEVEL RANGE \u00b11-200dB:"},
    {11, 40, "100 "},        {13, 4, "Max. Level REFERENCE \u00b10-200dB:"},
    {13, 40, "0   "},        {15, 4, "Y - Axis DELAY RANGE 1pS-200S:"},
    {15, 40, " 1.000u"},     {17, 4, "X - Axis LOGARITHMIC / LINEAR:"},
    {17, 40, "Log."},        {19, 4, "START Frequency, 1mHz to 1THz:"},
    {19, 40, " 1.000 "},     {21, 4, "STOP  Frequency, 1mHz to 1THz:"},
    {21, 40, " 1.000G"},     {23, 4, "Number of Data POINTS (3-541):"},
    {23, 40, "91  "},        {25, 4, "Use Cursor Up/Down, Home to Top, End to Bottom, Escape to Abort an Entry"},
};

const std::vector<ScreenText> LIST_ROWS = {
    {9, 40, "List"},
    {11, 4, "List to SCREEN/PRINTER/FILE  :"},
    {11, 40, "Screen "},
    {13, 1, std::string_view("                                                                                ")},
    {15, 1, std::string_view("                                                                                ")},
};

// qz on the example circuit, in a scratch directory of its own, on the
// parameter screen.
class AnalysisTest : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(EXAMPLES / "RCLOWP.CKT", Path("RCLOWP.CKT"));
        Start(" RCLOWP");
        WaitFor(11, 29, "FILE: RCLOWP.CKT");
        Keys("a Enter");
        WaitForTexts(PLOT_SCREEN, "the parameter screen");
    }

    // The colours at the first occurrence of `text` on a row (from 1).  The
    // capture gives a colour only where it changes, so a row begins in the
    // colours the rows above it left in force.
    void ExpectColours(int row, const std::string& text, std::vector<int> foregrounds, int background) {
        const std::vector<std::string> rows = TmuxCapture(session, true);
        ASSERT_GE(rows.size(), static_cast<std::size_t>(row));
        std::string captured;
        for (int above = 0; above < row - 1; ++above) captured += rows[static_cast<std::size_t>(above)];
        const std::size_t rowStart = captured.size();
        captured += rows[static_cast<std::size_t>(row - 1)];
        const std::size_t at = captured.find(text, rowStart);
        ASSERT_NE(at, std::string::npos) << text << " in " << captured.substr(rowStart);
        const int foreground = ForegroundAt(captured, at);
        bool known = false;
        for (const int colour : foregrounds) known = known || colour == foreground;
        EXPECT_TRUE(known) << text << ": foreground " << foreground << " in " << captured.substr(rowStart);
        const int shownBackground = BackgroundAt(captured, at);
        // Black may come as the terminal's default background.
        EXPECT_TRUE(shownBackground == background || (background == ANSI_BLACK && shownBackground == -1))
            << text << ": background " << shownBackground << " in " << captured.substr(rowStart);
    }
};

TEST_F(AnalysisTest, ParameterScreenStandsAtItsColumnsInItsColours) {
    std::string last;
    EXPECT_TRUE(TmuxWaitForFormat(session, "#{cursor_x} #{cursor_y}", "39 2", last))
        << "the cursor waits on ACCEPT, column 40 of row 3: " << last;
    const std::vector<int> yellow = {ANSI_YELLOW, ANSI_BROWN};
    const std::vector<int> white = {ANSI_WHITE, ANSI_LIGHT_GREY};
    ExpectColours(1, "ANALYSE MODE", yellow, ANSI_BLACK);
    ExpectColours(3, "RETURN to Accept", white, ANSI_BLACK);
    ExpectColours(3, "ACCEPT", yellow, ANSI_BLUE);
    ExpectColours(15, "1.000u", yellow, ANSI_BLUE);
    ExpectColours(23, "Number of Data POINTS", white, ANSI_BLACK);
    ExpectColours(25, "Use Cursor", yellow, ANSI_BLACK);
}

// Plot to List redraws rows 5 to 7 and the cursor moves on to the
// destination; Home and Return start the listing on the screen, which pauses
// after 21 rows.  Escape there and the menu returns.
TEST_F(AnalysisTest, ListToTheScreenRunsFromTheParameterScreen) {
    TmuxSendKeys(session, "Down Down Down Space Enter");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTexts(session, LIST_ROWS, screen)) << "the list layout:\n" << screen;
    std::string last;
    EXPECT_TRUE(TmuxWaitForFormat(session, "#{cursor_x} #{cursor_y}", "39 10", last))
        << "the cursor on the destination, column 40 of row 11: " << last;

    TmuxSendKeys(session, "Home Enter");
    ASSERT_TRUE(TmuxWaitForTexts(session,
                                 {{1, 13, "FREQ.         AMPL.       20LOG       PHASE       DELAY"},
                                  {3, 1, "          1.000 Hz       1.000        -0.00       -0.06"}},
                                 screen))
        << "the listing's first row:\n"
        << screen;
    ASSERT_TRUE(TmuxWaitForTextAnywhere(session, "Press RETURN to Continue Listing, or ESCAPE to End", screen))
        << screen;
    TmuxSendKeys(session, "Escape");
    ASSERT_TRUE(TmuxWaitForTexts(session, {{1, 29, "NETWORK ANALYSIS PROGRAM"}, {13, 20, "Please Choose: "}}, screen))
        << "the menu after Escape:\n"
        << screen;
}

TEST_F(AnalysisTest, EscapeOnAcceptReturnsToTheMenu) {
    TmuxSendKeys(session, "Escape");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTexts(session, {{1, 29, "NETWORK ANALYSIS PROGRAM"}, {11, 29, "FILE: RCLOWP.CKT"}}, screen))
        << "the menu after Escape:\n"
        << screen;
}

}  // namespace
