// The help pages in a real terminal (tmux): H from the menu opens page 1,
// PgDn pages through all eight with the footer on row 25, PgUp pages back,
// the plus-minus sign arrives as the terminal's own, and Escape returns to
// the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/qz_e2e.h"

namespace {

using namespace qz_e2e;

constexpr int ANSI_YELLOW = 11;  // the PC's yellow (14) in a 16-colour terminal
constexpr int ANSI_BROWN = 3;    // ... or its dim half where bold is shown as colour

struct PageSight {
    int titleColumn;  // the title centred on row 1
    std::string_view title;
    int row;
    std::string_view text;  // the start of a row of the page, from column 1
};

const std::vector<PageSight> PAGES = {
    {30, "PASSIVE CIRCUIT GUIDE", 16, "Component Values (\u00b11E-18 to \u00b11E18) may include"},
    {31, "ACTIVE CIRCUIT GUIDE", 23, "Transistors need an extra line for input impedance"},
    {29, "TRANSMISSION LINE GUIDE", 20, "- - - - - - - - - -"},
    {35, "EDITOR GUIDE", 18, "CONTROL+Y deletes the whole line"},
    {32, "FILE SAVING GUIDE", 11, "filename entered already exists then the message \"Replace Y/N\""},
    {32, "FILE LOADING GUIDE", 13, "when the Circuit Analysis program \"QZ\" is first run"},
    {28, "ANALYSIS PARAMETERS GUIDE", 23, "NOTE: The Editor \"Insert\" mode is not available"},
    {31, "PLOT MEASURING GUIDE", 8, "PgUp PgDn The cursor ten points: PgUp up in frequency, PgDn down."},
};

const ScreenText FOOTER{25, 8, "Use PgUp or PgDn to view all the Help Pages; Press ESCAPE to Exit"};

// qz at its menu in a pane in a scratch directory of its own.
class HelpTest : public QzTest {
protected:
    void SetUp() override {
        QzTest::SetUp();
        if (!HasFatalFailure()) Start();
    }

    void ExpectPage(std::size_t index) {
        const PageSight& page = PAGES[index];
        std::string screen;
        ASSERT_TRUE(
            TmuxWaitForTexts(session, {{1, page.titleColumn, page.title}, {page.row, 1, page.text}, FOOTER}, screen))
            << "page " << index + 1 << ":\n"
            << screen;
        std::string last;
        EXPECT_TRUE(TmuxWaitForFormat(session, "#{cursor_x} #{cursor_y}", "72 24", last))
            << "page " << index + 1 << ": the cursor after the footer, column 73 of row 25: " << last;
    }
};

TEST_F(HelpTest, HPagesThroughAllThePagesAndEscapeReturnsToTheMenu) {
    TmuxSendKeys(session, "h Enter");
    ExpectPage(0);
    const std::vector<std::string> rows = TmuxCapture(session, true);
    ASSERT_GE(rows.size(), 1u);
    const std::size_t title = rows[0].find("PASSIVE CIRCUIT GUIDE");
    ASSERT_NE(title, std::string::npos) << rows[0];
    const int colour = ForegroundAt(rows[0], title);
    EXPECT_TRUE(colour == ANSI_YELLOW || colour == ANSI_BROWN) << "title colour " << colour << " in " << rows[0];

    for (std::size_t index = 1; index < PAGES.size(); ++index) {
        TmuxSendKeys(session, "NPage");
        ExpectPage(index);
    }
    // PgDn on the last page is not counted: one PgUp goes back to the one
    // before it.
    TmuxSendKeys(session, "NPage");
    TmuxSendKeys(session, "PPage");
    ExpectPage(PAGES.size() - 2);
    for (std::size_t back = 0; back + 2 < PAGES.size(); ++back) TmuxSendKeys(session, "PPage");
    ExpectPage(0);

    TmuxSendKeys(session, "Escape");
    std::string screen;
    ASSERT_TRUE(TmuxWaitForTexts(session, {{1, 29, "NETWORK ANALYSIS PROGRAM"}, {3, 35, "H)elp Display"}}, screen))
        << "the menu after Escape:\n"
        << screen;
    EXPECT_EQ(TmuxCapture(session, false)[24].find("PgUp"), std::string::npos) << "the footer is gone";
}

}  // namespace
