// The batch commands: load a circuit file, check it and sweep it with the
// same code as the interactive program, and write the response to standard
// output (--csv as CSV, --list in the list-file format) or draw it as the
// plot and write that as a PNG file (--plot FILE --png OUT.png).  Messages go
// to standard error; nothing waits for a key.
#pragma once

#include "shell/batch_options.h"
#include "shell/environment.h"

// A command line, read by ReadCommandLine, whose command is --csv, --list
// or --plot (anywhere among its words).  Returns the exit code: 0 success,
// 1 a circuit or file that fails (a PNG that cannot be written, an adapter
// the plot cannot use), 2 a bad option or value.
int RunSweepCommand(const CommandLine& line, const ProgramEnvironment& environment);
