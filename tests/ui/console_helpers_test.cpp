// The helpers beneath every screen: where titles, notes and errors stand and
// in which colour, the key that an error message leaves unread, the folding
// of keys into codes, and the small cursor moves that erase an echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/console_helpers.h"

namespace {

// Gives each test a console held in memory: the tests script its keys, call a helper, and then
// look at the cells, the cursor and the recorded waits and messages. Rows and columns count from
// 1. Tests that loop over cases and feed keys or count messages call ConsoleInitMemory again for
// each case, so that neither is carried over from one case to the next.
class ConsoleHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ConsoleInitMemory(console); }

    // Set cell by cell: writing column 80 of row 25 would scroll the screen.
    void FillRow(int16_t row, char ch) {
        for (int16_t column = 1; column <= SCREEN_COLUMNS; ++column) {
            // The low four bits of the attribute are the foreground colour. The value here is
            // neither yellow nor light red, so a cell left over from the filling cannot pass a
            // colour check.
            console.cells[row][column] = ScreenCell{static_cast<uint8_t>(ch), 0x0F};
        }
    }

    Console console;
};

// A centred text's place, worked out by hand from the rule: the text stands
// right-aligned in a field of (length div 2) + 40 columns starting at column 1.
struct CentringCase {
    // For 24 characters the field is 12 + 40 = 52 columns wide, so the text starts at 52 - 24 + 1
    // = 29. For 7 the halving rounds down: 3 + 40 = 43, start 37. The cut to 79 comes before the
    // placing: 39 + 40 = 79, start 1, so column 80 stays empty.
    const char* name;
    std::string text;
    int16_t firstColumn;
    std::string shown;  // the text as it stands, cut to 79 characters
};

// One table for title, note and error, because all three follow the same placing rule. It is built
// on the first call and handed out by reference.
const std::vector<CentringCase>& CentringCases() {
    static const std::vector<CentringCase> cases = {
        {"title of 24", "NETWORK ANALYSIS PROGRAM", 29, "NETWORK ANALYSIS PROGRAM"},
        {"empty text", "", 41, ""},
        {"one character", "Q", 40, "Q"},
        {"odd length 7", "abcdefg", 37, "abcdefg"},
        {"even length 78", std::string(78, 'm'), 2, std::string(78, 'm')},
        {"79 fills 1 to 79, never 80", std::string(78, 'n') + "z", 1, std::string(78, 'n') + "z"},
        {"85 is cut to 79", std::string(79, 'k') + "TOOLONG", 1, std::string(79, 'k')},
    };
    return cases;
}

// The full 80 columns as they should stand, blanks included, so that leftovers beside the text are
// caught as well. Columns count from 1 and string positions from 0, hence the minus 1.
std::string ExpectedRow(const CentringCase& c) {
    std::string row(80, ' ');
    row.replace(static_cast<std::size_t>(c.firstColumn - 1), c.shown.size(), c.shown);
    return row;
}

void ExpectColour(const ScreenCells& cells, int16_t row, const CentringCase& c, int colour) {
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        const int16_t column = static_cast<int16_t>(c.firstColumn + i);
        // Looks at the foreground bits only and leaves the background open. A failed assertion
        // here ends this helper but not the calling test, which goes on with its other checks.
        ASSERT_EQ(cells[row][column].attr & 0x0F, colour) << c.name << ", column " << column;
    }
}

TEST_F(ConsoleHelpersTest, TitleIsCentredOnRow1InYellowOnAClearedScreen) {
    for (const CentringCase& c : CentringCases()) {
        // Rows 1 and 12 are dirtied to show that the whole screen is cleared and not just the
        // title's row. The green set next shows that the yellow of the title and the white left
        // afterwards both come from ShowTitle.
        FillRow(1, '#');
        FillRow(12, '#');
        ConsoleSetForeground(console, COLOUR_GREEN);
        ShowTitle(console, c.text);
        EXPECT_EQ(ConsoleRowText(console, 1), ExpectedRow(c)) << c.name;
        ExpectColour(console.cells, 1, c, COLOUR_YELLOW);
        EXPECT_EQ(ConsoleRowText(console, 12), std::string(80, ' ')) << c.name;
        EXPECT_EQ(ConsoleWhereX(console), 1) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), 2) << c.name;
        EXPECT_EQ(console.foreground, COLOUR_WHITE) << c.name;
    }
}

