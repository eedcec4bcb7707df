// Whole tasks in a real terminal (tmux), as a user does them with build/qz:
// a circuit typed, saved and the program left with X, then started again
// with the file on the command line and analysed to the screen, to a list
// file and to a stand-in printer; the plot shown in character cells; the
// help read.  The screens and the files written are checked at each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/qz_e2e.h"
#include "platform/host/stand_in_spooler.h"

namespace {

using namespace qz_e2e;

// The first and the last row of the low-pass's default sweep (1 Hz to 1 GHz,
// 91 points) as listed: the first has no delay, the last neither.
constexpr std::string_view FIRST_ROW = "          1.000 Hz       1.000        -0.00       -0.06";
constexpr std::string_view LAST_ROW = "          1.000GHz       1.000u     -120.00      -90.00";
constexpr std::string_view HEADING = "FREQ.         AMPL.       20LOG       PHASE       DELAY";

class ScenarioTest : public QzTest {};

// Typed, saved, X; started again with the name: the same lines come back in
// the editor, and the analysis lists the response to the screen.
TEST_F(ScenarioTest, TypedCircuitIsSavedAndComesBackAfterARestart) {
    StartCommand(ShowExitStatusAfter(ShellQuote(QZ) + "; " + ShellQuote(QZ) + " LOWPASS"));
    WaitForMenu();
    TypeCircuit(LOW_PASS);
    Choose("s");
    WaitFor(1, 34, "DISC FILE SAVE");
    WaitFor(9, 9, "Please Enter File Name : ");
    Type("LOWPASS");
    Keys("Enter");
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    EXPECT_EQ(Read("LOWPASS.CKT"), Joined(LOW_PASS, "\r\n"));
    Choose("x");

    // The second run, with the name on its command line.
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    WaitForMenu();
    Choose("e");
    ExpectEditorShows(LOW_PASS);
    Keys("Escape");
    WaitForMenu();

    OpenParameterScreen();
    StartListing(0);
    WaitForTexts({{1, 13, HEADING}, {3, 1, FIRST_ROW}}, "the listing's first row");
    WaitForMessage("Press RETURN to Continue Listing, or ESCAPE to End");
    // Four pages of 21 rows, then the last 7 rows, and the listing stays.
    // A key typed while the sweep runs is taken by its look at the
    // keyboard, so each Return waits for its page.
    for (const std::string_view pageEnd : {"100.0 Hz", "12.59kHz", "1.585MHz", "199.5MHz"}) {
        WaitFor(23, 11, pageEnd);
        WaitForMessage("Press RETURN to Continue Listing, or ESCAPE to End");
        Keys("Enter");
    }
    WaitFor(23, 1, LAST_ROW);
    Keys("Escape");
    WaitForMenu();
    Choose("x");
    std::string failure;
    EXPECT_TRUE(TmuxWaitForRestored(session, "0", failure)) << failure;
}

// The same circuit listed to a file and then to the printer, one after the
// other in one run; each gets the header, the heading and every row.
TEST_F(ScenarioTest, ListingGoesToAListFileAndToThePrinter) {
    Write("LOWPASS.CKT", Joined(LOW_PASS, "\r\n"));
    StandInSpooler printer(SpoolerKind::Recording);  // on PATH for the pane's program too
    Start(" LOWPASS");
    WaitFor(11, 29, "FILE: LOWPASS.CKT");

    OpenParameterScreen();
    StartListing(2);
    WaitFor(1, 32, "LIST TO DISC FILE");
    WaitFor(9, 9, "Please Enter File Name : LOWPASS.TXT");
    Keys("Enter");
    WaitForMenu();
    const std::string listed = Read("LOWPASS.TXT");
    EXPECT_NE(listed.find("FILE: LOWPASS.TXT\r\n\r\n            " + std::string(HEADING) + "\r\n"), std::string::npos)
        << listed;
    EXPECT_NE(listed.find(std::string(FIRST_ROW) + "\r\n"), std::string::npos) << listed;
    EXPECT_TRUE(listed.ends_with(std::string(LAST_ROW) + "\r\n         ")) << listed;

    // The choice of a listing stays; the destination starts at the screen.
    OpenParameterScreen();
    WaitFor(9, 40, "List");
    StartListing(1);
    WaitForMenu();
    const std::string printed = printer.Received();
    EXPECT_NE(printed.find("FILE: LOWPASS.CKT\r\n\r\n            " + std::string(HEADING) + "\r\n"), std::string::npos)
        << printed;
    EXPECT_TRUE(printed.ends_with(std::string(LAST_ROW) + "\r\n         \f")) << printed;
    // The listing body is the same on both.
    const std::size_t fileRows = listed.find(FIRST_ROW);
    const std::size_t printerRows = printed.find(FIRST_ROW);
    ASSERT_NE(fileRows, std::string::npos);
    ASSERT_NE(printerRows, std::string::npos);
    EXPECT_EQ(printed.substr(printerRows, printed.size() - 1 - printerRows), listed.substr(fileRows));
}

// The plot in a terminal that shows no pictures: braille cells with the
// labels as text, the menu back after Escape.
TEST_F(ScenarioTest, PlotIsShownInCharacterCells) {
    Write("LOWPASS.CKT", Joined(LOW_PASS, "\r\n"));
    Start(" --display text LOWPASS");
    OpenParameterScreen();
    WaitFor(9, 40, "Plot");
    Keys("Enter");
    WaitForAnywhere("NETWORK RESPONSE");
    WaitForAnywhere("FILE: LOWPASS.CKT");
    WaitForAnywhere("1.000GHz");
    // The frame drawn in line characters: its bottom left corner.
    WaitForAnywhere("\u2514");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
}

// H, every page paged through and back, Escape: the menu as it was, with
// the circuit still loaded.
TEST_F(ScenarioTest, HelpIsReadAndLeftForTheMenu) {
    Write("LOWPASS.CKT", Joined(LOW_PASS, "\r\n"));
    Start(" LOWPASS");
    Choose("h");
    WaitFor(1, 30, "PASSIVE CIRCUIT GUIDE");
    for (int page = 1; page < 7; ++page) Keys("NPage");
    WaitFor(1, 28, "ANALYSIS PARAMETERS GUIDE");
    Keys("PPage");
    WaitFor(1, 32, "FILE LOADING GUIDE");
    Keys("Escape");
    WaitForMenu();
    WaitFor(11, 29, "FILE: LOWPASS.CKT");
    Choose("e");
    ExpectEditorShows(LOW_PASS);
}

}  // namespace
