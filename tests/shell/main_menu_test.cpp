// The main menu on the in-memory console: the screen of a pass, the first
// pass with and without a file named on the command line, and the commands
// that run without a screen of their own (A, Z, V, X).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/key_script.h"
#include "platform/graphics/graphics.h"
#include "platform/host/scratch_directory.h"
#include "shell/main_menu.h"

namespace {

constexpr int16_t FILE_ROW = 11;
constexpr int16_t PROMPT_ROW = 13;
constexpr int16_t ANSWER_COLUMN = 35;

// 1 kOhm over 1 kOhm: two nodes above ground.
const std::initializer_list<std::string_view> DIVIDER = {"R1 1 2 1k", "R2 2 0 1k"};
// The second line lacks its value; the field would start in column 7.
const std::initializer_list<std::string_view> MISSING_VALUE = {"R1 1 2 1k", "C1 2 0"};

// A scratch directory made the current directory (where the command-line
// file is looked for) while the test runs.
struct EnteredDirectory : ScratchDirectory {
    EnteredDirectory() { Enter(); }
};

void FillCircuitText(CircuitText& text, std::initializer_list<std::string_view> lines) {
    ClearCircuitText(text);
    for (std::string_view line : lines) {
        ++text.lineCount;
        AssignText(text.lines[static_cast<std::size_t>(text.lineCount)], line);
    }
}

std::string Blank() { return std::string(80, ' '); }

// A row holding `text` from `column`, blank elsewhere.
std::string RowWith(int16_t column, std::string_view text) {
    std::string row = Blank();
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConsoleInitMemory(console);
        InitShellState(*state);
    }

    void Run(std::string_view script) {
        ConsoleFeedText(console, script);
        MainMenu(console, *state);
    }

    // Graphics mode open, as a plot leaves it.
    void OpenGraphics() {
        int16_t driver = DRIVER_DETECT, mode = 0;
        GraphicsInit(state->graphics, driver, mode, "");
        ASSERT_TRUE(GraphicsIsOpen(state->graphics));
    }

    // As a later pass sees it: the first command has replaced lastKey.
    void AfterFirstCommand() { state->lastKey = KEY_NONE; }

    void NameOnCommandLine(std::string_view name) {
        state->hasArgument = true;
        state->argument = name;
    }

    int Colour(int16_t column, int16_t row) const { return ConsoleCellAt(console, column, row).attr & 0x0F; }

    // The first error the menu showed, and row 25 at a wait while it stood
    // there: `text` from `column` in light red.
    void ExpectErrorWhileWaiting(int16_t column, std::string_view text, const char* label = "") const {
        EXPECT_EQ(FirstError(), text) << label;
        const RecordedWait* shown = nullptr;
        for (int32_t keys = 0; keys <= console.record->keysTaken && shown == nullptr; ++keys) {
            const RecordedWait* wait = ConsoleWaitBefore(console, keys);
            if (wait != nullptr && RecordedRowText(*wait, 25) == RowWith(column, text)) shown = wait;
        }
        ASSERT_NE(shown, nullptr) << label << ": no wait showed the message";
        EXPECT_EQ(shown->cells[25][column].attr & 0x0F, COLOUR_LIGHT_RED) << label;
    }

    std::string_view FirstError() const {
        for (int16_t i = 0; i < ConsoleRecordedMessageCount(console); ++i) {
            MessageKind kind = MessageKind::Note;
            const std::string_view text = ConsoleRecordedMessage(console, i, &kind);
            if (kind == MessageKind::Error) return text;
        }
        return {};
    }

    void ExpectAllKeysRead() const {
        EXPECT_EQ(console.keyCount, 0);
        EXPECT_EQ(console.exhaustedReads, 0);
    }

    Console console;
    std::unique_ptr<ShellState> state = std::make_unique<ShellState>();
};

