// The interactive program's starting values: the sweep's and the plot's
// options of the command line (qz --start 10k --stop 10M --points 201 FILE),
// the settings comment of each circuit file it loads, and --set for the
// file named at start.  They stand on the parameter screen when it opens
// first after the load; what the user enters there replaces them.  The
// command line wins over a settings comment: a setting it gives is never
// taken from a file.
//
// The nodes a command line or a comment names are known to fit only once
// the circuit is checked, so they wait for the first check that passes.
#pragma once

#include "platform/console/screen.h"
#include "shell/batch_request.h"
#include "shell/main_menu.h"

// At program start, before the first pass of the menu.
void TakeStartOptions(ShellState& state, const BatchOptions& options);

// After a load that succeeded: the file's settings comment, and at start
// (the file named on the command line) the --set values into the text,
// which the text then holds as a change.  A setting or a value that is not
// taken is said on row 25.
void TakeLoadedSettings(Console& console, ShellState& state, bool atStart);

// A load of another circuit: the nodes chosen for the one before are
// forgotten, as the menu forgets the node choice.
void ForgetWaitingNodes(ShellState& state);

// After a check that passed and settled the default nodes: the nodes still
// waiting, those that lie in the circuit; the others are said on row 25.
void TakeWaitingNodes(Console& console, ShellState& state);
