// The line field editor, case by case: the text, position, exit key and
// insert mode it hands back, and, for every case, that the screen row shows
// the text it hands back and the cursor stands on the final position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/line_editor.h"
#include "platform/console/key_script.h"

namespace {

constexpr int16_t FIELD_ROW = 9;
// An origin is the number of columns left of the field: position p stands in column origin + p.
constexpr int16_t FILE_FIELD_ORIGIN = 33;  // the dialogs' field starts in column 34
constexpr int16_t LINE_ORIGIN = 0;         // a circuit line starts in column 1

// One edit's input and result. EditField changes text, position and insertMode in place; RunEdit
// leaves key alone, so a value other than KEY_NONE comes from the editor.
struct EditRun {
    Console console;
    std::string text;
    int16_t position = 1;
    KeyCode key = KEY_NONE;
    bool insertMode = true;
};

// The caller's part: the text on screen and the cursor on the position.
void RunEdit(EditRun& run, const std::string& text, int16_t origin, int16_t position, int16_t maxLength,
             bool insertMode, std::string_view keys) {
    ConsoleInitMemory(run.console);
    // The whole script is queued before the edit starts, so it has to end with a key on which
    // EditField returns.
    for (const RawKey key : ParseKeys(keys)) ConsoleFeedKey(run.console, key);
    ConsoleGotoXY(run.console, static_cast<int16_t>(origin + 1), FIELD_ROW);
    // Only the part that fits to the right of the origin is written; run.text still gets the whole
    // text.
    ConsoleWrite(run.console, text.substr(0, static_cast<std::size_t>(SCREEN_COLUMNS - origin)));
    // EditField is not passed the origin. The cursor left here, together with the position, is
    // what tells where the field starts, so the two must agree.
    ConsoleGotoXY(run.console, static_cast<int16_t>(origin + position), FIELD_ROW);
    run.text = text;
    run.position = position;
    run.insertMode = insertMode;
    EditField(run.console, run.text, maxLength, run.position, run.key, run.insertMode);
}

void ExpectScreenFollows(const EditRun& run, int16_t origin, const std::string& label) {
    const auto room = static_cast<std::size_t>(SCREEN_COLUMNS - origin);
    std::string shown = run.text;
    // Padding with blanks makes the comparison cover the rest of the row, so a character left
    // standing after a deletion fails the case. The max keeps a text longer than the room from
    // being cut here; substr does that below.
    shown.resize(std::max(shown.size(), room), ' ');
    EXPECT_EQ(ConsoleRowText(run.console, FIELD_ROW).substr(static_cast<std::size_t>(origin)), shown.substr(0, room))
        << label;
    // A text may run past the screen: at origin 33, position 61 would be column 94, so the cursor
    // is expected to stop in the last column.
    const int16_t column = std::min<int16_t>(static_cast<int16_t>(origin + run.position), SCREEN_COLUMNS);
    EXPECT_EQ(run.console.cursorColumn, column) << label;
    EXPECT_EQ(run.console.cursorRow, FIELD_ROW) << label;
    EXPECT_EQ(run.console.cursorBig, run.insertMode) << label << ": the cursor shape follows the mode";
    // Together with the next check this says that the editor returned on exactly the last key of
    // the script, neither earlier nor after asking for more.
    EXPECT_EQ(run.console.keyCount, 0) << label << ": keys left unread";
    EXPECT_EQ(run.console.exhaustedReads, 0) << label << ": read past the script";
}

std::string Digits(std::size_t n) {
    std::string text;
    // Gives 3074185296 over and over. No digit repeats within ten, so text shifted by one to nine
    // places differs in every character, and a lost or doubled one shows.
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
    return text;
}

constexpr bool INSERT = true;
constexpr bool OVERWRITE = false;

TEST(LineEditor, EditsAndExitsAsTheKeyTableSays) {
    const std::string d20 = Digits(20), d25 = Digits(25), d30 = Digits(30), d40 = Digits(40), d75 = Digits(75);
    const std::string d79 = Digits(79), x29(29, 'x');
    const std::string b8(8, ' ');
    // Positions count from 1, and length + 1 is the place after the end. Keys that act inside the
    // text return at its edges: Left at 1 ends the edit, while Left at 2 only moves.
    const struct {
        const char* label;
        std::string text;
        int16_t origin;
        // May lie beyond the text: with "ABC" and position 80, a typed D is expected as the fourth
        // character, so the start was drawn back to 4.
        int16_t position;
        // Limits where a character is taken, not how long the text may be: at 31 of 30 an insert
        // is ignored, but at 5 a text of 40 grows to 41. The line cases also expect a text of 79
        // to stay at 79, losing its last character, and nothing to be taken at 80 even when
        // maxLength is 100.
        int16_t maxLength;
        // The mode also changes Tab: inserting, it adds blanks up to the next stop; overwriting,
        // it only moves, and stays where it is when the stop lies beyond the text, as with "ABCD".
        bool insert;
        // Special keys stand in braces, others as their characters. "ABCD" at 2 with
        // {Left}{Right}{Right}{Del}\b\x07 goes to 1, 2, 3; Del takes C, Backspace takes B and
        // steps to 2, Ctrl-G takes D, and "A" is left.
        const char* keys;
        std::string expectedText;
        // The Tab cases put the stops at 9, 17, 25 and 73, one past each multiple of 8: from 22
        // three blanks lead to 25, from 71 two lead to 73. No blanks are expected at 72 of 79, nor
        // when the stop equals maxLength, as from 25 with 33.
        int16_t expectedPosition;
        KeyCode expectedKey;
        bool expectedInsert;
    } cases[] = {
        {"Left at 1 returns", "ABC", FILE_FIELD_ORIGIN, 1, 30, INSERT, "{Left}", "ABC", 1, KEY_LEFT, INSERT},
        {"Backspace at 1 returns", "ABC", FILE_FIELD_ORIGIN, 1, 30, INSERT, "\b", "ABC", 1, KEY_BACKSPACE, INSERT},
        {"Right after the end returns", "ABC", FILE_FIELD_ORIGIN, 4, 30, INSERT, "{Right}", "ABC", 4, KEY_RIGHT,
         INSERT},
        {"Del after the end returns", "ABC", FILE_FIELD_ORIGIN, 4, 30, INSERT, "{Del}", "ABC", 4, KEY_DEL, INSERT},
        {"Ctrl-G after the end returns", "ABC", FILE_FIELD_ORIGIN, 4, 30, INSERT, "\x07", "ABC", 4, KEY_CTRL_G, INSERT},
        {"the same keys inside stay", "ABCD", FILE_FIELD_ORIGIN, 2, 30, INSERT, "{Left}{Right}{Right}{Del}\b\x07\r",
         "A", 2, KEY_ENTER, INSERT},
        {"Backspace at the end", "ABC", FILE_FIELD_ORIGIN, 4, 30, INSERT, "\b\r", "AB", 3, KEY_ENTER, INSERT},
        {"overwrite replaces", "ABC", FILE_FIELD_ORIGIN, 2, 30, OVERWRITE, "Z\r", "AZC", 3, KEY_ENTER, OVERWRITE},
        {"overwrite stops at 30", x29 + "y", FILE_FIELD_ORIGIN, 30, 30, OVERWRITE, "ab\r", x29 + "a", 31, KEY_ENTER,
         OVERWRITE},
        {"overwrite appends up to 30", x29, FILE_FIELD_ORIGIN, 30, 30, OVERWRITE, "ab\r", x29 + "a", 31, KEY_ENTER,
         OVERWRITE},
        {"insert at 31 ignored", d30, FILE_FIELD_ORIGIN, 31, 30, INSERT, "a\r", d30, 31, KEY_ENTER, INSERT},
        {"insert grows past 30", d40, FILE_FIELD_ORIGIN, 5, 30, INSERT, "Q\r", d40.substr(0, 4) + "Q" + d40.substr(4),
         6, KEY_ENTER, INSERT},
        {"grown name runs past the screen", d40 + d20, FILE_FIELD_ORIGIN, 1, 30, INSERT, "{End}\r", d40 + d20, 61,
         KEY_ENTER, INSERT},
        {"full line loses its last character", d79, LINE_ORIGIN, 1, 79, INSERT, "Z\r", "Z" + d79.substr(0, 78), 2,
         KEY_ENTER, INSERT},
        {"full line takes nothing at 80", d79, LINE_ORIGIN, 80, 79, OVERWRITE, "Z\r", d79, 80, KEY_ENTER, OVERWRITE},
        {"a field wider than 79 takes nothing at 80", d79, LINE_ORIGIN, 80, 100, INSERT, "ab\r", d79, 80, KEY_ENTER,
         INSERT},
        {"Tab inserts 8 at 1", "ABC", FILE_FIELD_ORIGIN, 1, 30, INSERT, "\t\r", b8 + "ABC", 9, KEY_ENTER, INSERT},
        {"Tab inserts 4 at 5", "ABCDEFG", FILE_FIELD_ORIGIN, 5, 30, INSERT, "\t\r", "ABCD    EFG", 9, KEY_ENTER,
         INSERT},
        {"Tab moves over 20 characters", d20, FILE_FIELD_ORIGIN, 1, 30, OVERWRITE, "\t\t\r", d20, 17, KEY_ENTER,
         OVERWRITE},
        {"Tab stays before 4 characters", "ABCD", FILE_FIELD_ORIGIN, 1, 30, OVERWRITE, "\t\r", "ABCD", 1, KEY_ENTER,
         OVERWRITE},
        {"Tab at 72 of 79 does nothing", d75, LINE_ORIGIN, 72, 79, INSERT, "\t\r", d75, 72, KEY_ENTER, INSERT},
        {"Tab at 71 of 79 inserts 2", d75, LINE_ORIGIN, 71, 79, INSERT, "\t\r",
         d75.substr(0, 70) + "  " + d75.substr(70), 73, KEY_ENTER, INSERT},
        {"Tab at 22 of 30, then none at 25", d25, FILE_FIELD_ORIGIN, 22, 30, INSERT, "\t\t\r",
         d25.substr(0, 21) + "   " + d25.substr(21), 25, KEY_ENTER, INSERT},
        {"Tab whose stop is maxLength does nothing", d30, LINE_ORIGIN, 25, 33, INSERT, "\t\r", d30, 25, KEY_ENTER,
         INSERT},
        {"Tab in a full line keeps 79", d79, LINE_ORIGIN, 1, 79, INSERT, "\t\r", b8 + d79.substr(0, 71), 9, KEY_ENTER,
         INSERT},
        {"Escape hands back the edit", "ABC", FILE_FIELD_ORIGIN, 4, 30, INSERT, "D\x1b", "ABCD", 5, KEY_ESCAPE, INSERT},
        {"position beyond the end", "ABC", LINE_ORIGIN, 80, 79, INSERT, "D\r", "ABCD", 5, KEY_ENTER, INSERT},
        {"Home and End", "ABCDE", FILE_FIELD_ORIGIN, 3, 30, INSERT, "{Home}x{End}y\r", "xABCDEy", 8, KEY_ENTER, INSERT},
        {"Ins to overwrite", "ABC", FILE_FIELD_ORIGIN, 1, 30, INSERT, "{Ins}X\r", "XBC", 2, KEY_ENTER, OVERWRITE},
        {"Ins to insert", "ABC", FILE_FIELD_ORIGIN, 1, 30, OVERWRITE, "{Ins}X\r", "XABC", 2, KEY_ENTER, INSERT},
        {"a longer name is kept whole", d79 + "abcdefghi", FILE_FIELD_ORIGIN, 47, 30, INSERT, "{Home}{End}\r",
         d79 + "abcdefghi", 89, KEY_ENTER, INSERT},
        {"other keys ignored", "ABC", FILE_FIELD_ORIGIN, 2, 30, INSERT, "{F1}\x01\r", "ABC", 2, KEY_ENTER, INSERT},
    };
    for (const auto& c : cases) {
        // A new console for each case, so no text, key or counter carries over from the one
        // before.
        EditRun run;
        RunEdit(run, c.text, c.origin, c.position, c.maxLength, c.insert, c.keys);
        EXPECT_EQ(run.text, c.expectedText) << c.label;
        EXPECT_EQ(run.position, c.expectedPosition) << c.label;
        EXPECT_EQ(run.key, c.expectedKey) << c.label;
        EXPECT_EQ(run.insertMode, c.expectedInsert) << c.label;
        // Needs the case's origin to find the field in the row; the checks above compare only what
        // was handed back.
        ExpectScreenFollows(run, c.origin, c.label);
    }
}

TEST(LineEditor, EveryExitKeyReturnsAfterTheEdit) {
    const struct {
        const char* keys;
        KeyCode key;
    } exits[] = {
        {"\r", KEY_ENTER},
        {"\x1b", KEY_ESCAPE},
        {"\x19", KEY_CTRL_Y},
        {"{Up}", KEY_UP},
        {"{Down}", KEY_DOWN},
        {"{PgUp}", KEY_PGUP},
        {"{PgDn}", KEY_PGDN},
        {"{CtrlPgUp}", KEY_CTRL_PGUP},
        {"{CtrlPgDn}", KEY_CTRL_PGDN},
        {"{CtrlHome}", KEY_CTRL_HOME},
        {"{CtrlEnd}", KEY_CTRL_END},
    };
    for (const auto& e : exits) {
        EditRun run;
        // "R1 1 0" has six characters, so position 7 is after its end; X and k make it eight and
        // the position 9. Typing before the exit key shows that the key neither drops the edit nor
        // moves the position, which matters for keys such as Ctrl-Home.
        RunEdit(run, "R1 1 0", LINE_ORIGIN, 7, 79, INSERT, std::string("Xk") + e.keys);
        EXPECT_EQ(run.text, "R1 1 0Xk") << e.keys;
        EXPECT_EQ(run.position, 9) << e.keys;
        EXPECT_EQ(run.key, e.key) << e.keys;
        // Also confirms that the exit key was taken from the queue and nothing was read after it.
        ExpectScreenFollows(run, LINE_ORIGIN, e.keys);
    }
}

}  // namespace
