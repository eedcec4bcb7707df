// The comparison tests' way into the engine: circuit lines checked as the
// program checks them, into a model of their own.
#pragma once

#include <string>
#include <vector>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

// The engine records of one run; too large for the stack together.
struct EngineRun {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
};

// ParseCircuit on the lines, then the default nodes; false with the check's
// message (line, column and text) when it fails.
bool CheckCircuit(const std::vector<std::string>& lines, EngineRun& run, std::string& message);
