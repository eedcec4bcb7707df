// The settings a circuit file may carry in a comment, in the form
// --from-spice writes them:
//
//   ' sweep: --start 1e+06 --stop 1e+09 --points 201 --linear --out 4
//
// continued on the comment lines right after it that hold options alone
// ("'        --out 5").  On load they are the analysis's starting values,
// in the interactive program and the batch commands alike; what the
// command line gives wins over them.  Being a comment, the line leaves the
// circuit as it is for any reader, and qz never writes it on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/circuit_text.h"
#include "params/analysis_parameters.h"
#include "shell/batch_request.h"

// What a settings comment's line (0: the command line) could not give:
// "--points 5000 is not taken: --points must be 3 to 541".
struct SettingsWarning {
    int16_t line = 0;
    std::string text;
};

// What the first settings comment of text sets, into fromFile, but for the
// settings that `given` (the command line) names already.  Each setting
// that is not taken, and a second settings comment, gives a warning.  The
// comment's first line, or 0 when there is none.
int16_t ReadSettingsComment(const CircuitText& text, const BatchOptions& given, BatchOptions& fromFile,
                            std::vector<SettingsWarning>& warnings);

// The sweep settings of options (start, stop, points, linear) into the
// parameters; the rest stays.
void ApplySweepSettings(const BatchOptions& options, AnalysisParameters& parameters);

// The node settings of options (0: none) into the parameters of a checked
// circuit with n usable nodes; a node beyond them gives a warning at line
// instead and is left out.
void ApplyNodeSettings(const BatchOptions& options, int16_t n, int16_t line, AnalysisParameters& parameters,
                       std::vector<SettingsWarning>& warnings);
