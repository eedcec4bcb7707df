// The one-letter answer protocol of the menus, as scripted key sequences and
// what they leave behind: the answer or key code, the echo at the answer
// column and the cursor.  Every script is read to its end and no further.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/console/key_script.h"
#include "ui/menu_answer.h"

namespace {

constexpr int16_t ANSWER_COLUMN = 35;
constexpr int16_t ANSWER_ROW = 13;

class MenuAnswerTest : public ::testing::Test {
protected:
    void Start(std::string_view script) {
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
    };
    for (const ChooseCase& c : cases) {
        Start(c.script);
        char letter = '#';
        KeyCode code = -1;
        ChooseLetter(console, "HLESAZVX", letter, code);
        EXPECT_EQ(letter, c.letter) << c.name;
        EXPECT_EQ(code, KEY_NONE) << c.name;
        EXPECT_EQ(Shown(ANSWER_COLUMN), c.shown) << c.name;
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
    };
    for (const WaitCase& c : cases) {
        Start(c.script);
        const int32_t scripted = console.keyCount;
        FeedKeys(console,
                 "\x1b"
                 "H\r");
        char letter = '#';
        KeyCode code = -1;
        ChooseLetter(console, "HLESAZVX", letter, code);
        EXPECT_EQ(letter, 'H') << c.name;
        const RecordedWait* wait = ConsoleWaitBefore(console, scripted);
        ASSERT_NE(wait, nullptr) << c.name;
        std::string row(80, ' ');
        row.replace(ANSWER_COLUMN - 1, std::string_view(c.shown).size(), c.shown);
        EXPECT_EQ(RecordedRowText(*wait, ANSWER_ROW), row) << c.name;
        EXPECT_EQ(wait->cursorColumn, c.cursorColumn) << c.name;
        EXPECT_EQ(wait->cursorRow, ANSWER_ROW) << c.name;
    }
}

TEST_F(MenuAnswerTest, ReadAnswerLetterEndsOnEnterEscapeOrAFunctionKey) {
    struct LetterCase {
        const char* name;
        const char* script;
        KeyCode code;
        char ch;     // '#' when left unchanged
        char shown;  // at the answer column afterwards
        int16_t keysLeft;
    };
    const LetterCase cases[] = {
        {"Enter first", "\rk", KEY_ENTER, '#', ' ', 1},
        {"Escape first", "\x1bk", KEY_ESCAPE, '#', ' ', 1},
        {"Backspace first", "\bk", KEY_BACKSPACE, '#', ' ', 1},
        {"a cursor key first", "{Up}k", KEY_UP, '#', ' ', 1},
        {"a confirmed letter", "k\r", KEY_NONE, 'k', 'k', 0},
        {"only the first letter counts", "kmn\r", KEY_NONE, 'k', 'k', 0},
        {"a letter taken back, then Enter", "k\b\r", KEY_NONE, ' ', ' ', 0},
        {"a letter taken back and replaced", "k\bm\r", KEY_NONE, 'm', 'm', 0},
        {"Escape erases the letter", "k\x1b", KEY_ESCAPE, '#', ' ', 0},
        {"a function key leaves the letter shown", "k{F1}", KEY_F1, '#', 'k', 0},
        {"Tab and Ctrl-A are ignored", "k\t\x01\r", KEY_NONE, 'k', 'k', 0},
        {"a digit is an answer too", "7\r", KEY_NONE, '7', '7', 0},
    };
    for (const LetterCase& c : cases) {
        Start(c.script);
        ConsoleSetForeground(console, COLOUR_YELLOW);
        char ch = '#';
        KeyCode code = -1;
        ReadAnswerLetter(console, ch, code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(ch, c.ch) << c.name;
        EXPECT_EQ(Shown(ANSWER_COLUMN), c.shown) << c.name;
        const int16_t expectedColumn = c.shown == ' ' ? ANSWER_COLUMN : ANSWER_COLUMN + 1;
        EXPECT_EQ(ConsoleWhereX(console), expectedColumn) << c.name;
        if (c.shown != ' ') {
            EXPECT_EQ(ConsoleCellAt(console, ANSWER_COLUMN, ANSWER_ROW).attr & 0x0F, COLOUR_YELLOW) << c.name;
        }
        EXPECT_EQ(Shown(ANSWER_COLUMN + 1), ' ') << c.name;
        EXPECT_EQ(console.keyCount, c.keysLeft) << c.name;
    }
}

TEST_F(MenuAnswerTest, ReadAnswerWaitsForAConfirmedLetterOrAFunctionKey) {
    struct AnswerCase {
        const char* name;
        const char* script;
        KeyCode code;
        char ch;
    };
    const AnswerCase cases[] = {
        {"Enter, Escape and Backspace are passed over", "\r\x1b\bk\r", KEY_NONE, 'k'},
        {"a letter dropped with Escape", "j\x1bk\r", KEY_NONE, 'k'},
        {"F1 ends it without a letter", "\r{F1}", KEY_F1, '#'},
        {"F10 ends it without a letter", "\x1b{F10}", KEY_F10, '#'},
    };
    for (const AnswerCase& c : cases) {
        Start(c.script);
        char ch = '#';
        KeyCode code = -1;
        ReadAnswer(console, ch, code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(ch, c.ch) << c.name;
        EXPECT_EQ(console.keyCount, 0) << c.name;
        EXPECT_EQ(console.exhaustedReads, 0) << c.name;
    }
}

}  // namespace
