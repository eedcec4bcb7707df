// The options of the tolerance analysis: --tolerance (the batch commands'
// analysis itself) and --runs, --seed, --dist and --tolerance-all, which
// the plot's M takes too.
#pragma once

#include <string_view>

#include "analysis/tolerance.h"

struct ToleranceOptions {
    bool enabled = false;  // --tolerance
    ToleranceSettings settings;
    std::string_view firstSetting;  // the first of the others given, for a refusal without --tolerance
};

// True for the names of the five options.
bool IsToleranceOption(std::string_view option);

// One of them with its value (none for --tolerance); 0, or the exit code
// after the message on standard error.
int ReadToleranceOption(std::string_view option, std::string_view value, ToleranceOptions& tolerance);
