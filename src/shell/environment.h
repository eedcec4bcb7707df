// The environment variables qz reads for itself (qz(1), ENVIRONMENT), all
// read here, once, when the program starts; the rest of the program is
// handed what they say.  TERM, TMUX and the locale are the terminal's
// business and read where the terminal is opened.
#pragma once

#include <string>

struct ProgramEnvironment {
    // QZ_THREADS: how many threads a batch sweep (or the runs of --step,
    // one to a thread, or those of --tolerance) runs on, a whole number
    // from 1; 0 when it is not set (or not such a number): as many as the
    // sweep keeps busy.
    int sweepThreads = 0;
    // QZ_PRINTER_WAIT_MS: how long, in milliseconds from 1, the printer's
    // spooler may take to take the listing or to finish; 0 when not set:
    // the printer's own bounds.
    int printerWaitMs = 0;
    // HOME and TMPDIR, where a rescue goes when it cannot go beside its
    // file; empty when not set.
    std::string home;
    std::string temporaryDirectory;
};

ProgramEnvironment ReadProgramEnvironment();
