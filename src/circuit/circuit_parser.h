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
