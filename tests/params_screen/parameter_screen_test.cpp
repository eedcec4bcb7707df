// The parameter screen on the in-memory console: its rows and colours in
// both modes, the movement between rows, the redraw after the plot or list
// choice, the level range entry and the maximum-level conversion, and what
// is stored however the screen is left.  Every script is read to its end and
// no further.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "params_screen/parameter_screen.h"
#include "platform/console/key_script.h"

namespace {

// Runs scripted keys through EditAnalysisParameters on an in-memory console and checks the
// returned key, the stored parameters and the screen cells. The fixture's Edit starts a fresh
// console but keeps the parameters, so a second Edit in one test acts as the next visit, while the
// tables of cases call SetUp by hand to begin again from the defaults. Expected rows are built as
// full 80-column text, and screen positions follow from the input row number, 1 for ACCEPT to 11
// for the number of points. Text and colours are checked apart, as the row text says nothing of
// attributes.
constexpr uint8_t PROMPT_ATTR = COLOUR_WHITE | (COLOUR_BLACK << 4);
// The background sits in the high four bits, so shifting an attribute right by 4 leaves just the
// background to compare.
constexpr uint8_t VALUE_ATTR = COLOUR_YELLOW | (COLOUR_BLUE << 4);
constexpr uint8_t NOTE_ATTR = COLOUR_YELLOW | (COLOUR_BLACK << 4);
constexpr int16_t VALUE_COLUMN = 40;

// Input rows stand on every second screen row below the title: row 1 is screen row 3 and row 11 is
// screen row 23, which leaves row 25 for the help line.
int16_t ScreenRow(int inputRow) { return static_cast<int16_t>(2 * inputRow + 1); }

// A row as the screen lays it out: the prompt from column 4, the value from
// column 40.
std::string InputRow(std::string_view prompt, std::string_view value) {
    std::string row = "   " + std::string(prompt);
    // Columns count from 1, so padding to 39 characters puts the value's first character in column
    // 40. A prompt that reached past column 39 would be cut here.
    row.resize(VALUE_COLUMN - 1, ' ');
    row += value;
    row.resize(80, ' ');
    return row;
}

const std::string BLANK_ROW(80, ' ');
// The literal is split because a hex escape takes in all the hex digits after it: joined, \xF1 and
// the 1 of the range would be read as one escape. \xF1 is the plus-minus sign of code page 437.
const std::string LEVEL_RANGE_PROMPT =
    "Y - Axis LEVEL RANGE \xF1"
    "1-200dB:";
const std::string MAX_LEVEL_PROMPT =
    "Max. Level REFERENCE \xF1"
    "0-200dB:";
const std::string LIST_PROMPT = "List to SCREEN/PRINTER/FILE  :";

class ParameterScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAnalysisParameters(parameters);
        // Set after the defaults, so that both nodes lie within the default count of 4 that Edit
        // passes.
        parameters.inputNode = 1;
        parameters.outputNode = 4;
    }

    // Runs one visit to the screen. The checks here hold for every script, whichever key ends it,
    // so the tests compare just what is special to them.
    void Edit(std::string_view keys, int16_t n = 4) {
        ConsoleInitMemory(console);
        // Starts as the opposite of what is expected at the end, so the last check passes only if
        // the screen changes the cursor itself.
        console.cursorBig = true;
        FeedKeys(console, keys);
        key = EditAnalysisParameters(console, parameters, n);
        // Together with the next check this pins the script's length: a key too many stays in the
        // queue, a key too few shows up as an exhausted read.
        EXPECT_EQ(console.keyCount, 0) << "keys left unread";
        EXPECT_EQ(console.exhaustedReads, 0) << "read past the script";
        EXPECT_EQ(console.foreground, COLOUR_WHITE) << "white on black again";
        EXPECT_EQ(console.background, COLOUR_BLACK) << "white on black again";
        EXPECT_FALSE(console.cursorBig) << "the underline cursor";
    }

    std::string Row(int16_t row) const { return ConsoleRowText(console, row); }
    uint8_t Attr(int16_t column, int16_t row) const { return ConsoleCellAt(console, column, row).attr; }

    // The value cells of an input row are blue over exactly `blank` cells.
    void ExpectBlueOver(int inputRow, int16_t blank) const {
        const int16_t row = ScreenRow(inputRow);
        EXPECT_EQ(Attr(VALUE_COLUMN, row), VALUE_ATTR) << "input row " << inputRow;
        EXPECT_EQ(Attr(static_cast<int16_t>(VALUE_COLUMN + blank - 1), row), VALUE_ATTR) << "input row " << inputRow;
        // The first cell past the field may have any foreground, so only its background is
        // compared. With a blank of 7, columns 40 and 46 must be blue and column 47 black.
        EXPECT_EQ(Attr(static_cast<int16_t>(VALUE_COLUMN + blank), row) >> 4, COLOUR_BLACK) << "input row " << inputRow;
        EXPECT_EQ(Attr(4, row), PROMPT_ATTR) << "input row " << inputRow << ": the prompt";
    }

    Console console;
    AnalysisParameters parameters;
    KeyCode key = 99;
};

