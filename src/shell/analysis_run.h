// What "A)nalyse" does once the circuit has passed its check: refuse a
// circuit with fewer than two usable nodes, let the user review the analysis
// parameters on their screen, prepare the plot or the listing, sweep the
// frequencies, watch for Escape, and finish the output.
#pragma once

#include <string>
#include <string_view>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/console/screen.h"
#include "platform/graphics/graphics.h"
#include "platform/host/output_stream.h"
#include "shell/plot_measure.h"
#include "ui/console_helpers.h"

// The refusal of a circuit with fewer than two usable nodes, on the screen
// and in the batch commands.
constexpr std::string_view NO_CIRCUIT_MESSAGE = "You haven't entered a circuit yet, try again!";

// The check before every analysis: the model is cleared and built from the
// text; after a check without fault the nodes get their defaults.  On a
// fault the text's cursor stands on it and the result says what it is.
CheckResult CheckCircuit(CircuitText& text, NetworkModel& model, AnalysisParameters& parameters);

// `text` is the circuit the model was built from: once the parameter screen
// has settled the input node, a circuit with a part that nothing joins to
// ground or to the input node is refused ("Node N Not Connected to Ground").
// With `memory`, a plot draws the kept reference beneath its traces and
// keeps its own points there for measuring (shell/plot_measure.h).
// lastKey is the outcome: 27 sends the user straight back to the menu; any
// other key means a plot or a screen listing is on display.
void RunAnalysis(Console& console, OutputStream& stream, const std::string& fileName, const CircuitText& text,
                 const NetworkModel& model, AnalysisParameters& parameters, KeyCode& lastKey, Graphics& graphics,
                 PlotMemory* memory = nullptr);
