// The circuit check: takes the circuit text line by line, stamps each
// component into the network model and checks the node numbering of the
// whole circuit.  It stops at the first fault with a message and the
// position of the faulty field.  The caller settles the default input and
// output node (ApplyNodeDefaults) after a check that found no fault, so that
// the circuit layer knows nothing of the analysis settings.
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

// A message of the check fills one row, as a line of the circuit does.
using MessageText = FixedText<MAX_LINE_LENGTH>;

// Reads text.lines and text.lineCount into a model the caller has just
// emptied.  On success sets highestNode and groundIsZero.  On failure sets errorFlag, errorMessage and the remembered
// cursor (text.cursorLine, text.cursorColumn) on the faulty field.
//
// A 17th transmission line or stub does not fit the model's table: the
// check refuses it with "Too Many Lines or Stubs", the cursor just after the
// type field of its first line.
void ParseCircuit(CircuitText& text, NetworkModel& model, bool& errorFlag, MessageText& errorMessage);

// The fields after the type field of one line, in grammar order; stops at
// the first error.  tolerance is 0 when absent.
void ReadComponentFields(std::string_view rest, int16_t& position, bool& errorFlag, MessageText& errorMessage,
                         int16_t& node1, int16_t& node2, double& value, double& tolerance);

void CheckNodeNumbering(const NodeFlags& nodeUsed, int16_t& highestNode, bool& groundIsZero, bool& errorFlag,
                        MessageText& errorMessage);

// One component each, read from `rest` (the line after its type field) and
// stamped into the model when it has no fault.
void ParseResistor(std::string_view rest, int16_t& position, NetworkModel& model, bool& errorFlag,
                   MessageText& errorMessage);
void ParseCapacitor(std::string_view rest, int16_t& position, NetworkModel& model, bool& errorFlag,
                    MessageText& errorMessage);
void ParseInductor(std::string_view rest, int16_t& position, NetworkModel& model, bool& errorFlag,
                   MessageText& errorMessage);

// A controlled source and the output-resistance line that must follow it at
// once; the second line is taken from `text`, which advances lineIndex and
// restarts position.
void ParseVoltageSource(const CircuitText& text, std::string_view rest, int16_t& lineIndex, int16_t& position,
                        NetworkModel& model, bool& errorFlag, MessageText& errorMessage);
void ParseCurrentSource(const CircuitText& text, std::string_view rest, int16_t& lineIndex, int16_t& position,
                        NetworkModel& model, bool& errorFlag, MessageText& errorMessage);

// A transmission line (T), open stub (O) or shorted stub (S) on two lines;
// typeField is the first line's.
void ParseLineOrStub(const CircuitText& text, std::string_view typeField, std::string_view rest, int16_t& lineIndex,
                     int16_t& position, NetworkModel& model, bool& errorFlag, MessageText& errorMessage);