TEST_F(ParameterScreenTest, PlotModeRowsAndColours) {
    // Differs from the default of 1E-6, so row 7 must show the stored value: four significant
    // digits and a unit letter, after a leading space.
    parameters.delayRange = 47E-6;
    Edit("\r");
    EXPECT_EQ(key, KEY_ENTER);
    const std::string expected[] = {
        std::string(34, ' ') + "ANALYSE MODE" + std::string(34, ' '),
        BLANK_ROW,
        InputRow("RETURN to Accept, or ESCAPE  :", "ACCEPT"),
        BLANK_ROW,
        InputRow("INPUT  Node (1- 4)  :", "1"),
        BLANK_ROW,
        InputRow("OUTPUT Node (1- 4)  :", "4"),
        BLANK_ROW,
        InputRow("Graphics PLOT / Values LIST  :", "Plot"),
        BLANK_ROW,
        InputRow(LEVEL_RANGE_PROMPT, "100"),
        BLANK_ROW,
        InputRow(MAX_LEVEL_PROMPT, "0"),
        BLANK_ROW,
        InputRow("Y - Axis DELAY RANGE 1pS-200S:", " 47.00u"),
        BLANK_ROW,
        InputRow("X - Axis LOGARITHMIC / LINEAR:", "Log."),
        BLANK_ROW,
        InputRow("START Frequency, 1mHz to 1THz:", " 1.000"),
        BLANK_ROW,
        InputRow("STOP  Frequency, 1mHz to 1THz:", " 1.000G"),
        BLANK_ROW,
        InputRow("Number of Data POINTS (3-541):", "91"),
        BLANK_ROW,
        "   Use Cursor Up/Down, Home to Top, End to Bottom, Escape to Abort an Entry     ",
    };
    // Screen rows count from 1 and the array from 0. The title, eleven input rows with a blank row
    // after each, and the help line make 25.
    for (int16_t row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), expected[row - 1]) << "screen row " << row;

    EXPECT_EQ(Attr(35, 1), NOTE_ATTR) << "the title";
    EXPECT_EQ(Attr(4, 25), NOTE_ATTR) << "the help line";
    EXPECT_EQ(Attr(75, 25), NOTE_ATTR) << "the help line's end";
    // Entry 0 is a filler, so that the index is the input row number.
    const int16_t blanks[] = {0, 7, 2, 2, 4, 4, 4, 7, 4, 7, 7, 4};
    for (int inputRow = 1; inputRow <= 11; ++inputRow) ExpectBlueOver(inputRow, blanks[inputRow]);
    // Column 46 is the last cell of the 7-cell list destination that shares this row in list mode.
    // The level range field is 4 cells wide, columns 40 to 43, so blue here would be left over
    // from the wider field.
    EXPECT_EQ(Attr(46, ScreenRow(5)) >> 4, COLOUR_BLACK) << "the level range row is blanked in black first";
}

TEST_F(ParameterScreenTest, ListModeRowsAndTheDestinationAtEveryVisit) {
    parameters.plotMode = false;
    // Anything but Screen will do: the script only presses Return on ACCEPT, yet Screen is
    // expected afterwards, because a visit in list mode starts the destination afresh.
    parameters.listDestination = ListDestination::File;
    Edit("\r");
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(parameters.listDestination, ListDestination::Screen);
    EXPECT_EQ(Row(ScreenRow(4)), InputRow("Graphics PLOT / Values LIST  :", "List"));
    EXPECT_EQ(Row(ScreenRow(5)), InputRow(LIST_PROMPT, "Screen "));
    EXPECT_EQ(Row(ScreenRow(6)), BLANK_ROW);
    EXPECT_EQ(Row(ScreenRow(7)), BLANK_ROW);
    ExpectBlueOver(5, 7);
    // The comparison with BLANK_ROW sees characters only and would accept blue blanks, so the
    // value cells are checked for a black background one by one.
    for (const int inputRow : {6, 7}) {
        for (int16_t column = VALUE_COLUMN; column < VALUE_COLUMN + 29; ++column) {
            EXPECT_EQ(Attr(column, ScreenRow(inputRow)) >> 4, COLOUR_BLACK) << "row " << inputRow << " col " << column;
        }
    }
}

