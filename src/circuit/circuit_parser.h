// The circuit check: takes the circuit text line by line, stamps each
// component into the network model and checks the node numbering of the
// whole circuit.  It stops at the first fault and returns its message and
// the position of the faulty field.  The caller settles the default input
// and output node (ApplyNodeDefaults) after a check that found no fault, so
// that the circuit layer knows nothing of the analysis settings.
//
// The check itself shows nothing: the caller composes "File Read Failed: "
// + message + ". Please Edit or Re-Load" for the screen, or a
// FILE:LINE:COLUMN line for the batch commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "circuit/circuit_text.h"
#include "circuit/fixed_text.h"
#include "circuit/network_model.h"
#include "circuit/part_table.h"

// A message of the check fills one row, as a line of the circuit does.
using MessageText = FixedText<MAX_LINE_LENGTH>;

enum class CheckStatus : uint8_t { Passed, Failed };

// What the check found: on a fault its message, the line being read when it
// arose (for a missing node, the last line) and the column just after the
// faulty field (or, for a missing field, just after the separators skipped
// looking for it).
struct CheckResult {
    CheckStatus status = CheckStatus::Passed;
    MessageText message{};
    int16_t line = 0;
    int16_t position = 0;
};

inline bool CheckFailed(const CheckResult& result) { return result.status == CheckStatus::Failed; }

// Reads text.lines and text.lineCount into a model the caller has just
// emptied.  On success sets highestNode and groundIsZero.  On a fault the
// remembered cursor (text.cursorLine, text.cursorColumn) is put where the
// result says, so that the editor opens on the faulty field.
//
// A 17th transmission line or stub does not fit the model's table: the
// check refuses it with "Too Many Lines or Stubs", the cursor just after the
// type field of its first line.
CheckResult ParseCircuit(CircuitText& text, NetworkModel& model);

// The same check, which also lists the components it stamped in parts (all
// of them when it passes; those before the fault when it fails).
CheckResult ParseCircuit(CircuitText& text, NetworkModel& model, PartTable& parts);

// A component value written as a resistor code (4k7) reads as the format
// says, up to its suffix letter (4k); the check takes it without a word.
// The first such value on a component line from line `fromLine` on: the
// line, the column its field begins in and the field; line 0 when none.
struct CodedValue {
    int16_t line = 0;
    int16_t column = 0;
    std::string_view field;
};
CodedValue FindCodedValue(const CircuitText& text, int16_t fromLine);
