/*
 * Loads circuit lines into the engine's text record, parses them into a network model and sets the
 * default nodes, clearing each record first so that a run can be reused.
 */
#include "spice/engine_run.h"

bool CheckCircuit(const std::vector<std::string>& lines, EngineRun& run, std::string& message) {
    ClearCircuitText(run.text);
    if (lines.size() > static_cast<std::size_t>(MAX_LINES)) {
        message = "more than " + std::to_string(MAX_LINES) + " lines";
        return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The text record counts lines from 1, so lineCount is also the last index used.
        AssignText(run.text.lines[i + 1], lines[i]);
    }
    run.text.lineCount = static_cast<int16_t>(lines.size());
    ClearNetworkModel(run.model);
    InitAnalysisParameters(run.parameters);
    const CheckResult checked = ParseCircuit(run.text, run.model);
    // The defaults depend on highestNode and groundIsZero, which ParseCircuit has to fill first.
    if (!CheckFailed(checked)) ApplyNodeDefaults(run.parameters, run.model.highestNode, run.model.groundIsZero);
    if (CheckFailed(checked)) {
        message = "the circuit check fails on line " + std::to_string(checked.line) + ", column " +
                  std::to_string(checked.position) + ": " + std::string(TextView(checked.message));
        return false;
    }
    return true;
}
