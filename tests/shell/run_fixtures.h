// Small circuits and a scratch directory shared by the analysis-run and
// batch tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "platform/console/key_script.h"
#include "platform/host/scratch_directory.h"
#include "shell/analysis_run.h"

// 1 kOhm over 1 kOhm: amplitude 0.5, level -6.02 dB, phase 0 and delay 0 at
// every frequency, so each listed row is known by hand.
inline const std::initializer_list<std::string_view> DIVIDER = {"R1 1 2 1k", "R2 2 0 1k"};
// 1 kOhm and 159 nF: corner at 1 / (2 pi R C), about 1001 Hz.
inline const std::initializer_list<std::string_view> RC_LOWPASS = {"' RC low-pass", "R1 1 2 1k", "C1 2 0 159n"};
constexpr double RC_R = 1E3;
constexpr double RC_C = 159E-9;
// Node 1 and ground only.
inline const std::initializer_list<std::string_view> SINGLE_NODE = {"R1 1 0 1k"};
// -500 Ohm in parallel with 1 kOhm is -1 kOhm, in series with 1 kOhm: the
// input node is shorted to ground at every frequency, so no point of a
// sweep can be computed.
inline const std::initializer_list<std::string_view> INPUT_SHORTED = {"R1 1 2 1k", "R2 2 0 -500", "R3 2 0 1k"};
// Node 2 has its own path to ground and none from node 1: the transfer is
// exactly 0 at every frequency.
inline const std::initializer_list<std::string_view> APART = {"R1 1 0 1k", "R2 2 0 1k"};

inline void FillCircuitText(CircuitText& text, std::initializer_list<std::string_view> lines) {
    ClearCircuitText(text);
    for (std::string_view line : lines) {
        ++text.lineCount;
        AssignText(text.lines[static_cast<std::size_t>(text.lineCount)], line);
    }
}

// The state "A)nalyse" has after a successful check.
struct CheckedCircuit {
    CircuitText text;
    NetworkModel model;
    AnalysisParameters parameters;
};

inline void CheckCircuit(CheckedCircuit& circuit, std::initializer_list<std::string_view> lines) {
    FillCircuitText(circuit.text, lines);
    InitAnalysisParameters(circuit.parameters);
    const CheckResult checked = CheckCircuit(circuit.text, circuit.model, circuit.parameters);
    ASSERT_FALSE(CheckFailed(checked)) << TextView(checked.message);
}

// The keys of the parameter screen that every run opens with, for a listing:
// the destination, which starts as the screen at every visit, is chosen on
// row 5 and the screen accepted with Return on its top row.
inline void FeedParameterScreen(Console& console, ListDestination destination) {
    switch (destination) {
        case ListDestination::Screen: FeedKeys(console, "\r"); break;
        case ListDestination::Printer: FeedKeys(console, "{Down}{Down}{Down}{Down} \r{Home}\r"); break;
        case ListDestination::File: FeedKeys(console, "{Down}{Down}{Down}{Down}  \r{Home}\r"); break;
    }
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The current directory for the dialogs, which list and open files there.
struct CurrentDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    explicit CurrentDirectory(const std::filesystem::path& path) { std::filesystem::current_path(path); }
    ~CurrentDirectory() { std::filesystem::current_path(saved); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
};
