// The interactive program's starting values on the in-memory console: the
// command line's sweep and plot options and a circuit file's settings
// comment stand on the parameter screen (the command line winning), --set
// changes the file named at start as an edit would, and what cannot be
// taken is said on row 25.
#include "shell/start_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/key_script.h"
#include "platform/host/scratch_directory.h"
#include "shell/batch_options.h"
#include "shell/batch_request.h"
#include "shell/main_menu.h"

namespace {

struct EnteredDirectory : ScratchDirectory {
    EnteredDirectory() { Enter(); }
};

// The value column of the parameter screen's rows (screen row, 7 columns).
std::string ValueAt(const RecordedWait& wait, int16_t row) { return RecordedRowText(wait, row).substr(39, 7); }

class StartSettings : public ::testing::Test {
protected:
    // The program as started with `words` (the options and FILE).
    void Start(std::vector<std::string> words) {
        words.insert(words.begin(), "qz");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        CommandLine line;
        ASSERT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line), 0);
        BatchOptions options;
        ASSERT_EQ(ReadStartOptions(line, options), 0);
        ConsoleInitMemory(console);
        InitShellState(*state);
        TakeStartOptions(*state, options);
        state->hasArgument = !line.operands.empty();
        if (state->hasArgument) state->argument = line.operands.front();
    }
    // A and Enter to the parameter screen, Escape there back to the menu,
    // then X: the screen as it waited first.
    RecordedWait ParameterScreen(std::string_view keysBefore = "") {
        ConsoleFeedText(console, std::string(keysBefore) + "A\r\x1bX\r");
        MainMenu(console, *state);
        // The screen is visited once; the waits before it show the menu and
        // the messages.
        const int32_t held = std::min<int32_t>(console.record->waitCount, RECORDED_WAIT_CAPACITY);
        for (int32_t i = 0; i < held; ++i) {
            const RecordedWait& wait = console.record->waits[static_cast<std::size_t>(i)];
            if (RecordedRowText(wait, 1).find("ANALYSE MODE") != std::string::npos) return wait;
        }
        ADD_FAILURE() << "the parameter screen never waited";
        return RecordedWait{};
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (int16_t i = 0; i < ConsoleRecordedMessageCount(console); ++i) {
            MessageKind kind = MessageKind::Note;
            const std::string_view text = ConsoleRecordedMessage(console, i, &kind);
            if (kind == MessageKind::Error) errors.emplace_back(text);
        }
        return errors;
    }
    std::string Line(int16_t k) const { return std::string(TextView(state->text.lines[static_cast<std::size_t>(k)])); }

    Console console;
    std::unique_ptr<ShellState> state = std::make_unique<ShellState>();
};

// The comment sets the sweep and the output node; the command line's
// --points and --in win; the plot's options set the level axis.
TEST_F(StartSettings, CommandLineAndCommentAreTheScreensStartingValues) {
    const EnteredDirectory directory;
    directory.Write("C.CKT",
                    "' sweep: --start 1k --stop 2M --points 201 --linear --out 2\r\n"
                    "R1 1 2 1k\r\nR2 2 3 1k\r\nC1 3 0 1n\r\n");
    Start({"--points", "31", "--in", "2", "--level-range", "60", "--max-level", "10", "--delay-range", "2m", "C.CKT"});
    const RecordedWait screen = ParameterScreen();
    EXPECT_EQ(ValueAt(screen, 5), "2      ");
    EXPECT_EQ(ValueAt(screen, 7), "2      ");
    EXPECT_EQ(ValueAt(screen, 11), "60     ");
    EXPECT_EQ(ValueAt(screen, 13), "10     ");
    EXPECT_EQ(ValueAt(screen, 15), " 2.000m");
    EXPECT_EQ(ValueAt(screen, 17), "Lin.   ");
    EXPECT_EQ(ValueAt(screen, 19), " 1.000k");
    EXPECT_EQ(ValueAt(screen, 21), " 2.000M");
    EXPECT_EQ(ValueAt(screen, 23), "31     ");
    EXPECT_TRUE(Errors().empty());
}

// --set changes the file named at start: the text holds the value, and it
// differs from the text as filed, so the rescue and a save see a change.
// A name that names nothing is said, and the text stays as loaded.
TEST_F(StartSettings, SetChangesTheCircuitNamedAtStart) {
    const EnteredDirectory directory;
    directory.Write("C.CKT", "R1 1 2 1k\r\nC1 2 0 159n\r\n");
    Start({"--set", "C1=68n", "C.CKT"});
    ConsoleFeedText(console, "X\r");
    MainMenu(console, *state);
    EXPECT_EQ(Line(2), "C1 2 0 68n");
    EXPECT_EQ(TextView(state->filedText.lines[2]), "C1 2 0 159n");

    Start({"--set", "C1=68n", "--set", "R9=1", "C.CKT"});
    ConsoleFeedText(console, "X\r");
    MainMenu(console, *state);
    EXPECT_EQ(Line(2), "C1 2 0 159n") << "all or nothing";
    EXPECT_EQ(Errors(), std::vector<std::string>{"--set R9=1: the circuit has no component R9"});
}

// What cannot be taken is said on row 25 and left out: a setting of the
// comment outside its limits, a node the circuit does not have.
TEST_F(StartSettings, SettingsThatCannotBeTakenAreSaid) {
    const EnteredDirectory directory;
    directory.Write("C.CKT", "R1 1 2 1k\r\n' sweep: --points 5000 --stop 5k\r\nC1 2 0 159n\r\n");
    Start({"--out", "7", "C.CKT"});
    const RecordedWait screen = ParameterScreen();
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"Settings, line 2: --points 5000 is not taken: --points must be 3 to 541",
                                        "--out 7 is not taken: the circuit's nodes are 1 to 2"}));
    EXPECT_EQ(ValueAt(screen, 7), "2      ");
    EXPECT_EQ(ValueAt(screen, 21), " 5.000k");
    EXPECT_EQ(ValueAt(screen, 23), "91     ");
}

// A circuit loaded with L sets the values its comment gives, but not those
// the command line gave, and not the nodes chosen for the file before.
TEST_F(StartSettings, LoadedFileSetsWhatTheCommandLineDoesNotGive) {
    const EnteredDirectory directory;
    directory.Write("A.CKT", "R1 1 2 1k\r\nR2 2 3 1k\r\nC1 3 0 1n\r\n");
    directory.Write("B.CKT", "' sweep: --start 20 --stop 20k --points 11\r\nR1 1 2 1k\r\nR2 2 3 1k\r\nC1 3 0 1n\r\n");
    Start({"--stop", "3M", "--in", "2", "A.CKT"});
    const RecordedWait screen = ParameterScreen("L\rB\r");
    EXPECT_EQ(ValueAt(screen, 5), "1      ") << "the node chosen for A is forgotten with it";
    EXPECT_EQ(ValueAt(screen, 19), " 20.00 ");
    EXPECT_EQ(ValueAt(screen, 21), " 3.000M");
    EXPECT_EQ(ValueAt(screen, 23), "11     ");
}

}  // namespace
