// The deck reader's unit tests read decks in memory: a reading with its
// large records, and what came of it as text (the circuit's component
// lines, the fault and the warnings as LINE:COLUMN: text).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spice/spice_deck.h"

struct Reading {
    std::unique_ptr<SpiceWork> work = std::make_unique<SpiceWork>();
    std::unique_ptr<SpiceCircuit> circuit = std::make_unique<SpiceCircuit>();
    SpiceReport report;
};

inline void Read(Reading& reading, const std::string& deck, const std::string& output = "") {
    ReadSpiceDeck(deck, "DECK.cir", output, *reading.work, *reading.circuit, reading.report);
}

// The component lines (the comment lines at the top left out).
inline std::vector<std::string> Components(const Reading& reading) {
    std::vector<std::string> lines;
    for (int16_t k = static_cast<int16_t>(reading.circuit->headerLines + 1); k <= reading.circuit->text.lineCount;
         ++k) {
        lines.emplace_back(TextView(reading.circuit->text.lines[static_cast<std::size_t>(k)]));
    }
    return lines;
}

// The comment lines at the top.
inline std::vector<std::string> Header(const Reading& reading) {
    std::vector<std::string> lines;
    for (int16_t k = 1; k <= reading.circuit->headerLines; ++k) {
        lines.emplace_back(TextView(reading.circuit->text.lines[static_cast<std::size_t>(k)]));
    }
    return lines;
}

inline std::string MessageOf(const SpiceMessage& message) {
    return std::to_string(message.line) + ":" + std::to_string(message.column) + ": " +
           std::string(TextView(message.text));
}

inline std::string ErrorOf(const Reading& reading) {
    return reading.report.failed ? MessageOf(reading.report.error) : "(no error)";
}

inline std::vector<std::string> WarningsOf(const Reading& reading) {
    std::vector<std::string> warnings;
    for (int16_t k = 0; k < reading.report.warningCount; ++k) {
        warnings.push_back(MessageOf(reading.report.warnings[static_cast<std::size_t>(k)]));
    }
    return warnings;
}
