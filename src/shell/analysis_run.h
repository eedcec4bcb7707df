// What "A)nalyse" does once the circuit has passed its check: refuse a
// circuit with fewer than two usable nodes, let the user review the analysis
// parameters on their screen, prepare the plot or the listing, sweep the
// frequencies, watch for Escape, and finish the output.
#pragma once

#include <string>

#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/dos/dos.h"
#include "ui/console_helpers.h"

// lastKey is the outcome: 27 sends the user straight back to the menu; any
// other key means a plot or a screen listing is on display.
void RunAnalysis(Console& console, OutputStream& stream, const std::string& fileName, NetworkModel& model,
                 AnalysisParameters& parameters, KeyCode& lastKey, bool& graphicsOpen);
