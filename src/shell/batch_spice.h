// The deck of --spice and --from-spice, read into a circuit for the batch
// commands (batch.cpp).  Messages about a deck name its place as
// DECK:LINE:COLUMN.
#pragma once

#include <string>
#include <string_view>

#include "circuit/circuit_text.h"
#include "spice/spice_deck.h"

// Reads the deck file at path (or standard input for "-") and the circuit in
// it; its warnings go to standard error.  EXIT_OK, or EXIT_FAILED after the
// message.  name becomes the deck's name as messages show it.
int LoadSpiceDeck(const std::string& path, std::string_view outputName, SpiceCircuit& circuit, std::string& name);

// A fault that the circuit check or the connection check found in a circuit
// read from a deck, told at the deck place its circuit line came from.
void ReportDeckFault(const std::string& name, const SpiceCircuit& circuit, int16_t line, int16_t column,
                     std::string_view message);
