// The deck of --spice and --from-spice, read into a circuit for the batch
// commands (batch.cpp).  Messages about a deck name its place as
// DECK:LINE:COLUMN.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "circuit/circuit_text.h"
#include "shell/batch_sweep.h"
#include "spice/spice_deck.h"

// Reads the deck file at path (or standard input for "-") and the circuit in
// it; its warnings go to standard error.  EXIT_OK, or EXIT_FAILED after the
// message.  name becomes the deck's name as messages show it.
int LoadSpiceDeck(const std::string& path, std::string_view outputName, SpiceCircuit& circuit, std::string& name);

// The deck's voltages are the circuit's transfer times its AC source
// (V1 0 in AC 1 gives -1, V1 in 0 AC 2 45 twice at 45 degrees): the points
// computed, and the band's peak level, as ngspice's vm and vp give them.
// A source of 1 at 0 degrees leaves every bit as it is.
void ScaleDeckResponse(const SpiceCircuit& circuit, BatchSweepResult& result);
void ScaleDeckResponse(const SpiceCircuit& circuit, std::vector<MeasuredPoint>& points);
void ScaleDeckBand(const SpiceCircuit& circuit, Band& band);

// When the lines of a circuit file that failed the check look like a SPICE
// deck (dot cards, elements with named nodes), the hint to add to the
// check's message; empty otherwise.
std::string_view SpiceDeckHint(const CircuitText& text);

// A fault that the circuit check or the connection check found in a circuit
// read from a deck, told at the deck place its circuit line came from.
void ReportDeckFault(const std::string& name, const SpiceCircuit& circuit, int16_t line, int16_t column,
                     std::string_view message);