TEST_F(MainMenuTest, MenuTextsStandAtTheirColumnsInTheirColours) {
    struct Text {
        int16_t row;
        int16_t column;
        std::string_view text;
        int colour;
    };
    const Text texts[] = {
        {1, 29, "NETWORK ANALYSIS PROGRAM", COLOUR_YELLOW},
        {3, 35, "H)elp Display", COLOUR_WHITE},
        {4, 35, "L)oad Circuit", COLOUR_WHITE},
        {5, 35, "E)dit Circuit", COLOUR_WHITE},
        {6, 35, "S)ave Circuit", COLOUR_WHITE},
        {7, 35, "A)nalyse", COLOUR_WHITE},
        {8, 35, "Z)ap Circuit", COLOUR_WHITE},
        {9, 35, "X)it Program", COLOUR_WHITE},
        {FILE_ROW, 29, "FILE: ", COLOUR_YELLOW},
        {PROMPT_ROW, 20, "Please Choose: X", COLOUR_WHITE},  // the X typed to leave
    };
    Run("X\r");
    for (int16_t row = 1; row <= 24; ++row) {
        std::string expected = Blank();
        for (const Text& t : texts) {
            if (t.row != row) continue;
            expected = RowWith(t.column, t.text);
            for (std::size_t i = 0; i < t.text.size(); ++i) {
                const int16_t column = static_cast<int16_t>(t.column + i);
                EXPECT_EQ(Colour(column, row), t.colour) << "row " << row << ", column " << column;
            }
        }
        EXPECT_EQ(ConsoleRowText(console, row), expected) << "row " << row;
    }
    EXPECT_EQ(ConsoleWhereX(console), ANSWER_COLUMN + 1);
    EXPECT_EQ(ConsoleWhereY(console), PROMPT_ROW);
    ExpectAllKeysRead();
}

// The credit line's wording is free, but it stands centred on row 25 in the
// note colour, and only on the first pass.
TEST_F(MainMenuTest, FirstPassShowsTheCreditLineCentredOnRow25) {
    Run("X\r");
    const std::string row = ConsoleRowText(console, 25);
    const std::size_t first = row.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos) << "no credit line";
    const std::size_t length = row.find_last_not_of(' ') - first + 1;
    EXPECT_EQ(first + 1, 41 - (length + 1) / 2) << row;
    EXPECT_EQ(Colour(static_cast<int16_t>(first + 1), 25), COLOUR_YELLOW);
}

TEST_F(MainMenuTest, EveryPassStartsWithTheUnderlineAndClosedGraphics) {
    AfterFirstCommand();
    console.cursorBig = true;
    OpenGraphics();
    Run("X\r");
    EXPECT_FALSE(console.cursorBig);
    EXPECT_FALSE(GraphicsIsOpen(state->graphics));
    EXPECT_EQ(ConsoleRowText(console, 25), Blank()) << "a credit line after the first pass";
}

// Row 11 and row 25 after "X" on the first pass (or a later one), with the
// name of the circuit file in its colour.
TEST_F(MainMenuTest, FileNameStandsAfterTheLabel) {
    struct NameCase {
        const char* name;
        bool firstPass;
        const char* argument;  // nullptr: none
        const char* fileName;  // before the pass
        std::string_view shown;
        int colour;
        bool credit;
        int16_t lineCount;
    };
    const NameCase cases[] = {
        {"later pass: the name in yellow", false, nullptr, "FILTER.CKT", "FILTER.CKT", COLOUR_YELLOW, false, 0},
        {"first pass without argument", true, nullptr, "", "", COLOUR_YELLOW, true, 0},
        {"argument without extension", true, "FILTER", "", "FILTER.CKT", COLOUR_WHITE, true, 2},
        {"argument with extension", true, "FILTER.CKT", "", "FILTER.CKT", COLOUR_WHITE, true, 2},
        {"missing file", true, "MISSING", "", "", COLOUR_WHITE, false, 0},
    };
    for (const NameCase& c : cases) {
        const EnteredDirectory directory;
        directory.Write("FILTER.CKT", "R1 1 2 1k\r\nC1 2 0 159n\r\n");
        ConsoleInitMemory(console);
        InitShellState(*state);
        if (!c.firstPass) AfterFirstCommand();
        if (c.argument != nullptr) NameOnCommandLine(c.argument);
        state->fileName = c.fileName;
        Run("X\r");
        const std::string expected = RowWith(29, std::string("FILE: ") + std::string(c.shown));
        EXPECT_EQ(ConsoleRowText(console, FILE_ROW), expected) << c.name;
        if (!c.shown.empty()) {
            EXPECT_EQ(Colour(ANSWER_COLUMN, FILE_ROW), c.colour) << c.name;
        }
        EXPECT_EQ(state->fileName, c.shown) << c.name;
        EXPECT_EQ(ConsoleRowText(console, 25) != Blank(), c.credit) << c.name;
        EXPECT_EQ(state->text.lineCount, c.lineCount) << c.name;
        ExpectAllKeysRead();
    }
}

