// The stepped runs of --step: the circuit swept once for each value (for
// each pair of values with two --step options, the second nested in the
// first).  Each run is the circuit as read with the --set values and its
// own put into its text, checked and swept exactly as a run with --set
// would be, so its rows are that run's rows; every run is checked before
// any is swept.  The runs share the machine's processors, one run to a
// thread at a time, and the output is the same bytes whatever the number of
// threads.
//
//   --csv   one row for each run and frequency, the stepped values first:
//           R1,frequency_hz,amplitude,...
//   --band  one row a run: R1,peak_hz,peak_level_db,lower_hz,upper_hz,bandwidth_hz
//   --list  one listing a run, its header naming the values
//   --plot  every run's level over one frame in the colours of a family,
//           with a legend of the values
#pragma once

#include <string>
#include <vector>

#include "analysis/measure.h"
#include "circuit/circuit_text.h"
#include "params/analysis_parameters.h"
#include "platform/host/host_threads.h"
#include "shell/batch_request.h"
#include "shell/batch_sweep.h"
#include "shell/environment.h"
#include "spice/spice_deck.h"

// The number of runs the options ask for: 1 without --step.
int SteppedRunCount(const BatchOptions& options);

// What run `run` (from 0) puts into the circuit: the --set choices, then
// the run's stepped values.
std::vector<ValueChoice> SteppedRunChoices(const BatchOptions& options, int run);

// The circuit the runs start from, and what the first run settled.
struct SteppedCircuit {
    const CircuitText* loaded = nullptr;  // as read
    const AnalysisParameters* parameters =
        nullptr;  // nodes and sweep, as the first run's check and the options left them
    int16_t usableNodes = 0;
    std::string name;
    const SpiceCircuit* deck = nullptr;  // the circuit's deck with --spice: its names and places
};

// The --ref circuit, swept (or measured at --at's frequencies) already.
struct SteppedReference {
    const BatchSweepResult* sweep = nullptr;
    const std::vector<MeasuredPoint>* measured = nullptr;
    const SweepPoints* points = nullptr;  // its sweep kept, for the plot
};

// Checks every run, sweeps them and writes the output; the exit code.  A
// run the check refuses is told with the check's message and the value,
// and nothing is swept; a run of which no point can be computed fails the
// command as it would fail alone, and nothing is written.  The runs go on
// as many threads as the environment's QZ_THREADS says, or else as many as
// they keep busy.
int RunSteppedCommand(const BatchOptions& options, const SteppedCircuit& circuit, const SteppedReference& reference,
                      const ProgramEnvironment& environment, HostThreadStacks& stacks);
