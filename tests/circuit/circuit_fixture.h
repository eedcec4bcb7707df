// Small helpers shared by the circuit tests: a circuit text filled from a
// list of lines, and one run of the check on a fresh model.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

inline void FillCircuitText(CircuitText& text, std::initializer_list<std::string_view> lines) {
    ClearCircuitText(text);
    for (const std::string_view line : lines) {
        text.lineCount = static_cast<int16_t>(text.lineCount + 1);
        AssignText(text.lines[text.lineCount], line);
    }
}

// The records are large (three 33 x 33 tables), so a check run keeps them on
// the heap rather than on the test's stack.
struct CheckRun {
    std::unique_ptr<CircuitText> text = std::make_unique<CircuitText>();
    std::unique_ptr<NetworkModel> model = std::make_unique<NetworkModel>();
    AnalysisParameters parameters{};
    CheckResult result{};

    bool Failed() const { return CheckFailed(result); }
    std::string Message() const { return std::string(TextView(result.message)); }
};

inline void RunCheck(CheckRun& run) {
    ClearNetworkModel(*run.model);
    run.result = ParseCircuit(*run.text, *run.model);
    if (!run.Failed()) ApplyNodeDefaults(run.parameters, (*run.model).highestNode, (*run.model).groundIsZero);
}

inline void RunCheck(CheckRun& run, std::initializer_list<std::string_view> lines) {
    InitAnalysisParameters(run.parameters);
    FillCircuitText(*run.text, lines);
    RunCheck(run);
}

// Renders a list of lines for failure messages.
inline std::string JoinLines(std::initializer_list<std::string_view> lines) {
    std::string joined;
    for (const std::string_view line : lines) {
        joined += joined.empty() ? "" : " | ";
        joined += line;
    }
    return joined;
}
