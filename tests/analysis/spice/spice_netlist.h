// Circuit text to SPICE netlist, for the comparison of the engine with
// ngspice's AC analysis.
//
// The converter reads the circuit lines on its own (it shares no code with
// the circuit check, so that a fault in either shows up as a disagreement)
// and writes an equivalent ngspice deck:
//
//   R, L, C          the same element between the same nodes;
//   V (gain A, Ro)   G element of transconductance A / Ro plus Ro between the
//                    output nodes (the Norton form of A * V(cp, cm) behind Ro);
//   I (gm, Ro)       G element of transconductance gm plus Ro;
//   T                lossless T element, TD = length / 3E8;
//   O                T element whose far end is left open;
//   S                T element whose far end is shorted.
//
// Our sources put their current INTO output +, while SPICE's G element drives
// its current out of n+ through itself into n-, so output + becomes n- and
// output - becomes n+.
//
// Ground is SPICE node 0: the circuit's node 0 when it uses one, otherwise its
// highest node, which is renamed 0.  The input node is driven by a 1 A AC
// current source from ground; the transfer is V(output) / V(input).
//
// ngspice skips the DC operating point of a linear deck (.option noopac), but
// a T element does not count as linear, so a deck with lines gets an operating
// point, and that needs a regular DC matrix.  Two things make it singular: a
// group of nodes without any DC path to ground (joined only by capacitors and
// controlled currents), and a loop made of inductors only (zero-volt sources
// at DC).  In decks with lines the converter therefore ties each floating
// group to ground with one inductor of DC_PATH_INDUCTANCE, and breaks each
// inductor loop with a resistance in series with the inductor that closes
// it, LOOP_RESISTANCE_FRACTION of that inductor's reactance at the lowest
// frequency of the sweep.  The series resistance is a compromise: it moves
// the transfer by up to its own fraction, and ngspice's double-precision
// solution loses accuracy in proportion to the admittance it adds; 1E-7
// keeps both near 1E-8.  The generated circuits avoid inductor loops.
#pragma once

#include <string>
#include <vector>

constexpr double DC_PATH_INDUCTANCE = 1E24;        // henries
constexpr double LOOP_RESISTANCE_FRACTION = 1E-7;  // ohms    // ohms    // ohms    // ohms    // ohms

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

struct SpiceDeck {
    std::string text;        // the whole netlist, with .ac and the .control block
    int dcPathCount = 0;     // inductors added as DC paths
    int loopBreakCount = 0;  // inductors given a series resistance
    bool hasLines = false;   // T elements present: ngspice computes an operating point
};

// The deck for the circuit lines with the given input and output node
// (circuit numbering) and sweep.  wrdata writes to dataFileName: frequency,
// then real and imaginary part of V(input), then of V(output).  False with a
// message for a line the converter cannot read.
bool ConvertCircuitToSpice(const std::vector<std::string>& lines, int inputNode, int outputNode,
                           const SpiceSweep& sweep, const std::string& dataFileName, SpiceDeck& deck,
                           std::string& message);

// The highest node and the ground convention, as the converter reads them.
struct CircuitNodes {
    int highestNode = 0;
    bool groundIsZero = false;
    int usableNodes = 0;  // non-ground nodes
};
bool ReadCircuitNodes(const std::vector<std::string>& lines, CircuitNodes& nodes, std::string& message);