// Toggling to List redraws rows 5 to 7 and moves on to the destination;
// toggling back to Plot in the same visit wipes the longer destination text.
TEST_F(ParameterScreenTest, PlotToListAndBackRedrawsRowsFiveToSeven) {
    // Three Downs lead from ACCEPT to row 4, where a space toggles the mode and Return moves on to
    // row 5. There a space turns Screen into Printer, and Return moves to row 6. In the second
    // case two Ups lead back to row 4 for the toggle to Plot; the destination stays Printer
    // although its row is gone.
    const struct {
        const char* label;
        const char* keys;
        bool plotMode;
        ListDestination destination;
        std::string rows[4];  // input rows 4 to 7
        // Width of the blue field in row 5: 7 cells for the destination, 4 for the level range.
        int16_t rowFiveBlue;
    } cases[] = {
        {"Plot to List, then Printer",
         "{Down}{Down}{Down} \r \r{Home}\r",
         false,
         ListDestination::Printer,
         {InputRow("Graphics PLOT / Values LIST  :", "List"), InputRow(LIST_PROMPT, "Printer"), BLANK_ROW, BLANK_ROW},
         7},
        {"to List, Printer, back to Plot",
         "{Down}{Down}{Down} \r \r{Up}{Up} \r{Home}\r",
         true,
         ListDestination::Printer,
         {InputRow("Graphics PLOT / Values LIST  :", "Plot"), InputRow(LEVEL_RANGE_PROMPT, "100"),
          InputRow(MAX_LEVEL_PROMPT, "0"), InputRow("Y - Axis DELAY RANGE 1pS-200S:", " 1.000u")},
         4},
    };
    for (const auto& c : cases) {
        // The framework calls SetUp once per test, not per case, so without this call the values
        // stored by one case would be the start of the next.
        SetUp();
        Edit(c.keys);
        EXPECT_EQ(key, KEY_ENTER) << c.label;
        EXPECT_EQ(parameters.plotMode, c.plotMode) << c.label;
        EXPECT_EQ(parameters.listDestination, c.destination) << c.label;
        for (int inputRow = 4; inputRow <= 7; ++inputRow) {
            EXPECT_EQ(Row(ScreenRow(inputRow)), c.rows[inputRow - 4]) << c.label << ", input row " << inputRow;
        }
        ExpectBlueOver(5, c.rowFiveBlue);
    }
}

// In list mode the empty rows 6 and 7 still hold the cursor: Tab stays, a
// character key moves down like Down.
TEST_F(ParameterScreenTest, ListModeStopsOnTheEmptyRows) {
    parameters.plotMode = false;
    // Five Downs reach row 6, Tab stays there, x moves to row 7 and Down to row 8, where the space
    // toggles the axis. If one of these keys moved differently, the space would fall on another
    // row and linearAxis would stay false.
    Edit("{Down}{Down}{Down}{Down}{Down}\tx{Down} \r{Home}\r");
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_TRUE(parameters.linearAxis);
    // The toggle writes "Lin" over "Log"; the point stays.
    EXPECT_EQ(Row(ScreenRow(8)), InputRow("X - Axis LOGARITHMIC / LINEAR:", "Lin."));
}