TEST_F(ConsoleHelpersTest, NoteIsCentredOnRow25InYellowAndTheCursorReturns) {
    for (const CentringCase& c : CentringCases()) {
        FillRow(24, '#');
        // Row 25 starts full, so the blanks around the note must have been written. Row 24 is the
        // witness for scrolling: a character written in column 80 of row 25 would push the screen
        // up and change it.
        FillRow(25, '#');
        // An arbitrary place away from row 25; ShowNote must bring the cursor back here after
        // writing.
        ConsoleGotoXY(console, 17, 9);
        ShowNote(console, c.text);
        EXPECT_EQ(ConsoleRowText(console, 25), ExpectedRow(c)) << c.name;
        ExpectColour(console.cells, 25, c, COLOUR_YELLOW);
        // Nothing scrolled: the row above is untouched.
        EXPECT_EQ(ConsoleRowText(console, 24), std::string(80, '#')) << c.name;
        EXPECT_EQ(ConsoleWhereX(console), 17) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), 9) << c.name;
        EXPECT_EQ(console.foreground, COLOUR_WHITE) << c.name;
    }
}

TEST_F(ConsoleHelpersTest, ErrorIsCentredOnRow25InLightRedWhileItWaits) {
    for (const CentringCase& c : CentringCases()) {
        ConsoleInitMemory(console);
        ConsoleGotoXY(console, 17, 9);
        ShowError(console, c.text);
        // No key was fed, so ShowError has to wait, and the console in memory keeps a picture of
        // the screen at that moment. The text is checked in that picture because row 25 is blank
        // again once ShowError returns.
        const RecordedWait* wait = ConsoleWaitAfterScript(console);
        ASSERT_NE(wait, nullptr) << c.name;
        EXPECT_EQ(RecordedRowText(*wait, 25), ExpectedRow(c)) << c.name;
        ExpectColour(wait->cells, 25, c, COLOUR_LIGHT_RED);
        EXPECT_EQ(wait->cursorColumn, 17) << c.name;
        EXPECT_EQ(wait->cursorRow, 9) << c.name;
        ASSERT_EQ(ConsoleRecordedMessageCount(console), 1) << c.name;
        // Starts as the other kind, so the check below passes only if the call really wrote Error
        // into it.
        MessageKind kind = MessageKind::Note;
        EXPECT_EQ(ConsoleRecordedMessage(console, 0, &kind), c.shown) << c.name;
        EXPECT_EQ(kind, MessageKind::Error) << c.name;
    }
}

// The key that dismisses a message stays for the next read; a key already
// waiting dismisses it at once, so the row is clear when ShowError returns.
TEST_F(ConsoleHelpersTest, ErrorLeavesTheKeyThatDismissedItUnread) {
    struct KeyCase {
        const char* name;
        RawKey key;
        KeyCode code;
    };
    // A raw key is a pair: a plain key has its character first, an extended key such as F1 has 0
    // there and its scan code second. The letter is expected as KEY_NONE because ReadKeyCode
    // reports only keys that have a code.
    const KeyCase cases[] = {
        {"Escape", {27, 0}, KEY_ESCAPE},
        {"Enter", {13, 0}, KEY_ENTER},
        {"a letter", {'q', 0}, KEY_NONE},
        {"F1", {0, 59}, KEY_F1},
    };
    for (const KeyCase& c : cases) {
        ConsoleInitMemory(console);
        // The error overwrites this note, and the row is expected blank afterwards: an earlier
        // note is not put back.
        ShowNote(console, "an older note");
        ConsoleGotoXY(console, 35, 13);
        ConsoleFeedKey(console, c.key);
        ShowError(console, "File Read Failed: Missing Value. Please Edit or Re-Load");
        EXPECT_EQ(ConsoleRowText(console, 25), std::string(80, ' ')) << c.name;
        EXPECT_EQ(ConsoleWhereX(console), 35) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), 13) << c.name;
        // The key that was fed must still be queued, which shows that ShowError only looks at it.
        // ReadKeyCode then takes it; the -1 beforehand is none of the expected codes, and
        // exhaustedReads stays 0 because no read met an empty queue.
        ASSERT_EQ(console.keyCount, 1) << c.name;
        KeyCode code = -1;
        ReadKeyCode(console, code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(console.exhaustedReads, 0) << c.name;
    }
}

