// libFuzzer target for the circuit check and one frequency of the analysis.
//
// The input bytes become a circuit text the way a circuit file does: split
// at CR, LF or CR LF into at most MAX_LINES lines, each cut to
// MAX_LINE_LENGTH characters.  A text that passes the check and has at
// least two usable nodes is analysed at one frequency taken from the input.
// Any crash, sanitizer report or broken promise of the results aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/response.h"
#include "circuit/circuit_parser.h"
#include "circuit/circuit_text.h"
#include "circuit/network_model.h"
#include "params/analysis_parameters.h"

namespace {

// The records are large; they live for the whole run, as in the program.
CircuitText text;
NetworkModel model;
ResponseWork work;  // shared by every input, so that what one leaves in it meets the next
AnalysisParameters parameters;

void SplitIntoLines(const uint8_t* data, std::size_t size) {
    ClearCircuitText(text);
    std::size_t k = 0;
    while (k < size && text.lineCount < MAX_LINES) {
        std::size_t end = k;
        while (end < size && data[end] != '\r' && data[end] != '\n') {
            ++end;
        }
        text.lineCount = static_cast<int16_t>(text.lineCount + 1);
        AssignText(text.lines[text.lineCount], std::string_view(reinterpret_cast<const char*>(data) + k, end - k));
        if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') {
            ++end;
        }
        k = end + 1;
    }
}

// A frequency from 1 mHz to 1 THz chosen by the input, so that the corpus
// covers the whole range the parameter screen accepts.
double FrequencyFor(const uint8_t* data, std::size_t size) {
    unsigned sum = 0;
    for (std::size_t k = 0; k < size; ++k) {
        sum = sum * 31 + data[k];
    }
    const int decade = static_cast<int>(sum % 16) - 3;
    return std::pow(10.0, decade) * (1.0 + (sum / 16 % 10) / 10.0);
}

void CheckPoint(const ResponsePoint& point) {
    const bool phaseInRange = point.phase > -180.005 && point.phase < 180.005;
    if (!phaseInRange || !(point.amplitude >= 0) || std::isnan(point.level)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    SplitIntoLines(data, size);
    InitAnalysisParameters(parameters);
    ClearNetworkModel(model);
    const CheckResult checked = ParseCircuit(text, model);
    if (!CheckFailed(checked)) ApplyNodeDefaults(parameters, model.highestNode, model.groundIsZero);
    if (CheckFailed(checked)) {
        const bool cursorOnText = text.cursorLine >= 1 && text.cursorLine <= text.lineCount && text.cursorColumn >= 1 &&
                                  text.cursorColumn <= MAX_LINE_LENGTH + 1;
        const bool resultIsCursor = checked.line == text.cursorLine && checked.position == text.cursorColumn;
        if (!cursorOnText || !resultIsCursor || checked.message.length == 0) {
            std::abort();
        }
        return 0;
    }
    const int16_t n = UsableNodeCount(model.highestNode, model.groundIsZero);
    if (n < 2) {
        return 0;
    }
    const ResponsePoint point =
        ResponseAt(model, FrequencyFor(data, size), n, parameters.inputNode, parameters.outputNode, work);
    CheckPoint(point);
    return 0;
}
