// The comparison tests' view of the program's deck writer (spice/spice_writer.h):
// their sweeps by points per decade, and decks that drive the input with a
// 1 A AC current and have wrdata write V(input) and V(output) for them.
#pragma once

#include <string>
#include <vector>

#include "spice/spice_writer.h"

struct SpiceSweep {
    bool linear = false;
    int pointCount = 91;       // linear sweeps: the number of points
    int pointsPerDecade = 10;  // log sweeps: stop = start * 10^(whole decades)
    double start = 1;
    double stop = 1E9;
};

// The number of points of a sweep on both sides; for a log sweep the decades
// between start and stop, rounded to whole ones, times pointsPerDecade, plus 1.
int SweepPointCount(const SpiceSweep& sweep);

using SpiceDeck = SpiceDeckText;
using CircuitNodes = SpiceCircuitNodes;

// The deck for the circuit lines with the given input and output node
// (circuit numbering) and sweep.  wrdata writes to dataFileName: frequency,
// then real and imaginary part of V(input), then of V(output).  False with a
// message for a line the writer cannot read.
bool ConvertCircuitToSpice(const std::vector<std::string>& lines, int inputNode, int outputNode,
                           const SpiceSweep& sweep, const std::string& dataFileName, SpiceDeck& deck,
                           std::string& message);

// The deck of ngspice's S-parameter analysis of the two-port input node /
// output node, both ports of z0, over the sweep; wrdata writes to
// dataFileName the frequency and S11, S21, S12, S22 (real and imaginary
// part each).
bool ConvertCircuitToScattering(const std::vector<std::string>& lines, int inputNode, int outputNode,
                                const SpiceSweep& sweep, double z0, const std::string& dataFileName, SpiceDeck& deck,
                                std::string& message);

bool ReadCircuitNodes(const std::vector<std::string>& lines, CircuitNodes& nodes, std::string& message);
