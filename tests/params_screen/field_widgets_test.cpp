// The field widgets' shared key protocol, as tables of key scripts: the value
// and key each field hands back and what its cells show afterwards.  Every
// field stands between two marks, which it must never touch, and every script
// is read to its end and no further.
#include <gtest/gtest.h>

#include <string>

#include "params/engineering_format.h"
#include "params_screen/field_widgets.h"
#include "platform/console/key_script.h"

namespace {

// Plays a complete key script into an in-memory console, calls one field widget, and compares the
// value, the key and the cells it leaves with a table row. PrepareField comes first, since it sets
// up the console, the old text, the cursor and the queued keys; the widget then reads those keys,
// and FieldCells inspects the row and the key counters afterwards. A key that cannot begin an
// entry is either skipped or handed back to the caller, while KEY_NONE reports a finished entry
// and KEY_ESCAPE an abandoned one.
constexpr int16_t FIELD_COLUMN = 40;
constexpr int16_t FIELD_ROW = 9;

// A field as the screen leaves it before the call: the old text in the
// field's cells, the cursor on its first cell.  The marks stand in the
// cells just outside it.
void PrepareField(Console& console, std::string_view shown, int16_t width, std::string_view keys) {
    ConsoleInitMemory(console);
    ConsoleGotoXY(console, FIELD_COLUMN - 1, FIELD_ROW);
    ConsoleWrite(console, "[");
    std::string cells(shown);
    // Pads or cuts the old text to the width, so that the closing mark lands directly behind the
    // field: "old" becomes "old " at width 4 and "o" at width 1.
    cells.resize(static_cast<std::size_t>(width), ' ');
    ConsoleWrite(console, cells + "]");
    // Writing the closing mark left the cursor beyond the field. The widgets are given no position
    // and work from where the cursor stands, so it has to go back to the first cell.
    ConsoleGotoXY(console, FIELD_COLUMN, FIELD_ROW);
    FeedKeys(console, keys);
}

// The field's cells, checked to lie between untouched marks, and that the
// script was read exactly.
std::string FieldCells(const Console& console, int16_t width, const std::string& label) {
    const std::string row = ConsoleRowText(console, FIELD_ROW);
    // Columns count from 1 but the row text from 0: column 40 is index 39, so the opening mark is
    // at index 38 and, for a width of 4, the closing mark at index 43.
    EXPECT_EQ(row[FIELD_COLUMN - 2], '[') << label << ": the cell before the field";
    EXPECT_EQ(row[static_cast<std::size_t>(FIELD_COLUMN - 1 + width)], ']') << label << ": the cell after the field";
    // The two counters catch opposite errors: a field that returns too early leaves keys in the
    // queue, and one that goes on waiting after its last key reads from an empty queue.
    EXPECT_EQ(console.keyCount, 0) << label << ": keys left unread";
    EXPECT_EQ(console.exhaustedReads, 0) << label << ": read past the script";
    return row.substr(FIELD_COLUMN - 1, static_cast<std::size_t>(width));
}

// The first accepted character starts an entry and clears the old text from the cells. From then
// on Return hands back what was collected, even if Backspace has emptied it, whereas Return as the
// very first key comes back as KEY_ENTER with the text unchanged. Escape during an entry blanks
// the cells but leaves the caller's text, so redrawing the old value is left to the caller.
TEST(EnterText, CollectsWithinTheWidth) {
    const struct {
        const char* label;
        int16_t width;
        const char* keys;
        const char* text;  // the caller's text afterwards; it starts as "old"
        KeyCode key;
        const char* cells;
    } cases[] = {
        {"Return hands the typed text back", 4, "12\r", "12", KEY_NONE, "12  "},
        {"characters beyond the width are ignored", 3, "abcd\r", "abc", KEY_NONE, "abc"},
        {"Backspace removes the last character", 4, "ab\bc\r", "ac", KEY_NONE, "ac  "},
        {"Backspace on nothing collected does nothing", 4, "a\b\b\bz\r", "z", KEY_NONE, "z   "},
        {"an emptied entry is handed back empty", 4, "a\b\r", "", KEY_NONE, "    "},
        {"other keys while typing are ignored", 4,
         "a\t{Left}{F1}\x01"
         "b\r",
         "ab", KEY_NONE, "ab  "},
        {"Escape blanks the field and keeps the text", 4, "ab\x1b", "old", KEY_ESCAPE, "    "},
        {"a width below 1 counts as 1", 0, "ab\r", "a", KEY_NONE, "a"},
        {"Return first is handed back untouched", 4, "\r", "old", KEY_ENTER, "old "},
        {"Backspace first", 4, "\b", "old", KEY_BACKSPACE, "old "},
        {"an arrow first", 4, "{Up}", "old", KEY_UP, "old "},
        {"a control character first is skipped", 4, "\x01{Down}", "old", KEY_DOWN, "old "},
    };
    for (const auto& c : cases) {
        Console console;
        // EnterText gets the width as the row gives it, 0 included, but draws at least one cell;
        // the marks and the reading back must use that corrected width.
        const int16_t cellsWidth = c.width < 1 ? int16_t{1} : c.width;
        PrepareField(console, "old", cellsWidth, c.keys);
        FieldText text;
        AssignText(text, "old");
        // Preset to something other than KEY_NONE, so that a row expecting KEY_NONE passes only if
        // the widget stores it.
        KeyCode key = 99;
        EnterText(console, text, c.width, key);
        EXPECT_EQ(TextView(text), c.text) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(FieldCells(console, cellsWidth, c.label), c.cells) << c.label;
    }
}

// The minus sign counts as a character: -200 needs four cells though 200 needs three. The width
// also caps what can be typed.
TEST(IntegerField, WidthIsTheLongerLimitText) {
    EXPECT_EQ(IntegerFieldWidth(1, 5), 1);
    EXPECT_EQ(IntegerFieldWidth(1, 12), 2);
    EXPECT_EQ(IntegerFieldWidth(-200, 200), 4);
    EXPECT_EQ(IntegerFieldWidth(3, 541), 3);
}

// Return stores the number only if the whole entry is an integer within the limits, both included;
// otherwise the value stays and the field waits for a new entry. An arrow leaves the field only
// before anything was typed. After a refusal it is swallowed, as are Return, Home and Backspace:
// in "2\r{Up}\r{Home}\b400\r" the 2 is below 3, the next four keys do nothing, and 400 is stored.
// An accepted entry stays as typed, so " +7" is not rewritten as 7.
TEST(IntegerField, KeyProtocol) {
    const struct {
        const char* label;
        int16_t lower, upper, old;
        const char* keys;
        int16_t value;
        KeyCode key;
        const char* cells;
    } cases[] = {
        {"limits 1 to 5 take one character", 1, 5, 3, "12\r", 1, KEY_NONE, "1"},
        {"-200 accepted", -200, 200, 100, "-200\r", -200, KEY_NONE, "-200"},
        {"200 accepted", -200, 200, 100, "200\r", 200, KEY_NONE, "200 "},
        {"a plus sign and leading blanks", -200, 200, 100, " +7\r", 7, KEY_NONE, " +7 "},
        {"-201 refused", -200, 200, 100, "-201\r\x1b", 100, KEY_ESCAPE, "100 "},
        {"2.5 refused", -200, 200, 100, "2.5\r\x1b", 100, KEY_ESCAPE, "100 "},
        {"1e2 refused", -200, 200, 100, "1e2\r\x1b", 100, KEY_ESCAPE, "100 "},
        {"an empty entry refused", -200, 200, 100, "5\b\r\x1b", 100, KEY_ESCAPE, "100 "},
        {"a sign alone refused", -200, 200, 100, "-\r\x1b", 100, KEY_ESCAPE, "100 "},
        {"0 refused below the lower limit", 1, 12, 4, "0\r\x1b", 4, KEY_ESCAPE, "4 "},
        // The refusal took the cursor back to the first cell: 5 is written
        // there, not after the refused text.
        {"a refusal starts the entry again", 3, 541, 91, "999\r5\r", 5, KEY_NONE, "5  "},
        {"Return first: value and field untouched", 3, 541, 91, "\r", 91, KEY_ENTER, "91 "},
        {"an arrow first", 3, 541, 91, "{Down}", 91, KEY_DOWN, "91 "},
        {"Home first", 3, 541, 91, "{Home}", 91, KEY_HOME, "91 "},
        {"Backspace first", 3, 541, 91, "\b", 91, KEY_BACKSPACE, "91 "},
        {"7, Backspace, 8 stores 8", 3, 541, 91, "7\b8\r", 8, KEY_NONE, "8  "},
        {"Escape while typing shows the old value", 3, 541, 91, "12\x1b", 91, KEY_ESCAPE, "91 "},
        {"after a refusal an arrow is swallowed; Escape restores", -200, 200, 100, "-201\r{Up}\x1b", 100, KEY_ESCAPE,
         "100 "},
        {"after a refusal an arrow is swallowed; entry goes on", -200, 200, 100, "-201\r{Up}\r-50\r", -50, KEY_NONE,
         "-50 "},
        {"a refusal's mark lasts over several swallowed keys", 3, 541, 91, "2\r{Up}\r{Home}\b400\r", 400, KEY_NONE,
         "400"},
    };
    for (const auto& c : cases) {
        Console console;
        // IntegerField receives only the limits, so the marks must stand at the width these limits
        // give. With -200 to 200 the entry -201 fits in full and is refused for its value, not cut
        // short.
        const int16_t width = IntegerFieldWidth(c.lower, c.upper);
        PrepareField(console, std::to_string(c.old), width, c.keys);
        int16_t value = c.old;
        KeyCode key = 99;
        IntegerField(console, value, c.lower, c.upper, key);
        EXPECT_EQ(value, c.value) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(FieldCells(console, width, c.label), c.cells) << c.label;
    }
}

// Follows the integer field's protocol, but an accepted entry is rewritten in engineering form.
// The stored value keeps the digits that the display rounds off: of "123456789" the first seven
// characters are taken, giving 1234567 in the value and 1.235M in the cells.
TEST(EngineeringField, KeyProtocol) {
    constexpr double DELAY_LOW = 1E-12, DELAY_HIGH = 200;
    // These limits lie just outside 1E-3 and 1E12, so 1m and 1T still pass if applying the suffix
    // rounds them slightly, while 1.1T is clearly beyond.
    constexpr double FREQUENCY_LOW = 0.00099999, FREQUENCY_HIGH = 1.00001E12;
    const struct {
        const char* label;
        double lower, upper, old;
        const char* keys;
        double value;
        KeyCode key;
        const char* cells;
    } cases[] = {
        {"1p accepted at the lower limit", DELAY_LOW, DELAY_HIGH, 1E-6, "1p\r", 1E-12, KEY_NONE, " 1.000p"},
        {"200 accepted at the upper limit", DELAY_LOW, DELAY_HIGH, 1E-6, "200\r", 200, KEY_NONE, " 200.0 "},
        {"201 refused", DELAY_LOW, DELAY_HIGH, 1E-6, "201\r\x1b", 1E-6, KEY_ESCAPE, " 1.000u"},
        {"0 refused", DELAY_LOW, DELAY_HIGH, 1E-6, "0\r\x1b", 1E-6, KEY_ESCAPE, " 1.000u"},
        {"1f refused", DELAY_LOW, DELAY_HIGH, 1E-6, "1f\r\x1b", 1E-6, KEY_ESCAPE, " 1.000u"},
        {"a bad suffix refused", DELAY_LOW, DELAY_HIGH, 1E-6, "1x\r\x1b", 1E-6, KEY_ESCAPE, " 1.000u"},
        {"an empty entry refused", DELAY_LOW, DELAY_HIGH, 1E-6, "1\b\r\x1b", 1E-6, KEY_ESCAPE, " 1.000u"},
        {"a refusal starts the entry again", DELAY_LOW, DELAY_HIGH, 1E-6, "201\r2m\r", 2E-3, KEY_NONE, " 2.000m"},
        {"1000 is shown normalised", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "1000\r", 1000, KEY_NONE, " 1.000k"},
        {"1 mHz accepted", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "1m\r", 1E-3, KEY_NONE, " 1.000m"},
        {"1 THz accepted", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "1T\r", 1E12, KEY_NONE, " 1.000T"},
        {"1.1 THz refused", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "1.1T\r\x1b", 1, KEY_ESCAPE, " 1.000 "},
        {"seven characters taken, no more", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "123456789\r", 1234567, KEY_NONE,
         " 1.235M"},
        {"Return first: value and field untouched", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "\r", 1, KEY_ENTER, " 1.000 "},
        {"an arrow first", FREQUENCY_LOW, FREQUENCY_HIGH, 1, "{Up}", 1, KEY_UP, " 1.000 "},
        {"Escape while typing shows the old value", FREQUENCY_LOW, FREQUENCY_HIGH, 1E9, "47\x1b", 1E9, KEY_ESCAPE,
         " 1.000G"},
        {"after a refusal an arrow is swallowed", DELAY_LOW, DELAY_HIGH, 1E-6, "0\r{End}\x1b", 1E-6, KEY_ESCAPE,
         " 1.000u"},
    };
    for (const auto& c : cases) {
        Console console;
        // Seven cells hold a sign or blank, five characters of number and a suffix or blank, as in
        // " 1.000u" and " 200.0 ".
        PrepareField(console, TextView(FormatEngineering(c.old)), 7, c.keys);
        double value = c.old;
        KeyCode key = 99;
        EngineeringField(console, value, c.lower, c.upper, key);
        // Compared within a few units in the last place, because a number scaled by its suffix,
        // such as 2m, need not match the literal 2E-3 bit for bit.
        EXPECT_DOUBLE_EQ(value, c.value) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(FieldCells(console, 7, c.label), c.cells) << c.label;
    }
}

// Space changes only the text shown; the value is stored at Return, and Escape shows the stored
// one again. A character that does nothing still begins the entry, so "q\r" ends with KEY_NONE
// where a lone Return gives KEY_ENTER. In "x \ty\r" the single space is the one key that flips,
// turning false into true.
TEST(ToggleField, SpaceFlipsReturnStores) {
    const struct {
        const char* label;
        bool old;
        const char* keys;
        bool value;
        KeyCode key;
        const char* cells;
        int16_t cursorColumn;
    } cases[] = {
        {"one space flips", true, " \r", false, KEY_NONE, "List", FIELD_COLUMN},
        {"two spaces flip back", true, "  \r", true, KEY_NONE, "Plot", FIELD_COLUMN},
        {"space, Escape leaves it and shows it again", true, " \x1b", true, KEY_ESCAPE, "Plot", FIELD_COLUMN},
        {"other characters are ignored", false, "x \ty\r", true, KEY_NONE, "Plot", FIELD_COLUMN},
        {"a character, Return stores the unchanged value", true, "q\r", true, KEY_NONE, "Plot", FIELD_COLUMN},
        {"Return first is handed back", true, "\r", true, KEY_ENTER, "Plot", FIELD_COLUMN},
        {"an arrow first is handed back", false, "{Down}", false, KEY_DOWN, "List", FIELD_COLUMN},
    };
    for (const auto& c : cases) {
        Console console;
        // Both texts are four characters long, so the width is the same whichever one is shown.
        PrepareField(console, c.old ? "Plot" : "List", 4, c.keys);
        bool value = c.old;
        KeyCode key = 99;
        ToggleField(console, value, "Plot", "List", key);
        EXPECT_EQ(value, c.value) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(FieldCells(console, 4, c.label), c.cells) << c.label;
        // The cursor has to be back here after each redraw, as the next text is written over the
        // same cells.
        EXPECT_EQ(ConsoleWhereX(console), c.cursorColumn) << c.label << ": the cursor on the field's first cell";
    }
}

// Choices are numbered from 1, and the one after 3 is 1: three spaces from choice 2 pass through 3
// and 1 and end at 2. As with the toggle, the choice is stored only at Return, so two spaces and
// Escape from choice 1 show File and then Screen again.
TEST(CycleField, SpaceAdvancesFromThreeBackToOne) {
    const struct {
        const char* label;
        uint8_t old;
        const char* keys;
        uint8_t choice;
        KeyCode key;
        const char* cells;
    } cases[] = {
        {"choice 3, one space shows choice 1", 3, " \r", 1, KEY_NONE, "Screen "},
        {"choice 1, one space", 1, " \r", 2, KEY_NONE, "Printer"},
        {"choice 1, two spaces", 1, "  \r", 3, KEY_NONE, "File   "},
        {"three spaces come round again", 2, "   \r", 2, KEY_NONE, "Printer"},
        {"Escape shows the stored choice again", 1, "  \x1b", 1, KEY_ESCAPE, "Screen "},
        {"an arrow first is handed back", 2, "{Up}", 2, KEY_UP, "Printer"},
    };
    // Padded to the seven cells of "Printer", the longest text. The widget is given the bare words
    // and must blank the rest itself, or going from Printer to File would leave "ter" standing.
    const char* texts[] = {"Screen ", "Printer", "File   "};
    for (const auto& c : cases) {
        Console console;
        // Choices start at 1 and the array at 0, hence the subtraction.
        PrepareField(console, texts[c.old - 1], 7, c.keys);
        uint8_t choice = c.old;
        KeyCode key = 99;
        CycleField(console, choice, "Screen", "Printer", "File", key);
        EXPECT_EQ(choice, c.choice) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
        EXPECT_EQ(FieldCells(console, 7, c.label), c.cells) << c.label;
    }
}

}  // namespace
