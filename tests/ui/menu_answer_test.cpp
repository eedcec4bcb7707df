// The one-letter answer protocol of the menus, as scripted key sequences and
// what they leave behind: the answer or key code, the echo at the answer
// column and the cursor.  Every script is read to its end and no further.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/console/key_script.h"
#include "ui/menu_answer.h"

namespace {

// Both tests run tables of key scripts through ChooseLetter on an in-memory console. For each case
// Start sets the console up, puts the cursor at the answer position and queues the script, so it
// has to come before any other step. The first test checks the console after the call has
// returned; the second looks up the screen and cursor recorded at one wait inside the call.
constexpr int16_t ANSWER_COLUMN = 35;
constexpr int16_t ANSWER_ROW = 13;

class MenuAnswerTest : public ::testing::Test {
protected:
    void Start(std::string_view script) {
        // The cases of a table share one fixture console, so it is set up again here to keep a
        // case from seeing the last one's screen or keys.
        ConsoleInitMemory(console);
        ConsoleGotoXY(console, ANSWER_COLUMN, ANSWER_ROW);
        FeedKeys(console, script);
    }

    char Shown(int16_t column) const { return static_cast<char>(ConsoleCellAt(console, column, ANSWER_ROW).ch); }

    Console console;
};

TEST_F(MenuAnswerTest, ChooseLetterTakesOnlyAConfirmedAllowedLetter) {
    struct ChooseCase {
        const char* name;
        const char* script;
        char letter;  // as returned, upper case
        char shown;   // at the answer column afterwards
    };
    // The Escape literals are split because a hex escape takes in all hex digits after it: "\x1bE"
    // would be one oversized character, not Escape and E.
    const ChooseCase cases[] = {
        {"upper case", "A\r", 'A', 'A'},
        {"lower case, echoed as typed", "h\r", 'H', 'h'},
        {"Enter before a letter is ignored", "\r\rS\r", 'S', 'S'},
        {"Backspace before a letter is ignored", "\bL\r", 'L', 'L'},
        {"Escape before a letter is ignored",
         "\x1b"
         "E\r",
         'E', 'E'},
        {"a second letter is ignored", "ZA\r", 'Z', 'Z'},
        {"Backspace erases the letter", "Z\bA\r", 'A', 'A'},
        {"Escape erases the letter",
         "Z\x1b"
         "A\r",
         'A', 'A'},
        {"a refused letter is erased", "Q\rX\r", 'X', 'X'},
        {"a refused lower-case letter is erased", "q\rv\r", 'V', 'v'},
        {"a letter erased before Enter chooses nothing", "Q\b\rV\r", 'V', 'V'},
        {"other keys are ignored", "E{Left}\t\x01{Up}\r", 'E', 'E'},
        {"a function key before a letter", "{F1}S\r", 'S', 'S'},
        {"a function key drops an unconfirmed letter", "L{F10}E\r", 'E', 'E'},
        {"a digit is an answer, refused and erased", "7\rS\r", 'S', 'S'},
        {"a letter taken back and replaced", "k\bh\r", 'H', 'h'},
    };
    for (const ChooseCase& c : cases) {
        Start(c.script);
        // Set after Start, so that setting up the console cannot come between the colour and the
        // echo.
        ConsoleSetForeground(console, COLOUR_YELLOW);
        // No case expects '#', so a call that leaves the letter unset fails.
        char letter = '#';
        KeyCode code = -1;
        ChooseLetter(console, "HLESAZVX", letter, code);
        EXPECT_EQ(letter, c.letter) << c.name;
        EXPECT_EQ(code, KEY_NONE) << c.name;
        EXPECT_EQ(Shown(ANSWER_COLUMN), c.shown) << c.name;
        EXPECT_EQ(ConsoleCellAt(console, ANSWER_COLUMN, ANSWER_ROW).attr & 0x0F, COLOUR_YELLOW)
            << c.name << ": echoed in the colour set";
        // A second letter, such as the A of "ZA\r", would show up here if it were echoed.
        EXPECT_EQ(Shown(ANSWER_COLUMN + 1), ' ') << c.name;
        EXPECT_EQ(ConsoleWhereX(console), ANSWER_COLUMN + 1) << c.name;
        EXPECT_EQ(ConsoleWhereY(console), ANSWER_ROW) << c.name;
        EXPECT_EQ(console.keyCount, 0) << c.name;
        EXPECT_EQ(console.exhaustedReads, 0) << c.name;
    }
}

// What the prompt shows while ChooseLetter waits for the key after the
// script; the Escape and the letter behind it only end the call.
TEST_F(MenuAnswerTest, ChooseLetterKeepsWaitingAtTheAnswerColumn) {
    struct WaitCase {
        const char* name;
        const char* script;
        const char* shown;  // on the answer row
        int16_t cursorColumn;
    };
    const WaitCase cases[] = {
        {"a refused letter", "Q\r", "", ANSWER_COLUMN},
        {"a refused lower-case letter", "q\r", "", ANSWER_COLUMN},
        {"a letter erased, then Enter", "Q\b\r", "", ANSWER_COLUMN},
        {"a letter dropped by a function key", "L{F1}", "", ANSWER_COLUMN},
        {"a letter not yet confirmed", "z", "z", ANSWER_COLUMN + 1},
        {"a second letter typed", "ZA", "Z", ANSWER_COLUMN + 1},
        {"a digit typed", "7", "7", ANSWER_COLUMN + 1},
        {"a letter erased by Escape", "k\x1b", "", ANSWER_COLUMN},
        {"a letter taken back", "k\b", "", ANSWER_COLUMN},
    };
    for (const WaitCase& c : cases) {
        Start(c.script);
        // Taken before the closing keys are queued, so it counts the script's keys alone and picks
        // out the wait that follows them.
        const int32_t scripted = console.keyCount;
        // Escape has to come first: after "z" the H would be ignored as a second letter and Enter
        // would confirm Z.
        FeedKeys(console,
                 "\x1b"
                 "H\r");
        char letter = '#';
        KeyCode code = -1;
        ChooseLetter(console, "HLESAZVX", letter, code);
        EXPECT_EQ(letter, 'H') << c.name;
        const RecordedWait* wait = ConsoleWaitBefore(console, scripted);
        // An assertion rather than an expectation, because the pointer is dereferenced below; a
        // failure also skips the remaining cases.
        ASSERT_NE(wait, nullptr) << c.name;
        std::string row(80, ' ');
        // Columns count from 1 and string positions from 0, so column 35 is position 34. An empty
        // text replaces nothing and leaves 80 blanks, and comparing the whole row also catches a
        // stray echo elsewhere on it.
        row.replace(ANSWER_COLUMN - 1, std::string_view(c.shown).size(), c.shown);
        EXPECT_EQ(RecordedRowText(*wait, ANSWER_ROW), row) << c.name;
        EXPECT_EQ(wait->cursorColumn, c.cursorColumn) << c.name;
        EXPECT_EQ(wait->cursorRow, ANSWER_ROW) << c.name;
    }
}

}  // namespace
