#include "spice/engine_run.h"

bool CheckCircuit(const std::vector<std::string>& lines, EngineRun& run, std::string& message) {
    ClearCircuitText(run.text);
    if (lines.size() > static_cast<std::size_t>(MAX_LINES)) {
        message = "more than " + std::to_string(MAX_LINES) + " lines";
        return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        AssignText(run.text.lines[i + 1], lines[i]);
    }
    run.text.lineCount = static_cast<int16_t>(lines.size());
    ClearNetworkModel(run.model);
    InitAnalysisParameters(run.parameters);
    bool errorFlag = false;
    MessageText errorMessage;
    ParseCircuit(run.text, run.model, errorFlag, errorMessage);
    if (!errorFlag) ApplyNodeDefaults(run.parameters, run.model.highestNode, run.model.groundIsZero);
    if (errorFlag) {
        message = "the circuit check fails on line " + std::to_string(run.text.cursorLine) + ", column " +
                  std::to_string(run.text.cursorColumn) + ": " + std::string(TextView(errorMessage));
        return false;
    }
    return true;
}