// Every key but Escape shows the error again; the key after Escape stays.
TEST_F(ConsoleHelpersTest, ErrorUntilEscapeRepeatsAfterEveryOtherKey) {
    // Five keys in all. a, Enter and F1 each bring up "again", which makes four messages with
    // "first"; Escape ends the loop and is handed back in key; b stays in the queue.
    ConsoleFeedText(console, "a\r");
    ConsoleFeedExtended(console, KEY_F1);
    // Written as two literals because b is a hexadecimal digit: joined together, the escape would
    // swallow it and no longer mean character 27.
    ConsoleFeedText(console,
                    "\x1b"
                    "b");
    KeyCode key = KEY_NONE;
    ShowErrorUntilEscape(console, "first", "again", key);
    EXPECT_EQ(key, KEY_ESCAPE);
    EXPECT_EQ(console.keyCount, 1);
    ASSERT_EQ(ConsoleRecordedMessageCount(console), 4);
    EXPECT_EQ(ConsoleRecordedMessage(console, 0), "first");
    for (int16_t i = 1; i < 4; ++i) EXPECT_EQ(ConsoleRecordedMessage(console, i), "again") << i;
    EXPECT_EQ(ConsoleRowText(console, 25), std::string(80, ' '));
}

// Scripted keys and what ReadKeyChar makes of them: the first key that
// matters ends the call, and any keys behind it stay unread.
struct KeyCharCase {
    const char* name;
    std::vector<RawKey> keys;
    KeyCode code;
    uint8_t ch;  // '#' when the character is left unchanged
    int16_t keysLeft;
};

TEST_F(ConsoleHelpersTest, ReadKeyCharFoldsKeysAndSkipsOtherControlCharacters) {
    std::vector<RawKey> everySkipped;
    // Collects all control characters from 1 to 31 apart from the six that have a code of their
    // own. 0 is left out because it marks an extended key. One call must pass over all 25 and stop
    // at the z behind them.
    for (uint8_t c = 1; c < 32; ++c) {
        if (c != 7 && c != 8 && c != 9 && c != 13 && c != 25 && c != 27) everySkipped.push_back({c, 0});
    }
    everySkipped.push_back({'z', 0});
    // A key either sets the character and gives KEY_NONE, or gives a code and leaves the character
    // alone. Extended keys yield their scan code as the code, so Alt-P, scan code 25, cannot be
    // told from Ctrl-Y, character 25. 127 and the characters above it count as printable.
    const KeyCharCase cases[] = {
        {"letter", {{'k', 0}, {'x', 0}}, KEY_NONE, 'k', 1},
        {"blank", {{' ', 0}}, KEY_NONE, ' ', 0},
        {"Ctrl-A is skipped", {{1, 0}, {'x', 0}}, KEY_NONE, 'x', 0},
        {"Ctrl-A before Enter", {{1, 0}, {13, 0}}, KEY_ENTER, '#', 0},
        {"every other control character is skipped", everySkipped, KEY_NONE, 'z', 0},
        {"Ctrl-Backspace 127 is printable", {{127, 0}}, KEY_NONE, 127, 0},
        {"code page 437 character", {{0xE9, 0}}, KEY_NONE, 0xE9, 0},
        {"Ctrl-G", {{7, 0}}, KEY_CTRL_G, '#', 0},
        {"Backspace", {{8, 0}}, KEY_BACKSPACE, '#', 0},
        {"Tab", {{9, 0}}, KEY_TAB, '#', 0},
        {"Enter", {{13, 0}}, KEY_ENTER, '#', 0},
        {"Ctrl-Y", {{25, 0}}, KEY_CTRL_Y, '#', 0},
        {"Alt-P gives Ctrl-Y's code", {{0, 25}}, KEY_CTRL_Y, '#', 0},
        {"Escape", {{27, 0}, {'x', 0}}, KEY_ESCAPE, '#', 1},
        {"Up", {{0, 72}}, KEY_UP, '#', 0},
        {"Ctrl-PgUp", {{0, 132}}, KEY_CTRL_PGUP, '#', 0},
    };
    for (const KeyCharCase& c : cases) {
        ConsoleInitMemory(console);
        for (RawKey key : c.keys) ConsoleFeedKey(console, key);
        // Starting values that no key in the table produces: # shows that the character was not
        // touched, -1 that a code was written.
        char ch = '#';
        KeyCode code = -1;
        ReadKeyChar(console, ch, code);
        EXPECT_EQ(code, c.code) << c.name;
        // char may be signed, in which case 0xE9 would compare as -23; the cast keeps the upper
        // half of the code page comparable.
        EXPECT_EQ(static_cast<uint8_t>(ch), c.ch) << c.name;
        EXPECT_EQ(console.keyCount, c.keysLeft) << c.name;
        EXPECT_EQ(console.exhaustedReads, 0) << c.name;
    }
}