// The maximum level is what the row shows and edits; with a negative range
// the record keeps the level at the axis's top edge.
TEST_F(ParameterScreenTest, LevelRangeKeepsZeroOutAndConvertsTheMaximumLevel) {
    // From ACCEPT to row 5, the level range; one more Down reaches the maximum level.
    const std::string down4 = "{Down}{Down}{Down}{Down}";
    // With a negative range the stored reference is the maximum level plus the range: maximum 10
    // and range -50 give -40, maximum 0 gives -50. With a positive range it is the maximum itself,
    // so going from -50 to 80 with maximum 0 stores 0.
    const struct {
        const char* label;
        int16_t range, reference;  // before
        std::string keys;
        int16_t rangeAfter, referenceAfter;
        const char* rangeShown;
        const char* maxShown;
    } cases[] = {
        {"0 empties the field; an arrow stays; -50 is stored", 100, 0, down4 + "0\r{Up}-50\r{Home}\r", -50, -50, "-50",
         "0"},
        {"0, then Escape restores the range before", 100, 0, down4 + "0\r\x1b{Home}\r", 100, 0, "100", "0"},
        {"0, then Escape, after -50 was stored", 100, 0, down4 + "-50\r{Up}0\r\x1b{Home}\r", -50, -50, "-50", "0"},
        {"the next visit shows -50 and maximum 0 again", -50, -50, "\r", -50, -50, "-50", "0"},
        {"a maximum level of 10 with range -50", -50, -50, down4 + "{Down}10\r{Home}\r", -50, -40, "-50", "10"},
        {"a positive range back from -50", -50, -50, down4 + "80\r{Home}\r", 80, 0, "80", "0"},
        {"a maximum of -200 with range 100", 100, 0, down4 + "{Down}-200\r{Home}\r", 100, -200, "100", "-200"},
    };
    for (const auto& c : cases) {
        SetUp();
        // Set after SetUp, which would overwrite both. Range and reference must fit each other,
        // since the maximum level shown is worked out from the pair.
        parameters.levelRange = c.range;
        parameters.levelReference = c.reference;
        Edit(c.keys);
        EXPECT_EQ(key, KEY_ENTER) << c.label;
        EXPECT_EQ(parameters.levelRange, c.rangeAfter) << c.label;
        EXPECT_EQ(parameters.levelReference, c.referenceAfter) << c.label;
        EXPECT_EQ(Row(ScreenRow(5)), InputRow(LEVEL_RANGE_PROMPT, c.rangeShown)) << c.label;
        EXPECT_EQ(Row(ScreenRow(6)), InputRow(MAX_LEVEL_PROMPT, c.maxShown)) << c.label;
    }
}

// Escape on ACCEPT keeps what was confirmed, the maximum level converted
// back as after Return, and the next visit shows it.
TEST_F(ParameterScreenTest, ValuesChangedBeforeEscapeAreShownAtTheNextVisit) {
    // The range is confirmed on row 5, End jumps to the points row for 17, and Home returns to
    // ACCEPT before Escape.
    Edit("{Down}{Down}{Down}{Down}-50\r{End}17\r{Home}\x1b");
    EXPECT_EQ(key, KEY_ESCAPE);
    EXPECT_EQ(parameters.levelRange, -50);
    // The untouched maximum of 0 becomes 0 + -50. Had Escape skipped the conversion, the reference
    // would still be 0 and the next visit would show a maximum of 50.
    EXPECT_EQ(parameters.levelReference, -50);
    EXPECT_EQ(parameters.pointCount, 17);
    // No SetUp in between: the console is new, the parameters are those the Escape left behind.
    Edit("\r");
    EXPECT_EQ(Row(ScreenRow(5)), InputRow(LEVEL_RANGE_PROMPT, "-50"));
    EXPECT_EQ(Row(ScreenRow(6)), InputRow(MAX_LEVEL_PROMPT, "0"));
    EXPECT_EQ(Row(ScreenRow(11)), InputRow("Number of Data POINTS (3-541):", "17"));
}

TEST_F(ParameterScreenTest, NodeFieldsTakeTheDigitsOfTheNodeCount) {
    // The x only moves from ACCEPT to the input node and is not entered. With 5 nodes the field
    // holds one digit, so of 12 just the 1 is taken. A refused number keeps the cursor in the
    // field, and Escape then brings back the node 1 from before.
    const struct {
        const char* label;
        int16_t n;
        const char* keys;
        const char* prompt;
        int16_t inputNode;
    } cases[] = {
        {"12 nodes take two digits", 12, "x12\r{Home}\r", "INPUT  Node (1-12)  :", 12},
        {"5 nodes take one digit", 5, "x12\r{Home}\r", "INPUT  Node (1- 5)  :", 1},
        {"a node above the count is refused", 5, "x6\r\x1b{Home}\r", "INPUT  Node (1- 5)  :", 1},
        {"node 0 is refused", 12, "x0\r\x1b{Home}\r", "INPUT  Node (1-12)  :", 1},
    };
    for (const auto& c : cases) {
        SetUp();
        Edit(c.keys, c.n);
        EXPECT_EQ(key, KEY_ENTER) << c.label;
        EXPECT_EQ(parameters.inputNode, c.inputNode) << c.label;
        EXPECT_EQ(Row(ScreenRow(2)), InputRow(c.prompt, std::to_string(c.inputNode))) << c.label;
    }
}

