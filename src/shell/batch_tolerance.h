// The batch commands with --tolerance: the nominal sweep (the engine's, as
// the command gives it without --tolerance), then the runs of the
// tolerance analysis (shell/tolerance_analysis.h).
//
//   --csv   one row a frequency: frequency_hz,level_db (the nominal's),
//           level_db_min,level_db_max,level_db_mean,level_db_sd,
//           phase_deg_min,phase_deg_max,group_delay_s_min,group_delay_s_max
//   --band  one row a run, run 0 the nominal: run,peak_hz,... as --band
//           writes them; on standard error the mean, the standard
//           deviation, the minimum and the maximum of the peak, each edge
//           and the width over the runs
//   --plot  the envelope of each trace beneath the nominal plot
//
// The statistics are those of the drawn runs 1..N; the runs left out are
// named on standard error, and counted.  With --step each stepped circuit
// has an analysis of its own, its rows after the stepped values.
#pragma once

#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/host/host_threads.h"
#include "shell/batch_request.h"
#include "shell/environment.h"

// One circuit of the command (one stepped run): checked, its nodes and
// sweep settled.
struct ToleranceTarget {
    const CircuitText& text;
    const NetworkModel& model;
    const AnalysisParameters& parameters;
    int16_t usableNodes = 0;
    std::string name;    // for the messages
    std::string prefix;  // the stepped values' columns: "2200,"
};

// The header of --csv's or --band's rows, after the stepped values' names.
std::string ToleranceHeader(BatchFormat format, std::string_view firstColumns);

// The analysis of one circuit, its rows (--csv, --band) appended to rows;
// the exit code after what it says on standard error.  The environment's
// QZ_THREADS sets the number of threads.
int AppendToleranceRows(const BatchOptions& options, const ToleranceTarget& target,
                        const ProgramEnvironment& environment, HostThreadStacks& stacks, std::string& rows);

// The command for one circuit: rows or picture written; the exit code.
// reference: --plot --ref's kept sweep, drawn beneath too.
int RunToleranceCommand(const BatchOptions& options, const ToleranceTarget& target, const SweepPoints* reference,
                        const ProgramEnvironment& environment, HostThreadStacks& stacks);
