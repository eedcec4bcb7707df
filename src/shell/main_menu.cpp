// The main menu: one pass draws the menu, reads one command letter and runs
// the command to completion.  The first pass, recognised by lastKey still
// holding FIRST_PASS_KEY, also loads the file named on the command line and
// shows the credit line; every command replaces lastKey, so no later pass
// repeats either.
#include "shell/main_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/text_editor.h"
#include "files/circuit_dialogs.h"
#include "files/circuit_file.h"
#include "help/help_pages.h"
#include "output/graphics_start.h"
#include "platform/host/names.h"
#include "shell/analysis_run.h"
#include "shell/batch_options.h"
#include "shell/program.h"
#include "shell/rescue.h"
#include "shell/start_settings.h"
#include "ui/menu_answer.h"

namespace {

constexpr std::string_view MENU_TITLE = "NETWORK ANALYSIS PROGRAM";
constexpr std::string_view MENU_LETTERS = "HLESAZVX";
constexpr std::string_view CREDIT_TEXT = "qz - small-signal network analysis - by the qz authors";

// Every entry is 13 characters long, trailing blanks included, so that the
// seven stand in one block from column 35 to column 47.
constexpr std::array<std::string_view, 7> MENU_ENTRIES = {
    "H)elp Display", "L)oad Circuit", "E)dit Circuit", "S)ave Circuit",
    "A)nalyse     ", "Z)ap Circuit ", "X)it Program ",
};
constexpr int16_t MENU_FIRST_ROW = 3;
constexpr int16_t MENU_RIGHT_COLUMN = 47;
constexpr int16_t FILE_ROW = 11;
constexpr int16_t PROMPT_ROW = 13;
constexpr int16_t LABEL_RIGHT_COLUMN = 34;
constexpr int16_t ANSWER_COLUMN = 35;
constexpr std::size_t FILE_NAME_ROOM = SCREEN_COLUMNS - ANSWER_COLUMN + 1;

// Written from column 1 of the row, padded in front with blanks so that the
// text ends in column `rightColumn`.
void WriteRightAligned(Console& console, int16_t row, int16_t rightColumn, std::string_view text) {
    ConsoleGotoXY(console, 1, row);
    const std::size_t width = static_cast<std::size_t>(rightColumn);
    if (text.size() < width) ConsoleWrite(console, std::string(width - text.size(), ' '));
    ConsoleWrite(console, text);
}

// The file name in the screen's characters, as much as fits from the answer
// column to the row's end, with "~" where it is cut.  The name itself is
// never cut: cut, it could name another file.
void WriteFileName(Console& console, const std::string& fileName) {
    std::string shown = HostNameToScreen(fileName);
    if (shown.size() > FILE_NAME_ROOM) {
        shown.resize(FILE_NAME_ROOM - 1);
        shown.push_back('~');
    }
    ConsoleWrite(console, shown);
}

void DrawMenu(Console& console, const ShellState& state) {
    ShowTitle(console, MENU_TITLE);
    for (std::size_t i = 0; i < MENU_ENTRIES.size(); ++i) {
        WriteRightAligned(console, static_cast<int16_t>(MENU_FIRST_ROW + i), MENU_RIGHT_COLUMN, MENU_ENTRIES[i]);
    }
    ConsoleSetForeground(console, COLOUR_YELLOW);
    WriteRightAligned(console, FILE_ROW, LABEL_RIGHT_COLUMN, "FILE: ");
    WriteFileName(console, state.fileName);
    ConsoleSetForeground(console, COLOUR_WHITE);
    WriteRightAligned(console, PROMPT_ROW, LABEL_RIGHT_COLUMN, "Please Choose: ");
}

// The file named on the command line, under its whole name; false when it
// could not be loaded.  The note reaches the terminal before the file is
// read, so that a slow load shows it.  A failed load has left the text as
// it was and emptied the name; its message is shown here, and what a load
// left out is told once.
bool LoadCommandLineFile(Console& console, ShellState& state) {
    state.fileName = state.argument;
    ShowNote(console, "Reading File - Please Wait");
    ConsolePresent(console);
    CircuitReadReport report;
    const FileResult loaded = LoadNamedCircuit(state.fileName, state.text, report);
    const bool failed = FileFailed(loaded);
    if (failed) {
        ShowError(console, loaded.text);
        state.fileName.clear();
        RescueNoteName(state);
    } else {
        RescueNoteFiled(state);
    }
    // The name stands on its row before a warning about the file shows.
    ConsoleGotoXY(console, ANSWER_COLUMN, FILE_ROW);
    ConsoleSetForeground(console, COLOUR_WHITE);
    WriteFileName(console, state.fileName);
    if (!failed) {
        ShowNote(console, "");
        ShowReadWarnings(console, report);
        TakeLoadedSettings(console, state, true);
    }
    ConsoleGotoXY(console, ANSWER_COLUMN, PROMPT_ROW);
    return !failed;
}

void RunScreenCommand(Console& console, ShellState& state, char letter) {
    switch (letter) {
        case 'L': {
            const DialogOutcome loaded = LoadCircuitDialog(console, state.fileName, state.text);
            state.lastKey = DialogKey(loaded);
            // The next analysis picks the default nodes of the loaded circuit.
            if (loaded != DialogOutcome::GaveUp) {
                ForgetNodeChoice(state.parameters);
                ForgetWaitingNodes(state);
            }
            // A failed read kept the text and emptied the name.
            if (loaded == DialogOutcome::Done) {
                RescueNoteFiled(state);
                TakeLoadedSettings(console, state, false);
            } else {
                RescueNoteName(state);
            }
            break;
        }
        case 'E': EditCircuitText(console, state.text, state.lastKey, state.insertMode); break;
        case 'S': {
            const DialogOutcome saved = SaveCircuitDialog(console, state.fileName, state.text);
            state.lastKey = DialogKey(saved);
            if (saved == DialogOutcome::Done) RescueNoteFiled(state);
            break;
        }
        default: state.lastKey = KEY_ESCAPE; break;
    }
}

// The check shows nothing itself; its message is shown here.  A run that
// leaves a plot or a screen listing on display is held until Escape.
void AnalyseCircuit(Console& console, ShellState& state) {
    ConsoleSetForeground(console, COLOUR_WHITE);
    ConsoleSetBackground(console, COLOUR_BLACK);
    const CheckResult checked = CheckCircuit(state.text, state.model, state.parameters);
    if (CheckFailed(checked)) {
        std::string message = "File Read Failed: ";
        message += TextView(checked.message);
        message += ". Please Edit or Re-Load";
        ShowError(console, message);
        return;
    }
    TakeWaitingNodes(console, state);
    RunAnalysis(console, state.stream, state.fileName, state.text, state.model, state.parameters, state.lastKey,
                state.graphics, &state.plot);
    // A finished plot is measured on until Escape; a screen listing waits
    // for it.
    if (state.lastKey != KEY_ESCAPE && state.parameters.plotMode && GraphicsIsOpen(state.graphics)) {
        PlotTuning tuning{&state.text, &state.model};
        MeasurePlot(console, state.graphics, state.model, state.parameters, state.fileName, state.plot, state.lastKey,
                    &tuning);
    }
    while (state.lastKey != KEY_ESCAPE) ReadKeyCode(console, state.lastKey);
}

void ZapCircuit(ShellState& state) {
    ClearCircuitText(state.text);
    state.fileName.clear();
    RescueNoteFiled(state);  // nothing left to rescue
}

void RunCommand(Console& console, ShellState& state, char letter) {
    switch (letter) {
        case 'H':
            ShowHelp(console);
            state.lastKey = KEY_ESCAPE;
            break;  // help ends only on Escape
        case 'A': AnalyseCircuit(console, state); break;
        case 'Z': ZapCircuit(state); break;
        case 'V': ShowError(console, VERSION_TEXT); break;
        case 'X': break;
        default: RunScreenCommand(console, state, letter); break;
    }
}

// One pass up to the chosen letter.
char ShowMenuAndChoose(Console& console, ShellState& state) {
    SetCursorShape(console, false);
    CloseGraphics(state.graphics);
    DrawMenu(console, state);
    const bool firstPass = state.lastKey == FIRST_PASS_KEY;
    const bool loaded = !firstPass || !state.hasArgument || LoadCommandLineFile(console, state);
    if (firstPass && loaded) ShowNote(console, CREDIT_TEXT);
    char letter = ' ';
    ChooseLetter(console, MENU_LETTERS, letter, state.lastKey);
    return letter;
}

// The spooler's bounds (a write that takes nothing, the wait for its exit)
// are seconds long; the tests that wait them out set QZ_PRINTER_WAIT_MS,
// which replaces both.
void ApplyPrinterWaits(OutputStream& stream, const ProgramEnvironment& environment) {
    if (environment.printerWaitMs < 1) return;
    stream.printer.writeWaitMs = environment.printerWaitMs;
    stream.printer.closeWaitMs = environment.printerWaitMs;
}

}  // namespace

void InitShellState(ShellState& state, const ProgramEnvironment& environment) {
    state.environment = environment;
    ClearNetworkModel(state.model);
    InitAnalysisParameters(state.parameters);
    ClearCircuitText(state.text);
    ClearCircuitText(state.filedText);
    StreamInit(state.stream);
    ApplyPrinterWaits(state.stream, environment);
    CloseGraphics(state.graphics);
    state.insertMode = true;
    state.fileName.clear();
    state.lastKey = FIRST_PASS_KEY;
}

void MainMenu(Console& console, ShellState& state) {
    RescueWatch(state);
    char letter = ' ';
    do {
        letter = ShowMenuAndChoose(console, state);
        RunCommand(console, state, letter);
    } while (letter != 'X');
}
