// libFuzzer target for the SPICE deck reader.
//
// The input bytes are a deck.  The reader must either refuse it with a
// message at a place inside the deck (or of the deck as a whole), its
// warnings placed alike, or give a circuit that fits a circuit
// file (at most 100 lines of 79 characters), whose output node is one of its
// nodes, and that the circuit check passes (save for a 17th line or stub,
// which the check refuses); the deck writer must take that circuit back.
// Any crash, sanitizer report or broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/circuit_parser.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"
#include "spice/spice_deck.h"
#include "spice/spice_writer.h"

namespace {

// The records are large; they live for the whole run, as in the program.
SpiceWork work;
SpiceCircuit circuit;
NetworkModel model;

int32_t LineCount(std::string_view deck) {
    int32_t count = 1;
    for (const char c : deck) count += c == '\n' ? 1 : 0;
    return count;
}

// A message names a line of the deck and a column, or the deck as a whole
// (line and column 0), and says something.
bool Placed(const SpiceMessage& message, std::string_view deck) {
    const bool whole = message.line == 0 && message.column == 0;
    const bool inDeck = message.line >= 1 && message.line <= LineCount(deck) && message.column >= 1;
    return (whole || inDeck) && message.text.length > 0;
}

void CheckCircuit(const SpiceCircuit& read) {
    if (read.text.lineCount < 0 || read.text.lineCount > MAX_LINES) std::abort();
    for (int16_t k = 1; k <= read.text.lineCount; ++k) {
        if (read.text.lines[static_cast<std::size_t>(k)].length > MAX_LINE_LENGTH) std::abort();
    }
    if (read.outputNode < 1 || read.outputNode > read.nodeCount || read.nodeCount > MAX_NODES) std::abort();
    CircuitText text = read.text;
    ClearNetworkModel(model);
    const CheckResult checked = ParseCircuit(text, model);
    if (CheckFailed(checked)) {
        if (TextView(checked.message) != "Too Many Lines or Stubs") std::abort();
        return;
    }
    if (UsableNodeCount(model.highestNode, model.groundIsZero) != read.nodeCount || !model.groundIsZero) std::abort();
    std::vector<std::string> lines;
    for (int16_t k = 1; k <= read.text.lineCount; ++k) {
        lines.emplace_back(TextView(read.text.lines[static_cast<std::size_t>(k)]));
    }
    SpiceDeckRequest request;
    request.inputNode = read.inputNode;
    request.outputNode = read.outputNode;
    request.startFrequency = read.sweep.startFrequency;
    request.stopFrequency = read.sweep.stopFrequency;
    request.pointCount = read.sweep.pointCount;
    request.linearAxis = read.sweep.linearAxis;
    SpiceDeckText deck;
    std::string why;
    if (read.nodeCount >= 2 && !WriteSpiceDeck(lines, request, deck, why)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view deck(reinterpret_cast<const char*>(data), size);
    SpiceReport report;
    ReadSpiceDeck(deck, "FUZZ.cir", "", work, circuit, report);
    for (int16_t k = 0; k < report.warningCount; ++k) {
        if (!Placed(report.warnings[static_cast<std::size_t>(k)], deck)) std::abort();
    }
    if (report.failed) {
        if (!Placed(report.error, deck)) std::abort();
        return 0;
    }
    CheckCircuit(circuit);
    return 0;
}
