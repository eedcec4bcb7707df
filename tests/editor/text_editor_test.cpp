// The circuit text editor on the in-memory console: paging and entry
// figures, Return in both modes, the joins and Ctrl-Y, the empty-text rules.
// After every run the screen must show exactly the lines of the text that
// belong on its rows (the editor rewrites rows piecemeal, so a slip shows
// here), with the cursor on the cursor line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_editor.h"
#include "platform/console/key_script.h"

namespace {

// Runs the editor on scripted keys and compares the text, the cursor and the screen rows with
// worked-out results. The builders fill a CircuitText from slot 1 up, the tests set its cursor,
// and RunEditor feeds the script and lets the editor change that text in place.
// ExpectScreenShowsText then derives from the cursor line and the cursor row which text line each
// row must hold. The cursor line and column live in the text, while the console, the closing key
// and the insert mode live in EditorRun, so one text can be opened again on a second console.
CircuitText NumberedText(int16_t count) {
    CircuitText text;
    ClearCircuitText(text);
    // Slot 0 is left out, as line numbers start at 1. Each line has its own number in it, so a row
    // drawn one line too high or too low cannot pass for the right one.
    for (int16_t i = 1; i <= count; ++i) AssignText(text.lines[static_cast<std::size_t>(i)], "L" + std::to_string(i));
    text.lineCount = count;
    return text;
}

// The count rises before it is used as the index, so {"A", "B"} fills slots 1 and 2 and leaves
// lineCount at 2. This relies on the clearing above it to start the count at 0; an empty list
// gives an empty text.
CircuitText TextOf(const std::vector<std::string>& lines) {
    CircuitText text;
    ClearCircuitText(text);
    for (const auto& line : lines) AssignText(text.lines[static_cast<std::size_t>(++text.lineCount)], line);
    return text;
}

// Stops at lineCount, so characters left in later slots do not count, and comparing the result
// with an expected list checks the number of lines as well.
std::vector<std::string> Lines(const CircuitText& text) {
    std::vector<std::string> lines;
    for (int16_t i = 1; i <= text.lineCount; ++i) lines.emplace_back(TextView(text.lines[static_cast<std::size_t>(i)]));
    return lines;
}

struct EditorRun {
    Console console;
    KeyCode key = KEY_NONE;
    // Must be set before RunEditor, which hands it to the editor as the starting mode.
    bool insertMode = true;
};

void RunEditor(EditorRun& run, CircuitText& text, std::string_view keys) {
    ConsoleInitMemory(run.console);
    FeedKeys(run.console, keys);
    EditCircuitText(run.console, text, run.key, run.insertMode);
}

// Pads to the full screen width, so characters left over to the right of a short line make the
// comparison fail.
std::string Row(const std::string& line) {
    std::string row = line;
    row.resize(SCREEN_COLUMNS, ' ');
    return row;
}

// The screen row of the cursor line is where the cursor stands; every row
// shows the text line that belongs there.
void ExpectScreenShowsText(const EditorRun& run, const CircuitText& text, const std::string& label) {
    EXPECT_EQ(run.key, KEY_ESCAPE) << label;
    EXPECT_EQ(run.console.keyCount, 0) << label << ": keys left unread";
    // The scripts checked here hold no Escape of their own: the single read past the end supplies
    // it. A second such read would mean the editor went on after Escape.
    EXPECT_EQ(run.console.exhaustedReads, 1) << label << ": read past the script";
    const int16_t first = static_cast<int16_t>(text.cursorLine - run.console.cursorRow + 1);
    for (int16_t row = 1; row <= SCREEN_ROWS; ++row) {
        const int16_t number = static_cast<int16_t>(first + row - 1);
        const std::string line = number >= 1 && number <= text.lineCount
                                     ? std::string(TextView(text.lines[static_cast<std::size_t>(number)]))
                                     : "";
        EXPECT_EQ(ConsoleRowText(run.console, row), Row(line)) << label << ": row " << row;
    }
    EXPECT_FALSE(run.console.cursorBig) << label << ": the underline when the editor closes";
}

// Each case starts a session on a fresh text and ends it with Escape (the
// script runs out, and a read past it gives Escape).
TEST(TextEditor, PagingAndEntryPlaceTheCursorLine) {
    const struct {
        const char* label;
        int16_t lineCount;
        int16_t cursorLine;
        const char* keys;
        int16_t expectedLine;
        int16_t expectedRow;
    } cases[] = {
        {"PgDn from line 1", 100, 1, "{PgDn}", 26, 25},
        {"PgDn twice", 100, 1, "{PgDn}{PgDn}", 51, 25},
        {"PgUp from 51", 100, 1, "{PgDn}{PgDn}{PgUp}", 26, 25},
        {"PgUp back to 1", 100, 1, "{PgDn}{PgDn}{PgUp}{PgUp}", 1, 1},
        {"PgDn with the last line on the screen", 20, 3, "{PgDn}", 20, 20},
        {"re-entry on 60 of 100", 100, 60, "", 60, 12},
        {"re-entry on 95 of 100", 100, 95, "", 95, 20},
        {"re-entry on 20", 100, 20, "", 20, 20},
        {"Ctrl-PgDn to the end", 100, 1, "{CtrlPgDn}", 100, 25},
        {"Ctrl-PgUp to the start", 100, 95, "{CtrlPgUp}", 1, 1},
        {"Ctrl-End to the bottom row", 100, 60, "{CtrlEnd}", 73, 25},
        {"Ctrl-End stops on the last line", 10, 2, "{CtrlEnd}", 10, 10},
        {"Ctrl-Home to the top row", 100, 60, "{CtrlHome}", 49, 1},
        {"Up scrolls at the top row", 100, 60, "{CtrlHome}{Up}", 48, 1},
        {"Down scrolls at the bottom row", 100, 60, "{CtrlEnd}{Down}", 74, 25},
        {"Down stops on the last line", 3, 1, "{Down}{Down}{Down}{Down}", 3, 3},
        {"Left at column 1 goes to the end above", 5, 3, "{Left}", 2, 2},
        {"Right after the end goes to the next line", 5, 3, "{End}{Right}", 4, 4},
        {"empty text: PgDn", 0, 1, "{PgDn}", 1, 1},
        {"empty text: Ctrl-PgDn and Ctrl-End", 0, 1, "{CtrlPgDn}{CtrlEnd}", 1, 1},
        {"a cursor far beyond a short text", 3, 60, "", 60, 25},
        {"and back to the text", 3, 60, "{CtrlEnd}", 3, 1},
    };
    for (const auto& c : cases) {
        CircuitText text = NumberedText(c.lineCount);
        text.cursorLine = c.cursorLine;
        EditorRun run;
        RunEditor(run, text, c.keys);
        EXPECT_EQ(text.cursorLine, c.expectedLine) << c.label;
        EXPECT_EQ(run.console.cursorRow, c.expectedRow) << c.label;
        EXPECT_EQ(text.lineCount, c.lineCount) << c.label;
        ExpectScreenShowsText(run, text, c.label);
    }
}

// Editing across lines: what the text holds afterwards and where the cursor
// is; the screen is checked against the text each time.
TEST(TextEditor, ReturnJoinsAndDeletionsChangeTheLines) {
    // A line with no room left: its last character is in column 79, so the cursor just after it is
    // in column 80 and a join has nowhere to put the other line.
    const std::string full(79, '9');
    const struct {
        const char* label;
        std::vector<std::string> lines;
        int16_t cursorLine;
        // Counted from 1, and the character under the cursor goes with the right-hand part: column
        // 4 of "R1 1 0 1k" splits it into "R1 " and "1 0 1k".
        int16_t cursorColumn;
        bool insertMode;
        std::string keys;
        std::vector<std::string> expected;
        int16_t expectedLine;
        int16_t expectedColumn;
    } cases[] = {
        {"Return splits in insert mode", {"R1 1 0 1k", "C1"}, 1, 4, true, "\r", {"R1 ", "1 0 1k", "C1"}, 2, 1},
        {"Return at the end opens a line", {"A", "B"}, 1, 2, true, "\rX", {"A", "X", "B"}, 2, 2},
        {"Return in overwrite moves only", {"A", "B"}, 1, 1, false, "\r", {"A", "B"}, 2, 1},
        {"Return in overwrite on the last line", {"A", "B"}, 2, 1, false, "\r", {"A", "B", ""}, 3, 1},
        {"and moving up drops the empty line", {"A", "B"}, 2, 1, false, "\r{Up}", {"A", "B"}, 2, 1},
        {"Return refused at 100 lines", std::vector<std::string>(100, "x"), 5, 1, true, "\r",
         std::vector<std::string>(100, "x"), 5, 1},
        {"Backspace joins with the line above", {"AB", "CD"}, 2, 1, true, "\b", {"ABCD"}, 1, 3},
        {"Backspace under a full line loses the lower one", {full, "LOST", "C"}, 2, 1, true, "\b", {full, "C"}, 1, 80},
        {"Backspace on line 1 does nothing", {"A", "B"}, 1, 1, true, "\b", {"A", "B"}, 1, 1},
        {"Del joins the next line", {"AB", "CD", "E"}, 1, 3, true, "{Del}", {"ABCD", "E"}, 1, 3},
        {"Del on a full line loses the next", {full, "LOST", "C"}, 1, 80, true, "{Del}", {full, "C"}, 1, 80},
        {"Ctrl-G joins as Del", {"AB", "CD"}, 1, 3, true, "\x07", {"ABCD"}, 1, 3},
        {"Del on the last line does nothing", {"A", "B"}, 2, 2, true, "{Del}", {"A", "B"}, 2, 2},
        {"Ctrl-Y deletes the line", {"A", "B", "C"}, 2, 2, true, "\x19", {"A", "C"}, 2, 1},
        {"Ctrl-Y on the last line leaves it empty", {"A", "B", "C"}, 3, 2, true, "\x19", {"A", "B", ""}, 3, 1},
        {"Ctrl-Y on an empty text", {}, 1, 1, true, "\x19", {}, 1, 1},
        {"typing on an empty text", {}, 1, 1, true, "R1", {"R1"}, 1, 3},
        {"Return on an empty text keeps it empty", {}, 1, 1, true, "\r\r\r\r", {}, 5, 1},
        {"then typing on line 5", {}, 1, 1, true, "\r\r\r\rX", {"", "", "", "", "X"}, 5, 2},
        {"the same in overwrite mode", {}, 1, 1, false, "\r\r\r\rX", {"", "", "", "", "X"}, 5, 2},
    };
    for (const auto& c : cases) {
        CircuitText text = TextOf(c.lines);
        text.cursorLine = c.cursorLine;
        text.cursorColumn = c.cursorColumn;
        EditorRun run;
        run.insertMode = c.insertMode;
        RunEditor(run, text, c.keys);
        EXPECT_EQ(Lines(text), c.expected) << c.label;
        EXPECT_EQ(text.cursorLine, c.expectedLine) << c.label;
        EXPECT_EQ(text.cursorColumn, c.expectedColumn) << c.label;
        ExpectScreenShowsText(run, text, c.label);
    }
}

// The rows shift as the text does: a split on the bottom row moves the
// screen up, a join on the top row brings the line above into view, and the
// bottom row is filled after a deletion.
TEST(TextEditor, RowsFollowTheTextAtTheScreenEdges) {
    const struct {
        const char* label;
        int16_t cursorLine;
        std::string keys;
        int16_t expectedLine;
        int16_t expectedRow;
        int16_t expectedCount;
    } cases[] = {
        {"split on the bottom row", 25, "{Home}\r", 26, 25, 41},
        {"join on the top row", 35, "{CtrlHome}{Home}\b", 15, 1, 39},
        {"Ctrl-Y fills the bottom row", 20, "\x19", 20, 20, 39},
        {"Del fills the bottom row", 20, "{End}{Del}", 20, 20, 39},
        {"Return in the middle of the screen", 30, "\r", 31, 16, 41},
    };
    for (const auto& c : cases) {
        // Forty lines are more than the screen holds, so there is hidden text to bring in when
        // rows move.
        CircuitText text = NumberedText(40);
        text.cursorLine = c.cursorLine;
        EditorRun run;
        RunEditor(run, text, c.keys);
        EXPECT_EQ(text.cursorLine, c.expectedLine) << c.label;
        EXPECT_EQ(run.console.cursorRow, c.expectedRow) << c.label;
        EXPECT_EQ(text.lineCount, c.expectedCount) << c.label;
        ExpectScreenShowsText(run, text, c.label);
    }
}

TEST(TextEditor, ReopensWhereItWasLeft) {
    CircuitText text = NumberedText(50);
    text.cursorLine = 30;
    text.cursorColumn = 2;
    EditorRun run;
    RunEditor(run, text, "{Down}{Down}{Right}Z\x1b");
    EXPECT_EQ(text.cursorLine, 32);
    EXPECT_EQ(text.cursorColumn, 4);
    EXPECT_EQ(TextView(text.lines[32]), "L3Z2");
    EditorRun again;
    again.insertMode = false;
    // The second session gets only the text, so the place must come from it. In overwrite mode Q
    // replaces the "2" in column 4.
    RunEditor(again, text, "Q");
    EXPECT_EQ(TextView(text.lines[32]), "L3ZQ");
    EXPECT_EQ(again.console.cursorRow, 12);
    ExpectScreenShowsText(again, text, "reopened");
}

}  // namespace