// Each row's field with its own limits; "ACCEPT" questions nothing, not
// even a start above the stop.
TEST_F(ParameterScreenTest, EachRowEntersItsValueWithinItsLimits) {
    const std::string down = "{Down}";
    SetUp();
    // Enters 3 on row 3, 1p on row 7, 1T on row 9 and 1m on row 10, Return moving one row down
    // after each. The last three are limits named in their prompts, so the limits themselves must
    // be accepted.
    Edit(down + down + "3\r" + down + down + down + "1p\r" + down + "1T\r1m\r{Home}\r");
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(parameters.outputNode, 3);
    // Compared exactly, without a tolerance: the entry must give the same floating-point value as
    // the literal.
    EXPECT_EQ(parameters.delayRange, 1E-12);
    EXPECT_EQ(parameters.startFrequency, 1E12);
    EXPECT_EQ(parameters.stopFrequency, 1E-3);
    EXPECT_EQ(Row(ScreenRow(7)), InputRow("Y - Axis DELAY RANGE 1pS-200S:", " 1.000p"));
    EXPECT_EQ(Row(ScreenRow(9)), InputRow("START Frequency, 1mHz to 1THz:", " 1.000T"));
    EXPECT_EQ(Row(ScreenRow(10)), InputRow("STOP  Frequency, 1mHz to 1THz:", " 1.000m"));

    SetUp();
    // Tries values just outside the limits: 201 and 0 on the delay row, 2 and 542 on the points
    // row. A refusal stays on the row, so the second value goes into the same field and one Escape
    // abandons the entry.
    Edit(down + down + down + down + down + down + "201\r0\r\x1b{End}2\r542\r\x1b{Home}\r");
    EXPECT_EQ(key, KEY_ENTER);
    EXPECT_EQ(parameters.delayRange, 1E-6) << "201 and 0 refused";
    EXPECT_EQ(parameters.pointCount, 91) << "2 and 542 refused";
    EXPECT_EQ(Row(ScreenRow(11)), InputRow("Number of Data POINTS (3-541):", "91"));
}

// The cursor's row is not read directly. A number typed after the movement shows where it stood:
// it ends up in inputNode from row 2 and in pointCount from row 11, while the other keeps its
// start value of 1 or 91.
TEST_F(ParameterScreenTest, MovementBetweenRows) {
    const struct {
        const char* label;
        // Where a digit follows \x1b the literal is split, or the digit would become part of the
        // escape.
        const char* keys;
        int16_t inputNode;
        int16_t pointCount;
        KeyCode key;
    } cases[] = {
        {"Return on ACCEPT at once", "\r", 1, 91, KEY_ENTER},
        {"Escape on ACCEPT", "\x1b", 1, 91, KEY_ESCAPE},
        {"Up on ACCEPT stays there", "{Up}\r", 1, 91, KEY_ENTER},
        {"a character key on ACCEPT moves down to the input node", "x3\r{Home}\r", 3, 91, KEY_ENTER},
        {"Return on a row with no entry moves down", "{Down}\r\r\r\r\r\r\r\r\r7\r{Home}\r", 1, 7, KEY_ENTER},
        {"End goes to the points row", "{End}5\r{Home}\r", 1, 5, KEY_ENTER},
        {"Home from the points row", "{End}{Home}\r", 1, 91, KEY_ENTER},
        {"Down and Return on the points row stay", "{End}{Down}\r{Down}9\r{Home}\r", 1, 9, KEY_ENTER},
        {"Up goes one row up", "{End}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}2\r{Home}\r", 2, 91, KEY_ENTER},
        {"Escape abandoning an entry stays on the row",
         "x3\x1b"
         "2\r{Home}\r",
         2, 91, KEY_ENTER},
        {"Tab stays on the row", "x\t2\r{Home}\r", 2, 91, KEY_ENTER},
        {"a changed value stays after Escape on ACCEPT", "{End}17\r{Home}\x1b", 1, 17, KEY_ESCAPE},
    };
    for (const auto& c : cases) {
        SetUp();
        Edit(c.keys);
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(parameters.inputNode, c.inputNode) << c.label;
        EXPECT_EQ(parameters.pointCount, c.pointCount) << c.label;
    }
}

}  // namespace