TEST_F(MainMenuTest, MissingCommandLineFileShowsTheLoadErrorOnRow25InLightRed) {
    const EnteredDirectory directory;
    NameOnCommandLine("MISSING");
    Run("X\r");
    const std::string_view message = FirstError();
    EXPECT_TRUE(message.starts_with("File Load Failed: ")) << message;
    ExpectErrorWhileWaiting(static_cast<int16_t>(message.size() / 2 + 41 - message.size()), message);
    ExpectAllKeysRead();
}

TEST_F(MainMenuTest, VersionStandsOnRow25InLightRedUntilAKey) {
    AfterFirstCommand();
    Run("V\rX\r");
    ExpectErrorWhileWaiting(33, "QZR Version 2.00");
    ExpectAllKeysRead();
}

// The key that dismissed the message is the first key of the next prompt.
TEST_F(MainMenuTest, KeyThatDismissedTheVersionIsEchoedAtThePrompt) {
    AfterFirstCommand();
    Run("V\rz\bX\r");
    // V and Enter, then the version waits for z, which the prompt echoes.
    const RecordedWait* echoed = ConsoleWaitBefore(console, 3);
    ASSERT_NE(echoed, nullptr);
    EXPECT_EQ(RecordedRowText(*echoed, PROMPT_ROW), RowWith(20, "Please Choose: z"));
    EXPECT_EQ(RecordedRowText(*echoed, 25), Blank());
    EXPECT_EQ(echoed->cursorColumn, ANSWER_COLUMN + 1);
    EXPECT_EQ(echoed->cursorRow, PROMPT_ROW);
    EXPECT_EQ(ConsoleRowText(console, PROMPT_ROW), RowWith(20, "Please Choose: X"));
    EXPECT_EQ(ConsoleRowText(console, 25), Blank());
    ExpectAllKeysRead();
}

TEST_F(MainMenuTest, AnalyseShowsTheMessageOfTheFailureInLightRed) {
    struct FailureCase {
        const char* name;
        std::initializer_list<std::string_view> circuit;
        int16_t column;
        const char* message;
    };
    const FailureCase cases[] = {
        {"empty circuit", {}, 18, "You haven't entered a circuit yet, try again!"},
        {"faulty circuit", MISSING_VALUE, 13, "File Read Failed: Missing Value. Please Edit or Re-Load"},
    };
    for (const FailureCase& c : cases) {
        ConsoleInitMemory(console);
        FillCircuitText(state->text, c.circuit);
        Run("A\rX\r");
        ExpectErrorWhileWaiting(c.column, c.message, c.name);
    }
}

// After a failed "A" the menu comes back without waiting for Escape: the
// "X" that dismisses the message is the menu's next letter.
TEST_F(MainMenuTest, AnalyseOfAFaultyCircuitReturnsWithTheCursorOnTheFault) {
    FillCircuitText(state->text, MISSING_VALUE);
    Run("A\rX\r");
    EXPECT_EQ(state->text.cursorLine, 2);
    EXPECT_EQ(state->text.cursorColumn, 7);
    EXPECT_EQ(state->text.lineCount, 2);
    ExpectAllKeysRead();
}

TEST_F(MainMenuTest, AnalyseOfAnEmptyCircuitReturnsAfterTheMessage) {
    Run("A\rX\r");
    EXPECT_EQ(ConsoleRowText(console, PROMPT_ROW), RowWith(20, "Please Choose: X"));
    ExpectAllKeysRead();
}

