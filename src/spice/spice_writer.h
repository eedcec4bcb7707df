// A circuit written as a SPICE deck that ngspice runs (qz --to-spice, and
// the comparison of the engine with ngspice).
//
// The writer reads the circuit lines on its own, from lines that passed the
// circuit check (it shares no code with the check, so that a fault in either
// shows up as a disagreement with ngspice), and writes an equivalent deck:
//
//   R, L, C          the same element between the same nodes;
//   V (gain A, Ro)   G element of transconductance A / Ro plus Ro between the
//                    output nodes (the Norton form of A * V(cp, cm) behind Ro);
//   I (gm, Ro)       G element of transconductance gm plus Ro;
//   T                lossless T element, TD = length / 3E8;
//   O                T element whose far end is left open;
//   S                T element whose far end is shorted.
//
// The circuit's sources put their current INTO output +, while SPICE's G
// element drives its current out of n+ through itself into n-, so output +
// becomes n- and output - becomes n+.
//
// Ground is SPICE node 0: the circuit's node 0 when it uses one, otherwise
// its highest node, which is renamed 0.  The deck of qz --to-spice holds the
// input node at AC 1 V with a voltage source, so that V(output) is the
// transfer its .print ac shows (amplitude and phase in degrees, 12 digits);
// the comparison tests drive it with a 1 A AC current source instead and
// have wrdata write V(input) and V(output), or give it the two ports of
// ngspice's S-parameter analysis.  The sweep is ngspice's decade
// sweep with the whole number of points per decade that gives the circuit's
// point count (ngspice fits the ratio to end at the stop frequency), or its
// linear sweep.
//
// ngspice skips the DC operating point of a linear deck (.option noopac), but
// a T element does not count as linear, so a deck with lines gets an operating
// point, and that needs a regular DC matrix.  Two things make it singular: a
// group of nodes without any DC path to ground (joined only by capacitors and
// controlled currents), and a loop made of inductors only (zero-volt sources
// at DC; the input's voltage source counts as one).  In decks with lines the
// writer therefore ties each floating group to ground with one inductor of
// 1E24 H, and breaks each inductor loop with a resistance in series with the
// inductor that closes it, 1E-7 of that inductor's reactance at the lowest
// frequency of the sweep.  The series resistance is a compromise: it moves
// the transfer by up to its own fraction, and ngspice's double-precision
// solution loses accuracy in proportion to the admittance it adds; 1E-7
// keeps both near 1E-8.
#pragma once

#include <string>
#include <vector>

enum class SpiceDeckEnd : unsigned char {
    Print,  // a voltage source drives the input; .print ac vm(out) vp(out)
    Data,   // a current source drives it; wrdata dataFileName v(in) v(out)
    // Port sources of referenceImpedance at the input (port 1) and the
    // output (port 2), ngspice's .sp analysis at the sweep's frequencies,
    // and wrdata dataFileName S_1_1 S_2_1 S_1_2 S_2_2.
    Scattering
};

struct SpiceDeckRequest {
    std::string title;  // the deck's first line
    int inputNode = 1;  // circuit numbering
    int outputNode = 2;
    double startFrequency = 1;
    double stopFrequency = 1E9;
    int pointCount = 91;
    bool linearAxis = false;
    SpiceDeckEnd end = SpiceDeckEnd::Print;
    std::string dataFileName;        // for SpiceDeckEnd::Data and Scattering
    double referenceImpedance = 50;  // the ports' z0, for SpiceDeckEnd::Scattering
};

struct SpiceDeckText {
    std::string text;        // the whole deck
    int dcPathCount = 0;     // inductors added as DC paths
    int loopBreakCount = 0;  // inductors given a series resistance
    bool hasLines = false;   // T elements present: ngspice computes an operating point
};

// The deck for the circuit lines; false with a message for a line the
// writer cannot read, nodes outside the circuit, or a sweep that ngspice
// cannot make (a logarithmic one whose point count no whole number of points
// per decade gives, or one that runs downwards).
bool WriteSpiceDeck(const std::vector<std::string>& lines, const SpiceDeckRequest& request, SpiceDeckText& deck,
                    std::string& message);

// The highest node and the ground convention, as the writer reads them.
struct SpiceCircuitNodes {
    int highestNode = 0;
    bool groundIsZero = false;
    int usableNodes = 0;  // non-ground nodes
};
bool ReadSpiceCircuitNodes(const std::vector<std::string>& lines, SpiceCircuitNodes& nodes, std::string& message);
