// The parameter screen "ANALYSE MODE": before every analysis the user
// reviews and changes the analysis parameters, one value per row, with the
// cursor moving from row to row.
#pragma once

#include <cstdint>

#include "params/analysis_parameters.h"
#include "ui/console_helpers.h"

// n is the usable node count, at least 2; it bounds the node fields and is
// shown in their prompts.  Returns 13 when the user accepted (Return on the
// top row) and 27 when the user abandoned (Escape there).  Every confirmed
// entry is stored at once and stays stored whichever way the screen is left;
// the list destination starts as the screen at every visit.  The screen's
// contents are left for the caller to clear; the colours are white on black
// again.
KeyCode EditAnalysisParameters(Console& console, AnalysisParameters& parameters, int16_t n);