// A listing on the screen stays until Escape: the keys typed after the
// parameter screen's Return are taken by the sweep's polling and by the
// menu's wait, never by the prompt (where "Z" and Enter would zap the
// circuit).
TEST_F(MainMenuTest, ScreenListingIsHeldUntilEscape) {
    FillCircuitText(state->text, DIVIDER);
    state->fileName = "DIVIDER.CKT";
    state->parameters.plotMode = false;
    state->parameters.pointCount = 3;
    Run("A\r\rZ\rZ\rZ\rZ\r\x1bX\r");
    EXPECT_EQ(state->text.lineCount, 2);
    EXPECT_EQ(state->fileName, "DIVIDER.CKT");
    ExpectAllKeysRead();
}

// Escape on the parameter screen's top row comes straight back to the menu,
// without the wait for Escape that a listing has; what was confirmed on the
// screen stays.
TEST_F(MainMenuTest, AnalyseLeftOnTheParameterScreenReturnsAtOnce) {
    FillCircuitText(state->text, DIVIDER);
    FeedKeys(console,
             "A\r"
             "{End}17\r{Home}\x1b"
             "X\r");
    MainMenu(console, *state);
    EXPECT_EQ(ConsoleRowText(console, PROMPT_ROW), RowWith(20, "Please Choose: X"));
    EXPECT_EQ(state->parameters.pointCount, 17);
    ExpectAllKeysRead();
}

// A plot stays until Escape; the next pass of the menu closes graphics and
// the text screen returns with the menu.
TEST_F(MainMenuTest, PlotIsHeldUntilEscapeAndClosedAtTheNextPass) {
    FillCircuitText(state->text, DIVIDER);
    state->parameters.pointCount = 3;
    const uint32_t before = GraphicsPicture(state->graphics).generation;
    // Return accepts the parameter screen; four polls of the sweep take
    // "Z\rZ\r"; the menu's wait takes the rest up to Escape.
    Run("A\r\rZ\rZ\rZ\rZ\r\x1bX\r");
    EXPECT_GT(GraphicsPicture(state->graphics).generation, before + 20) << "the plot was drawn";
    EXPECT_FALSE(GraphicsIsOpen(state->graphics));
    EXPECT_EQ(state->text.lineCount, 2);
    EXPECT_EQ(ConsoleRowText(console, 3), RowWith(35, "H)elp Display"));
    ExpectAllKeysRead();
}

TEST_F(MainMenuTest, ZapEmptiesTheTextAndTheNameButKeepsTheParameters) {
    AfterFirstCommand();
    FillCircuitText(state->text, DIVIDER);
    state->text.cursorLine = 2;
    state->text.cursorColumn = 5;
    state->fileName = "DIVIDER.CKT";
    state->parameters.inputNode = 2;
    state->parameters.outputNode = 1;
    state->parameters.pointCount = 17;
    Run("z\rX\r");
    EXPECT_EQ(state->text.lineCount, 0);
    EXPECT_EQ(state->text.cursorLine, 1);
    EXPECT_EQ(state->text.cursorColumn, 1);
    EXPECT_EQ(state->fileName, "");
    EXPECT_EQ(ConsoleRowText(console, FILE_ROW), RowWith(29, "FILE: "));
    EXPECT_EQ(state->parameters.inputNode, 2);
    EXPECT_EQ(state->parameters.outputNode, 1);
    EXPECT_EQ(state->parameters.pointCount, 17);
    ExpectAllKeysRead();
}

TEST_F(MainMenuTest, ProgramStartGivesEveryRecordItsStartValue) {
    FillCircuitText(state->text, DIVIDER);
    state->text.cursorLine = 2;
    state->model.highestNode = 5;
    state->parameters.pointCount = 17;
    state->parameters.inputNode = 2;
    state->fileName = "DIVIDER.CKT";
    state->lastKey = KEY_ESCAPE;
    OpenGraphics();
    state->insertMode = false;
    InitShellState(*state);
    EXPECT_EQ(state->text.lineCount, 0);
    EXPECT_EQ(state->text.cursorLine, 1);
    EXPECT_EQ(state->model.highestNode, 0);
    EXPECT_EQ(state->parameters.pointCount, 91);
    EXPECT_EQ(state->parameters.inputNode, 0);
    EXPECT_EQ(state->stream.target, StreamTarget::Console);
    EXPECT_EQ(state->fileName, "");
    EXPECT_EQ(state->lastKey, 255);
    EXPECT_FALSE(GraphicsIsOpen(state->graphics));
    EXPECT_TRUE(state->insertMode);
}

}  // namespace

