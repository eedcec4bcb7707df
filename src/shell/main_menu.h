// The program's body: the long-lived records, the main menu and its command
// loop, and the menu's one-letter answer protocol.
#pragma once

#include <string>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/output_stream.h"
#include "shell/batch_request.h"
#include "shell/environment.h"
#include "shell/plot_measure.h"
#include "shell/rescue.h"
#include "ui/console_helpers.h"

constexpr KeyCode FIRST_PASS_KEY = 255;  // lastKey before the first command

// A node the command line or a settings comment chose, waiting for the
// circuit's check (line: the comment's line, 0 for the command line).
struct WaitingNode {
    int16_t node = 0;
    int16_t line = 0;
};

// Everything that lives for the whole run, owned by main.
struct ShellState {
    CircuitText text;
    CircuitText filedText;  // the text as last loaded or saved: a rescue is due only when they differ
    NetworkModel model;
    AnalysisParameters parameters;
    OutputStream stream;
    std::string fileName;  // up to 79 characters; empty means none
    KeyCode lastKey = FIRST_PASS_KEY;
    Graphics graphics;  // the plot's display; the terminal shows it while it is open
    PlotMemory plot;    // the points of the plot on display and the kept reference
    bool insertMode = true;
    bool hasArgument = false;  // a circuit file was named on the command line
    std::string argument;
    BatchOptions startOptions;  // the command line's starting values (shell/start_settings.h)
    WaitingNode waitingInput;
    WaitingNode waitingOutput;
    RescueRecord rescue;  // what an ending from outside saves, and where
    ProgramEnvironment environment;
};

// Start values of every record (program start), with what the environment
// says (none: as if it said nothing).
void InitShellState(ShellState& state, const ProgramEnvironment& environment = {});

// Runs until "X"; the caller then ends the program with exit code 0.
void MainMenu(Console& console, ShellState& state);