TEST_F(ConsoleHelpersTest, ReadKeyCodeGivesZeroForEveryPlainKey) {
    struct KeyCodeCase {
        const char* name;
        RawKey key;
        KeyCode code;
    };
    // Unlike ReadKeyChar, a control character without a code, such as Ctrl-A, is not skipped: it
    // uses up the call and gives KEY_NONE, just as a letter does. The letter itself is lost to the
    // caller.
    const KeyCodeCase cases[] = {
        {"letter", {'a', 0}, KEY_NONE},
        {"Ctrl-Backspace 127", {127, 0}, KEY_NONE},
        {"Ctrl-A is not skipped", {1, 0}, KEY_NONE},
        {"code page 437 character", {0xE9, 0}, KEY_NONE},
        {"Ctrl-G", {7, 0}, KEY_CTRL_G},
        {"Tab", {9, 0}, KEY_TAB},
        {"Enter", {13, 0}, KEY_ENTER},
        {"Ctrl-Y", {25, 0}, KEY_CTRL_Y},
        {"Alt-P", {0, 25}, KEY_CTRL_Y},
        {"F10", {0, 68}, KEY_F10},
        {"Del", {0, 83}, KEY_DEL},
    };
    for (const KeyCodeCase& c : cases) {
        ConsoleInitMemory(console);
        ConsoleFeedKey(console, c.key);
        // A second key behind the one under test. Were a key skipped or read twice, this x would
        // be gone and the count below would not be 1.
        ConsoleFeedText(console, "x");
        KeyCode code = -1;
        ReadKeyCode(console, code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(console.keyCount, 1) << c.name;  // exactly one key taken
    }
}

// Each case starts on a row of letters with the cursor at column 10.
TEST_F(ConsoleHelpersTest, CursorMovesEraseOnlyWhatTheyAreToldTo) {
    // One table for three helpers: which selects the call, and the field that call does not use is
    // 0.
    struct MoveCase {
        const char* name;
        int16_t back;   // CursorBack, or EraseBack's first argument
        int16_t blank;  // BlankAhead, or EraseBack's second argument
        int which;      // 0 CursorBack, 1 BlankAhead, 2 EraseBack
        const char* row;
        int16_t column;
    };
    const char* untouched = "abcdefghijklmnop";
    // Column 10 holds the j. CursorBack moves without erasing, and BlankAhead erases from the
    // cursor on and returns to it: 3 blanks j, k and l. EraseBack does both in turn: (1, 1) steps
    // back to column 9 and blanks the i there. Counts of 0 or below do nothing.
    const MoveCase cases[] = {
        {"CursorBack(0)", 0, 0, 0, untouched, 10},
        {"CursorBack(-2)", -2, 0, 0, untouched, 10},
        {"CursorBack(3)", 3, 0, 0, untouched, 7},
        {"BlankAhead(0)", 0, 0, 1, untouched, 10},
        {"BlankAhead(-1)", 0, -1, 1, untouched, 10},
        {"BlankAhead(3)", 0, 3, 1, "abcdefghi   mnop", 10},
        {"EraseBack(0, 1)", 0, 1, 2, "abcdefghi klmnop", 10},
        {"EraseBack(1, 1)", 1, 1, 2, "abcdefgh jklmnop", 9},
        {"EraseBack(2, 0)", 2, 0, 2, untouched, 8},
    };
    for (const MoveCase& c : cases) {
        ConsoleInitMemory(console);
        ConsoleGotoXY(console, 1, 5);
        ConsoleWrite(console, untouched);
        // Writing the letters leaves the cursor behind the p, so it has to be placed again before
        // the call.
        ConsoleGotoXY(console, 10, 5);
        switch (c.which) {
            case 0: CursorBack(console, c.back); break;
            case 1: BlankAhead(console, c.blank); break;
            default: EraseBack(console, c.back, c.blank); break;
        }
        std::string expected = c.row;
        // The row text is always 80 characters wide, so the expected text is filled up with
        // blanks, which also shows that nothing was written further right.
        expected.resize(80, ' ');
        EXPECT_EQ(ConsoleRowText(console, 5), expected) << c.name;
        EXPECT_EQ(ConsoleWhereX(console), c.column) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), 5) << c.name;
    }
}

TEST_F(ConsoleHelpersTest, CursorShapeIsTheBlockOrTheUnderline) {
    SetCursorShape(console, true);
    // Set to the block first and back to the underline afterwards, so at least one of the two
    // calls must really change the state.
    EXPECT_TRUE(console.cursorBig);
    SetCursorShape(console, false);
    EXPECT_FALSE(console.cursorBig);
}

}  // namespace