namespace {

// A name on the command line is used whole: a name cut to 79 characters
// could name another file.  The menu shows what fits, with "~" at the cut,
// in the screen's code page.
TEST_F(MainMenuTest, CommandLineNameIsLoadedAndShownWhole) {
    const std::string long88 = std::string(84, 'n') + ".CKT";
    const struct {
        const char* label;
        std::string argument;
        std::string fileName;
        std::string shown;
        int16_t lineCount;
        std::string_view warning;
    } cases[] = {
        {"88 characters", long88, long88, std::string(45, 'n') + "~", 1, ""},
        {"UTF-8", "café", "café.CKT", "caf\x82.CKT", 1, ""},
        {"more than 100 lines", "BIG", "BIG.CKT", "BIG.CKT", 100,
         "Warning: File has more than 100 Lines; Saving it will Drop the Rest"},
    };
    for (const auto& c : cases) {
        const EnteredDirectory directory;
        directory.Write(long88, "R1 1 2 1k\n");
        directory.Write(long88.substr(0, 79), "NOT THIS ONE\n");
        directory.Write("café.CKT", "R9 1 0 1\n");
        std::string big;
        for (int i = 0; i < 150; ++i) big += "R1 1 0 1k\n";
        directory.Write("BIG.CKT", big);
        ConsoleInitMemory(console);
        InitShellState(*state);
        NameOnCommandLine(c.argument);
        Run("X\r");
        EXPECT_EQ(state->fileName, c.fileName) << c.label;
        EXPECT_EQ(state->text.lineCount, c.lineCount) << c.label;
        EXPECT_NE(TextView(state->text.lines[1]), "NOT THIS ONE") << c.label;
        EXPECT_EQ(ConsoleRowText(console, FILE_ROW), RowWith(29, "FILE: " + c.shown)) << c.label;
        EXPECT_EQ(FirstError(), c.warning) << c.label;
        if (c.warning.empty()) continue;
        // The name stands on its row while the warning about its file waits.
        const RecordedWait* warned = ConsoleWaitBefore(console, 0);
        ASSERT_NE(warned, nullptr) << c.label;
        EXPECT_EQ(RecordedRowText(*warned, 25).find(c.warning) != std::string::npos, true) << c.label;
        EXPECT_EQ(RecordedRowText(*warned, FILE_ROW), RowWith(29, "FILE: " + c.shown)) << c.label;
    }
}

// L, E and S: load with and without Escape (which decides whether the node
// choice is forgotten), type a circuit, save it and load it back.
TEST_F(MainMenuTest, LoadEditAndSaveRunTheirScreens) {
    const EnteredDirectory directory;
    directory.Write("FILTER.CKT", "R1 1 2 1k\r\nC1 2 0 159n\r\n");
    AfterFirstCommand();
    state->parameters.inputNode = 2;
    Run("L\r\x1bX\r");
    EXPECT_EQ(state->parameters.inputNode, 2) << "Escape keeps the node choice";
    EXPECT_EQ(state->text.lineCount, 0);

    Run("L\rfilter\rX\r");
    EXPECT_EQ(state->parameters.inputNode, 0) << "a load forgets it";
    EXPECT_EQ(state->fileName, "filter.CKT");
    EXPECT_EQ(state->text.lineCount, 2);

    Run("Z\rE\rR1 1 2 1k\rR2 2 0 1k\x1bS\rDIV\rX\r");
    EXPECT_EQ(state->fileName, "DIV.CKT");
    std::ifstream saved(directory.path / "DIV.CKT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "R1 1 2 1k\r\nR2 2 0 1k\r\n");

    Run("Z\rL\rDIV\rX\r");
    EXPECT_EQ(state->text.lineCount, 2);
    EXPECT_EQ(TextView(state->text.lines[2]), "R2 2 0 1k");
    EXPECT_EQ(ConsoleRowText(console, FILE_ROW), RowWith(29, "FILE: DIV.CKT"));
    ExpectAllKeysRead();
}

}  // namespace
